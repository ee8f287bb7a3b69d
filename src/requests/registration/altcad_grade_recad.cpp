/*
 * Runs a two-column grid where row 0 holds the headings and each later row a field title and its
 * value. Liga has to come first, because the other methods use the widget pointers it stores;
 * Monta then lays out the heading row and Preenche adds the record's rows. Clique loads the
 * clicked field's rules into `tamanho` and `numerico`, which Tecla applies to typed characters, or
 * opens the list whose choice SaiLista writes back. Alteracoes finally compares the cells with the
 * record kept in `atual`.
 */
#include "requests/registration/altcad_grade_recad.h"

#include "requests/registration/altcad_grade_dados.h"
#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/erros.h"
#include "common/utf8.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>

namespace rq::altcad {

namespace {

const char *kTituloRecad = "Controle de Dados";
// Twips of the designed layout in pixels.
constexpr int twipsRecad(int t) { return t / 15; }

} // namespace

void GradeRecad::Liga(QTableWidget *grade, QComboBox *lista, QPushButton *gerar)
{
    grade_ = grade;
    lista_ = lista;
    gerar_ = gerar;
}

void GradeRecad::Monta()
{
    lista_->hide();
    // clearContents empties the cells but keeps the rows; the row count of 1 is what drops those
    // of an earlier record.
    grade_->clearContents();
    grade_->setRowCount(1);
    grade_->setColumnCount(2);
    // The floor of 200 keeps the columns at 80 and 120 pixels or more; a viewport of 500 gives 200
    // and 300.
    const int largura = qMax(200, grade_->viewport()->width());
    grade_->setColumnWidth(0, int(largura * 0.4));
    grade_->setColumnWidth(1, int(largura * 0.6));
    const char *titulos[] = {"Campos do Recadastramento", "Valores"};
    for (int c = 0; c < 2; ++c) {
        auto *it = new QTableWidgetItem(u(titulos[c]));
        QFont f = it->font();
        f.setBold(true);
        it->setFont(f);
        it->setTextAlignment(Qt::AlignCenter);
        // Enabled alone: a heading can be neither selected nor edited.
        it->setFlags(Qt::ItemIsEnabled);
        grade_->setItem(0, c, it);
    }
}

// Has three outcomes. A failed read or an empty layout changes nothing, `atual` included; a
// missing record empties `atual` and shows the button but leaves the rows alone; a record found
// replaces the rows below the heading.
void GradeRecad::Preenche(qint64 codLigacao)
{
    Protecao p;
    QVector<recad::LayoutRecad> layout;
    std::optional<db::Row> registro;
    const bool ok = p([&] {
        layout = recad::Layout(ConexaoContas());
        if (!layout.isEmpty())
            registro = recad::UltimoRegistro(ConexaoContas(), codLigacao);
    });
    if (!ok || layout.isEmpty())
        return;
    if (!registro) {
        atual.reset();
        gerar_->show();
        return;
    }
    gerar_->hide();
    atual = registro;
    // Line i of the record lands on grid row i + 1, since row 0 is the heading.
    const QVector<recad::LinhaGrid> linhas = recad::LinhasDoRegistro(*registro, layout);
    grade_->setRowCount(1 + int(linhas.size()));
    for (int i = 0; i < linhas.size(); ++i) {
        const int r = i + 1;
        grade_->setItem(r, 0, new QTableWidgetItem(linhas.at(i).titulo));
        grade_->setItem(r, 1, new QTableWidgetItem(linhas.at(i).valor));
        for (int c = 0; c < 2; ++c)
            grade_->item(r, c)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // 315 / 15 gives rows of 21 pixels.
        grade_->setRowHeight(r, twipsRecad(315));
    }
    // Setting items does not move the current cell, so the value to restore is refreshed here and
    // not left to MudaCelula.
    valorEntrada_ = GradeDadosAdicionais::Celula(grade_, grade_->currentRow(), grade_->currentColumn());
}

void GradeRecad::Clique(int linha, int coluna)
{
    if (coluna != 1 || linha < 1) {
        lista_->hide();
        return;
    }
    Protecao p;
    std::optional<recad::LayoutRecad> l;
    // A failed read, or a title the layout does not know, leaves the rules of the previous field
    // in place.
    if (!p([&] { l = recad::LayoutDoTitulo(ConexaoContas(), GradeDadosAdicionais::Celula(grade_, linha, 0)); }) || !l)
        return;
    tamanho = qint16(l->tamanho);
    // Cleared before the options test, so a field of options never inherits the numeric rule of
    // the field clicked before it.
    numerico = false;
    if (!l->opcoes()) {
        lista_->hide();
        numerico = l->numerico();
        return;
    }
    lista_->clear();
    // Measured before the row grows to hold the list. A cell 300 wide gives a list of 280 (300 /
    // 15 = 20 less), and one of 50 gives the minimum of 40.
    const QRect celula = grade_->visualRect(grade_->model()->index(linha, 1));
    lista_->setGeometry(celula.left(), celula.top(), qMax(40, celula.width() - twipsRecad(300)),
                        lista_->sizeHint().height());
    grade_->setRowHeight(linha, lista_->height() + twipsRecad(10));
    // Remembered because the current cell may already have moved when SaiLista runs.
    linhaLista = qint16(linha);
    const QStringList linhas = recad::LinhasOpcoes(*l);
    lista_->addItems(linhas);
    const QString texto = recad::TextoDaCelula(GradeDadosAdicionais::Celula(grade_, linha, 1));
    // Compares the part after " - ": the line "1 - SIM" matches a cell whose text is "SIM". The
    // first match wins; without one, -1 leaves the list with nothing chosen, and SaiLista would
    // then empty the cell.
    int escolhida = -1;
    for (int i = 0; i < linhas.size() && escolhida < 0; ++i)
        if (linhas.at(i).mid(linhas.at(i).indexOf(" - ") + 3).trimmed() == texto)
            escolhida = i;
    lista_->setCurrentIndex(escolhida);
    lista_->show();
    lista_->raise();
    lista_->setFocus();
}

// Digita works on a copy of the cell, which is written back only when it reports a change. The
// target is column 1 of the current row whichever column is current, under the rules left by the
// last Clique.
void GradeRecad::Tecla(QChar tecla)
{
    const int linha = grade_->currentRow();
    if (lista_->isVisible() || linha < 1)
        return;
    QString celula = GradeDadosAdicionais::Celula(grade_, linha, 1);
    switch (recad::Digita(celula, tecla, numerico, tamanho)) {
    case recad::Tecla::Mudou:
        GradeDadosAdicionais::Item(grade_, linha, 1)->setText(celula);
        break;
    case recad::Tecla::Cheia:
        caixa::MsgBox(u("A quantidade máxima de caracteres permitidos") + "\n" + u("neste campo é ") +
                          QString::number(tamanho),
                      caixa::Informacao, kTituloRecad);
        break;
    case recad::Tecla::Ignorada:
        break;
    }
}

void GradeRecad::MudaCelula(int linha, int coluna, int antes, int colunaAntes)
{
    // Must run before the next line: SaiCelula restores from `valorEntrada_`, which still belongs
    // to the cell being left.
    SaiCelula(antes, colunaAntes);
    valorEntrada_ = GradeDadosAdicionais::Celula(grade_, linha, coluna);
}

void GradeRecad::SaiCelula(int linha, int coluna)
{
    // The row may have gone since the move was noted, hence the upper bound as well as the heading
    // and column tests.
    if (linha < 1 || coluna != 1 || linha >= grade_->rowCount())
        return;
    if (!recad::TemDelimitador(GradeDadosAdicionais::Celula(grade_, linha, 1)))
        return;
    // The change text splits at these: a value holding one would be cut.
    caixa::MsgBox(u("O valor não pode conter \" - \" nem \"|\". Verifique...!"), caixa::Exclamacao, kTituloRecad);
    GradeDadosAdicionais::Item(grade_, linha, 1)->setText(valorEntrada_);
}

void GradeRecad::SaiLista()
{
    // `linhaLista` starts at 0, so nothing is written until a list has been opened, nor when its
    // row no longer exists.
    if (linhaLista >= 1 && linhaLista < grade_->rowCount()) {
        const QString linha = lista_->currentIndex() < 0 ? QString() : lista_->currentText();
        const int p = linha.indexOf(" - ");
        // For "1 - SIM", p is 1 and CelulaOpcao gets "SIM" and "1". No choice, or a line without
        // the separator, empties the cell.
        GradeDadosAdicionais::Item(grade_, linhaLista, 1)
            ->setText(p < 0 ? QString() : recad::CelulaOpcao(linha.mid(p + 3), linha.left(p)));
    }
    lista_->hide();
}

void GradeRecad::MostraSalvos(const QVector<CampoRecad> &campos)
{
    for (const CampoRecad &c : campos)
        for (int l = 1; l < grade_->rowCount(); ++l) {
            QTableWidgetItem *t = grade_->item(l, 0);
            if (!t || t->text().trimmed() != c.titulo)
                continue;
            // A text of at most one character is left out. Otherwise 100 blanks set it apart from
            // the value: "1" with "SIM" makes a cell of 104 characters.
            const QString mostrado = c.texto.size() > 1 ? c.valor + QString(100, ' ') + c.texto : c.valor;
            GradeDadosAdicionais::Item(grade_, l, 1)->setText(mostrado);
            break;
        }
}

// Returns true only for Backspace and printable characters, which go to Tecla; keys such as the
// arrows stay with the grid so that it can still navigate. While the list is visible nothing is
// intercepted.
bool GradeRecad::Filtra(QObject *obj, QEvent *ev)
{
    if (obj != grade_ || ev->type() != QEvent::KeyPress || lista_->isVisible())
        return false;
    auto *k = static_cast<QKeyEvent *>(ev);
    if (k->key() == Qt::Key_Backspace) {
        Tecla('\b');
        return true;
    }
    if (!k->text().isEmpty() && k->text().at(0).isPrint()) {
        Tecla(k->text().at(0));
        return true;
    }
    return false;
}

recad::Alteracoes GradeRecad::Alteracoes(db::Connection &c)
{
    // Saving may happen without leaving the cell being typed, so its delimiter check is made here
    // before the values are collected.
    SaiCelula(grade_->currentRow(), grade_->currentColumn());
    recad::Alteracoes a;
    // Each list starts with one empty string, so a caller may read its first element even when no
    // record is loaded.
    a.campos = a.titulos = a.valores = a.textos = QStringList{QString()};
    if (!atual)
        return a;
    QVector<recad::LinhaGrid> linhas;
    for (int r = 1; r < grade_->rowCount(); ++r)
        linhas.append({GradeDadosAdicionais::Celula(grade_, r, 0), GradeDadosAdicionais::Celula(grade_, r, 1)});
    return recad::ChecaAlteracao(linhas, recad::Layout(c), *atual);
}

} // namespace rq::altcad
