#pragma once
// EditorCelulas: edits the value column of a grid of fields (title in
// column 0, value in column 1) through three editors kept over the grid's
// viewport: a line for text, dates and numbers, a list for a choice, a memo
// for long text. A yes/no cell flips on a click and opens no editor.
//
// The grid itself stays read-only (its items are never in edit mode): a
// click or a typed key opens the editor over the cell, the first key typed
// becomes its first character, Enter and Down go to the next row, Up to the
// one before, Escape drops the line or the list. Which editor a row gets
// comes from the caller, so the grid knows nothing of where its fields are
// defined.

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QComboBox;
class QEvent;
class QLineEdit;
class QPlainTextEdit;
class QTableWidget;

namespace rq {

class EditorCelulas : public QObject {
public:
    // Nenhum: the row has no field, the click does nothing; Outro: a field
    // of a kind no editor shows.
    enum Tipo { Nenhum, Linha, Numero, Memo, SimNao, Opcao, Outro };
    struct Campo {
        Tipo tipo = Nenhum;
        int largura = 0;   // the line's max length
        QStringList itens; // the list's choices
    };
    // The field of a row, looked up when its cell is opened.
    using Consulta = std::function<Campo(int linha)>;
    // What a yes/no cell shows, and what an emptied memo leaves.
    struct Marcas {
        QString marcado, desmarcado, vazio;
    };

    EditorCelulas(QTableWidget *grade, QLineEdit *linha, QComboBox *lista, QPlainTextEdit *memo, Consulta consulta,
                  Marcas marcas, QObject *pai = nullptr);

    // The grid clicked (or a row reached from the keyboard).
    void clique();
    // A key on the grid itself: opens the current row's cell with it.
    void teclaGrade(int teclaQt);
    void teclaLinha(int teclaQt);
    void saiLinha();
    void escolheLista();
    void teclaLista(int teclaQt);
    void saiMemo();
    void esconde();
    // Back to a click closing what is open (a new set of rows).
    void reinicia();
    // The window's event filter hands the editors' and the grid's events
    // here; true when the event was used up.
    bool evento(QObject *obj, QEvent *ev);

    // A cell's text ("" with no item), and its writing: a new item is
    // selectable but never editable in place.
    static QString celula(const QTableWidget *g, int l, int c);
    static void escreveCelula(QTableWidget *g, int l, int c, const QString &t, bool centrado = false);

private:
    void edita();
    void avanca(int linha);
    void volta(int linha);
    void fim();
    void escreve(int l, int c, const QString &t, bool centrado = false) { escreveCelula(grade_, l, c, t, centrado); }
    QString texto(int l, int c) const { return celula(grade_, l, c); }
    QString inicial(bool soDigitos);

    QTableWidget *grade_;
    QLineEdit *linha_;
    QComboBox *lista_;
    QPlainTextEdit *memo_;
    Consulta consulta_;
    Marcas marcas_;
    int linhaEdicao_ = 0, linhaMemo_ = 0, teclaInicial_ = 0;
    bool fechaAoClicar_ = true, naoAlternaSimNao_ = false, naoAbreLista_ = false, editando_ = false;
};

} // namespace rq
