/*
 * Checks the queue of remote requests kept in the table TempReqRemoto, where queue rows and log
 * rows share one key of request number and data_ref. A queue row has the month in data_ref and a
 * state in situacao, while a log row has "LOG" with three digits and the state L. The tests put
 * rows in directly, call the reqremoto functions and compare both the states left and the log
 * written. Several tests bring in a second workstation, either halted at a chosen statement or
 * running in its own thread, to show that rows and log numbers stay unique. The last ones cover
 * the settings and the installable export.
 */
#include "common/regras_test.h"

#include "common/controletelas.h"
#include "common/digitos.h"
#include "common/estado/estado.h"
#include "common/fila_remota.h"
#include "harness/duas_estacoes.h"
#include "harness/intercalacao.h"
#include "harness/textos.h"

#include <atomic>
#include <functional>
#include <thread>

using namespace rq;
using namespace rqtest;

class FilaRemota : public RegrasTeste {
protected:
    void TearDown() override
    {
        // The installed sender outlives the test that set it, so it is taken out here; otherwise
        // the next test would find the export installed.
        reqremoto::InstalaEnvioReqRemoto({});
        RegrasTeste::TearDown();
    }
    // Writes the row straight into the table, without the functions under test, so it leaves no
    // log row and the first logged event is still LOG001.
    void fila(qint32 num, const QString &ref, const QString &situacao)
    {
        insere(req(), "TempReqRemoto",
               {{"Num_requerimento", num}, {"data_ref", ref}, {"situacao", situacao}, {"Memo01", " "}, {"Memo02", " "}});
    }
    // The log rows of a number, oldest first: "LOGnnn|text after the time stamp".
    QStringList logs(qint32 num)
    {
        // The 22 characters cut off are the 19 of the time stamp and the 3 of " - ". Sorting goes
        // by log number, which equals age only until old numbers are used again.
        QStringList l;
        for (const db::Row &r : req().query(
                 "SELECT data_ref, Memo01 FROM TempReqRemoto WHERE Num_requerimento = ? AND situacao = 'L' ORDER BY data_ref",
                 {num}))
            l << r.text("data_ref") + "|" + r.text("Memo01").mid(22);
        return l;
    }
    // Counts the queue rows of all requests together, so callers compare before and after or start
    // from an empty table.
    int linhas() { return conta_req("SELECT COUNT(*) FROM TempReqRemoto WHERE situacao <> 'L'"); }
    void ajusta(int indice, const QString &valor)
    {
        LeGrava_ControleTelas(true, estado().Sistema_Requerimento, "CONTROLE", indice, valor);
    }
};

TEST_F(FilaRemota, ARequestIsQueuedOnceAndEveryStateButSentIsLogged)
{
    struct Caso {
        qint32 num;
        const char *antes; // "" no row
        const char *depois;
        const char *log; // "" none
    };
    // A request already in state 0 or F is left as it is and the attempt is logged; in state E it
    // is left as it is without a log. The log joins the number, filled to six digits, and the
    // month: 2 and 202312 give 000002202312.
    const Caso casos[] = {
        {40000, "", "0", "LOG001|Requerimento inserido na fila: 040000202312"},
        {2, "0", "0", "LOG001|Requerimento já consta na fila: 000002202312"},
        {3, "F", "F", "LOG001|Requerimento já consta na fila: 000003202312"},
        {4, "E", "E", ""},
    };
    for (const Caso &c : casos) {
        if (*c.antes)
            fila(c.num, "202312", c.antes);
        // Rows of earlier cases stay in the table, so only the difference counts: 1 for a new
        // request, 0 for one already there.
        const int antes = linhas();
        // Already being in the queue is no failure: the result is true in all four cases.
        EXPECT_TRUE(reqremoto::InsereFilaReqRemoto(req(), c.num, "202312")) << c.num;
        EXPECT_EQ(linhas() - antes, *c.antes ? 0 : 1) << c.num;
        EXPECT_EQ(req().scalar("SELECT situacao FROM TempReqRemoto WHERE Num_requerimento = ? AND data_ref = '202312'",
                               {c.num})
                      .toString(),
                  c.depois);
        EXPECT_EQ(logs(c.num).join("/"), u8(c.log)) << c.num;
    }
    // The time stamp leads the log text.
    const QString memo = req().scalar("SELECT Memo01 FROM TempReqRemoto WHERE data_ref = 'LOG001' AND Num_requerimento = 2")
                             .toString();
    EXPECT_TRUE(QDateTime::fromString(memo.left(19), "dd/MM/yyyy HH:mm:ss").isValid()) << memo.toStdString();
    EXPECT_EQ(memo.mid(19, 3), " - ");
}

// Two workstations queueing one request at once: one row, and the one that
// comes second logs it as queued already instead of failing on the key.
TEST_F(FilaRemota, TwoWorkstationsQueueingOneRequestAtOnceQueueItOnce)
{
    // Opened from the same parameters, so both stations work on the same database through separate
    // connections.
    rqtest::SegundaEstacao b(params);
    std::optional<bool> a, segunda;
    // The pattern names the queue INSERT with its columns in order, so a change to that statement
    // needs the same change here. The \S* lets a prefix stand before the table name.
    const rqtest::Intercalado r = rqtest::intercala(
        b, "INSERT INTO \\S*TempReqRemoto \\(Num_requerimento, data_ref, situacao, Memo01, Memo02\\) VALUES",
        [&] { a = reqremoto::InsereFilaReqRemoto(*estado().Conexao_Requerimento, 9, "202312"); },
        [&] { segunda = reqremoto::InsereFilaReqRemoto(*estado().Conexao_Requerimento, 9, "202312"); });
    // Without the halt the two calls would merely run one after the other, and the remaining
    // checks would pass without any clash.
    EXPECT_TRUE(r.parou);
    EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
    EXPECT_EQ(a, true);
    EXPECT_EQ(segunda, true);
    EXPECT_EQ(linhas(), 1);
    QStringList l = logs(9);
    l.sort();
    EXPECT_EQ(l, (QStringList{"LOG001|Requerimento inserido na fila: 000009202312",
                              u8("LOG002|Requerimento já consta na fila: 000009202312")}));
}

TEST_F(FilaRemota, LogNumbersRunPerRequestAcrossMonthsAndATakenNumberGivesWayToTheNext)
{
    // The queue row of November adds no log, so "um" takes LOG001 and queueing December goes on
    // with LOG002. Request 8 starts its own count at LOG001.
    fila(7, "202311", "0");
    reqremoto::GravaLogReqRemoto(req(), "um", 7);
    reqremoto::InsereFilaReqRemoto(req(), 7, "202312");
    reqremoto::GravaLogReqRemoto(req(), "outro", 8);
    EXPECT_EQ(logs(7).join("/"), u8("LOG001|um/LOG002|Requerimento inserido na fila: 000007202312"));
    EXPECT_EQ(logs(8).join("/"), "LOG001|outro");
    // A number whose next row another workstation already wrote: the row
    // takes the following one.
    insere(req(), "TempReqRemoto", {{"Num_requerimento", 9}, {"data_ref", "LOG002"}, {"situacao", "X"}});
    insere(req(), "TempReqRemoto", {{"Num_requerimento", 9}, {"data_ref", "LOG001"}, {"situacao", "L"}, {"Memo01", "x"}});
    reqremoto::GravaLogReqRemoto(req(), "guardado", 9);
    EXPECT_EQ(conta_req("SELECT COUNT(*) FROM TempReqRemoto WHERE Num_requerimento = 9"), 3);
    EXPECT_EQ(logs(9).last(), "LOG003|guardado");
}

TEST_F(FilaRemota, TwoWorkstationsLoggingOneNumberAtOnceTakeEveryNumberOnceInTheirOrder)
{
    constexpr int kPorEstacao = 25;
    std::atomic<int> falhas{0};
    auto escreve = [&](const QString &host) {
        // An exception that leaves a thread's function ends the whole program, so it is caught and
        // counted here and checked after both threads are done.
        try {
            // Each thread opens its own station, so no connection is shared between threads.
            SegundaEstacao e(params, host);
            for (int i = 1; i <= kPorEstacao; ++i)
                reqremoto::GravaLogReqRemoto(e.req(), host + " " + QString::number(i), 7);
        } catch (const std::exception &) {
            ++falhas;
        }
    };
    std::thread a(escreve, QString("ESTACAO2")), b(escreve, QString("ESTACAO3"));
    a.join();
    b.join();
    EXPECT_EQ(falhas, 0);
    const QStringList l = logs(7);
    // Must stop the test on a mismatch, because the loop below reads l by index up to the last
    // expected row.
    ASSERT_EQ(l.size(), 2 * kPorEstacao);
    QStringList numeros, doisTextos, tresTextos;
    for (int n = 1; n <= 2 * kPorEstacao; ++n) {
        numeros << "LOG" + zeros(n, 3);
        // Skips the seven characters of "LOGnnn|" and leaves the text, whose start tells which
        // station wrote it.
        const QString texto = l[n - 1].mid(7);
        (texto.startsWith("ESTACAO2") ? doisTextos : tresTextos) << texto;
    }
    QStringList lidos, doisEsperados, tresEsperados;
    for (const QString &linha : l)
        lidos << linha.left(6);
    // How the two stations interleave is left open, but each one's entries must keep their own
    // order from 1 to 25 and the numbers must run without gap or repeat.
    for (int i = 1; i <= kPorEstacao; ++i) {
        doisEsperados << "ESTACAO2 " + QString::number(i);
        tresEsperados << "ESTACAO3 " + QString::number(i);
    }
    EXPECT_EQ(lidos, numeros);
    EXPECT_EQ(doisTextos, doisEsperados);
    EXPECT_EQ(tresTextos, tresEsperados);
}

TEST_F(FilaRemota, PastTheLastLogNumberTheOldestRowGivesWay)
{
    // LOG001 to LOG999 taken, LOG002 the oldest, then LOG001.
    db::Transaction t(req());
    for (int n = 1; n <= reqremoto::kUltimoLogReqRemoto; ++n) {
        // Age comes from the time stamp in the text, not from the number: LOG002 gets second 0,
        // LOG001 second 1, LOG003 second 30 and so on, which makes the order of replacement differ
        // from the order of numbers.
        const QDateTime quando = QDateTime(QDate(2024, 1, 1), QTime(0, 0)).addSecs(n == 2 ? 0 : n == 1 ? 1 : n * 10);
        insere(req(), "TempReqRemoto", {{"Num_requerimento", 9999}, {"data_ref", "LOG" + zeros(n, 3)}, {"situacao", "L"},
                                        {"Memo01", quando.toString("dd/MM/yyyy HH:mm:ss") + " - velho"}, {"Memo02", " "}});
    }
    t.commit();
    // The first entry takes over LOG002, the oldest. That row then carries a current time stamp,
    // so the second entry finds LOG001 as the oldest, and the number of rows does not grow.
    reqremoto::GravaLogReqRemoto(req(), "primeiro", 9999);
    reqremoto::GravaLogReqRemoto(req(), "segundo", 9999);
    EXPECT_EQ(conta_req("SELECT COUNT(*) FROM TempReqRemoto WHERE Num_requerimento = 9999"), reqremoto::kUltimoLogReqRemoto);
    const QStringList l = logs(9999);
    EXPECT_EQ(l.mid(0, 3), QStringList({"LOG001|segundo", "LOG002|primeiro", "LOG003|velho"}));
}

TEST_F(FilaRemota, DeletingTheSentRowsOfANumberLogsEachOne)
{
    fila(5, "202311", "E");
    fila(5, "202312", "E");
    fila(5, "202401", "0");
    fila(6, "202312", "E");
    // Removes the rows in state E for every month of request 5, here two, with one log row for
    // each. Its row in state 0 and the sent row of request 6 stay.
    reqremoto::ApagaEnviadosReqRemoto(req(), 5);
    EXPECT_EQ(conta_req("SELECT COUNT(*) FROM TempReqRemoto WHERE Num_requerimento = 5 AND situacao <> 'L'"), 1);
    EXPECT_EQ(conta_req("SELECT COUNT(*) FROM TempReqRemoto WHERE Num_requerimento = 6 AND situacao = 'E'"), 1);
    EXPECT_EQ(logs(5).join("/"), "LOG001|Temporario deletado./LOG002|Temporario deletado.");
}

TEST_F(FilaRemota, ThePrintingWindowsPendingLogNamesEveryWaitingRequestOnce)
{
    fila(1, "202312", "0");
    fila(2, "202312", "A");
    fila(3, "202312", "E");
    fila(4, "202312", "F");
    // States 0 and A count as waiting, E and F do not. The 1 passed here does not limit the log to
    // request 1, since request 2 gets its line too.
    reqremoto::GravaLogPendentesReqRemoto(req(), 1);
    for (qint32 n : {1, 2})
        EXPECT_EQ(logs(n).join("/"), u8("LOG001|Disparado impressão de requerimentos remotos.")) << n;
    EXPECT_TRUE(logs(3).isEmpty());
    EXPECT_TRUE(logs(4).isEmpty());
}

TEST_F(FilaRemota, TheKindsOfTheQueueTestAndTheTypesGroup)
{
    fila(1, "202312", "F");
    fila(2, "202312", "E");
    struct Caso {
        int tipo;
        qint32 num;
        bool existe;
    };
    // Kind 2 looks at the given request and wants it sent: 2 is in state E and is found, 1 is in F
    // and is not. Kinds 0 and 1 find nothing among F and E rows, while kind 3 is already satisfied
    // by them.
    for (const Caso &c : {Caso{0, 0, false}, Caso{1, 0, false}, Caso{2, 2, true}, Caso{2, 1, false}, Caso{3, 0, true}})
        EXPECT_EQ(reqremoto::ExisteFilaReqRemoto(req(), c.tipo, c.num, "202312"), c.existe) << c.tipo << " " << c.num;
    fila(3, "202312", "A");
    // Number 0 and an empty month do not narrow the search: the row of request 3 is found by its
    // state alone.
    EXPECT_TRUE(reqremoto::ExisteFilaReqRemoto(req(), 1, 0, {}));
    fila(4, "202312", "0");
    EXPECT_TRUE(reqremoto::ExisteFilaReqRemoto(req(), 0, 0, {}));

    insere(req(), "Tipo_Requerimento", {{"Cod_requerimento", 5}, {"Descricao", "REMOTO"}, {"origem_os", 91}});
    insere(req(), "Requerimento", {{"num_requerimento", 70}, {"data_ref_requerimento", "202312"}, {"tipo_requerimento", 5}});
    // The value is reached through the request's type: request 70 in 202312 has type 5, whose
    // origem_os is 91. The same number in another month has no request and gives 0.
    EXPECT_EQ(reqremoto::RetornaOrigemOS_Req(req(), 70, "202312"), 91);
    EXPECT_EQ(reqremoto::RetornaOrigemOS_Req(req(), 70, "202311"), 0);
}

TEST_F(FilaRemota, TheSettingsCountOnlyWithTheSwitchOnAndTheExportInstalled)
{
    ajusta(2, "SERVIDOR");
    ajusta(8, "S");
    ajusta(1, "N");
    // Mode 0 is a real value to pass on, so -1 marks that the sender has not been called yet.
    int enviados = -1;
    reqremoto::InstalaEnvioReqRemoto([&](int modo) {
        enviados = modo;
        return true;
    });
    // The export is installed but the switch is "N", so the server and print settings stored above
    // must come back empty and off.
    reqremoto::ParametrosReqRemoto p = reqremoto::CarregaParametrosReqRemoto();
    EXPECT_FALSE(p.vUsaReqRemoto);
    EXPECT_FALSE(p.vImprimirOS_reqRemoto);
    EXPECT_TRUE(p.vServidor_reqRemoto.isEmpty());

    ajusta(1, "S");
    ajusta(7, "False");
    p = reqremoto::CarregaParametrosReqRemoto();
    EXPECT_TRUE(p.vUsaReqRemoto);
    EXPECT_TRUE(p.vImprimirOS_reqRemoto);
    EXPECT_EQ(p.vServidor_reqRemoto, "SERVIDOR");
    EXPECT_EQ(p.vTrusted_reqRemoto, "False");
    EXPECT_TRUE(reqremoto::EnviaReqRemoto(0));
    EXPECT_EQ(enviados, 0);

    // The settings still say "S"; taking out the sender alone turns the feature off and makes
    // sending give false.
    reqremoto::InstalaEnvioReqRemoto({});
    EXPECT_FALSE(reqremoto::CarregaParametrosReqRemoto().vUsaReqRemoto);
    EXPECT_FALSE(reqremoto::EnviaReqRemoto(0));
}

TEST_F(FilaRemota, FinishingTurnsOnlyThisRequestsSentRowAndLogsIt)
{
    fila(5, "202312", "E");
    fila(5, "202311", "E");
    fila(6, "202312", "0");
    fila(7, "202312", "F");
    // Only a row in state E with exactly this number and month is changed. Number 0 matches
    // nothing, 6 is still in state 0 and 7 is already finished, so none of these three calls may
    // write a log.
    reqremoto::FinalizaFilaReqRemoto(req(), 0, "202312");
    reqremoto::FinalizaFilaReqRemoto(req(), 6, "202312");
    reqremoto::FinalizaFilaReqRemoto(req(), 7, "202312");
    reqremoto::FinalizaFilaReqRemoto(req(), 5, "202312");
    auto situacao = [&](qint32 num, const char *ref) {
        return req().scalar("SELECT situacao FROM TempReqRemoto WHERE Num_requerimento = ? AND data_ref = ?", {num, ref})
            .toString();
    };
    EXPECT_EQ(situacao(5, "202312"), "F");
    EXPECT_EQ(situacao(5, "202311"), "E");
    EXPECT_EQ(situacao(6, "202312"), "0");
    EXPECT_EQ(logs(5).join("/"), "LOG001|Temporario deletado.");
    EXPECT_TRUE(logs(6).isEmpty());
    EXPECT_TRUE(logs(7).isEmpty());
    EXPECT_TRUE(logs(0).isEmpty());
    // Finished already: nothing more.
    reqremoto::FinalizaFilaReqRemoto(req(), 5, "202312");
    EXPECT_EQ(logs(5).size(), 1);
}

// Two workstations finishing or deleting one request's sent rows at once:
// each row is logged once, by the one that changed it.
TEST_F(FilaRemota, TwoWorkstationsFinishingOrDeletingOneRequestAtOnceLogEachRowOnce)
{
    struct Caso {
        const char *nome;
        const char *antesDe;
        // Both stations run the same step, so either could do the change; the one that finds no
        // sent rows left must log nothing.
        std::function<void()> faz;
        QStringList logs;
    };
    const Caso casos[] = {
        {"finishing", "UPDATE \\S*TempReqRemoto SET situacao = 'F'",
         [] { reqremoto::FinalizaFilaReqRemoto(*estado().Conexao_Requerimento, 5, "202312"); },
         {"LOG001|Temporario deletado."}},
        {"deleting", "DELETE FROM \\S*TempReqRemoto",
         [] { reqremoto::ApagaEnviadosReqRemoto(*estado().Conexao_Requerimento, 5); },
         {"LOG001|Temporario deletado.", "LOG002|Temporario deletado."}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Clears the log rows as well, so each case starts again at LOG001 with its own two sent
        // rows.
        req().exec("DELETE FROM TempReqRemoto");
        fila(5, "202311", "E");
        fila(5, "202312", "E");
        rqtest::SegundaEstacao b(params);
        // Finishing touches only the 202312 row and leaves one log row. Deleting takes both months
        // and leaves two, not four, although both stations ask for it.
        const rqtest::Intercalado r = rqtest::intercala(b, c.antesDe, c.faz, c.faz);
        EXPECT_TRUE(r.parou);
        EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
        EXPECT_EQ(logs(5), c.logs);
    }
}

TEST_F(FilaRemota, TheReturnsReadTheSettingsWithoutTheExport)
{
    ajusta(1, "S");
    ajusta(2, "SERVIDOR");
    ajusta(3, "REMOTO");
    ajusta(5, "segredo");
    // No export is installed here, so this loader reports the feature as off, while
    // LeParametrosReqRemoto gives the stored settings regardless.
    EXPECT_FALSE(reqremoto::CarregaParametrosReqRemoto().vUsaReqRemoto);
    const reqremoto::ParametrosReqRemoto p = reqremoto::LeParametrosReqRemoto();
    EXPECT_TRUE(p.vUsaReqRemoto);
    EXPECT_EQ(p.vNomeBase_ReqRemoto, "REMOTO");
    EXPECT_EQ(p.vPWD_ReqRemoto, "segredo");
    // Only letters, digits and "_" name a database.
    reqremoto::ParametrosReqRemoto q = p;
    q.vServidor_reqRemoto.clear();
    // The semicolon is outside the allowed characters. The error text checked below shows that the
    // name itself was refused, rather than a connection attempt failing for some other cause.
    q.vNomeBase_ReqRemoto = "REMOTO;X";
    try {
        reqremoto::ConectaBancoReqRemoto(q);
        ADD_FAILURE() << "opened";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.description(), u8("Banco de dados do requerimento remoto inválido."));
    }
}
