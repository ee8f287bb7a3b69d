#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "support/convencoes.h"
#include "harness/fixture.h"
#include "support/menu/frmsuporte.h"
#include "support/registra.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTest>

using namespace rq;
using namespace rq::suporte;
using namespace rqtest;

namespace {

// Which registered windows the menus opened, by name.
struct Aberturas {
    QStringList nomes;
    // Each action keeps a pointer to this object, so the actions must be cleared before it is
    // destroyed; the fixture does that in TearDown.
    void registra(const QStringList &lista)
    {
        for (const QString &n : lista)
            registraAcao(n, [this, n] { nomes << n; });
    }
};

// Runs parallel to kOpcoesLancador: entry i is what option i opens. The numbers in the names do
// not agree, since OptSuporte03 opens kAbreBdSuporte and OptSuporte04 opens FrmSuporteTecnico03,
// so a new tool needs an entry at the same position in both lists.
const QStringList kJanelasLancador = {"FrmSuporteTecnico01", "FrmSuporteTecnico02", kAbreBdSuporte,
                                      "FrmSuporteTecnico03", "FrmSuporteTecnico04", "FrmSuporteTecnico06",
                                      "FrmSuporteTecnico07", "FrmSuporteTecnico09", "FrmSuporteTecnicoReq10"};
const QStringList kOpcoesLancador = {"optSuporte01", "optSuporte02", "OptSuporte03", "OptSuporte04", "OptSuporte05",
                                     "OptSuporte06", "OptSuporte07", "OptOSonline", "OptCorrigeNumOS"};

// Stores the value under screen CONTROLE, index 4, of the accounts system, the row that decides
// whether the batch tools are offered.
void defineControle4(const QString &valor) { LeGrava_ControleTelas(true, estado().Sistema_Contas, "CONTROLE", 4, valor); }

} // namespace

class MenuSuporteTeste : public BancoTeste {
protected:
    void SetUp() override
    {
        BancoTeste::SetUp();
        // Set before any window is built, because the launcher puts both names in its captions.
        estado().NomeSistemaContas = "Contas Mil";
        estado().NomeSistemaRequerimento = "Req Mil";
    }
    void TearDown() override
    {
        // The registry outlives a single test, and its actions point into this fixture, so they
        // are removed before the members go.
        limpaAcoes();
        BancoTeste::TearDown();
    }
    caixa::Roteiro roteiro;
    Aberturas aberturas;
};

TEST_F(MenuSuporteTeste, ConfirmingEitherMenuWithoutAChoiceKeepsItOpenWithTheNotice)
{
    FrmSuporte menu;
    FrmSuporteTecnico lancador;
    for (MenuSuporte *m : {static_cast<MenuSuporte *>(&menu), static_cast<MenuSuporte *>(&lancador)}) {
        m->show();
        // The roteiro serves both rounds of the loop, so the beeps are compared with the count at
        // the start of the round.
        const int antes = roteiro.beeps();
        EXPECT_FALSE(m->CmdOk_Click());
        EXPECT_TRUE(m->isVisible());
        EXPECT_EQ(roteiro.ultima().texto, QString::fromUtf8("É necessário indicar uma das opções. Verifique...!"));
        EXPECT_EQ(roteiro.ultima().titulo, "Controle de dados");
        EXPECT_EQ(roteiro.ultima().estilo, caixa::Informacao);
        EXPECT_EQ(roteiro.beeps(), antes + 1);
    }
}

TEST_F(MenuSuporteTeste, EachMenuOptionOpensItsWindowAndTheMenuCloses)
{
    aberturas.registra({"FrmSuporteTecnico", "FrmSuporteGeraBDreqNet", "FrmImprimeDadosTecnicos", "FrmSuporteTecnico08"});
    const QStringList opcoes = {"OptSuporteTecnico", "OptGeraBDreqNet", "OptGeraRelDadosTecnicos",
                                "OptConsultaGuiaConversao"};
    // Matched to the options by position; here SSPanel1 belongs to the fourth option, whereas in
    // the launcher the panel of that name selects nothing.
    const QStringList paineis = {"Painel01", "Painel02", "Painel03", "SSPanel1"};
    for (int i = 0; i < opcoes.size(); ++i) {
        // Created on the heap because the menu is deleted after closing. The QPointer turns null
        // at that moment, which is how the deletion is checked.
        QPointer<FrmSuporte> m = new FrmSuporte;
        m->show();
        // The caption panel selects its option.
        QTest::mouseClick(m->findChild<QLabel *>(paineis[i]), Qt::LeftButton);
        EXPECT_TRUE(m->opcao(opcoes[i])->isChecked()) << opcoes[i].toStdString();
        EXPECT_TRUE(m->CmdOk_Click());
        // No event loop is running here, so the pending deletion has to be delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(m.isNull());
    }
    EXPECT_EQ(aberturas.nomes, (QStringList{"FrmSuporteTecnico", "FrmSuporteGeraBDreqNet", "FrmImprimeDadosTecnicos",
                                            "FrmSuporteTecnico08"}));
}

TEST_F(MenuSuporteTeste, TheLauncherOpensTheToolOfTheFirstChosenOptionInItsTableOrder)
{
    // With any other value OptSuporte05 and OptSuporte06 would be disabled, and this test goes
    // through every option.
    defineControle4("SIM");
    aberturas.registra(kJanelasLancador);
    for (int i = 0; i < kOpcoesLancador.size(); ++i) {
        QPointer<FrmSuporteTecnico> m = new FrmSuporteTecnico;
        m->show();
        m->opcao(kOpcoesLancador[i])->setChecked(true);
        EXPECT_TRUE(m->CmdOk_Click());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(m.isNull());
    }
    // Comparing the whole list checks the pairing and also that no confirmation opened a second
    // window.
    EXPECT_EQ(aberturas.nomes, kJanelasLancador);
}

TEST_F(MenuSuporteTeste, TheLauncherShowsTheSystemNamesAndItsEighthPanelSelectsNothing)
{
    FrmSuporteTecnico m;
    m.show();
    EXPECT_EQ(m.windowTitle(), QString::fromUtf8(" Suporte técnico"));
    EXPECT_EQ(m.findChild<QLabel *>("Painel01")->text(), "Backup restaurado do Contas Mil");
    EXPECT_EQ(m.findChild<QLabel *>("Painel02")->text(), "Backup restaurado do Req Mil");
    QTest::mouseClick(m.findChild<QLabel *>("Painel04"), Qt::LeftButton);
    EXPECT_TRUE(m.opcao("OptSuporte04")->isChecked());
    // OptSuporte04 was chosen just before, so the click must neither select OptOSonline nor undo
    // the earlier choice.
    QTest::mouseClick(m.findChild<QLabel *>("SSPanel1"), Qt::LeftButton);
    EXPECT_FALSE(m.opcao("OptOSonline")->isChecked());
    EXPECT_TRUE(m.opcao("OptSuporte04")->isChecked());
    EXPECT_EQ(m.opcao("OptCorrigeNumOS")->text(), QString::fromUtf8("  Verifica número de OS duplicada"));
}

TEST_F(MenuSuporteTeste, TheBatchToolsAreOfferedOnlyWhenTheSettingIsSim)
{
    struct Caso {
        const char *valor; // nullptr: no row
        bool oferecidas;
    };
    // Only the exact text SIM counts: a shortened form, lower case with a trailing blank, and a
    // missing row all leave the tools off.
    const Caso casos[] = {{"SIM", true}, {"S", false}, {"sim ", false}, {nullptr, false}};
    const QString conta = "SELECT COUNT(*) FROM ControleTelas WHERE Sistema = ? AND tela = 'CONTROLE' AND Indice = 4";
    for (const Caso &caso : casos) {
        // Removes the row left by the previous case, so that the nullptr case really runs without
        // one.
        contas().exec("DELETE FROM ControleTelas WHERE Sistema = ? AND tela = 'CONTROLE' AND Indice = 4",
                      {estado().Sistema_Contas});
        if (caso.valor)
            defineControle4(caso.valor);
        FrmSuporteTecnico m;
        EXPECT_EQ(m.opcao("OptSuporte05")->isEnabled(), caso.oferecidas) << (caso.valor ? caso.valor : "(none)");
        EXPECT_EQ(m.opcao("OptSuporte06")->isEnabled(), caso.oferecidas);
        EXPECT_TRUE(m.opcao("OptSuporte04")->isEnabled());
        // Clicking the panel of a tool not offered chooses nothing.
        QTest::mouseClick(m.findChild<QLabel *>("Painel05"), Qt::LeftButton);
        EXPECT_EQ(m.opcao("OptSuporte05")->isChecked(), caso.oferecidas);
        // Reading the setting must not create it: with no row beforehand the count is still 0
        // after the window was built and clicked.
        EXPECT_EQ(contas().scalar(conta, {estado().Sistema_Contas}).toInt(), caso.valor ? 1 : 0);
    }
}

TEST_F(MenuSuporteTeste, AnUnregisteredToolLeavesTheMenuClosedAndNothingElseOpened)
{
    // The chosen option has no action of its own, and the one registered here belongs to another
    // option. Confirming still returns true and shows no notice.
    registraAcao("FrmSuporteTecnico", [] {});
    QPointer<FrmSuporte> m = new FrmSuporte;
    m->opcao("OptGeraBDreqNet")->setChecked(true);
    EXPECT_TRUE(m->CmdOk_Click());
    EXPECT_EQ(roteiro.quantas(), 0);
}

TEST_F(MenuSuporteTeste, TheSupportMenuEntryOpensTheMenuAndTheLauncherIsRegistered)
{
    Registra();
    EXPECT_TRUE(executaAcao("MnuRotinasDeSuporte"));
    // The action hands back no window, so the menu is looked for among the application's top-level
    // widgets.
    auto janelas = QApplication::topLevelWidgets();
    FrmSuporte *achado = nullptr;
    for (QWidget *w : janelas)
        if (auto *f = qobject_cast<FrmSuporte *>(w))
            achado = f;
    ASSERT_NE(achado, nullptr);
    EXPECT_EQ(achado->windowTitle(), " Rotinas de suporte");
    achado->close();
    EXPECT_TRUE(acaoRegistrada("FrmSuporteTecnico"));
}

class MesProcessamentoTeste : public BancoTeste {};

TEST_F(MesProcessamentoTeste, TheProcessingMonthIsTheClosedMonthPlusThirtyFiveDaysInThreeForms)
{
    // With no row in Controle there is no closed month to count from, so the result is empty
    // rather than a default month.
    EXPECT_FALSE(MesDeProcessamento(contas()).has_value());
    // Counted from 1 December 2024, thirty-five days lead to 5 January 2025. The case crosses a
    // year end, so the year must change along with the month.
    contas().exec("INSERT INTO Controle (cod_controle, Data_ult_fech_Requerimento) VALUES (1, '202412')");
    const auto m = MesDeProcessamento(contas());
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->mostrado, "01/2025");
    EXPECT_EQ(m->mmaaaa, "012025");
    EXPECT_EQ(m->aaaamm, "202501");
}

TEST(MesReferencia, AnInvalidMonthIsRefusedAndClearedOnLeavingTheBox)
{
    struct Caso {
        const char *digitado;
        const char *fica;
        bool recusado;
    };
    // Months 13 and 00 lie just outside the valid range on either side. An empty box is accepted
    // without a notice, so leaving it blank is allowed.
    const Caso casos[] = {{"132025", "", true}, {"022025", "022025", false}, {"", "", false}, {"002025", "", true}};
    for (const Caso &caso : casos) {
        // A new roteiro for each case, so the count of notices starts from zero.
        caixa::Roteiro roteiro;
        QLineEdit box;
        InstalaMesReferencia(&box);
        QTest::keyClicks(&box, caso.digitado);
        // Called directly in place of a real loss of focus, which would need a visible, active
        // window.
        SaiMesReferencia(&box);
        EXPECT_EQ(ValorMesReferencia(&box), caso.fica) << caso.digitado;
        ASSERT_EQ(roteiro.quantas(), caso.recusado ? 1 : 0) << caso.digitado;
        if (caso.recusado) {
            EXPECT_EQ(roteiro.ultima().texto, QString::fromUtf8("Data inválida...!"));
            EXPECT_EQ(roteiro.ultima().estilo, caixa::Critico);
        }
    }
}
