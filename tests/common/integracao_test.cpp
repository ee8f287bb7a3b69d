/*
 * Tests the copying of guides to a separate integration database, and the update of the guide's
 * own row that sets off the slip triggers. Registra_GuiaIntegracao does both: it inserts or
 * updates a row in IntegracaoQvnST, and it finds the original slip from the parts of the key and
 * touches it, so that the trigger numbers and queues it. Both depend on shared state in estado():
 * ParamControle019 names the integration database and TriggerSeqConta says whether registered
 * slips are on. The tests of the touch clear ParamControle019, which stops the recording but not
 * the touch. Recording needs Abre_ConexaoIntegracao to have succeeded first.
 */
#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/gatilhos.h"
#include "common/integracao.h"
#include "schema/esquema.h"
#include "harness/fixture.h"

#include <tuple>

using namespace rq;

namespace {

class Integracao : public rqtest::BancoTeste {
protected:
    void SetUp() override
    {
        BancoTeste::SetUp();
        schema::criaBancoAvulso(params, schema::Banco::Integracao, "INTEGRA");
        // The database name sits in a field 30 characters wide: INTEGRA and 23 spaces, with the X
        // after it. The X must not end up in the name.
        estado().ParamControle019 = QString("INTEGRA").leftJustified(30, ' ') + "X";
    }
    void TearDown() override
    {
        // The connection outlives a single call, so it is closed before the base class tears its
        // databases down.
        Fecha_ConexaoIntegracao();
        BancoTeste::TearDown();
    }
    // Sorted by guide number, not by order of insertion, which matters once a test has more than
    // one row.
    db::Rows linhas() { return Conexao_Integracao()->query("SELECT * FROM IntegracaoQvnST ORDER BY numguia"); }
};

TEST(NumeroGuiaIntegracao, ShortNumberByMode)
{
    // Shortening drops the two digits before the last two, the century of the year: 50101234022024
    // becomes 501012340224. The mode and the first digit, the kind, decide together: J shortens
    // kind 4 but not 3, A shortens 3 but not 4, D shortens both but not 5, and N leaves the number
    // whole.
    const struct { const char *guia; const char *modo; const char *esperado; } casos[] = {
        {"50101234022024", "N", "50101234022024"}, {"50101234022024", "S", "501012340224"},
        {"40101234022024", "J", "401012340224"},   {"30101234022024", "J", "30101234022024"},
        {"30101234022024", "A", "301012340224"},   {"40101234022024", "A", "40101234022024"},
        {"30101234022024", "D", "301012340224"},   {"40101234022024", "D", "401012340224"},
        {"50101234022024", "D", "50101234022024"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(NumeroGuiaIntegracao(c.guia, c.modo), QString(c.esperado)) << c.guia << " " << c.modo;
}

TEST_F(Integracao, OpeningCreatesMissingTablesAndToleratesAMissingDatabase)
{
    ASSERT_TRUE(Abre_ConexaoIntegracao());
    // Both tables are dropped so that the second opening has to create them again.
    Conexao_Integracao()->exec("DROP TABLE " + Conexao_Integracao()->tableName({}, "IntegracaoQvnST"));
    Conexao_Integracao()->exec("DROP TABLE " + Conexao_Integracao()->tableName({}, "IntegracaoQvnCP"));
    EXPECT_TRUE(Falta_TabelaIntegracaoST());
    ASSERT_TRUE(Abre_ConexaoIntegracao());
    EXPECT_FALSE(Falta_TabelaIntegracaoST());
    EXPECT_FALSE(Falta_TabelaIntegracaoCP());

    caixa::Roteiro r;
    // No such database exists. Opening must report it through its result alone, with no message
    // box.
    estado().ParamControle019 = QString("NAOEXISTE").leftJustified(30, ' ');
    EXPECT_FALSE(Abre_ConexaoIntegracao());
    EXPECT_EQ(r.quantas(), 0);
    // The first registration reports the closed connection.
    r.responde(caixa::Cancel);
    Registra_GuiaIntegracao(10, "FULANO", "00010000102024", "10/03/2024", db::Dinheiro::deInteiro(5));
    EXPECT_EQ(r.quantas(), 1);
}

TEST_F(Integracao, GuideIsRecordedOnceThenUpdated)
{
    ASSERT_TRUE(Abre_ConexaoIntegracao());
    estado().TriggerSeqConta = "N";
    // 505000 ten-thousandths are 50.50. The blank name is there to show that "-" is stored in its
    // place.
    Registra_GuiaIntegracao(10, "  ", "50101234022024", "10/03/2024", db::Dinheiro::deDecimos4(505000));
    db::Rows l = linhas();
    ASSERT_EQ(l.size(), 1);
    // The column is read as a double, which holds a whole number of 14 digits exactly.
    EXPECT_EQ(qint64(l[0].value("numguia").toDouble()), 50101234022024LL);
    EXPECT_EQ(l[0].text("Nome"), "-");
    EXPECT_EQ(l[0].integer("Cod_ligacao"), 10);
    EXPECT_EQ(l[0].dateTime("dataVencimento").date(), QDate(2024, 3, 10));
    EXPECT_EQ(db::Dinheiro::deVariant(l[0].value("ValorConta")), db::Dinheiro::deDecimos4(505000));
    // A new row gets today's date as payment date although nothing is paid yet: the paid amount is
    // zero and the situation "0".
    EXPECT_EQ(l[0].dateTime("DataPagto").date(), QDate::currentDate());
    EXPECT_EQ(db::Dinheiro::deVariant(l[0].value("valorPago")), db::Dinheiro());
    EXPECT_EQ(l[0].text("Situacao"), "0");

    // An old date that the second call would visibly overwrite if it wrote the payment date again.
    Conexao_Integracao()->exec("UPDATE IntegracaoQvnST SET DataPagto = ?", {QDate(2020, 1, 1)});
    // The same key finds the existing row, and just the due date and the amount change; the other
    // name and connection code are ignored. The due date is in ISO form this time, so both forms
    // must be understood.
    Registra_GuiaIntegracao(99, "OUTRO", "50101234022024", "2024-04-15", db::Dinheiro::deInteiro(60));
    l = linhas();
    ASSERT_EQ(l.size(), 1);
    EXPECT_EQ(l[0].text("Nome"), "-");
    EXPECT_EQ(l[0].integer("Cod_ligacao"), 10);
    EXPECT_EQ(l[0].dateTime("DataPagto").date(), QDate(2020, 1, 1));
    EXPECT_EQ(l[0].dateTime("dataVencimento").date(), QDate(2024, 4, 15));
    EXPECT_EQ(db::Dinheiro::deVariant(l[0].value("ValorConta")), db::Dinheiro::deInteiro(60));

    // With the registered slip on, the century of the key is dropped; a
    // number of 12 characters has no key but is still recorded.
    estado().TriggerSeqConta = "S";
    // The key is now stored as 501012340224, which doesn't match the 14-digit row from before, so
    // the same guide gets a second row.
    Registra_GuiaIntegracao(11, "B", "50101234022024", "10/03/2024", db::Dinheiro::deInteiro(1));
    Registra_GuiaIntegracao(12, "C", "123456789012", "10/03/2024", db::Dinheiro::deInteiro(1));
    l = linhas();
    ASSERT_EQ(l.size(), 3);
    EXPECT_EQ(qint64(l[1].value("numguia").toDouble()), 501012340224LL);
    // 123456789012 loses the 90 before its last two digits and becomes 1234567812, which sorts
    // first.
    EXPECT_EQ(qint64(l[0].value("numguia").toDouble()), 1234567812LL); // 12 characters, shortened as well
}

TEST_F(Integracao, MonthClosingCopyOrUnsetIntegrationRecordsNothing)
{
    ASSERT_TRUE(Abre_ConexaoIntegracao());
    // With a request database other than REQUERIM nothing is recorded, even though the integration
    // connection is open.
    estado().NomeBancodeDados_Requerimento = "REQ122025";
    Registra_GuiaIntegracao(10, "A", "50101234022024", "10/03/2024", db::Dinheiro::deInteiro(1));
    estado().NomeBancodeDados_Requerimento = "REQUERIM";
    // Back on the normal request database, the cleared parameter alone must be enough to stop the
    // recording.
    estado().ParamControle019.clear();
    Registra_GuiaIntegracao(10, "A", "50101234022024", "10/03/2024", db::Dinheiro::deInteiro(1));
    EXPECT_EQ(linhas().size(), 0);
}

TEST_F(Integracao, TouchRunsTheSlipTriggers)
{
    estado().TriggerSeqConta = "S";
    LeGrava_ControleTelas(true, estado().Sistema_Contas, "CONTROLE", 27, "S");
    contas().exec("DELETE FROM sequencial_contas");
    // From 0 the first number drawn is 1, which with month 02 and year 24 gives 0000010224.
    contas().exec("INSERT INTO sequencial_contas (sequencial, data_ref) VALUES (0, '202402')");
    AjustaTriggersSeqConta(contas(), req());
    {
        // The slip is written with the triggers off, as the request windows do.
        db::Transaction t(req());
        Habilita_TriggerSeqConta(SeqContaEspelhoContaReq, true);
        req().exec("INSERT INTO espelho_conta (num_requerimento, data_ref_requerimento, tipo, indice, valor, dt_venc) "
                   "VALUES (1234, '202402', 5, 1, 50, ?)", {QDateTime(QDate(2024, 3, 10), QTime(0, 0))});
        t.commit();
    }
    // Makes sure that the registration found below comes from the touch and not from the INSERT.
    ASSERT_EQ(contas().scalar("SELECT COUNT(*) FROM GuiasComRegistro").toInt(), 0);
    estado().ParamControle019.clear();
    // The key splits into kind 5, index 01, number 01234, month 02 and year 2024, which leads to
    // slip 1 of request 1234 in 202402. As it has no registration waiting, the touch alone gets it
    // numbered.
    Registra_GuiaIntegracao(0, "A", "50101234022024", "10/03/2024", db::Dinheiro::deInteiro(50));
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM GuiasComRegistro WHERE Num_guia = 1234 AND Tipo = 5 AND Indice = 1")
                  .toInt(), 1);
    EXPECT_EQ(req().scalar("SELECT GuiaCodBarras FROM espelho_conta").toString(), "0000010224");
}

TEST_F(Integracao, TouchOfEachKindReachesItsGuideTable)
{
    estado().TriggerSeqConta = "S";
    estado().ParamControle019.clear();
    LeGrava_ControleTelas(true, estado().Sistema_Contas, "CONTROLE", 27, "S");
    AjustaTriggersSeqConta(contas(), req());
    const QDateTime venc(QDate(2024, 3, 10), QTime(0, 0));
    contas().exec("INSERT INTO espelho_conta (cod_ligacao, data_ref, tipo_conta, indice_conta, valor_conta, dt_venc) "
                  "VALUES (10, '202401', 0, 0, 50, ?)", {venc});
    // Kind 0 occurs in two tables: with index 0 it is the bill in espelho_conta, with index 2 a
    // row of contaarraste. The touch has to choose by index as well as by kind.
    for (const auto &[cod, tipo, indice] : {std::tuple{20, 0, 2}, std::tuple{30, 1, 3}})
        contas().exec("INSERT INTO contaarraste (cod_ligacao, data_proc, tipo, indice, vr_contaarraste, dt_venc) "
                      "VALUES (?, '202311', ?, ?, 40, ?)", {cod, tipo, indice, venc});
    for (const auto &[cod, tipo, indice] : {std::tuple{40, 3, 1}, std::tuple{50, 4, 2}, std::tuple{60, 2, 1}})
        contas().exec("INSERT INTO da_espelho_conta (cod_ligacao, data_proc, TipoCta, Indice, valor, dt_venc) "
                      "VALUES (?, '202312', ?, ?, 30, ?)", {cod, tipo, indice, venc});
    // Key: kind, index (2), number (5), month, year; kind 2 has no touch.
    const struct { const char *chave; int tipo, indice, numero; const char *ref; int registros; } casos[] = {
        {"00000010012024", 0, 0, 10, "202401", 1}, {"00200020112023", 0, 2, 20, "202311", 1},
        {"10300030112023", 1, 3, 30, "202311", 1}, {"30100040122023", 3, 1, 40, "202312", 1},
        {"40200050122023", 4, 2, 50, "202312", 1}, {"20100060122023", 2, 1, 60, "202312", 0},
    };
    for (const auto &c : casos) {
        Registra_GuiaIntegracao(c.numero, "A", c.chave, "10/03/2024", db::Dinheiro::deInteiro(1));
        EXPECT_EQ(contas()
                      .scalar("SELECT COUNT(*) FROM GuiasComRegistro WHERE Tipo = ? AND Indice = ? AND Num_guia = ? "
                              "AND Data_ref = ?",
                              {c.tipo, c.indice, c.numero, QString(c.ref)})
                      .toInt(),
                  c.registros)
            << c.chave;
    }
    // Five of the six guides are queued, once each; a touch that reached a wrong row would raise
    // this total.
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM GuiasComRegistro").toInt(), 5);
}

TEST_F(Integracao, SaveOverBothDatabasesOnTheAccountsConnection)
{
    // The request windows may hold both databases in one transaction on the
    // accounts connection: the switch and the touch follow it.
    estado().TriggerSeqConta = "S";
    estado().ParamControle019.clear();
    LeGrava_ControleTelas(true, estado().Sistema_Contas, "CONTROLE", 27, "S");
    contas().exec("DELETE FROM sequencial_contas");
    contas().exec("INSERT INTO sequencial_contas (sequencial, data_ref) VALUES (0, '202402')");
    AjustaTriggersSeqConta(contas(), req());
    caixa::Roteiro r;
    // Answers kept ready in case a box appears, though the test expects none.
    r.responde(caixa::Cancel);
    r.responde(caixa::Cancel);
    // Both databases have a table called espelho_conta, so on the accounts connection the name
    // must be qualified with the request database.
    const QString espelho = contas().tableName(req().ownDb(), "espelho_conta");
    const QString insere = "INSERT INTO " + espelho +
                           " (num_requerimento, data_ref_requerimento, tipo, indice, valor, dt_venc) "
                           "VALUES (1234, '202402', 5, ?, 50, ?)";
    const QDateTime venc(QDate(2024, 3, 10), QTime(0, 0));
    {
        db::Transaction t(contas());
        // The switch is for a request table, but the open transaction is on the accounts
        // connection. It must accept that one instead of refusing with a box.
        Habilita_TriggerSeqConta(SeqContaEspelhoContaReq, true);
        contas().exec(insere, {1, venc});
        Habilita_TriggerSeqConta(SeqContaEspelhoContaReq, false);
        contas().exec(insere, {2, venc}); // numbered: 0000010224
        // With its registration marked as sent, slip 2 has none waiting, so the touch below has to
        // draw a new number.
        contas().exec("UPDATE GuiasComRegistro SET NumArqGuiasComRegistro = 3");
        // Index 02 in the key picks slip 2. Slip 1, written with the trigger off, must stay
        // without a number.
        Registra_GuiaIntegracao(0, "A", "50201234022024", "10/03/2024", db::Dinheiro::deInteiro(50));
        t.commit();
    }
    EXPECT_EQ(r.quantas(), 0) << r.textos().join(" | ").toStdString();
    EXPECT_EQ(req().scalar("SELECT GuiaCodBarras FROM espelho_conta WHERE indice = 1").toString(), "");
    // The sent number was replaced by the touch.
    EXPECT_EQ(req().scalar("SELECT GuiaCodBarras FROM espelho_conta WHERE indice = 2").toString(), "0000020224");
}

} // namespace
