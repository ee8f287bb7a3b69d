#include "platform/db/reserva.h"
#include "support/fixture.h"

#include <QThread>
#include <atomic>
#include <thread>

using namespace rqtest;

class Reserva : public BancoTeste {
protected:
    void SetUp() override
    {
        BancoTeste::SetUp();
        contas().exec("INSERT INTO ControleTelas (Sistema, tela, Indice, valor) VALUES ('S', 'T', 1, 'a'), ('S', 'T', 2, 'b')");
    }
    void TearDown() override
    {
        db::Reserva::defineDuracao(300);
        BancoTeste::TearDown();
    }
    static bool segura(db::Reserva &r, int indice)
    {
        return r.segura("ControleTelas", "Sistema = ? AND tela = ? AND Indice = ?", {"S", "T", indice});
    }
};

TEST_F(Reserva, ASecondHolderIsRefusedUntilTheFirstLetsGo)
{
    auto outra = outraConexao("CONTAS", "REQUERIM");
    db::Reserva a(contas()), b(*outra);
    ASSERT_TRUE(segura(a, 1));
    EXPECT_EQ(a.linhas().front().text("valor"), "a");
    try {
        segura(b, 1);
        ADD_FAILURE() << "second hold taken";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.kind(), db::ErrorKind::Lock);
    }
    EXPECT_TRUE(segura(b, 2)); // another row is free
    a.libera();
    EXPECT_TRUE(segura(b, 1));
    EXPECT_FALSE(segura(a, 9)); // no such row: nothing held
    EXPECT_FALSE(a.ativa());
}

TEST_F(Reserva, AHolderRefusedOnceStillKeepsItsNextWrites)
{
    auto outra = outraConexao("CONTAS", "REQUERIM");
    db::Reserva a(contas()), b(*outra);
    ASSERT_TRUE(segura(a, 1));
    EXPECT_THROW(segura(b, 1), db::Error);
    ASSERT_TRUE(segura(b, 2));
    b.conexao().exec("UPDATE ControleTelas SET valor = 'gravado' WHERE Indice = 2");
    b.confirma();
    EXPECT_EQ(contas().scalar("SELECT valor FROM ControleTelas WHERE Indice = 2").toString(), "gravado");
    a.libera();
    EXPECT_TRUE(segura(b, 1)); // nothing left over holds row 1 either
    if (contas().backend() == db::Backend::PostgreSQL) {
        EXPECT_EQ(b.conexao().transactionDepth(), 1); // its own hold only
    }
}

TEST_F(Reserva, LeavingTheScopeReleasesAndWritesGoThroughTheHolder)
{
    {
        db::Reserva a(contas());
        ASSERT_TRUE(segura(a, 1));
        a.conexao().exec("UPDATE ControleTelas SET valor = 'novo' WHERE Indice = 1");
        a.confirma();
    }
    EXPECT_EQ(contas().scalar("SELECT valor FROM ControleTelas WHERE Indice = 1").toString(), "novo");
    {
        db::Reserva a(contas());
        ASSERT_TRUE(segura(a, 1));
        a.conexao().exec("UPDATE ControleTelas SET valor = 'desfeito' WHERE Indice = 1");
    }
    db::Reserva b(contas());
    EXPECT_TRUE(segura(b, 1));
    if (contas().backend() == db::Backend::PostgreSQL) {
        EXPECT_EQ(b.linhas().front().text("valor"), "novo"); // given up: undone
    }
}

TEST_F(Reserva, ADeadWorkstationDoesNotHoldARowForEver)
{
    auto outra = outraConexao("CONTAS", "REQUERIM", "MORTA");
    db::Reserva::defineDuracao(1);
    db::Reserva morta(*outra), viva(contas());
    ASSERT_TRUE(segura(morta, 1));
    EXPECT_THROW(segura(viva, 1), db::Error);
    if (contas().backend() == db::Backend::PostgreSQL)
        morta.conexao().close(); // the server ends the session's locks
    else
        QThread::msleep(1600); // the lease is not renewed: it expires
    EXPECT_TRUE(segura(viva, 1));
}

// A hold given up within another connection's transaction: on SQLite it
// ends when that transaction commits and still holds after a rollback;
// either way nothing is left once let go.
TEST_F(Reserva, AHoldGivenUpInAWritersTransactionEndsWithItsCommit)
{
    auto outra = outraConexao("CONTAS", "REQUERIM");
    db::Reserva minha(contas()), dela(*outra);
    for (const bool confirma : {false, true}) {
        ASSERT_TRUE(segura(minha, 1));
        {
            db::Transaction t(contas());
            contas().exec("UPDATE ControleTelas SET valor = 'gravado' WHERE Indice = 2");
            minha.liberaNa(contas());
            if (confirma)
                t.commit();
        }
        if (!usaPostgres()) {
            if (confirma) {
                EXPECT_TRUE(segura(dela, 1)) << "ended with the commit";
                dela.libera();
            } else {
                EXPECT_THROW(segura(dela, 1), db::Error) << "the rollback kept it";
            }
        }
        minha.libera();
        EXPECT_TRUE(segura(dela, 1)) << (confirma ? "committed" : "rolled back");
        dela.libera();
    }
    EXPECT_EQ(contas().scalar("SELECT valor FROM ControleTelas WHERE Indice = 2").toString(), "gravado");
}

// A writer's re-read under lock honours another workstation's hold, with
// or without a hold of its own, and names the holder on SQLite; its own
// hold and a lapsed lease refuse nothing.
TEST_F(Reserva, AWritersReReadHonoursAnotherWorkstationsHold)
{
    auto outra = outraConexao("CONTAS", "REQUERIM");
    db::Reserva dela(*outra), minha(contas());
    ASSERT_TRUE(segura(dela, 1));
    ASSERT_TRUE(segura(minha, 2));
    const QString onde = "Sistema = 'S' AND tela = 'T' AND Indice = ?";
    auto rele = [&](db::Connection &c, int indice, const db::Reserva *propria) {
        db::Transaction t(c);
        const db::Rows r = db::Reserva::releParaGravar(c, "ControleTelas", onde, {indice}, {}, propria);
        t.commit();
        return r;
    };
    // Each read twice: a connection's first finds the leases' table, the
    // next read the leases with the rows.
    for (int vez = 1; vez <= 2; ++vez) {
        try {
            rele(contas(), 1, nullptr);
            ADD_FAILURE() << "held row read for writing, read " << vez;
        } catch (const db::Error &e) {
            EXPECT_EQ(e.kind(), db::ErrorKind::Lock);
            if (!usaPostgres()) {
                EXPECT_TRUE(e.description().contains("'OUTRA'")) << e.description().toStdString();
            }
        }
        // The holder's own writer, through its connection.
        const db::Rows r = rele(minha.conexao(), 2, &minha);
        ASSERT_EQ(r.size(), 1);
        EXPECT_EQ(r.front().text("valor"), "b");
        EXPECT_EQ(r.front().names(), contas().query("SELECT * FROM ControleTelas LIMIT 1").front().names())
            << "read " << vez; // the table's columns, no helper one
    }
    dela.libera();
    EXPECT_EQ(rele(contas(), 1, nullptr).size(), 1);
    if (usaPostgres())
        return;
    db::Reserva::defineDuracao(1);
    ASSERT_TRUE(segura(dela, 1));
    QThread::msleep(1100);
    EXPECT_EQ(rele(contas(), 1, nullptr).size(), 1); // its lease lapsed
}

// A writer that found no leases' table in its last re-read finds the one
// another workstation's first hold made since, and honours the hold.
TEST_F(Reserva, AWritersReReadSeesALeasesTableMadeSinceItsLastOne)
{
    auto outra = outraConexao("CONTAS", "REQUERIM");
    const QString onde = "Sistema = 'S' AND tela = 'T' AND Indice = ?";
    auto rele = [&](int indice) {
        db::Transaction t(contas());
        const db::Rows r = db::Reserva::releParaGravar(contas(), "ControleTelas", onde, {indice});
        t.commit();
        return r;
    };
    for (int vez = 1; vez <= 2; ++vez)
        ASSERT_EQ(rele(1).size(), 1) << "nobody holds it yet, read " << vez;
    db::Reserva dela(*outra);
    ASSERT_TRUE(segura(dela, 1));
    try {
        rele(1);
        ADD_FAILURE() << "held row read for writing";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.kind(), db::ErrorKind::Lock);
    }
    EXPECT_EQ(rele(2).size(), 1); // another row is free
    dela.libera();
    EXPECT_EQ(rele(1).size(), 1);
}

// A deadlock the server breaks is tried once more; the retry goes through.
TEST_F(Reserva, ADeadlockIsRetriedOnceThenNamed)
{
    if (!usaPostgres())
        GTEST_SKIP() << "one SQLite writer at a time: no deadlock";
    auto outra = outraConexao("CONTAS", "REQUERIM");
    auto linha = [](db::Connection &c, int indice) {
        c.exec("UPDATE ControleTelas SET valor = valor WHERE Indice = ?", {indice});
    };
    int tentativas = 0;
    std::thread dela;
    QString falha;
    try {
        db::repeteImpasse([&] {
        ++tentativas;
        db::Transaction t(contas());
        linha(contas(), 2);
        if (tentativas == 1) {
            // The other takes row 1 and then waits for row 2; this one
            // waits for row 1 first, so the server picks this one to undo.
            std::atomic<bool> tem{false};
            dela = std::thread([&] {
                db::Transaction o(*outra);
                linha(*outra, 1);
                tem = true;
                QThread::msleep(300);
                linha(*outra, 2);
                o.commit();
            });
            while (!tem)
                QThread::msleep(5);
        }
        linha(contas(), 1);
        t.commit();
        });
    } catch (const db::Error &e) {
        falha = e.description() + " [" + e.nativeCode() + "]";
    }
    dela.join();
    EXPECT_EQ(falha, "");
    EXPECT_EQ(tentativas, 2);
    EXPECT_TRUE(db::Error::impasse().deadlock());
    EXPECT_TRUE(db::Error::impasse().description().contains("deadlock"));
}
