// The web-API dispatcher: the latest fetch of a batch applied through the
// file dispatcher's order steps, with the web's differences.

#include "importacao_teste.h"
#include "common/controletelas.h"
#include "common/mensagens.h"
#include "orders/returns/retorno_d10.h"
#include "harness/registro_travas.h"
#include "harness/duas_estacoes.h"
#include "harness/intercalacao.h"

#include "platform/report/relatorio.h"

#include <stdexcept>

using namespace rqtest;

namespace {

// Plays lines of a web fetch into GET_WEBAPI_SERQUIA, runs the web import on batch 12 and compares
// the resulting tables as text. A test seeds orders with lote or ordem, queues lines with busca,
// sets up a caixa::Roteiro for the message boxes and then calls importaWeb. Expected rows are
// column values joined by "|", so the column order of the helper queries is part of the
// expectations. Request numbers are the order number plus 100, which is how order 21 appears as
// request 121. Tests that expect a refused or failed run take a tudoWeb snapshot after seeding and
// require the same text afterwards.
class ImportacaoWeb : public ImportacaoTeste {
public:
    // A line of fetch `codBusca` of the batch.
    void busca(int codBusca, const QString &linha, int situacao = 0, int lote = kLote)
    {
        // The key columns are cut from the line itself, so they cannot disagree with it: "D10" +
        // "000021" + "2024" gives D 10, numOS "000021" and anoOS "2024". The padding to 1099
        // columns only lengthens a short line; leftJustified does not cut a longer one.
        insere(contas(), "GET_WEBAPI_SERQUIA", {{"CodBusca", codBusca}, {"numOS", linha.mid(3, 6)},
                                                {"anoOS", linha.mid(9, 4)}, {"D", linha.mid(1, 2).toInt()},
                                                {"linha", linha.leftJustified(1099, ' ')}, {"Lote", lote},
                                                {"situacao", situacao}});
    }
    QString d10(int os, const QString &codigo, CamposD10 c = {})
    {
        // The key and code passed as arguments replace whatever the caller put in those two
        // fields. c is a copy, so the caller's CamposD10 stays as it was.
        c.chave = chaveOS(os);
        c.codigo = codigo;
        return linhaD10(c);
    }
    // The batch number goes in as zero-padded text, while the tables hold the integer kLote.
    bool importaWeb() { return rq::retorno::ImportadadosWEBAPI(e, "0012", kMes, janela); }
    QStringList lote12()
    {
        // Reads as executed, not executed, refused, in execution, batch state. lote() seeds
        // os_emexec with 1, so an untouched batch reads "0|0|0|1|0". There is no ORDER BY; the
        // expectations rely on a single batch row.
        return consulta(req(), "SELECT os_exec, os_nexec, os_indeferida, os_emexec, situacao FROM OS_COLETOR");
    }
    QStringList ordensLote()
    {
        // An order's row reads as number, state in the batch, and whether it was already applied
        // (baixada).
        return consulta(req(), "SELECT num_os, situacao, baixada FROM OS_COLETOR_OS ORDER BY num_os");
    }
    QStringList tudoWeb()
    {
        // Adds the state of the fetched lines, which live on the other connection, so that a
        // rollback comparison also catches a line left marked as applied.
        return tudo() << "fetch: " + consulta(contas(), "SELECT reg, situacao FROM GET_WEBAPI_SERQUIA ORDER BY reg")
                                         .join(" ; ");
    }
};

TEST_F(ImportacaoWeb, ABatchWithoutLinesOnlyStampsItsReturn)
{
    lote({21});
    // The run must pick the lines by batch and not just take the highest fetch number: with this
    // line belonging to batch 13, batch 12 has nothing to apply and order 21 stays open and
    // attached to it.
    busca(9, d10(21, "02"), 0, 13); // a later fetch of another batch
    caixa::Roteiro roteiro;
    ASSERT_TRUE(importaWeb());
    EXPECT_EQ(roteiro.textos(), (QStringList{u8("Nenhuma OS atualizada. Verifique o relatório de crítica!")}));
    EXPECT_EQ(lote12(), (QStringList{"0|0|0|1|0"}));
    EXPECT_FALSE(req().scalar("SELECT dataretorno FROM OS_COLETOR").isNull());
    EXPECT_EQ(consulta(req(), "SELECT situacao, numarq FROM OS"), (QStringList{"0|12"}));
}

TEST_F(ImportacaoWeb, TheSameFetchTwiceSkipsWhatTheFirstRunApplied)
{
    // One order per outcome: 21 is executed, 22 is refused with an impediment and 23 comes back
    // with code "00", not visited. Each adds one to a different counter, giving "1|1|1" after the
    // first run.
    lote({21, 22, 23});
    CamposD10 impedida;
    impedida.impedimento = "00006";
    busca(5, d10(21, "02"));
    busca(5, d10(22, "01", impedida));
    busca(5, d10(23, "00"));
    // The executed order's team and reported service, through the web appliers.
    busca(5, linhaRegistro("D15", chaveOS(21), "000020000300003"));
    // After the 18 columns of type and key come service 00010, the date 15/07/2024, the start
    // 08:00:00, the end 09:05:00 and the duration 01:05:00, with no separators between them.
    busca(5, linhaRegistro("D12", chaveOS(21), "0001015/07/202408:00:0009:05:0001:05:00"));
    insere(req(), "Servico", {{"cod_servico", 10}, {"nome_servico", "SERV 10"}, {"tipo", "S"}, {"vl_fixo", "10"},
                              {"converte_hora", "S"}});
    caixa::Roteiro roteiro;
    ASSERT_TRUE(importaWeb());
    EXPECT_EQ(lote12(), (QStringList{"1|1|1|1|0"}));
    EXPECT_EQ(consulta(req(), "SELECT num_os, cod_equipe, cod_membro FROM OS_EQUIPE"), (QStringList{"21|2|3"}));
    EXPECT_EQ(consulta(req(), "SELECT num_os, cod_servico_e_outros, origem FROM Orcamento"), (QStringList{"21|10|0"}));
    EXPECT_EQ(ordensLote(), (QStringList{"21|1|1", "22|1|1", "23|2|0"}));
    // Applied lines are marked 2, the D15 and D12 lines of order 21 included. The line of order 23
    // stays at 0, which leaves it available to the next run.
    EXPECT_EQ(consulta(contas(), "SELECT numOS, D, situacao FROM GET_WEBAPI_SERQUIA ORDER BY reg"),
              (QStringList{"000021|10|2", "000022|10|2", "000023|10|0", "000021|15|2", "000021|12|2"}));
    EXPECT_EQ(consulta(req(), "SELECT num_os, situacao, numarq FROM OS ORDER BY num_os"),
              (QStringList{"21|3|0", "22|4|0", "23|0|0"}));
    // The order not visited is reopened and counted again; the others are skipped.
    ASSERT_TRUE(importaWeb());
    // Only os_nexec moves, from 1 to 2, because order 23 is counted again. Orders 21 and 22 have
    // baixada 1 and add nothing.
    EXPECT_EQ(lote12(), (QStringList{"1|2|1|1|0"}));
    EXPECT_EQ(ordensLote(), (QStringList{"21|1|1", "22|1|1", "23|2|0"}));
    // A second row here would mean that the D12 line of the skipped order 21 had been applied
    // again.
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Orcamento").toInt(), 1);
    // The summary lists executed, refused, cancelled and in-execution orders of this run alone, so
    // it shows zeros although the batch row keeps its earlier totals.
    EXPECT_EQ(roteiro.ultima().texto,
              u8("Resumo do trabalho (ORDEM DE SERVIÇO ELETRÔNICA)\n\n00 - EXECUTADA(S)\n00 - COM IMPEDIMENTO "
                 "(INDEFERIDA(S))\n00 - CANCELADA(S) ON-LINE\n00 - EM EXECUÇÃO"));
}

// A fetched line holding a letter where a date is expected stops the run
// with the line and what was expected named, not the database's message;
// the order is rolled back whole.
TEST_F(ImportacaoWeb, ADamagedDateStopsTheRunNamingTheLineNotTheDatabase)
{
    lote({21});
    busca(5, d10(21, "02"));
    // Type and key fill columns 1 to 18 and the service 19 to 23, so the damaged date sits in
    // columns 24 to 33, the range the message must give.
    busca(5, linhaRegistro("D12", chaveOS(21), "00010xx/07/202408:00:0009:05:0001:05:00"));
    insere(req(), "Servico", {{"cod_servico", 10}, {"nome_servico", "SERV 10"}, {"tipo", "S"}, {"vl_fixo", "10"},
                              {"converte_hora", "S"}});
    const QStringList antes = tudoWeb();
    caixa::Roteiro roteiro;
    EXPECT_FALSE(importaWeb());
    const QString esperado = u8("ATENÇÃO...! \r\n\r\nRetorno da busca 5, linha 2, O.S ") + chaveOS(21) +
                             u8(" (registro D12): era esperada uma data (dd/mm/aaaa) nas colunas 24 a 33, veio "
                                "\"xx/07/2024\".");
    EXPECT_TRUE(roteiro.textos().contains(esperado)) << roteiro.textos().join("\n").toStdString();
    EXPECT_FALSE(roteiro.textos().join("|").contains("backup")) << roteiro.textos().join("\n").toStdString();
    // The D10 line ahead of the damaged one is valid, so equality here shows that its changes to
    // order 21 were undone as well.
    EXPECT_EQ(tudoWeb(), antes);
}

// Each order is its own unit: a line another workstation's run of the batch
// applied after this run read the fetch is not applied again.
TEST_F(ImportacaoWeb, ALineAnotherRunAppliedSinceTheFetchWasReadIsNotAppliedAgain)
{
    lote({21, 22, 23});
    busca(5, d10(21, "02"));
    busca(5, d10(22, "02"));
    busca(5, d10(23, "02"));
    // Replaces the key recorder installed by SetUp. It fires when the run shows order 22, after
    // the fetch was read, so the run skips the order only if it looks at baixada again inside the
    // unit.
    janela.mostraOS = [this](const QString &k) {
        // What the other run leaves on order 22, seen once this order's unit is under way.
        if (k == chaveOS(22)) {
            // Sent on this run's connection only for the test's sake: the
            // other run's write, not part of this run's lock order.
            rqtest::travas::liga(false);
            req().exec("UPDATE OS_COLETOR_OS SET baixada = 1 WHERE num_os = 22");
            rqtest::travas::liga(true);
        }
    };
    caixa::Roteiro roteiro;
    ASSERT_TRUE(importaWeb()) << roteiro.textos().join("|").toStdString();
    EXPECT_EQ(consulta(req(), "SELECT num_os, situacao FROM OS ORDER BY num_os"),
              (QStringList{"21|3", "22|0", "23|3"}));
    // Two executed orders, not three: the skipped order 22 must not reach the counters either.
    EXPECT_EQ(lote12(), (QStringList{"2|0|0|1|0"}));
}

TEST_F(ImportacaoWeb, AnOrderCancelledOnLineIsReopenedWhenFetchedElseCountedOnce)
{
    lote({21, 22, 23});
    // Both orders start as cancelled, but only 21 has a line in the fetch. That line reopens it
    // and it ends as executed; 22 has none and is counted as refused.
    req().exec("UPDATE OS_COLETOR_OS SET situacao = 2 WHERE num_os IN (21, 22)");
    busca(5, d10(21, "02"));
    busca(5, d10(23, "02"));
    caixa::Roteiro roteiro;
    ASSERT_TRUE(importaWeb());
    EXPECT_EQ(lote12(), (QStringList{"2|0|1|1|0"}));
    // Order 22 keeps state 2 but gains baixada 1. That mark is what stops the next run from
    // counting the cancellation a second time.
    EXPECT_EQ(ordensLote(), (QStringList{"21|1|1", "22|2|1", "23|1|1"}));
    EXPECT_TRUE(linhasCritica().contains("000022.2024- |CANCELADAS ON-LINE| |O.S CANCELADA (ON-LINE)"))
        << linhasCritica().join("\n").toStdString();
    // A newer fetch that brings only the already applied order 23 must leave the counters as they
    // were.
    busca(6, d10(23, "02"));
    ASSERT_TRUE(importaWeb());
    EXPECT_EQ(lote12(), (QStringList{"2|0|1|1|0"}));
}

// Two workstations' runs of one batch at once: the run holds the batch's
// row only at the end of its first unit, so the orders cancelled on line it
// counts are locked first; the other run waits for them and then finds them
// seen, so the batch counts them once.
TEST_F(ImportacaoWeb, TwoRunsOfOneBatchAtOnceCountAnOrderCancelledOnLineOnce)
{
    lote({21, 22});
    req().exec("UPDATE OS_COLETOR_OS SET situacao = 2 WHERE num_os = 22");
    busca(5, d10(21, "02"));
    SegundaEstacao b(params);
    rq::EstadoBaixa e2;
    e2.vData_RefProc = e.vData_RefProc;
    e2.vOSDivideNatureza = "N";
    // The second run needs a critique table of its own. It is created through b.como, on the
    // second station's side, and dropped the same way below.
    b.como([&] { e2.vTabelaTemporaria = rq::Trata_TabelaTemp(false, true, {}); });
    rq::retorno::JanelaImportacao janela2;
    caixa::Roteiro roteiro;
    bool a = false, outra = false;
    // The first run is held at the statement that marks an order as seen, and the second is
    // started meanwhile. The \S* in the pattern lets a prefix stand before the table name.
    const Intercalado r = intercala(
        b, "^UPDATE \\S*OS_COLETOR_OS SET baixada = 1", [&] { a = importaWeb(); },
        [&] { outra = rq::retorno::ImportadadosWEBAPI(e2, "0012", kMes, janela2); });
    b.como([&] { rq::Trata_TabelaTemp(false, false, e2.vTabelaTemporaria); });
    // These two checks keep the test honest: if the pattern never matched or the second run never
    // waited, the runs did not overlap and the right totals would prove nothing.
    EXPECT_TRUE(r.parou);
    EXPECT_TRUE(r.bEsperou);
    EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
    EXPECT_TRUE(a) << roteiro.textos().join("|").toStdString();
    EXPECT_TRUE(outra) << roteiro.textos().join("|").toStdString();
    EXPECT_EQ(lote12(), (QStringList{"1|0|1|1|0"}));
    EXPECT_EQ(ordensLote(), (QStringList{"21|1|1", "22|2|1"}));
}

TEST_F(ImportacaoWeb, AnOrderInExecutionIsReportedOnceAndAppliedWhenItComesBackDone)
{
    // Code "04" raises os_emexec from the seeded 1 to 2, sets the batch state to 3 and the order's
    // row to 6. baixada stays 0 and the order itself stays open in the batch, so a later fetch can
    // still finish it.
    lote({21});
    busca(5, d10(21, "04"));
    caixa::Roteiro roteiro;
    ASSERT_TRUE(importaWeb());
    EXPECT_EQ(lote12(), (QStringList{"0|0|0|2|3"}));
    EXPECT_EQ(ordensLote(), (QStringList{"21|6|0"}));
    EXPECT_EQ(consulta(req(), "SELECT situacao, numarq FROM OS"), (QStringList{"0|12"}));
    // The same report in a newer fetch must not raise os_emexec to 3.
    busca(6, d10(21, "04"));
    ASSERT_TRUE(importaWeb());
    EXPECT_EQ(lote12(), (QStringList{"0|0|0|2|3"}));
    busca(7, d10(21, "02"));
    ASSERT_TRUE(importaWeb());
    // Finishing the order raises os_exec only; os_emexec and the batch state keep the values the
    // first report gave them.
    EXPECT_EQ(lote12(), (QStringList{"1|0|0|2|3"}));
    EXPECT_EQ(ordensLote(), (QStringList{"21|1|1"}));
    EXPECT_EQ(consulta(req(), "SELECT situacao, numarq FROM OS"), (QStringList{"3|0"}));
}

TEST_F(ImportacaoWeb, TwoMeterChangesGiveEachOrderItsOwnNewReading)
{
    // The two orders use different layouts on purpose. Order 21 has a space-padded new reading,
    // read as 15, and a blank old one, stored as 0; order 22 has a zero-padded 27. A value carried
    // over from one order to the next would show up in the second row.
    lote({21, 22});
    CamposD10 a;
    a.posto = "B22C000001";
    a.leituraNova = "   15";
    a.leitura = "        ";
    CamposD10 b;
    b.posto = "B22C000002";
    b.leituraNova = "00000027";
    busca(5, d10(21, "02", a));
    busca(5, d10(22, "02", b));
    caixa::Roteiro roteiro;
    ASSERT_TRUE(importaWeb());
    EXPECT_EQ(consulta(req(), "SELECT num_os, num_hidrometro, leitura_hidrometro, leitura_hidrometro_antigo FROM OS "
                              "ORDER BY num_os"),
              (QStringList{"21|B22C000001|15|0", "22|B22C000002|27|1234"}));
}

TEST_F(ImportacaoWeb, DecliningTheCutOrderQuestionLeavesEveryTableAsItWas)
{
    lote({21, 22});
    CamposD10 corte;
    // Service 00999 on one line is enough to raise the cut-order question for the whole run, so
    // answering No must also leave the ordinary order 22 unapplied.
    corte.servico = "00999";
    busca(5, d10(21, "02", corte));
    busca(5, d10(22, "02"));
    const QStringList antes = tudoWeb();
    {
        caixa::Roteiro roteiro;
        roteiro.responde(caixa::No);
        EXPECT_FALSE(importaWeb());
        EXPECT_EQ(roteiro.textos(), (QStringList{"Este arquivo se refere a baixa de Ordem de Corte. Deseja continuar?!"}));
        EXPECT_EQ(roteiro.ultima().estilo, 20);
        EXPECT_EQ(tudoWeb(), antes);
    }
    // Accepted, the cut order is applied like the others.
    caixa::Roteiro roteiro;
    roteiro.responde(caixa::Yes);
    // The type of the cut order is registered only now, since the declined run stops before
    // applying anything.
    tipo(999, {{"cod_supervisor_os", 7}});
    ASSERT_TRUE(importaWeb());
    EXPECT_EQ(lote12(), (QStringList{"2|0|0|1|0"}));
}

TEST_F(ImportacaoWeb, TheCustomerIsToldOfEachOrderAndTransfersRunAfterTheCommit)
{
    // The batch is created empty and the orders are added one by one, because lote() cannot pass
    // the phone and connection fields. Connections become 91, 92 and 93, which is how the queued
    // messages are matched to orders.
    lote({});
    for (int n : {21, 22, 23})
        ordem(n, {{"telefone_celular_requerente", "11999998888"}, {"Cod_ligacao", 70 + n}});
    rq::LeGrava_ControleTelas(true, rq::estado().Sistema_Contas, rq::kTelaSMSEmail, 7, "300");
    for (auto [evento, texto] :
         {std::pair{rq::EventoOSBaixada, "OS EXECUTADA"}, {rq::EventoOSIndeferida, "OS NAO EXECUTADA"}})
        insere(req(), "TIPO_REQUERIMENTOSMSEMAIL",
               {{"Cod_requerimento", 1}, {"Tipo", rq::CanalSMS}, {"Aplicacao", evento}, {"Mensagem", texto}});
    e.vAvisaSMSEmail = true;
    busca(5, d10(21, "02"));
    busca(5, d10(22, "01"));
    busca(5, d10(23, "02"));
    // Records the transaction depth, so the "0" in "121/202403/0" shows the transfer running
    // outside any transaction. Request 123 throws, to show that a failed transfer is reported in a
    // box while the import still returns true.
    janela.AtualizaContaseConsumo = [this](qint32 num, const QString &ref) {
        if (num == 123)
            throw std::runtime_error("sem contas");
        transferidos << QString("%1/%2/%3").arg(num).arg(ref).arg(req().transactionDepth());
    };
    caixa::Roteiro roteiro;
    roteiro.responde(caixa::Cancel);
    ASSERT_TRUE(importaWeb());
    QStringList fila;
    for (const QString &m : consulta(contas(), "SELECT L.Cod_ligacao, C.ConteudoMsg FROM MensagemLog L INNER JOIN "
                                               "MENSAGEMCONTEUDO C ON C.MensagemConteudoId = L.MensagemConteudoId "
                                               "ORDER BY L.Cod_ligacao"))
        fila << m.section(" OS:", 0, 0);
    // The text from " OS:" onward is cut off above, leaving the configured message to compare.
    EXPECT_EQ(fila, (QStringList{"91|OS EXECUTADA", "92|OS NAO EXECUTADA", "93|OS EXECUTADA"}));
    EXPECT_EQ(transferidos, (QStringList{"121/202403/0"}));
    ASSERT_GE(roteiro.quantas(), 2);
    EXPECT_TRUE(roteiro.caixas().at(0).texto.contains("123/202403")) << roteiro.caixas().at(0).texto.toStdString();
    // The run committed before the transfers: the failed one changed nothing of it.
    EXPECT_EQ(consulta(req(), "SELECT num_requerimento, situacao FROM Requerimento ORDER BY num_requerimento"),
              (QStringList{"121|4", "122|3", "123|4"}));
}

// The web's differences in the request-state rules.
TEST_F(ImportacaoWeb, TheRequestStateRulesWaitForOtherOrdersAndTheLastInspection)
{
    // Requests 121 and 122 differ only in the extra open order 40, which holds 122 at 3 while 121
    // moves to 4. Requests 123 and 124 differ in the inspection number: 01/02 is not the last one
    // and stays at 95, 02/02 is and moves to 96 with the choice set in janela.deferimento.
    lote({});
    tipo(3, {{"cod_supervisor_os", 7}, {"emite_vistoria", "01S00"}});
    ordem(21, {{"Situacao", 3}}, {{"natureza", "VISTORIA 01/01 LIGACAO"}});
    ordem(22, {{"Situacao", 3}}, {{"natureza", "VISTORIA 01/01 LIGACAO"}});
    os(40, 122, {{"ano_os", 2023}}); // another open order of request 122
    ordem(23, {{"Situacao", 95}}, {{"natureza", "VISTORIA 01/02 LIGACAO"}});
    ordem(24, {{"Situacao", 95}}, {{"natureza", "VISTORIA 02/02 LIGACAO"}});
    // Overrides the default type with type 3, whose emite_vistoria is "01S00". It is the only
    // order returned as not executed, and its request stays at 3.
    ordem(25, {{"Situacao", 3}, {"tipo_requerimento", 3}});
    for (int n : {21, 22, 23, 24})
        busca(5, d10(n, "02"));
    busca(5, d10(25, "01"));
    janela.deferimento = 1;
    QStringList deferimentos;
    janela.defineDeferimento = [&](const QString &t) { deferimentos << t; };
    caixa::Roteiro roteiro;
    ASSERT_TRUE(importaWeb());
    EXPECT_EQ(consulta(req(), "SELECT num_requerimento, situacao FROM Requerimento ORDER BY num_requerimento"),
              (QStringList{"121|4", "122|3", "123|95", "124|96", "125|3"}));
    EXPECT_EQ(deferimentos, (QStringList{u8("NÃO")}));
}

// Calls the rule function directly, with no database or window, so a failure here points to the
// rules and not to the import around them.
TEST(RegrasSituacaoWeb, TheWebRulesDifferOnlyWhereTheyShould)
{
    using rq::retorno::EntradaRegras;
    auto en = [](int S, const char *os, const QString &nat, bool web) {
        EntradaRegras e;
        e.situacaoReq = S;
        e.situacaoOS = os;
        e.natureza = nat;
        e.web = web;
        return e;
    };
    // The same input is run with web on and off. With another order open the web keeps the request
    // at 3 and the file moves it to 4, while both still transfer the accounts.
    EntradaRegras aberta = en(3, "3", "VISTORIA", true);
    aberta.outraOSAberta = true;
    EntradaRegras abertaArquivo = aberta;
    abertaArquivo.web = false;
    // The choice is already made, yet ultimaVistoria false must keep the request at 95 and hold
    // back the transfer.
    EntradaRegras escolha = en(95, "3", "VISTORIA", true);
    escolha.deferimento = 1;
    escolha.ultimaVistoria = false;
    EntradaRegras recusada = en(95, "0", "VISTORIA", true);
    recusada.deferimento = 1;
    recusada.emiteVistoria = "01S00";
    const struct {
        const char *nome;
        EntradaRegras e;
        int req;
        bool transfere, nao;
    } casos[] = {
        {"another open order keeps the request", aberta, 3, true, false},
        {"the file does not wait", abertaArquivo, 4, true, false},
        {"a choice before the last inspection", escolha, 95, false, false},
        {"a refused inspection answers NAO", recusada, 97, false, true},
    };
    for (const auto &k : casos) {
        const rq::retorno::SaidaRegras s = rq::retorno::RegrasSituacaoRequerimento(k.e);
        EXPECT_EQ(s.situacaoReq, k.req) << k.nome;
        EXPECT_EQ(s.transfereContas, k.transfere) << k.nome;
        EXPECT_EQ(s.deferimentoNao, k.nao) << k.nome;
    }
}

TEST_F(ImportacaoWeb, AnotherWorkstationOnTheBatchKeepsTheRunOutAndThePrintNamesTheBatch)
{
    lote({21});
    busca(5, d10(21, "02"));
    // The constructor returns only once the other thread has the batch row locked, so the import
    // below is certain to meet the lock.
    OutraEstacao estacao(params);
    {
        caixa::Roteiro roteiro;
        // Cancel gives up on the locked record, so the run ends with false instead of waiting for
        // the other station.
        roteiro.responde(caixa::Cancel);
        EXPECT_FALSE(importaWeb());
        // Must come before the second import, which would otherwise meet the same lock. It joins
        // the thread, so the other station has committed by the time it returns.
        estacao.solta();
        ASSERT_EQ(roteiro.quantas(), 2) << roteiro.textos().join("|").toStdString();
        EXPECT_TRUE(roteiro.caixas().at(0).texto.contains("registro bloqueado"));
    }
    EXPECT_EQ(lote12(), (QStringList{"0|0|0|1|0"}));
    rpt::Relatorio rel;
    janela.relatorio = &rel;
    caixa::Roteiro roteiro;
    roteiro.responde(caixa::OK).responde(caixa::No).responde(caixa::No);
    ASSERT_TRUE(importaWeb());
    EXPECT_EQ(lote12(), (QStringList{"1|0|0|1|0"}));
    EXPECT_TRUE(rel.ultimoDocumento().texto().contains(u8("Arquivo nº:0012")));
}

TEST_F(ImportacaoWeb, AnOrderWhoseSupervisionIsUnderWayKeepsItAndItsFollowUpsWait)
{
    // Both orders start with supervisor 1 and supervision state 2; only the state of the order
    // itself tells them apart. Order 21 keeps its row, while 22, already closed, gets a new
    // supervision at state 0 with supervisor 7, the one SetUp gave to type 1.
    lote({21, 22});
    for (int n : {21, 22})
        insere(req(), "OS_SUPERVISAO", {{"indice", 0}, {"num_os", n}, {"ano_os", kAno}, {"cod_supervisor", "1"},
                                        {"situacao", 2}});
    req().exec("UPDATE OS SET situacao = '4' WHERE num_os = 22"); // closed before: supervised again
    CamposD10 retorno;
    retorno.retorno = "S";
    busca(5, d10(21, "02", retorno));
    busca(5, d10(22, "02", retorno));
    busca(5, linhaRegistro("D90", chaveOS(21), "00004"));
    caixa::Roteiro roteiro;
    ASSERT_TRUE(importaWeb());
    EXPECT_EQ(consulta(req(), "SELECT num_os, cod_supervisor, situacao FROM OS_SUPERVISAO ORDER BY num_os"),
              (QStringList{"21|1|2", "22|7|0"}));
    // The D90 line of order 21 asks for a follow-up, but none may be recorded while its
    // supervision is under way.
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM OS_RELACIONAMENTO").toInt(), 0);
}

TEST_F(ImportacaoWeb, AMissingBatchRowRollsTheRunBack)
{
    lote({21});
    // Only the batch row goes; the order and its row in the batch remain. The run reaches the
    // batch row at the end of its first unit, so by then order 21 has been worked on and must be
    // undone.
    req().exec("DELETE FROM OS_COLETOR");
    busca(5, d10(21, "02"));
    // Taken after the delete, so that the missing batch row is part of the expected state.
    const QStringList antes = tudoWeb();
    caixa::Roteiro roteiro;
    EXPECT_FALSE(importaWeb());
    EXPECT_EQ(roteiro.textos(),
              (QStringList{u8("ATENÇÃO!\nProblema na atualização do arquivo!\nEntre em contato com o suporte técnico.")}));
    EXPECT_EQ(tudoWeb(), antes);
}

} // namespace
