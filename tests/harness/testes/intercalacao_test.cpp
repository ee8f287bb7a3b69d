#include "common/estado/estado.h"
#include "harness/fixture.h"
#include "harness/intercalacao.h"

#include <gtest/gtest-spi.h>

using namespace rqtest;

namespace {

db::Connection &req() { return *rq::estado().Conexao_Requerimento; }

// A writer that decides from a count: whether to insert, or what to write.
void registraSeFalta(int chave)
{
    db::Transaction t(req());
    if (req().scalar("SELECT COUNT(*) FROM INTERCALA_T WHERE chave = ?", {chave}).toInt() == 0)
        req().exec("INSERT INTO INTERCALA_T (chave, n, estacao) VALUES (?, 1, ?)", {chave, rq::estado().NomeMaquina});
    t.commit();
}

// The same decision re-read under a lock of the row it changes.
qint64 somaUm(int chave)
{
    db::Transaction t(req());
    const qint64 n =
        req().scalar("SELECT n FROM INTERCALA_T WHERE chave = ?" + req().dialect().forUpdate(), {chave}).toLongLong();
    req().exec("UPDATE INTERCALA_T SET n = ?, estacao = ? WHERE chave = ?", {n + 1, rq::estado().NomeMaquina, chave});
    t.commit();
    return n;
}

// The same count under a lock of the whole table.
void registraTravado(int chave)
{
    db::Transaction t(req());
    if (const QString trava = req().dialect().lockTable("INTERCALA_T"); !trava.isEmpty())
        req().exec(trava);
    if (req().scalar("SELECT COUNT(*) FROM INTERCALA_T WHERE chave = ?", {chave}).toInt() == 0)
        req().exec("INSERT INTO INTERCALA_T (chave, n, estacao) VALUES (?, 1, ?)", {chave, rq::estado().NomeMaquina});
    t.commit();
}

} // namespace

class IntercalacaoTeste : public BancoTeste {
protected:
    void SetUp() override
    {
        BancoTeste::SetUp();
        req().exec("CREATE TABLE INTERCALA_T (chave INTEGER NOT NULL, n INTEGER NOT NULL, estacao VARCHAR(20))");
        estacao2 = std::make_unique<SegundaEstacao>(params);
    }
    void TearDown() override
    {
        estacao2.reset();
        BancoTeste::TearDown();
    }
    QStringList estacoes(int chave)
    {
        QStringList s;
        for (const db::Row &r : req().query("SELECT estacao FROM INTERCALA_T WHERE chave = ? ORDER BY estacao", {chave}))
            s << r.text("estacao");
        return s;
    }
    std::unique_ptr<SegundaEstacao> estacao2;
};

// The fault a check outside any lock lets through, pinned: on PostgreSQL the
// second workstation counts nothing and inserts between the first's count
// and insert; SQLite's writer lock, taken when the first transaction began,
// holds the second back until the first committed, and it then counts the
// row.
TEST_F(IntercalacaoTeste, TheSecondWorkstationRunsBetweenTheFirstsReadAndWriteUnlessALockHoldsItBack)
{
    const QString a = rq::estado().NomeMaquina;
    const Intercalado r = intercala(*estacao2, "INSERT INTO INTERCALA_T", [] { registraSeFalta(7); },
                                    [] { registraSeFalta(7); });
    EXPECT_TRUE(r.parou);
    EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
    if (usaPostgres()) {
        EXPECT_FALSE(r.bEsperou);
        QStringList ambas{a, estacao2->host()};
        ambas.sort();
        EXPECT_EQ(estacoes(7), ambas);
    } else {
        EXPECT_TRUE(r.bEsperou);
        EXPECT_EQ(estacoes(7), QStringList{a});
    }
    // The program's state is the first workstation's again.
    EXPECT_EQ(rq::estado().NomeMaquina, a);
}

// A row locked where the decision is read holds the second workstation back
// on both backends; it then reads what the first wrote.
TEST_F(IntercalacaoTeste, ARowLockedBeforeTheReadMakesTheSecondWorkstationWaitAndReadTheFirstsWrite)
{
    req().exec("INSERT INTO INTERCALA_T (chave, n) VALUES (1, 10)");
    qint64 lidoA = 0, lidoB = 0;
    const Intercalado r = intercala(*estacao2, "UPDATE INTERCALA_T", [&] { lidoA = somaUm(1); },
                                    [&] { lidoB = somaUm(1); });
    EXPECT_TRUE(r.bEsperou);
    EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
    EXPECT_EQ(lidoA, 10);
    EXPECT_EQ(lidoB, 11);
    EXPECT_EQ(req().scalar("SELECT n FROM INTERCALA_T WHERE chave = 1").toInt(), 12);
    EXPECT_EQ(estacoes(1), QStringList{estacao2->host()});
}

// A table locked first (a statement without values, after which the
// transaction's BEGIN goes on its own) holds the second workstation back
// on both backends.
TEST_F(IntercalacaoTeste, ATableLockedFirstMakesTheSecondWorkstationWait)
{
    const Intercalado r = intercala(*estacao2, "INSERT INTO INTERCALA_T", [] { registraTravado(5); },
                                    [] { registraTravado(5); });
    EXPECT_TRUE(r.bEsperou);
    EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
    EXPECT_EQ(estacoes(5), QStringList{rq::estado().NomeMaquina});
}

// Where uniqueness is the rule, a unique index decides: whichever comes
// second is refused as a duplicate, the first workstation on PostgreSQL (it
// throws to the test), the second on SQLite (its failure is handed back).
TEST_F(IntercalacaoTeste, AUniqueIndexRefusesWhicheverWorkstationComesSecond)
{
    req().exec("CREATE UNIQUE INDEX INTERCALA_T_CHAVE ON INTERCALA_T (chave)");
    std::optional<db::ErrorKind> erroA;
    const Intercalado r = intercala(*estacao2, "INSERT INTO INTERCALA_T",
                                    [&] {
                                        try {
                                            registraSeFalta(3);
                                        } catch (const db::Error &e) {
                                            erroA = e.kind();
                                        }
                                    },
                                    [] { registraSeFalta(3); });
    if (usaPostgres()) {
        EXPECT_EQ(erroA, db::ErrorKind::Duplicate);
        EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString();
        EXPECT_EQ(estacoes(3), QStringList{estacao2->host()});
    } else {
        EXPECT_FALSE(erroA.has_value());
        EXPECT_TRUE(r.falhaB.isEmpty()) << r.falhaB.toStdString(); // it counted the first's row
        EXPECT_EQ(estacoes(3), QStringList{rq::estado().NomeMaquina});
    }
}

// A statement the first writer never sends fails the test rather than
// passing with no interleaving at all.
TEST_F(IntercalacaoTeste, AStatementNeverSentFailsTheTest)
{
    bool rodouB = false;
    EXPECT_NONFATAL_FAILURE(intercala(*estacao2, "DELETE FROM NADA", [] { registraSeFalta(1); },
                                      [&] { rodouB = true; }),
                            "DELETE FROM NADA");
    EXPECT_FALSE(rodouB);
}
