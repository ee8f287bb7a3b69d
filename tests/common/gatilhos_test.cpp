/*
 * Runs the database triggers that number payment slips and queue them in GuiasComRegistro, against
 * real test databases. A slip written in the request or accounts database makes a trigger draw the
 * next value of sequencial_contas, store the resulting number in GuiaCodBarras and add a
 * registration in the accounts database. The fixture puts the counter at 41, creates the triggers
 * and adds request 1234; its helpers write a slip and read back its number, its registrations and
 * the counter. The stored setting has to be written before AjustaTriggersSeqConta runs, because
 * that call decides by it whether the triggers exist.
 */
#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/gatilhos.h"
#include "schema/esquema.h"
#include "harness/fixture.h"

using namespace rq;

namespace {

const QDateTime kVenc(QDate(2024, 3, 10), QTime(0, 0));

class Gatilhos : public rqtest::BancoTeste {
protected:
    void SetUp() override
    {
        BancoTeste::SetUp();
        // Two switches are needed: this in-memory flag is the one Habilita_TriggerSeqConta goes
        // by, while the stored setting 27 below is the one AjustaTriggersSeqConta goes by.
        estado().TriggerSeqConta = "S";
        LeGrava_ControleTelas(true, estado().Sistema_Contas, "CONTROLE", 27, "S");
        contas().exec("DELETE FROM sequencial_contas");
        // The counter's month, 202401, differs from the request's 202402 on purpose, so a number
        // ending in 0124 proves that the suffix comes from the counter and not from the slip.
        contas().exec("INSERT INTO sequencial_contas (sequencial, data_ref) VALUES (41, '202401')");
        AjustaTriggersSeqConta(contas(), req());
        // The triggers take the issue date of a request slip from this row, time included.
        req().exec("INSERT INTO requerimento (num_requerimento, data_ref_requerimento, data_requerimento) VALUES "
                   "(1234, '202402', ?)", {QDateTime(QDate(2024, 2, 5), QTime(9, 0))});
    }
    // The amount comes in ten-thousandths, so the default 500000 is stored as 50.0. Without a code
    // the column gets a null string, which makes the trigger draw a number; a given code is kept.
    // Passing a connection writes the slip from another session.
    void guia(int indice, const QVariant &codigo = {}, qint64 valor = 500000, const QDateTime &venc = kVenc,
              db::Connection *c = nullptr)
    {
        (c ? *c : req()).exec("INSERT INTO espelho_conta (num_requerimento, data_ref_requerimento, tipo, indice, valor, "
                              "dt_venc, GuiaCodBarras) VALUES (1234, '202402', 5, ?, ?, ?, ?)",
                              {indice, double(valor) / 10000, venc, codigo.isValid() ? codigo : QVariant(QString())});
    }
    QString codigo(int indice)
    {
        return req().scalar("SELECT GuiaCodBarras FROM espelho_conta WHERE num_requerimento = 1234 AND indice = ?",
                            {indice}).toString();
    }
    // Rows come in key order, so when a number has been replaced r[0] is the older registration
    // and r[1] the newer one.
    db::Rows registros(int tipo, int indice, int numero)
    {
        return contas().query("SELECT * FROM GuiasComRegistro WHERE Tipo = ? AND Indice = ? AND Num_guia = ? "
                              "ORDER BY CodGuiasComRegistro",
                              {tipo, indice, numero});
    }
    // The last number drawn; 41 means that no trigger has drawn one since SetUp.
    qint64 contador() { return contas().scalar("SELECT sequencial FROM sequencial_contas").toLongLong(); }
};

TEST_F(Gatilhos, SettingDecidesWhetherTheTriggersExist)
{
    EXPECT_TRUE(ExistemTriggersSeqContaContas(contas()));
    EXPECT_TRUE(ExistemTriggersSeqContaReq(req()));
    AjustaTriggersSeqConta(contas(), req()); // again: nothing to do
    // With true as third argument the triggers are made anew, and they must still be there
    // afterwards.
    AjustaTriggersSeqConta(contas(), req(), true);
    EXPECT_TRUE(ExistemTriggersSeqContaReq(req()));
    // The value must be exactly "S": an empty one and a lowercase "s" count as off. The first pass
    // removes the triggers, and the next two check that these values don't bring them back.
    for (const char *valor : {"N", "", "s"}) {
        LeGrava_ControleTelas(true, estado().Sistema_Contas, "CONTROLE", 27, valor);
        AjustaTriggersSeqConta(contas(), req());
        EXPECT_FALSE(contas().triggerExists("TGR_SEQCONTA_ESPELHO_CONTA_2")) << valor;
        EXPECT_FALSE(req().triggerExists("TGR_SEQCONTA_ESPELHO_CONTA_REQ")) << valor;
        EXPECT_FALSE(req().triggerExists("TGR_SEQCONTA_ESPELHO_CONTA_REQ_2")) << valor;
    }
}

TEST_F(Gatilhos, UpgradeLeavesOtherRequestDatabasesAndRecreatesOnlyWhenOn)
{
    // A request database of another name (a month-closing copy) is never touched.
    schema::criaBancoAvulso(params, schema::Banco::Requerim, "REQ122025");
    auto copia = outraConexao("REQ122025", "CONTAS");
    AjustaTriggersSeqConta(contas(), *copia);
    EXPECT_FALSE(copia->triggerExists("TGR_SEQCONTA_ESPELHO_CONTA_REQ"));
    // Created directly, so that the last call of this test finds triggers in the copy which it has
    // to leave in place.
    CriaTriggersSeqContaReq(*copia, "CONTAS");

    LeGrava_ControleTelas(true, estado().Sistema_Contas, "CONTROLE", 27, "N");
    // The flag for re-creating also holds back the removal: with "N" stored, the same call without
    // it would drop the triggers, as the last call of this test does.
    AjustaTriggersSeqConta(contas(), req(), true); // re-creating with the setting off changes nothing
    EXPECT_TRUE(ExistemTriggersSeqContaContas(contas()));
    EXPECT_TRUE(ExistemTriggersSeqContaReq(req()));

    // An older generation goes with the current one.
    if (rqtest::usaPostgres()) {
        // PostgreSQL needs a function for a trigger to call, so one that does nothing comes first;
        // the other branch writes the body inline.
        contas().exec("CREATE FUNCTION " + contas().tableName({}, "rq_antigo") +
                      "() RETURNS trigger LANGUAGE plpgsql AS $f$ BEGIN RETURN NULL; END $f$");
        contas().exec("CREATE TRIGGER TGR_SEQCONTA_CONTAARRASTE AFTER UPDATE ON " +
                      contas().tableName({}, "contaarraste") + " FOR EACH ROW EXECUTE FUNCTION " +
                      contas().tableName({}, "rq_antigo") + "()");
    } else {
        contas().exec("CREATE TRIGGER TGR_SEQCONTA_CONTAARRASTE AFTER UPDATE ON contaarraste BEGIN SELECT 1; END");
    }
    // Without the third argument the stored "N" takes effect: the accounts database loses its
    // current triggers and the one with the old name, while the copy passed as request database
    // keeps its own.
    AjustaTriggersSeqConta(contas(), *copia);
    EXPECT_FALSE(contas().triggerExists("TGR_SEQCONTA_CONTAARRASTE"));
    EXPECT_FALSE(contas().triggerExists("TGR_SEQCONTA_ESPELHO_CONTA_2"));
    EXPECT_TRUE(ExistemTriggersSeqContaReq(*copia));
}

TEST_F(Gatilhos, NewRequestSlipDrawsTheNextNumberAndIsQueued)
{
    guia(1);
    EXPECT_EQ(codigo(1), "0000420124"); // counter 42, month 01 and year 24 of the counter
    EXPECT_EQ(contador(), 42);
    const db::Rows r = registros(5, 1, 1234);
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].text("GuiaCodBarras"), "0000420124");
    // The registration carries the reference month of the slip, although the number carries the
    // counter's.
    EXPECT_EQ(r[0].text("Data_ref"), "202402");
    // TipoEnvio 1 with file number 0 is a registration still waiting to be sent. The tests below
    // make it a sent one by giving it a nonzero file number, and TipoEnvio 2 then marks it for
    // cancellation.
    EXPECT_EQ(r[0].integer("TipoEnvio"), 1);
    EXPECT_EQ(r[0].integer("NumArqGuiasComRegistro"), 0);
    EXPECT_EQ(r[0].dateTime("DataEmissao"), QDateTime(QDate(2024, 2, 5), QTime(9, 0))); // the request's date
    EXPECT_EQ(r[0].dateTime("DataVencimento"), kVenc);
    EXPECT_NEAR(r[0].value("ValorGuia").toDouble(), 50.0, 1e-9);
}

TEST_F(Gatilhos, IssueDateNeverAfterTheDueDate)
{
    // Due on 1 February, before the request's own date of 5 February, so the earlier due date is
    // taken as the issue date.
    const QDateTime cedo(QDate(2024, 2, 1), QTime(0, 0));
    guia(1, {}, 500000, cedo);
    EXPECT_EQ(registros(5, 1, 1234)[0].dateTime("DataEmissao"), cedo);
    // A request without its row: the due date.
    req().exec("INSERT INTO espelho_conta (num_requerimento, data_ref_requerimento, tipo, indice, valor, dt_venc) "
               "VALUES (999, '202402', 5, 1, 10, ?)", {kVenc});
    EXPECT_EQ(registros(5, 1, 999)[0].dateTime("DataEmissao"), kVenc);
}

TEST_F(Gatilhos, SlipWrittenWithItsNumberKeepsIt)
{
    // A slip that brings its number draws none, so the counter stays at 41, but it is still queued
    // under that number.
    guia(1, QString("7777770124"));
    EXPECT_EQ(codigo(1), "7777770124");
    EXPECT_EQ(contador(), 41);
    const db::Rows r = registros(5, 1, 1234);
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].text("GuiaCodBarras"), "7777770124");
}

TEST_F(Gatilhos, UpdateRenewsOnlyWhenAmountOrDueDateChange)
{
    guia(1);
    // With a waiting registration in place, a change to another column must leave both the number
    // and the queue alone.
    req().exec("UPDATE espelho_conta SET situacao = 'B' WHERE num_requerimento = 1234");
    EXPECT_EQ(codigo(1), "0000420124");
    EXPECT_EQ(registros(5, 1, 1234).size(), 1);

    // The new amount draws 43. As number 42 was never sent, its registration gives way to the new
    // one instead of being marked for cancellation.
    req().exec("UPDATE espelho_conta SET valor = 55 WHERE num_requerimento = 1234");
    EXPECT_EQ(codigo(1), "0000430124");
    const db::Rows r = registros(5, 1, 1234);
    ASSERT_EQ(r.size(), 1); // the unsent registration is replaced
    EXPECT_EQ(r[0].text("GuiaCodBarras"), "0000430124");
    EXPECT_NEAR(r[0].value("ValorGuia").toDouble(), 55.0, 1e-9);
}

TEST_F(Gatilhos, SentNumberIsMarkedForCancellationWhenReplaced)
{
    guia(1);
    // Any nonzero file number will do here: it turns the waiting registration into a sent one.
    contas().exec("UPDATE GuiasComRegistro SET NumArqGuiasComRegistro = 3");
    // No waiting registration: any update renews.
    req().exec("UPDATE espelho_conta SET situacao = '0' WHERE num_requerimento = 1234");
    EXPECT_EQ(codigo(1), "0000430124");
    const db::Rows r = registros(5, 1, 1234);
    ASSERT_EQ(r.size(), 2);
    // A sent number can't just vanish from the queue, so its row stays and turns into a
    // cancellation, and the new number is queued as a second row.
    EXPECT_EQ(r[0].text("GuiaCodBarras"), "0000420124");
    EXPECT_EQ(r[0].integer("TipoEnvio"), 2);
    EXPECT_EQ(r[1].text("GuiaCodBarras"), "0000430124");
    EXPECT_EQ(r[1].integer("TipoEnvio"), 1);
    EXPECT_EQ(r[1].integer("NumArqGuiasComRegistro"), 0);
}

TEST_F(Gatilhos, ZeroedSlipIsNeitherRenumberedNorRegistered)
{
    guia(1);
    guia(2);
    // Slip 1 (number 42) is now sent and slip 2 (number 43) still waits, so the single UPDATE
    // below meets both cases.
    contas().exec("UPDATE GuiasComRegistro SET NumArqGuiasComRegistro = 3 WHERE GuiaCodBarras = '0000420124'");
    // The cancellation zeroes both slips: the sent one is to be cancelled at
    // the bank, the waiting one never goes out, and nothing of R$ 0,00 is queued.
    req().exec("UPDATE espelho_conta SET valor = 0 WHERE num_requerimento = 1234");
    EXPECT_EQ(codigo(1), "0000420124");
    EXPECT_EQ(codigo(2), "0000430124");
    EXPECT_EQ(contador(), 43);
    const db::Rows r = registros(5, 1, 1234);
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].integer("TipoEnvio"), 2);
    EXPECT_TRUE(registros(5, 2, 1234).isEmpty());

    // The same rule on the accounts side: this bill has its number but no registration, and
    // zeroing it must neither draw a number nor write to the queue or its history.
    contas().exec("INSERT INTO espelho_conta (cod_ligacao, data_ref, tipo_conta, indice_conta, valor_conta, dt_emissao, "
                  "dt_venc, GuiaCodBarras) VALUES (10, '202401', 0, 0, 50, ?, ?, '0000100124')",
                  {kVenc, kVenc});
    contas().exec("UPDATE espelho_conta SET valor_conta = 0 WHERE cod_ligacao = 10");
    EXPECT_EQ(contador(), 43);
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM GuiasComRegistro WHERE ValorGuia = 0").toInt(), 0);
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM GUIASCOMREGISTRO_HIST").toInt(), 0);
}

TEST_F(Gatilhos, EveryRowOfOneStatementIsNumbered)
{
    {
        db::Transaction t(req());
        // True switches the trigger off. Both slips go in with their made-up codes, with no
        // registration and with the counter still at 41; the commit ends the switch before the
        // UPDATE below.
        Habilita_TriggerSeqConta(SeqContaEspelhoContaReq, true);
        guia(1, QString("A"));
        guia(2, QString("B"));
        t.commit();
    }
    // One statement changes two rows, and each must draw its own number, taking the counter from
    // 41 to 43. A trigger that handled one row per statement would leave a slip with its old code.
    req().exec("UPDATE espelho_conta SET valor = 60 WHERE num_requerimento = 1234");
    EXPECT_EQ(contador(), 43);
    EXPECT_NE(codigo(1), codigo(2));
    EXPECT_EQ(registros(5, 1, 1234).size(), 1);
    EXPECT_EQ(registros(5, 2, 1234).size(), 1);
}

TEST_F(Gatilhos, SwitchLastsForTheCallersTransactionOnly)
{
    {
        db::Transaction t(req());
        Habilita_TriggerSeqConta(SeqContaEspelhoContaReq, true);
        EXPECT_TRUE(TriggerSeqContaDesligado(req(), SeqContaEspelhoContaReq));
        guia(1);
        t.commit(); // committed without switching on again
    }
    // Written while the trigger was off, the slip stays without a number, and ending the
    // transaction doesn't number it afterwards.
    EXPECT_EQ(codigo(1), "");
    EXPECT_EQ(contador(), 41);
    EXPECT_FALSE(TriggerSeqContaDesligado(req(), SeqContaEspelhoContaReq));
    guia(2);
    EXPECT_EQ(codigo(2), "0000420124");
    {
        db::Transaction t(req());
        Habilita_TriggerSeqConta(SeqContaEspelhoContaReq, true);
        guia(3);
        Habilita_TriggerSeqConta(SeqContaEspelhoContaReq, false);
        // The trigger is on again, so this slip draws 43, but leaving the block without a commit
        // undoes the draw along with the slips. That is why slip 5 below gets 43 and not 44.
        guia(4);
    } // rolled back
    guia(5);
    EXPECT_EQ(codigo(5), "0000430124");
    // Another workstation keeps its triggers while this one has them off.
    auto outra = outraConexao("REQUERIM", "CONTAS");
    if (rqtest::usaPostgres()) {
        db::Transaction t(req());
        Habilita_TriggerSeqConta(SeqContaEspelhoContaReq, true);
        // Written from the second connection while the first still has its trigger off in an open
        // transaction; it must be numbered all the same.
        guia(6, {}, 500000, kVenc, outra.get());
        t.commit();
        EXPECT_EQ(codigo(6), "0000440124");
    }
}

TEST_F(Gatilhos, SwitchOutsideATransactionIsRefusedAndInertWithoutTheSetting)
{
    caixa::Roteiro r;
    // A scripted answer for the message box that the refusal shows; quantas() then counts the
    // boxes.
    r.responde(caixa::Cancel);
    Habilita_TriggerSeqConta(SeqContaEspelhoContaReq, true);
    EXPECT_EQ(r.quantas(), 1);
    // The refused switch had no effect, so the slip is numbered as usual.
    guia(1);
    EXPECT_EQ(codigo(1), "0000420124");
    r.limpa();
    // With the in-memory flag off the switch does nothing for tables 0 to 4: no box appears, even
    // though no transaction is open.
    estado().TriggerSeqConta = "N";
    for (int tabela : {0, 1, 2, 3, 4})
        Habilita_TriggerSeqConta(tabela, true);
    EXPECT_EQ(r.quantas(), 0);
}

TEST_F(Gatilhos, ExhaustedOrMissingCounterFailsTheWrite)
{
    // The number has six digits for the counter, so 999999 is the last value that fits. The next
    // write must fail and leave the counter where it is.
    contas().exec("UPDATE sequencial_contas SET sequencial = 999999");
    EXPECT_THROW(guia(1), db::Error);
    EXPECT_EQ(contador(), 999999);
    contas().exec("DELETE FROM sequencial_contas");
    EXPECT_THROW(guia(1), db::Error);
    // An error in the trigger takes the INSERT down with it, so neither attempt leaves a slip
    // without a number.
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM espelho_conta").toInt(), 0);
}

TEST_F(Gatilhos, BillTriggerFollowsItsRegistrations)
{
    contas().exec("INSERT INTO espelho_conta (cod_ligacao, data_ref, tipo_conta, indice_conta, valor_conta, dt_emissao, "
                  "dt_venc, GuiaCodBarras) VALUES (10, '202401', 0, 0, 50, ?, ?, '0000100124')",
                  {QDateTime(QDate(2024, 3, 20), QTime(0, 0)), kVenc});
    // A waiting registration with the bill's own number, written by hand, so that the first UPDATE
    // finds it and renews nothing.
    contas().exec("INSERT INTO GuiasComRegistro (Tipo, Indice, Num_guia, Data_ref, NumArqGuiasComRegistro, TipoEnvio, "
                  "DataEmissao, DataVencimento, ValorGuia, GuiaCodBarras) VALUES (0, 0, 10, '202401', 0, 1, ?, ?, 50, "
                  "'0000100124')",
                  {kVenc, kVenc});
    contas().exec("UPDATE espelho_conta SET situacao = '1' WHERE cod_ligacao = 10");
    EXPECT_EQ(registros(0, 0, 10).size(), 1);
    EXPECT_EQ(contador(), 41);

    // Marked as sent, the bill has no waiting registration left, so even the change of situacao
    // below draws number 42.
    contas().exec("UPDATE GuiasComRegistro SET NumArqGuiasComRegistro = 3");
    contas().exec("UPDATE espelho_conta SET situacao = '0' WHERE cod_ligacao = 10");
    EXPECT_EQ(contas().scalar("SELECT GuiaCodBarras FROM espelho_conta WHERE cod_ligacao = 10").toString(), "0000420124");
    const db::Rows r = registros(0, 0, 10);
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[0].integer("TipoEnvio"), 2);
    EXPECT_EQ(r[1].text("GuiaCodBarras"), "0000420124");
    EXPECT_EQ(r[1].integer("TipoEnvio"), 1);
    EXPECT_EQ(r[1].dateTime("DataEmissao"), kVenc); // issued after its due date
    // Renumbering a bill also writes a history row, which holds the new number and not the one it
    // replaced.
    const db::Rows h = contas().query("SELECT * FROM GUIASCOMREGISTRO_HIST");
    ASSERT_EQ(h.size(), 1);
    EXPECT_EQ(h[0].text("GuiaCodBarras"), "0000420124");
    EXPECT_EQ(h[0].integer("Num_guia"), 10);

    // An amount change renumbers again, while the first waiting
    // registration (never sent) keeps its state.
    contas().exec("UPDATE espelho_conta SET valor_conta = 55 WHERE cod_ligacao = 10");
    const db::Rows r2 = registros(0, 0, 10);
    // Request slips have their waiting registration replaced, but here number 42 stays queued: the
    // rows are the cancelled 0000100124, then 42, then 43.
    ASSERT_EQ(r2.size(), 3);
    EXPECT_EQ(r2[1].integer("TipoEnvio"), 1);
    EXPECT_EQ(r2[2].text("GuiaCodBarras"), "0000430124");
}

TEST_F(Gatilhos, ActiveDebtAndCarriedOverGuidesUseTheirKindAndIndex)
{
    contas().exec("INSERT INTO da_espelho_conta (cod_ligacao, data_proc, TipoCta, Indice, valor, dt_venc) "
                  "VALUES (20, '202312', 4, 2, 30, ?)", {kVenc});
    contas().exec("INSERT INTO contaarraste (cod_ligacao, data_proc, tipo, indice, vr_contaarraste, dt_venc) "
                  "VALUES (30, '202311', 1, 3, 40, ?)", {kVenc});
    // The two INSERTs drew no number. These updates draw one each, 42 for the active debt and 43
    // for the carried-over bill.
    contas().exec("UPDATE da_espelho_conta SET valor = 31");
    contas().exec("UPDATE contaarraste SET vr_contaarraste = 41");
    ASSERT_EQ(registros(4, 2, 20).size(), 1);
    EXPECT_EQ(registros(4, 2, 20)[0].text("Data_ref"), "202312");
    ASSERT_EQ(registros(1, 3, 30).size(), 1);
    EXPECT_EQ(contas().scalar("SELECT GuiaCodBarras FROM contaarraste").toString(), "0000430124");
    // Switched off on the accounts connection for its transaction.
    db::Transaction t(contas());
    // This table lives in the accounts database, so the switch needs a transaction on that
    // connection, not on the request one. Without it the UPDATE would take the counter to 44.
    Habilita_TriggerSeqConta(SeqContaDAEspelhoConta, true);
    contas().exec("UPDATE da_espelho_conta SET valor = 32");
    t.commit();
    EXPECT_EQ(contador(), 43);
}

} // namespace
