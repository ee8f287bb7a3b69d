// Accounts block 5.0.06, the steps that move data: departments out of the
// account remarks, billed and measured consumption on the readings, the
// empty copy tables of the local settings file, the advance-billing mark
// and the protest presenter code as text.
//
// A month-closing copy and the live database, when they are not the
// database being upgraded, are written through a connection and a
// transaction of their own: the upgrade's connection reaches neither.
#include "upgrade/etapas_contas_50_apoio.h"
#include "common/bancos_servidor.h"
#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "upgrade/catalogo.h"
#include "upgrade/frmstatus.h"
#include "upgrade/sondas.h"

#include <QDate>
#include <QMap>
#include <optional>

namespace upgrade::contas50 {

using namespace contas40;
using namespace schema;

namespace {

QString le(const QString &tela, int indice) { return rq::LeGrava_ControleTelas(false, rq::estado().Sistema_Contas, tela, indice); }

// ---- departments

// A state or district code: blank reads 0; any other text that is not a
// whole number stops the step at the first department (a database with no
// mark in its remarks never reads it).
int codigoSecretaria(int indice)
{
    const QString v = le("ContaGeraArqSEE", indice).trimmed();
    if (v.isEmpty())
        return 0;
    bool ok = false;
    const int n = v.toInt(&ok);
    if (!ok)
        throw db::Error(db::ErrorKind::Other,
                        QString::fromUtf8("A configuração ContaGeraArqSEE %1 ('%2') não é um número inteiro.").arg(indice).arg(v));
    return n;
}

// The mark of a remark: its first six characters in capitals, blanks at the
// end dropped (the old server compared without them).
const QString kMarca = "rtrim(upper(substr(obs_conta, 1, 6)))";

void departamentos(db::Connection &c)
{
    if (leControle(32) != "S")
        return;
    const QString matricula = le("ContaGeraArqSEE", 1), municipio = le("ContaGeraArqSEE", 3);
    const db::Rows marcas =
        c.query("SELECT DISTINCT " + kMarca + " FROM USUARIO WHERE upper(substr(obs_conta, 1, 4)) = '*SEE' ORDER BY 1");
    if (marcas.isEmpty())
        return;
    const int estado = codigoSecretaria(2), distrito = codigoSecretaria(4);
    int codigo = 0;
    for (const db::Row &r : marcas) {
        const QString marca = r.textAt(0).trimmed();
        ++codigo;
        c.exec("INSERT INTO CadSecretarias (Cod_secretaria, Descricao, Matricula, Cod_estado, Cod_municipio, Cod_distrito, "
               "Cod_ligacao_principal) VALUES (?, ?, ?, ?, ?, ?, 0)",
               {codigo, marca.mid(1), matricula, estado, municipio, distrito});
        c.exec("INSERT INTO Usuario_secretarias (Cod_secretaria, Cod_ligacao) SELECT CAST(? AS INTEGER), cod_ligacao FROM USUARIO "
               "WHERE " + kMarca + " = ?",
               {codigo, marca});
        c.exec("UPDATE USUARIO SET obs_conta = trim(substr(obs_conta, 7)) WHERE " + kMarca + " = ?", {marca});
    }
}

QVector<Instrucao> secretarias(Contexto &x)
{
    auto nn = [](const char *nome, Tipo t) { return col(nome, t, true); };
    QVector<Instrucao> out =
        criaComChave(x,
                     tabela("CadSecretarias",
                            {nn("Cod_secretaria", Int()), nn("Descricao", VarChar(50)), nn("Matricula", VarChar(11)),
                             nn("Cod_estado", Int()), nn("Cod_municipio", VarChar(5)), nn("Cod_distrito", Int()),
                             nn("Cod_ligacao_principal", Int()), col("Diretorio", VarChar(100), true, "''"),
                             col("ExtensaoArquivo", VarChar(3), true, "'txt'"), col("LayoutArquivo", VarChar(30), true, "''")}),
                     {"Cod_secretaria"});
    out += criaComChave(x, tabela("Usuario_secretarias", {nn("Cod_secretaria", Int()), nn("Cod_ligacao", Int())}),
                        {"Cod_secretaria", "Cod_ligacao"});
    out << obra([&x] { departamentos(x.c); });
    return out;
}

// ---- months and the other databases

// The month after the last closed one (row 1 of Controle); none without
// the row or with a closing month that is not a year and month (a fresh
// database leaves it blank).
std::optional<QString> mesProcessamento(db::Connection &c)
{
    const db::Rows r = c.query("SELECT Data_ult_fech FROM Controle WHERE cod_controle = 1");
    if (r.isEmpty())
        return std::nullopt;
    const QDate d = QDate::fromString(r[0].textAt(0).trimmed() + "01", "yyyyMMdd");
    if (!d.isValid())
        return std::nullopt;
    return d.addMonths(1).toString("yyyyMM");
}

bool mesmoBanco(db::Connection &c, const QString &nome) { return c.ownDb().trimmed().compare(nome.trimmed(), Qt::CaseInsensitive) == 0; }

const QString &nomeVivo() { return rq::estado().NomePadrao_Contas; }

// Another database of the server, through a connection of its own, in a
// transaction of its own; false (nothing run) when it is not there.
bool noOutroBanco(db::Connection &c, const QString &nome, const std::function<void(db::Connection &)> &faz)
{
    if (nome.isEmpty() || !rq::ExisteBancoServidor(c.params(), nome))
        return false;
    db::Connection outro(c.params(), nome, {});
    outro.open();
    db::Transaction t(outro);
    faz(outro);
    t.commit();
    return true;
}

// ---- consumption on the readings

// The live database only: its processing month and the upgraded one's
// must both be there and agree (a month-closing copy never does).
bool naoEVivo(db::Connection &c)
{
    const std::optional<QString> proprio = mesProcessamento(c);
    if (!proprio)
        return true;
    std::optional<QString> vivo;
    if (mesmoBanco(c, nomeVivo()))
        vivo = proprio;
    else
        noOutroBanco(c, nomeVivo(), [&](db::Connection &o) { vivo = mesProcessamento(o); });
    return vivo != proprio;
}

// Each reading takes the volumes of its connection's water line of the
// month; of two lines the last in key order, as the line-by-line fill left
// it. A line without both volumes is left out.
QString comVolume(const QString &a)
{
    return QString("%1.cod_servico = 1 AND %1.Vol_faturado IS NOT NULL AND %1.Vol_real IS NOT NULL").arg(a);
}
// Before the bill kinds (a later version) the key allows one water line a
// month, so there is nothing to choose between.
QString cargaLeituras()
{
    QString q = "UPDATE Leituras SET Consumo_faturado = f.Vol_faturado, Consumo_medido = f.Vol_real FROM Faturamento f WHERE " +
                comVolume("f") + " AND f.cod_ligacao = Leituras.Cod_ligacao AND f.data_ref = Leituras.Data_Ref";
    if (rq::Existe_CampoCC("Faturamento", "tipo_conta", "U"))
        q += " AND NOT EXISTS (SELECT 1 FROM Faturamento g WHERE g.cod_ligacao = f.cod_ligacao AND g.data_ref = f.data_ref AND " +
             comVolume("g") + " AND (g.tipo_conta > f.tipo_conta OR (g.tipo_conta = f.tipo_conta AND g.indice_conta > f.indice_conta)))";
    return q;
}

const QString kStatusLeituras = "5.0.06 - Atualizando tabela Leituras";

Instrucao status(const QString &texto)
{
    return obra([texto] { mostraStatus(texto); });
}

bool temConsumo() { return rq::Existe_CampoCC("Leituras", "Consumo_faturado", "U"); }

// ---- advance billing

struct Antecipada {
    QVariant cod;
    QString mes;
};

void marcaAntecipadas(db::Connection &c, const QVector<Antecipada> &contas)
{
    for (const Antecipada &a : contas)
        c.exec("UPDATE Espelho_conta SET contaAntecipada = 'M' WHERE cod_ligacao = ? AND data_ref = ? AND contaAntecipada = 'S'",
               {a.cod, a.mes});
}

// The advance bills of the processing month whose month has billing lines
// beyond situations 0 and 1 go from S to M: here, in the copy of their
// month and in the live database, each once; the setting only after all.
void ajustaAntecipadas(db::Connection &c)
{
    QVector<Antecipada> marcadas;
    if (const std::optional<QString> mes = mesProcessamento(c))
        for (const db::Row &r : c.query("SELECT Cod_ligacao, data_ref FROM Faturamento_antecipado WHERE data_proc = ? "
                                        "ORDER BY Cod_ligacao, data_ref",
                                        {*mes}))
            if (!c.query("SELECT 1 FROM Faturamento WHERE cod_ligacao = ? AND data_ref = ? AND situacao NOT IN ('0', '1') LIMIT 1",
                         {r.value("Cod_ligacao"), r.value("data_ref")})
                     .isEmpty())
                marcadas.append({r.value("Cod_ligacao"), r.text("data_ref")});
    marcaAntecipadas(c, marcadas);
    QMap<QString, QVector<Antecipada>> porCopia;
    for (const Antecipada &a : marcadas)
        porCopia[nomeCopiaMes(a.mes)] << a;
    for (auto it = porCopia.cbegin(); it != porCopia.cend(); ++it)
        if (!mesmoBanco(c, it.key()))
            noOutroBanco(c, it.key(), [&](db::Connection &copia) { marcaAntecipadas(copia, it.value()); });
    if (!marcadas.isEmpty() && !mesmoBanco(c, nomeVivo()))
        noOutroBanco(c, nomeVivo(), [&](db::Connection &vivo) { marcaAntecipadas(vivo, marcadas); });
    rq::LeGrava_ControleTelas(true, rq::estado().Sistema_Contas, "AJUSTE_FATANTECIPADO", 1, "S");
}

// ---- the local settings file's copy tables

QVector<Instrucao> tabelasVandrel(Contexto &x)
{
    const QVector<Tabela> tabelas{
        tabela("VAND_CARGO", {col("codcargo", SmallInt()), col("nomecargo", VarChar(40)), col("flag", TinyInt())}),
        tabela("VAND_CARGOACESSO", {col("codcargo", SmallInt()), col("siglaacesso", VarChar(50)), col("sistema", VarChar(20)),
                                    col("flag", TinyInt())}),
        tabela("VAND_CONTROLE", {col("DataBackupContas", DateTime()), col("data_ult_backup", DateTime()),
                                 col("hora_bk_programado", VarChar(5)), col("ult_bk_concluido", VarChar(1)), col("flag", TinyInt())}),
        tabela("VAND_CUSTODIA_ACESSO", {col("cod_operador", Int()), col("cod_autorizador", Int()), col("periodo_inicial", DateTime()),
                                        col("periodo_final", DateTime()), col("situacao", VarChar(1)), col("flag", TinyInt())}),
        tabela("VAND_GRUPO", {col("cod_grupo", Int()), col("descricao", VarChar(34)), col("dias", VarChar(7)),
                              col("horario_inicial", VarChar(5)), col("horario_final", VarChar(5)), col("flag", TinyInt())}),
        tabela("VAND_MENSAGEM", {col("codmensagem", SmallInt()), col("operadorremetente", VarChar(34)),
                                 col("operadordestinatario", VarChar(34)), col("mensagem", Text()), col("situacao", VarChar(1)),
                                 col("dataEnvio", DateTime()), col("datarecebimento", DateTime()), col("flag", TinyInt())}),
        tabela("VAND_OPERADOR", {col("codoperador", SmallInt()), col("nomeoperador", VarChar(34)), col("datacadastral", DateTime()),
                                 col("identificador", VarChar(10)), col("senha", VarChar(5)), col("cod_grupo", Int()),
                                 col("dt_expiracao", DateTime()), col("administrador", VarChar(1)),
                                 col("permissaobackup", VarChar(1)), col("utiliza_chat", VarChar(1)), col("flag", TinyInt())}),
        tabela("VAND_OPERADORCARGO", {col("codoperador", Int()), col("codcargo", Int()), col("flag", TinyInt())}),
        tabela("VAND_ORGAO",
               {col("razao", VarChar(128)), col("endereco", VarChar(64)), col("cgc", VarChar(20)), col("orgaoadm", VarChar(128)),
                col("cidade", VarChar(64)), col("estado", VarChar(2)), col("nomediretor", VarChar(35)), col("numsocios", SmallInt()),
                col("FPAS", Money()), col("acidentetrabalho", Money()), col("logotipo", Binary()), col("tipoadmin", VarChar(100)),
                col("BDUtilizado", Int()), col("nomeservidor", VarChar(100)), col("commandtimeout", SmallInt()),
                col("uid_conn", VarChar(50)), col("pwd_conn", VarChar(50)), col("trusted_conn", VarChar(5)),
                col("uid_rpt", VarChar(50)), col("pwd_rpt", VarChar(50)), col("checabackup", TinyInt()),
                col("tipoconectweb", TinyInt()), col("flag", TinyInt())}),
    };
    QVector<Instrucao> out;
    for (const Tabela &t : tabelas)
        out << op(x, criaTabela(t));
    return out;
}

// ---- presenter code

// Whether the presenter code is still a whole number; a missing table or
// column fails the probe, and the step's box says so.
bool apresentanteTexto(Contexto &x)
{
    const auto a = colunaAtual(x.c, "DA_CadApresentante_Protesto", "Cod_apresentante");
    if (!a)
        throw db::Error(db::ErrorKind::Other,
                        QString::fromUtf8("A coluna DA_CadApresentante_Protesto.Cod_apresentante não existe."));
    return a->coluna.tipo.kind != Kind::Int;
}

} // namespace

ListaEtapas etapasContas506Dados()
{
    const char *v = "5.0.06 ";
    ListaEtapas l;
    auto junta = [&](const Passo &p, Etapa e) { l.append({p.nome, std::move(e)}); };

    const Passo sec = passo("cc5006_CriaTabelas_CadSecretarias", v, " - Criando tabela CadSecretarias",
                            "Erro na criação de tabela CadSecretarias (Versão 5.0.06). ");
    junta(sec, etapa(sec, secretarias, [](Contexto &) { return existeTabela("CadSecretarias"); }));

    // Their status texts carry no database name: shown by the statements.
    const Passo campos = passo("cc5006_CriaCampos_Leituras", "", "", "Erro na alteração da tab. leituras. BD Contas (Versão 5.0.06). ");
    junta(campos, etapa(
                      campos,
                      [](Contexto &x) {
                          return QVector<Instrucao>{status(kStatusLeituras + "\r\nCriando campos na tabela Leituras..."),
                                                    adiciona(x, "Leituras", col("Consumo_faturado", Int(), true, "0")),
                                                    adiciona(x, "Leituras", col("Consumo_medido", Int(), true, "0")),
                                                    sql(x, "UPDATE Leituras SET Consumo_faturado = 0, Consumo_medido = 0"),
                                                    status(kStatusLeituras + "\r\nAjustando dados...")};
                      },
                      [](Contexto &) { return temConsumo(); }));
    const Passo carga = passo("cc5006_AtualizaTabela_Leituras", "", "",
                              "Erro na alteração da tab. leituras (B). BD Contas (Versão 5.0.06). ");
    junta(carga, etapa(
                     carga,
                     [](Contexto &x) {
                         return QVector<Instrucao>{status(kStatusLeituras + " (B)\r\nAjustando dados..."), sql(x, cargaLeituras())};
                     },
                     [](Contexto &x) { return !temConsumo() || naoEVivo(x.c); }));

    // Nothing is copied into them: the local file's passwords stay local.
    const Passo vandrel = passo("cc5006_CriaTabelas_BackupVandrel", v, " - Criando tabelas backup VANDREL.MDB",
                                "Erro na criação de tabelas para o backup (Versão 5.0.06). ");
    const Etapa criaVandrel = etapa(vandrel, tabelasVandrel, [](Contexto &) { return existeTabela("VAND_CONTROLE"); });
    junta(vandrel, [criaVandrel](int &flag, int modo, const QString &banco) {
        criaVandrel(flag, modo, banco);
        rq::fechaJanelaStatus();
    });

    const Passo antecipado = passo("cc5006_AjustaSituacaoFatAntecipado", v, " - Ajusta situação do faturamento antecipado",
                                   "Erro ao ajustar a situação da tab. Faturamento_antecipado (Versão 5.0.06). ");
    junta(antecipado, etapa(
                          antecipado, [](Contexto &x) { return QVector<Instrucao>{obra([&x] { ajustaAntecipadas(x.c); })}; },
                          [](Contexto &) { return le("AJUSTE_FATANTECIPADO", 1) == "S"; }));

    // The type changes in place (every other column and row kept); the
    // codes then take three digits: 7 -> 007.
    const Passo apresentante =
        passo("cc5006_AlteraCampo_Cod_apresentante", v,
              " - Ajusta no tipo de dados do campo Cod_apresentante da tabela DA_CadApresentante_Protesto",
              "Erro ao ajustar no tipo de dados do campo Cod_apresentante da tabela DA_CadApresentante_Protesto (Versão 5.0.06). ");
    junta(apresentante,
          etapa(
              apresentante,
              [](Contexto &x) {
                  return QVector<Instrucao>{
                      mudaTipo(x, "DA_CadApresentante_Protesto", "Cod_apresentante", VarChar(3), true),
                      sql(x, "UPDATE DA_CadApresentante_Protesto SET Cod_apresentante = CASE length(Cod_apresentante) "
                             "WHEN 1 THEN '00' || Cod_apresentante WHEN 2 THEN '0' || Cod_apresentante ELSE Cod_apresentante END "
                             "WHERE length(Cod_apresentante) < 3")};
              },
              apresentanteTexto));
    return l;
}

} // namespace upgrade::contas50
