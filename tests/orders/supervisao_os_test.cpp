/*
 * Checks the supervisor's list, the situation change, the decisions on an order's steps and the
 * follow-up requests against rows in two databases, one reached through req() and one through
 * contas(). The fixture seeds streets and a connection, then ordemSV writes a request, an order
 * and a step under one number, with a test overriding just the columns it cares about. Within a
 * test, later assertions often build on rows left by earlier ones, so their order matters. The
 * concurrency tests stop one workstation at a chosen SQL statement, let a second one act, and then
 * check who waited, who was refused and what was stored.
 */
#include "common/regras_test.h"

#include "common/caixa.h"
#include "common/cancelamento.h"
#include "common/regras.h"
#include "orders/supervision/busca_supervisao.h"
#include "orders/supervision/dados_os_supervisao.h"
#include "orders/closing/requerimento_seguinte.h"
#include "orders/issue/impressao_os.h"
#include "orders/supervision/passos_supervisao.h"
#include "orders/supervision/seguintes_supervisao.h"
#include "orders/supervision/situacao_os.h"
#include "orders/supervisao_teste.h"
#include "platform/db/reserva.h"
#include "harness/chave_os.h"
#include "harness/intercalacao.h"
#include "harness/textos.h"

using namespace rq;
using namespace rqtest;
using supervisao::EstadoSupervisao;

// The supervisor's search and the situation change of a supervised order.
class SupervisaoOS : public RegrasTeste {
protected:
    // Street 8 has an accent and street 9 a percent sign so that the address filter can be tested
    // for folding and escaping. Connection 77 lies in zone 12; connection 78, used by some orders,
    // gets no row here, so a sector filter must leave those orders out.
    void SetUp() override
    {
        RegrasTeste::SetUp();
        insere(contas(), "bairro", {{"cod_bairro", 1}, {"nome_bairro", "CENTRO"}, {"cod_localidade", 1}});
        insere(contas(), "logradouro",
               {{"cod_logradouro", 8}, {"nome_logradouro", u8("AVENIDA JOSÉ"), }, {"cod_bairro", 1}, {"situacao", "A"}});
        insere(contas(), "logradouro",
               {{"cod_logradouro", 9}, {"nome_logradouro", "RUA 50%"}, {"cod_bairro", 1}, {"situacao", "A"}});
        insere(contas(), "usuario", {{"cod_ligacao", 77}, {"quadrante_zona", "12"}});
    }
    // An order of its own request (number = order number) with one step.
    void ordemSV(int num, const Campos &req_, const Campos &os_, const Campos &passo)
    {
        // The defaults describe a request in situation 4 at street 8, number 15, on connection 77.
        // The request number is also the order number, so a test can address both with one value.
        Campos r{{"Num_requerimento", num}, {"Data_ref_requerimento", "202403"}, {"dv_requerimento", 1},
                 {"tipo_requerimento", 20}, {"situacao", 4}, {"end_servico", 8}, {"end_num_servico", 15},
                 {"end_compl_servico", "AP 1"}, {"ArqGeradoContasConsumo", "N"}, {"cod_ligacao", 77}};
        // Overrides replace a default whose column name matches, ignoring case. A key that is not
        // among the defaults is dropped without a word, so a new column must first be added to the
        // list above or set by a later UPDATE.
        for (const auto &[k, v] : req_)
            for (auto &[k2, v2] : r)
                if (k2.compare(k, Qt::CaseInsensitive) == 0)
                    v2 = v;
        insere(req(), "Requerimento", r);
        // The finishing time is 15:00 on 10 March, the same day as the final date in filtroSV, so
        // the default order is listed only if the search counts that whole day.
        Campos o{{"num_os", num}, {"ano_os", 2024}, {"dv_os", 3}, {"Tipo", 0}, {"Situacao", "3"},
                 {"supervisao", "S"}, {"num_requerimento", num}, {"data_ref_requerimento", "202403"},
                 {"natureza", "CONSERTO"}, {"data_os_emissao", dia(1, 3, 2024)},
                 {"data_os_termino", QDateTime(QDate(2024, 3, 10), QTime(15, 0))},
                 {"data_os_executado", dia(10, 3, 2024)}};
        for (const auto &[k, v] : os_)
            for (auto &[k2, v2] : o)
                if (k2.compare(k, Qt::CaseInsensitive) == 0)
                    v2 = v;
        insere(req(), "OS", o);
        // One step with index 0 in situation 0, pending for supervisor 5, whom filtroSV asks for.
        // The step holds the order's number and year but no request number, which matters in the
        // tests where two requests share an order number.
        Campos s{{"indice", 0}, {"num_os", num}, {"ano_os", 2024}, {"cod_supervisor", "5"}, {"situacao", 0},
                 {"data", dia(10, 3, 2024)}, {"cod_supervisor_encaminhado", 0}};
        for (const auto &[k, v] : passo)
            for (auto &[k2, v2] : s)
                if (k2.compare(k, Qt::CaseInsensitive) == 0)
                    v2 = v;
        insere(req(), "OS_SUPERVISAO", s);
    }
    // The change of order 1 run as A, stopped as it goes for the request,
    // while B cancels request `cancelado`.
    Intercalado mudaEnquantoCancela(supervisao::OpcaoSituacaoOS opcao, int cancelado,
                                    supervisao::ResultadoSituacaoOS &res)
    {
        caixa::Roteiro roteiro;
        SegundaEstacao b(params);
        // The pattern stops the change at its read of the whole request row; \S* allows a prefix
        // directly before the table name. The result is written to res only if MudaSituacaoOS
        // returns, so callers start res with a value they do not expect.
        return intercala(
            b, "\\* FROM \\S*REQUERIMENTO WHERE",
            [&] { res = supervisao::MudaSituacaoOS(req(), 1, 2024, opcao, "x"); },
            [cancelado] { Cancela_Requerimento(cancelado, "202403", false, "DESISTIU", true); });
    }
    // Gives the order numbers in the sequence the search returns them, so a comparison with an
    // expected list checks the sorting as well as the selection.
    QStringList buscaSV(const supervisao::FiltroSupervisao &f)
    {
        QStringList l;
        for (const supervisao::LinhaSupervisao &x : supervisao::BuscaSupervisao(req(), f))
            l << QString::number(x.numOS);
        return l;
    }
    // Matches the defaults of ordemSV: finished by 10 March and pending for supervisor 5. An order
    // written without overrides is therefore listed, and a test sees the effect of the one thing
    // it changes.
    supervisao::FiltroSupervisao filtroSV()
    {
        supervisao::FiltroSupervisao f;
        f.execFim = QDate(2024, 3, 10);
        f.supervisor = "5";
        return f;
    }
};

// The order's supervision flag outranks the step: with "N" the row is Baixada for step situations
// 1 and 2 alike. With "S" the step's situation decides, and for a pending step the index does: 0
// is still to be supervised, while 2 means it came by forwarding.
TEST_F(SupervisaoOS, TheStateOfARowFollowsItsStepAndOrder)
{
    struct Caso {
        int situacao, indice;
        const char *supervisao;
        EstadoSupervisao estado;
    };
    const Caso casos[] = {{0, 0, "S", EstadoSupervisao::ASupervisionar},
                          {0, 2, "S", EstadoSupervisao::Encaminhado},
                          {1, 0, "S", EstadoSupervisao::SupervisionadoEncaminhado},
                          {2, 1, "S", EstadoSupervisao::AguardandoBaixa},
                          {2, 1, "N", EstadoSupervisao::Baixada},
                          {1, 0, "N", EstadoSupervisao::Baixada}};
    for (const Caso &c : casos)
        EXPECT_EQ(supervisao::EstadoLinhaSupervisao(c.situacao, c.indice, c.supervisao), c.estado)
            << c.situacao << c.indice << c.supervisao;
}

// Eight orders each depart from the listed default in their own way, so a wrong number in a result
// points to the rule that failed.
TEST_F(SupervisaoOS, TheDefaultListHoldsPendingAndConcludedStepsAndAPeriodListsStepsRecordedInIt)
{
    ordemSV(1, {}, {}, {});                                             // pending
    ordemSV(2, {}, {}, {{"situacao", 2}, {"indice", 1}});                // concluded, waits for closing
    // The step is stamped thirty seconds before midnight, so a period ending on 12 March finds it
    // only if the end is the close of that day and not its first moment.
    ordemSV(3, {}, {}, {{"situacao", 1}, {"data", QDateTime(QDate(2024, 3, 12), QTime(23, 59, 30))}});
    ordemSV(4, {{"situacao", 6}}, {}, {});                              // request already transferred
    ordemSV(5, {}, {{"supervisao", "N"}}, {{"situacao", 2}});            // out of supervision
    ordemSV(6, {}, {}, {{"cod_supervisor", "7"}});                      // another supervisor's
    ordemSV(7, {}, {{"data_os_termino", dia(11, 3, 2024)}}, {});          // executed after the final date
    ordemSV(8, {}, {{"Situacao", "4"}}, {});                            // rejected
    // Order 3 is missing because its step has been forwarded (situation 1): the default list takes
    // steps in situation 0 or 2. The rejected order 8 stays until ocultaIndeferidas is set.
    EXPECT_EQ(buscaSV(filtroSV()), QStringList({"1", "2", "8"}));
    auto f = filtroSV();
    f.ocultaIndeferidas = true;
    EXPECT_EQ(buscaSV(f), QStringList({"1", "2"}));
    // A period takes its whole final day, whatever the order's state.
    f = filtroSV();
    // With a period the list turns to decided steps. Order 5 appears although it is out of
    // supervision, and order 1 disappears because its step is still pending. The start is left
    // unset here, so the steps of 10 March count too.
    f.periodoFim = QDate(2024, 3, 12);
    EXPECT_EQ(buscaSV(f), QStringList({"2", "3", "5"}));
    // Orders 2 and 5 have steps of 10 March and fall out once the period starts on the 11th; only
    // the step of 12 March is left.
    f.periodoInicio = QDate(2024, 3, 11);
    EXPECT_EQ(buscaSV(f), QStringList({"3"}));
    const auto linhas = supervisao::BuscaSupervisao(req(), filtroSV());
    ASSERT_EQ(linhas.size(), 3);
    // The display number is the order number padded to six digits, the year and the check digit:
    // order 1 of 2024 with digit 3 gives 000001.2024-3.
    EXPECT_EQ(linhas[0].numero, "000001.2024-3");
    EXPECT_EQ(linhas[0].endereco, u8("AVENIDA JOSÉ, 15 AP 1 - CENTRO"));
    // The second row is order 2, whose step is concluded while its order still carries the
    // supervision flag, so it waits for closing.
    EXPECT_EQ(linhas[1].estado, EstadoSupervisao::AguardandoBaixa);
}

// An order of a free-address request (street 0) or of a street since removed
// is still listed, so it can be decided.
TEST_F(SupervisaoOS, OrdersOfFreeAddressesAndRemovedStreetsAreListed)
{
    ordemSV(1, {}, {}, {});
    ordemSV(2, {{"end_servico", 0}}, {}, {});
    // Street 99 is not in the street table. A search that required a matching street row would
    // lose this order.
    ordemSV(3, {{"end_servico", 99}}, {}, {});
    // Holds the typed-in address of request 2, tied to it by connection, request number and
    // reference, with record type 1. Its street and neighbourhood stand in for the rows that
    // street 0 cannot supply.
    insere(contas(), "dadosadicionaisusuario11",
           {{"Cod_ligacao", 77}, {"Num_Requerimento", 2}, {"Data_ref_requerimento", "202403"}, {"Tipo_reg", 1},
            {"Tipo", "RUA"}, {"Logradouro", "DAS PALMEIRAS"}, {"Numero", 15}, {"Bairro", "JARDIM"}});
    QStringList enderecos;
    for (const supervisao::LinhaSupervisao &x : supervisao::BuscaSupervisao(req(), filtroSV()))
        enderecos << QString::number(x.numOS) + ": " + x.endereco;
    // Order 2 shows the typed-in street without its type "RUA", and the complement "AP 1" still
    // comes from the request. Order 3 keeps number and complement but has an empty street and
    // neighbourhood, which leaves the bare comma and dash.
    EXPECT_EQ(enderecos, (QStringList{u8("1: AVENIDA JOSÉ, 15 AP 1 - CENTRO"), "2: DAS PALMEIRAS, 15 AP 1 - JARDIM",
                                      "3: , 15 AP 1 - "}));
}

// The quick filters narrow the default list, and an empty filter restricts nothing, as the first
// case shows.
TEST_F(SupervisaoOS, QuickFiltersAreBoundFoldedAndEscaped)
{
    ordemSV(1, {}, {{"natureza", u8("TROCA DE HIDRÔMETRO")}}, {});
    // Order 2 differs in street and in connection, so the address cases and the sector case can
    // each tell it from the others.
    ordemSV(2, {{"end_servico", 9}, {"cod_ligacao", 78}}, {}, {});
    ordemSV(13, {}, {}, {});
    struct Caso {
        const char *os, *endereco, *servico, *setor;
        QStringList achadas;
    };
    // "000013" must find 13 and not 1, so leading zeros are accepted. Lower-case "josé" and
    // "hidrômetro" must match upper-case stored text. "RUA 5_%" would match "RUA 50%" if _ and %
    // worked as LIKE wildcards; taken literally it finds nothing. The text with a quote is
    // compared as a plain value and finds nothing either.
    const Caso casos[] = {
        {"", "", "", "", {"1", "2", "13"}},
        {"000013", "", "", "", {"13"}},
        {"", "josé", "", "", {"1", "13"}},
        {"", "50%", "", "", {"2"}},
        {"", "RUA 5_%", "", "", {}},
        {"", "", "hidrômetro", "", {"1"}},
        {"", "", "' OR 1=1 --", "", {}},
        {"", "", "", "12", {"1", "13"}},
    };
    for (const Caso &c : casos) {
        auto f = filtroSV();
        f.buscaOS = c.os;
        f.buscaEndereco = u8(c.endereco);
        f.buscaServico = u8(c.servico);
        f.buscaSetor = c.setor;
        EXPECT_EQ(buscaSV(f), c.achadas) << c.os << c.endereco << c.servico << c.setor;
    }
}

TEST_F(SupervisaoOS, TheSituationChangeMovesOrderRequestAndStepsTogetherAndOnlyOnTheLatestOrder)
{
    // The expected order is written as situation and supervision flag joined by a bar;
    // requerimento is the request's situation afterwards and passos the number of steps left.
    struct Caso {
        supervisao::OpcaoSituacaoOS opcao;
        const char *natureza;
        const char *os; // situacao|supervisao
        int requerimento, passos;
        const char *rotulo;
    };
    // Inicial takes the order out of supervision and deletes its steps; the request goes to 95 for
    // an inspection (VISTORIA) and to 3 for other work. Deferida and Indeferida keep the step and
    // set the flag, giving 3 and 4 on the order. Nenhuma leaves the order's situation at 1 but
    // still raises the flag and writes an audit row.
    const Caso casos[] = {
        {supervisao::OpcaoSituacaoOS::Inicial, "VISTORIA DE LIGACAO", "0|N", 95, 0, "Inicial"},
        {supervisao::OpcaoSituacaoOS::Inicial, "CONSERTO", "0|N", 3, 0, "Inicial"},
        {supervisao::OpcaoSituacaoOS::Deferida, "VISTORIA", "3|S", 96, 1, "Deferido"},
        {supervisao::OpcaoSituacaoOS::Indeferida, "CONSERTO", "4|S", 4, 1, "Indeferido"},
        {supervisao::OpcaoSituacaoOS::Nenhuma, "CONSERTO", "1|S", 4, 1, ""},
    };
    int n = 0;
    for (const Caso &c : casos) {
        ++n;
        // Each case gets its own request and order with the same number n, so the order is the
        // latest of its request and the change is allowed.
        ordemSV(n, {}, {{"natureza", c.natureza}, {"Situacao", "1"}}, {});
        ASSERT_EQ(supervisao::MudaSituacaoOS(req(), n, 2024, c.opcao, "frmSupervisao_OS"),
                  supervisao::ResultadoSituacaoOS::Alterada);
        // The values are trimmed before they are compared, so padding in a fixed-width column does
        // not affect the result.
        const db::Row o = req().query("SELECT situacao, supervisao FROM OS WHERE num_os = ?", {n}).front();
        EXPECT_EQ(o.text("situacao").trimmed() + "|" + o.text("supervisao").trimmed(), c.os) << n;
        EXPECT_EQ(req().scalar("SELECT situacao FROM Requerimento WHERE num_requerimento = ?", {n}).toInt(),
                  c.requerimento) << n;
        EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM OS_SUPERVISAO WHERE num_os = ?", {n}).toInt(), c.passos) << n;
        // Exactly one audit row must carry this full text. For the first case it is
        // "000001.2024-3(ALTERAÇÃO DE SITUAÇÃO DE OS) - INICIAL"; for Nenhuma the label is empty
        // and the text ends after the dash.
        EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM auditoria WHERE operacao = 477 AND Auditoria = ?",
                                  {QString("%1.2024-3").arg(n, 6, 10, QChar('0')) +
                                   (u8("(Alteração de Situação de OS) - ") + c.rotulo).toUpper()}).toInt(), 1) << n; // stored upper-cased
    }
    // A later order of the same request: the earlier one is refused, nothing written.
    insere(req(), "OS", {{"num_os", 50}, {"ano_os", 2024}, {"dv_os", 1}, {"Tipo", 0}, {"Situacao", "0"},
                         {"num_requerimento", 4}, {"data_ref_requerimento", "202403"}, {"natureza", "CONSERTO"},
                         {"data_os_emissao", dia(2, 3, 2024)}});
    // Counted before the refused attempt, so that the comparison below shows the refusal left no
    // audit row.
    const int auditorias = contas().scalar("SELECT COUNT(*) FROM auditoria").toInt();
    // Request 4 now has orders 4 and 50, and order 4 is no longer its latest. The check alone and
    // the change itself must give the same answer.
    EXPECT_EQ(supervisao::VerificaUltimaOS(req(), 4, 2024), supervisao::ResultadoSituacaoOS::NaoEUltima);
    EXPECT_EQ(supervisao::MudaSituacaoOS(req(), 4, 2024, supervisao::OpcaoSituacaoOS::Inicial, "x"),
              supervisao::ResultadoSituacaoOS::NaoEUltima);
    // Still "4", the value the Indeferida case gave this order in the loop above; Inicial would
    // have made it "0".
    EXPECT_EQ(req().scalar("SELECT situacao FROM OS WHERE num_os = 4").toString().trimmed(), "4");
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM auditoria").toInt(), auditorias);
    EXPECT_EQ(supervisao::VerificaUltimaOS(req(), 99, 2024), supervisao::ResultadoSituacaoOS::OSNaoEncontrada);
}


// A request cancelled by another workstation while the supervisor's change
// goes for it: the change reads the request's state once it holds it and
// refuses (PostgreSQL: the cancelled order and request came back as
// approved). On SQLite the cancellation waits for the change and comes last.
TEST_F(SupervisaoOS, AChangeOnARequestCancelledMeanwhileIsRefused)
{
    ordemSV(1, {}, {{"Situacao", "1"}}, {{"situacao", 2}});
    // Starts with a result that neither backend should produce, so a change that ended without
    // returning cannot pass as a success.
    auto res = supervisao::ResultadoSituacaoOS::OSNaoEncontrada;
    const Intercalado r = mudaEnquantoCancela(supervisao::OpcaoSituacaoOS::Deferida, 1, res);
    const bool sqlite = req().backend() == db::Backend::SQLite;
    // If the change never reached the chosen statement, the two workstations did not overlap and
    // the checks below would prove nothing about the race.
    EXPECT_TRUE(r.parou);
    // SQLite allows one writer at a time, so there the cancellation has to wait for the change to
    // end. On the other backend it goes through while the change is stopped.
    EXPECT_EQ(r.bEsperou, sqlite);
    EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
    EXPECT_EQ(res, sqlite ? supervisao::ResultadoSituacaoOS::Alterada
                          : supervisao::ResultadoSituacaoOS::RequerimentoCancelado);
    // Both sequences end alike: request cancelled (7) and order cancelled (2). What differs is
    // whether the change first succeeded, which is why its result and the audit count depend on
    // the backend.
    EXPECT_EQ(req().scalar("SELECT situacao FROM Requerimento WHERE num_requerimento = 1").toInt(), 7);
    EXPECT_EQ(req().scalar("SELECT situacao FROM OS WHERE num_os = 1").toString().trimmed(), "2");
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM auditoria WHERE operacao = 477").toInt(), sqlite ? 1 : 0);
}

// A clerk holds the order (a lease) and turns it into an inspection while
// the supervisor's change of it runs at another workstation: the change is
// refused as a locked row naming the clerk's workstation (it would write
// over the held order), and then follows the order as the clerk left it.
TEST_F(SupervisaoOS, AChangeHonoursAClerksHoldOnTheOrderAndThenReadsItAgain)
{
    ordemSV(1, {}, {{"Situacao", "1"}}, {});
    auto res = supervisao::ResultadoSituacaoOS::OSNaoEncontrada;
    // The connection is looked up inside the lambda, each time it runs, because the lambda is run
    // as the second workstation and not as the one that sets up the test.
    const auto muda = [&] {
        res = supervisao::MudaSituacaoOS(*estado().Conexao_Requerimento, 1, 2024,
                                         supervisao::OpcaoSituacaoOS::Deferida, "x");
    };
    SegundaEstacao b(params);
    const Intercalado r = intercala(
        b, "SELECT natureza FROM OS",
        [&] {
            // The hold must last across the statement at which the other workstation cuts in, so
            // it is taken first and ended by confirma() only after the edit is saved.
            db::Reserva escrivao(req());
            ASSERT_TRUE(escrivao.segura("OS", "num_os = 1 AND ano_os = 2024"));
            // The clerk edits the held order (the other workstation's
            // change runs here), then saves it in a transaction of the hold.
            escrivao.conexao().query("SELECT natureza FROM OS WHERE num_os = 1");
            {
                // The edit has a short transaction of its own on the connection of the hold; the
                // hold outlives it until confirma().
                db::Transaction t(escrivao.conexao());
                escrivao.conexao().exec("UPDATE OS SET natureza = 'VISTORIA DE LIGACAO' WHERE num_os = 1");
                t.commit();
            }
            escrivao.confirma();
        },
        muda);
    EXPECT_TRUE(r.parou);
    // The change must fail at once and not wait for the clerk. The failure text carries ESTACAO1,
    // so the supervisor can tell who has the order.
    EXPECT_FALSE(r.bEsperou);
    EXPECT_TRUE(r.falhaB.contains("ESTACAO1")) << r.falhaB.toStdString();
    // Neither the situation nor the audit shows a trace of the refused attempt, although the
    // clerk's own edit has been saved by now.
    EXPECT_EQ(req().scalar("SELECT situacao FROM OS WHERE num_os = 1").toString().trimmed(), "1");
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM auditoria WHERE operacao = 477").toInt(), 0);
    // Runs the same change again from the second workstation, now that the hold has ended.
    b.como(muda);
    EXPECT_EQ(res, supervisao::ResultadoSituacaoOS::Alterada);
    EXPECT_EQ(req().scalar("SELECT situacao FROM OS WHERE num_os = 1").toString().trimmed(), "3");
    // Approved as the inspection it now is.
    EXPECT_EQ(req().scalar("SELECT situacao FROM Requerimento WHERE num_requerimento = 1").toInt(), 96);
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM auditoria WHERE operacao = 477").toInt(), 1);
}

// An order number issued to two requests, the second cancelled by another
// workstation while the change goes for the first: the change holds the
// lowest request and writes that request's order only (PostgreSQL: it wrote
// both orders by their number, bringing back the cancelled request's).
TEST_F(SupervisaoOS, AnOrderNumberIssuedTwiceChangesOnlyTheOrderOfTheRequestItHolds)
{
    // Order 1 of 2024 is about to be inserted twice, which a unique key on number and year would
    // reject, so the key has to go first.
    tiraChaveOS(req());
    ordemSV(1, {}, {{"Situacao", "1"}}, {});
    insere(req(), "Requerimento",
           {{"Num_requerimento", 2}, {"Data_ref_requerimento", "202403"}, {"dv_requerimento", 1},
            {"tipo_requerimento", 20}, {"situacao", 4}, {"end_servico", 8}, {"ArqGeradoContasConsumo", "N"},
            {"cod_ligacao", 77}});
    insere(req(), "OS", {{"num_os", 1}, {"ano_os", 2024}, {"dv_os", 5}, {"Tipo", 0}, {"Situacao", "1"},
                         {"supervisao", "N"}, {"num_requerimento", 2}, {"data_ref_requerimento", "202403"},
                         {"natureza", "CONSERTO"}, {"data_os_emissao", dia(2, 3, 2024)}});
    auto res = supervisao::ResultadoSituacaoOS::OSNaoEncontrada;
    // The change addresses order 1 by number and so goes for request 1, the lowest, while the
    // cancellation hits request 2, whose order has the same number.
    const Intercalado r = mudaEnquantoCancela(supervisao::OpcaoSituacaoOS::Indeferida, 2, res);
    EXPECT_TRUE(r.parou);
    // Although the two workstations want different requests, SQLite still makes the second one
    // wait, because its write lock covers the whole database.
    EXPECT_EQ(r.bEsperou, req().backend() == db::Backend::SQLite);
    EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
    EXPECT_EQ(res, supervisao::ResultadoSituacaoOS::Alterada);
    // Gives the order's and the request's situations as "order|request". The order is picked by
    // request number too, since its own number matches two rows here.
    auto ordem = [&](int numReq) {
        return req().scalar("SELECT situacao FROM OS WHERE num_os = 1 AND num_requerimento = ?", {numReq})
                   .toString()
                   .trimmed() +
               "|" + req().scalar("SELECT situacao FROM Requerimento WHERE num_requerimento = ?", {numReq}).toString();
    };
    // Rejecting a CONSERTO order sets the order to 4 and leaves its request at 4. The other pair,
    // 2 and 7, is what the cancellation wrote and the change must not have touched it.
    EXPECT_EQ(ordem(1), "4|4");
    EXPECT_EQ(ordem(2), "2|7");
}

// The panel stamps an order with the time of day, the printing window with
// the date only: the latest is the one numbered last, on either path.
TEST_F(SupervisaoOS, TheLatestOrderIsTheLastNumberedWhateverTheIssueStamps)
{
    struct Caso {
        const char *nome;
        int numOS, anoOS; // the order issued after the request's first one (stamped 10:30)
        QVariant emissao;
    };
    // In each case sorting by stamp would mislead: midnight comes before 10:30 on the same day, an
    // empty stamp has no place in the sequence, and 1 February precedes 1 March. The last case
    // also shows that the year counts before the number: 2 of 2025 is later than 3 of 2024.
    const Caso casos[] = {
        {"same_day_date_only", 60, 2024, QDateTime(QDate(2024, 3, 1), QTime(0, 0))},
        {"without_a_stamp", 61, 2024, QVariant(QMetaType(QMetaType::QDateTime))},
        {"next_year_lower_number", 2, 2025, QDateTime(QDate(2024, 2, 1), QTime(0, 0))},
    };
    int num = 0;
    for (const Caso &c : casos) {
        ++num;
        const int primeira = num;
        // The first order has the time of day in its stamp, which makes it look newer than the one
        // inserted next.
        ordemSV(primeira, {}, {{"data_os_emissao", QDateTime(QDate(2024, 3, 1), QTime(10, 30))}}, {});
        insere(req(), "OS", {{"num_os", c.numOS}, {"ano_os", c.anoOS}, {"dv_os", 1}, {"Tipo", 0}, {"Situacao", "3"},
                             {"num_requerimento", primeira}, {"data_ref_requerimento", "202403"},
                             {"natureza", "VISTORIA 02/02: AGUA"}, {"data_os_emissao", c.emissao}});
        EXPECT_EQ(supervisao::VerificaUltimaOS(req(), primeira, 2024), supervisao::ResultadoSituacaoOS::NaoEUltima)
            << c.nome;
        EXPECT_EQ(supervisao::MudaSituacaoOS(req(), primeira, 2024, supervisao::OpcaoSituacaoOS::Inicial, "x"),
                  supervisao::ResultadoSituacaoOS::NaoEUltima) << c.nome;
        // The refused change has left the request at its starting situation 4, so the 97 checked
        // below can come only from the accepted one.
        EXPECT_EQ(req().scalar("SELECT situacao FROM Requerimento WHERE num_requerimento = ?", {primeira}).toInt(), 4)
            << c.nome;
        // The later order is accepted. Its nature begins with VISTORIA, so a rejection moves the
        // request to 97, whereas in the CONSERTO case of the earlier test the request stayed at 4.
        EXPECT_EQ(supervisao::MudaSituacaoOS(req(), c.numOS, c.anoOS, supervisao::OpcaoSituacaoOS::Indeferida, "x"),
                  supervisao::ResultadoSituacaoOS::Alterada) << c.nome;
        EXPECT_EQ(req().scalar("SELECT situacao FROM Requerimento WHERE num_requerimento = ?", {primeira}).toInt(), 97)
            << c.nome;
    }
}

TEST_F(SupervisaoOS, DecisionsForwardAuthoriseConcludeAndEditTheStepChain)
{
    ordemSV(1, {}, {}, {});
    using supervisao::DecisaoSupervisao;
    // Fills in the same forwarding target for every kind of decision; the expected steps show it
    // stored only when the decision is Encaminhar. The opinion is given in lower case with outer
    // spaces to show that it is stored trimmed and in upper case.
    auto pedido = [](int indice, DecisaoSupervisao d, int operador, bool editado = false) {
        supervisao::PedidoDecisao p;
        p.numOS = 1;
        p.anoOS = 2024;
        p.dvOS = 3;
        p.indice = indice;
        p.editado = editado;
        p.decisao = d;
        p.parecer = u8(" parecer açude ");
        p.codOperador = operador;
        p.codEncaminhado = 123;
        p.nomeEncaminhado = "MARIA DA SILVA";
        p.janela = "frmSupervisao_OS";
        return p;
    };
    // A step reads index:situation:supervisor:forwarded to:opinion. Thus "0:1:5:123:..." is step
    // 0, forwarded by supervisor 5 to 123, and "1:0:123:0:" is a pending step for 123 with no
    // opinion yet.
    struct Caso {
        supervisao::PedidoDecisao p;
        supervisao::ResultadoDecisao resultado;
        QStringList passos;
    };
    const QString par = u8("PARECER AÇUDE");
    // The cases run in sequence on the same order, and each list is the whole chain after that
    // decision, so they cannot be reordered. A decision stores 1 for forwarded, 2 for concluded
    // and 3 for authorised. A step already decided is refused unless the request is marked as an
    // edit.
    const Caso casos[] = {
        // Supervisor 5 forwards to 123: one pending step for 123, numbered above the highest.
        {pedido(0, DecisaoSupervisao::Encaminhar, 5), supervisao::ResultadoDecisao::Gravada,
         {"0:1:5:123:" + par, "1:0:123:0:"}},
        // The same pending step decided again from a stale screen.
        {pedido(0, DecisaoSupervisao::Concluir, 5), supervisao::ResultadoDecisao::PassoDecididoOutro,
         {"0:1:5:123:" + par, "1:0:123:0:"}},
        // 123 authorises: the order stays on his desk.
        {pedido(1, DecisaoSupervisao::Autorizar, 123), supervisao::ResultadoDecisao::Gravada,
         {"0:1:5:123:" + par, "1:3:123:0:" + par, "2:0:123:0:"}},
        // 123 concludes: no pending step remains.
        {pedido(2, DecisaoSupervisao::Concluir, 123), supervisao::ResultadoDecisao::Gravada,
         {"0:1:5:123:" + par, "1:3:123:0:" + par, "2:2:123:0:" + par}},
        // The administrator edits the first step into a forward: the recorded supervisor is kept.
        {pedido(0, DecisaoSupervisao::Encaminhar, 0, true), supervisao::ResultadoDecisao::Gravada,
         {"0:1:5:123:" + par, "1:3:123:0:" + par, "2:2:123:0:" + par, "3:0:123:0:"}},
        {pedido(9, DecisaoSupervisao::Concluir, 5, true), supervisao::ResultadoDecisao::PassoNaoEncontrado, {}},
    };
    int n = 0;
    for (const Caso &c : casos) {
        EXPECT_EQ(supervisao::DecideSupervisao(req(), c.p), c.resultado) << n;
        // An empty list means the chain is not compared; only the last case, with a step that does
        // not exist, uses it.
        if (!c.passos.isEmpty()) {
            EXPECT_EQ(passosSupervisao(req(), 1), c.passos) << n;
        }
        ++n;
    }
    // Four of the six decisions were recorded. The stale one and the one on the missing step wrote
    // no audit row.
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM auditoria WHERE operacao = 437").toInt(), 4);
    // Two of the four are forwards, the first case and the edit. The audit cuts the name to ten
    // characters, so MARIA DA SILVA becomes "MARIA DA S".
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM auditoria WHERE operacao = 437 AND Auditoria = ?",
                              {"000001.2024-3(ENCAMINHADO/MARIA DA S) - " + par}).toInt(), 2);

    // A failing follow-up undoes the whole decision, its audit included.
    auto p = pedido(3, DecisaoSupervisao::Autorizar, 123);
    // The callback gets the connection the decision is written on, so its own insert belongs to
    // the same transaction. It writes a row before throwing, to show that this row is undone as
    // well.
    p.seguintes = [](db::Connection &c) {
        c.exec("INSERT INTO OS_SUPERVISAO (indice, num_os, ano_os, situacao) VALUES (99, 1, 2024, 0)");
        throw db::Error(db::ErrorKind::Other, "falha do seguinte");
    };
    const QStringList antes = passosSupervisao(req(), 1);
    EXPECT_THROW(supervisao::DecideSupervisao(req(), p), db::Error);
    EXPECT_EQ(passosSupervisao(req(), 1), antes);
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM auditoria WHERE operacao = 437").toInt(), 4);

    // Deleting the concluded step makes it pending again for its author.
    EXPECT_TRUE(supervisao::ExcluiSupervisao(req(), 1, 2024, 3, 2, DecisaoSupervisao::Concluir, par, "x"));
    // Step 2 is back to pending for 123 with its opinion cleared, and the pending step 3 that
    // followed it is gone, so the chain again ends in a single pending step.
    EXPECT_EQ(passosSupervisao(req(), 1), QStringList({"0:1:5:123:" + par, "1:3:123:0:" + par, "2:0:123:0:"}));
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM auditoria WHERE operacao = 438 AND Auditoria = ?",
                              {u8("000001.2024-3(CONCLUÍDO) - ") + par}).toInt(), 1);
    // Step 8 does not exist, and deleting it is answered with false, not with an exception.
    EXPECT_FALSE(supervisao::ExcluiSupervisao(req(), 1, 2024, 3, 8, DecisaoSupervisao::Concluir, par, "x"));
    // The pending step is again the default list's white row.
    auto f = filtroSV();
    // Supervisor 123 has two steps on this order, but step 1 is authorised (3) and is not listed.
    // The one row is step 2, pending with an index above 0, hence Encaminhado.
    f.supervisor = "123";
    const auto linhas = supervisao::BuscaSupervisao(req(), f);
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(linhas[0].estado, EstadoSupervisao::Encaminhado);
}

TEST_F(SupervisaoOS, FollowUpsOfADecisionGetConsecutiveNumbersAndAProtocolOnlyWhereTheTypeIssuesOne)
{
    ordemSV(1, {}, {}, {});
    // Set by an UPDATE because ordemSV has no default for this column and would ignore an override
    // for it.
    req().exec("UPDATE Requerimento SET nome_requerente = 'ANA' WHERE num_requerimento = 1");
    // The two types differ in emite_protocolo: 30 issues a protocol and 31 does not. Type 99, used
    // below to force a failure, is deliberately not created.
    for (const auto &[cod, desc, prot] : {std::tuple{30, "CONSERTO DE CALCADA", "S"}, std::tuple{31, "RELIGACAO", "N"}})
        insere(req(), "TIPO_REQUERIMENTO", {{"Cod_requerimento", cod}, {"descricao", desc}, {"tipo", 2},
                                            {"emite_os", "S"}, {"emite_protocolo", prot}, {"situacao", "A"}});
    // Fixes the counter so that the new requests are predictable: the last number is 500, so the
    // next ones are 501 and 502.
    req().exec("UPDATE UltNum_requerimento SET Num_requerimento = 500 WHERE indice = 1");
    // The table is emptied first so that it holds a single row, since the snapshot below reads the
    // counter without a condition. The next protocol is then 71.
    req().exec("DELETE FROM UltNum_Protocolo");
    insere(req(), "UltNum_Protocolo", {{"indice", 1}, {"Num_Protocolo", 70}});
    insere(contas(), "dadosadicionaisusuario11", {{"cod_ligacao", 77}, {"num_requerimento", 1},
                                                  {"data_ref_requerimento", "202403"}, {"tipo_reg", 2},
                                                  {"logradouro", "RUA A"}, {"numero", "15"}});
    // The field team has asked for type 30 only. Type 31 gets no row, so the test covers both a
    // follow-up that was asked for and one the supervisor adds himself.
    insere(req(), "OS_RELACIONAMENTO", {{"num_requerimento", 1}, {"data_ref_requerimento", "202403"},
                                        {"tipo_requerimento", 30}, {"situacao", 0}, {"cod_supervisor_autorizacao", 0}});
    auto decisao = [&](QList<int> tipos) {
        supervisao::PedidoDecisao p;
        p.numOS = 1;
        p.anoOS = 2024;
        p.dvOS = 3;
        p.decisao = supervisao::DecisaoSupervisao::Autorizar;
        p.parecer = "EMITIR";
        p.codOperador = 5;
        // The list of types is captured by value because the callback runs inside
        // DecideSupervisao, after this lambda has returned and its parameter is gone.
        p.seguintes = [tipos](db::Connection &c) {
            for (int t : tipos) {
                supervisao::SeguinteSupervisao s;
                s.numOS = 1;
                s.anoOS = 2024;
                s.tipo = t;
                s.descricao = t == 30 ? "CONSERTO DE CALCADA" : "RELIGACAO";
                s.pedidoCampo = t == 30;
                s.codSupervisor = 5;
                s.supervisor = "JOAO";
                s.referencia = "202404";
                supervisao::CriaRequerimentoSupervisao(c, s);
            }
        };
        return p;
    };
    // Puts row counts, both number counters and the sum of the relation states into one list,
    // taken from both databases, so that a single comparison shows whether anything was left
    // behind.
    auto retrato = [&] {
        return QStringList{
            req().scalar("SELECT COUNT(*) FROM Requerimento").toString(),
            req().scalar("SELECT Num_requerimento FROM UltNum_requerimento").toString(),
            req().scalar("SELECT Num_Protocolo FROM UltNum_Protocolo").toString(),
            req().scalar("SELECT COUNT(*) FROM Protocolo").toString(),
            req().scalar("SELECT COUNT(*) FROM OS_SUPERVISAO").toString(),
            req().scalar("SELECT SUM(situacao) FROM OS_RELACIONAMENTO").toString(),
            contas().scalar("SELECT COUNT(*) FROM dadosadicionaisusuario11").toString(),
            contas().scalar("SELECT COUNT(*) FROM auditoria").toString()};
    };
    // A failing second follow-up (its type gone) leaves both databases as they were.
    const QStringList antes = retrato();
    // Type 30 comes first and can be created; 99 then fails. The decision, the first follow-up and
    // the counters must all be undone, in the accounts database too.
    EXPECT_THROW(supervisao::DecideSupervisao(req(), decisao({30, 99})), baixa::RecusaSeguinte);
    EXPECT_EQ(retrato(), antes);

    // The same decision is accepted now, which also shows that the failed attempt left the step
    // pending.
    ASSERT_EQ(supervisao::DecideSupervisao(req(), decisao({30, 31})), supervisao::ResultadoDecisao::Gravada);
    const db::Rows novos = req().query("SELECT num_requerimento, data_ref_requerimento, tipo_requerimento, "
                                       "Num_Protocolo, OSconfirmada, deferimento, Observacao, observacaoReq, "
                                       "nome_requerente, num_requerimento_orig FROM Requerimento "
                                       "WHERE num_requerimento_orig = 1 AND num_requerimento <> 1 "
                                       "ORDER BY num_requerimento");
    ASSERT_EQ(novos.size(), 2);
    // Numbering starts at 501 even though the failed attempt had asked for a follow-up before, so
    // no number was used up by it.
    EXPECT_EQ(novos[0].integer("num_requerimento"), 501);
    EXPECT_EQ(novos[1].integer("num_requerimento"), 502);
    // Type 30 takes protocol 71, the one after the counter. Type 31 issues none and holds 0.
    EXPECT_EQ(novos[0].integer("Num_Protocolo"), 71);
    EXPECT_EQ(novos[1].integer("Num_Protocolo"), 0);
    EXPECT_EQ(novos[0].text("data_ref_requerimento"), "202404");
    EXPECT_EQ(novos[0].text("Observacao"), "SOLICITADO PELO SUPERVISOR JOAO.");
    // The origin is written as five-digit number, month and year, then check digit: request 1 of
    // reference 202403 with digit 1 gives 00001/032024-1.
    EXPECT_EQ(novos[1].text("observacaoReq"),
              u8("REQUERIMENTO AUTORIZADO/SOLICITADO PELO SUPERVISOR JOAO, REQUERIMENTO(ORIGEM) DE NÚMERO: "
                 "00001/032024-1"));
    EXPECT_EQ(novos[1].text("nome_requerente"), "ANA");
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Protocolo WHERE num_protocolo = 71").toInt(), 1);
    // The extra data row of request 1 is copied to each follow-up, which makes three with the
    // original.
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM dadosadicionaisusuario11 WHERE tipo_reg = 2").toInt(), 3);
    QStringList relacoes;
    for (const db::Row &r : req().query("SELECT tipo_requerimento, situacao, cod_supervisor_autorizacao "
                                        "FROM OS_RELACIONAMENTO ORDER BY tipo_requerimento"))
        relacoes << QString("%1:%2:%3").arg(r.integer("tipo_requerimento")).arg(r.integer("situacao"))
                        .arg(r.integer("cod_supervisor_autorizacao"));
    // The row the field team had asked for goes from 0 to 1, while type 31 gets a new row in state
    // 2. Both record supervisor 5 as the one who authorised.
    EXPECT_EQ(relacoes, QStringList({"30:1:5", "31:2:5"}));
    // Without an appointment, both are due at the first issue.
    QStringList devidos;
    // A default-built ExecucaoOS sets no appointment. The check looks for the two numbers and not
    // for an exact list, so other requests may be selected too.
    for (const db::Row &r : SelecionaRequerimentosOS(req(), ExecucaoOS{}))
        devidos << QString::number(r.integer("num_requerimento"));
    EXPECT_TRUE(devidos.contains("501") && devidos.contains("502")) << devidos.join(",").toStdString();
}

// Two supervisors authorising at once the follow-up the field team asked for
// on one request (each deciding on another order of it): the second waits
// for the first and is refused with its name; one follow-up request.
TEST_F(SupervisaoOS, AFollowUpAuthorisedByTwoSupervisorsAtOnceIsCreatedOnce)
{
    ordemSV(1, {}, {}, {});
    // A second order of the same request, with a pending step for supervisor 6. The two decisions
    // thus work on different steps and can meet only over what the orders share.
    insere(req(), "OS", {{"num_os", 2}, {"ano_os", 2024}, {"dv_os", 4}, {"Tipo", 0}, {"Situacao", "3"},
                         {"supervisao", "S"}, {"num_requerimento", 1}, {"data_ref_requerimento", "202403"},
                         {"natureza", "CONSERTO"}});
    insere(req(), "OS_SUPERVISAO", {{"indice", 0}, {"num_os", 2}, {"ano_os", 2024}, {"cod_supervisor", "6"},
                                    {"situacao", 0}, {"data", dia(10, 3, 2024)}, {"cod_supervisor_encaminhado", 0}});
    insere(req(), "TIPO_REQUERIMENTO", {{"Cod_requerimento", 30}, {"descricao", "CONSERTO DE CALCADA"}, {"tipo", 2},
                                        {"emite_os", "S"}, {"emite_protocolo", "S"}, {"situacao", "A"}});
    // One row for both supervisors, since it belongs to the request and the type and not to an
    // order. It is what the two authorisations compete for.
    insere(req(), "OS_RELACIONAMENTO", {{"num_requerimento", 1}, {"data_ref_requerimento", "202403"},
                                        {"tipo_requerimento", 30}, {"situacao", 0}, {"cod_supervisor_autorizacao", 0}});
    for (const auto &[cod, nome] : {std::pair{5, "JOAO"}, std::pair{6, "PEDRO"}})
        insere(req(), "equipe_membro", {{"cod_membro", cod}, {"nome", nome}, {"supervisor_os", "S"}});
    auto decisao = [](int numOS, int supervisor, const char *nome) {
        supervisao::PedidoDecisao p;
        p.numOS = numOS;
        p.anoOS = 2024;
        p.dvOS = 3;
        p.decisao = supervisao::DecisaoSupervisao::Autorizar;
        p.parecer = "EMITIR";
        p.codOperador = supervisor;
        p.seguintes = [=](db::Connection &c) {
            supervisao::SeguinteSupervisao s;
            s.numOS = numOS;
            s.anoOS = 2024;
            s.tipo = 30;
            s.descricao = "CONSERTO DE CALCADA";
            s.pedidoCampo = true;
            s.codSupervisor = supervisor;
            s.supervisor = nome;
            s.referencia = "202404";
            supervisao::CriaRequerimentoSupervisao(c, s);
        };
        // The connection is asked for when the decision runs, so each workstation decides over its
        // own.
        return supervisao::DecideSupervisao(ConexaoRequerimento(), p);
    };
    caixa::Roteiro roteiro;
    SegundaEstacao b(params);
    // JOAO's decision is stopped at the insert of the new request, when the follow-up is under way
    // but not committed. PEDRO starts at that point, where a lone check for an existing
    // authorisation would still find none.
    const Intercalado x =
        intercala(b, "^INSERT INTO Requerimento ", [&] { EXPECT_EQ(decisao(1, 5, "JOAO"), supervisao::ResultadoDecisao::Gravada); },
                  [&] { decisao(2, 6, "PEDRO"); });
    EXPECT_TRUE(x.parou);
    // Here the second workstation waits on both backends, unlike the cancellation tests, where
    // only SQLite makes it wait.
    EXPECT_TRUE(x.bEsperou);
    EXPECT_EQ(x.falhaB, u8("Ordem de Serviço já liberada pelo supervisor JOAO!"));
    // The follow-ups carry reference 202404 and the original request 202403, so the count covers
    // new requests only.
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Requerimento WHERE num_requerimento_orig = 1 AND "
                           "data_ref_requerimento = '202404'").toInt(),
              1);
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM Protocolo").toInt(), 1);
    EXPECT_EQ(req().query("SELECT situacao, cod_supervisor_autorizacao FROM OS_RELACIONAMENTO").front()
                  .integer("cod_supervisor_autorizacao"),
              5);
    // The refused decision is rolled back whole: its step is still pending.
    EXPECT_EQ(passosSupervisao(req(), 2), QStringList{"0:0:6:0:"});
}

// Number 1 issued to request 2 (written first, at another address) and to
// request 1: the desk lists, shows and follows up the lowest request's
// order alone, the one its steps and verdict changes go to.
TEST_F(SupervisaoOS, AnOrderNumberIssuedTwiceIsListedShownAndFollowedUpAsTheLowestRequestsOrder)
{
    // The key is removed first so that order 1 of 2024 can be inserted for two requests.
    tiraChaveOS(req());
    insere(req(), "Requerimento",
           {{"Num_requerimento", 2}, {"Data_ref_requerimento", "202403"}, {"dv_requerimento", 2},
            {"tipo_requerimento", 20}, {"situacao", 4}, {"end_servico", 9}, {"end_num_servico", 40},
            {"end_compl_servico", ""}, {"ArqGeradoContasConsumo", "N"}, {"cod_ligacao", 78}});
    insere(req(), "OS", {{"num_os", 1}, {"ano_os", 2024}, {"dv_os", 3}, {"Tipo", 0}, {"Situacao", "3"},
                         {"supervisao", "S"}, {"num_requerimento", 2}, {"data_ref_requerimento", "202403"},
                         {"natureza", "OUTRA"}, {"data_os_emissao", dia(1, 3, 2024)},
                         {"data_os_termino", QDateTime(QDate(2024, 3, 10), QTime(15, 0))},
                         {"data_os_executado", dia(10, 3, 2024)}});
    // Writes request 1, its order and the one step. The step knows only the order's number and
    // year, so joined on those alone it would match both orders and list two rows.
    ordemSV(1, {}, {}, {});
    // A like request at request 1's address only.
    insere(req(), "Requerimento", {{"Num_requerimento", 900}, {"Data_ref_requerimento", "202403"},
                                   {"tipo_requerimento", 31}, {"situacao", 0}, {"end_servico", 8},
                                   {"end_num_servico", 15}, {"end_compl_servico", "AP 1"},
                                   {"nome_requerente", "PEDRO"}, {"data_requerimento", dia(2, 3, 2024)}});

    QStringList servicos;
    for (const supervisao::LinhaSupervisao &x : supervisao::BuscaSupervisao(req(), filtroSV()))
        servicos << QString::number(x.numOS) + ":" + x.servico.trimmed();
    // A single row is expected, with the nature from request 1. "OUTRA" would mean that the order
    // of request 2 was taken.
    EXPECT_EQ(servicos, QStringList{"1:CONSERTO"});
    const std::optional<db::Row> os = supervisao::CarregaOSSupervisao(req(), 1, 2024);
    ASSERT_TRUE(os.has_value());
    EXPECT_EQ(os->integer("num_requerimento"), 1);
    // Connection 77 belongs to request 1 and 78 to request 2, so this shows that the request's
    // data comes from the same side as the order's.
    EXPECT_EQ(os->integer("ligacao_req"), 77);
    // Request 900 lies at street 8, number 15, AP 1. It is found only if the address compared is
    // that of request 1 and not street 9, number 40.
    EXPECT_TRUE(supervisao::BuscaRequerimentoSemelhante(req(), 1, 2024, 31).has_value());
}

TEST_F(SupervisaoOS, ALikeOpenRequestIsNamedWithItsState)
{
    ordemSV(1, {}, {}, {});
    // The database already has request 1 at this address, but of type 20, so it does not count as
    // like a request of type 31.
    EXPECT_FALSE(supervisao::BuscaRequerimentoSemelhante(req(), 1, 2024, 31).has_value());
    // The position in the list is the request's situation, 0 to 5, so the sequence must stay in
    // step with the loop.
    const char *textos[] = {"efetuado por ", "efetuado (à pagar) por ", "efetuado (pago) por ",
                            "efetuado (com OS emitida) por ", "efetuado (com OS baixada) por ",
                            "efetuado (enviado ao Ruvado v Eroriza) por "};
    for (int s = 0; s <= 5; ++s) {
        // Request 900 is written anew for each situation; in the first round there is nothing to
        // delete.
        req().exec("DELETE FROM Requerimento WHERE num_requerimento = 900");
        // The complement has a trailing space that request 1 lacks, and the two must still count
        // as the same address. The name is padded as well, and the question shows it trimmed.
        insere(req(), "Requerimento", {{"Num_requerimento", 900}, {"Data_ref_requerimento", "202403"},
                                       {"tipo_requerimento", 31}, {"situacao", s}, {"end_servico", 8},
                                       {"end_num_servico", 15}, {"end_compl_servico", "AP 1 "},
                                       {"nome_requerente", " PEDRO "}, {"data_requerimento", dia(2, 3, 2024)}});
        const auto r = supervisao::BuscaRequerimentoSemelhante(req(), 1, 2024, 31);
        ASSERT_TRUE(r.has_value()) << s;
        EXPECT_EQ(supervisao::PerguntaRequerimentoSemelhante(*r),
                  u8("Atenção...! Existe um mesmo requerimento ") + u8(textos[s]) +
                      "PEDRO no dia 02/03/2024. Deseja prosseguir?");
    }
    // A closed one (6) is none; on the street another house counts only within two days.
    req().exec("UPDATE Requerimento SET situacao = 6 WHERE num_requerimento = 900");
    EXPECT_FALSE(supervisao::BuscaRequerimentoSemelhante(req(), 1, 2024, 31).has_value());
    // House 99 differs from 15, so only the street matches and the date decides. It is taken from
    // today's clock because the two-day limit is measured from the current day; a fixed date would
    // soon be too old.
    req().exec("UPDATE Requerimento SET situacao = 0, end_num_servico = 99, data_requerimento = ? "
               "WHERE num_requerimento = 900", {QDateTime::currentDateTime().addDays(-1)});
    EXPECT_TRUE(supervisao::BuscaRequerimentoSemelhante(req(), 1, 2024, 31).has_value());
}
