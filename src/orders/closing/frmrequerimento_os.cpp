/*
 * Edits, for one request type chosen in the combo, the set of types registered to follow it.
 * Choosing a type reads its stored set into carregados_ and marks the matching grid rows with "x".
 * Saving passes both carregados_ and the marks down, so that only the differences are written.
 * Deleting passes carregados_ too, to be compared with what is stored by then. A successful save
 * or delete goes back to the idle state of Limpa_campos, where no type is chosen and nothing
 * counts as loaded.
 */
#include "orders/closing/frmrequerimento_os.h"

#include "common/ampulheta.h"
#include "common/caixa.h"
#include "common/carga_tela.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/regras.h"
#include "common/relatorio.h"
#include "common/sqltexto.h"
#include "common/utf8.h"
#include "orders/closing/requerimento_os.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace rq {

namespace {

const char *kNomeRelOS = "frmRequerimento_OS";
const char *kDadosRelOS = "Controle de dados";
// The hidden column carries each row's type code as item data, so the code travels with its row
// when the grid is sorted.
const int kColCodigoRelOS = 3;

} // namespace

// The window deletes itself on close (WA_DeleteOnClose), so the returned pointer is valid only
// while it is open. The result of the guarded load is not looked at: Limpa_campos runs either way
// and leaves no type chosen.
FrmRequerimento_OS *FrmRequerimento_OS::Abre()
{
    auto *j = new FrmRequerimento_OS;
    mostraJanela(j);
    Protecao p;
    p([j] {
        j->EncheComboList();
        j->PreencheGrid();
    });
    j->Limpa_campos();
    return j;
}

FrmRequerimento_OS::FrmRequerimento_OS()
{
    setObjectName(kNomeRelOS);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(u("Parametrização de emissão automática de O.S"));
    auto *l = new QVBoxLayout(this);
    auto *quadroTipo = new QGroupBox("Tipo de requerimento", this);
    auto *lt = new QVBoxLayout(quadroTipo);
    cmbRequerimentos = new QComboBox(quadroTipo);
    cmbRequerimentos->setObjectName("cmbRequerimentos");
    // The entries end in 200 blanks and a code, so the width comes from the 60-character minimum
    // below instead of from the longest entry.
    cmbRequerimentos->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cmbRequerimentos->setMinimumContentsLength(60);
    cmbRequerimentos->installEventFilter(this);
    lt->addWidget(cmbRequerimentos);
    l->addWidget(quadroTipo);
    auto *quadroGrade = new QGroupBox("Tipo de requerimento a ser emitido na baixa da OS", this);
    auto *lg = new QVBoxLayout(quadroGrade);
    Grid = new QTableWidget(0, 4, quadroGrade);
    Grid->setObjectName("Grid");
    lg->addWidget(Grid);
    l->addWidget(quadroGrade, 1);
    auto *botoes = new QGridLayout;
    auto botao = [&](QPushButton *&b, const char *nome, const QString &texto, int coluna) {
        b = new QPushButton(texto, this);
        b->setObjectName(nome);
        botoes->addWidget(b, 0, coluna);
    };
    botao(CmdAtualizar, "CmdAtualizar", "&Atualizar", 0);
    botao(cmdExcluir, "cmdExcluir", "&Excluir", 1);
    botao(CmdImprimir, "CmdImprimir", "&Imprimir", 2);
    botao(CmdFinalizar, "CmdFinalizar", "&Sair", 3);
    l->addLayout(botoes);
    Configura_Grid();
    resize(560, 480);

    // The signal activated comes only from the user's choice, not from setCurrentIndex, so
    // Limpa_campos can blank the combo without starting a read.
    connect(cmbRequerimentos, &QComboBox::activated, this, [this] { cmbRequerimentos_LostFocus(); });
    connect(Grid, &QTableWidget::cellClicked, this, &FrmRequerimento_OS::Grid_Click);
    connect(CmdAtualizar, &QPushButton::clicked, this, &FrmRequerimento_OS::CmdAtualizar_Click);
    connect(cmdExcluir, &QPushButton::clicked, this, &FrmRequerimento_OS::cmdExcluir_Click);
    connect(CmdImprimir, &QPushButton::clicked, this, &FrmRequerimento_OS::CmdImprimir_Click);
    // Inside an MDI area the parent is the subwindow frame, and it is the frame that has to be
    // closed; standing alone, the window closes itself.
    connect(CmdFinalizar, &QPushButton::clicked, this, [this] {
        if (auto *s = qobject_cast<QMdiSubWindow *>(parentWidget()))
            s->close();
        else
            close();
    });
}

bool FrmRequerimento_OS::eventFilter(QObject *o, QEvent *e)
{
    // Entering the combo returns to idle; its own pop-up closing, or the
    // window coming back from a message box, is not an entry.
    if (o == cmbRequerimentos && e->type() == QEvent::FocusIn) {
        // The reason matters because cmbRequerimentos_GotFocus blanks the combo: acting on the
        // pop-up's closing would throw away the type just picked.
        const Qt::FocusReason r = static_cast<QFocusEvent *>(e)->reason();
        if (r == Qt::MouseFocusReason || r == Qt::TabFocusReason || r == Qt::BacktabFocusReason ||
            r == Qt::ShortcutFocusReason)
            cmbRequerimentos_GotFocus();
    }
    // The event is passed on, so the combo still handles its own focus.
    return QWidget::eventFilter(o, e);
}

void FrmRequerimento_OS::Configura_Grid()
{
    Grid->setHorizontalHeaderLabels({"x", "Requerimento", "Natureza", ""});
    Grid->setColumnWidth(0, 20); // the old grid's twips, 15 to a pixel
    Grid->setColumnWidth(1, 295);
    Grid->setColumnWidth(2, 146);
    Grid->setColumnHidden(kColCodigoRelOS, true);
    Grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    Grid->verticalHeader()->setVisible(false);
    // With typing disabled, a mark changes only through Grid_Click or code, and the exact
    // comparisons with "x" hold.
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
}

// Each entry's data is the type code; the other methods take the chosen type from currentData and
// never parse it out of the text.
void FrmRequerimento_OS::EncheComboList()
{
    cmbRequerimentos->clear();
    for (const baixa::TipoRelacionavel &t : baixa::TiposRelacionaveis(ConexaoRequerimento()))
        cmbRequerimentos->addItem(baixa::TextoTipoRelacionavel(t), t.codigo);
    // Qt selects the first entry when one is added to an empty combo; without this a save could go
    // to a type nobody chose.
    cmbRequerimentos->setCurrentIndex(-1);
}

// Lists the same types as the combo. Each row gets an item in column 0 and in the code column,
// even when the mark is blank, because marcados and the save read those items without a null test.
void FrmRequerimento_OS::PreencheGrid()
{
    // With sorting on, a row could move as soon as one of its items is set, and the next setItem
    // would land in another row.
    Grid->setSortingEnabled(false);
    Grid->setRowCount(0);
    for (const baixa::TipoRelacionavel &t : baixa::TiposRelacionaveis(ConexaoRequerimento())) {
        const int linha = Grid->rowCount();
        Grid->insertRow(linha);
        auto *marca = new QTableWidgetItem(QString());
        marca->setTextAlignment(Qt::AlignCenter);
        Grid->setItem(linha, 0, marca);
        Grid->setItem(linha, 1, new QTableWidgetItem(t.descricao.trimmed()));
        Grid->setItem(linha, 2, new QTableWidgetItem(baixa::NaturezaRelacionavel(t.tipo)));
        auto *codigo = new QTableWidgetItem(QString::number(t.codigo));
        codigo->setData(Qt::UserRole, t.codigo);
        Grid->setItem(linha, kColCodigoRelOS, codigo);
    }
}

// Returns to idle. Clearing carregados_ together with the choice keeps one type's set from being
// taken as the starting point of another's save. The rows stay in the order the last sort gave
// them.
void FrmRequerimento_OS::Limpa_campos()
{
    for (int i = 0; i < Grid->rowCount(); ++i)
        if (QTableWidgetItem *m = Grid->item(i, 0))
            m->setText(QString());
    CmdAtualizar->setText("&Atualizar");
    cmdExcluir->setEnabled(false);
    cmbRequerimentos->setCurrentIndex(-1);
    carregados_.clear();
}

void FrmRequerimento_OS::cmbRequerimentos_GotFocus() { Limpa_campos(); }

// Reloads one type after a clean start. The read is called directly because setCurrentIndex does
// not emit activated. A code not in the combo gives index -1, and the window then simply stays
// idle.
void FrmRequerimento_OS::mostraTipo(int codigo)
{
    Limpa_campos();
    cmbRequerimentos->setCurrentIndex(cmbRequerimentos->findData(codigo));
    cmbRequerimentos_LostFocus();
}

// Nothing on screen changes until the read has succeeded. Marks are only added here; taking off
// old ones is left to Limpa_campos.
void FrmRequerimento_OS::cmbRequerimentos_LostFocus()
{
    const QVariant codigo = cmbRequerimentos->currentData();
    if (!codigo.isValid())
        return;
    QList<int> registrados;
    Protecao p;
    if (!p([&] { registrados = baixa::TiposRelacionados(ConexaoRequerimento(), codigo.toInt()); }))
        return;
    carregados_ = registrados;
    // The caption doubles as state: CmdAtualizar_Click compares it to choose the audit wording. An
    // empty stored set gives "&Inserir" and leaves nothing to delete.
    CmdAtualizar->setText(registrados.isEmpty() ? "&Inserir" : "&Atualizar");
    cmdExcluir->setEnabled(!registrados.isEmpty());
    for (int s : registrados)
        for (int i = 0; i < Grid->rowCount(); ++i)
            if (Grid->item(i, kColCodigoRelOS)->data(Qt::UserRole).toInt() == s) {
                Grid->item(i, 0)->setText("x");
                break;
            }
    // Marked rows first, in their listed order.
    Grid->sortItems(0, Qt::DescendingOrder);
}

// Only the mark column toggles: a click turns blank into "x" and the next one turns it back. The
// row is tested before its item is read, and a row without a description cannot be marked by hand.
void FrmRequerimento_OS::Grid_Click(int linha, int coluna)
{
    if (coluna != 0 || linha < 0 || Grid->item(linha, 1)->text().isEmpty())
        return;
    QTableWidgetItem *m = Grid->item(linha, 0);
    m->setText(m->text() == "x" ? QString() : QString("x"));
}

// After a sort this order is the one on screen, not that of the codes; the save tests membership,
// so the order only affects the sequence of inserts.
QList<int> FrmRequerimento_OS::marcados() const
{
    QList<int> l;
    for (int i = 0; i < Grid->rowCount(); ++i)
        if (Grid->item(i, 0)->text() == "x")
            l << Grid->item(i, kColCodigoRelOS)->data(Qt::UserRole).toInt();
    return l;
}

// The combo's text starts with the description padded to 43 characters, so the first 34 never
// reach the family or the code. A 10-character description comes out as its 10 characters after
// the trim; one of 40 is cut to 34. The blank at the end of `acao` stays.
QString FrmRequerimento_OS::textoAuditoria(const QString &acao) const
{
    return acao + cmbRequerimentos->currentText().left(34).trimmed();
}

// An empty selection is refused, so a whole set is removed only through cmdExcluir_Click and its
// confirmation.
void FrmRequerimento_OS::CmdAtualizar_Click()
{
    const QVariant codigo = cmbRequerimentos->currentData();
    if (!codigo.isValid()) {
        caixa::MsgBox(u("É necessário informar o tipo de requerimento!"), caixa::Informacao, kDadosRelOS);
        return;
    }
    const QList<int> seguintes = marcados();
    if (seguintes.isEmpty()) {
        caixa::MsgBox(u("É necessário informar o tipo de OS a ser relacionada!"), caixa::Informacao, kDadosRelOS);
        return;
    }
    QStringList descricoes;
    for (int i = 0; i < Grid->rowCount(); ++i)
        if (Grid->item(i, 0)->text() == "x")
            descricoes << Grid->item(i, 1)->text();
    // For type A with B and C marked and nothing stored before, the text is "INSERIR - A: B, C".
    const QString texto = textoAuditoria(CmdAtualizar->text() == "&Atualizar" ? "ATUALIZAR - " : "INSERIR - ") +
                          ": " + descricoes.join(", ");
    Protecao p;
    // On failure the marks and carregados_ stay as they are, so the clerk can try again against
    // the same starting point.
    if (!p([&] {
            baixa::AlteraRequerimento_OS(ConexaoRequerimento(), codigo.toInt(), carregados_, seguintes, texto,
                                         objectName());
        }))
        return;
    Limpa_campos();
}

void FrmRequerimento_OS::cmdExcluir_Click()
{
    // Copied before anything runs, because mostraTipo blanks the combo before it looks this code
    // up again.
    const QVariant codigo = cmbRequerimentos->currentData();
    if (!codigo.isValid())
        return;
    if (caixa::MsgBox("Deseja realmente excluir?", caixa::SimNao, u("Controle de Impressão")) != caixa::Yes)
        return;
    Protecao p;
    // The first callable deletes only if the stored set still equals carregados_; the second is
    // the reload that shows the type's set as it is stored now.
    if (!ProtegeCarga(
            p,
            [&] {
                baixa::ExcluiRequerimento_OS(ConexaoRequerimento(), codigo.toInt(), textoAuditoria("EXCLUIR - "),
                                             objectName(), carregados_);
            },
            [&] { mostraTipo(codigo.toInt()); }, kDadosRelOS))
        return;
    Limpa_campos();
}

// The table is probed for a single row first, so the destination is not asked when there is
// nothing to print. A negative destination ends the method without printing.
void FrmRequerimento_OS::CmdImprimir_Click()
{
    bool vazio = false;
    Protecao p;
    if (!p([&] { vazio = ConexaoRequerimento().query("SELECT 1 FROM REQUERIMENTO_OS LIMIT 1").isEmpty(); }))
        return;
    if (vazio) {
        caixa::MsgBox(u("Nenhum registro para impressão!"), caixa::Informacao, "Controle de Dados");
        return;
    }
    const int destino = Pergunta_DestinoImpressao();
    if (destino < 0)
        return;
    Ampulheta ampulheta;
    p([&] {
        const Estado &e = estado();
        // RptPrint is a member and serves every print of this window, so the settings of the
        // previous run are cleared first.
        RptPrint.Reset();
        RptPrint.setReportFileName(e.DirExe_Requerimento + "/cadrequerimento_os.rpt");
        // The index is the table's position in the report. TIPO_REQUERIMENTO is set twice, around
        // REQUERIMENTO_OS, whose rows hold two type codes.
        RptPrint.setDataFile(0, Monta_NomeTabela(e.NomeBancodeDados_Requerimento, "TIPO_REQUERIMENTO"));
        RptPrint.setDataFile(1, Monta_NomeTabela(e.NomeBancodeDados_Requerimento, "REQUERIMENTO_OS"));
        RptPrint.setDataFile(2, Monta_NomeTabela(e.NomeBancodeDados_Requerimento, "TIPO_REQUERIMENTO"));
        Conecta_Relatorio(RptPrint);
        Define_SubRelatorioImpressao(RptPrint, "Cabec");
        RptPrint.setDestination(destino);
        RptPrint.PrintReport();
    });
}

} // namespace rq
