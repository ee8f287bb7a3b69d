#include "platform/db/reserva.h"
#include "support/fixture.h"

#include <QThread>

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
