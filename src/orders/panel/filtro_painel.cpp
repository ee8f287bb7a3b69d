// The filter rows of the panel's grids: row 1 of GradeMonitOS and GridProg.
// An editor opens over the clicked cell; what it holds filters the data rows
// by that column. GridProg combines every column's filter and re-reads its
// rows each time; the main grid filters one column of its snapshot.

#include "orders/panel/filtro_painel.h"
#include "orders/panel/frmtelamonitoramento.h"

#include "common/caixa.h"
#include "common/digitos.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "common/utf8.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>

namespace rq::painel {

// Upper-cases both sides before looking for the text anywhere in the cell, so "sete" keeps "Rua
// Sete". An empty text is contained in every string and drops nothing. Blank cells pass on
// purpose: the separator rows and the empty row left in a grid survive this test.
bool MantemNoFiltro(const QString &celula, const QString &texto)
{
    return celula.isEmpty() || celula.toUpper().contains(texto.toUpper());
}

// DISTINCT works on the stored value; the day text is made afterwards, in the shape that is then
// searched for in the grid's cells.
QStringList DiasFiltroProg(db::Connection &c)
{
    QStringList dias;
    for (const db::Row &r : c.query("SELECT DISTINCT data_execucao AS data FROM " + tabReq(c, "OS_AGENDAMENTO")))
        dias << r.dateTime("data").date().toString("dd/MM/yyyy");
    return dias;
}

// The text built here travels through the filter cell into MantemNoFiltro, so it must occur as it
// stands inside the cells of the team column.
QStringList EquipesFiltroProg(db::Connection &c)
{
    QStringList equipes;
    for (const db::Row &r : c.query("SELECT cod_equipe, descricao AS equipe FROM " + tabReq(c, "equipe") +
                                    " WHERE situacao = 'A' AND cod_equipe IN (SELECT DISTINCT cod_equipe FROM " +
                                    tabReq(c, "OS_AGENDAMENTO") + ") GROUP BY cod_equipe, descricao"))
        equipes << zeros(r.integer("cod_equipe"), 3) + " - " + r.text("equipe");
    return equipes;
}

namespace {

// QTableWidget keeps no item for a cell that was never set; such a cell reads as empty text.
QString celulaFiltroProg(const QTableWidget *g, int linha, int coluna)
{
    const QTableWidgetItem *i = g->item(linha, coluna);
    return i ? i->text() : QString();
}

} // namespace

// Remembers the clicked cell in vLinhaFiltro and vColunaFiltro, because the lost-focus handlers
// write the filter back there. The main grid takes text from column 5 on; the scheduling grid
// takes the list in columns 0 and 1 and text from column 3 on. Any other column opens nothing.
void FrmTelaMonitoramento::ExibeEditorFiltro(QAbstractItemView *grade, QComboBox *combo, QLineEdit *texto)
{
    vLinhaFiltro = grade->currentIndex().row();
    vColunaFiltro = grade->currentIndex().column();
    combo->hide();
    const int aba = Tabela->currentIndex();
    QWidget *editor = nullptr;
    if (aba == 0 && vColunaFiltro > 4) {
        editor = texto;
    } else if (aba == 1 && vColunaFiltro <= 1) {
        CarregaComboFiltro(vColunaFiltro);
        editor = combo;
    } else if (aba == 1 && vColunaFiltro >= 3) {
        editor = texto;
    }
    if (!editor)
        return;
    const QModelIndex i = grade->model()->index(vLinhaFiltro, vColunaFiltro);
    const QRect celula = grade->visualRect(i);
    // visualRect answers in viewport coordinates, so the editor has to be a child of the viewport.
    // Changing the parent hides a widget, hence the show() further down.
    editor->setParent(grade->viewport());
    editor->setGeometry(celula.left(), celula.top(), celula.width(), std::max(celula.height(), editor->sizeHint().height()));
    if (editor == texto) {
        const QString atual = i.data().toString();
        if (!atual.isEmpty())
            texto->setText(atual);
    }
    editor->show();
    editor->raise();
    editor->setFocus();
}

// The blank first entry lets the clerk remove the filter: its text is trimmed to nothing and
// aplicaFiltrosProg skips the column. If the query fails, that entry is the only one. Filling the
// list does not emit activated, so no filter runs here.
void FrmTelaMonitoramento::CarregaComboFiltro(int coluna)
{
    cmbCombo->clear();
    cmbCombo->addItem(QString());
    Protecao p;
    QStringList itens;
    db::Connection &cr = *estado().Conexao_Requerimento;
    p([&] { itens = coluna == 0 ? DiasFiltroProg(cr) : coluna == 1 ? EquipesFiltroProg(cr) : QStringList(); });
    cmbCombo->addItems(itens);
    cmbCombo->setCurrentIndex(-1);
}

void FrmTelaMonitoramento::GravaFiltroCombo()
{
    if (QTableWidgetItem *i = GridProg->item(vLinhaFiltro, vColunaFiltro))
        i->setText(cmbCombo->currentText().trimmed());
    else
        GridProg->setItem(vLinhaFiltro, vColunaFiltro, new QTableWidgetItem(cmbCombo->currentText().trimmed()));
}

// Starts at kPrimeiraLinha, leaving the heading and filter rows alone. After a removal the next
// row moves up into the same index, so the scan starts over; rows already kept just pass again.
void FrmTelaMonitoramento::FiltraGrid(QTableWidget *grade, const QString &texto, int coluna)
{
    for (int r = kPrimeiraLinha; r < grade->rowCount();) {
        if (!MantemNoFiltro(celulaFiltroProg(grade, r, coluna), texto)) {
            grade->removeRow(r);
            r = kPrimeiraLinha;
        } else {
            ++r;
        }
    }
    if (Tabela->currentIndex() != 1)
        return;
    // A blank row first, or one of two blank rows in a row, goes; the last
    // row (the grid's closing blank) stays.
    auto branca = [&](int r) { return celulaFiltroProg(grade, r, 0).trimmed().isEmpty(); };
    // Filtering leaves separators whose groups are gone. For blank, A, blank, blank, B, blank, the
    // first goes for being on top and one of the middle pair for being doubled, leaving A, blank,
    // B, blank. Stopping before the last row also keeps r + 1 in range.
    for (int r = kPrimeiraLinha; r < grade->rowCount() - 1;) {
        if (branca(r) && (r == kPrimeiraLinha || branca(r + 1))) {
            grade->removeRow(r);
            r = kPrimeiraLinha;
        } else {
            ++r;
        }
    }
}

// The loop ends because an empty row always passes MantemNoFiltro.
void FrmTelaMonitoramento::FiltraGrid(ModeloPainel *grade, const QString &texto, int coluna)
{
    // The last row removed leaves an empty row, which stays.
    for (int r = kPrimeiraLinha; r < grade->rowCount();) {
        if (!MantemNoFiltro(grade->celula(r, coluna), texto)) {
            grade->removeLinha(r);
            r = kPrimeiraLinha;
        } else {
            ++r;
        }
    }
}

// Reads the filter cells after the reload, so row 1 must come through MontaGridProg(false) and
// Carrega_ProgOS intact. Each filter works on what the previous one left, so a row has to satisfy
// them all. mesclaProg comes last, on the final rows.
void FrmTelaMonitoramento::aplicaFiltrosProg()
{
    bool limpa = false;
    MontaGridProg(limpa);
    Carrega_ProgOS();
    for (int c = 0; c < GridProg->columnCount(); ++c) {
        const QString t = celulaFiltroProg(GridProg, 1, c).trimmed();
        if (!t.isEmpty())
            FiltraGrid(GridProg, t, c);
    }
    mesclaProg();
}

void FrmTelaMonitoramento::cmbCombo_Click() { cmbCombo_LostFocus(); }

void FrmTelaMonitoramento::cmbCombo_LostFocus()
{
    if (aplicandoFiltro_ || !cmbCombo->isVisible())
        return;
    // Hiding the focused editor can raise another focus-out; the flag keeps that from starting a
    // second reload.
    aplicandoFiltro_ = true;
    // The padding does not reach the match: aplicaFiltrosProg trims the cell.
    const QString valor = cmbCombo->currentText() + QString(30, ' ');
    if (QTableWidgetItem *i = GridProg->item(vLinhaFiltro, vColunaFiltro))
        i->setText(valor);
    else
        GridProg->setItem(vLinhaFiltro, vColunaFiltro, new QTableWidgetItem(valor));
    cmbCombo->hide();
    aplicaFiltrosProg();
    aplicandoFiltro_ = false;
}

// Same path as the list's handler; an emptied text removes the filter of that column.
void FrmTelaMonitoramento::txtPesquisa_LostFocus()
{
    if (aplicandoFiltro_ || !txtPesquisa->isVisible())
        return;
    aplicandoFiltro_ = true;
    const QString valor = txtPesquisa->text();
    if (QTableWidgetItem *i = GridProg->item(vLinhaFiltro, vColunaFiltro))
        i->setText(valor);
    else
        GridProg->setItem(vLinhaFiltro, vColunaFiltro, new QTableWidgetItem(valor));
    txtPesquisa->hide();
    aplicaFiltrosProg();
    aplicandoFiltro_ = false;
}

// The pending edit is applied first, since it still needs the old vLinhaFiltro and vColunaFiltro
// and may change the rows. Only then is the current cell read and the editor opened on it. Column
// 0 passes the test here, but ExibeEditorFiltro opens nothing for it.
void FrmTelaMonitoramento::FiltraGridOS()
{
    if (cmbCombo->isVisible())
        GravaFiltroCombo();
    txtPesquisaOS_LostFocus();
    txtPesquisaOS->clear();
    const QModelIndex atual = GradeMonitOS->currentIndex();
    const int c = atual.column();
    if (atual.row() == 1 && (c < 1 || c > 4))
        ExibeEditorFiltro(GradeMonitOS, cmbCombo, txtPesquisaOS);
}

void FrmTelaMonitoramento::txtPesquisaOS_LostFocus()
{
    if (aplicandoFiltro_ || !txtPesquisaOS->isVisible())
        return;
    aplicandoFiltro_ = true;
    // Filters in memory: the rows come back from GradeMonitOS_Clone, with no new reading of the
    // requests, and only the column just edited is applied.
    const QString texto = txtPesquisaOS->text();
    const int coluna = vColunaFiltro;
    txtPesquisaOS->hide();
    modeloGrade->defineCelula(vLinhaFiltro, coluna, texto);
    montaGrid(false);
    // The whole list of the last load again, no row marked.
    modeloGrade->limpaLinhas();
    ClonaGrid(*GradeMonitOS_Clone, *modeloGrade);
    // Applied even when the first row's cell is blank.
    if (!texto.trimmed().isEmpty())
        FiltraGrid(modeloGrade, texto, coluna);
    aplicandoFiltro_ = false;
}

} // namespace rq::painel
