/*
 * Checks when the connection window opens, moves, redraws or closes the map, and with which
 * values. Tests that open through abreCom talk to spies, which log each call in chamadas and keep
 * in servida the name of the window being served. The last test swaps the spies for the entries of
 * network::Registra and inspects the real map window instead. In both cases the map entries are
 * registered after the connection window opens, so that they take the place of its own.
 */
#include "requests/janela_pedido.h"

#include "common/caixa.h"
#include "common/janelas.h"
#include "network/gis/frmexibepelvora.h"
#include "network/registra.h"
#include "schema/esquema.h"
#include "harness/textos.h"

#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QPushButton>

using namespace rq;
using namespace rqtest;

// The connection window over two streets, with the map functions on unless
// a test says otherwise. The map window is played by the registry entries
// it registers, recording every call.
class MapaPedido : public PedidoLigacaoJanela {
protected:
    void SetUp() override
    {
        PedidoLigacaoJanela::SetUp();
        duasRuas();
        tipo(40, "LIGACAO DE AGUA");
    }
    // A real map window left by a test is deleted first. The spies capture this fixture, so the
    // actions are cleared before the base closes the remaining windows and the fixture dies.
    void TearDown() override
    {
        if (gis::FrmExibePelvora *f = gis::FrmExibePelvora::aberta())
            delete f;
        limpaAcoes();
        PedidoLigacaoJanela::TearDown();
    }
    FrmPedidoLigacao *abreCom(bool mapaLigado)
    {
        configura("CONTROLE", 196, mapaLigado ? "SIM" : "NAO");
        FrmPedidoLigacao *j = abre();
        // Registered after the window's own entries: the spies replace the map window.
        registraAcaoValores("FrmExibePelvora", [this](const QStringList &v, QWidget *) {
            // The first value names the calling window and becomes the one served. The log keeps
            // values 0 to 2 and 5, leaving out 3 and 4; value() gives an empty string for a
            // missing position instead of failing.
            servida = v.value(0);
            chamadas << "abre " + v.mid(0, 3).join('|') + "|" + v.value(5);
        });
        registraAcaoValores("FrmExibePelvora.exibirLigacaoPelvora_Req",
                            [this](const QStringList &v, QWidget *) { chamadas << "posiciona " + v.join('|'); });
        registraAcao("FrmExibePelvora.recompose", [this] { chamadas << "recompose"; });
        registraAcao("FrmExibePelvora.fecharJanela", [this] { chamadas << "fecha"; });
        // The callback returns nothing, so the answer travels back as a dynamic property on the
        // asking widget, which must not be null.
        registraAcaoValores("FrmExibePelvora.vvFormChamada", [this](const QStringList &, QWidget *quem) {
            quem->setProperty("vvFormChamada", servida);
        });
        return j;
    }
    QStringList chamadas;
    // Empty until the map is opened. Tests overwrite it to pretend that another window has taken
    // the map.
    QString servida;
};

TEST_F(MapaPedido, WithTheSettingOffTheMapIsNeverTouched)
{
    caixa::Roteiro r;
    FrmPedidoLigacao *j = abreCom(false);
    ASSERT_NE(j, nullptr);
    EXPECT_TRUE(j->cmdFuncoesPelvora->isHidden());
    // Street, number and direct call are the same routes that move the map in the next test; here
    // each must leave the log empty.
    j->Busca_Logradouro(2, 2);
    j->SaiDoCampo(j->Cmbend_servico);
    j->Mskend_num_servico->setText("42");
    j->SaiDoCampo(j->Mskend_num_servico);
    j->verificarPosicionamentoGEO();
    EXPECT_TRUE(chamadas.isEmpty()) << chamadas.join(", ").toStdString();
}

TEST_F(MapaPedido, LeavingTheServiceAddressMovesTheMapItServes)
{
    caixa::Roteiro r;
    FrmPedidoLigacao *j = abreCom(true);
    ASSERT_NE(j, nullptr);
    EXPECT_FALSE(j->cmdFuncoesPelvora->isHidden());
    // Not open yet: nothing moves.
    j->SaiDoCampo(j->Cmbend_servico);
    EXPECT_TRUE(chamadas.isEmpty());

    // Opening with a blank address only opens it.
    j->cmdFuncoesPelvora->click();
    EXPECT_EQ(chamadas, QStringList{u8("abre FrmPedidoLigacao|Pedido de ligação|0|1")});
    EXPECT_TRUE(j->vvExibirPelvora);

    struct Passo {
        const char *nome;
        std::function<void()> faz;
        QStringList esperado;
    };
    // The steps share one window and run in order, so state carries over: street 2 stays chosen
    // and the request number stays filled once set. Reordering them changes the expected strings.
    // In "posiciona |2|42|2" the request is still blank, the street is 2 and the number 42; a
    // blank number is sent as 0.
    const Passo passos[] = {
        {"blank street redraws", [&] { j->SaiDoCampo(j->Cmbend_servico); }, {"recompose"}},
        {"street chosen", [&] { j->Busca_Logradouro(2, 2), j->SaiDoCampo(j->Cmbend_servico); },
         {"posiciona |2|0|2"}},
        {"number typed", [&] { j->Mskend_num_servico->setText("42"), j->SaiDoCampo(j->Mskend_num_servico); },
         {"posiciona |2|42|2"}},
        {"number emptied", [&] { j->Mskend_num_servico->clear(), j->SaiDoCampo(j->Mskend_num_servico); },
         {"posiciona |2|0|0"}},
        {"request on screen", [&] { j->TxtNum_Requerimento->setText("000005.032024-1"), j->verificarPosicionamentoGEO(); },
         {"posiciona 000005.032024-1|2|0|2"}},
        {"taken over by another window", [&] { servida = "FrmRequerimentosDiversos", j->SaiDoCampo(j->Cmbend_servico); },
         {u8("abre FrmPedidoLigacao|Pedido de ligação|0|1"), "posiciona 000005.032024-1|2|0|2"}},
        {"button again shows and redraws", [&] { j->cmdFuncoesPelvora->click(); },
         {u8("abre FrmPedidoLigacao|Pedido de ligação|0|1"), "recompose"}},
    };
    for (const Passo &p : passos) {
        // Emptied before each step so that a step is compared only with its own calls.
        chamadas.clear();
        p.faz();
        EXPECT_EQ(chamadas, p.esperado) << p.nome;
    }

    // Closing the window closes the map only while it serves this window.
    chamadas.clear();
    servida = "FrmRequerimentosDiversos";
    j->close();
    EXPECT_FALSE(chamadas.contains("fecha"));
}

TEST_F(MapaPedido, OpeningTheMapWithAStreetChosenPositionsItAtOnceAndClosingTakesItAlong)
{
    caixa::Roteiro r;
    FrmPedidoLigacao *j = abreCom(true);
    ASSERT_NE(j, nullptr);
    // Street and number are set before the click, so one click must log two calls in order: the
    // opening, then "posiciona |1|7|2". The opening spy also sets servida to this window, which is
    // why closing it logs "fecha".
    j->Busca_Logradouro(1, 2);
    j->Mskend_num_servico->setText("7");
    j->cmdFuncoesPelvora->click();
    EXPECT_EQ(chamadas, (QStringList{u8("abre FrmPedidoLigacao|Pedido de ligação|0|1"), "posiciona |1|7|2"}));
    chamadas.clear();
    j->close();
    EXPECT_EQ(chamadas, QStringList{"fecha"});
}

// The map window itself, through the entries its area registers.
TEST_F(MapaPedido, TheMapWindowOfItsAreaServesTheWindowAndTellsWhenItUnloads)
{
    caixa::Roteiro r;
    // An empty GIS database of the embedded kind, as the map window's tests use.
    schema::criaBancoAvulso(params, schema::Banco::Geo, "GEO");
    // The directories vanish when the test body ends, so the paths stored in estado() are good
    // only until then.
    QTemporaryDir pastas;
    estado().DirExe_Requerimento = pastas.filePath("req");
    estado().DirExe_Contas = pastas.filePath("contas");
    QDir().mkpath(estado().DirExe_Requerimento);
    QDir().mkpath(estado().DirExe_Contas);
    configura("CONTROLE_PELVORA", 1, usaPostgres() ? params.pgHost : QString());
    configura("CONTROLE_PELVORA", 2, "GEO");
    configura("CONTROLE", 196, "SIM");
    FrmPedidoLigacao *j = abre();
    ASSERT_NE(j, nullptr);
    network::Registra();
    j->Busca_Logradouro(2, 2);
    j->cmdFuncoesPelvora->click();
    gis::FrmExibePelvora *f = gis::FrmExibePelvora::aberta();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->vvFormChamada, "FrmPedidoLigacao");
    EXPECT_EQ(f->vvStatus, u8("Pedido de ligação"));
    EXPECT_TRUE(j->vvExibirPelvora);
    // Another window takes it; leaving the service street takes it back.
    f->vvFormChamada = "FrmRequerimentosDiversos";
    j->SaiDoCampo(j->Cmbend_servico);
    EXPECT_EQ(f->vvFormChamada, "FrmPedidoLigacao");
    // Its unload clears this window's flag; the button opens it again.
    f->fecharJanela();
    EXPECT_FALSE(j->vvExibirPelvora);
}
