// Grids, empty lists and tall windows as a clerk reads them, offscreen.

#include "common/janelas.h"
#include "common/legibilidade.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace rq;

namespace {

// Runs the events already posted, so that work put off to the event loop is done before a test
// measures.
void Assenta() { QCoreApplication::processEvents(); }

int LarguraDe(const QWidget *w, const QString &t) { return w->fontMetrics().horizontalAdvance(t); }

// A shown grid that is handed to ajustaColunasAoConteudo once, while it still has no rows. Rows
// added later must therefore widen the columns without a second call.
struct Grade {
    QTableWidget t{0, 3};
    Grade()
    {
        t.setHorizontalHeaderLabels({"O.S", "Data", ""});
        for (int c = 0; c < 3; ++c)
            t.setColumnWidth(c, 30);
        t.resize(600, 300);
        t.show();
        ajustaColunasAoConteudo(&t);
    }
    // Fills columns 0 and 1 only; the third has neither caption nor item. Events run before
    // returning, so the widths can be read at once.
    void linha(const QString &os, const QString &data)
    {
        const int r = t.rowCount();
        t.insertRow(r);
        t.setItem(r, 0, new QTableWidgetItem(os));
        t.setItem(r, 1, new QTableWidgetItem(data));
        Assenta();
    }
};

} // namespace

TEST(Legibilidade, GridColumnsWidenToTheirRowsAndKeepWhatTheClerkSetByHand)
{
    Grade g;
    g.linha("000001.2026", "14/12/2026 15:03:04");
    EXPECT_GT(g.t.columnWidth(0), LarguraDe(&g.t, "000001.2026"));
    EXPECT_GT(g.t.columnWidth(1), LarguraDe(&g.t, "14/12/2026 15:03:04"));
    EXPECT_EQ(g.t.columnWidth(2), 30) << "a blank column keeps the width the window gave it";

    // Never narrowed when shorter rows come.
    const int largura = g.t.columnWidth(1);
    // Dropping the rows leaves the column widths alone. The next date is shorter than the first,
    // so a plain fit to the contents would narrow the column here.
    g.t.setRowCount(0);
    g.linha("1", "1/1/2026");
    EXPECT_EQ(g.t.columnWidth(1), largura);

    // The clerk drags the first column narrower: the next load keeps it.
    QWidget *cab = g.t.horizontalHeader()->viewport();
    // The resize is placed between a press and a release on the header's viewport, as in a real
    // drag. resizeSection alone would look the same as a width set by the program.
    QMouseEvent aperta(QEvent::MouseButtonPress, QPointF(1, 1), cab->mapToGlobal(QPointF(1, 1)), Qt::LeftButton,
                       Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(cab, &aperta);
    g.t.horizontalHeader()->resizeSection(0, 40);
    QMouseEvent solta(QEvent::MouseButtonRelease, QPointF(1, 1), cab->mapToGlobal(QPointF(1, 1)), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(cab, &solta);
    g.linha("000002.2026 com texto longo", "15/12/2026 08:00:00");
    // The new text needs far more than 40 pixels, so only a remembered choice explains this width.
    EXPECT_EQ(g.t.columnWidth(0), 40);
    EXPECT_EQ(g.t.columnWidth(1), largura);
}

TEST(Legibilidade, AnEmptyListOrComboSaysWhereItIsFilledAndStopsOnceItHasRows)
{
    const QString aviso = "Nenhuma equipe cadastrada (Cadastros > Equipe > Equipe)";
    QComboBox combo;
    avisaQuandoVazia(&combo, aviso);
    EXPECT_EQ(combo.placeholderText(), aviso);
    combo.addItem("001 - NORTE");
    // Index -1 leaves nothing chosen, the state in which Qt would draw the placeholder.
    combo.setCurrentIndex(-1);
    EXPECT_EQ(combo.placeholderText(), QString()) << "a filled combo with nothing chosen says nothing";
    combo.clear();
    EXPECT_EQ(combo.placeholderText(), aviso);

    QListWidget lista;
    lista.resize(200, 120);
    // isVisible is true only when the parents are shown too, so the list must be on screen for the
    // checks on the label.
    lista.show();
    avisaQuandoVazia(&lista, aviso);
    Assenta();
    // The same pointer is used after rows come and go, so the label has to be hidden and shown
    // again, not deleted.
    auto *rotulo = lista.viewport()->findChild<QLabel *>();
    ASSERT_TRUE(rotulo);
    EXPECT_EQ(rotulo->text(), aviso);
    EXPECT_TRUE(rotulo->isVisible());
    lista.addItem("01 - LIGACAO");
    // No events run in between: the label must hide as part of the insertion itself.
    EXPECT_FALSE(rotulo->isVisible());
    lista.clear();
    EXPECT_TRUE(rotulo->isVisible());
}

TEST(Legibilidade, AWindowTallerThanTheAreaScrollsAndKeepsItsControlsAndFloatingFrames)
{
    QMdiArea area;
    area.resize(800, 400);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    // mostraJanela takes no area argument, so the area has to be set before the window is shown.
    defineAreaMdi(&area);
    auto *j = new QWidget;
    auto *l = new QVBoxLayout(j);
    // Thirty rows of at least 20 pixels need 600, more than the area's 400, even before spacing
    // and margins.
    for (int i = 0; i < 30; ++i) {
        auto *r = new QLabel(QString("Linha %1").arg(i));
        r->setObjectName(QString("linha%1").arg(i));
        r->setMinimumHeight(20);
        l->addWidget(r);
    }
    auto *botoes = new QHBoxLayout;
    auto *gravar = new QPushButton("Gravar");
    botoes->addWidget(gravar);
    l->addLayout(botoes);
    auto *flutuante = new QLabel("Quadro", j); // placed by hand over the rows
    flutuante->setObjectName("flutuante");
    mostraJanela(j);
    Assenta();
    // Only a scroll area placed directly in the window counts, not one nested deeper.
    auto *rolagem = j->findChild<QScrollArea *>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(rolagem);
    EXPECT_TRUE(rolagem->isAncestorOf(j->findChild<QLabel *>("linha29")));
    EXPECT_GE(j->findChild<QLabel *>("linha0")->height(), 20) << "rows keep their height";
    EXPECT_FALSE(rolagem->isAncestorOf(gravar)) << "the buttons at the foot stay in view";
    EXPECT_TRUE(gravar->isVisible());
    // The whole button, moved into the window's coordinates, must lie inside it; being visible
    // does not rule out being cut off.
    EXPECT_TRUE(j->rect().contains(QRect(gravar->mapTo(j, QPoint()), gravar->size())));
    EXPECT_EQ(flutuante->parentWidget(), j);
    // Qt stacks siblings in the order of the child list, so a later index is drawn on top.
    EXPECT_GT(j->children().indexOf(flutuante), j->children().indexOf(rolagem)) << "the frame stays above";
    area.closeAllSubWindows();
    // Carries out pending deleteLater calls now, while the area still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The area is local to this test, so it is unset before it goes out of scope.
    defineAreaMdi(nullptr);
}
