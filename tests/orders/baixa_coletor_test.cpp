// Tab 12 of the closing window offscreen: the open batches, their counters,
// the choice of a team's batch and the buttons of the tab.

#include "baixa_teste.h"
#include "orders/returns/frmencerraloteos.h"
#include "orders/returns/frmos_baixa_reqremoto.h"
#include "harness/textos.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>

using namespace rqtest;

namespace {

// The fixture puts two open batches of one team in the database before the window opens, and each
// test then drives the tab through its widgets and reads back what they show. Selecting a batch
// line fills the counters and the team; the buttons act on the selected line and open further
// windows, which the tests look up among the application's widgets. The scripted message boxes are
// set up before the window opens, so a box shown on the way is recorded.
class ColetorBaixa : public BaixaTeste {
public:
    void SetUp() override
    {
        BaixaTeste::SetUp();
        tipo(1, {{"cod_supervisor_os", 4}});
        insere(req(), "EQUIPE", {{"cod_equipe", 5}, {"cod_membro", 1}, {"cod_membro_exec", 1},
                                 {"descricao", "EQUIPE NORTE"}, {"situacao", "A"}});
        lote(12, 5, 40);
        lote(13, 5, 8);
    }
    void lote(int numarq, int equipe, int qtde)
    {
        // The team's code goes in num_coletor, and the batch line shows it as the team.
        insere(req(), "Os_coletor", {{"numarq", numarq}, {"dataprocarq", "202407"}, {"situacao", 0},
                                     {"os_qtde", qtde}, {"num_coletor", equipe}, {"os_exec", 0},
                                     {"os_indeferida", 0}, {"os_emexec", 0}});
        // Each batch gets one order row however large its os_qtde is, so the 40 and 8 shown come
        // from the batch's own row, not from counting orders.
        insere(req(), "OS_COLETOR_OS", {{"numarq", numarq}, {"dataprocarq", "202407"}, {"num_os", numarq},
                                        {"ano_os", 2024}, {"situacao", 0}, {"tipo", 0}});
    }
};

TEST_F(ColetorBaixa, TheBatchLinesShowTheirCountersAndSelectTheirTeam)
{
    // Done before the window opens, so its list is filled with these counters.
    req().exec("UPDATE Os_coletor SET os_exec = 30, os_indeferida = 5, os_emexec = 2 WHERE numarq = 12");
    caixa::Roteiro roteiro;
    abre(true);
    ASSERT_EQ(janela->lstArquivosOS->count(), 2);
    EXPECT_TRUE(janela->lstArquivosOS->item(0)->text().startsWith("ARQ: 012  PROC: 07/2024  QTDE: 040  EQUIPE: 005"));
    janela->lstArquivosOS->setCurrentRow(0);
    EXPECT_EQ(janela->txt_osExe->text(), "30");
    EXPECT_EQ(janela->txt_osCanc->text(), "5");
    EXPECT_EQ(janela->Txt_OsEmExec->text(), "2");
    // The orders not done are what remains of the quantity: 40 - 30 - 5 - 2 = 3. Batch 13 has all
    // its counters at zero, so it shows its full 8.
    EXPECT_EQ(janela->txt_osNaoExe->text(), "3");
    EXPECT_EQ(janela->cmbEquipe->currentText().left(3), "005");
    // The keyboard moves the highlight and the counters with it.
    janela->lstArquivosOS->setCurrentRow(1);
    EXPECT_EQ(janela->txt_osNaoExe->text(), "8");
    EXPECT_TRUE(janela->txt_osExe->isReadOnly());
    EXPECT_EQ(roteiro.quantas(), 0) << roteiro.textos().join("\n").toStdString();
}

TEST_F(ColetorBaixa, TheHiddenManualButtonAndTheCritiqueReprint)
{
    caixa::Roteiro roteiro;
    abre(true);
    // isHidden() tells whether the button itself was hidden; isVisible() would also depend on its
    // parents being shown, which an offscreen tab does not promise.
    EXPECT_TRUE(janela->cmdManual_0->isHidden());
    QMouseEvent duplo(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // sendEvent delivers the event at once and does not take ownership, so an event on the stack
    // will do.
    QCoreApplication::sendEvent(janela->Label7, &duplo);
    EXPECT_FALSE(janela->cmdManual_0->isHidden());
    // No batch line chosen for the closing window.
    janela->cmdManual_2->click();
    EXPECT_EQ(roteiro.ultima().texto, "Nenhum arquivo selecionado. Verifique!");
    janela->cmdManual_1->click();
    rq::FrmOS_Baixa_ReqRemoto *rel = nullptr;
    // The click hands back no pointer to the window it opens, so the window is searched for by
    // type.
    for (QWidget *w : QApplication::allWidgets())
        if (auto *x = qobject_cast<rq::FrmOS_Baixa_ReqRemoto *>(w))
            rel = x;
    ASSERT_NE(rel, nullptr);
    EXPECT_TRUE(rel->RelCriticaOS);
    EXPECT_TRUE(rel->vvBaixaColetor);
    rel->close();
    delete rel;
}

} // namespace

TEST_F(ColetorBaixa, TheChosenBatchLineOpensItsClosingWindow)
{
    caixa::Roteiro roteiro;
    abre(true);
    janela->lstArquivosOS->setCurrentRow(0);
    janela->cmdManual_2->click();
    rq::FrmEncerraLoteOS *enc = nullptr;
    for (QWidget *w : QApplication::allWidgets())
        if (auto *x = qobject_cast<rq::FrmEncerraLoteOS *>(w))
            enc = x;
    ASSERT_NE(enc, nullptr) << roteiro.textos().join("\n").toStdString();
    // This window shows the batch number without padding and the team with six digits, unlike the
    // batch line, which has 012 and 005.
    EXPECT_EQ(enc->tx_numArq->text(), "12");
    EXPECT_EQ(enc->tx_dataProc->text(), "07/2024");
    EXPECT_EQ(enc->tx_qtdeOS->text(), "40");
    EXPECT_TRUE(enc->tx_equipe->text().startsWith("000005")) << enc->tx_equipe->text().toStdString();
    enc->close();
    // A deletion posted by close() would wait for an event loop the test does not run; this
    // carries it out now, before the fixture is torn down.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
