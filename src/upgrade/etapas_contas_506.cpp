// Accounts block 5.0.06: three-digit service codes in the connection
// register and the settings that name services, the collection-restriction
// tables, the paid-guide index, the network data of table 02, the waste-fee
// reduction periods and two menu rows. The steps that move data are in
// etapas_contas_506_dados.cpp.
#include "upgrade/etapas_contas_50_apoio.h"
#include "upgrade/menus_declarados.h"
#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "common/sqltexto.h"
#include "upgrade/catalogo.h"
#include "upgrade/sondas.h"

namespace upgrade {

using namespace contas40;
using namespace contas50;
using namespace schema;

namespace {

// A two-character code with three digits (07 -> 007); a piece that is not
// a whole number is kept as it is.
QString alarga(const QString &peca)
{
    bool ok = false;
    const int n = peca.toInt(&ok);
    return ok && n >= 0 ? QString("%1").arg(n, 3, 10, QChar('0')) : peca;
}

// Groups of a code and two characters: 12AB34CD -> 012AB034CD; a short last
// group is widened as far as it reaches (12A -> 012A).
QString alargaGrupos(const QString &valor)
{
    QString out;
    for (int i = 0; i < valor.size(); i += 4)
        out += alarga(valor.mid(i, 2)) + valor.mid(i + 2, 2);
    return out;
}

QString leTela(const QString &tela, int indice) { return rq::LeGrava_ControleTelas(false, rq::estado().Sistema_Contas, tela, indice); }
void gravaTela(const QString &tela, int indice, const QString &valor)
{
    rq::LeGrava_ControleTelas(true, rq::estado().Sistema_Contas, tela, indice, valor);
}

// A setting rewritten by `regra`; an empty or missing one is left alone.
Instrucao reescreve(const QString &tela, int indice, std::function<QString(const QString &)> regra)
{
    return obra([tela, indice, regra] {
        const QString v = leTela(tela, indice);
        if (!v.trimmed().isEmpty())
            gravaTela(tela, indice, regra(v));
    });
}

QString codigoETexto(const QString &v) { return alarga(v.left(2)) + v.mid(2, 99); }

QVector<Instrucao> servicosTresDigitos(Contexto &x)
{
    QVector<Instrucao> out{mudaTipo(x, "USUARIO", "COD_SERVICO_AUX", Char(60))};
    out << obra([&x] {
        const db::Rows linhas = x.c.query("SELECT cod_ligacao, COD_SERVICO_AUX FROM USUARIO WHERE ltrim(COD_SERVICO_AUX) <> '' "
                                          "ORDER BY cod_ligacao");
        for (const db::Row &r : linhas)
            x.c.exec("UPDATE USUARIO SET COD_SERVICO_AUX = ? WHERE cod_ligacao = ?",
                     {alargaGrupos(r.text("COD_SERVICO_AUX").trimmed()), r.value("cod_ligacao")});
    });
    out << reescreve("CONTROLE", 45, [](const QString &v) { return alargaGrupos(v.trimmed()); })
        << reescreve("CONTROLE", 172, codigoETexto) << reescreve("CONTROLE", 106, [](const QString &v) {
               QString n;
               for (int i = 0; i < v.size(); i += 3)
                   n += (n.trimmed().isEmpty() ? "" : ",") + alarga(v.mid(i, 2));
               return n;
           });
    for (int i = 1; i <= 4; ++i)
        out << reescreve("CONTROLESERVICOLIXO7", i, codigoETexto);
    out << reescreve("CONTROLE", 175, [](const QString &v) { return alarga(v.left(2)) + alarga(v.right(2)); });
    return out;
}

QVector<Instrucao> tabelasRestricao(Contexto &x)
{
    auto nn = [](const char *nome, Tipo t) { return col(nome, t, true); };
    return criaComChave(x,
                        tabela("ESPELHO_CONTA_RESTRICAO",
                               {col("Cod_restricao", Identity(), true), nn("Cod_ligacao", Int()), nn("Num_restricao", VarChar(15)),
                                nn("Observacao", Text()), nn("Data_cadastro", DateTime()),
                                col("Data_conclusao", DateTime(), true, kDataZero), nn("Operador", VarChar(10)),
                                col("Guias_pagas", SmallInt(), true, "0"), col("Situacao", VarChar(1), true, "'A'")}),
                        {"Cod_restricao"}) +
           criaComChave(x,
                        tabela("ESPELHO_CONTA_RESTRICAOGUIAS",
                               {nn("Cod_restricao", Int()), nn("Cod_ligacao", Int()), nn("Tipo", Int()), nn("Indice", Int()),
                                nn("Data_ref", VarChar(6)), nn("Dv_guia", Int()), nn("Valor_conta", Money())}),
                        {"Cod_restricao", "Cod_ligacao", "Tipo", "Indice", "Data_ref"});
}

const Indice kIndicePagas{"Pk_contasPagas01", {"cod_ligacao", "tipo", "indice", "dt_pagto"}};

// The installations that go without the paid-guide index: city names of
// Controle, separated by ';', in the setting INDICE_CONTASPAGAS01 1.
bool semIndicePagas(Contexto &x)
{
    const db::Rows r = x.c.query("SELECT Cidade FROM Controle");
    if (r.isEmpty())
        return true;
    const QString cidade = r[0].text("Cidade").trimmed().toUpper();
    const QString lista = rq::LeGrava_ControleTelas(false, rq::estado().Sistema_Contas, "INDICE_CONTASPAGAS01", 1);
    for (const QString &c : lista.split(';', Qt::SkipEmptyParts))
        if (c.trimmed().toUpper() == cidade)
            return true;
    return indiceExiste(x.c, nomeIndiceSql("CONTASPAGAS", kIndicePagas));
}

const QStringList kRedeNova{"Pavimentacao_rede_agua", "Pavimentacao_rede_esgoto", "Pavimentacao_ramal_agua",
                            "Pavimentacao_ramal_esgoto", "Conservacao_rede_agua", "Conservacao_rede_esgoto",
                            "Conservacao_ramal_agua", "Conservacao_ramal_esgoto"};

// A menu row of the accounts system unless its place (item and first
// sub-item) is taken, whatever the names there.
bool menuNoLugar(Contexto &x, const char *nome)
{
    const QVector<int> p = declaracaoMenu("Contas", nome).posicoes;
    return x.c.scalar("SELECT COUNT(*) FROM menus WHERE Sistema = 'Contas' AND Item = ? AND SubItem1 = ?", {p[0], p[1]})
               .toLongLong() != 0;
}

} // namespace

ListaEtapas etapasContas506()
{
    const char *v = "5.0.06 ";
    ListaEtapas l;
    auto junta = [&](const Passo &p, Etapa e) { l.append({p.nome, std::move(e)}); };
    // Already three digits wide (or no column): nothing shown, nothing changed,
    // so the block's repeat converts nothing twice.
    const Passo servicos = passo("cc5006_AlteraCampo_USUARIO_COD_SERVICO_AUX", v, " - Ajustando Serviço Auxiliar",
                                 "Erro no ajuste dos códigos de serviço auxiliar na tab. USUARIO e nas configurações (Versão 5.0.06). ");
    junta(servicos, etapa(servicos, servicosTresDigitos, [](Contexto &x) {
              const auto a = colunaAtual(x.c, "USUARIO", "COD_SERVICO_AUX");
              // SQLite reads a CHAR(60) back as text of 60.
              return !a || (a->coluna.tipo.tamanho == 60 && (a->coluna.tipo.kind == Kind::Char || a->coluna.tipo.kind == Kind::VarChar));
          }));

    const Passo restricao = passo("cc5006_CriaTabelas_ESPELHO_CONTA_RESTRICAO", v, " - Criando tabela Espelho_conta_restricao",
                                  "Erro na criação de tabela Espelho_conta_restricao (Versão 5.0.06). ");
    junta(restricao, etapa(restricao, tabelasRestricao, [](Contexto &) { return existeTabela("ESPELHO_CONTA_RESTRICAO"); }));

    const Passo pagas = passo("cc5006_CriaIndice_ContasPagas01", "", "", "Erro na criação do índice na tabela CONTASPAGAS (Versão 5.0.06). ");
    junta(pagas, etapa(pagas, [](Contexto &x) { return QVector<Instrucao>{op(x, criaIndice("CONTASPAGAS", kIndicePagas))}; },
                       semIndicePagas));

    // The three old columns go (their values with them) wherever they are;
    // the eight new ones come only where missing.
    const Passo rede = passo("cc5006_AlteraCampos_DADOSADICIONAISUSUARIO02", v, " - Adiciona campos tab. DadosAdicionaisUsuario02",
                             "Erro na criação de campos na tabela DadosAdicionaisUsuario02 (Versão 5.0.06). ");
    junta(rede, [rede](int &flag, int modo, const QString &banco) {
        if (rq::Existe_CampoCC("DADOSADICIONAISUSUARIO02", "Pavimentacao", "U")) {
            const Passo semTexto{rede.nome, "", "", rede.L, rede.L2};
            etapa(semTexto, [](Contexto &x) {
                QVector<Instrucao> out;
                for (const char *c : {"Pavimentacao", "ConservacaoRede", "ConservacaoRamal"})
                    out << tiraColuna(x, "DADOSADICIONAISUSUARIO02", c);
                return out;
            })(flag, modo, banco);
            if (flag != 0)
                return;
        }
        etapa(
            rede,
            [](Contexto &x) {
                QVector<Instrucao> out;
                QStringList zeros;
                for (const QString &c : kRedeNova) {
                    out << adiciona(x, "DADOSADICIONAISUSUARIO02", col(c, SmallInt()));
                    zeros << c + " = 0";
                }
                out << sql(x, "UPDATE DADOSADICIONAISUSUARIO02 SET " + zeros.join(", "));
                return out;
            },
            [](Contexto &) { return rq::Existe_CampoCC("DADOSADICIONAISUSUARIO02", "Pavimentacao_rede_agua", "U"); })(flag, modo,
                                                                                                                     banco);
    });

    const Passo t06c = passo("cc5006_CriaTabela_DadosAdicionaisUsuario06c", v, " - Criando tab. DadosAdicionaisUsuario06c",
                             "Erro na criação da tabela DadosAdicionaisUsuario06c (Versão 5.0.06). ");
    junta(t06c, etapa(
                    t06c,
                    [](Contexto &x) {
                        // SQLite numbers an identity outside the key after the insert: no NOT NULL.
                        return QVector<Instrucao>{op(
                            x, criaTabela(tabela("DadosAdicionaisUsuario06c",
                                                 {col("DadosAdicionaisUsuario06cId", Identity()), col("Cod_ligacao", Int(), true),
                                                  col("InscricaoCad", VarChar(20), true), col("DataCadastro", DateTime(), true),
                                                  col("DataFim", DateTime(), true), col("IdOperador", VarChar(30), true),
                                                  col("Tipo", SmallInt(), true)})))};
                    },
                    [](Contexto &) { return existeTabela("DADOSADICIONAISUSUARIO06C"); }));

    struct MenuContas {
        const char *passo, *rotulo, *L, *nome;
    };
    for (const MenuContas &m :
         {MenuContas{"cc5006_CriaMenu_mnuCadCliente", " - Criando menu CADASTRO DE CLIENTES",
                     "Erro na criação do menu CADASTRO DE CLIENTES (Versão 5.0.06). ", "mnuCadCliente"},
          MenuContas{"cc5006_CriaMenu_mnuRelatorio_HistogramaDebitos", " - Criando menu RELATÓRIO GERENCIAL (HISTOGRAMA DE DÉBITOS)",
                     "Erro na criação do menu RELATÓRIO GERENCIAL (HISTOGRAMA DE DÉBITOS) (Versão 5.0.06). ",
                     "mnuRelatorio_HistogramaDebitos"}}) {
        const Passo p = passo(m.passo, v, m.rotulo, m.L);
        junta(p, etapa(
                     p,
                     [m](Contexto &x) {
                         return QVector<Instrucao>{menuDeclarado(x, "Contas", m.nome)};
                     },
                     [m](Contexto &x) { return menuNoLugar(x, m.nome); }));
    }

    // The overdue-guides view joins the request database to this one, which
    // this program does not do: the step records nothing and the chain goes on.
    l.append({"cc5006_CriaView_VW_GUIASEMATRASO", [](int &, int, const QString &) {}});
    return l + etapasContas506Dados();
}

} // namespace upgrade
