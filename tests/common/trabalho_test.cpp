/*
 * Covers the work tables, table locks and operator views that keep workstations apart. The fixture
 * fixes the machine serial and the clock, so generated names can be compared in full and two calls
 * fall in the same second. Tests create an object, inspect it through the catalog or by counting
 * rows, then drop it through the same routine with its create flag off. The routines under test
 * take their connection from the shared state, which is how one test plays a second workstation.
 */
#include "common/caixa.h"
#include "common/trabalho.h"
#include "harness/fixture.h"

using namespace rqtest;
using rq::estado;

class Trabalho : public BancoTeste {
protected:
    void SetUp() override
    {
        BancoTeste::SetUp();
        // A negative serial, since the names must carry its digits without the sign, which an
        // unquoted table name could not hold.
        rq::teste::defineSerial(-123456789);
        rq::teste::defineRelogio([] { return QDateTime(QDate(2024, 1, 5), QTime(13, 45, 7)); });
    }
    void TearDown() override
    {
        // Both substitutes live outside the fixture and would reach later tests if they were left
        // set.
        rq::teste::defineSerial(std::nullopt);
        rq::teste::defineRelogio({});
        BancoTeste::TearDown();
    }
    // Column names of a table, in order.
    QStringList colunas(db::Connection &c, const QString &tabela)
    {
        db::Rows r = c.backend() == db::Backend::SQLite
                         ? c.query("SELECT name FROM pragma_table_info(?) ORDER BY cid", {tabela})
                         : c.query("SELECT column_name FROM information_schema.columns WHERE table_schema = ? AND "
                                   "table_name = lower(?) ORDER BY ordinal_position",
                                   {c.params().pgSchema(c.ownDb()), tabela});
        QStringList out;
        for (const db::Row &l : r)
            out << l.at(0).toString().toLower();
        return out;
    }
    // Columns that head an index of a table, other than its key.
    QStringList indexados(db::Connection &c, const QString &tabela)
    {
        db::Rows r = c.backend() == db::Backend::SQLite
                         ? c.query("SELECT ii.name FROM pragma_index_list(?) il, pragma_index_info(il.name) ii "
                                   "WHERE il.origin = 'c' AND ii.seqno = 0",
                                   {tabela})
                         : c.query("SELECT a.attname FROM pg_index x JOIN pg_class t ON t.oid = x.indrelid "
                                   "JOIN pg_namespace n ON n.oid = t.relnamespace "
                                   "JOIN pg_attribute a ON a.attrelid = t.oid AND a.attnum = x.indkey[0] "
                                   "WHERE n.nspname = ? AND t.relname = lower(?) AND NOT x.indisprimary",
                                   {c.params().pgSchema(c.ownDb()), tabela});
        QStringList out;
        for (const db::Row &l : r)
            out << l.at(0).toString().toLower();
        out.sort();
        return out;
    }
    // Five requests chosen so that month and situation each exclude some: number 4 falls in a
    // wanted month but has situation 5, and number 3 is older than the others.
    void garanteRequerimento()
    {
        if (!req().tableExists("requerimento"))
            req().exec("CREATE TABLE requerimento (num_requerimento INTEGER, data_ref_requerimento VARCHAR(6), situacao SMALLINT)");
        const struct { int num; const char *ref; int sit; } linhas[] = {
            {1, "202402", 0}, {2, "202401", 3}, {3, "202312", 1}, {4, "202402", 5}, {5, "202402", 96}};
        for (const auto &l : linhas)
            req().exec("INSERT INTO requerimento (num_requerimento, data_ref_requerimento, situacao) VALUES (?, ?, ?)",
                       {l.num, l.ref, l.sit});
    }
};

TEST_F(Trabalho, PerWorkstationTablesCarryTheMachineTagAndMomentAndTheirLayout)
{
    const QString req1 = rq::Trata_TabelaTemp(false, true, " 2 ");
    // The argument is trimmed and put before the moment: 2, then 05012024, then 134507.
    EXPECT_EQ(req1, "TEMPORARIOREQ_123456789_205012024134507");
    const QString cc = rq::Trata_TabelaTemp(true, true, "");
    EXPECT_EQ(cc, "TEMPORARIOCC_123456789_05012024134507");

    const QStringList r = colunas(req(), req1), c = colunas(contas(), cc);
    EXPECT_EQ(r.mid(0, 3), QStringList({"indice", "campo01", "campo02"}));
    // The two layouts differ after valor25: here campo13 to campo20 come before the memos, while
    // the other table goes straight to the memos and then campo12.
    EXPECT_EQ(r.mid(r.indexOf("valor25"), 12),
              QStringList({"valor25", "campo13", "campo14", "campo15", "campo16", "campo17", "campo18", "campo19",
                           "campo20", "memo06", "memo07", "imgimage1"}));
    EXPECT_FALSE(r.contains("campo12"));
    EXPECT_FALSE(r.contains("campo21"));
    EXPECT_EQ(c.mid(c.indexOf("valor25"), 4), QStringList({"valor25", "memo06", "memo07", "campo12"}));
    EXPECT_EQ(c.mid(c.indexOf("campo21"), 2), QStringList({"campo21", "imgimage1"}));

    EXPECT_EQ(indexados(req(), req1), QStringList({"campo01"}));
    EXPECT_EQ(indexados(contas(), cc), QStringList({"campo01", "valor06"}));

    // The key holds.
    req().exec("INSERT INTO " + req1 + " (indice, campo13) VALUES ('1', 'x')");
    // The repeated indice must be refused by the table itself.
    EXPECT_THROW(req().exec("INSERT INTO " + req1 + " (indice) VALUES ('1')"), db::Error);
    EXPECT_EQ(req().scalar("SELECT campo14 FROM " + req1).toString(), ""); // default ''

    // Opened twice in one second on one workstation (two windows, or two
    // instances of the program): each gets a table of its own, and one
    // closing leaves the other's.
    const QString req2 = rq::Trata_TabelaTemp(false, true, "2");
    EXPECT_EQ(req2, req1 + "_2");
    EXPECT_EQ(rq::Trata_TabelaTemp(false, true, "2"), req1 + "_3");
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM " + req2).toInt(), 0);
    // With the second flag false the third argument is the name of the table to drop, and the
    // result is empty. The first flag picks the database: true for contas(), false for req().
    EXPECT_EQ(rq::Trata_TabelaTemp(false, false, req1), "");
    EXPECT_FALSE(req().tableExists(req1));
    EXPECT_TRUE(req().tableExists(req2));
    rq::Trata_TabelaTemp(false, false, req2);
    rq::Trata_TabelaTemp(false, false, req1 + "_3");
    rq::Trata_TabelaTemp(true, false, "ControleTelas"); // never a table of the system
    EXPECT_TRUE(contas().tableExists("ControleTelas"));
}

TEST_F(Trabalho, ACopyTakesTheTemplatesColumnsAndOneRow)
{
    // Two rows in the template, so that a count of one in the copy proves the limit.
    for (const char *i : {"1", "2"})
        req().exec("INSERT INTO TemporarioReq4 (indice, campo01) VALUES (?, 'x')", {QString(i)});
    const QString copia = rq::Cria_TabelaTempCopia(true, true, 4, "");
    // The first flag is true for req() here, the reverse of Trata_TabelaTemp. The name carries the
    // time but not the date.
    EXPECT_EQ(copia, "TEMPORARIOREQ_123456789_134507");
    EXPECT_EQ(colunas(req(), copia), colunas(req(), "TemporarioReq4"));
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM " + copia).toInt(), 1);
    // A second copy in the same second is a table of its own.
    const QString outra = rq::Cria_TabelaTempCopia(true, true, 4, "");
    EXPECT_EQ(outra, copia + "_2");
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM " + outra).toInt(), 1);
    rq::Cria_TabelaTempCopia(true, false, 4, outra);
    EXPECT_EQ(rq::Cria_TabelaTempCopia(true, false, 4, copia), "");
    EXPECT_FALSE(req().tableExists(copia));
}

TEST_F(Trabalho, TheSharedTableLockKeepsASecondWorkstationOutEvenWhenEmpty)
{
    // None of these three calls may throw or leave a lock behind, or the checks below would prove
    // nothing.
    rq::Bloqueia_TabelaTemp(12);        // nothing
    rq::Bloqueia_TabelaTemp(13, "  ");  // nothing
    rq::Bloqueia_TabelaTemp(4);         // outside a transaction: passes at once
    auto outra = outraConexao("REQUERIM", "CONTAS", "ESTACAO2");
    // The lock lasts as long as this transaction, which stays open while the second workstation
    // tries.
    db::Transaction t(req());
    rq::Bloqueia_TabelaTemp(4);
    // The second workstation, with the same routine.
    std::swap(estado().Conexao_Requerimento, outra);
    bool bloqueado = false;
    try {
        db::Transaction t2(*estado().Conexao_Requerimento);
        rq::Bloqueia_TabelaTemp(4);
    } catch (const db::Error &e) {
        // Only an error of the lock kind counts; another failure leaves the flag false and fails
        // the test.
        bloqueado = e.kind() == db::ErrorKind::Lock;
    }
    // Swapped back before the checks, so that the last call runs on the first connection again.
    std::swap(estado().Conexao_Requerimento, outra);
    EXPECT_TRUE(bloqueado);
    EXPECT_THROW(rq::Bloqueia_TabelaTemp(14, "NaoExiste"), db::Error);
}

TEST_F(Trabalho, TheOperatorsViewListsOpenRequestsOfTheTwoMonths)
{
    garanteRequerimento();
    const QString v = rq::Cria_ViewRequerimento(true, QString::fromUtf8("JOSÉ D'AVILA"), "202402");
    // The operator's name loses case, accent, apostrophe and blank before it becomes part of the
    // view's name.
    EXPECT_EQ(v, "reqview_josedavila_123456789");
    // The month given and the one before it: 3 is too old and 4 is excluded by its situation.
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM " + v).toInt(), 3); // 1, 2, 5
    // Left over from an earlier month: made again for this one.
    EXPECT_EQ(rq::Cria_ViewRequerimento(true, QString::fromUtf8("JOSÉ D'AVILA"), "202401"), v);
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM " + v).toInt(), 2); // 2, 3
    EXPECT_EQ(rq::Cria_ViewRequerimento(true, "Ana", ""), "reqview_ana_123456789");
    // Without a month only the situation filters, so just number 4 is missing.
    EXPECT_EQ(req().scalar("SELECT COUNT(*) FROM reqview_ana_123456789").toInt(), 4);

    // The same operator on another workstation has a view of its own.
    rq::teste::defineSerial(42);
    const QString v2 = rq::Cria_ViewRequerimento(true, QString::fromUtf8("JOSÉ D'AVILA"), "202402");
    // Dropping works out the name from the operator and the current serial, so it reaches the view
    // of serial 42 and leaves the first one alone.
    EXPECT_EQ(rq::Cria_ViewRequerimento(false, QString::fromUtf8("JOSÉ D'AVILA"), ""), "");
    EXPECT_FALSE(req().viewExists(v2));
    EXPECT_TRUE(req().viewExists(v));

    caixa::Roteiro roteiro;
    EXPECT_EQ(rq::Cria_ViewRequerimento(false, "Ninguem", ""), ""); // not there: silent
    EXPECT_EQ(rq::Cria_ViewRequerimento(true, "Ana", "2024'2"), "");
    // One message for both calls: the malformed month is reported, the missing view is not.
    EXPECT_EQ(roteiro.quantas(), 1);
    // With the connection closed the routine must still return an empty name instead of letting an
    // error out.
    estado().Conexao_Requerimento->close();
    EXPECT_EQ(rq::Cria_ViewRequerimento(true, "Ana", "202402"), "");
}
