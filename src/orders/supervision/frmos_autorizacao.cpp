/*
 * Shows requests grouped by the search, lets the supervisor change their state and their place in
 * the execution order, and saves only what changed. The vector linhas runs parallel to the grid's
 * rows and is the source of what is drawn and saved; both must be filled and emptied together.
 * Edits reach linhas through the itemChanged handler, and moves swap requests inside it and redraw
 * the two rows. preenchendo_ silences that handler while the code itself writes cells. Saving
 * compares each line with the values kept at load, then searches again to get fresh ones.
 */
#include "orders/supervision/frmos_autorizacao.h"

#include "common/ampulheta.h"
#include "common/caixa.h"
#include "common/carga_tela.h"
#include "common/digitos.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "orders/supervision/dados_os_supervisao.h"
#include "search/padrao.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace rq::supervisao {

namespace {

const char *kNomeAutOE = "frmOS_Autorizacao";
const char *kDadosAutOE = "Controle de dados";
// The order matters: header labels, widths and the coloured range ColOrdem to ColOS follow it.
// ColunasAutOE comes last and so equals the column count, 7.
enum ColunaAutOE { ColNumero, ColData, ColEndereco, ColOrdem, ColServico, ColEstado, ColOS, ColunasAutOE };

// In these states the cell gets no editor. MoveLinha keeps its own shorter list: a VISTORIA row
// cannot be edited here but can still be moved.
bool estadoFixoOE(const QString &e)
{
    return e == "EMITIDA" || e == "CANCELADA" || e == "BAIXADA" || e == "VISTORIA";
}

// Shared by the rows and the legend, so the two always match. Nenhuma gives an invalid colour,
// which mostraLinha takes as leaving the cell unpainted.
QColor corOE(CorOrdemExec c)
{
    switch (c) {
    case CorOrdemExec::Aguardando: return QColor(192, 192, 255);
    case CorOrdemExec::AguardandoPagamento: return QColor(128, 128, 128);
    case CorOrdemExec::Autorizada: return QColor(255, 255, 128);
    case CorOrdemExec::Imediata: return QColor(255, 255, 0);
    case CorOrdemExec::Emitida: return QColor(192, 255, 192);
    case CorOrdemExec::Fechada: return QColor(255, 255, 255);
    case CorOrdemExec::Nenhuma: break;
    }
    return QColor();
}

QDate dataAutOE(const QLineEdit *c)
{
    return QDate::fromString(c->text().trimmed(), "dd/MM/yyyy");
}

// Tells a blank date from a mistyped one: a box with only the mask's slashes is blank, while one
// with a lone day typed is not, though neither parses as a date.
bool vaziaAutOE(const QLineEdit *c)
{
    return QString(c->text()).remove('/').remove('_').trimmed().isEmpty();
}

// The state editor over the cell: choosing an item, Enter or Tab write it
// and close; Escape closes without writing; the current cell stays.
class ComboSituacaoDelegado : public QStyledItemDelegate {
public:
    explicit ComboSituacaoDelegado(QObject *pai) : QStyledItemDelegate(pai)
    {
        // However it closes (a choice, a key, the focus leaving), the edit ends.
        connect(this, &QAbstractItemDelegate::closeEditor, this, [this] { aberto = nullptr; });
    }
    // The combo being edited, or null. It is cleared on closeEditor and also becomes null if the
    // combo is destroyed, so Exibe_ComboSituacao can rely on it to know whether an edit is in
    // progress.
    QPointer<QComboBox> aberto;

    QWidget *createEditor(QWidget *pai, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *c = new QComboBox(pai);
        c->setObjectName("cmbSituacao");
        c->addItems({"AGUARDANDO", "AUTORIZADA", "IMEDIATA"});
        // Qt declares createEditor const, yet the open combo has to be remembered, hence the cast.
        auto *eu = const_cast<ComboSituacaoDelegado *>(this);
        eu->aberto = c;
        // activated fires only on the user's choice, not when setEditorData sets the index, so
        // opening the editor does not commit by itself.
        connect(c, &QComboBox::activated, eu, [eu, c] { eu->fechaEditor(c, true); });
        return c;
    }
    void setEditorData(QWidget *editor, const QModelIndex &i) const override
    {
        auto *c = static_cast<QComboBox *>(editor);
        // A text outside the three choices selects the first, AGUARDANDO; "IMEDIATA" selects index
        // 2.
        const int n = c->findText(i.data().toString().trimmed());
        c->setCurrentIndex(n < 0 ? 0 : n);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *m, const QModelIndex &i) const override
    {
        const QString t = static_cast<QComboBox *>(editor)->currentText();
        // This write raises itemChanged on the grid, and that is how the new state gets into
        // linhas.
        if (!t.isEmpty())
            m->setData(i, t);
    }
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &o, const QModelIndex &) const override
    {
        editor->setGeometry(o.rect);
    }
    void fechaEditor(QComboBox *c, bool grava)
    {
        // The commit must come first: the view answers it by reading the combo through
        // setModelData, which needs the editor still there. NoHint then keeps the current cell
        // where it is.
        if (grava)
            emit commitData(c);
        emit closeEditor(c, grava ? NoHint : RevertModelCache);
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // The keys are taken here because the base class would make Tab commit and move on to the
        // next cell's editor. Other events, such as losing the focus, still go to the base class.
        auto *c = qobject_cast<QComboBox *>(o);
        if (c && e->type() == QEvent::KeyPress) {
            switch (static_cast<QKeyEvent *>(e)->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Tab:
            case Qt::Key_Backtab: fechaEditor(c, true); return true;
            case Qt::Key_Escape: fechaEditor(c, false); return true;
            default: break;
            }
        }
        return QStyledItemDelegate::eventFilter(o, e);
    }
};

} // namespace

FrmOS_Autorizacao *FrmOS_Autorizacao::Abre()
{
    auto *j = new FrmOS_Autorizacao;
    mostraJanela(j);
    // The types are loaded with the window already shown; if that fails the window stays open with
    // whatever the list holds.
    Protecao p;
    p([j] { j->EncheTipos(); });
    return j;
}

FrmOS_Autorizacao::FrmOS_Autorizacao()
{
    setObjectName(kNomeAutOE);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(u("Controle de Execuções de Ordens de Serviço"));
    auto *l = new QVBoxLayout(this);
    auto *topo = new QHBoxLayout;
    auto *quadroTipos = new QGroupBox("Tipo de Requerimento", this);
    auto *lt = new QVBoxLayout(quadroTipos);
    lstTipoRequerimento = new QListWidget(quadroTipos);
    lstTipoRequerimento->setObjectName("lstTipoRequerimento");
    lstTipoRequerimento->setSelectionMode(QAbstractItemView::MultiSelection);
    lstTipoRequerimento->setMaximumHeight(90);
    lt->addWidget(lstTipoRequerimento);
    topo->addWidget(quadroTipos, 1);
    auto *quadroPeriodo = new QGroupBox(u("Período da Solicitação"), this);
    auto *lp = new QHBoxLayout(quadroPeriodo);
    auto data = [&](QLineEdit *&c, const char *nome) {
        c = new QLineEdit(quadroPeriodo);
        c->setObjectName(nome);
        c->setInputMask("99/99/9999;_");
        c->setMaximumWidth(90);
    };
    data(MskCalendarioDtinicial, "MskCalendarioDtinicial");
    data(MskCalendarioDtfinal, "MskCalendarioDtfinal");
    MskCalendarioDtinicial->setToolTip("Data inicial");
    MskCalendarioDtfinal->setToolTip("Data final");
    lp->addWidget(MskCalendarioDtinicial);
    lp->addWidget(new QLabel("a", quadroPeriodo));
    lp->addWidget(MskCalendarioDtfinal);
    CmdAtualizar = new QPushButton("Buscar", quadroPeriodo);
    CmdAtualizar->setObjectName("CmdAtualizar");
    lp->addWidget(CmdAtualizar);
    topo->addWidget(quadroPeriodo);
    l->addLayout(topo);

    Grid = new QTableWidget(0, ColunasAutOE, this);
    Grid->setObjectName("Grid");
    Grid->setToolTip(u("Dois cliques no número do requerimento para acessar a tela de requerimentos diversos."));
    // A view does not own its delegates, so the grid is made its parent to have it deleted along
    // with the grid.
    Grid->setItemDelegateForColumn(ColEstado, new ComboSituacaoDelegado(Grid));
    // No click or key starts an edit on its own; the state editor opens only through
    // Exibe_ComboSituacao.
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->verticalHeader()->setVisible(false);
    Grid->setFont(QFont("Tahoma", Grid->font().pointSize()));
    l->addWidget(Grid, 1);

    auto *legenda = new QGridLayout;
    // Each entry carries the address of a member pointer so that the loop can fill it. Entry n
    // goes to row n / 2, column n % 2: Text4, with n = 3, lands at row 1, column 1.
    const std::tuple<QLineEdit **, const char *, const char *, CorOrdemExec> caixas[] = {
        {&Text1, "Text1", "AGUARDANDO AUTORIZAÇÃO DO SUPERVISOR", CorOrdemExec::Aguardando},
        {&Text2, "Text2", "AGUARDANDO PAGAMENTO", CorOrdemExec::AguardandoPagamento},
        {&Text3, "Text3", "AUTORIZADA/AGUARDANDO EMISSÃO DA O.S NA ORDEM DE EXECUÇÃO", CorOrdemExec::Autorizada},
        {&Text4, "Text4", "AUTORIZADA/AGUARDANDO EMISSÃO IMEDIATA DA O.S", CorOrdemExec::Imediata},
        {&Text5, "Text5", "O.S EMITIDA", CorOrdemExec::Emitida},
        {&Text6, "Text6", "O.S BAIXADA OU CANCELADA", CorOrdemExec::Fechada}};
    int n = 0;
    for (const auto &[caixaLeg, nome, texto, cor] : caixas) {
        auto *t = new QLineEdit(u(texto), this);
        t->setObjectName(nome);
        t->setReadOnly(true);
        t->setFocusPolicy(Qt::NoFocus);
        QPalette p = t->palette();
        p.setColor(QPalette::Base, corOE(cor));
        p.setColor(QPalette::Text, Qt::black);
        t->setPalette(p);
        *caixaLeg = t;
        legenda->addWidget(t, n / 2, n % 2); // two a row: the longest caption is read whole
        ++n;
    }
    l->addLayout(legenda);

    auto *botoes = new QHBoxLayout;
    auto botao = [&](QPushButton *&b, const char *nome, const QString &texto) {
        b = new QPushButton(texto, this);
        b->setObjectName(nome);
        botoes->addWidget(b);
    };
    botao(cmdUp, "cmdUp", "Mover para cima");
    botao(cmdDown, "cmdDown", "Mover para baixo");
    botoes->addStretch();
    botao(cmdGravar, "cmdGravar", "&Gravar");
    botao(cmdSair, "cmdSair", "&Sair");
    l->addLayout(botoes);
    resize(1000, 560);

    Monta_Grid();
    // Only the final date is required by the search, so only it gets a default; the initial one
    // starts blank.
    MskCalendarioDtfinal->setText(QDate::currentDate().toString("dd/MM/yyyy"));

    connect(CmdAtualizar, &QPushButton::clicked, this, &FrmOS_Autorizacao::CmdAtualizar_Click);
    connect(cmdGravar, &QPushButton::clicked, this, &FrmOS_Autorizacao::cmdGravar_Click);
    connect(cmdUp, &QPushButton::clicked, this, &FrmOS_Autorizacao::cmdUp_Click);
    connect(cmdDown, &QPushButton::clicked, this, &FrmOS_Autorizacao::cmdDown_Click);
    connect(cmdSair, &QPushButton::clicked, this, &FrmOS_Autorizacao::cmdSair_Click);
    connect(Grid, &QTableWidget::cellClicked, this, &FrmOS_Autorizacao::Grid_Click);
    connect(Grid, &QTableWidget::cellDoubleClicked, this, &FrmOS_Autorizacao::Grid_DblClick);
    // Copies a state chosen in the combo into linhas. Cells written by the code are skipped
    // through preenchendo_. The request's colour is left alone, so the row keeps the colour it was
    // loaded with until the next search.
    connect(Grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *it) {
        if (preenchendo_ || it->column() != ColEstado || it->row() >= linhas.size())
            return;
        linhas[it->row()].pedido.estado = it->text();
    });
}

void FrmOS_Autorizacao::EncheTipos()
{
    lstTipoRequerimento->clear();
    for (const TipoServico &t : TiposServicoAtivos(ConexaoRequerimento())) {
        auto *it = new QListWidgetItem(t.descricao, lstTipoRequerimento);
        // The code travels with the item, and CmdAtualizar_Click collects it from there for the
        // selected types.
        it->setData(Qt::UserRole, t.codigo);
    }
}

// Brings the grid back to empty with its headers and widths. Rows and linhas are cleared together
// because one index serves both.
void FrmOS_Autorizacao::Monta_Grid()
{
    preenchendo_ = true;
    Grid->clearSpans();
    Grid->setRowCount(0);
    linhas.clear();
    Grid->setHorizontalHeaderLabels({"Requerimento", "Data", u("Endereço"), "", u("Serviço"), u("Emissão"), "O.S"});
    const int larguras[] = {91, 63, 227, 16, 205, 82, 81}; // the old grid's twips, 15 to a pixel
    for (int c = 0; c < ColunasAutOE; ++c)
        Grid->setColumnWidth(c, larguras[c]);
    Grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    Grid->horizontalHeader()->setMinimumHeight(33);
    preenchendo_ = false;
}

// Redraws row i entirely from linhas[i]; the grid must already have that row. A separator line,
// with preenchida false, gets empty cells that are neither coloured nor editable. Replacing an
// item deletes the previous one, so no pointer to a cell's item should be kept across this call.
void FrmOS_Autorizacao::mostraLinha(int i)
{
    preenchendo_ = true;
    const Linha &l = linhas[i];
    QString textos[ColunasAutOE];
    if (l.preenchida) {
        textos[ColNumero] = NumeroOrdemExec(l.pedido.num, l.pedido.ref, l.pedido.dv);
        textos[ColData] = l.data.toString("dd/MM/yyyy");
        textos[ColEndereco] = l.endereco;
        // The order number belongs to the line, not to the request: after a move another request
        // shows under the same number.
        textos[ColOrdem] = QString::number(l.ordem);
        textos[ColServico] = l.pedido.servico;
        textos[ColEstado] = l.pedido.estado;
        textos[ColOS] = l.pedido.os;
    }
    for (int c = 0; c < ColunasAutOE; ++c) {
        auto *it = new QTableWidgetItem(textos[c]);
        it->setTextAlignment(c == ColEndereco || c == ColServico ? Qt::AlignLeft | Qt::AlignVCenter
                                                                 : Qt::AlignCenter);
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (c == ColEstado && l.preenchida && !estadoFixoOE(l.pedido.estado))
            f |= Qt::ItemIsEditable;
        it->setFlags(f);
        if (l.preenchida && c >= ColOrdem && c <= ColOS && corOE(l.pedido.cor).isValid()) {
            it->setBackground(corOE(l.pedido.cor));
            it->setForeground(Qt::black);
        }
        Grid->setItem(i, c, it);
    }
    preenchendo_ = false;
}

// Joins vertically the neighbouring cells with equal text, separately for date and address. With
// the same date in rows 0 to 2 and a separator in row 3, the run closes at i = 3 and spans three
// rows. The loop goes one past the last row so that a run reaching the end is closed too. Empty
// cells are never joined, which keeps groups apart.
void FrmOS_Autorizacao::mesclaCelulas()
{
    Grid->clearSpans();
    for (int c : {int(ColData), int(ColEndereco)}) {
        int inicio = 0;
        for (int i = 1; i <= linhas.size(); ++i) {
            const auto texto = [&](int k) { return Grid->item(k, c) ? Grid->item(k, c)->text() : QString(); };
            if (i < linhas.size() && !texto(i).isEmpty() && texto(i) == texto(inicio))
                continue;
            if (i - inicio > 1 && !texto(inicio).isEmpty())
                Grid->setSpan(inicio, c, i - inicio, 1);
            inicio = i;
        }
    }
}

void FrmOS_Autorizacao::CmdAtualizar_Click()
{
    if (vaziaAutOE(MskCalendarioDtfinal) || !dataAutOE(MskCalendarioDtfinal).isValid()) {
        caixa::MsgBox(u("É necessário informar pelo menos a data final!"), caixa::Informacao, kDadosAutOE);
        return;
    }
    FiltroOrdemExec f;
    f.fim = dataAutOE(MskCalendarioDtfinal);
    if (!vaziaAutOE(MskCalendarioDtinicial)) {
        f.inicio = dataAutOE(MskCalendarioDtinicial);
        // The same day at both ends is accepted; only a start after the end is refused.
        if (f.inicio.isValid() && f.inicio > f.fim) {
            caixa::MsgBox(u("Data inicial MAIOR que a data final. Verifique!"), caixa::Informacao, kDadosAutOE);
            return;
        }
    }
    for (int i = 0; i < lstTipoRequerimento->count(); ++i)
        if (lstTipoRequerimento->item(i)->isSelected())
            f.tipos << lstTipoRequerimento->item(i)->data(Qt::UserRole).toInt();
    const Estado &e = estado();
    if (e.RestringeMunicipio)
        f.municipios = search::CodigosMunicipio(e.MunicipiosOperador);
    // Done after the dates are checked, so a refused date leaves the present rows alone. From here
    // on those rows are gone, with any change not saved, even if the search fails.
    Monta_Grid();
    QList<GrupoOrdemExec> grupos;
    {
        // The block ends the hourglass before the box for an empty result can appear.
        Ampulheta ampulheta;
        Protecao p;
        if (!p([&] { grupos = BuscaOrdemExec(ConexaoRequerimento(), f); }))
            return;
    }
    for (const GrupoOrdemExec &g : grupos) {
        // One blank line between groups, none before the first: groups of 2 and 3 requests give 6
        // lines, with the blank at index 2. The move buttons stop at it, so a request stays in its
        // group.
        if (!linhas.isEmpty())
            linhas.append(Linha());
        for (const LinhaOrdemExec &p : g) {
            Linha l;
            l.preenchida = true;
            l.data = p.data;
            l.endereco = p.endereco;
            l.ordem = p.ordem;
            l.pedido = p;
            // State and order as loaded, the base for detecting changes. They follow the request
            // when it moves, while ordem, date and address stay with the line.
            l.estadoCarregado = p.estado;
            l.ordemCarregada = p.ordem;
            linhas.append(l);
        }
    }
    Grid->setRowCount(int(linhas.size()));
    for (int i = 0; i < linhas.size(); ++i)
        mostraLinha(i);
    mesclaCelulas();
    Grid->setColumnWidth(ColEndereco, linhas.size() > 26 ? 211 : 227);
    if (linhas.isEmpty())
        caixa::MsgBox("Nenhum registro encontrado!", caixa::Informacao, kDadosAutOE);
}

// Compares with the loaded values instead of noting edits, so a change undone by hand, or a row
// moved up and back down, counts as no change.
bool FrmOS_Autorizacao::VerificaModificacao() const
{
    for (const Linha &l : linhas)
        if (l.preenchida && (l.pedido.estado != l.estadoCarregado || l.ordem != l.ordemCarregada))
            return true;
    return false;
}

void FrmOS_Autorizacao::cmdGravar_Click()
{
    if (linhas.isEmpty())
        return;
    if (!VerificaModificacao()) {
        caixa::MsgBox(u("Nenhuma alteração foi realizada!"), caixa::Informacao, kDadosAutOE);
        return;
    }
    QList<AlteracaoOrdemExec> alteracoes;
    // The same test as VerificaModificacao, applied line by line. The order loaded and the
    // situation read go along with the new values, and the fields must keep the sequence of
    // AlteracaoOrdemExec because they are filled by position.
    for (const Linha &l : linhas)
        if (l.preenchida && (l.pedido.estado != l.estadoCarregado || l.ordem != l.ordemCarregada))
            alteracoes.append({l.pedido.num, l.pedido.ref, l.pedido.estado, l.ordem, l.pedido.debito,
                               l.ordemCarregada, l.pedido.situacaoLida});
    Protecao p;
    if (!ProtegeCarga(p, [&] { GravaOrdemExec(ConexaoRequerimento(), alteracoes); }, [&] { CmdAtualizar_Click(); },
                      kDadosAutOE))
        return;
    // Searching again makes the saved values the new base; without it the same changes would be
    // found and sent once more.
    CmdAtualizar_Click();
}

void FrmOS_Autorizacao::cmdUp_Click()
{
    const int i = Grid->currentRow();
    // A positive step means up, since MoveLinha subtracts it: from row 4, 1 leads to row 3 and -1
    // to row 5. With no current row, i is -1 and nothing happens.
    if (!linhas.isEmpty() && i > 0 && linhas[i - 1].preenchida)
        MoveLinha(1);
}

void FrmOS_Autorizacao::cmdDown_Click()
{
    const int i = Grid->currentRow();
    if (!linhas.isEmpty() && i >= 0 && i < linhas.size() - 1 && linhas[i + 1].preenchida)
        MoveLinha(-1);
}

void FrmOS_Autorizacao::MoveLinha(int vDeslocamento)
{
    const int i = Grid->currentRow();
    const int k = i - vDeslocamento;
    if (i < 0 || i >= linhas.size() || k < 0 || k >= linhas.size() || !linhas[i].preenchida)
        return;
    const QString e = linhas[i].pedido.estado;
    // Requests already issued, closed or cancelled keep their place.
    if (e == "EMITIDA" || e == "BAIXADA" || e == "CANCELADA")
        return;
    // Only the request and its loaded values change lines; ordem stays. If A has order 1 and B
    // order 2, moving B up leaves B with order 1 against a loaded 2, and A with 2 against 1, so
    // both are saved.
    std::swap(linhas[i].pedido, linhas[k].pedido);
    std::swap(linhas[i].estadoCarregado, linhas[k].estadoCarregado);
    std::swap(linhas[i].ordemCarregada, linhas[k].ordemCarregada);
    // Both rows keep their date and address, so the joined cells remain right and mesclaCelulas
    // need not run again.
    mostraLinha(i);
    mostraLinha(k);
    // The selection follows the request, so repeated clicks keep moving the same one.
    Grid->setCurrentCell(k, Grid->currentColumn() < 0 ? 0 : Grid->currentColumn());
}

// Opens the state combo on the row and returns true only when it is really open and focused.
// Separators, fixed states and an edit already in progress give false.
bool FrmOS_Autorizacao::Exibe_ComboSituacao(int linha)
{
    if (linha < 0 || linha >= linhas.size() || !linhas[linha].preenchida || estadoFixoOE(linhas[linha].pedido.estado))
        return false;
    if (cmbSituacao()) // an edit in progress
        return false;
    QTableWidgetItem *it = Grid->item(linha, ColEstado);
    Grid->setCurrentItem(it);
    Grid->editItem(it);
    // editItem creates the editor before returning, and createEditor records it, so asking right
    // away tells whether it opened.
    if (QComboBox *c = cmbSituacao()) {
        c->setFocus();
        return true;
    }
    return false;
}

QComboBox *FrmOS_Autorizacao::cmbSituacao() const
{
    // The cast relies on the constructor having set a ComboSituacaoDelegado on this column; a
    // delegate of another class here would break it.
    auto *d = static_cast<ComboSituacaoDelegado *>(Grid->itemDelegateForColumn(ColEstado));
    return d ? d->aberto.data() : nullptr;
}

void FrmOS_Autorizacao::Grid_Click(int linha, int coluna)
{
    if (coluna == ColEstado)
        Exibe_ComboSituacao(linha);
}

void FrmOS_Autorizacao::Grid_DblClick(int linha, int coluna)
{
    if (coluna != ColNumero || linha < 0 || linha >= linhas.size() || !linhas[linha].preenchida)
        return;
    const LinhaOrdemExec &p = linhas[linha].pedido;
    // Puts the month before the year: request 123 with ref 202403 and digit 5 becomes
    // "000123.032024-5".
    const QString numero = zeros(p.num, 6) + "." + p.ref.right(2) + p.ref.left(4) + "-" + QString::number(p.dv);
    if (!executaAcaoValor("FrmRequerimentosDiversos.Ve_se_existe", numero))
        mostraStatus(u("Esta opção ainda não está disponível: ") + "FrmRequerimentosDiversos");
}

void FrmOS_Autorizacao::cmdSair_Click()
{
    // The question appears only when something is unsaved, and answering no keeps the window open
    // with the changes intact.
    if (VerificaModificacao() &&
        caixa::MsgBox(u("O sistema identificou que foram feitas algumas alterações e as mesmas não foram gravadas, "
                        "se você sair antes de gravar essas alterações serão perdidas.\n\nDeseja realmente sair?"),
                      caixa::SimNao, "Controle de Dados") == caixa::No)
        return;
    fecha();
}

void FrmOS_Autorizacao::fecha()
{
    // Closes the MDI frame when there is one, otherwise the widget itself.
    if (auto *s = qobject_cast<QMdiSubWindow *>(parentWidget()))
        s->close();
    else
        close();
}

} // namespace rq::supervisao
