/*
 * Runs the value column of the grid by placing one of three shared editors over the current cell
 * and writing its text back when it is left. Clicks, typed keys and moves between rows all end in
 * clique, which closes what is open if asked and then calls edita to open the new cell. Flags set
 * just before that call tell it where the move came from, so they must be set in that order. The
 * row being edited is remembered apart from the grid's current row, because the current one may
 * already have moved when the text is written.
 */
#include "orders/closing/editor_celulas.h"

#include "orders/closing/baixa_textos.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>

namespace rq {

// The grid and the editors are borrowed and must outlive this object. No event filter is installed
// here: the window has to forward events to evento.
EditorCelulas::EditorCelulas(QTableWidget *grade, QLineEdit *linha, QComboBox *lista, QPlainTextEdit *memo,
                             Consulta consulta, Marcas marcas, QObject *pai)
    : QObject(pai), grade_(grade), linha_(linha), lista_(lista), memo_(memo), consulta_(std::move(consulta)),
      marcas_(std::move(marcas))
{
}

QString EditorCelulas::celula(const QTableWidget *g, int l, int c)
{
    const QTableWidgetItem *it = g->item(l, c);
    return it ? it->text() : QString();
}

void EditorCelulas::escreveCelula(QTableWidget *g, int l, int c, const QString &t, bool centrado)
{
    QTableWidgetItem *it = g->item(l, c);
    if (!it) {
        it = new QTableWidgetItem;
        // Without the editable flag the grid opens no editor of its own over the cell. An item
        // that already exists keeps the flags it has.
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        g->setItem(l, c, it);
    }
    it->setText(t);
    it->setTextAlignment(centrado ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
}

// Writes nothing back; a caller that wants the line's text kept calls saiLinha first.
void EditorCelulas::esconde()
{
    linha_->hide();
    lista_->hide();
    memo_->hide();
}

void EditorCelulas::reinicia()
{
    fechaAoClicar_ = true;
    naoAlternaSimNao_ = naoAbreLista_ = editando_ = false;
}

// The key that opened the cell, as its first character (once).
QString EditorCelulas::inicial(bool soDigitos)
{
    const int k = teclaInicial_;
    // Cleared before the test, so a refused key cannot turn up as the first character of a later
    // cell.
    teclaInicial_ = 0;
    if (!baixa::TeclaDigitavel(k) || (soDigitos && (k < 48 || k > 57)))
        return QString();
    return QString(QChar(k));
}

void EditorCelulas::edita()
{
    const int linha = grade_->currentRow();
    if (editando_ || linha < 0 || grade_->currentColumn() < 1)
        return;
    const Campo campo = consulta_(linha);
    if (campo.tipo == Nenhum)
        return;
    // Blocks a second opening while widgets are moved and focused, which can raise events of its
    // own.
    editando_ = true;
    linhaEdicao_ = linha;
    const QRect celula = grade_->visualItemRect(grade_->item(linha, 1));
    const QString atual = texto(linha, 1);
    // The pass-over flags apply only to the row just reached. If that row is of another kind they
    // are dropped, so the next yes/no cell clicked does flip.
    if (campo.tipo != SimNao)
        naoAlternaSimNao_ = false;
    if (campo.tipo != Opcao)
        naoAbreLista_ = false;
    switch (campo.tipo) {
    case Linha:
    case Numero: {
        lista_->hide();
        memo_->hide();
        linha_->setGeometry(celula.x(), celula.y(), celula.width(), qMax(celula.height() - 1, 1));
        // Set before the text, which is then cut to the field's width. The caller must give a
        // width, as the default 0 leaves no room for text.
        linha_->setMaxLength(campo.largura);
        const QString primeiro = inicial(campo.tipo == Numero);
        linha_->setText(primeiro + atual);
        // The typed key goes in front of the old value with the cursor after it: 5 typed on "20"
        // shows "520", and the next key lands after the 5.
        linha_->setCursorPosition(primeiro.isEmpty() ? 0 : 1);
        linha_->show();
        linha_->raise();
        linha_->setFocus();
        break;
    }
    case Memo:
        linha_->hide();
        lista_->hide();
        // The memo has its own row because it is saved on losing focus, when linhaEdicao_ may
        // already point to another cell.
        linhaMemo_ = linha;
        // The division gives a fixed height of 91 pixels, whatever the height of the row.
        memo_->setGeometry(celula.x(), celula.y(), celula.width(), 1365 / 15);
        memo_->setPlainText(inicial(false) + atual);
        memo_->show();
        memo_->raise();
        memo_->setFocus();
        break;
    case SimNao:
        teclaInicial_ = 0;
        // Emptied first, so that a saiLinha set off by the hiding finds nothing to write.
        linha_->clear();
        memo_->clear();
        esconde();
        if (naoAlternaSimNao_)
            naoAlternaSimNao_ = false;
        else
            escreve(linha, 1, atual != marcas_.desmarcado ? marcas_.desmarcado : marcas_.marcado, true);
        break;
    case Opcao:
        teclaInicial_ = 0;
        linha_->hide();
        memo_->hide();
        lista_->clear();
        lista_->addItems(campo.itens);
        lista_->setGeometry(celula.x(), celula.y(), celula.width(), lista_->sizeHint().height());
        // addItems selects the first choice by itself, so an empty cell needs -1 to show none
        // chosen. A text missing from the list also gives -1, through findText.
        lista_->setCurrentIndex(atual.isEmpty() || atual == marcas_.vazio ? -1 : lista_->findText(atual));
        if (naoAbreLista_) {
            naoAbreLista_ = false;
            lista_->hide();
        } else {
            lista_->show();
            lista_->raise();
            lista_->setFocus();
            grade_->setRowHeight(linha, lista_->height() + 1);
        }
        break;
    case Nenhum:
    case Outro:
        break;
    }
    editando_ = false;
}

void EditorCelulas::clique()
{
    // A mouse click first stores an open line and hides all editors. A move from the keyboard
    // skips this once, and the flag is raised again for the next click.
    if (fechaAoClicar_) {
        if (!linha_->isHidden())
            saiLinha();
        esconde();
    } else {
        fechaAoClicar_ = true;
    }
    edita();
}

void EditorCelulas::teclaGrade(int teclaQt)
{
    if (grade_->rowCount() == 0)
        return;
    // With no current row the first one is taken, and the column is forced to 1 since edita
    // ignores the titles.
    grade_->setCurrentCell(qMax(grade_->currentRow(), 0), 1);
    fechaAoClicar_ = false;
    teclaInicial_ = baixa::CodigoTecla(teclaQt);
    clique();
}

void EditorCelulas::teclaLinha(int teclaQt)
{
    const int k = baixa::CodigoTecla(teclaQt);
    if (k == 13 || k == 38 || k == 40) {
        // Here even an empty line is written, so Enter or an arrow can clear a cell, whereas
        // saiLinha leaves the old value.
        if (!linha_->isHidden()) {
            escreve(linhaEdicao_, 1, linha_->text());
            linha_->hide();
        }
        if (k == 38)
            volta(linhaEdicao_);
        else
            avanca(linhaEdicao_);
    } else if (k == 27) {
        // Clearing before hiding is what discards the edit, since saiLinha does not write an empty
        // line.
        linha_->clear();
        linha_->hide();
    }
}

void EditorCelulas::saiLinha()
{
    if (!linha_->text().isEmpty())
        escreve(linhaEdicao_, 1, linha_->text());
    linha_->hide();
}

void EditorCelulas::saiMemo()
{
    const QString t = memo_->toPlainText();
    // An emptied memo leaves the caller's mark instead of an empty cell.
    escreve(linhaMemo_, 1, t.isEmpty() ? marcas_.vazio : t);
    memo_->hide();
}

void EditorCelulas::escolheLista()
{
    escreve(linhaEdicao_, qMax(grade_->currentColumn(), 1), lista_->currentText());
}

void EditorCelulas::teclaLista(int teclaQt)
{
    const int k = baixa::CodigoTecla(teclaQt);
    // Enter writes nothing itself: the cell gets its choice through escolheLista.
    if (k == 13)
        avanca(linhaEdicao_);
    else if (k == 27)
        lista_->hide();
}

// Ends a keyboard walk at either edge of the grid: open text is stored, the editors are hidden and
// the flags return to what a mouse click expects.
void EditorCelulas::fim()
{
    fechaAoClicar_ = true;
    naoAlternaSimNao_ = naoAbreLista_ = false;
    if (!linha_->isHidden())
        saiLinha();
    if (!memo_->isHidden())
        saiMemo();
    lista_->hide();
}

// Moving from the keyboard keeps the row just written: the next click
// must not close the editor it opens, nor flip a yes/no cell passed over.
void EditorCelulas::avanca(int linha)
{
    // With four rows, leaving row 3 ends the edit instead of going round to the first row.
    if (linha + 1 >= grade_->rowCount()) {
        fim();
        return;
    }
    grade_->setCurrentCell(linha + 1, 1);
    fechaAoClicar_ = false;
    naoAlternaSimNao_ = true;
    naoAbreLista_ = false;
    clique();
}

void EditorCelulas::volta(int linha)
{
    if (linha < 1) {
        fim();
        return;
    }
    grade_->setCurrentCell(linha - 1, 1);
    fechaAoClicar_ = false;
    // Going up also keeps a choice list closed, while avanca opens it.
    naoAlternaSimNao_ = naoAbreLista_ = true;
    clique();
}

bool EditorCelulas::evento(QObject *obj, QEvent *ev)
{
    const bool tecla = ev->type() == QEvent::KeyPress;
    const int k = tecla ? static_cast<QKeyEvent *>(ev)->key() : 0;
    if (obj == grade_ && tecla) {
        teclaGrade(k);
        return true;
    }
    if (obj == linha_) {
        // Only these keys are taken from the line; the others return false and reach the widget as
        // ordinary typing.
        if (tecla && (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Up || k == Qt::Key_Down ||
                      k == Qt::Key_Escape)) {
            teclaLinha(k);
            return true;
        }
        if (ev->type() == QEvent::FocusOut && !linha_->isHidden())
            saiLinha();
    } else if (obj == lista_) {
        if (tecla && (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Escape)) {
            teclaLista(k);
            return true;
        }
        // Opening the drop-down also takes the focus from the list, so it is hidden only when its
        // popup is not showing.
        if (ev->type() == QEvent::FocusOut && !lista_->view()->isVisible())
            lista_->hide();
    } else if (obj == memo_) {
        // Escape saves the memo rather than dropping it, and Enter is left to the memo as a line
        // break.
        if (tecla && k == Qt::Key_Escape) {
            saiMemo();
            return true;
        }
        // The hidden test prevents a second write when the focus is lost because saiMemo has just
        // hidden the memo.
        if (ev->type() == QEvent::FocusOut && !memo_->isHidden())
            saiMemo();
    }
    return false;
}

} // namespace rq
