// The return file's dispatcher: a collector batch's file applied order by
// order, each order committed on its own, the batch finalized, the summary
// and the critique; refusals leave every table as it was, a failure keeps
// the orders committed before it.

#include "importacao_teste.h"

#include "orders/collector/monitoramento_coletor.h"
#include "orders/returns/importacao_passos.h"
#include "platform/db/reserva.h"
#include "platform/report/relatorio.h"
#include "registers/cadastro.h"
#include "registers/equipes.h"
#include "registers/frmcados_classific.h"
#include "registers/impedimentos.h"
#include "registers/frmcadveiculo.h"
#include "harness/chave_os.h"
#include "harness/duas_estacoes.h"
#include "harness/intercalacao.h"
#include "harness/plano.h"

#include <memory>


using namespace rqtest;

namespace {

class Importacao : public ImportacaoTeste {
protected:
    // The return file's lines of `ordens`, each executed.
    QStringList executadas(const QList<int> &ordens)
    {
        QStringList linhas;
        for (int n : ordens) {
            CamposD10 d;
            d.chave = chaveOS(n);
            linhas << linhaD10(d);
        }
        return linhas;
    }
    // Writes back a row taken out of the requests.
    void devolve(const db::Row &l)
    {
        QStringList nomes, marcas;
        db::Binds valores;
        for (const QString &n : l.names()) {
            nomes << n;
            marcas << "?";
            valores << l.value(n);
        }
        req().exec("INSERT INTO Requerimento (" + nomes.join(", ") + ") VALUES (" + marcas.join(", ") + ")", valores);
    }
};

TEST_F(Importacao, AFileOfResultsOnlyIsAppliedOrderByOrderAndClosesTheBatch)
{
    lote({21, 22, 23, 24});
    insere(req(), "IMPEDIMENTO", {{"CodImpedimento", 6}, {"Descricao", "Casa fechada"}});
    insere(req(), "OS_AGENDAMENTO", {{"num_os", 21}, {"ano_os", kAno}, {"situacao", "A"}});
    // An older batch holding order 21 too keeps its own row.
    insere(req(), "OS_COLETOR_OS", {{"numarq", 3}, {"dataprocarq", "202406"}, {"num_os", 21}, {"ano_os", kAno},
                                    {"situacao", 0}, {"baixada", 0}, {"tipo", 0}});
    CamposD10 executada;
    executada.chave = chaveOS(21);
    executada.obs = "trocado o registro d'agua";
    CamposD10 impedida;
    impedida.chave = chaveOS(22);
    impedida.codigo = "01";
    impedida.impedimento = "00006";
    CamposD10 naoVisitada;
    naoVisitada.chave = chaveOS(23);
    naoVisitada.codigo = "00";
    const QString caminho = arquivo({linhaD10(executada), linhaD10(impedida), linhaD10(naoVisitada)});
    caixa::Roteiro roteiro;

    ASSERT_TRUE(importa(caminho)) << roteiro.textos().join("|").toStdString();

    EXPECT_EQ(consulta(req(), "SELECT num_os, situacao, supervisao, numarq, dataprocarq, num_hidrometro, "
                              "leitura_hidrometro, duracao, LacreHD, Cod_veiculo, VeiculoKm FROM OS ORDER BY num_os"),
              (QStringList{"21|3|N|0||A12B345678|1234|2|LACRE-123456789|3|123456",
                           "22|4|N|0||A12B345678|1234|2|LACRE-123456789|3|123456", "23|0|N|0||||||0|0", "24|0|N|0||||||0|0"}));
    EXPECT_EQ(req().scalar("SELECT observacao FROM OS WHERE num_os = 21").toString(), u8("TROCADO O REGISTRO D´AGUA"));
    EXPECT_EQ(req().scalar("SELECT observacao FROM OS WHERE num_os = 22").toString(),
              u8(" - O.S NÃO EXECUTADA POR IMPEDIMENTO:  - MOTIVO:CASA FECHADA "));
    EXPECT_EQ(consulta(req(), "SELECT os_exec, os_nexec, os_indeferida, os_emexec, situacao FROM OS_COLETOR"),
              (QStringList{"1|1|1|1|1"}));
    EXPECT_FALSE(req().scalar("SELECT dataretorno FROM OS_COLETOR").isNull());
    EXPECT_EQ(consulta(req(), "SELECT numarq, num_os, situacao FROM OS_COLETOR_OS ORDER BY numarq, num_os"),
              (QStringList{"3|21|0", "12|21|1", "12|22|1", "12|23|2", "12|24|1"}));
    EXPECT_EQ(consulta(req(), "SELECT num_os, cod_impedimento FROM OS_IMPEDIMENTO"), (QStringList{"22|6"}));
    EXPECT_EQ(consulta(req(), "SELECT situacao FROM OS_AGENDAMENTO"), (QStringList{"B"}));
    EXPECT_EQ(problemas(), (QStringList{u8("21|202408|O.S BAIXADA VIA ARQUIVO ELETRÔNICO|99|REQUERIMENTO"),
                                        u8("22|202408|O.S NÃO EXECUTADA POR IMPEDIMENTO:  - MOTIVO:CASA FECHADA|1|"
                                           "REQUERIMENTO"),
                                        u8("23|202407|O.S NÃO EXECUTADA (NÃO VISITADA PELO AGENTE)|0|REQUERIMENTO")}));
    EXPECT_EQ(linhasCritica().size(), 3);
    // The request of the executed order went on and was transferred inside the run.
    EXPECT_EQ(consulta(req(), "SELECT num_requerimento, situacao FROM Requerimento ORDER BY num_requerimento"),
              (QStringList{"121|4", "122|3", "123|3", "124|3"}));
    EXPECT_EQ(transferidos, (QStringList{"121/202403/T/E"}));
    EXPECT_EQ(chaves, (QStringList{chaveOS(21), chaveOS(22), chaveOS(23), ""}));
    // The bar shows the reading of the file (in KB), then each order.
    EXPECT_EQ(progresso, (QStringList{"1/1", "1/3", "2/3", "3/3", "0/0"}));
    EXPECT_EQ(roteiro.textos(),
              (QStringList{u8("Resumo do trabalho (ORDEM DE SERVIÇO ELETRÔNICA)\n\n01 - EXECUTADA(S)\n01 - NÃO "
                              "EXECUTADA(S)\n01 - COM IMPEDIMENTO (INDEFERIDA(S))\n00 - CANCELADA(S) ON-LINE \n00 - EM "
                              "EXECUÇÃO ")}));
    // The applied file is handed to the service manager's interface folder.
    EXPECT_TRUE(QFile::exists(QDir(rq::estado().DirExe_Contas).filePath("Serquia/NurvexManager/Interface/" + kNome)));
}

TEST_F(Importacao, LoadingStopsAtTheFirstLineOfAnotherRecord)
{
    lote({21, 22});
    CamposD10 a;
    a.chave = chaveOS(21);
    CamposD10 b;
    b.chave = chaveOS(22);
    caixa::Roteiro roteiro;
    ASSERT_TRUE(importa(arquivo({linhaD10(a), linhaRegistro("D15", chaveOS(21), "000020000300003"), linhaD10(b)})));
    EXPECT_EQ(consulta(req(), "SELECT num_os, situacao, numarq FROM OS ORDER BY num_os"),
              (QStringList{"21|3|0", "22|0|0"}));
    EXPECT_EQ(consulta(req(), "SELECT num_os, cod_equipe, cod_membro FROM OS_EQUIPE"), (QStringList{"21|2|3"}));
    EXPECT_EQ(consulta(req(), "SELECT os_exec, os_nexec, situacao FROM OS_COLETOR"), (QStringList{"1|0|1"}));
}

TEST_F(Importacao, AReturnOfCutOrdersIsRefusedWithNothingChanged)
{
    lote({21, 22});
    CamposD10 a;
    a.chave = chaveOS(21);
    CamposD10 corte;
    corte.chave = chaveOS(22);
    corte.servico = "00999";
    const QStringList antes = tudo();
    caixa::Roteiro roteiro;
    EXPECT_FALSE(importa(arquivo({linhaD10(a), linhaD10(corte)})));
    EXPECT_EQ(roteiro.textos(), (QStringList{"Este arquivo se refere a baixa de Ordem de Corte. Verifique!"}));
    EXPECT_EQ(tudo(), antes);
    EXPECT_TRUE(transferidos.isEmpty());
}

TEST_F(Importacao, TwoMeterChangesGiveEachOrderItsOwnNewReading)
{
    lote({21, 22, 23});
    CamposD10 a;
    a.chave = chaveOS(21);
    a.posto = "B22C000001";
    a.leituraNova = "00000015";
    CamposD10 b = a;
    b.chave = chaveOS(22);
    b.posto = "B22C000002";
    b.leituraNova = "00000027";
    b.leitura = "00000500";
    CamposD10 mantido = a; // the meter found is kept: no change recorded
    mantido.chave = chaveOS(23);
    mantido.mantem = "S";
    caixa::Roteiro roteiro;
    ASSERT_TRUE(importa(arquivo({linhaD10(a), linhaD10(b), linhaD10(mantido)})));
    EXPECT_EQ(consulta(req(), "SELECT num_os, num_hidrometro, leitura_hidrometro, leitura_hidrometro_antigo FROM OS "
                              "ORDER BY num_os"),
              (QStringList{"21|B22C000001|15|1234", "22|B22C000002|27|500", "23|A12B345678|1234|-1"}));
}

TEST_F(Importacao, AnOrderMissingFromTheDatabaseIsOnlyCriticisedAndTheRunGoesOn)
{
    lote({21});
    CamposD10 perdida;
    perdida.chave = chaveOS(99);
    CamposD10 a;
    a.chave = chaveOS(21);
    caixa::Roteiro roteiro;
    ASSERT_TRUE(importa(arquivo({linhaD10(perdida), linhaD10(a)})));
    EXPECT_EQ(problemas(), (QStringList{u8("21|202408|O.S BAIXADA VIA ARQUIVO ELETRÔNICO|99|REQUERIMENTO"),
                                        u8("99|202408|O.S NÃO ENCONTRADA (EXCLUÍDA DA BASE DE DADOS)|99|")}));
    EXPECT_EQ(linhasCritica().size(), 1);
    EXPECT_EQ(req().scalar("SELECT situacao FROM OS WHERE num_os = 21").toString(), "3");
}

TEST_F(Importacao, ABatchWhoseOrdersAreAllInExecutionIsClosedWithNothingUpdated)
{
    lote({21, 22});
    CamposD10 a;
    a.chave = chaveOS(21);
    a.codigo = "04";
    CamposD10 b = a;
    b.chave = chaveOS(22);
    caixa::Roteiro roteiro;
    ASSERT_TRUE(importa(arquivo({linhaD10(a), linhaD10(b)})));
    EXPECT_EQ(roteiro.textos(), (QStringList{u8("Nenhuma OS atualizada. Verifique o relatório de crítica!")}));
    EXPECT_EQ(consulta(req(), "SELECT os_exec, os_emexec, situacao FROM OS_COLETOR"), (QStringList{"0|3|1"}));
    EXPECT_EQ(consulta(req(), "SELECT num_os, situacao, numarq FROM OS ORDER BY num_os"),
              (QStringList{"21|0|0", "22|0|0"}));
    EXPECT_EQ(consulta(req(), "SELECT situacao FROM OS_COLETOR_OS"), (QStringList{"6", "6"}));
    EXPECT_EQ(linhasCritica(), (QStringList{u8("000021.2024-3|EM EXECUÇÃO| |O.S EM EXECUÇÃO"),
                                            u8("000022.2024-3|EM EXECUÇÃO| |O.S EM EXECUÇÃO")}));
    // Orders in execution keep their team on the request.
    EXPECT_TRUE(transferidos.isEmpty());
}

TEST_F(Importacao, TheFirstReasonForSupervisionWinsAndAnAgentsReturnLeadsTheNote)
{
    struct Caso {
        const char *nome;
        QString retorno, supervisao, supervisionar;
        bool d90, pedido;
        int supervisores; // OS_SUPERVISAO rows left
    };
    const Caso casos[] = {
        {"agent's return", "S", "S", "N", true, false, 1},
        {"follow-up lines", " ", "N", "N", true, false, 1},
        {"agent asks supervision", " ", "S", "N", false, false, 1},
        {"type supervises", " ", "N", "S", false, false, 1},
        {"connection request", " ", "N", "N", false, true, 1},
        {"no reason: the earlier step goes", " ", "N", "N", false, false, 0},
    };
    for (const Caso &k : casos) {
        recomeca();
        lote({});
        tipo(2, {{"cod_supervisor_os", 9}, {"supervisionar", k.supervisionar}});
        ordem(21);
        ordem(22);
        insere(req(), "OS_SUPERVISAO", {{"indice", 0}, {"num_os", 21}, {"ano_os", kAno}, {"cod_supervisor", "1"},
                                        {"situacao", 0}});
        if (k.pedido)
            insere(req(), "Pedido_Ligacao", {{"Num_requerimento", 121}, {"Data_ref_requerimento", kRef}});
        CamposD10 a;
        a.chave = chaveOS(21);
        a.codigo = "01";
        a.servico = "00002";
        a.retorno = k.retorno;
        a.supervisao = k.supervisao;
        a.obs = "portao fechado";
        QStringList linhas{linhaD10(a)};
        if (k.d90)
            linhas << linhaRegistro("D90", chaveOS(21), "00004");
        caixa::Roteiro roteiro;
        ASSERT_TRUE(importa(arquivo(linhas))) << k.nome << roteiro.textos().join("|").toStdString();
        EXPECT_EQ(consulta(req(), "SELECT cod_supervisor FROM OS_SUPERVISAO"),
                  k.supervisores ? QStringList{"9"} : QStringList{})
            << k.nome;
        EXPECT_EQ(req().scalar("SELECT supervisao FROM OS WHERE num_os = 21").toString(),
                  k.supervisores ? "S" : "N")
            << k.nome;
        EXPECT_EQ(req().scalar("SELECT observacao FROM OS WHERE num_os = 21").toString(),
                  (k.retorno == "S" ? u8("(AGENTE SOLICITOU RETORNO) - ") : QString()) +
                      u8("PORTAO FECHADO - O.S NÃO EXECUTADA POR IMPEDIMENTO:  - IMPEDIMENTO NÃO "
                         "ENCONTRADO-CÓDIGO:0000 "))
            << k.nome;
        // An agent's return keeps the follow-up lines back.
        EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM OS_RELACIONAMENTO").toInt(),
                  k.d90 && k.retorno != "S" ? 1 : 0)
            << k.nome;
    }
}

// Number 21 issued to request 121 and another one: the file's lines name
// the number alone, so they go to the order tagged with the batch, else to
// the lowest request's order; the other order, its budget line and its
// request are left as they were, and the number's one schedule stays
// active while the other order is open.
TEST_F(Importacao, AnOrderNumberIssuedTwiceIsAppliedToTheBatchsOrderOnly)
{
    struct Caso {
        const char *nome;
        int outra;
        const char *situacaoOutra, *agenda;
    };
    for (const Caso &k : {Caso{"batch's order the higher request", 50, "0", "A"},
                          Caso{"no order tagged: the lowest request's", 200, "0", "A"},
                          Caso{"the other order cancelled", 200, "2", "B"}}) {
        SCOPED_TRACE(k.nome);
        recomeca();
        tiraChaveOS(req());
        lote({21});
        if (k.outra > 121)
            req().exec("UPDATE OS SET numarq = 0, dataprocarq = ''");
        requerimento(k.outra, 1);
        os(21, k.outra, {{"situacao", k.situacaoOutra}});
        insere(req(), "OS_AGENDAMENTO", {{"num_os", 21}, {"ano_os", kAno}, {"cod_equipe", 5}, {"situacao", "A"}});
        insere(req(), "Orcamento", {{"num_requerimento", k.outra}, {"data_ref_requerimento", kRef},
                                    {"cod_servico_e_outros", 9}, {"origem", 0}, {"num_os", 21}, {"ano_os", kAno},
                                    {"qtde", 1}, {"valor", 10}, {"Situacao", 2}});
        CamposD10 a;
        a.chave = chaveOS(21);
        a.obs = "feito";
        caixa::Roteiro roteiro;
        ASSERT_TRUE(importa(arquivo({linhaD10(a), linhaRegistro("D15", chaveOS(21), "000050000300003"),
                                     linhaRegistro("D50", chaveOS(21), "0000100001,00")})))
            << roteiro.textos().join("|").toStdString();
        const QString outra = QString("%1|%2||").arg(k.outra).arg(k.situacaoOutra);
        EXPECT_EQ(consulta(req(), "SELECT num_requerimento, situacao, observacao, PorEquipeMembro FROM OS "
                                  "ORDER BY num_requerimento"),
                  (k.outra < 121 ? QStringList{outra, u8("121|3|FEITO|M")} : QStringList{u8("121|3|FEITO|M"), outra}));
        EXPECT_EQ(consulta(req(), "SELECT situacao FROM OS_AGENDAMENTO"), QStringList{k.agenda});
        EXPECT_EQ(consulta(req(), "SELECT num_requerimento, situacao FROM Requerimento ORDER BY num_requerimento"),
                  (k.outra < 121 ? QStringList{QString("%1|3").arg(k.outra), "121|4"}
                                 : QStringList{"121|4", QString("%1|3").arg(k.outra)}));
        EXPECT_EQ(consulta(req(), "SELECT num_requerimento FROM Orcamento WHERE origem = 0 AND num_requerimento <> 121"),
                  QStringList{QString::number(k.outra)});
    }
}

TEST_F(Importacao, EachKindOfCutAboveZeroBecomesARowOfTheOrder)
{
    lote({21, 22});
    insere(req(), "OS_TIPO_CORTE", {{"num_os", 22}, {"ano_os", kAno}, {"tipo_corte", 5}});
    CamposD10 a;
    a.chave = chaveOS(21);
    a.corte1 = "00012";
    a.corte2 = "00034";
    CamposD10 b;
    b.chave = chaveOS(22);
    caixa::Roteiro roteiro;
    ASSERT_TRUE(importa(arquivo({linhaD10(a), linhaD10(b)})));
    EXPECT_EQ(consulta(req(), "SELECT num_os, tipo_corte FROM OS_TIPO_CORTE ORDER BY num_os, tipo_corte"),
              (QStringList{"21|12", "21|34"}));
}

TEST_F(Importacao, AMissingBatchRowRollsEverythingBack)
{
    lote({21});
    req().exec("DELETE FROM OS_COLETOR");
    CamposD10 a;
    a.chave = chaveOS(21);
    const QStringList antes = tudo();
    caixa::Roteiro roteiro;
    EXPECT_FALSE(importa(arquivo({linhaD10(a)})));
    EXPECT_EQ(roteiro.textos(),
              (QStringList{u8("ATENÇÃO!\nProblema na atualização do arquivo!\nEntre em contato com o suporte técnico.")}));
    EXPECT_EQ(roteiro.ultima().titulo, "Controle de dados");
    EXPECT_EQ(tudo(), antes);
}

TEST_F(Importacao, AMissingOrBadlyNamedFileChangesNothing)
{
    lote({21});
    CamposD10 a;
    a.chave = chaveOS(21);
    const QString errado = arquivo({linhaD10(a)}, "24070012.TXT");
    const QStringList antes = tudo();
    caixa::Roteiro roteiro;
    EXPECT_FALSE(importa(QDir(pasta.path()).filePath(kNome)));
    EXPECT_FALSE(importa(errado));
    EXPECT_EQ(roteiro.textos(), (QStringList{u8("Arquivo não encontrado.Verifique!"),
                                             u8("Extensão do arquivo de baixa de O.S deve ser (*.SOS), verifique!")}));
    EXPECT_EQ(tudo(), antes);
}

// A failure the clerk does not retry, halfway through the orders, keeps the
// orders committed before it, leaves the batch open and says how far the
// run got; a later run of the same file applies the rest, each order once.
TEST_F(Importacao, AFailureHalfwayKeepsTheOrdersBeforeItAndARunAgainAppliesTheRestOnce)
{
    lote({21, 22, 23});
    db::Rows falta = req().query("SELECT * FROM Requerimento WHERE num_requerimento = 122");
    ASSERT_EQ(falta.size(), 1);
    req().exec("DELETE FROM Requerimento WHERE num_requerimento = 122");
    const QString caminho = arquivo(executadas({21, 22, 23}));
    {
        caixa::Roteiro roteiro;
        roteiro.responde(caixa::Cancel);
        // The failure is told with its order rolled back: nothing held meanwhile.
        bool preso = false;
        roteiro.aoMostrar([&](const caixa::Registro &) {
            preso = preso || req().transactionDepth() > 0 || contas().transactionDepth() > 0;
        });
        EXPECT_FALSE(importa(caminho));
        ASSERT_EQ(roteiro.quantas(), 3) << roteiro.textos().join("|").toStdString();
        EXPECT_TRUE(roteiro.caixas().at(0).texto.contains(u8("Requerimento da O.S 000022.2024-3 não encontrado.")));
        EXPECT_EQ(roteiro.caixas().at(1).texto, u8("Importação interrompida: 1 de 3 O.S gravadas; o lote continua aberto."));
        EXPECT_EQ(roteiro.ultima().texto, "Processo interrompido!");
        EXPECT_FALSE(preso);
        EXPECT_TRUE(e.vvRetornoBaixaOSErro);
    }
    EXPECT_EQ(consulta(req(), "SELECT num_os, situacao, numarq FROM OS ORDER BY num_os"),
              (QStringList{"21|3|12", "22|0|12", "23|0|12"}));
    EXPECT_EQ(consulta(req(), "SELECT os_exec, situacao FROM OS_COLETOR"), (QStringList{"1|0"}));
    EXPECT_EQ(consulta(req(), "SELECT num_os, situacao FROM OS_COLETOR_OS ORDER BY num_os"),
              (QStringList{"21|1", "22|0", "23|0"}));
    EXPECT_EQ(transferidos, (QStringList{"121/202403/T/E"}));

    // The request is back: the same file finishes the batch.
    devolve(falta.front());
    caixa::Roteiro roteiro;
    ASSERT_TRUE(importa(caminho)) << roteiro.textos().join("|").toStdString();
    EXPECT_EQ(consulta(req(), "SELECT num_os, situacao, numarq FROM OS ORDER BY num_os"),
              (QStringList{"21|3|0", "22|3|0", "23|3|0"}));
    EXPECT_EQ(consulta(req(), "SELECT os_exec, situacao FROM OS_COLETOR"), (QStringList{"3|1"}));
    EXPECT_EQ(problemas().size(), 3) << problemas().join("\n").toStdString();
    EXPECT_EQ(transferidos, (QStringList{"121/202403/T/E", "122/202403/T/E", "123/202403/T/E"}));
}

// Retry, once the fault is mended while the box waits with nothing held,
// applies that order again: each order applied once.
TEST_F(Importacao, RetryAfterAFailureAppliesThatOrderAgainOnce)
{
    lote({21, 22});
    db::Rows falta = req().query("SELECT * FROM Requerimento WHERE num_requerimento = 122");
    ASSERT_EQ(falta.size(), 1);
    req().exec("DELETE FROM Requerimento WHERE num_requerimento = 122");
    caixa::Roteiro roteiro;
    int falhas = 0;
    roteiro.aoMostrar([&](const caixa::Registro &r) {
        if (!r.texto.contains(u8("Requerimento da O.S 000022.2024-3 não encontrado.")))
            return;
        ++falhas;
        EXPECT_EQ(req().transactionDepth(), 0);
        // Another workstation could write now: the request comes back.
        devolve(falta.front());
        roteiro.responde(caixa::Retry);
    });
    ASSERT_TRUE(importa(arquivo(executadas({21, 22})))) << roteiro.textos().join("|").toStdString();
    EXPECT_EQ(falhas, 1);
    EXPECT_EQ(consulta(req(), "SELECT num_os, situacao FROM OS ORDER BY num_os"), (QStringList{"21|3", "22|3"}));
    EXPECT_EQ(consulta(req(), "SELECT os_exec, situacao FROM OS_COLETOR"), (QStringList{"2|1"}));
    EXPECT_EQ(problemas().size(), 2) << problemas().join("\n").toStdString();
}

// A clerk of another workstation holding one order's request (or the order)
// keeps that order out while the box says so, with nothing held by the run;
// the orders before it are committed, and Retry once the hold is gone
// applies it and the rest.
TEST_F(Importacao, AnotherWorkstationsHoldOnOneOrderIsHonouredAndTheOtherOrdersAreKept)
{
    SegundaEstacao outra(params);
    struct Caso {
        const char *tabela, *onde;
    };
    for (const Caso &k : {Caso{"Requerimento", "num_requerimento = 122"}, Caso{"OS", "num_os = 22"}}) {
        SCOPED_TRACE(k.tabela);
        req().exec("DELETE FROM OS_COLETOR");
        req().exec("DELETE FROM OS_COLETOR_OS");
        req().exec("DELETE FROM OS");
        req().exec("DELETE FROM Requerimento");
        req().exec("DELETE FROM OS_COLETORBAIXA_PROBL");
        transferidos.clear();
        lote({21, 22, 23});
        auto dela = std::make_unique<db::Reserva>(outra.req());
        ASSERT_TRUE(dela->segura(k.tabela, k.onde));
        caixa::Roteiro roteiro;
        int bloqueios = 0;
        roteiro.aoMostrar([&](const caixa::Registro &r) {
            if (!r.texto.contains("registro bloqueado"))
                return;
            ++bloqueios;
            EXPECT_TRUE(r.texto.contains("ESTACAO2")) << r.texto.toStdString();
            EXPECT_EQ(req().transactionDepth(), 0);
            // The order before it is committed: another workstation sees it now.
            EXPECT_EQ(outra.req().scalar("SELECT situacao FROM OS WHERE num_os = 21").toString(), "3");
            dela->libera();
            roteiro.responde(caixa::Retry);
        });
        ASSERT_TRUE(importa(arquivo(executadas({21, 22, 23})))) << roteiro.textos().join("|").toStdString();
        EXPECT_EQ(bloqueios, 1);
        EXPECT_EQ(consulta(req(), "SELECT num_os, situacao, numarq FROM OS ORDER BY num_os"),
                  (QStringList{"21|3|0", "22|3|0", "23|3|0"}));
        EXPECT_EQ(consulta(req(), "SELECT os_exec, situacao FROM OS_COLETOR"), (QStringList{"3|1"}));
        EXPECT_EQ(problemas().size(), 3);
    }
}

// The vehicle a returned order names, deleted on another workstation (whose
// register window held it) while the run writes the order: the delete waits
// for the order and refuses, in use (PostgreSQL let it go, leaving the
// order naming a vehicle no longer there).
TEST_F(Importacao, AVehicleDeletedWhileItsOrderIsImportedWaitsAndIsInUse)
{
    lote({21});
    insere(req(), "veiculo", {{"cod_veiculo", 3}, {"Placa", "ABC1234"}, {"situacao", "A"}});
    const QString caminho = arquivo(executadas({21}));
    SegundaEstacao b(params);
    db::Reserva janela(b.req());
    ASSERT_TRUE(janela.segura("veiculo", "cod_veiculo = 3"));
    caixa::Roteiro roteiro;
    bool importou = false, recusada = false;
    const Intercalado r = intercala(
        b, "^UPDATE \\S*OS SET situacao = \\?, supervisao", [&] { importou = importa(caminho); },
        [&] { recusada = rq::registers::exclui(janela, rq::registers::frmcadVeiculo::definicaoVeiculo(), {"t", "t"}) == 0; });
    EXPECT_TRUE(r.parou);
    EXPECT_TRUE(r.bEsperou);
    EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
    EXPECT_TRUE(importou) << roteiro.textos().join("|").toStdString();
    EXPECT_TRUE(recusada);
    EXPECT_EQ(consulta(req(), "SELECT situacao, Cod_veiculo FROM OS"), (QStringList{"3|3"}));
    EXPECT_EQ(consulta(req(), "SELECT cod_veiculo FROM veiculo"), (QStringList{"3"}));
}

// The team, classification and impediment a returned order names, deleted
// on another workstation while the run writes the order's rows that name
// them: the delete waits for the order and refuses, in use.
TEST_F(Importacao, ATeamClassificationOrImpedimentDeletedWhileItsOrderIsImportedWaitsAndIsInUse)
{
    struct Caso {
        const char *antesDe;
        const char *tabela, *onde; // held by the other workstation's register window, if any
        std::function<bool(db::Reserva &)> recusada;
        const char *resta, *linhas;
    };
    const std::vector<Caso> casos{
        {"^INSERT INTO \\S*OS_EQUIPE", nullptr, nullptr,
         [](db::Reserva &) {
             db::Connection &c = *rq::estado().Conexao_Requerimento;
             return rq::cadastros::ExcluiEquipe(c, *rq::cadastros::LeEquipe(c, 2), "EQUIPE DOIS", "t") ==
                    rq::cadastros::ExclusaoEquipe::EmUso;
         },
         "SELECT COUNT(*) FROM equipe WHERE cod_equipe = 2", "SELECT COUNT(*) FROM OS_EQUIPE WHERE cod_equipe = 2"},
        {"^INSERT INTO \\S*OS_Classif", "OS_CadClassif", "cod_classif = 1",
         [](db::Reserva &r) {
             return rq::registers::exclui(r, rq::registers::FrmCadOS_Classific::definicaoClassificacao(), {"t", "t"}) == 0;
         },
         "SELECT COUNT(*) FROM OS_CadClassif WHERE cod_classif = 1", "SELECT COUNT(*) FROM OS_Classif WHERE cod_classif = 1"},
        {"^INSERT INTO \\S*os_impedimento", nullptr, nullptr,
         [](db::Reserva &) {
             db::Connection &c = *rq::estado().Conexao_Requerimento;
             return rq::cadastros::ExcluiImpedimento(c, *rq::cadastros::ImpedimentoPorCodigo(c, 6), "CASA FECHADA", "t") ==
                    rq::cadastros::ExclusaoImpedimento::EmUso;
         },
         "SELECT COUNT(*) FROM impedimento WHERE CodImpedimento = 6",
         "SELECT COUNT(*) FROM OS_IMPEDIMENTO WHERE cod_impedimento = 6"},
    };
    for (const Caso &k : casos) {
        SCOPED_TRACE(k.antesDe);
        recomeca();
        lote({21});
        insere(req(), "equipe", {{"cod_equipe", 2}, {"cod_membro", 3}, {"cod_membro_exec", 3},
                                 {"descricao", "EQUIPE DOIS"}, {"situacao", "A"}});
        insere(req(), "equipe_membro", {{"cod_membro", 3}, {"nome", "MEMBRO 3"}, {"situacao", "A"}});
        insere(req(), "OS_CadClassif", {{"cod_classif", 1}, {"cod_requerimento", 1}, {"Situacao", "A"},
                                        {"descricao", "CLASSIF 1"}});
        insere(req(), "IMPEDIMENTO", {{"CodImpedimento", 6}, {"Descricao", "CASA FECHADA"}, {"Tipo", 0}});
        CamposD10 d;
        d.chave = chaveOS(21);
        if (QString(k.antesDe).contains("impedimento")) {
            d.codigo = "01";
            d.impedimento = "00006";
        }
        const QString caminho = arquivo({linhaD10(d), linhaRegistro("D15", chaveOS(21), "000020000300003"),
                                         linhaRegistro("D30", chaveOS(21), "00001")});
        SegundaEstacao b(params);
        db::Reserva janela(b.req());
        if (k.tabela)
            ASSERT_TRUE(janela.segura(k.tabela, k.onde));
        caixa::Roteiro roteiro;
        bool importou = false, recusada = false;
        const Intercalado r = intercala(b, k.antesDe, [&] { importou = importa(caminho); },
                                        [&] { recusada = k.recusada(janela); });
        EXPECT_TRUE(r.parou);
        EXPECT_TRUE(r.bEsperou);
        EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
        EXPECT_TRUE(importou) << roteiro.textos().join("|").toStdString();
        EXPECT_TRUE(recusada);
        EXPECT_EQ(req().scalar(k.resta).toInt(), 1);
        EXPECT_EQ(req().scalar(k.linhas).toInt(), 1);
    }
}

// Another order of the batch taken out of it on another workstation (the
// collector monitor's cancellation, which holds the batch's row) while the
// run writes an order: the run holds the batch's row only after the order's
// own rows, so on PostgreSQL the cancellation does not wait for the order
// (before, it waited for the order, then found no order of the batch live
// and cancelled the batch under the run, whose close was refused); on
// SQLite it waits for the run's group. The refused line keeps the batch
// open, so its third order stays live whenever the cancellation runs.
TEST_F(Importacao, AnotherOrderTakenOutOfTheBatchMeanwhileWaitsForNoOrdersRows)
{
    lote({21, 22, 23});
    CamposD10 recusada;
    recusada.chave = chaveOS(23);
    recusada.data = "xx/07/2024";
    const QString caminho = arquivo(executadas({21}) << linhaD10(recusada));
    SegundaEstacao b(params);
    caixa::Roteiro roteiro;
    bool importou = false, cancelou = false;
    const Intercalado r = intercala(
        b, "^UPDATE \\S*OS SET situacao = \\?, supervisao", [&] { importou = importa(caminho); },
        [&] { cancelou = rq::coletor::Cancela_OSColetor("000022.2024-3", false); });
    EXPECT_TRUE(r.parou);
    EXPECT_EQ(r.bEsperou, req().dialect().isSQLite());
    EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
    EXPECT_TRUE(importou) << roteiro.textos().join("|").toStdString();
    EXPECT_TRUE(cancelou) << roteiro.textos().join("|").toStdString();
    EXPECT_EQ(consulta(req(), "SELECT num_os, situacao, numarq FROM OS ORDER BY num_os"),
              (QStringList{"21|3|12", "22|0|0", "23|0|12"}));
    EXPECT_EQ(consulta(req(), "SELECT num_os, situacao FROM OS_COLETOR_OS ORDER BY num_os"),
              (QStringList{"21|1", "22|2", "23|0"}));
    EXPECT_EQ(consulta(req(), "SELECT os_exec, situacao FROM OS_COLETOR"), (QStringList{"1|0"}));
}

// An order another workstation took out of the batch (the collector
// monitor's cancellation) before its turn is not applied; the others are.
TEST_F(Importacao, AnOrderTakenOutOfTheBatchElsewhereIsNotApplied)
{
    lote({21, 22});
    req().exec("UPDATE OS_COLETOR_OS SET situacao = 2 WHERE num_os = 22");
    req().exec("UPDATE OS SET numarq = 0, dataprocarq = '' WHERE num_os = 22");
    caixa::Roteiro roteiro;
    ASSERT_TRUE(importa(arquivo(executadas({21, 22})))) << roteiro.textos().join("|").toStdString();
    EXPECT_EQ(consulta(req(), "SELECT num_os, situacao FROM OS ORDER BY num_os"), (QStringList{"21|3", "22|0"}));
    EXPECT_EQ(consulta(req(), "SELECT num_os, situacao FROM OS_COLETOR_OS ORDER BY num_os"),
              (QStringList{"21|1", "22|2"}));
    EXPECT_EQ(consulta(req(), "SELECT os_exec, situacao FROM OS_COLETOR"), (QStringList{"1|1"}));
    EXPECT_EQ(transferidos, (QStringList{"121/202403/T/E"}));
}

// An order of the batch another workstation executed, cancelled or sent in
// a batch of its own after the batch went out: the run leaves it as it is
// (its result, its tag and its request), applies the others and names it in
// the summary; before, its result was written over the other one's.
TEST_F(Importacao, AnOrderClosedCancelledOrSentElsewhereSinceTheBatchIsLeftOutAndCounted)
{
    const struct {
        const char *nome, *muda, *fica, *agora;
    } casos[] = {
        {"executed", "UPDATE OS SET situacao = '3', observacao = 'OUTRA' WHERE num_os = 22", "22|3|0||OUTRA",
         "executada"},
        {"cancelled", "UPDATE OS SET situacao = '2', observacao = 'OUTRA' WHERE num_os = 22", "22|2|0||OUTRA",
         "cancelada"},
        {"sent in another batch", "UPDATE OS SET numarq = 13, observacao = 'OUTRA' WHERE num_os = 22",
         "22|0|13|202407|OUTRA", "no lote 0013 de 07/2024 do coletor"},
    };
    for (const auto &k : casos) {
        SCOPED_TRACE(k.nome);
        recomeca();
        lote({21, 22});
        SegundaEstacao b(params);
        b.req().exec(k.muda);
        caixa::Roteiro roteiro;
        ASSERT_TRUE(importa(arquivo(executadas({21, 22})))) << roteiro.textos().join("|").toStdString();
        EXPECT_EQ(consulta(req(), "SELECT num_os, situacao, numarq, dataprocarq, observacao FROM OS ORDER BY num_os"),
                  (QStringList{"21|3|0||", QString(k.fica)}));
        EXPECT_EQ(consulta(req(), "SELECT num_requerimento, situacao FROM Requerimento ORDER BY num_requerimento"),
                  (QStringList{"121|4", "122|3"}));
        EXPECT_EQ(consulta(req(), "SELECT os_exec, situacao FROM OS_COLETOR"), (QStringList{"1|1"}));
        ASSERT_EQ(roteiro.quantas(), 1);
        EXPECT_TRUE(roteiro.ultima().texto.endsWith(
            u8("01 - EXECUTADA(S)\n00 - NÃO EXECUTADA(S)\n00 - COM IMPEDIMENTO (INDEFERIDA(S))\n00 - CANCELADA(S) "
               "ON-LINE \n00 - EM EXECUÇÃO \n\nO.S's alteradas em outra estação depois do envio, deixadas fora do "
               "retorno: 1.\nA O.S 000022.2024 foi alterada em outra estação: agora está ") +
            k.agora + ". Nada foi feito."))
            << roteiro.ultima().texto.toStdString();
    }
}

// Each order of one return is a case of the request-state rules; the
// transfer flag starts false for every order.
TEST_F(Importacao, TheRequestStateFollowsTheRulesOfEachAppliedOrder)
{
    struct Caso {
        const char *nome;
        int os;
        Campos req, ordem;
        QString codigo, retorno;
        int situacaoReq;
        QString situacaoOS;
    };
    const QString vistoria = "VISTORIA 02 DE LIGACAO";
    const Caso casos[] = {
        {"executed service", 21, {{"Situacao", 3}}, {}, "02", " ", 4, "3"},
        {"transferred request stays (no flag carried over)", 22, {{"Situacao", 5}, {"ArqGeradoContasConsumo", "N"}},
         {}, "02", " ", 5, "3"},
        {"refused service", 23, {{"Situacao", 3}}, {}, "01", " ", 3, "4"},
        {"request at 4 goes back to 3", 24, {{"Situacao", 4}}, {}, "02", " ", 3, "3"},
        {"cancelled request stays", 25, {{"Situacao", 6}}, {}, "02", " ", 6, "3"},
        {"budget 94, order refused", 26, {{"Situacao", 94}}, {}, "01", " ", 92, "4"},
        {"budget 94, order executed", 27, {{"Situacao", 94}}, {}, "02", " ", 94, "3"},
        {"budget 92, inspections used up", 28, {{"Situacao", 92}, {"tipo_requerimento", 3}},
         {{"natureza", vistoria}}, "02", " ", 92, "3"},
        {"budget 92, inspections left", 29, {{"Situacao", 92}, {"tipo_requerimento", 3}},
         {{"natureza", "VISTORIA 01 DE LIGACAO"}}, "02", " ", 93, "3"},
        {"inspection 95 refused", 30, {{"Situacao", 95}}, {{"natureza", vistoria}}, "01", " ", 97, "4"},
        {"under supervision", 31, {{"Situacao", 3}}, {}, "02", "S", 3, "3"},
    };
    lote({});
    tipo(3, {{"cod_supervisor_os", 7}, {"emite_vistoria", "02S00"}});
    QStringList linhas;
    for (const Caso &k : casos) {
        ordem(k.os, k.req, k.ordem);
        CamposD10 d;
        d.chave = chaveOS(k.os);
        d.codigo = k.codigo;
        d.retorno = k.retorno;
        linhas << linhaD10(d);
    }
    caixa::Roteiro roteiro;
    ASSERT_TRUE(importa(arquivo(linhas)));
    for (const Caso &k : casos) {
        EXPECT_EQ(req().scalar("SELECT situacao FROM Requerimento WHERE num_requerimento = ?", {100 + k.os}).toInt(),
                  k.situacaoReq)
            << k.nome;
        EXPECT_EQ(req().scalar("SELECT situacao FROM OS WHERE num_os = ?", {k.os}).toString(), k.situacaoOS) << k.nome;
    }
    EXPECT_EQ(transferidos, (QStringList{"121/202403/T/E", "124/202403/T/E"}));
    EXPECT_TRUE(linhasCritica().contains(u8("000028.2024-3|OUTRAS CRÍTICAS| |Verificar se OS será cancelada.")));
    // Criticised executed orders (the inspection check, the concluded
    // request) are counted as refused, once.
    EXPECT_EQ(consulta(req(), "SELECT os_exec, os_indeferida FROM OS_COLETOR"), (QStringList{"6|5"}));
}

// Another workstation importing the same batch meets the hold until the
// first run ends, and then finds the batch closed.
TEST_F(Importacao, TwoWorkstationsCannotImportOneBatchTwice)
{
    lote({21});
    CamposD10 a;
    a.chave = chaveOS(21);
    const QString caminho = arquivo({linhaD10(a)});
    OutraEstacao estacao(params);
    {
        caixa::Roteiro roteiro;
        roteiro.responde(caixa::Cancel);
        EXPECT_FALSE(importa(caminho));
        estacao.solta();
        ASSERT_EQ(roteiro.quantas(), 2) << roteiro.textos().join("|").toStdString();
        EXPECT_TRUE(roteiro.caixas().at(0).texto.contains("registro bloqueado"));
        EXPECT_EQ(roteiro.ultima().texto, "Processo interrompido!");
    }
    EXPECT_EQ(req().scalar("SELECT situacao FROM OS WHERE num_os = 21").toString(), "0");
    {
        caixa::Roteiro roteiro;
        EXPECT_TRUE(importa(caminho));
        EXPECT_FALSE(importa(caminho));
        EXPECT_EQ(roteiro.ultima().texto, "Arquivo BAIXADO.Verifique!");
    }
    EXPECT_EQ(consulta(req(), "SELECT os_exec, situacao, obs FROM OS_COLETOR"), (QStringList{"1|1|ESTACAO2"}));
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM OS_COLETORBAIXA_PROBL").toInt(), 1);
}

// A file the manual reception found only in the interface folder is
// applied from there and stays there.
TEST_F(Importacao, AFileAppliedFromTheInterfaceFolderStaysThere)
{
    lote({21});
    CamposD10 a;
    a.chave = chaveOS(21);
    const QString interface = QDir(rq::estado().DirExe_Contas).filePath("Serquia/NurvexManager/Interface");
    ASSERT_TRUE(QDir().mkpath(interface));
    const QString caminho = QDir(interface).filePath(kNome);
    QFile::rename(arquivo({linhaD10(a)}), caminho);
    caixa::Roteiro roteiro;
    ASSERT_TRUE(importa(caminho)) << roteiro.textos().join("|").toStdString();
    EXPECT_EQ(roteiro.quantas(), 1);
    EXPECT_TRUE(QFile::exists(caminho));
    EXPECT_EQ(req().scalar("SELECT situacao FROM OS WHERE num_os = 21").toString(), "3");
}

TEST_F(Importacao, TheCritiqueOfTheRunIsPrintedUnderTheFilesName)
{
    lote({21});
    CamposD10 a;
    a.chave = chaveOS(21);
    a.codigo = "00";
    rpt::Relatorio rel;
    janela.relatorio = &rel;
    caixa::Roteiro roteiro;
    roteiro.responde(caixa::OK).responde(caixa::No).responde(caixa::No);
    ASSERT_TRUE(importa(arquivo({linhaD10(a)})));
    const QString texto = rel.ultimoDocumento().texto();
    EXPECT_TRUE(texto.contains(u8("Baixa de OS via coletor - Arquivo nº:24070012.SOS"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(u8("000021.2024-3 | REQUERIMENTO | O.S NÃO EXECUTADA (NÃO VISITADA PELO AGENTE)")))
        << texto.toStdString();
}

// The run's reads and writes of one order and of its batch, as the run
// writes them, go by the order's or the batch's key: beside years of
// requests of the same number, of supervised orders and of closed batches,
// none reads more than its own rows.
TEST_F(Importacao, TheRunsLookupsGoByTheOrderOrTheBatchNotTheYears)
{
    lote({21});
    for (int ano = 2015; ano < 2024; ++ano) {
        const QString ref = QString::number(ano) + "12";
        requerimento(121, 1, {{"Data_ref_requerimento", ref}});
        os(21, 121, {{"ano_os", ano}, {"data_ref_requerimento", ref}});
        insere(req(), "OS_SUPERVISAO", {{"indice", 0}, {"num_os", 21}, {"ano_os", ano}, {"situacao", 1}});
    }
    req().exec("ANALYZE");
    struct Caso {
        const char *nome;
        QString sql;
        db::Binds binds;
        const char *sqlite, *postgres; // what the plan says when it goes by the key
    };
    const Caso casos[] = {
        {"the order's request locked", "SELECT * FROM Requerimento WHERE " + rq::retorno::imp::CondicaoRequerimentoDaOS(req()),
         {21, kAno, kLote, kMes}, "data_ref_requerimento=?", "Index Cond: (((data_ref_requerimento)"},
        {"the order's supervision cleared", "DELETE FROM OS_SUPERVISAO WHERE num_os = ? AND ano_os = ?", {21, kAno},
         "os_supervisao_os", "os_supervisao_os"},
        {"the batch's orders held", "SELECT * FROM OS WHERE numarq = ? AND dataprocarq = ? ORDER BY ano_os, num_os",
         {kLote, kMes}, "os_lote_coletor", "os_lote_coletor"},
        {"the batch's orders freed", "UPDATE OS SET numarq = 0, dataprocarq = '' WHERE numarq = ? AND dataprocarq = ?",
         {kLote, kMes}, "os_lote_coletor", "os_lote_coletor"},
    };
    const bool lite = req().dialect().isSQLite();
    for (const Caso &k : casos) {
        const QString plano = planoDe(req(), k.sql, k.binds);
        EXPECT_TRUE(plano.contains(lite ? k.sqlite : k.postgres, Qt::CaseInsensitive)) << k.nome << ":\n"
                                                                                        << plano.toStdString();
    }
}

} // namespace
