/*
 * Runs the issue of new orders from a supervised inspection against test tables, and checks both
 * the returned result and the rows left behind. The fixture writes a request that is ready for
 * issue; the tests then change a condition through contador(), tipo() or direct updates, call the
 * issue, and read the outcome back with novas() and retrato(). The tables are the shared state, so
 * the tests that issue in a loop put the rows back between cases. One test looks at the slip
 * question instead of the issue, and the last one interleaves the issue with a panel release of
 * the same request.
 */
#include "common/regras_test.h"

#include "common/regras.h"
#include "orders/panel/numeracao_painel.h"
#include "orders/supervision/emissao_supervisao.h"
#include "harness/chave_os.h"
#include "harness/intercalacao.h"
#include "harness/textos.h"

#include <functional>

using namespace rq;
using namespace rqtest;
using supervisao::ResultadoEmissaoSup;

// Orders issued from a supervised inspection (order 100/2024) of
// connection request 10/202403, whose kinds are water (1) and sewer (2).
class EmissaoSupervisao : public RegrasTeste {
protected:
    void SetUp() override
    {
        RegrasTeste::SetUp();
        // The counter starts behind order 100, inserted below. From this state the tests expect
        // the new order to be 102, not 101, whereas a counter of exactly 100 gives 101.
        contador(0);
        insere(req(), "Tipo_Ligacao", {{"cod_tipo_ligacao", 1}, {"descricao", "LIGACAO DE AGUA"}});
        insere(req(), "Tipo_Ligacao", {{"cod_tipo_ligacao", 2}, {"descricao", "LIGACAO DE ESGOTO"}});
        tipo("00", "04");
        // These values let the issue go through: with OSconfirmada at "N" it is refused, and a
        // data_agendamentoOS two days ahead yields Agendada. A successful issue moves situacao
        // from 96 to 3.
        insere(req(), "Requerimento", {{"Num_requerimento", 10}, {"Data_ref_requerimento", "202403"},
                                       {"dv_requerimento", 1}, {"tipo_requerimento", 40}, {"situacao", 96},
                                       {"OSconfirmada", "S"}, {"cod_ligacao", 77}, {"end_servico", 8},
                                       {"observacaoReq", ""}});
        for (int k : {1, 2})
            insere(req(), "Pedido_Ligacao_Tipo",
                   {{"num_requerimento", 10}, {"data_ref_requerimento", "202403"}, {"cod_tipo_ligacao", k}});
        // The text after "VISTORIA 01/02: " decides which kind gets an order: it equals the
        // descricao of kind 1, so water is issued and sewer is not. The meter number, reading and
        // diameter are set here because the new order must carry them over.
        insere(req(), "OS", {{"num_os", 100}, {"ano_os", 2024}, {"dv_os", 3}, {"Tipo", 0}, {"Situacao", "3"},
                             {"num_requerimento", 10}, {"data_ref_requerimento", "202403"},
                             {"natureza", "VISTORIA 01/02: LIGACAO DE AGUA"}, {"data_os_emissao", dia(1, 3, 2024)},
                             {"num_hidrometro", "H1"}, {"leitura_hidrometro", 321}, {"Diametro_Hidr", "3/4"}});
        // This crew row and the answer row below belong to order 100; the issue has to write
        // matching rows under the new number, which the first test looks up by cod_equipe 4 and
        // resp01 "S".
        insere(req(), "OS_EQUIPE", {{"num_os", 100}, {"ano_os", 2024}, {"cod_equipe", 4}, {"cod_membro", 9},
                                    {"cod_membro_exec", 9}});
        insere(req(), "OS_Adicional08", {{"num_os", 100}, {"ano_os", 2024}, {"cod_CadVistoria", 6},
                                         {"OrdemExibicao", 1}, {"resp01", "S"}});
    }
    // Replaces the row instead of updating it, so it also works after a test has emptied the
    // table, as the missing counter case does.
    void contador(qint32 n)
    {
        req().exec("DELETE FROM UltNum_OrdemServico");
        insere(req(), "UltNum_OrdemServico", {{"indice", 1}, {"num_os", n}});
    }
    // Rewrites request type 40. The first argument is the number of inspections allowed, "00" for
    // none and "02" for two; the second is a run of two-digit section codes, so "0413" means
    // sections 04 and 13.
    void tipo(const char *vistorias, const char *tipoOS)
    {
        req().exec("DELETE FROM TIPO_REQUERIMENTO WHERE Cod_requerimento = 40");
        insere(req(), "TIPO_REQUERIMENTO", {{"Cod_requerimento", 40}, {"descricao", "PEDIDO DE LIGACAO"}, {"tipo", 1},
                                            {"emite_os", "S"}, {"emite_vistoria", vistorias}, {"tipo_os", tipoOS},
                                            {"situacao", "A"}});
    }
    supervisao::SaidaEmissaoSup emite(const char *divide = "S")
    {
        // The fields are the request number and its month, the supervised order and its year, the
        // closed month, and the mode: "S" for orders by kind, "N" for one order covering them all.
        return supervisao::Emite_OSSupervisao(req(), {10, "202403", 100, 2024, "202403", divide, {}});
    }
    // The new orders as "number:nature".
    QStringList novas()
    {
        QStringList l;
        // Leaves out the number 100 alone, so any other order a test inserts itself is listed too,
        // such as 99 in the latest inspection test.
        for (const db::Row &r : req().query("SELECT num_os, natureza FROM OS WHERE num_os <> 100 ORDER BY num_os"))
            l << QString("%1:%2").arg(r.integer("num_os")).arg(r.text("natureza").trimmed());
        return l;
    }
    QStringList retrato()
    {
        // Covers what an issue writes: orders, request state, counter, crew, section rows and the
        // customer stamp. The last comes through contas() and the others through req(), so a stamp
        // that outlives its undone order shows up as a difference.
        return {req().scalar("SELECT COUNT(*) FROM OS").toString(),
                req().scalar("SELECT situacao FROM Requerimento WHERE num_requerimento = 10").toString(),
                req().scalar("SELECT num_os FROM UltNum_OrdemServico").toString(),
                req().scalar("SELECT COUNT(*) FROM OS_EQUIPE").toString(),
                req().scalar("SELECT COUNT(*) FROM OS_Adicional01").toString(),
                contas().scalar("SELECT COUNT(*) FROM DadosAdicionaisUsuario").toString()};
    }
};

TEST_F(EmissaoSupervisao, TheInspectedKindGetsItsOrderWithTheInspectionsCrewMeterAndAnswers)
{
    // The first four members are written to the tables or passed to the issue; novas and
    // adicionais01 are what must come out.
    struct Caso {
        const char *divide, *natureza100, *vistorias, *situacao100;
        qint32 contador;
        QStringList novas;
        int adicionais01;
    };
    const Caso casos[] = {
        // Two kinds, one matching: one order, for that kind, with its section row.
        {"S", "VISTORIA 01/02: LIGACAO DE AGUA", "00", "3", 0, {"102:LIGACAO DE AGUA"}, 1},
        // One order for all in "N" mode, even when no kind matched (its nature is empty).
        {"N", "VISTORIA 01/02: OUTRO SERVICO", "00", "3", 0, {"102:"}, 1},
        // The first inspection closed not executed, two allowed: the second inspection, no section rows.
        {"S", "VISTORIA 01/02: LIGACAO DE AGUA", "02", "4", 0, {"102:VISTORIA 02/02: LIGACAO DE AGUA"}, 0},
        // A counter at the year's highest (the supervised order 100): the next number.
        {"S", "VISTORIA 01/02: LIGACAO DE AGUA", "00", "3", 100, {"101:LIGACAO DE AGUA"}, 1},
        // A counter ahead of the year's orders is used as it is.
        {"S", "VISTORIA 01/02: LIGACAO DE AGUA", "00", "3", 200, {"201:LIGACAO DE AGUA"}, 1},
    };
    for (const Caso &c : casos) {
        // The previous case left its order, crew, answers and section row behind and moved the
        // request to state 3. Without this reset novas() would list old orders, and their numbers
        // would raise the year's highest.
        req().exec("DELETE FROM OS WHERE num_os <> 100");
        req().exec("DELETE FROM OS_EQUIPE WHERE num_os <> 100");
        req().exec("DELETE FROM OS_Adicional08 WHERE num_os <> 100");
        req().exec("DELETE FROM OS_Adicional01");
        req().exec("UPDATE Requerimento SET situacao = 96");
        // Needs no WHERE because the deletes above have left order 100 as the sole row.
        req().exec("UPDATE OS SET natureza = ?, situacao = ?", {QString(c.natureza100), QString(c.situacao100)});
        tipo(c.vistorias, "04");
        contador(c.contador);
        const auto s = emite(c.divide);
        ASSERT_EQ(s.resultado, ResultadoEmissaoSup::Emitida) << c.divide << c.natureza100;
        // Fatal on mismatch, since the checks below take the first row of a query on this number
        // and would have no row to read if the order were absent.
        ASSERT_EQ(novas(), c.novas) << c.divide << c.natureza100;
        const qint32 n = c.novas.front().section(':', 0, 0).toInt();
        EXPECT_EQ(s.numOS, n);
        // The number is padded to six digits: order 102 reads "000102.2024-" followed by the check
        // digit the issue returned.
        EXPECT_EQ(s.textoOS, QString("%1.2024-%2").arg(n, 6, 10, QChar('0')).arg(s.dvOS));
        EXPECT_EQ(req().scalar("SELECT num_os FROM UltNum_OrdemServico").toInt(), n);
        EXPECT_EQ(req().scalar("SELECT situacao FROM Requerimento WHERE num_requerimento = 10").toInt(), 3);
        // The meter data must equal that of order 100, while the state must not: the new order
        // starts at 0 although the inspection stands at 3 or 4.
        const db::Row o = req().query("SELECT * FROM OS WHERE num_os = ?", {n}).front();
        EXPECT_EQ(o.text("num_hidrometro").trimmed() + "|" + o.text("leitura_hidrometro") + "|" +
                      o.text("Diametro_Hidr").trimmed() + "|" + o.text("situacao").trimmed(),
                  "H1|321|3/4|0");
        EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM OS_EQUIPE WHERE num_os = ? AND cod_equipe = 4", {n}).toInt(), 1);
        EXPECT_EQ(req().scalar("SELECT resp01 FROM OS_Adicional08 WHERE num_os = ?", {n}).toString(), "S");
        EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM OS_Adicional01 WHERE num_os = ?", {n}).toInt(), c.adicionais01);
    }
}

TEST_F(EmissaoSupervisao, NothingIsKeptWhenTheIssueFailsOrCreatesNoOrder)
{
    tipo("00", "0413"); // section 13 stamps the customer's data
    req().exec("UPDATE OS SET natureza = 'VISTORIA 01/02: LIGACAO DE AGUA'");
    struct Caso {
        // prepara sets up the obstacle and desfaz removes it, so that the next case meets its own
        // obstacle and not this one.
        std::function<void()> prepara, desfaz;
        ResultadoEmissaoSup resultado;
        QString mensagem;
    };
    const Caso casos[] = {
        // The water order and its stamp are written before kind 9 is found missing.
        {[&] {
             insere(req(), "Pedido_Ligacao_Tipo", {{"num_requerimento", 10}, {"data_ref_requerimento", "202403"},
                                                   {"cod_tipo_ligacao", 9}});
         },
         [&] { req().exec("DELETE FROM Pedido_Ligacao_Tipo WHERE cod_tipo_ligacao = 9"); },
         ResultadoEmissaoSup::Recusada, u8("Tipo de pedido ligação 009 não encontrado. Verifique...!")},
        {[&] { req().exec("DELETE FROM UltNum_OrdemServico"); }, [&] { contador(0); }, ResultadoEmissaoSup::Recusada,
         u8("Atenção...! Erro na busca do último número da Ordem de Serviço. Verifique...!")},
        {[&] { req().exec("UPDATE Requerimento SET tipo_requerimento = 41"); },
         [&] { req().exec("UPDATE Requerimento SET tipo_requerimento = 40"); }, ResultadoEmissaoSup::Recusada,
         u8("Tipo de requerimento 041 não encontrado. Verifique...!")},
        // Not released: no order, and the supervisor is told.
        {[&] { req().exec("UPDATE Requerimento SET OSconfirmada = 'N'"); },
         [&] { req().exec("UPDATE Requerimento SET OSconfirmada = 'S'"); }, ResultadoEmissaoSup::Recusada, ""},
        // No kind matches the inspection: no order.
        {[&] { req().exec("UPDATE OS SET natureza = 'VISTORIA 01/02: OUTRO' WHERE num_os = 100"); },
         [&] { req().exec("UPDATE OS SET natureza = 'VISTORIA 01/02: LIGACAO DE AGUA' WHERE num_os = 100"); },
         ResultadoEmissaoSup::SemOS, ""},
        // Scheduled for later; an open order while the request is in state 1.
        {[&] { req().exec("UPDATE Requerimento SET data_agendamentoOS = ?", {hojeMais(2)}); },
         [&] { req().exec("UPDATE Requerimento SET data_agendamentoOS = NULL"); }, ResultadoEmissaoSup::Agendada, ""},
        {[&] { req().exec("UPDATE Requerimento SET situacao = 1"); req().exec("UPDATE OS SET situacao = '0'"); },
         [&] { req().exec("UPDATE Requerimento SET situacao = 96"); }, ResultadoEmissaoSup::OSAberta, ""},
    };
    const QStringList antes = retrato();
    for (const Caso &c : casos) {
        c.prepara();
        // Taken after prepara, because some cases change values in the snapshot themselves, such
        // as the counter or the request state. Comparing with this one isolates what the issue
        // did.
        const QStringList meio = retrato();
        const auto s = emite();
        EXPECT_EQ(s.resultado, c.resultado) << c.mensagem.toStdString();
        EXPECT_EQ(s.mensagem, c.mensagem);
        EXPECT_EQ(retrato(), meio) << c.mensagem.toStdString();
        c.desfaz();
    }
    // The zero date is no scheduling: issued, the stamp with it.
    req().exec("UPDATE OS SET situacao = '3'");
    // The last case's desfaz leaves order 100 open at state 0, which is why it was just set back
    // to 3. The snapshot does not hold that state, so the comparison below could not reveal it.
    req().exec("UPDATE Requerimento SET situacao = 96, data_agendamentoOS = ?", {kDataZeroServidor});
    // Shows that the undo steps brought the tables back to the starting snapshot, so the issue
    // that follows runs from a known state.
    EXPECT_EQ(retrato(), antes);
    EXPECT_EQ(emite().resultado, ResultadoEmissaoSup::Emitida);
    EXPECT_EQ(contas().scalar("SELECT num_requerimento FROM DadosAdicionaisUsuario WHERE cod_ligacao = 77").toInt(),
              10);
}

// The first inspection was refused on the panel (stamped 10:30), the second
// issued by the printing window (date only) is the one supervised: it decides.
TEST_F(EmissaoSupervisao, TheLatestInspectionIsTheLastNumberedWhateverTheIssueStamps)
{
    // With two inspections allowed, the choice of inspection shows in the result. Order 99, at
    // state 4, would lead to "VISTORIA 02/02", as in the first test; order 100, already 02/02 at
    // state 3, leads to the water order itself.
    tipo("02", "04");
    // Runs before order 99 is inserted, so it touches order 100 alone.
    req().exec("UPDATE OS SET natureza = 'VISTORIA 02/02: LIGACAO DE AGUA', data_os_emissao = ?",
               {dia(1, 3, 2024)});
    insere(req(), "OS", {{"num_os", 99}, {"ano_os", 2024}, {"dv_os", 1}, {"Tipo", 0}, {"Situacao", "4"},
                         {"num_requerimento", 10}, {"data_ref_requerimento", "202403"},
                         {"natureza", "VISTORIA 01/02: LIGACAO DE AGUA"},
                         {"data_os_emissao", QDateTime(QDate(2024, 3, 1), QTime(10, 30))}});
    const auto s = emite();
    ASSERT_EQ(s.resultado, ResultadoEmissaoSup::Emitida) << s.mensagem.toStdString();
    EXPECT_EQ(novas(), (QStringList{"99:VISTORIA 01/02: LIGACAO DE AGUA", "102:LIGACAO DE AGUA"}));
}

TEST_F(EmissaoSupervisao, NoOrderIsNumberedWithoutAClosedMonth)
{
    const QStringList antes = retrato();
    // Calls the issue directly because emite() fixes the closed month at 202403; the other fields
    // are the same as there.
    const auto s = supervisao::Emite_OSSupervisao(req(), {10, "202403", 100, 2024, "", "S", {}});
    EXPECT_EQ(s.resultado, ResultadoEmissaoSup::Recusada);
    EXPECT_EQ(s.mensagem, u8("Data do último fechamento não cadastrado. Verifique...!"));
    EXPECT_EQ(retrato(), antes);
}

TEST_F(EmissaoSupervisao, TheOpenSlipQuestionIsSkippedForARequestReleasedByHand)
{
    EXPECT_FALSE(supervisao::Verifica_Espelho_Conta(req(), 10, "202403"));
    insere(req(), "espelho_conta", {{"Num_requerimento", 10}, {"Data_ref_requerimento", "202403"}, {"Tipo", 1}, {"Indice", 1}, {"valor", "5.00"},
                                    {"situacao", "0"}});
    EXPECT_TRUE(supervisao::Verifica_Espelho_Conta(req(), 10, "202403"));
    struct Caso {
        const char *observacao;
        int situacao;
        bool pergunta;
    };
    // Skipping the question takes both the leading "* " and state 1. The second case drops the
    // state and the third the asterisk, and either is enough for the question to be asked.
    const Caso casos[] = {{"* Liberação da OS em 01/03", 1, false},
                          {"* Liberação da OS em 01/03", 2, true},
                          {"Liberação da OS", 1, true}};
    for (const Caso &c : casos) {
        req().exec("UPDATE Requerimento SET observacaoReq = ?, situacao = ?", {u8(c.observacao), c.situacao});
        EXPECT_EQ(supervisao::PerguntaContasEmissaoSup(*supervisao::RequerimentoEmissaoSup(req(), 10, "202403")),
                  c.pergunta) << c.observacao << c.situacao;
    }
}

// The supervised number 100/2024 issued twice, first to request 5 for a
// sewer inspection with another meter: the issue reads request 10's own
// order only, on the new order's kind and meter.
TEST_F(EmissaoSupervisao, AnInspectionNumberIssuedTwiceIsReadFromTheRequestsOwnOrder)
{
    // Must come before the loop, which inserts two rows with the same num_os and ano_os; a key on
    // those columns would reject the second.
    tiraChaveOS(req());
    req().exec("DELETE FROM OS");
    const struct {
        int numReq;
        const char *natureza, *hidrometro;
    } ordens[] = {{5, "VISTORIA 01/02: LIGACAO DE ESGOTO", "H9"}, {10, "VISTORIA 01/02: LIGACAO DE AGUA", "H1"}};
    for (const auto &o : ordens)
        insere(req(), "OS", {{"num_os", 100}, {"ano_os", 2024}, {"dv_os", 3}, {"Tipo", 0}, {"Situacao", "3"},
                             {"num_requerimento", o.numReq}, {"data_ref_requerimento", "202403"},
                             {"natureza", o.natureza}, {"data_os_emissao", dia(1, 3, 2024)},
                             {"num_hidrometro", o.hidrometro}, {"leitura_hidrometro", 321}, {"Diametro_Hidr", "3/4"},
                             {"numarq", 0}, {"dataprocarq", ""}, {"supervisao", "N"}, {"Cod_veiculo", 0}});
    const auto s = emite("S");
    ASSERT_EQ(s.resultado, ResultadoEmissaoSup::Emitida);
    // Reading request 5's row instead would give a sewer order with meter H9, so the nature and
    // the meter each tell the two rows apart.
    EXPECT_EQ(novas(), QStringList{"102:LIGACAO DE AGUA"});
    EXPECT_EQ(req().scalar("SELECT num_hidrometro FROM OS WHERE num_os = 102").toString().trimmed(), "H1");
}

// The supervisor's issue of a request and the panel's release of it at
// once, the release run once the issue has written its orders: the issue
// holds the request before the counter, as the release does, so the release
// waits for the request and then finds its orders open (PostgreSQL, without
// the issue's hold: the release held the request and waited for the
// counter, the issue for the request, a deadlock).
TEST_F(EmissaoSupervisao, AnIssueAndAPanelReleaseOfItsRequestAtOnceIssueItsOrdersOnce)
{
    // A schedule already past does not hold the issue back, unlike the date two days ahead in the
    // earlier test.
    req().exec("UPDATE Requerimento SET data_agendamentoOS = ? WHERE num_requerimento = 10",
               {QDateTime::currentDateTime().addDays(-1)});
    supervisao::SaidaEmissaoSup a;
    // Starts at Falha so that the OSAberta check below cannot pass unless the release has run and
    // assigned its result.
    auto liberada = painel::FimLiberacao::Falha;
    SegundaEstacao b(params);
    const Intercalado r = intercala(b, "^UPDATE .*Requerimento SET Situacao = ", [&] { a = emite(); }, [&] {
        painel::ContextoLiberacao lib;
        lib.vDataRefAtual = "202403";
        liberada = painel::LiberaRequerimento(*estado().Conexao_Requerimento, lib, 10, "202403",
                                              QDateTime::currentDateTime());
    });
    // These two guard the test itself: the issue must have reached the matching UPDATE, and the
    // release must have waited. Otherwise the two ran one after the other and the results below
    // would prove nothing about locking.
    EXPECT_TRUE(r.parou);
    EXPECT_TRUE(r.bEsperou);
    EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
    EXPECT_EQ(a.resultado, ResultadoEmissaoSup::Emitida);
    EXPECT_EQ(liberada, painel::FimLiberacao::OSAberta);
    EXPECT_GT(a.criadas, 0);
    // A second set of orders from the release would make the table hold more than the issue
    // reports. The check above rules out a match of zero with zero.
    EXPECT_EQ(novas().size(), a.criadas) << novas().join("|").toStdString();
}
