/*
 * Checks a guarded screen step whose row was changed on another connection after it was read:
 * db::Retrato::grava refuses the write, the step's transaction ends without its commit, and
 * rq::ProtegeCarga returns false after one reload and one message.
 */
#include "common/caixa.h"
#include "common/carga_tela.h"
#include "harness/fixture.h"

using namespace rqtest;

class CargaTela : public BancoTeste {};

// A row changed elsewhere is no failure to retry: the screen reloads, the
// clerk reads why once, and the step's transaction left nothing behind.
TEST_F(CargaTela, ARefusalReloadsTellsOnceAndLeavesNothingWritten)
{
    contas().exec("INSERT INTO ControleTelas (Sistema, tela, Indice, valor) VALUES ('S', 'T', 1, 'a')");
    db::Retrato r("ControleTelas", "Sistema = 'S' AND tela = 'T' AND Indice = ?", {1});
    r.lembra(contas().query("SELECT valor FROM ControleTelas WHERE Sistema = 'S' AND Indice = 1").front());
    r.rotulo("valor", "Valor");
    // Must come after the snapshot has remembered 'a' and before the step runs; otherwise grava
    // would find the row as it was read and there would be no conflict.
    outraConexao("CONTAS", "REQUERIM")->exec("UPDATE ControleTelas SET valor = 'b' WHERE Sistema = 'S' AND Indice = 1");

    caixa::Roteiro roteiro;
    roteiro.responde(caixa::Retry); // a Retry offered would save again
    int recargas = 0, passos = 0;
    rq::Protecao p;
    EXPECT_FALSE(rq::ProtegeCarga(
        p,
        [&] {
            ++passos;
            db::Transaction t(contas());
            // Written before grava refuses, so the count of 0 for Indice 2 at the end proves a
            // rollback, not merely a step that stopped early.
            contas().exec("INSERT INTO ControleTelas (Sistema, tela, Indice, valor) VALUES ('S', 'T', 2, 'x')");
            r.grava(contas(), {{"valor", "c"}});
            t.commit();
        },
        [&] { ++recargas; }));
    EXPECT_EQ(passos, 1);
    EXPECT_EQ(recargas, 1);
    ASSERT_EQ(roteiro.quantas(), 1);
    EXPECT_TRUE(roteiro.ultima().texto.contains("\"Valor\"")) << roteiro.ultima().texto.toStdString();
    EXPECT_EQ(roteiro.ultima().estilo, caixa::Exclamacao);
    EXPECT_EQ(contas().scalar("SELECT valor FROM ControleTelas WHERE Sistema = 'S' AND Indice = 1").toString(), "b");
    EXPECT_EQ(contas().scalar("SELECT COUNT(*) FROM ControleTelas WHERE Sistema = 'S' AND Indice = 2").toInt(), 0);
}
