#include "platform/db/guarda.h"
#include "platform/db/reserva.h"
#include "harness/fixture.h"
#include "harness/recusa_reserva.h"

#include <QThread>
#include <functional>

using namespace rqtest;

namespace {
const auto recusa = rqtest::recusaDaEscrita;
} // namespace

class Guarda : public BancoTeste {
protected:
    void SetUp() override
    {
        BancoTeste::SetUp();
        contas().exec("INSERT INTO ControleTelas (Sistema, tela, Indice, valor) VALUES ('S', 'T', 1, 'a'), ('S', 'T', 2, 'b')");
        db::Reserva::defineOperador("FULANO");
    }
    void TearDown() override
    {
        db::Reserva::defineOperador({});
        db::Reserva::defineDuracao(300);
        BancoTeste::TearDown();
    }
    static bool segura(db::Reserva &r, int indice)
    {
        return r.segura("ControleTelas", "Sistema = ? AND tela = ? AND Indice = ?", {"S", "T", indice});
    }
    QString valor(int indice)
    {
        return contas().scalar("SELECT valor FROM ControleTelas WHERE Sistema = 'S' AND tela = 'T' AND Indice = ?", {indice}).toString();
    }
    const QString deOutra = QString::fromUtf8("registro bloqueado na máquina 'OUTRA'. Operador: 'FULANO'. "
                                              "Janela: 'FrmCadBanco'.");
};

// A plain statement of the layer, from another workstation, with or without
// a transaction of its own, is refused naming the holder while the lease
// lives, and writes once the hold is let go.
TEST_F(Guarda, APlainWriteOfAHeldRowFromAnotherWorkstationIsRefusedNamingTheHolder)
{
    auto outra = outraConexao("CONTAS", "REQUERIM");
    db::Reserva dela(*outra);
    dela.defineJanela("FrmCadBanco");
    ASSERT_TRUE(segura(dela, 1));
    const struct {
        const char *caso;
        std::function<void()> escreve;
    } casos[] = {
        {"update", [&] { contas().exec("UPDATE ControleTelas SET valor = 'x' WHERE Sistema = 'S' AND Indice = 1"); }},
        {"update in a transaction",
         [&] {
             db::Transaction t(contas());
             contas().write("UPDATE ControleTelas SET valor = 'x' WHERE Sistema = 'S' AND tela = 'T'");
             t.commit();
         }},
        {"delete", [&] { contas().exec("DELETE FROM ControleTelas WHERE Sistema = 'S' AND Indice = 1"); }},
        {"key renumbered", [&] { contas().exec("UPDATE ControleTelas SET Indice = 9 WHERE Sistema = 'S' AND Indice = 1"); }},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        const QString r = recusa(c.escreve);
        EXPECT_TRUE(r.contains(deOutra)) << r.toStdString();
        // Another machine's hold: when the row comes free if it is gone.
        EXPECT_TRUE(r.contains(QString::fromUtf8("fica livre em"))) << r.toStdString();
        EXPECT_EQ(valor(1), "a");
        EXPECT_EQ(valor(2), "b"); // nothing of the statement written
    }
    // A row nobody holds is written as ever.
    EXPECT_EQ(recusa([&] { contas().exec("UPDATE ControleTelas SET valor = 'y' WHERE Sistema = 'S' AND Indice = 2"); }), "written");
    dela.libera();
    EXPECT_EQ(recusa(casos[0].escreve), "written");
    EXPECT_EQ(valor(1), "x");
}

// The holder's own writes pass its lease: after its re-read with itself as
// the writer's own hold, in the same transaction. Another window of the
// same workstation is refused as its own hold.
TEST_F(Guarda, TheHoldersOwnWritesPassAndAnotherWindowOfTheWorkstationIsRefused)
{
    db::Reserva minha(contas());
    minha.defineJanela("FrmPedidoLigacao");
    ASSERT_TRUE(segura(minha, 1));
    {
        db::Transaction t(minha.conexao());
        db::Reserva::releParaGravar(minha.conexao(), "ControleTelas", "Indice = ?", {1}, {}, &minha);
        minha.conexao().write("UPDATE ControleTelas SET valor = 'meu' WHERE Sistema = 'S' AND Indice = 1");
        t.commit();
    }
    EXPECT_EQ(valor(1), "meu");
    // The declaration ends with its transaction.
    const QString r = recusa([&] { contas().exec("UPDATE ControleTelas SET valor = 'outra' WHERE Sistema = 'S' AND Indice = 1"); });
    EXPECT_TRUE(r.endsWith(QString::fromUtf8("registro bloqueado em outra janela desta estação ('FrmPedidoLigacao')."))) << r.toStdString();
    EXPECT_EQ(valor(1), "meu");
}

// A lease that lapsed, or whose workstation's process is gone from this
// machine, refuses no writer.
TEST_F(Guarda, ALapsedLeaseRefusesNoWriter)
{
    auto outra = outraConexao("CONTAS", "REQUERIM");
    db::Reserva::defineDuracao(1);
    db::Reserva dela(*outra);
    ASSERT_TRUE(segura(dela, 1));
    EXPECT_NE(recusa([&] { contas().exec("UPDATE ControleTelas SET valor = 'x' WHERE Sistema = 'S' AND Indice = 1"); }), "written");
    outra->close(); // its renewals stop
    QThread::msleep(1300);
    EXPECT_EQ(recusa([&] { contas().exec("UPDATE ControleTelas SET valor = 'x' WHERE Sistema = 'S' AND Indice = 1"); }), "written");
    EXPECT_EQ(valor(1), "x");
}

// The guard comes with the first hold of a table, in the other database as
// in the own one, so no lease stands on a table without it.
TEST_F(Guarda, TheFirstHoldOfATableInstallsItsGuard)
{
    EXPECT_FALSE(db::guarda::instalada(contas(), {}, "ControleTelas"));
    db::Reserva r(contas());
    ASSERT_TRUE(segura(r, 1));
    EXPECT_TRUE(db::guarda::instalada(contas(), {}, "ControleTelas"));
    req().exec("INSERT INTO Cod_Contabil (Cod_contabil, Descricao) VALUES ('1', 'S')");
    db::Reserva s(contas());
    ASSERT_TRUE(s.segura("Cod_Contabil", "Cod_contabil = ?", {"1"}, req().ownDb()));
    EXPECT_TRUE(db::guarda::instalada(req(), {}, "Cod_Contabil"));
    auto outra = outraConexao("REQUERIM", "CONTAS");
    const QString r2 = recusa([&] { outra->exec("UPDATE Cod_Contabil SET Descricao = 'x' WHERE Cod_contabil = '1'"); });
    EXPECT_TRUE(r2.contains(QString::fromUtf8("registro bloqueado"))) << r2.toStdString();
}
