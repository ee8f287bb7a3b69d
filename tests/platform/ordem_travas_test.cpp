/*
 * Runs short transactions against the fixture's database and checks which pairs of tables the
 * lock-order check reports, then tests the reader of statement text without a database. The record
 * of touched tables is state shared by the fixture's tests: statements fill it, and violacoes()
 * drains it into confereOrdem and turns each finding into "earlier > later". A scenario must
 * therefore end its transaction before calling violacoes(), and a second scenario in the same test
 * starts from an empty record.
 */
#include "harness/registro_travas.h"
#include "platform/db/reserva.h"
#include "platform/db/trava.h"
#include "harness/fixture.h"
#include "harness/ordem_travas.h"

using namespace rqtest;

namespace {

class OrdemTravas : public BancoTeste {
protected:
    void SetUp() override
    {
        BancoTeste::SetUp();
        req().exec("INSERT INTO REQUERIMENTO (num_requerimento, data_ref_requerimento) VALUES (1, '012025')");
        req().exec("INSERT INTO OS (num_os, ano_os, num_requerimento, data_ref_requerimento) "
                   "VALUES (1, 2025, 1, '012025')");
        // Drops what the inserts above recorded, so that a test sees only its own statements.
        rqtest::travas::recolhe();
    }
    // What the check after each test would say of the transactions since
    // SetUp (drained here, so that check sees none of them).
    QStringList violacoes()
    {
        QStringList out;
        for (const ViolacaoOrdem &v : confereOrdem(rqtest::travas::recolhe()))
            out << v.antes + " > " + v.depois;
        return out;
    }
    // The locking suffix comes from the connection's dialect, so one helper serves both backends.
    void travaOS() { req().query("SELECT * FROM OS WHERE num_os = 1" + req().dialect().forUpdate()); }
    void travaRequerimento()
    {
        db::Reserva::releParaGravar(req(), "REQUERIMENTO", "num_requerimento = ?", {1});
    }
};

TEST_F(OrdemTravas, AnOrderLockedBeforeItsRequestIsCaughtOnBothBackends)
{
    {
        db::Transaction t(req());
        travaOS();
        travaRequerimento();
        t.commit();
    }
    EXPECT_EQ(violacoes(), QStringList{"OS > REQUERIMENTO"});
}

TEST_F(OrdemTravas, TheRequestThenItsOrderThenTheRequestAgainPasses)
{
    {
        db::Transaction t(req());
        travaRequerimento();
        travaOS();
        // REQUERIMENTO is touched after OS here, but the transaction already took it first, so
        // going back to it is no new step.
        req().exec("UPDATE REQUERIMENTO SET situacao = 1 WHERE num_requerimento = 1");
        req().exec("UPDATE OS SET situacao = '1' WHERE num_os = 1");
        t.commit();
    }
    EXPECT_EQ(violacoes(), QStringList{});
}

// A rolled-back transaction held its locks all the same; statements outside
// a transaction hold nothing past themselves.
TEST_F(OrdemTravas, ARollbackCountsAndStatementsOutsideATransactionDoNot)
{
    // The same two tables in the order that is flagged inside one transaction; here each statement
    // stands alone.
    req().exec("UPDATE OS SET situacao = '1' WHERE num_os = 1");
    req().exec("UPDATE REQUERIMENTO SET situacao = 1 WHERE num_requerimento = 1");
    EXPECT_EQ(violacoes(), QStringList{});
    {
        // No commit: the block's end destroys the transaction, and its statements must still be
        // judged.
        db::Transaction t(req());
        req().exec("DELETE FROM OS_COLETOR WHERE numarq = 1");
        req().exec("UPDATE OS_COLETOR_OS SET numarq = 2 WHERE numarq = 1");
    }
    EXPECT_EQ(violacoes(), QStringList{"OS_COLETOR > OS_COLETOR_OS"});
}

// A new row of the writer's own is no row another writer waits on; a bill
// line added, then the request written, then the line again passes.
TEST_F(OrdemTravas, TheWritersOwnNewRowsAndUnrankedTablesHaveNoOrder)
{
    {
        db::Transaction t(req());
        req().exec("INSERT INTO OS_SUPERVISAO (indice, num_os, ano_os) VALUES (1, 1, 2025)");
        // A table without a rank gives no finding, whatever is taken before or after it.
        db::lockTable(req(), "OS_CadClassif");
        travaRequerimento();
        req().exec("UPDATE OS_SUPERVISAO SET situacao = 1 WHERE num_os = 1");
        t.commit();
    }
    EXPECT_EQ(violacoes(), QStringList{});
    {
        db::Transaction t(req());
        // A row hold and a lock on the whole table count alike: OS came first, so the pair is
        // flagged.
        db::holdParent(req(), "OS", "num_os = ?", {1});
        db::lockTable(req(), "REQUERIMENTO");
        t.commit();
    }
    EXPECT_EQ(violacoes(), QStringList{"OS > REQUERIMENTO"});
}

TEST(OrdemTravasTexto, TheTablesAStatementLocksOrWritesAreReadFromItsText)
{
    struct Caso {
        const char *sql;
        QStringList tabelas;
        bool propria;
    };
    // Schema names are dropped and tables upper-cased. A FOR UPDATE in a comment counts as a lock,
    // but one inside a quoted text does not. Tables of a subquery in WHERE are left out, those of
    // one in FROM are kept, and OF c narrows the lock to that alias. Only the plain INSERT is the
    // writer's own row, since ON CONFLICT DO UPDATE and OR REPLACE can change a row that was there
    // before.
    const Caso casos[] = {
        {"SELECT * FROM OS WHERE num_os = ?", {}, false},
        {"SELECT o.num_os FROM os o JOIN requerim.Requerimento r ON r.num = o.num WHERE x IN (SELECT 1 FROM "
         "capa_lote) ORDER BY a, b FOR UPDATE",
         {"OS", "REQUERIMENTO"},
         false},
        {"SELECT 1 FROM os o, os_coletor_os c WHERE 1 = 1 FOR UPDATE OF c NOWAIT", {"OS_COLETOR_OS"}, false},
        {"SELECT num_os FROM os WHERE EXISTS (SELECT 1 FROM os_coletor_os c) /* FOR UPDATE */", {"OS"}, false},
        {"SELECT * FROM (SELECT num_os FROM OS WHERE a = 'FOR UPDATE') q FOR NO KEY UPDATE", {"OS"}, false},
        {"SELECT EXTRACT(YEAR FROM d) FROM Faturamento FOR KEY SHARE", {"FATURAMENTO"}, false},
        {"UPDATE contas.espelho_conta SET situacao = 'B'", {"ESPELHO_CONTA"}, false},
        {"DELETE FROM REQ122025.OS WHERE 1 = 1", {"OS"}, false},
        {"LOCK TABLE Feriado IN SHARE ROW EXCLUSIVE MODE", {"FERIADO"}, false},
        {"INSERT INTO OS (num_os) VALUES (?)", {"OS"}, true},
        {"INSERT INTO Fila (a) VALUES (?) ON CONFLICT (a) DO UPDATE SET b = 1", {"FILA"}, false},
        {"INSERT OR REPLACE INTO main.rq_reserva (chave) VALUES (?)", {"RQ_RESERVA"}, false},
    };
    for (const Caso &c : casos) {
        // Starts as the opposite of the expected value, so a reader that never sets it fails.
        bool propria = !c.propria;
        EXPECT_EQ(rqtest::travas::tabelasTocadas(c.sql, &propria), c.tabelas) << c.sql;
        EXPECT_EQ(propria, c.propria) << c.sql;
    }
}

} // namespace
