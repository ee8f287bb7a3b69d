// Closing a web-API collector batch for good: the window opened from a line
// of the batch list, the web API's answer, the confirmations, the closing in
// one transaction with its audit, and the summary print.

#include "baixa_teste.h"
#include "common/trabalho.h"
#include "orders/returns/encerramento_lote.h"
#include "orders/returns/frmencerraloteos.h"
#include "platform/db/reserva.h"
#include "harness/duas_estacoes.h"
#include "harness/intercalacao.h"
#include "harness/servidor_http.h"
#include "harness/chave_os.h"
#include "harness/textos.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace rqtest;

namespace {

const QString kAvisoSemConsulta = u8(
    "ATENÇÃO!, verifique se a EQUIPE já sincronizou o coletor com nosso sistema e se o OPERADOR ja baixou as OS(s)! "
    "Esse processo encerrará definitivamente este arquivo de OS(s).");
const QString kNaoSincronizou =
    u8("ATENÇÃO!, A EQUIPE ainda não sincronizou o coletor com nosso sistema! Favor, efetue a sincronização.");
const QString kErroConsulta =
    u8("Ocorreu um erro Consultar a situação do Lote(arquivo) na Serquia. Deseja continuar?");
const QString kFinaliza = "Deseja finalizar definitivamente este arquivo de OS(s) online?";
const QString kEmExecucao = u8("O arquivo de OS(s) não será finalizado pois contém O.S em execução.\nAs O.S não "
                               "baixadas serão retiradas desse arquivo no processo.\nDeseja continuar?");
const QString kSucesso = "Arquivo de OS(s) online finalizado com sucesso!";
const QString kImprime = u8("Deseja enviar o arquivo de impressão direto para a impressora?");
const QString kNaoVisitada = u8("O.S NÃO EXECUTADA (NÃO VISITADA PELO AGENTE)");

class EncerramentoLote : public BaixaTeste {
public:
    void SetUp() override
    {
        BaixaTeste::SetUp();
        tipo(1);
        requerimento(100, 1);
        for (int n : {12, 13, 14, 15})
            os(n, 100, {{"numarq", 12}, {"dataprocarq", "202407"}});
        insere(req(), "EQUIPE", {{"cod_equipe", 5}, {"cod_membro", 1}, {"cod_membro_exec", 1},
                                 {"descricao", "EQUIPE CINCO"}, {"situacao", "A"}});
        insere(req(), "Os_coletor", {{"numarq", 12}, {"dataprocarq", "202407"}, {"os_exec", 1}, {"os_nexec", 0},
                                     {"os_indeferida", 1}, {"situacao", 0}, {"os_qtde", 4}, {"num_coletor", 5},
                                     {"os_emexec", 1}});
        // Open (0 and 3), in execution (6) and applied (1); order 12 is also
        // open in an earlier batch, which this closing leaves alone.
        for (auto [num, sit] : {std::pair{12, 0}, {13, 3}, {14, 6}, {15, 1}})
            ordemLote(12, "202407", num, sit);
        ordemLote(11, "202406", 12, 0);
        c("WEBAPISERQUIA", 1, http.endereco());
    }
    void TearDown() override
    {
        if (j)
            j->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete j.data();
        BaixaTeste::TearDown();
    }
    void ordemLote(int numarq, const QString &mes, int num, int situacao)
    {
        insere(req(), "OS_COLETOR_OS", {{"numarq", numarq}, {"dataprocarq", mes}, {"num_os", num}, {"ano_os", kAno},
                                        {"situacao", situacao}, {"baixada", 0}, {"tipo", 0}});
    }
    // The closing of batch 12 run as A, stopped before it takes its orders
    // out of the batch, with `fb` (which touches order 13) as B: B waits for
    // it, and it writes off both open orders, 13 among them.
    void encerraEnquanto(const std::function<void()> &fb)
    {
        SegundaEstacao b(params);
        rq::retorno::LoteEncerramento l;
        l.numarq = 12;
        l.dataprocarq = "202407";
        int n = -1;
        const Intercalado r = intercala(
            b, "UPDATE \\S*OS SET numarq = 0",
            [&] { n = rq::retorno::EncerraLote(*rq::estado().Conexao_Requerimento, l, "01/08/2024 10:00:00"); },
            fb);
        EXPECT_TRUE(r.parou);
        EXPECT_TRUE(r.bEsperou);
        EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
        EXPECT_EQ(n, 2);
        EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM OS_COLETORBAIXA_PROBL WHERE num_os = 13").toInt(), 1);
    }
    // The batch list's line of batch 12 of team 5.
    static QString linhaLote()
    {
        return "ARQ: 012  PROC: 07/2024  QTDE: 004  EQUIPE: 005 - EQUIPE CINCO" + QString(67, ' ') + "000005";
    }
    rq::FrmEncerraLoteOS *abreEnc()
    {
        j = rq::Abre_EncerramentoLote(linhaLote(), [this] { ++recargas; });
        if (j)
            j->limiteConsultaMs = 1500;
        return j;
    }
    // Everything the closing may write.
    QStringList situacao()
    {
        QStringList out;
        auto linhas = [&](db::Connection &c, const QString &sql) {
            for (const db::Row &r : c.query(sql)) {
                QStringList campos;
                for (int i = 0; i < r.size(); ++i)
                    campos << r.textAt(i);
                out << campos.join("|");
            }
        };
        linhas(req(), "SELECT numarq, dataprocarq, situacao FROM Os_coletor");
        linhas(req(), "SELECT numarq, num_os, situacao FROM OS_COLETOR_OS ORDER BY numarq, num_os");
        linhas(req(), "SELECT num_os, numarq, dataprocarq FROM OS ORDER BY num_os");
        linhas(req(), "SELECT numarq, dataprocarq, num_os, ano_os, obs, tipo, TipoCritica, TipoRequerimento FROM "
                      "OS_COLETORBAIXA_PROBL ORDER BY num_os");
        linhas(contas(), "SELECT Auditoria FROM auditoria WHERE Operacao = 502");
        return out;
    }
    ServidorHttp http;
    QPointer<rq::FrmEncerraLoteOS> j;
    int recargas = 0;
};

TEST_F(EncerramentoLote, TheWindowShowsTheBatchOfTheSelectedLine)
{
    {
        caixa::Roteiro r;
        EXPECT_EQ(rq::Abre_EncerramentoLote({}), nullptr);
        EXPECT_EQ(r.textos(), QStringList{"Nenhum arquivo selecionado. Verifique!"});
        EXPECT_EQ(r.ultima().estilo, caixa::Critico);
    }
    r("ENCERRALOTE", 1, "1");
    ASSERT_TRUE(abreEnc());
    EXPECT_EQ(j->windowTitle(), "Encerrar Arquivo OS");
    EXPECT_EQ(j->tx_equipe->text(), "000005 - EQUIPE CINCO");
    EXPECT_EQ(j->tx_qtdeOS->text(), "4");
    EXPECT_EQ(j->tx_dataProc->text(), "07/2024");
    EXPECT_EQ(j->tx_numArq->text(), "12");
    EXPECT_EQ(j->Txt_OsEmExec->text(), "1");
    EXPECT_EQ(j->txt_osExe->text(), "1");
    EXPECT_EQ(j->txt_osCanc->text(), "1");
    EXPECT_EQ(j->txt_osNaoExe->text(), "1"); // 4 - 1 - 1 - 1
    EXPECT_TRUE(j->chk_consulta->isChecked());
    // The counters cannot be typed into.
    j->txt_osExe->setFocus();
    QTest::keyClicks(j->txt_osExe, "9");
    EXPECT_EQ(j->txt_osExe->text(), "1");
}

TEST_F(EncerramentoLote, AGroupStillInExecutionStopsTheClosing)
{
    r("ENCERRALOTE", 1, "1");
    http.responde(200, "true");
    ASSERT_TRUE(abreEnc());
    const QStringList antes = situacao();
    caixa::Roteiro r;
    j->CmdAtualizar->click();
    EXPECT_EQ(r.textos(), QStringList{kNaoSincronizou});
    EXPECT_EQ(r.ultima().titulo, u8("Controle de importação"));
    EXPECT_EQ(http.pedidos, QStringList{"GET /api/integracao/grupoemexecucao/07/2024/12 HTTP/1.1"});
    EXPECT_EQ(situacao(), antes);
}

TEST_F(EncerramentoLote, EachAnswerThatDeclinesLeavesTheBatchAsItWas)
{
    const struct {
        const char *nome;
        bool consulta;
        int status;
        const char *corpo;
        QVector<int> respostas;
        QStringList digitados;
        QStringList caixas;
    } casos[] = {
        {"404, No", true, 404, "", {caixa::OK, caixa::No}, {}, {"Erro Ocorrido (ao consultar lote na API) : 404 - Not Found", kErroConsulta}},
        {"404, NÃO typed", true, 404, "", {caixa::OK, caixa::Yes}, {u8("NÃO")},
         {"Erro Ocorrido (ao consultar lote na API) : 404 - Not Found", kErroConsulta,
          u8("Para prosseguir na finalização deste arquivo de OS(s) online, digite 'CONTINUAR'..., se não, digite "
             "'NÃO'...")}},
        {"false, No to the closing", true, 200, "false", {caixa::No}, {}, {kFinaliza}},
        {"the word with a full stop", true, 200, "FALSE", {caixa::Yes}, {"PROSSEGUIR."},
         {kFinaliza, u8("Para prosseguir na finalização deste arquivo de OS(s) online, digite 'PROSSEGUIR'..., se "
                        "não, digite 'NÃO'...")}},
        {"no query, nothing typed", false, 200, "", {caixa::OK, caixa::Yes}, {""},
         {kAvisoSemConsulta, kFinaliza,
          u8("Para prosseguir na finalização deste arquivo de OS(s) online, digite 'PROSSEGUIR'..., se não, digite "
             "'NÃO'...")}},
        {"orders in execution, No", false, 200, "", {caixa::OK, caixa::Yes, caixa::No}, {"PROSSEGUIR"},
         {kAvisoSemConsulta, kFinaliza,
          u8("Para prosseguir na finalização deste arquivo de OS(s) online, digite 'PROSSEGUIR'..., se não, digite "
             "'NÃO'..."),
          kEmExecucao}},
    };
    ASSERT_TRUE(abreEnc());
    const QStringList antes = situacao();
    for (const auto &c : casos) {
        j->chk_consulta->setChecked(c.consulta);
        http.responde(c.status, c.corpo, c.status == 404 ? "Not Found" : "OK");
        caixa::Roteiro r;
        for (int a : c.respostas)
            r.responde(a);
        for (const QString &t : c.digitados)
            r.respondeTexto(t);
        j->CmdAtualizar->click();
        EXPECT_EQ(r.textos(), c.caixas) << c.nome;
        EXPECT_EQ(situacao(), antes) << c.nome;
        EXPECT_EQ(recargas, 0);
    }
}

TEST_F(EncerramentoLote, OpenOrdersAreWrittenOffAndTheBatchStaysProcessedWhileOrdersAreInExecution)
{
    r("ENCERRALOTE", 1, "1");
    http.responde(404, "", "Not Found");
    ASSERT_TRUE(abreEnc());
    caixa::Roteiro r;
    r.responde(caixa::OK).responde(caixa::Yes).respondeTexto(" continuar ");
    r.responde(caixa::Yes).respondeTexto(" prosseguir ");
    r.responde(caixa::Yes).responde(caixa::OK).responde(caixa::No);
    j->CmdAtualizar->click();
    EXPECT_EQ(r.textos(),
              (QStringList{"Erro Ocorrido (ao consultar lote na API) : 404 - Not Found", kErroConsulta,
                           u8("Para prosseguir na finalização deste arquivo de OS(s) online, digite 'CONTINUAR'..., "
                              "se não, digite 'NÃO'..."),
                           kFinaliza,
                           u8("Para prosseguir na finalização deste arquivo de OS(s) online, digite 'PROSSEGUIR'..., "
                              "se não, digite 'NÃO'..."),
                           kEmExecucao, kSucesso, kImprime}));
    EXPECT_EQ(r.caixas().at(2).titulo, "Finalizar Arquivo de OS-online");
    const QString texto = j->RptPrint.ultimoDocumento().texto();
    EXPECT_EQ(situacao(), (QStringList{"12|202407|3",
                                       "11|12|0", "12|12|2", "12|13|2", "12|14|6", "12|15|1",
                                       "12|0|", "13|0|", "14|12|202407", "15|12|202407",
                                       "12|202407|12|2024|" + kNaoVisitada + "|0|0|",
                                       "12|202407|13|2024|" + kNaoVisitada + "|0|0|",
                                       "NUMARQ:12, DATAPROC:07/2024 - OSEXE: 1, OSCANC/OSINDEF: 1, OSNEXE: 1"}));
    EXPECT_EQ(recargas, 1);
    EXPECT_TRUE(texto.contains(u8("Baixa de OS via coletor - Arquivo nº:12"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains("000012.2024-3 | TIPO 1 | " + kNaoVisitada)) << texto.toStdString();
    EXPECT_TRUE(texto.contains("000013.2024-3 | TIPO 1 | " + kNaoVisitada)) << texto.toStdString();
    EXPECT_TRUE(texto.contains("Total de OS: 2")) << texto.toStdString();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(j.isNull()); // the window unloaded
}

TEST_F(EncerramentoLote, ABatchWithoutOpenOrdersIsFinishedAndItsEarlierCritiquesPrinted)
{
    req().exec("UPDATE OS_COLETOR_OS SET situacao = 1 WHERE numarq = 12");
    insere(req(), "OS_COLETORBAIXA_PROBL", {{"numarq", 12}, {"dataprocarq", "202407"}, {"num_os", 15}, {"ano_os", kAno},
                                            {"obs", "LEITURA MENOR"}, {"TipoCritica", 99}});
    // A critique of an order that no longer exists is not listed.
    insere(req(), "OS_COLETORBAIXA_PROBL", {{"numarq", 12}, {"dataprocarq", "202407"}, {"num_os", 99}, {"ano_os", kAno},
                                            {"obs", "SEM ORDEM"}, {"TipoCritica", 99}});
    ASSERT_TRUE(abreEnc());
    caixa::Roteiro r;
    r.responde(caixa::OK).responde(caixa::Yes).respondeTexto("PROSSEGUIR").responde(caixa::OK).responde(caixa::No);
    j->CmdAtualizar->click();
    EXPECT_EQ(r.textos(), (QStringList{kAvisoSemConsulta, kFinaliza,
                                       u8("Para prosseguir na finalização deste arquivo de OS(s) online, digite "
                                          "'PROSSEGUIR'..., se não, digite 'NÃO'..."),
                                       kSucesso, kImprime}));
    EXPECT_TRUE(http.pedidos.isEmpty());
    EXPECT_EQ(req().scalar("SELECT situacao FROM Os_coletor").toInt(), 1);
    EXPECT_EQ(conta_req("SELECT COUNT(*) FROM OS_COLETORBAIXA_PROBL"), 2);
    const QString texto = j->RptPrint.ultimoDocumento().texto();
    EXPECT_TRUE(texto.contains("000015.2024-3 | TIPO 1 | LEITURA MENOR")) << texto.toStdString();
    EXPECT_FALSE(texto.contains("SEM ORDEM"));
    EXPECT_EQ(conta_req("SELECT COUNT(*) FROM TEMPORARIOREQ"), 1);
}

// Numbers 15 and 16 issued to request 90 too (the lowest, of type 2, check
// digit 7). Batch 12 tagged request 100's order 15 and neither order 16:
// the summary lists each problem once, 15 for the order the batch tagged,
// 16 for the lowest request's.
TEST_F(EncerramentoLote, TheSummaryListsAProblemOfAnOrderNumberIssuedTwiceOnceForTheOrderTheBatchTagged)
{
    tiraChaveOS(req());
    tipo(2);
    requerimento(90, 2);
    os(16, 100);
    for (int n : {15, 16})
        os(n, 90, {{"dv_os", 7}, {"numarq", 0}, {"dataprocarq", ""}});
    for (int n : {15, 16})
        insere(req(), "OS_COLETORBAIXA_PROBL", {{"numarq", 12}, {"dataprocarq", "202407"}, {"num_os", n},
                                                {"ano_os", kAno}, {"obs", "LEITURA MENOR"}, {"TipoCritica", 99}});
    rq::retorno::LoteEncerramento l;
    l.numarq = 12;
    l.dataprocarq = "202407";
    EXPECT_EQ(rq::retorno::MontaResumoLote(req(), l), 2);
    QStringList linhas;
    for (const db::Row &r : req().query("SELECT Campo01, campo03 FROM TEMPORARIOREQ ORDER BY Indice"))
        linhas << r.text("Campo01") + " " + r.text("campo03");
    EXPECT_EQ(linhas, (QStringList{"000015.2024-3 TIPO 1", "000016.2024-7 TIPO 2"}));
}

TEST_F(EncerramentoLote, TheSummaryFillsTheSharedTableOnlyWhileItHoldsIt)
{
    insere(req(), "TEMPORARIOREQ", {{"Indice", "0000000001"}, {"Campo01", "DE OUTRA"}});
    auto outra = outraConexao(req().ownDb(), req().otherDb());
    auto primeira = rq::SeguraTabelaTrabalho(*outra, "ctrl_temporarioreq");
    ASSERT_TRUE(abreEnc());
    caixa::Roteiro r;
    r.responde(caixa::No).responde(caixa::Cancel);
    j->ImprimeResumoLote();
    ASSERT_EQ(r.quantas(), 2);
    EXPECT_TRUE(r.ultima().texto.contains("registro bloqueado")) << r.ultima().texto.toStdString();
    EXPECT_EQ(req().scalar("SELECT Campo01 FROM TEMPORARIOREQ").toString(), "DE OUTRA");

    primeira.reset();
    r.limpa();
    r.responde(caixa::No);
    j->ImprimeResumoLote();
    EXPECT_EQ(r.textos(), QStringList{kImprime});
    EXPECT_EQ(conta_req("SELECT COUNT(*) FROM TEMPORARIOREQ"), 0);
    EXPECT_TRUE(rq::SeguraTabelaTrabalho(*outra, "ctrl_temporarioreq")); // released after the print
}

TEST_F(EncerramentoLote, AFailureOfTheClosingLeavesTheBatchAsItWas)
{
    ASSERT_TRUE(abreEnc());
    const QStringList antes = situacao();
    contas().exec("ALTER TABLE auditoria RENAME TO fora_teste");
    caixa::Roteiro r;
    r.responde(caixa::OK).responde(caixa::Yes).respondeTexto("PROSSEGUIR").responde(caixa::Yes).responde(caixa::Cancel);
    j->CmdAtualizar->click();
    contas().exec("ALTER TABLE fora_teste RENAME TO auditoria");
    ASSERT_EQ(r.quantas(), 5);
    EXPECT_EQ(r.textos().at(3), kEmExecucao);
    EXPECT_EQ(situacao(), antes);
    EXPECT_EQ(recargas, 0);
    EXPECT_FALSE(j.isNull());
}

TEST_F(EncerramentoLote, AnUnreadableOrLateAnswerOfTheWebApiStopsTheClosing)
{
    r("ENCERRALOTE", 1, "1");
    ASSERT_TRUE(abreEnc());
    const QStringList antes = situacao();
    for (bool atrasa : {false, true}) {
        http.responde(200, atrasa ? "false" : "talvez");
        http.atrasoMs = atrasa ? 4000 : 0;
        caixa::Roteiro r;
        r.responde(caixa::Cancel);
        j->CmdAtualizar->click();
        EXPECT_EQ(r.quantas(), 1) << atrasa;
        EXPECT_EQ(situacao(), antes) << atrasa;
    }
}

TEST_F(EncerramentoLote, ClosingTheWindowAnyWayStoresTheQuerySwitch)
{
    const int antes = conta("SELECT COUNT(*) FROM auditoria WHERE Operacao = 48");
    ASSERT_TRUE(abreEnc());
    EXPECT_FALSE(j->chk_consulta->isChecked());
    j->chk_consulta->setChecked(true);
    QWidget *moldura = j->parentWidget() ? j->parentWidget() : j.data();
    moldura->close(); // the title bar's button
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(j.isNull());
    EXPECT_EQ(lido("ENCERRALOTE", 1), "1");
    EXPECT_EQ(conta("SELECT COUNT(*) FROM auditoria WHERE Operacao = 48"), antes + 1);

    ASSERT_TRUE(abreEnc());
    EXPECT_TRUE(j->chk_consulta->isChecked());
    j->chk_consulta->setChecked(false);
    j->cmdfinalizar->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(j.isNull());
    EXPECT_EQ(lido("ENCERRALOTE", 1), "0");
}

} // namespace

// The closing re-reads the batch under lock: a batch closed from two
// windows, here of two workstations, is closed once, and the second window
// is told and goes.
TEST_F(EncerramentoLote, ABatchClosedFromTwoWindowsIsClosedOnce)
{
    req().exec("UPDATE OS_COLETOR_OS SET situacao = 1 WHERE numarq = 12 AND situacao <> 6");
    SegundaEstacao outra(params);
    QPointer<rq::FrmEncerraLoteOS> dela = outra.como([] { return rq::Abre_EncerramentoLote(linhaLote(), {}); });
    ASSERT_TRUE(dela);
    ASSERT_TRUE(abreEnc());
    caixa::Roteiro r;
    r.responde(caixa::OK).responde(caixa::Yes).respondeTexto("PROSSEGUIR").responde(caixa::Yes);
    r.responde(caixa::OK).responde(caixa::No);
    j->CmdAtualizar->click();
    ASSERT_EQ(r.textos().value(4), kSucesso) << r.textos().join("|").toStdString();
    const QStringList depois = situacao();
    r.limpa();
    r.responde(caixa::OK).responde(caixa::Yes).respondeTexto("PROSSEGUIR").responde(caixa::Yes).responde(caixa::OK);
    outra.como([&] { dela->CmdAtualizar->click(); });
    EXPECT_EQ(r.textos().value(4), u8("Este arquivo de OS(s) online já foi finalizado em outra janela ou estação. "
                                      "Verifique!"))
        << r.textos().join("|").toStdString();
    EXPECT_EQ(situacao(), depois);
    EXPECT_EQ(conta_req("SELECT situacao FROM Os_coletor"), 3);
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM auditoria WHERE Operacao = 502").toInt(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dela.isNull());
}

// A batch with no open orders closed on another workstation while this one
// closes it too: the closing reads the batch again under its lock and finds
// it closed, so it is closed and audited once (SQLite: the other waits, then
// finds it closed).
TEST_F(EncerramentoLote, ABatchWithoutOpenOrdersClosedFromTwoWorkstationsAtOnceIsClosedOnce)
{
    req().exec("UPDATE OS_COLETOR_OS SET situacao = 1 WHERE numarq = 12 AND situacao <> 6");
    SegundaEstacao b(params);
    rq::retorno::LoteEncerramento l;
    l.numarq = 12;
    l.dataprocarq = "202407";
    int na = -2, nb = -2;
    auto encerra = [&l](const QString &quando) {
        return rq::retorno::EncerraLote(*rq::estado().Conexao_Requerimento, l, quando);
    };
    const Intercalado r = intercala(
        b, "SELECT num_os FROM \\S*OS WHERE numarq", [&] { na = encerra("01/08/2024 10:00:00"); },
        [&] { nb = encerra("01/08/2024 10:05:00"); });
    EXPECT_TRUE(r.parou);
    EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
    EXPECT_EQ(r.bEsperou, !usaPostgres());
    // The one that went second finds the batch closed.
    EXPECT_EQ(usaPostgres() ? na : nb, -1);
    EXPECT_EQ(usaPostgres() ? nb : na, 0);
    EXPECT_EQ(conta_req("SELECT situacao FROM Os_coletor WHERE numarq = 12"), 3);
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM auditoria WHERE Operacao = 502").toInt(), 1);
}

// An open order closed by hand while its batch is closed: the batch's
// closing takes the open orders it found first and keeps every one of them
// to its end (listed as not visited and taken out of the batch), and the
// closing by hand waits for it. On PostgreSQL it would otherwise commit
// between the closing's statements: the order listed as not visited, yet
// left in the batch.
TEST_F(EncerramentoLote, AnOrderClosedByHandMeanwhileIsTakenWholeByTheBatchsClosing)
{
    encerraEnquanto(
        [] {
            db::Connection &c = *rq::estado().Conexao_Requerimento;
            db::Transaction t(c);
            c.exec("UPDATE os_coletor_os SET situacao = 2 WHERE num_os = ? AND ano_os = ?", {13, kAno});
            t.commit();
        });
    EXPECT_EQ(req().scalar("SELECT numarq FROM OS WHERE num_os = 13").toInt(), 0);
}

// An open order of the batch closed by hand while the batch is closed: the
// closing by hand holds the request, the order and then its batch row, and
// the batch's closing takes the orders before their batch rows, so the hand
// waits for the batch and then closes an order already out of it
// (PostgreSQL: each held what the other wanted, a deadlock).
TEST_F(EncerramentoLote, AnOrderClosedByHandWhileItsBatchIsClosedNeverDeadlocks)
{
    encerraEnquanto(
        [] {
            db::Connection &c = *rq::estado().Conexao_Requerimento;
            db::Transaction t(c);
            const QString trava = c.dialect().forUpdate();
            c.query("SELECT situacao FROM Requerimento WHERE num_requerimento = 100" + trava);
            c.query("SELECT numarq FROM OS WHERE num_os = ? AND ano_os = ?" + trava, {13, kAno});
            c.exec("UPDATE os_coletor_os SET situacao = 2 WHERE num_os = ? AND ano_os = ?", {13, kAno});
            c.exec("UPDATE OS SET situacao = '3', numarq = 0 WHERE num_os = ? AND ano_os = ?", {13, kAno});
            t.commit();
        });
    EXPECT_EQ(req().scalar("SELECT situacao FROM OS WHERE num_os = 13").toString().trimmed(), "3");
}

// An open order put in execution by another workstation's return (which
// then holds the batch) after the window found none in execution: the closing
// decides from the orders in execution it reads under the batch's lock, so
// the batch stays processed with that order in it (PostgreSQL: it was
// finished from the window's read, an order in execution left in it). On
// SQLite the return waits for the closing and then finds the batch finished.
TEST_F(EncerramentoLote, AnOrderPutInExecutionBeforeTheClosingTakesTheBatchKeepsItOpen)
{
    req().exec("UPDATE OS_COLETOR_OS SET situacao = 1 WHERE numarq = 12 AND situacao = 6");
    ASSERT_TRUE(abreEnc());
    SegundaEstacao b(params);
    caixa::Roteiro roteiro;
    roteiro.responde(caixa::OK).responde(caixa::Yes).respondeTexto("PROSSEGUIR").responde(caixa::OK).responde(caixa::No);
    const Intercalado r = intercala(
        b, "SELECT num_os FROM \\S*OS WHERE numarq", [&] { j->CmdAtualizar->click(); },
        [] {
            // As the return does: the order's batch row, then the batch, kept only while the batch is open.
            db::Connection &c = *rq::estado().Conexao_Requerimento;
            db::Transaction t(c);
            c.exec("UPDATE OS_COLETOR_OS SET situacao = 6 WHERE numarq = 12 AND dataprocarq = '202407' AND "
                   "num_os = 12 AND situacao IN (0, 3)");
            const QVariant lote = c.scalar("SELECT situacao FROM OS_COLETOR WHERE numarq = 12 AND dataprocarq = "
                                           "'202407'" + c.dialect().forUpdate());
            if (lote.toInt() == 0 || lote.toInt() == 3)
                t.commit();
        });
    EXPECT_TRUE(r.parou);
    EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
    EXPECT_EQ(roteiro.textos().value(3), kSucesso) << roteiro.textos().join("|").toStdString();
    const QString batch = req().scalar("SELECT situacao FROM Os_coletor").toString();
    const QString ordem12 =
        req().scalar("SELECT situacao FROM OS_COLETOR_OS WHERE numarq = 12 AND num_os = 12").toString();
    if (usaPostgres()) {
        EXPECT_EQ(batch + " " + ordem12, "3 6");
        EXPECT_EQ(req().scalar("SELECT numarq FROM OS WHERE num_os = 12").toInt(), 12);
    } else {
        EXPECT_TRUE(r.bEsperou);
        EXPECT_EQ(batch + " " + ordem12, "1 2");
    }
    EXPECT_EQ(req().scalar("SELECT situacao FROM OS_COLETOR_OS WHERE numarq = 12 AND num_os = 13").toInt(), 2);
}

// The API that does not answer is named in Portuguese, never by the network
// layer's English text.
TEST(LoteApiSemResposta, AnUnreachableApiIsNamedInPortuguese)
{
    try {
        rq::retorno::ConsultaLoteEmExecucao("http://127.0.0.1:1/", "EQ1", 5000);
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), u8("Não foi possível consultar o lote na API: a API não pôde ser "
                                                  "alcançada. Verifique a conexão de rede e o endereço configurado."));
    }
}
