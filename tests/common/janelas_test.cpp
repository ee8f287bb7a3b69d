// The window registry and what every window shares, driven offscreen.

#include "common/janelas.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

using namespace rq;

namespace {

// Qt deletes a window closed with deleteLater when the event loop gets to it. This delivers those
// pending deletions at once, so a test can choose the moment.
void ApagaPendentes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// The area wraps a window in a QMdiSubWindow, which becomes its parent. The result is null for a
// null widget or one that is not in such a frame.
QMdiSubWindow *Moldura(QWidget *w) { return qobject_cast<QMdiSubWindow *>(w ? w->parentWidget() : nullptr); }

class Janelas : public ::testing::Test {
protected:
    void SetUp() override
    {
        area.resize(1200, 800);
        area.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
        defineAreaMdi(&area);
        // The factory counts how often it runs, which is how a test tells a reused window from a
        // new one. It captures this, so TearDown has to clear the actions before the fixture goes
        // away.
        registraJanela("mnuTeste", [this] {
            ++criadas;
            auto *w = new QWidget;
            w->setObjectName("FrmTeste");
            auto *b = new QPushButton("Sair", w);
            b->setObjectName("cmdSair");
            return w;
        });
    }
    void TearDown() override
    {
        // The windows are closed and deleted while the area is still registered; only then is the
        // area withdrawn, before the member itself is destroyed.
        area.closeAllSubWindows();
        ApagaPendentes();
        defineAreaMdi(nullptr);
        limpaAcoes();
    }
    // Runs the action as the menu would and returns the window that is active afterwards, so a
    // window that opened without coming to the front is noticed too.
    QWidget *abre()
    {
        EXPECT_TRUE(executaAcao("mnuTeste"));
        QMdiSubWindow *s = area.activeSubWindow();
        return s ? s->widget() : nullptr;
    }
    QMdiArea area;
    int criadas = 0;
};

} // namespace

TEST_F(Janelas, AKeptWindowIsReusedWhileOpen)
{
    QWidget *a = abre();
    ASSERT_TRUE(a);
    EXPECT_EQ(abre(), a);
    EXPECT_EQ(criadas, 1);
    EXPECT_EQ(area.subWindowList().size(), 1);
}

TEST_F(Janelas, EveryWayOfClosingLetsTheWindowOpenAgain)
{
    using Fecha = std::function<void(QWidget *)>;
    // Each entry closes the window by another route. The registry must forget the window in all
    // four cases, or the next opening would bring back one that is about to be deleted.
    const std::pair<const char *, Fecha> modos[] = {
        {"the x", [](QWidget *w) { Moldura(w)->close(); }},
        {"Ctrl+F4",
         [](QWidget *w) {
             w->setFocus();
             QTest::keyClick(w, Qt::Key_F4, Qt::ControlModifier);
             ASSERT_FALSE(Moldura(w)->isVisible());
         }},
        {"closing every inner window", [this](QWidget *) { area.closeAllSubWindows(); }},
        {"closing every inner window while hidden",
         [this](QWidget *w) {
             // Hidden first, so that the close has to work without the window being visible.
             Moldura(w)->hide();
             for (QMdiSubWindow *s : area.subWindowList())
                 s->close();
         }},
    };
    for (const auto &[modo, fecha] : modos) {
        // A QPointer turns null when its widget is deleted, which lets the checks below tell
        // closed from deleted.
        QPointer<QWidget> antes = abre();
        ASSERT_TRUE(antes) << modo;
        fecha(antes);
        // Opened again before Qt got round to deleting the closed one.
        QPointer<QWidget> depois = abre();
        ASSERT_TRUE(depois) << modo;
        EXPECT_NE(depois.data(), antes.data()) << modo;
        // Now the old window is really deleted. That late deletion must not take the new window
        // with it or remove its entry.
        ApagaPendentes();
        EXPECT_TRUE(antes.isNull()) << modo;
        ASSERT_FALSE(depois.isNull()) << modo;
        EXPECT_TRUE(depois->isVisible()) << modo;
        EXPECT_EQ(area.activeSubWindow(), Moldura(depois)) << modo;
        // Closed again so that the next route starts with no window open.
        Moldura(depois)->close();
        ApagaPendentes();
    }
}

TEST_F(Janelas, AWindowOpensAtTheSizeItAskedForWithinTheArea)
{
    auto *grande = new QWidget;
    grande->resize(900, 500);
    mostraJanela(grande);
    // 900 by 500 fits in the area of 1200 by 800, so the window must get at least that; the frame
    // around it may take more.
    EXPECT_GE(grande->width(), 900);
    EXPECT_GE(grande->height(), 500);
    EXPECT_TRUE(area.viewport()->rect().contains(Moldura(grande)->geometry()));

    auto *enorme = new QWidget;
    enorme->resize(3000, 2000);
    mostraJanela(enorme);
    // 3000 by 2000 can't fit, so the size is not checked, just that the whole frame lies inside
    // the visible area.
    EXPECT_TRUE(area.viewport()->rect().contains(Moldura(enorme)->geometry()));
}

TEST_F(Janelas, EnterPressesTheFocusedButtonInEveryWindow)
{
    auto *w = new QWidget;
    auto *l = new QHBoxLayout(w);
    auto *caixa = new QLineEdit(w);
    auto *botao = new QPushButton("Exibir", w);
    auto *ferramenta = new QToolButton(w);
    ferramenta->setFocusPolicy(Qt::StrongFocus);
    for (QWidget *c : {static_cast<QWidget *>(caixa), static_cast<QWidget *>(botao), static_cast<QWidget *>(ferramenta)})
        l->addWidget(c);
    int exibir = 0, atualizar = 0;
    QObject::connect(botao, &QPushButton::clicked, [&] { ++exibir; });
    QObject::connect(ferramenta, &QToolButton::clicked, [&] { ++atualizar; });
    mostraJanela(w);
    // Key presses depend on focus, and focus needs an active window, which is set by hand here.
    QApplication::setActiveWindow(&area);

    botao->setFocus();
    QTest::keyClick(botao, Qt::Key_Return);
    // The Enter of the keypad arrives as another key with the keypad modifier. It has to count
    // like Return, unlike Ctrl further down.
    QTest::keyClick(botao, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(exibir, 2);
    ferramenta->setFocus();
    QTest::keyClick(ferramenta, Qt::Key_Return);
    EXPECT_EQ(atualizar, 1);
    // Not on a box, nor with a modifier.
    caixa->setFocus();
    QTest::keyClick(caixa, Qt::Key_Return);
    botao->setFocus();
    QTest::keyClick(botao, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(exibir, 2);
    EXPECT_EQ(atualizar, 1);

    // A dialog's own default handling presses the button once, not twice.
    QDialog d;
    // Qt makes a push button inside a QDialog an auto-default one, so the dialog presses it on
    // Enter by itself; handling Enter here a second time would give 2.
    auto *ok = new QPushButton("OK", &d);
    int oks = 0;
    QObject::connect(ok, &QPushButton::clicked, [&] { ++oks; });
    d.show();
    ok->setFocus();
    QTest::keyClick(ok, Qt::Key_Return);
    EXPECT_EQ(oks, 1);
}
