#pragma once
// The additional-data page's grid of the integrated registration change:
// one row per field of the layout (hidden code, title, change mark "x",
// value, hidden value at load and type), with a line, a list and a memo
// kept over the grid's viewport for the value of a marked row. A yes/no
// value keeps its glyph as text ("þ" ticked, "q" empty) and shows a check
// box. The window hands it the clicks and the editors' events and reads
// the rows back.

#include "requests/registration/altcad.h"
#include "requests/registration/verificacao_altcad.h"

#include <QString>
#include <QVector>

class QComboBox;
class QEvent;
class QLineEdit;
class QObject;
class QPlainTextEdit;
class QTableWidget;
class QTableWidgetItem;

namespace rq::altcad {

class GradeDadosAdicionais {
public:
    // The window's controls, once its form has built them.
    void Liga(QTableWidget *grade, QLineEdit *linha, QComboBox *lista, QPlainTextEdit *memo);

    // One row per layout field (nothing without a layout).
    void Preenche();
    // A click: the mark column flips the row's mark, a value cell of a
    // marked row opens its editor (the one open is closed first).
    void Clique();
    // After a key moved the grid's current cell.
    void TeclaGrade();
    void Edita();
    // Enter, Up and Down commit the line, Esc drops its text.
    void TeclaLinha(int teclaQt);
    void SaiLinha();
    void EscolheLista();
    void SaiLista();
    void SaiMemo();
    // A yes/no value written with its value at load.
    void MarcaSimNao(int linha, const QString &glifo);
    // One item-90 entry of a saved request into its field's row.
    void Carrega(const DadoAdicional &a);
    // The new value of row `linha` checked for the connection (its boxes
    // shown); a blank number becomes 0 first.
    bool Valida(int linha, qint64 codLigacao);
    // The rows as the change text and the check read them, and the check's
    // tidied rows written back.
    QVector<DadoAdicional> Linhas() const;
    QVector<altcadinteg::LinhaDadoAdicional> LinhasVerif() const;
    void Devolve(const QVector<altcadinteg::LinhaDadoAdicional> &antes,
                 const QVector<altcadinteg::LinhaDadoAdicional> &depois);
    // The editors' and the grid's events (true: used up).
    bool Filtra(QObject *obj, QEvent *ev);
    // A new set of rows: no row edited, no numeric line.
    void Reinicia();

    // A cell's text ("" with no item), and its item (made when missing).
    static QString Celula(const QTableWidget *g, int linha, int coluna);
    static QTableWidgetItem *Item(QTableWidget *g, int linha, int coluna);

private:
    void esconde(std::initializer_list<QWidget *> ws);

    QTableWidget *grade_ = nullptr;
    QLineEdit *linha_ = nullptr;
    QComboBox *lista_ = nullptr;
    QPlainTextEdit *memo_ = nullptr;
    // The row an editor covers, the memo cell, the numeric flag, the
    // click-armed, busy and closing flags.
    int linhaEditada_ = 0, linhaMemo_ = -1, colunaMemo_ = -1;
    bool numerico_ = false, armado_ = false, ocupado_ = false, fechando_ = false;
};

} // namespace rq::altcad
