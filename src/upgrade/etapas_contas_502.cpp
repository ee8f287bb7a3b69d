// Accounts block 5.0.02 and the steps of its version that later blocks run:
// the guide of each duplicate payment, the report scratch table's contact
// columns, the property characteristics by cadastral inscription, the
// cancellation date of duplicate payments, the waste-fee billing table and
// the server shell switch, which this program does not make.
#include "upgrade/etapas_contas_50_apoio.h"
#include "common/sqltexto.h"
#include "upgrade/sondas.h"

#include <QLocale>
#include <QMap>
#include <optional>

namespace upgrade {

using namespace contas40;
using namespace contas50;
using namespace schema;

namespace {

// ---- guides of the duplicate payments

struct Guia {
    QVariant num, tipo, indice;
};

// The payment-problem record of a write-off; a NULL part counts as 0 (the
// columns it fills are NOT NULL).
std::optional<Guia> procuraGuia(db::Connection &c, const QVariant &indiceReg)
{
    const db::Rows r = c.query("SELECT Num_guia, Tipo, Indice FROM BaixaConta_Probl WHERE IndiceReg = ? LIMIT 1", {indiceReg});
    if (r.isEmpty())
        return std::nullopt;
    auto zero = [](const QVariant &v) { return v.isNull() ? QVariant(0) : v; };
    return Guia{zero(r[0].value("Num_guia")), zero(r[0].value("Tipo")), zero(r[0].value("Indice"))};
}

struct Duplicidade {
    QString tabela;
    QStringList chave; // the key before the guide columns: identifies a row
    QString rotulo;
};

void gravaGuia(db::Connection &c, const Duplicidade &d, const db::Row &r, const Guia &g)
{
    QStringList onde;
    db::Binds v{g.num, g.tipo, g.indice};
    for (const QString &k : d.chave) {
        onde << k + " = ?";
        v << r.value(k);
    }
    c.exec("UPDATE " + d.tabela + " SET Num_guia = ?, Tipo_guia = ?, Indice_guia = ? WHERE " + onde.join(" AND "), v);
}

// Each row takes the guide of its write-off's problem record: here, or else
// (a row not of the last closed month) in the closing copy of its month,
// read once per copy; a copy missing or without the record gives the
// connection code as guide number, type and index 0.
void preencheGuias(db::Connection &c, const Duplicidade &d, const QString &ultimoFechado, const QString &prefixo)
{
    const qint64 total = c.scalar("SELECT COUNT(*) FROM " + d.tabela).toLongLong();
    const db::Rows linhas = c.query("SELECT * FROM " + d.tabela + " ORDER BY " + d.chave.join(", "));
    QMap<QString, QVector<const db::Row *>> porCopia;
    qint64 k = 0;
    for (const db::Row &r : linhas) {
        mostraStatus(prefixo + d.rotulo + QLocale().toString(double(++k) * 100.0 / double(total), 'f', 2) + "%]");
        if (const auto g = procuraGuia(c, r.value("indicereg")))
            gravaGuia(c, d, r, *g);
        else if (r.text("data_ref").trimmed() != ultimoFechado.trimmed())
            porCopia[r.text("data_ref").trimmed()] << &r;
    }
    for (auto it = porCopia.cbegin(); it != porCopia.cend(); ++it) {
        auto semGuia = [&](const db::Row &r) { return Guia{r.value("cod_ligacao"), 0, 0}; };
        const bool lida = leCopiaMes(c.params(), it.key(), [&](db::Connection &copia) {
            for (const db::Row *r : it.value())
                gravaGuia(c, d, *r, procuraGuia(copia, r->value("indicereg")).value_or(semGuia(*r)));
        });
        if (!lida)
            for (const db::Row *r : it.value())
                gravaGuia(c, d, *r, semGuia(*r));
    }
}

QVector<Instrucao> guiasDuplicidade(Contexto &x)
{
    const Duplicidade dup{"DUPLICIDADE", {"indicereg", "cod_ligacao", "data_ref", "cod_servico"},
                          " - Ajustando campos tab. Duplicidade ["};
    Duplicidade dev{"DUPLICIDADEDEV", dup.chave, " - Ajustando campos tab. DuplicidadeDev ["};
    dev.chave << "data_proc" << "indice" << "cod_parcelamento";
    const QStringList guia{"Num_guia", "Tipo_guia", "Indice_guia"};
    QVector<Instrucao> out{rechaveia(x, dup.tabela, {}), rechaveia(x, dev.tabela, {})};
    for (const Duplicidade *d : std::initializer_list<const Duplicidade *>{&dup, &dev})
        for (const QString &g : guia)
            out << adiciona(x, d->tabela, col(g, Int(), true, "0"));
    out << obra([&x, dup, dev] {
        const db::Rows controle = x.c.query("SELECT Data_ult_fech FROM Controle WHERE cod_controle = 1");
        const QString ultimo = controle.isEmpty() ? QString() : controle[0].textAt(0);
        // The progress label's version stays as the suite always showed it.
        const QString prefixo = "5.0.0X " + x.banco;
        preencheGuias(x.c, dup, ultimo, prefixo);
        preencheGuias(x.c, dev, ultimo, prefixo);
    });
    out << rechaveia(x, dup.tabela, dup.chave + guia) << rechaveia(x, dev.tabela, dev.chave + guia);
    return out;
}

// ---- the other steps

QVector<Instrucao> colunasTempAdvanced(Contexto &x)
{
    struct Nova {
        const char *nome, *sonda;
        Tipo tipo;
        const char *padrao;
    };
    const Nova novas[] = {{"telefone01", "Telefone01", VarChar(16), "''"}, {"telefone02", "Telefone02", VarChar(16), "''"},
                          {"codigorua", "codigorua", Int(), "0"},         {"codigobairro", "codigobairro", Int(), "0"},
                          {"docconsumidor", "docconsumidor", VarChar(25), "''"},
                          {"subquadrante", "subquadrante", VarChar(4), "''"}, {"unidade", "unidade", Int(), "0"}};
    QVector<Instrucao> out;
    for (const Nova &n : novas) {
        Instrucao i = adiciona(x, "TempAdvanced", col(n.nome, n.tipo, true, n.padrao));
        const QString sonda = n.sonda;
        i.sonda = [sonda] { return rq::Existe_CampoCC("TempAdvanced", sonda, "U"); };
        out << i;
    }
    return out;
}

Tabela dadosAdicionais06b()
{
    return tabela("DadosAdicionaisUsuario06b",
                  {col("Cod_ligacao", Int(), true), col("InscricaoCad", VarChar(20), true), col("Ocupacao", Int(), true),
                   col("Tipo_Pavimentacao", Int(), true), col("Lixo", VarChar(1), true), col("Residuo_Saude", VarChar(1), true),
                   col("Iluminacao_publ", VarChar(1), true), col("Pavimentacao", VarChar(1), true)});
}

Tabela faturamentoLixo07()
{
    return tabela("Faturamento_lixo07", {col("Cod_ligacao", Int(), true), col("Data_ref", VarChar(6), true),
                                         col("InscricaoCad", VarChar(20), true, "''"), col("Cod_Servico", Int(), true),
                                         col("Valor", Money(), true), col("Memoria", Text())});
}

} // namespace

ListaEtapas etapasContas502()
{
    const char *v = "5.0.02 ";
    ListaEtapas l;
    auto junta = [&](const Passo &p, Etapa e) { l.append({p.nome, std::move(e)}); };

    const Passo duplicidade =
        passo("cc5002_CriaCampos_DUPLICIDADE_DUPLICIDADEDEV", v, " - Adicionando campos tab. Duplicidade/DuplicidadeDev",
              "Erro na adição de campos na tabela Duplicidade/DuplicidadeDev. BD Contas (Versão 5.0.02). ");
    junta(duplicidade, etapa(duplicidade, guiasDuplicidade));

    const Passo temp = passo("cc5002_CriaCampos_TempAdvanced", v, " - Criando campo tab. TempAdvanced",
                             "Erro na criação de campos na tab. TempAdvanced (Versão 5.0.02). ");
    junta(temp, etapa(temp, colunasTempAdvanced));

    // Run by two blocks: the second run finds the table and does nothing.
    const Passo t06b = passo("cc5002_CriaTabela_DadosAdicionaisUsuario06b", v, " - Criando tab. DadosAdicionaisUsuario06b",
                             "Erro na criação da tabela DadosAdicionaisUsuario06b (Versão 5.0.02). ");
    junta(t06b, etapa(t06b, [](Contexto &x) {
              Instrucao i = op(x, criaTabela(dadosAdicionais06b()));
              i.sonda = [] { return existeTabela("DadosAdicionaisUsuario06b"); };
              return QVector<Instrucao>{i};
          }));

    const Passo cobranca = passo("cc5002_CriaCampo_DadosAdicionaisUsuario06B_Cobranca", v,
                                 " - Criando campo DadosAdicionaisUsuario06b",
                                 "Erro na criação de campo DadosAdicionaisUsuario06b (Versão 5.0.02). ");
    junta(cobranca, etapaSondada(
                        cobranca,
                        [](Contexto &x) {
                            return QVector<Instrucao>{
                                adiciona(x, "DadosAdicionaisUsuario06b", col("Cobranca", Int(), true, "1")),
                                sql(x, "UPDATE DadosAdicionaisUsuario06b SET Cobranca = 1")};
                        },
                        [](Contexto &) { return rq::Existe_CampoCC("DadosAdicionaisUsuario06b", "Cobranca", "U"); }));

    const Passo cancelamento = passo("cc5002_CriaCampo_Duplicidade_data_cancelamento", v, " - Criando campo Duplicidade",
                                     "Erro na criação de campo duplicidade (Versão 5.0.02). ");
    junta(cancelamento, etapaSondada(
                            cancelamento,
                            [](Contexto &x) {
                                return QVector<Instrucao>{
                                    adiciona(x, "Duplicidade", col("data_cancelamento", DateTime(), true, kDataZero)),
                                    sql(x, "UPDATE Duplicidade SET data_cancelamento = " + kDataZero)};
                            },
                            [](Contexto &) { return rq::Existe_CampoCC("Duplicidade", "data_cancelamento", "U"); }));

    const Passo lixo = passo("cc5002_CriaTabela_Faturamento_lixo07", v, " - Criando tabela Faturamento_lixo07",
                             "Erro na criação de tabela Faturamenot_lixo07 (Versão 5.0.02). ",
                             "Erro na criação de tabela Faturamento_lixo07 (Versão 5.0.02). ");
    junta(lixo, etapaSondada(
                    lixo,
                    [](Contexto &x) {
                        return criaComChave(x, faturamentoLixo07(), {"Cod_ligacao", "Data_ref", "InscricaoCad", "Cod_Servico"});
                    },
                    [](Contexto &) { return existeTabela("Faturamento_lixo07"); }));

    // The server's command shell is never switched on, and SHELL_SQL is not
    // written: nothing may believe the shell is on. The step is silent.
    l.append({"cc5002_LiberaShellSQL", [](int &, int, const QString &) {}});
    return l;
}

} // namespace upgrade
