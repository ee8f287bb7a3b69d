/*
 * Checks the table of states from which a request or an order may start an action, and the
 * functions that apply it to the Requerimento and OS rows. A writer opens a transaction, holds the
 * row with a segura function, which refuses a state the action cannot start from, and then moves
 * it. EstadoMudou carries the refusal and its text for the user. Batches use a tag on the order in
 * a similar way. The tests read the rows back to see that a refusal wrote nothing.
 */
#include "common/estados.h"
#include "common/regras.h"
#include "common/regras_test.h"
#include "harness/fixture.h"
#include "harness/textos.h"

using namespace rq;
using namespace rqtest;

namespace {

// Rows get the month 202403 and the year 2024 throughout, so a test's keys differ only in their
// numbers. An order belongs to request 1 unless told otherwise, and that request need not exist in
// the table.
class Estados : public BancoTeste {
protected:
    void pedido(qint32 num, int situacao)
    {
        insere(req(), "Requerimento", {{"num_requerimento", num}, {"data_ref_requerimento", "202403"},
                                       {"situacao", situacao}, {"Observacao", "NOTA"}});
    }
    void ordem(qint32 num, const QString &situacao, qint32 numReq = 1)
    {
        insere(req(), "OS", {{"num_os", num}, {"ano_os", 2024}, {"situacao", situacao}, {"num_requerimento", numReq},
                             {"data_ref_requerimento", "202403"}, {"observacao", "OBS"}});
    }
    int situacao(qint32 num)
    {
        return req().scalar("SELECT situacao FROM Requerimento WHERE num_requerimento = ?", {num}).toInt();
    }
    // Trimmed so that blanks around the stored state do not spoil the comparison.
    QString situacaoOS(qint32 num)
    {
        return req().scalar("SELECT situacao FROM OS WHERE num_os = ?", {num}).toString().trimmed();
    }
};

} // namespace

TEST(EstadosTabela, EachActionStartsOnlyFromTheStatesItMayMove)
{
    using estados::AcaoOS;
    using estados::AcaoReq;
    // Pairs a state that lets the action through with one that does not, so a row of the table
    // made too wide or too narrow shows up here. No database is involved.
    const struct {
        AcaoReq acao;
        int de;
        bool pode;
    } pedidos[] = {
        {AcaoReq::Cancelar, 3, true},         {AcaoReq::Cancelar, 7, false},
        {AcaoReq::Transferir, 5, true},       {AcaoReq::Transferir, 96, true},
        {AcaoReq::Transferir, 6, true},       {AcaoReq::Transferir, 7, false},
        {AcaoReq::EmitirSupervisao, 96, true}, {AcaoReq::EmitirSupervisao, 7, false},
        {AcaoReq::RetornoDaOS, 3, true},      {AcaoReq::RetornoDaOS, 7, false},
        {AcaoReq::EmitirOS, 5, true},         {AcaoReq::EmitirOS, 7, false},
        {AcaoReq::Cobrar, 92, true},          {AcaoReq::Cobrar, 3, false},
        {AcaoReq::NovoOrcamento, 93, true},   {AcaoReq::NovoOrcamento, 90, false},
        {AcaoReq::Pagar, 1, true},            {AcaoReq::Pagar, 2, false},
        // A closing on a cancelled request only files its correction.
        {AcaoReq::BaixaDaOS, 7, true},        {AcaoReq::EmitirSeguinte, 7, false},
    };
    for (const auto &c : pedidos)
        EXPECT_EQ(estados::permite(c.acao, c.de), c.pode) << estados::transicao(c.acao).nome << " from " << c.de;
    // An order's state is text, and " 0" counts as "0". The two returns differ: Retornar does not
    // start from "2", while RetornarWeb does.
    const struct {
        AcaoOS acao;
        const char *de;
        bool pode;
    } ordens[] = {
        {AcaoOS::Cancelar, "0", true},       {AcaoOS::Cancelar, " 0", true}, {AcaoOS::Cancelar, "2", false},
        {AcaoOS::Cancelar, "3", false},      {AcaoOS::Cancelar, "4", false}, {AcaoOS::EnviarColetor, "0", true},
        {AcaoOS::EnviarColetor, "3", false}, {AcaoOS::Deferir, "4", true},   {AcaoOS::Reabrir, "3", true},
        {AcaoOS::Retornar, "0", true},       {AcaoOS::Retornar, "2", false}, {AcaoOS::Retornar, "3", false},
        {AcaoOS::RetornarWeb, "4", true},    {AcaoOS::RetornarWeb, "2", true},
        {AcaoOS::Baixar, "3", true},
    };
    for (const auto &c : ordens)
        EXPECT_EQ(estados::permite(c.acao, c.de), c.pode) << estados::transicao(c.acao).nome << " from " << c.de;
}

TEST_F(Estados, ARequestMovedElsewhereIsRefusedNamingItAndNothingIsWritten)
{
    pedido(1, 3);
    // The screen saw 3; it was cancelled since.
    req().exec("UPDATE Requerimento SET situacao = 7 WHERE num_requerimento = 1");
    const estados::ChaveReq k{1, "202403"};
    {
        db::Transaction t(req());
        try {
            // The last argument is the state the caller saw, 3, while the row now holds 7. The
            // hold throws, so the move and the commit are skipped, and the transaction ends
            // without writing. Holding before moving matters: the state is then checked on the row
            // as it is now, not as the screen showed it.
            estados::seguraRequerimento(req(), k, estados::AcaoReq::EmitirSupervisao, 3);
            estados::moveRequerimento(req(), k, estados::AcaoReq::EmitirSupervisao);
            t.commit();
            FAIL() << "a cancelled request was moved";
        } catch (const estados::EstadoMudou &e) {
            EXPECT_EQ(e.texto(), u8("O requerimento 000001.03/2024 foi alterado em outra estação: agora está "
                                    "cancelado. Nada foi feito."));
            EXPECT_FALSE(e.removido());
        }
    }
    EXPECT_EQ(situacao(1), 7);

    // Without a state seen, the table alone decides; a request gone is "removed".
    req().exec("UPDATE Requerimento SET situacao = 4 WHERE num_requerimento = 1");
    {
        db::Transaction t(req());
        // The hold returns the row as it stands, still in state 4. The move then sets state 5 and
        // writes the extra column given with it.
        const db::Row r = estados::seguraRequerimento(req(), k, estados::AcaoReq::Transferir);
        EXPECT_EQ(r.integer("situacao"), 4);
        estados::moveRequerimento(req(), k, estados::AcaoReq::Transferir, {{"ArqGeradoContasConsumo", "S"}});
        t.commit();
    }
    EXPECT_EQ(situacao(1), 5);
    // A chosen state the action cannot leave is the caller's fault.
    EXPECT_THROW(estados::moveRequerimento(req(), k, estados::AcaoReq::SituacaoDaOS, 7), std::logic_error);
    // A wrong target, or none where the action needs one, is std::logic_error and not EstadoMudou:
    // no other workstation is to blame. No order 1 exists in this test, yet the error is still
    // about the call.
    EXPECT_THROW(estados::moveOSPara(req(), {1, 2024, {}}, estados::AcaoOS::Baixar, "0"), std::logic_error);
    EXPECT_THROW(estados::moveOS(req(), {1, 2024, {}}, estados::AcaoOS::Baixar), std::logic_error);
    EXPECT_EQ(req().scalar("SELECT ArqGeradoContasConsumo FROM Requerimento").toString(), "S");
    db::Transaction t(req());
    try {
        // Request 2 was never inserted; a missing row is reported as removed, with a text of its
        // own.
        estados::seguraRequerimento(req(), {2, "202403"}, estados::AcaoReq::Cancelar);
        FAIL();
    } catch (const estados::EstadoMudou &e) {
        EXPECT_TRUE(e.removido());
        EXPECT_EQ(e.texto(), u8("O requerimento 000002.03/2024 foi excluído em outra estação. Nada foi feito."));
    }
}

TEST_F(Estados, AnOrderIsMovedOnlyWhileOpenAndOnlyAsTheOrderOfItsRequest)
{
    ordem(10, "0", 1);
    ordem(11, "3", 1);
    {
        // Another request's order of that number is none of this one's.
        db::Transaction t(req());
        try {
            // Order 10 exists but belongs to request 1. With a request in the key both must match,
            // so the order is treated as gone instead of being cancelled for the wrong request.
            estados::seguraOS(req(), {10, 2024, estados::ChaveReq{2, "202403"}}, estados::AcaoOS::Cancelar);
            FAIL();
        } catch (const estados::EstadoMudou &e) {
            EXPECT_TRUE(e.removido());
        }
    }
    {
        db::Transaction t(req());
        const estados::ChaveOS k{10, 2024, estados::ChaveReq{1, "202403"}};
        estados::seguraOS(req(), k, estados::AcaoOS::Cancelar);
        estados::moveOS(req(), k, estados::AcaoOS::Cancelar, {{"supervisao", "N"}});
        t.commit();
    }
    // "2" is the state after cancelling and "N" the column written together with it.
    EXPECT_EQ(req().scalar("SELECT situacao || supervisao FROM OS WHERE num_os = 10").toString(), "2N");
    db::Transaction t(req());
    try {
        // An empty request key finds the order by number and year alone, so what refuses it here
        // is its state "3".
        estados::seguraOS(req(), {11, 2024, {}}, estados::AcaoOS::Cancelar);
        FAIL() << "an executed order was cancelled";
    } catch (const estados::EstadoMudou &e) {
        EXPECT_EQ(e.texto(), u8("A O.S 000011.2024 foi alterada em outra estação: agora está executada. Nada foi feito."));
    }
    EXPECT_EQ(situacaoOS(11), "3");
}

TEST_F(Estados, ABatchTagBlanksOnlyTheObservationTheFileCarried)
{
    ordem(10, "0");
    ordem(12, "0");
    db::Transaction t(req());
    // The three keys name two orders: the repeated 10 is held once, and the rows come back sorted
    // though 12 was asked for first. A fixed order keeps two callers that hold the same orders
    // from each waiting for the other.
    const db::Rows held = estados::seguraOrdens(req(), {{12, 2024, {}}, {10, 2024, {}}, {10, 2024, {}}});
    ASSERT_EQ(held.size(), 2);
    EXPECT_EQ(held[0].integer("num_os"), 10) << "held in key order";
    EXPECT_NO_THROW(estados::confereEnvio(held[0]));
    // The last argument is the observation as the file carried it. Order 10 still has "OBS", so it
    // is blanked to a single " "; for order 12 "OUTRA" differs, so its text stays, but the batch
    // number 5 is written all the same.
    estados::marcaLote(req(), "num_os = ?", {10}, 5, "202403", "OBS");
    estados::marcaLote(req(), "num_os = ?", {12}, 5, "202403", "OUTRA");
    t.commit();
    EXPECT_EQ(req().scalar("SELECT observacao FROM OS WHERE num_os = 10").toString(), " ");
    EXPECT_EQ(req().scalar("SELECT observacao FROM OS WHERE num_os = 12").toString(), "OBS");
    EXPECT_EQ(req().scalar("SELECT numarq FROM OS WHERE num_os = 12").toInt(), 5);
    req().exec("UPDATE OS SET situacao = '4' WHERE num_os = 12");
    // The row is read again because held still has the state from before the update, "0", which
    // passed the same check above.
    EXPECT_THROW(estados::confereEnvio(req().query("SELECT * FROM OS WHERE num_os = 12").front()), estados::EstadoMudou);
}

// A batch given back untags only the orders still in it; an order another
// workstation tagged into another batch keeps its tag, and the check of
// this batch's writers names where it is.
TEST_F(Estados, ABatchGivenBackUntagsOnlyTheOrdersStillInIt)
{
    for (qint32 n : {10, 11, 12})
        ordem(n, "0");
    req().exec("UPDATE OS SET numarq = 5, dataprocarq = '202403' WHERE num_os IN (10, 11)");
    req().exec("UPDATE OS SET numarq = 6, dataprocarq = '202403' WHERE num_os = 12");
    // With a condition only order 11 leaves batch 5. The next call has none and releases what
    // remains, which is order 10 alone, since 12 is in batch 6. The answer is the number of orders
    // released.
    EXPECT_EQ(estados::soltaDoLote(req(), 5, "202403", "num_os = ?", {11}), 1);
    EXPECT_EQ(estados::soltaDoLote(req(), 5, "202403"), 1);
    QStringList tags;
    for (const db::Row &r : req().query("SELECT num_os, numarq, dataprocarq FROM OS ORDER BY num_os"))
        tags << r.text("num_os") + "|" + r.text("numarq") + "|" + r.text("dataprocarq").trimmed();
    EXPECT_EQ(tags, (QStringList{"10|0|", "11|0|", "12|6|202403"}));
    const db::Row doze = req().query("SELECT * FROM OS WHERE num_os = 12").front();
    EXPECT_NO_THROW(estados::confereOutroLote(doze, 6, "202403"));
    // Order 10 now has no batch at all, and that passes too; only a tag of some other batch is
    // refused.
    EXPECT_NO_THROW(estados::confereOutroLote(req().query("SELECT * FROM OS WHERE num_os = 10").front(), 5, "202403"));
    try {
        estados::confereOutroLote(doze, 5, "202403");
        ADD_FAILURE() << "an order of another batch passed";
    } catch (const estados::EstadoMudou &e) {
        EXPECT_EQ(e.texto(), u8("A O.S 000012.2024 foi alterada em outra estação: agora está no lote 0006 de 03/2024 "
                                "do coletor. Nada foi feito."));
    }
}

// A save's charge and a payment move a request only from their states, as
// read under the caller's hold; another is refused with nothing written.
TEST_F(Estados, AChargeOrAPaymentMovesARequestOnlyFromItsStates)
{
    pedido(1, 0);
    pedido(2, 3);
    pedido(3, 1);
    pedido(4, 6);
    // Reads the request anew at each call, because moveRequerimentoLido judges by the row it is
    // handed: an old copy would be judged by its old state.
    auto lido = [&](qint32 num) {
        return req().query("SELECT * FROM Requerimento WHERE num_requerimento = ?", {num}).front();
    };
    {
        db::Transaction t(req());
        estados::moveRequerimentoLido(req(), lido(1), estados::AcaoReq::Cobrar, 1);
        try {
            // Request 2 is in state 3, from which no charge starts. The refusal is caught inside
            // the transaction, so the charge of request 1 and the payment below are still
            // committed.
            estados::moveRequerimentoLido(req(), lido(2), estados::AcaoReq::Cobrar, 1);
            ADD_FAILURE() << "an issued request was charged";
        } catch (const estados::EstadoMudou &e) {
            EXPECT_EQ(e.agora(), u8("com O.S emitida"));
        }
        // The condition names two requests, but only number 3, in state 1, becomes 2. Number 4, in
        // state 6, is passed over without an exception, unlike the refused charge above.
        estados::pagaRequerimentos(req(), tabReq(req(), "Requerimento"), "num_requerimento IN (3, 4)", {});
        t.commit();
    }
    EXPECT_EQ(situacao(1), 1);
    EXPECT_EQ(situacao(2), 3);
    EXPECT_EQ(situacao(3), 2);
    EXPECT_EQ(situacao(4), 6);
}

// Each action from a state its row does not start from: the request or
// order is held and refused as every caller holds it, and stays as it was.
// A row widened to that state lets the action through and fails here.
TEST_F(Estados, EachActionIsRefusedFromAStateItsRowDoesNotStartFrom)
{
    using estados::AcaoOS;
    using estados::AcaoReq;
    // Each pair is tried on a stored row, not just asked of the table. State 92 shows why the
    // action counts: Cobrar may start from it, as checked earlier, but Pagar may not.
    const struct {
        AcaoReq acao;
        int de;
    } pedidos[] = {
        {AcaoReq::Cancelar, 7},      {AcaoReq::Transferir, 7},   {AcaoReq::EmitirSupervisao, 7},
        {AcaoReq::SituacaoDaOS, 7},  {AcaoReq::RetornoDaOS, 7},  {AcaoReq::EmitirOS, 7},
        {AcaoReq::Cobrar, 3},        {AcaoReq::Cobrar, 2},       {AcaoReq::NovoOrcamento, 90},
        {AcaoReq::Pagar, 2},         {AcaoReq::Pagar, 92},       {AcaoReq::EmitirSeguinte, 7},
    };
    qint32 num = 0;
    for (const auto &c : pedidos) {
        // Each case gets a request of its own, so the state read back afterwards cannot come from
        // another case.
        pedido(++num, c.de);
        {
            db::Transaction t(req()); // left without a commit, as a refused caller leaves it
            EXPECT_THROW(estados::seguraRequerimento(req(), {num, "202403"}, c.acao), estados::EstadoMudou)
                << estados::transicao(c.acao).nome << " from " << c.de;
        }
        EXPECT_EQ(situacao(num), c.de) << estados::transicao(c.acao).nome;
    }
    const struct {
        AcaoOS acao;
        const char *de;
    } ordens[] = {
        {AcaoOS::Cancelar, "3"}, {AcaoOS::Cancelar, "2"}, {AcaoOS::EnviarColetor, "3"}, {AcaoOS::Retornar, "4"},
    };
    // One request in state 3 owns the orders that follow; they are numbered apart, from 1.
    pedido(++num, 3);
    qint32 os = 0;
    for (const auto &c : ordens) {
        ordem(++os, c.de, num);
        {
            db::Transaction t(req());
            EXPECT_THROW(estados::seguraOS(req(), {os, 2024, {}}, c.acao), estados::EstadoMudou)
                << estados::transicao(c.acao).nome << " from " << c.de;
        }
        EXPECT_EQ(situacaoOS(os), c.de) << estados::transicao(c.acao).nome;
    }
}
