// The grid cell editors on a grid of their own, without the closing window:
// which editor a row opens, what the opening key and the moving keys do.

#include "orders/closing/editor_celulas.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace rq;

namespace {

// The order of the members matters: the editor is built from the grid and the three widgets, so
// they come before it, and it is destroyed before them. The widgets belong to the grid's viewport
// and are deleted with it.
struct Grade {
    std::unique_ptr<QTableWidget> grade{new QTableWidget(4, 2)};
    QLineEdit *linha = new QLineEdit(grade->viewport());
    QComboBox *lista = new QComboBox(grade->viewport());
    QPlainTextEdit *memo = new QPlainTextEdit(grade->viewport());
    EditorCelulas editor{grade.get(), linha, lista, memo,
                         [](int l) {
                             // One field per row: text of four characters, a number of three
                             // digits, a yes/no and a choice of A or B. The row indexes the array
                             // directly, so the grid must not have more than these four rows.
                             const EditorCelulas::Campo campos[] = {{EditorCelulas::Linha, 4, {}},
                                                                    {EditorCelulas::Numero, 3, {}},
                                                                    {EditorCelulas::SimNao, 0, {}},
                                                                    {EditorCelulas::Opcao, 0, {"A", "B"}}};
                             return campos[l];
                         },
                         {"[X]", "[ ]", "-"}};
    Grade()
    {
        // The widgets are hidden explicitly, so that isHidden turns false only when the editor
        // opens one of them.
        for (QWidget *w : {static_cast<QWidget *>(linha), static_cast<QWidget *>(lista), static_cast<QWidget *>(memo)})
            w->hide();
        // The yes/no row starts as unmarked, the others empty.
        for (int l = 0; l < 4; ++l)
            EditorCelulas::escreveCelula(grade.get(), l, 1, l == 2 ? "[ ]" : "");
    }
    QString valor(int l) const { return EditorCelulas::celula(grade.get(), l, 1); }
};

} // namespace

TEST(EditorCelulas, TheOpeningKeyIsTheFirstCharacterOnlyWhereTheFieldTakesIt)
{
    // A key the field does not take still opens the editor, only with no text: the down arrow on
    // the text row, or the letter A on the number row.
    const struct {
        int linha, tecla;
        QString texto;
        int largura;
    } casos[] = {
        {0, Qt::Key_A, "A", 4}, {0, Qt::Key_Down, "", 4}, {1, Qt::Key_7, "7", 3}, {1, Qt::Key_A, "", 3},
    };
    for (const auto &c : casos) {
        Grade g;
        g.grade->setCurrentCell(c.linha, 1);
        g.editor.teclaGrade(c.tecla);
        // The grid itself is never shown, so isVisible would be false in every case; isHidden
        // tells whether this widget was opened.
        ASSERT_FALSE(g.linha->isHidden()) << c.linha << " " << c.tecla;
        EXPECT_EQ(g.linha->text(), c.texto) << c.tecla;
        EXPECT_EQ(g.linha->maxLength(), c.largura);
    }
}

TEST(EditorCelulas, EnterWritesTheLineAndMovesOnWithoutFlippingTheYesNoPassedOver)
{
    Grade g;
    g.grade->setCurrentCell(1, 1);
    // The key both opens the line and becomes its text, so Enter right after it stores 4.
    g.editor.teclaGrade(Qt::Key_4);
    g.editor.teclaLinha(Qt::Key_Return);
    EXPECT_EQ(g.valor(1), "4");
    EXPECT_EQ(g.grade->currentRow(), 2);
    EXPECT_EQ(g.valor(2), "[ ]"); // reached from the keyboard: not flipped
    g.editor.clique();            // a click flips it, and back
    EXPECT_EQ(g.valor(2), "[X]");
    g.editor.clique();
    EXPECT_EQ(g.valor(2), "[ ]");
    // A click opens the choice's list; Escape drops a line.
    g.grade->setCurrentCell(3, 1);
    g.editor.clique();
    EXPECT_FALSE(g.lista->isHidden());
    EXPECT_EQ(g.lista->count(), 2);
    // Index 1 of the list is B, which reaches the cell only through escolheLista.
    g.lista->setCurrentIndex(1);
    g.editor.escolheLista();
    EXPECT_EQ(g.valor(3), "B");
    g.grade->setCurrentCell(0, 1);
    g.editor.clique();
    g.linha->setText("zz");
    // Without the Escape, zz would be the line's text to store; the cell must still be empty.
    g.editor.teclaLinha(Qt::Key_Escape);
    EXPECT_TRUE(g.linha->isHidden());
    EXPECT_EQ(g.valor(0), "");
}
