/*
 * Runs the window that turns self-service solicitations into work for the clerk, with one tab each
 * for requests, instalment deals and advance billing. Choosing a file in a tab's combo loads its
 * rows into that tab's grid, where column 0 holds the mark and also carries the row's codes under
 * item roles. The shared buttons then act on the marked rows of the active tab, handing them to
 * the request, instalment or billing windows, or cancelling them. Database work goes through
 * Protecao, and a false result ends the step. A small second window stores the next file number
 * and year.
 */
#include "web/window/frmlancamentoreqvialink.h"

#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/digitos.h"
#include "common/entrega_link.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/estados_solicitacao.h"
#include "common/janelas.h"
#include "common/limites.h"
#include "common/mascaras.h"
#include "common/regras.h"
#include "common/relatorio.h"
#include "common/sqltexto.h"
#include "common/trabalho.h"
#include "platform/db/reserva.h"
#include "common/utf8.h"
#include "web/download/solicitacoes_link.h"
#include "web/window/cobranca_link.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <limits>

namespace rq::web {

namespace {

const QString kTitulo = "Controle de Dados";
const QString kCaption = u("Lançamento de requerimento via Link");

// Hands the same pointer back with its own type, so a widget can be created, named and assigned in
// one expression. No parent is set here; a widget made without one gets its owner when a layout or
// the tab widget takes it.
template <class T> T *nomeado(T *w, const char *nome)
{
    w->setObjectName(QString::fromLatin1(nome));
    return w;
}

QPushButton *botao(const char *nome, const QString &texto, const QString &dica)
{
    auto *b = nomeado(new QPushButton(texto), nome);
    b->setToolTip(dica);
    return b;
}

// Called again at each clearing, not just at construction. clear() drops cells and headings but
// keeps the row count, so the headings are set anew here and the caller has to bring the rows to
// zero itself.
void monta(QTableWidget *g, const QStringList &cabecalhos, const QList<int> &visiveis)
{
    g->clear();
    g->setColumnCount(int(cabecalhos.size()));
    g->setHorizontalHeaderLabels(cabecalhos);
    // The flag is set both ways for each column, so a second call cannot leave an old column
    // hidden. Hidden columns are not dead weight: the type in column 1, the connection type in 5
    // and the request type in 11 are read back from them when rows are processed.
    for (int c = 0; c < cabecalhos.size(); ++c)
        g->setColumnHidden(c, !visiveis.contains(c));
    g->setWordWrap(true);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionMode(QAbstractItemView::NoSelection);
    g->verticalHeader()->hide();
}

// A cell that was never filled has no item and reads as empty text, so callers can test columns
// without checking for null first.
QString texto(const QTableWidget *g, int l, int c)
{
    const QTableWidgetItem *i = g->item(l, c);
    return i ? i->text() : QString();
}

// The request windows take the count and the connection type as 16-bit
// numbers, the count as the request's column keeps it: beyond that they
// would arrive wrapped (65537 instalments as 1).
qint64 maxParcelasJanela()
{
    // The limit is worked out at the first call and kept for the rest of the run; the cell editor
    // and the request run both compare against this same number.
    static const qint64 m = limiteDaColuna(schema::Banco::Requerim, "Requerimento", "parcelas").maximo;
    return m;
}

// Asked before the connection type is narrowed: 32767 passes, while 32768 would turn into -32768
// in the cast.
bool cabeEmQint16(qint64 n) { return n >= std::numeric_limits<qint16>::min() && n <= std::numeric_limits<qint16>::max(); }

} // namespace

// The order inside matters: widgets first, then layouts and tabs, then signals, and the fills
// last, because the set-up and clearing methods called at the end use the grids, the editor and
// the status label without checking that they exist.
FrmLancamentoReqViaLink::FrmLancamentoReqViaLink(QWidget *parent) : QWidget(parent)
{
    setObjectName("FrmLancamentoReqViaLink");
    // Closing the window deletes it, so the destructor is where opened request windows are closed
    // and a held deal is released. After close() a method should return without touching the
    // window any further.
    setAttribute(Qt::WA_DeleteOnClose);
    SSTab = nomeado(new QTabWidget, "SSTab");

    auto *aba0 = new QWidget;
    cmbArquivo = nomeado(new QComboBox, "cmbArquivo");
    CmdLocalizarArq = botao("CmdLocalizarArq", "...", "Localizar arquivo");
    TxtArquivo = nomeado(new QLineEdit, "TxtArquivo");
    TxtArquivo->setToolTip("Arquivo de retorno");
    TxtArquivo->setMaxLength(260);
    gridArquivo = nomeado(new QTableWidget, "gridArquivo");
    gridArquivo->setToolTip("Clique 2x para obter mais detalhes");
    chkSelecionarTudo = nomeado(new QCheckBox("Selecionar tudo"), "chkSelecionarTudo");
    // The editor is a child of the grid's viewport, not of the grid, because visualItemRect
    // answers in viewport coordinates. With another parent it would sit beside the cell by the
    // size of the headings.
    Text1 = nomeado(new QLineEdit(gridArquivo->viewport()), "Text1");
    Text1->setMaxLength(100);
    Text1->hide();
    // The filter does two jobs for the editor: it drops unwanted keys and it writes the value back
    // when the focus leaves.
    Text1->installEventFilter(this);
    auto *l0 = new QVBoxLayout(aba0);
    auto *topo0 = new QHBoxLayout;
    topo0->addWidget(new QLabel("Arquivo:"));
    topo0->addWidget(cmbArquivo, 1);
    topo0->addWidget(CmdLocalizarArq);
    topo0->addWidget(TxtArquivo, 1);
    l0->addLayout(topo0);
    l0->addWidget(gridArquivo, 1);
    l0->addWidget(chkSelecionarTudo);

    auto *aba1 = new QWidget;
    cmbParcelamento = nomeado(new QComboBox, "cmbParcelamento");
    GridParcelamento = nomeado(new QTableWidget, "GridParcelamento");
    GridParcelamento->setToolTip("Clique 2x para obter mais detalhes");
    chkSelecionarTudoP = nomeado(new QCheckBox("Selecionar tudo"), "chkSelecionarTudoP");
    auto *l1 = new QVBoxLayout(aba1);
    auto *topo1 = new QHBoxLayout;
    topo1->addWidget(new QLabel("Arquivo:"));
    topo1->addWidget(cmbParcelamento, 1);
    frm_ObsParcelamento = nomeado(new QGroupBox(" Parcelamento Requerido : "), "frm_ObsParcelamento");
    txtObsParcelamento = nomeado(new QPlainTextEdit, "txtObsParcelamento");
    txtObsParcelamento->setReadOnly(true);
    cmd_fecharFrameParcelamento = botao("cmd_fecharFrameParcelamento", "X", "Fechar");
    auto *lf = new QHBoxLayout(frm_ObsParcelamento);
    lf->addWidget(txtObsParcelamento, 1);
    lf->addWidget(cmd_fecharFrameParcelamento, 0, Qt::AlignTop);
    frm_ObsParcelamento->hide();
    Cmd_parcelamentoOK = botao("Cmd_parcelamentoOK", u("Baixar Requerimento de parcelamento como concluído."),
                               u("Baixar Requerimento de parcelamento como concluído."));
    l1->addLayout(topo1);
    l1->addWidget(GridParcelamento, 1);
    l1->addWidget(frm_ObsParcelamento);
    auto *base1 = new QHBoxLayout;
    base1->addWidget(chkSelecionarTudoP);
    base1->addStretch(1);
    base1->addWidget(Cmd_parcelamentoOK);
    l1->addLayout(base1);

    auto *aba2 = new QWidget;
    cmbArquivo2 = nomeado(new QComboBox, "cmbArquivo2");
    gridArquivoFat = nomeado(new QTableWidget, "gridArquivoFat");
    gridArquivoFat->setToolTip("Clique 1x para selecionar");
    chkSelecionarTodosFat = nomeado(new QCheckBox("Selecionar tudo"), "chkSelecionarTodosFat");
    auto *l2 = new QVBoxLayout(aba2);
    auto *topo2 = new QHBoxLayout;
    topo2->addWidget(new QLabel("Arquivo:"));
    topo2->addWidget(cmbArquivo2, 1);
    Label1_3 = nomeado(new QLabel(u("Últimas leituras:")), "Label1_3");
    GridUltimasLeituras = nomeado(new QTableWidget, "GridUltimasLeituras");
    l2->addLayout(topo2);
    l2->addWidget(gridArquivoFat, 2);
    l2->addWidget(chkSelecionarTodosFat);
    l2->addWidget(Label1_3);
    l2->addWidget(GridUltimasLeituras, 1);

    SSTab->addTab(aba0, "Requerimentos");
    SSTab->addTab(aba1, "Parcelamento");
    SSTab->addTab(aba2, "Faturamento");

    cmdBuscarDadosNuvem = botao("cmdBuscarDadosNuvem", "Solicitar dados", u("Solicitar dados da núvem Vandrel"));
    cmdConfiguracao = botao("cmdConfiguracao", u("Configuração"), u("Configuração do arquivo de recebimento"));
    cmdAtualizar = botao("cmdAtualizar", u("Lançar req"), u("Lançar requerimentos"));
    cmdExcluirRegistros = botao("cmdExcluirRegistros", "Cancelar solic.", u("Cancelar solicitações selecionadas"));
    cmdImprimir = botao("cmdImprimir", "Imprimir", "Imprimir listagem com o detalhamento do arquivo carregado");
    cmdFechar = botao("cmdFechar", "Fechar", "Fechar");
    lblStatus = nomeado(new QLabel, "lblStatus");
    prgBar = nomeado(new QProgressBar, "prgBar");
    prgBar->hide();

    auto *botoes = new QHBoxLayout;
    for (QPushButton *b : {cmdBuscarDadosNuvem, cmdConfiguracao, cmdAtualizar, cmdExcluirRegistros, cmdImprimir,
                           cmdFechar})
        botoes->addWidget(b);
    auto *l = new QVBoxLayout(this);
    l->addWidget(SSTab, 1);
    l->addWidget(lblStatus);
    l->addWidget(prgBar);
    l->addLayout(botoes);

    // activated comes from the user's choice and not from clear, addItem or setCurrentIndex, so
    // the combos can be refilled without loading a file. Picking the same entry again does reload
    // it.
    connect(cmbArquivo, qOverload<int>(&QComboBox::activated), this, [this] { cmbArquivo_Click(); });
    // clicked, unlike toggled, is not sent by setChecked, so bringing the box in line with the
    // rows does not mark or unmark them.
    connect(chkSelecionarTudo, &QCheckBox::clicked, this, &FrmLancamentoReqViaLink::chkSelecionarTudo_Click);
    connect(gridArquivo, &QTableWidget::cellClicked, this, &FrmLancamentoReqViaLink::gridArquivo_Click);
    connect(gridArquivo, &QTableWidget::cellDoubleClicked, this, &FrmLancamentoReqViaLink::gridArquivo_DblClick);
    connect(cmdAtualizar, &QPushButton::clicked, this, &FrmLancamentoReqViaLink::CmdAtualizar_Click);
    connect(cmdExcluirRegistros, &QPushButton::clicked, this, &FrmLancamentoReqViaLink::cmdExcluirRegistros_Click);
    connect(CmdLocalizarArq, &QPushButton::clicked, this, &FrmLancamentoReqViaLink::CmdLocalizarArq_Click);
    connect(cmdBuscarDadosNuvem, &QPushButton::clicked, this, &FrmLancamentoReqViaLink::cmdBuscarDadosNuvem_Click);
    connect(cmdConfiguracao, &QPushButton::clicked, this, &FrmLancamentoReqViaLink::cmdConfiguracao_Click);
    connect(cmdImprimir, &QPushButton::clicked, this, &FrmLancamentoReqViaLink::CmdImprimir_Click);
    connect(cmdFechar, &QPushButton::clicked, this, &QWidget::close);
    // Connected after the tabs were added, so the change to the first tab while building is not
    // heard; the print button starts visible, which is right for tab 0.
    connect(SSTab, &QTabWidget::currentChanged, this, &FrmLancamentoReqViaLink::SSTab_Click);
    connect(cmbParcelamento, qOverload<int>(&QComboBox::activated), this, [this] { cmbParcelamento_Click(); });
    connect(GridParcelamento, &QTableWidget::cellClicked, this, &FrmLancamentoReqViaLink::GridParcelamento_Click);
    connect(GridParcelamento, &QTableWidget::cellDoubleClicked, this,
            &FrmLancamentoReqViaLink::GridParcelamento_DblClick);
    connect(cmd_fecharFrameParcelamento, &QPushButton::clicked, this,
            &FrmLancamentoReqViaLink::cmd_fecharFrameParcelamento_Click);
    connect(Cmd_parcelamentoOK, &QPushButton::clicked, this, &FrmLancamentoReqViaLink::Cmd_parcelamentoOK_Click);
    connect(cmbArquivo2, qOverload<int>(&QComboBox::activated), this, [this] { cmbArquivo2_Click(); });
    connect(gridArquivoFat, &QTableWidget::cellClicked, this, &FrmLancamentoReqViaLink::gridArquivoFat_Click);
    connect(gridArquivoFat, &QTableWidget::cellDoubleClicked, this, &FrmLancamentoReqViaLink::gridArquivoFat_DblClick);
    connect(chkSelecionarTodosFat, &QCheckBox::clicked, this, &FrmLancamentoReqViaLink::chkSelecionarTodosFat_Click);

    // The readings grid is set up apart because clearing the window does not touch it; it is
    // rebuilt when a billing row is clicked.
    Inicializa_Tela();
    Monta_Grid_UltLeit();
    Enche_Combos();
    Enche_ComboParcelamento();
}

FrmLancamentoReqViaLink::~FrmLancamentoReqViaLink()
{
    Fecha_TelasAbertas();
    soltaDealEntregue();
}

// Gives back the hold on the deal that was handed to the instalment window. The pointer and the
// code are dropped whatever libera brings, so the two stay in step, and a second call finds
// nothing to release.
void FrmLancamentoReqViaLink::soltaDealEntregue()
{
    if (dealEntregue_) {
        Protecao p;
        p([&] { dealEntregue_->libera(); });
    }
    dealEntregue_.reset();
    codDealEntregue_ = 0;
}

void FrmLancamentoReqViaLink::status(const QString &t) { lblStatus->setText(t); }

// Covers the three buttons that work on loaded rows. Closing, configuration and fetching stay
// usable meanwhile.
void FrmLancamentoReqViaLink::habilitaBotoes(bool sim)
{
    cmdAtualizar->setEnabled(sim);
    cmdExcluirRegistros->setEnabled(sim);
    cmdImprimir->setEnabled(sim);
}

// The three grids share the first eight columns, and the code addresses columns by number, so a
// heading must not be inserted in the middle. From column 8 on the meaning differs: the billing
// grid has the informed reading in 8 and the e-mail in 9, where the others have the note and the
// value. The request grid has 8 + 9 = 17 columns and also shows 15, the attachment mark; the other
// two have 15.
void FrmLancamentoReqViaLink::Monta_Grids()
{
    const QStringList comuns{"", "", "Data", u("Cód lig"), "", "", u("Usuário"), "Requerimento"};
    monta(gridArquivo,
          comuns + QStringList{u("Observação"), "Valor", "Parc.", "", "", "", "", "", ""},
          {0, 2, 3, 6, 7, 8, 9, 10, 15});
    monta(GridParcelamento, comuns + QStringList{u("Observação"), "Valor", "Parc.", "", "", "", ""},
          {0, 2, 3, 6, 7, 8, 9, 10});
    monta(gridArquivoFat, comuns + QStringList{"Leitura Informada", "E-mail", "Parc.", "", "", "", ""},
          {0, 2, 3, 6, 7, 8, 9, 10});
}

// The usual way back to an empty window before a file is loaded. Through Limpa_Tela it also closes
// request windows this window opened and releases a held deal, so it must not be called in the
// middle of a hand-over.
void FrmLancamentoReqViaLink::Inicializa_Tela()
{
    Limpa_Tela();
    status({});
    guarda_ = false;
}

// Empties all three grids, whichever tab asked for it. It also turns the action buttons back on,
// which a caller that wants them off has to undo afterwards.
void FrmLancamentoReqViaLink::Limpa_Tela()
{
    Text1->hide();
    Text1->clear();
    Monta_Grids();
    gridArquivo->setRowCount(0);
    GridParcelamento->setRowCount(0);
    // Its cells went with the set-up: no empty rows are left behind.
    gridArquivoFat->setRowCount(0);
    Oculta_Linhas(gridArquivo);
    Oculta_Linhas(gridArquivoFat);
    habilitaBotoes(true);
    setWindowTitle(kCaption);
    Fecha_TelasAbertas();
    soltaDealEntregue();
}

// One list feeds the request combo and the billing combo. Both are emptied before the read, so a
// failed read leaves them empty and not showing files that may be closed by now.
void FrmLancamentoReqViaLink::Enche_Combos()
{
    cmbArquivo->clear();
    cmbArquivo2->clear();
    Protecao p;
    QVector<ArquivoAberto> l;
    if (!p([&] {
            // Claims left by a workstation that died come back before the files are listed.
            DevolveReservasVencidas(ConexaoRequerimento());
            l = ArquivosAbertos(ConexaoRequerimento());
        }))
        return;
    // The file's code travels as item data and is read back with currentData; the text is for
    // display and for the window title.
    for (const ArquivoAberto &a : l) {
        cmbArquivo->addItem(EntradaArquivo(a), a.cod);
        cmbArquivo2->addItem(EntradaArquivo(a), a.cod);
    }
    // addItem on an empty combo selects its first entry. Taking the choice away makes
    // CodArquivoEscolhido give 0 until the clerk picks a file.
    cmbArquivo->setCurrentIndex(-1);
}

// The instalment combo has its own list of files, so it needs its own refill after a cancellation
// on that tab or after new data is fetched.
void FrmLancamentoReqViaLink::Enche_ComboParcelamento()
{
    cmbParcelamento->clear();
    Protecao p;
    QVector<ArquivoAberto> l;
    if (!p([&] { l = ArquivosParcelamento(ConexaoRequerimento()); }))
        return;
    for (const ArquivoAberto &a : l)
        cmbParcelamento->addItem(EntradaParcelamento(a), a.cod);
    cmbParcelamento->setCurrentIndex(-1);
}

// A row whose column 1 reads 1 or 2 is hidden and any other is shown again. Blank or non-numeric
// text converts to 0 and therefore stays visible.
void FrmLancamentoReqViaLink::Oculta_Linhas(QTableWidget *grid)
{
    for (int r = 0; r < grid->rowCount(); ++r) {
        const int tipo = texto(grid, r, 1).trimmed().toInt();
        grid->setRowHidden(r, tipo == 1 || tipo == 2);
    }
}

bool FrmLancamentoReqViaLink::marcada(const QTableWidget *grid, int linha) const
{
    return texto(grid, linha, 0) == u(kMarcado);
}

bool FrmLancamentoReqViaLink::Todas_Marcadas() const { return Todas_Marcadas(gridArquivo); }

// Hidden rows are left out, since the clerk cannot tick them. A grid without visible rows counts
// as fully marked, because nothing contradicts it.
bool FrmLancamentoReqViaLink::Todas_Marcadas(const QTableWidget *grid) const
{
    for (int r = 0; r < grid->rowCount(); ++r)
        if (!grid->isRowHidden(r) && texto(grid, r, 0) != u(kMarcado))
            return false;
    return true;
}

// Closes the kinds of window recorded in abertas_ during the request run, and leaves alone kinds
// this window never used. The kind is taken off the list before its window is closed, so a call
// that came back here in the meantime would not close it twice.
void FrmLancamentoReqViaLink::Fecha_TelasAbertas()
{
    // Miscellaneous request, connection request, work order without request.
    for (int tipo : {2, 1, 3}) {
        if (!abertas_.contains(tipo))
            continue;
        abertas_.removeAll(tipo);
        if (const EntregaLink *e = entregaLink(tipo))
            e->fecha();
    }
}

// 0 stands for no file chosen; the query and the cancellation then receive 0 as the file code.
qint32 FrmLancamentoReqViaLink::CodArquivoEscolhido() const
{
    return cmbArquivo->currentIndex() < 0 ? 0 : cmbArquivo->currentData().toInt();
}

void FrmLancamentoReqViaLink::cmbArquivo_Click()
{
    if (cmbArquivo->currentText().trimmed().isEmpty())
        return;
    // Clearing comes first because poeLinha only appends: without it the rows of the previous file
    // would stay above the new ones.
    Inicializa_Tela();
    PreencheGridRequerimentos();
    gridArquivo->setFocus();
}

void FrmLancamentoReqViaLink::PreencheGridRequerimentos()
{
    status("Carregando dados...");
    QVector<LinhaSolicitacao> linhas;
    Protecao p;
    // A failed read ends here with the grid empty and the old title text already replaced by the
    // plain caption.
    if (!p([&] { linhas = SolicitacoesArquivo(ConexaoRequerimento(), CodArquivoEscolhido()); })) {
        status({});
        return;
    }
    enche(linhas, [this](const LinhaSolicitacao &l) { AdicionaLinhaRequerimento(l); }, "Preenchendo tabela [");
    // CmdImprimir_Click takes the last eight characters of the window title as the file shown on
    // the listing, so whatever is put here has to end with the file's identification.
    setWindowTitle(kCaption + " - Arq.: " + cmbArquivo->currentText().left(50).trimmed());
    guarda_ = true;
    chkSelecionarTudo->setChecked(true);
    guarda_ = false;
}

namespace {

// "###,###,##0.00" of the share done, as the status line shows it.
QString percentualLink(int feitos, int total)
{
    // The share is kept in ten-thousandths of a percent point: 1 of 3 gives 1000000 / 3 = 333333,
    // read as 33.3333 and shown with two decimals, and 3 of 3 gives 1000000, or 100. The 64-bit
    // product matters from 2148 rows on, where an int would overflow, and qMax keeps a total of 0
    // from dividing.
    return FormataNumero(db::Dinheiro::deDecimos4(qint64(feitos) * 1000000 / qMax(1, total)), 2, true);
}

} // namespace

// Shared by the three tabs: the caller supplies the rows and the function that adds one of them.
// Without progress text only the bar moves. An empty list is told to the clerk, and the bar and
// status are reset on that path too.
template <class L, class F>
void FrmLancamentoReqViaLink::enche(const QVector<L> &linhas, F adiciona, const QString &andamento)
{
    if (linhas.isEmpty()) {
        caixa::MsgBox("Nenhum registro encontrado para este arquivo!", caixa::Critico, kTitulo);
    } else {
        prgBar->setRange(0, int(linhas.size()));
        prgBar->show();
        for (int i = 0; i < linhas.size(); ++i) {
            prgBar->setValue(i + 1);
            if (!andamento.isEmpty())
                status(andamento + percentualLink(i + 1, int(linhas.size())) + "%]...");
            adiciona(linhas[i]);
        }
    }
    prgBar->reset();
    prgBar->hide();
    status({});
}

// Appends one row and returns its column 0 cell, on which callers store the row's codes. The list
// must hold at least one cell, since callers use the result without a null check. The grid owns
// the items once they are set.
QTableWidgetItem *FrmLancamentoReqViaLink::poeLinha(QTableWidget *grid, const QStringList &celulas)
{
    const int r = grid->rowCount();
    grid->insertRow(r);
    for (int i = 0; i < celulas.size(); ++i) {
        auto *item = new QTableWidgetItem(celulas[i]);
        // Columns 6 to 8 hold running text and are left-aligned, column 9 is right-aligned as it
        // holds the value in two of the grids, and the rest are centred.
        item->setTextAlignment(i >= 6 && i <= 8 ? Qt::AlignLeft | Qt::AlignVCenter
                               : i == 9         ? Qt::AlignRight | Qt::AlignVCenter
                                                : Qt::AlignCenter);
        grid->setItem(r, i, item);
    }
    return grid->item(r, 0);
}

// The codes go under item roles because the visible text is formatted for reading. Later steps
// find the solicitation, the customer and the attachments through these roles, so a new step
// should use them too.
void FrmLancamentoReqViaLink::AdicionaLinhaRequerimento(const LinhaSolicitacao &l)
{
    QTableWidgetItem *chave = poeLinha(gridArquivo, CelulasSolicitacao(l));
    chave->setData(PapelCodReqLink, l.codReqLink);
    chave->setData(PapelCodLigacao, l.codLigacao);
    chave->setData(PapelCodSolicitacao, l.codSolicitacao);
    chave->setData(PapelTemLigacao, l.temLigacao);
}

void FrmLancamentoReqViaLink::chkSelecionarTudo_Click()
{
    if (guarda_)
        return;
    marcaVisiveis(gridArquivo, chkSelecionarTudo->isChecked());
}

// Hidden rows keep the mark they had. On the billing tab this is a way to mark several rows at
// once, while a single click there leaves one, so the billing run has to cope with a list.
void FrmLancamentoReqViaLink::marcaVisiveis(QTableWidget *grid, bool sim)
{
    const QString marca = sim ? u(kMarcado) : u(kDesmarcado);
    for (int r = 0; r < grid->rowCount(); ++r)
        if (!grid->isRowHidden(r) && grid->item(r, 0))
            grid->item(r, 0)->setText(marca);
}

// Searches from the top and gives -1 when nothing is marked; both instalment actions stop on that
// value.
int FrmLancamentoReqViaLink::primeiraMarcada(const QTableWidget *grid) const
{
    for (int r = 0; r < grid->rowCount(); ++r)
        if (marcada(grid, r))
            return r;
    return -1;
}

// Leaves the given row alone, so the caller can still flip it according to the state it had
// before.
void FrmLancamentoReqViaLink::desmarcaOutras(QTableWidget *grid, int linha)
{
    for (int r = 0; r < grid->rowCount(); ++r)
        if (r != linha && grid->item(r, 0))
            grid->item(r, 0)->setText(u(kDesmarcado));
}

// A click in column 0 flips the mark, one in column 10 opens the instalment editor over the cell,
// and other columns just close the editor.
void FrmLancamentoReqViaLink::gridArquivo_Click(int linha, int coluna)
{
    if (linha < 0 || coluna < 0 || !gridArquivo->item(linha, 0))
        return;
    // Hidden before the row and column are changed: if hiding takes the focus away, the commit
    // this causes must still go to the cell that was being edited, not to the one just clicked.
    Text1->hide();
    linhaEditor_ = linha;
    colunaEditor_ = coluna;
    if (coluna == 0) {
        QTableWidgetItem *i = gridArquivo->item(linha, 0);
        i->setText(i->text() == u(kDesmarcado) ? u(kMarcado) : u(kDesmarcado));
        guarda_ = true;
        chkSelecionarTudo->setChecked(Todas_Marcadas());
        guarda_ = false;
    } else if (coluna == 10) {
        // An empty cell or a dash means the solicitation has no instalment count, so there is
        // nothing to edit. The request run counts both as one instalment.
        const QString t = texto(gridArquivo, linha, 10).trimmed();
        if (t.isEmpty() || t == "-")
            return;
        const QRect area = gridArquivo->visualItemRect(gridArquivo->item(linha, 10));
        Text1->setGeometry(area.adjusted(0, 0, 0, -1));
        Text1->setText(texto(gridArquivo, linha, 10));
        Text1->show();
        Text1->setFocus();
    }
}

// Columns 0 and 10 behave as on a click, column 15 offers to open the attachments, and any other
// column shows its full text in a box, which helps where the cell is too narrow.
void FrmLancamentoReqViaLink::gridArquivo_DblClick(int linha, int coluna)
{
    if (linha < 0 || !gridArquivo->item(linha, 0))
        return;
    if (coluna == 0 || coluna == 10) {
        gridArquivo_Click(linha, coluna);
        return;
    }
    if (coluna == 15) {
        if (texto(gridArquivo, linha, 15).isEmpty())
            return;
        if (caixa::MsgBox(u("Esta solicitação possui arquivo(s) anexo(s), deseja abrir estes arquivos?"),
                          3 + caixa::Pergunta, kTitulo) != caixa::Yes)
            return;
        // The attachment folder comes from the control table, and the files are found by the
        // solicitation's number, not by the code of its row.
        const QStringList anexos =
            AnexosSolicitacao(LeControle("CONTROLE_LINK", 6), gridArquivo->item(linha, 0)->data(PapelCodSolicitacao).toInt());
        if (anexos.isEmpty()) {
            caixa::MsgBox(u("Nenhum arquivo encontrado para esta solicitação!"), caixa::Informacao, kTitulo);
            caixa::MsgBox(u("Não foi possível abrir o(s) arquivo(s) em anexo. Verifique!"), caixa::Critico, kTitulo);
            return;
        }
        for (const QString &f : anexos)
            QDesktopServices::openUrl(QUrl::fromLocalFile(f));
        return;
    }
    caixa::MsgBox(texto(gridArquivo, linha, coluna), caixa::Informacao, kTitulo);
}

// Returning true swallows a key before the editor sees it. Digits, space, comma and period pass,
// as do Backspace, Tab and keys that carry no text, such as the arrows. The focus event is acted
// on but passed along, because the line edit needs it as well.
bool FrmLancamentoReqViaLink::eventFilter(QObject *o, QEvent *e)
{
    if (o == Text1) {
        if (e->type() == QEvent::KeyPress) {
            const auto *k = static_cast<QKeyEvent *>(e);
            const QString t = k->text();
            const bool aceita = k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Tab ||
                                (t.size() == 1 && (t[0].isDigit() || t[0] == ' ' || t[0] == ',' || t[0] == '.')) ||
                                t.isEmpty();
            if (!aceita)
                return true;
        } else if (e->type() == QEvent::FocusOut) {
            Text1_LostFocus();
        }
    }
    return QWidget::eventFilter(o, e);
}

// The key filter lets through text that is no whole number, so the value is parsed again here. "5"
// is written as "005"; "1,5" fails to parse and leaves the cell unchanged without a message.
void FrmLancamentoReqViaLink::Text1_LostFocus()
{
    const QString t = Text1->text().trimmed();
    if (!t.isEmpty() && linhaEditor_ >= 0 && gridArquivo->item(linhaEditor_, colunaEditor_)) {
        bool ok = false;
        const qint64 n = t.toLongLong(&ok);
        // Two ways of being too large: a number above the limit, and a string of digits so long
        // that toLongLong itself fails. The second would otherwise look like ordinary unparsable
        // text and be dropped without telling the clerk.
        if ((ok && n > maxParcelasJanela()) || (!ok && soDigitos(t)))
            // Refused in the cell: it keeps what it held.
            caixa::MsgBox(u("Quantidade de parcelas ") + t + u(" maior que a permitida no requerimento (") +
                              QString::number(maxParcelasJanela()) + u("). Verifique...!"),
                          caixa::Critico, kTitulo);
        else if (ok)
            gridArquivo->item(linhaEditor_, colunaEditor_)->setText(zeros(n, 3));
    }
    Text1->hide();
    // With the text gone, a further loss of focus finds nothing to write.
    Text1->clear();
}

QTableWidget *FrmLancamentoReqViaLink::gradeDaAba() const
{
    switch (SSTab->currentIndex()) {
    case 1: return GridParcelamento;
    case 2: return gridArquivoFat;
    default: return gridArquivo;
    }
}

// One button serves the three tabs. The other two branches leave before the buttons are turned
// off, so they need not turn them on again.
void FrmLancamentoReqViaLink::CmdAtualizar_Click()
{
    if (SSTab->currentIndex() == 1) {
        ProcessaParcelamento();
        return;
    }
    if (SSTab->currentIndex() == 2) {
        Faturamento_Via_Requerimento();
        return;
    }
    habilitaBotoes(false);
    bool alguma = false;
    for (int r = 0; r < gridArquivo->rowCount(); ++r)
        alguma = alguma || marcada(gridArquivo, r);
    if (gridArquivo->rowCount() < 1) {
        caixa::MsgBox("Nenhum arquivo carregado. Verifique!", caixa::Critico, kTitulo);
    } else if (!alguma) {
        caixa::MsgBox("Nenhuma linha selecionada. Verifique!", caixa::Critico, kTitulo);
    } else {
        // The file's code is taken before the run, because clearing the window and refilling the
        // combos at the end removes the choice.
        const qint32 arquivo = CodArquivoEscolhido();
        if (ProcessaRequerimentos()) {
            Protecao p;
            p([&] { FechaArquivoConcluido(ConexaoRequerimento(), arquivo, "B"); });
            QString texto = u("Atualização executada com sucesso!");
            // Rows claimed by another workstation are no error, but the clerk must learn that they
            // were not handled here.
            if (emOutraEstacao_ > 0)
                texto += u("\n%1 solicitação(ões) não processada(s): em atendimento em outra estação.")
                             .arg(emOutraEstacao_);
            caixa::MsgBox(texto, caixa::Informacao, kTitulo);
        }
        // Done after a broken-off run as well: some rows may already have been saved, and the grid
        // would still offer them.
        Inicializa_Tela();
        Enche_Combos();
    }
    habilitaBotoes(true);
}

// Goes through the marked rows one by one: checks what can be checked from the grid, claims the
// row, lets the matching request window save it and closes the claim. False means the clerk backed
// out of the print question or a guarded step failed. A row that is merely skipped does not make
// the result false.
bool FrmLancamentoReqViaLink::ProcessaRequerimentos()
{
    abertas_.clear();
    int destino = 2;
    bool perguntado = false;
    prgBar->setRange(0, qMax(0, gridArquivo->rowCount() - 1));
    prgBar->show();
    // The exits through return go through this, so the bar and status are restored together and
    // the result is passed on unchanged.
    auto termina = [this](bool r) {
        prgBar->reset();
        prgBar->hide();
        status({});
        return r;
    };
    db::Connection &c = ConexaoRequerimento();
    Protecao p;
    // The claims' connection, opened for the first row claimed.
    std::unique_ptr<db::Reserva> posse;
    emOutraEstacao_ = 0;
    for (int r = 0; r < gridArquivo->rowCount(); ++r) {
        prgBar->setValue(r);
        status("Processando requerimento(s) [" + percentualLink(r + 1, gridArquivo->rowCount()) + "%]");
        // The mark alone is not enough: column 1 must read exactly "0", so a marked row of another
        // kind is passed over.
        if (!marcada(gridArquivo, r) || texto(gridArquivo, r, 1) != "0")
            continue;
        // Asked at the first row that qualifies and then kept for the whole run; if no row
        // qualifies the question never appears. Yes gives destination 1 and No gives 0, while any
        // other answer ends the run before a row is claimed.
        if (!perguntado) {
            const int resp = caixa::MsgBox("Deseja enviar o REQUERIMENTO/CONTA direto para a impressora?",
                                           3 + caixa::Pergunta, u("Controle de Impressão"));
            if (resp != caixa::Yes && resp != caixa::No)
                return termina(false);
            destino = resp == caixa::Yes ? 1 : 0;
            perguntado = true;
        }
        const QTableWidgetItem *chave = gridArquivo->item(r, 0);
        // Without a connection there is no customer to look up; the row is left as it is.
        if (!chave->data(PapelTemLigacao).toBool())
            continue;
        // The customer by the row's full code, never by the text shown.
        db::Rows usuario;
        if (!p([&] {
                usuario = c.query("SELECT * FROM " + tabContas(c, "Usuario") + " WHERE cod_ligacao = ? LIMIT 1",
                                  {chave->data(PapelCodLigacao).toInt()});
            }))
            return termina(false);
        if (usuario.isEmpty())
            continue;
        const int tipo = texto(gridArquivo, r, 11).toInt();
        const EntregaLink *e = tipo == 0 ? nullptr : entregaLink(tipo);
        if (!e) {
            // Stays open, to be cancelled with a reason.
            caixa::MsgBox(u("Não existe suporte para criação automática de requerimentos de Alteração Cadastral via "
                            "Link de autoatendimento.\nEntre em contato com a empresa desenvolvedora."),
                          caixa::Informacao, kTitulo);
            continue;
        }
        if (!abertas_.contains(tipo))
            abertas_ << tipo;
        // What the request window cannot take stays open, named.
        bool tipoOk = false, parcelasOk = true;
        const qint64 tipoLigacao = texto(gridArquivo, r, 5).trimmed().toLongLong(&tipoOk);
        const QString parcelas = texto(gridArquivo, r, 10).trimmed();
        // "-" and an empty cell count as 1 and "003" as 3. Zero is let through, while a negative
        // number, a number above the limit or text that does not parse is refused below.
        const qint64 nParcelas = parcelas == "-" || parcelas.isEmpty() ? 1 : parcelas.toLongLong(&parcelasOk);
        // Checked before the claim, so a row that cannot be handed over is never taken away from
        // other workstations. If both values are bad, the message names the connection type.
        if (!tipoOk || !cabeEmQint16(tipoLigacao) || !parcelasOk || nParcelas < 0 || nParcelas > maxParcelasJanela()) {
            caixa::MsgBox(u("Solicitação ") + QString::number(chave->data(PapelCodSolicitacao).toInt()) + ": " +
                              (!tipoOk || !cabeEmQint16(tipoLigacao)
                                   ? u("tipo de ligação ") + texto(gridArquivo, r, 5).trimmed() + u(" inválido")
                                   : u("quantidade de parcelas ") + parcelas + u(" inválida")) +
                              u(". A solicitação continua em aberto."),
                          caixa::Critico, kTitulo);
            continue;
        }
        SolicitacaoParaJanela s;
        s.usuario = usuario.front();
        s.tipoRequerimento = texto(gridArquivo, r, 7);
        s.tipoLigacao = qint16(tipoLigacao);
        s.parcelas = qint16(nParcelas);
        s.observacao = texto(gridArquivo, r, 8);
        s.destino = destino;
        // The window gets only a yes or no about attachments, taken from whether the attachment
        // column holds any text.
        s.upload = !texto(gridArquivo, r, 15).isEmpty();
        s.numSolicitacao = chave->data(PapelCodSolicitacao).toInt();
        // Claimed before the window saves: the grid's copy may be stale
        // (handled or cancelled on another workstation meanwhile).
        const qint32 cod = chave->data(PapelCodReqLink).toInt();
        ReservaLink reserva = ReservaLink::Fechada;
        if (!p([&] {
                if (!posse)
                    posse = std::make_unique<db::Reserva>(c);
                reserva = ReservaSolicitacaoLink(*posse, cod);
            }))
            return termina(false);
        // Rows held elsewhere are counted for the final message. Any other result but a claim
        // made, such as a closed solicitation, is skipped silently.
        if (reserva == ReservaLink::EmOutraEstacao)
            ++emOutraEstacao_;
        if (reserva != ReservaLink::Feita)
            continue;
        // Starts as false so that an exception counts as not saved. The service object lives
        // inside the try block and is gone before the claim is concluded on either path.
        bool salvo = false;
        try {
            // The request's save marks the row done in its own transaction.
            estados::AtendimentoLink atendimento(*posse, cod);
            salvo = e->dispara(s);
        } catch (...) {
            // The claim has to be concluded before the exception travels on, or the row would stay
            // claimed with nobody working on it.
            ConcluiSolicitacaoLink(*posse, cod, false);
            throw;
        }
        if (!p([&] { ConcluiSolicitacaoLink(*posse, cod, salvo); }))
            return termina(false);
    }
    if (destino == 0) {
        if (caixa::MsgBox(u("A impressão do(s) REQUERIMENTO(S)/CONTA(S) foi executada em tela e possivelmente estão "
                            "em aberto.\nDeseja fechar estas janelas?"),
                          caixa::SimNao, kTitulo) == caixa::Yes)
            Fecha_TelasAbertas();
    } else {
        Fecha_TelasAbertas();
    }
    return termina(true);
}

// Returns true when at least one row was cancelled; false covers both a failed step and a run in
// which no row could be cancelled. The codes cancelled are handed out separately, since they may
// be fewer than the rows marked.
bool FrmLancamentoReqViaLink::Cancela_Linhas(QTableWidget *grid, const QString &motivo, QVector<qint32> *cancelados,
                                             QStringList *recusas)
{
    QVector<qint32> codigos;
    for (int r = 0; r < grid->rowCount(); ++r)
        if (marcada(grid, r))
            codigos << grid->item(r, 0)->data(PapelCodReqLink).toInt();
    // Each grid belongs to a different combo, so the file code must come from the one that loaded
    // it.
    const qint32 arquivo = grid == GridParcelamento ? cmbParcelamento->currentData().toInt()
                           : grid == gridArquivoFat ? cmbArquivo2->currentData().toInt()
                                                    : CodArquivoEscolhido();
    Protecao p;
    QVector<qint32> feitos;
    if (!p([&] {
            // Cleared inside the guarded block, so the block starts from an empty list whenever it
            // runs. The hold this window may have on a deal goes along with the call and is null
            // when there is none.
            if (recusas)
                recusas->clear();
            feitos = CancelaSolicitacoes(ConexaoRequerimento(), arquivo, codigos, motivo, objectName(), recusas,
                                         dealEntregue_.get());
        }))
        return false;
    if (cancelados)
        *cancelados = feitos;
    return !feitos.isEmpty();
}

void FrmLancamentoReqViaLink::cmdExcluirRegistros_Click()
{
    // The tab is remembered before any box opens, because the attachments and the refill at the
    // end depend on it.
    const int aba = SSTab->currentIndex();
    QTableWidget *grid = gradeDaAba();
    habilitaBotoes(false);
    bool alguma = false;
    for (int r = 0; r < grid->rowCount(); ++r)
        alguma = alguma || marcada(grid, r);
    if (grid->rowCount() < 1 || !alguma) {
        caixa::MsgBox(grid->rowCount() < 1 ? "Nenhum arquivo carregado. Verifique!"
                                           : "Nenhuma linha selecionada. Verifique!",
                      caixa::Critico, kTitulo);
        habilitaBotoes(true);
        return;
    }
    if (caixa::MsgBox(u("Deseja realmente cancelar a(s) solicitação(ões) selecionada(s)?"), caixa::SimNao, kTitulo) ==
        caixa::Yes) {
        const QString motivo =
            caixa::InputBox(u("Digite o motivo para o cancelamento da(s) solicitação(ões) selecionada(s):"), "Motivo");
        if (motivo.trimmed().isEmpty()) {
            caixa::MsgBox(u("Motivo não informado. Operação cancelada!"), caixa::Critico, kTitulo);
        } else {
            QVector<qint32> cancelados;
            QStringList recusas;
            if (Cancela_Linhas(grid, motivo, &cancelados, &recusas)) {
                // Attachments are removed on the request tab only, and just for the rows that were
                // really cancelled; those of a refused row are kept.
                if (aba == 0)
                    ExcluiAnexos(ConexaoRequerimento(), LeControle("CONTROLE_LINK", 6), cancelados);
                caixa::MsgBox(u("Atualização executada com sucesso!"), caixa::Informacao, kTitulo);
            }
            // Shown apart from the success message, as one run can cancel some rows and refuse
            // others.
            if (!recusas.isEmpty())
                caixa::MsgBox(recusas.join("\n"), caixa::Exclamacao, kTitulo);
        }
    }
    // Reached also when the clerk says no or gives no reason: the grids are emptied and the file
    // has to be chosen again.
    Inicializa_Tela();
    if (aba == 1)
        Enche_ComboParcelamento();
    else
        Enche_Combos();
    habilitaBotoes(true);
}

void FrmLancamentoReqViaLink::CmdLocalizarArq_Click()
{
    // Clears before the dialog opens, so giving up in the dialog leaves an empty window and not
    // the previous file.
    Limpa_Tela();
    TxtArquivo->clear();
    const QString f = caixa::ArquivoAbrir("", "Todos (*.*)|*.*|Arquivo texto (*.ret)|*.ret",
                                          estado().DirExe_Requerimento.trimmed());
    if (f.trimmed().isEmpty())
        return;
    TxtArquivo->setText(f.trimmed());
    Carrega_ArquivoRetorno();
}

// Checks a return file and shows its number and year in the title. It adds no rows to the grid.
void FrmLancamentoReqViaLink::Carrega_ArquivoRetorno()
{
    status("Carregando arquivo...");
    const QString caminho = TxtArquivo->text().trimmed();
    if (!QFileInfo::exists(caminho)) {
        caixa::MsgBox(u("Arquivo selecionado não existe. Verifique!"), caixa::Critico, kTitulo);
        Limpa_Tela();
        status({});
        return;
    }
    std::optional<ArquivoRetorno> a;
    QString motivo;
    Protecao p;
    // Two results are kept apart: false means the check itself failed, while an empty value means
    // the file was read but does not have the expected form, with the reason in motivo when there
    // is one.
    const bool lido = p([&] { a = VerificaArquivoRetorno(caminho, &motivo); });
    status({});
    if (!lido)
        return;
    if (!a) {
        caixa::MsgBox(u("Arquivo de retorno fora do padrão.") + (motivo.isEmpty() ? QString() : "\n" + motivo),
                      caixa::Critico, kTitulo);
        return;
    }
    // File 7 of 2024 becomes "007/2024", exactly the eight characters the printed listing takes
    // from the end of the title.
    setWindowTitle(kCaption + " - Arq.: " + zeros(a->numero, 3) + "/" + QString::number(a->ano));
    guarda_ = true;
    chkSelecionarTudo->setChecked(true);
    guarda_ = false;
}

void FrmLancamentoReqViaLink::cmdBuscarDadosNuvem_Click()
{
    // The three functions passed on clear the window, show progress in the status line and refill
    // the combos. processEvents lets the cleared window be painted before long work goes on.
    SolicitarDadosLink(objectName(), {[this] {
                                          Inicializa_Tela();
                                          QApplication::processEvents();
                                      },
                                      [this](const QString &t) { status(t); },
                                      [this] {
                                          Enche_Combos();
                                          Enche_ComboParcelamento();
                                      }});
}

// No pointer is kept: the configuration window deletes itself when it is closed.
void FrmLancamentoReqViaLink::cmdConfiguracao_Click() { mostraJanela(new frmCadControleLancamentoReqLink); }

void FrmLancamentoReqViaLink::CmdImprimir_Click()
{
    cmdImprimir->setEnabled(false);
    if (gridArquivo->rowCount() < 1) {
        caixa::MsgBox("Nenhum arquivo carregado. Verifique!", caixa::Critico, kTitulo);
        cmdImprimir->setEnabled(true);
        return;
    }
    // The rows and the destination first: no box waits while the shared
    // work table is held.
    QVector<LinhaListagem> linhas;
    for (int r = 0; r < gridArquivo->rowCount(); ++r)
        if (marcada(gridArquivo, r))
            linhas.push_back({texto(gridArquivo, r, 12), texto(gridArquivo, r, 3), texto(gridArquivo, r, 7),
                              texto(gridArquivo, r, 9), texto(gridArquivo, r, 10), texto(gridArquivo, r, 6),
                              texto(gridArquivo, r, 8),
                              gridArquivo->item(r, 0)->data(PapelCodLigacao).toInt()});
    if (linhas.isEmpty()) {
        cmdImprimir->setEnabled(true);
        return;
    }
    caixa::Beep();
    // A negative destination means the clerk gave up; nothing has been locked or written by then.
    const int destino = Pergunta_DestinoImpressao("Deseja enviar a listagem direto para a impressora?");
    if (destino < 0) {
        cmdImprimir->setEnabled(true);
        return;
    }
    db::Connection &c = ConexaoRequerimento();
    Protecao p;
    std::unique_ptr<db::Reserva> trava;
    // A refused hold leaves the button off until the window is cleared.
    if (!p([&] { trava = SeguraTabelaTrabalho(c, "ctrl_temporarioreq"); }))
        return;
    bool impresso = false;
    if (p([&] { MontaListagemLink(c, linhas); })) {
        const Estado &e = estado();
        impresso = p([&] {
            RptPrint.Reset();
            RptPrint.setReportFileName(e.DirExe_Requerimento + "\\lancamentoReqViaLink.rpt");
            RptPrint.setSelectionFormula({});
            RptPrint.setDataFile(0, Monta_NomeTabela(e.NomeBancodeDados_Contas, "CONTROLEIMPRESSAO"));
            RptPrint.setDataFile(1, Monta_NomeTabela(e.NomeBancodeDados_Requerimento, "TemporarioReq"));
            RptPrint.setDataFile(2, QString());
            // The text goes into the report as a quoted literal, so a single quote in it is
            // doubled; left single it would end the literal early.
            RptPrint.setFormula(0, "vNumArquivo = 'Arquivo: " + windowTitle().right(8).replace('\'', "''") + "'");
            Conecta_Relatorio(RptPrint);
            Define_SubRelatorioImpressao(RptPrint, "Cabec");
            RptPrint.setDestination(destino);
            RptPrint.PrintReport();
        });
    }
    // Released before the closing message, so other workstations do not wait for the clerk to
    // press OK.
    trava.reset();
    status({});
    if (impresso)
        caixa::MsgBox(u("Impressão concluída!"), caixa::Informacao, kTitulo);
    cmdImprimir->setEnabled(true);
}

// The listing is built from the request grid alone, so its button is hidden on the other two tabs.
void FrmLancamentoReqViaLink::SSTab_Click(int aba) { cmdImprimir->setVisible(aba == 0); }

// ---- The instalment tab ----

void FrmLancamentoReqViaLink::cmbParcelamento_Click()
{
    if (cmbParcelamento->currentText().isEmpty())
        return;
    // Besides emptying the grids, this releases the deal held for the instalment window, so
    // reloading the tab ends an open hand-over.
    Inicializa_Tela();
    PreencheGridParcelamento();
    GridParcelamento->setFocus();
}

void FrmLancamentoReqViaLink::PreencheGridParcelamento()
{
    status("Carregando dados...");
    GridParcelamento->setRowCount(0);
    QVector<LinhaCobranca> linhas;
    const qint32 arquivo = cmbParcelamento->currentIndex() < 0 ? 0 : cmbParcelamento->currentData().toInt();
    Protecao p;
    if (!p([&] { linhas = SolicitacoesCobranca(ConexaoRequerimento(), arquivo, "P"); })) {
        status({});
        return;
    }
    // The result of adding a row is ignored: a row without a customer is told and left out, and
    // the fill goes on.
    enche(linhas, [this](const LinhaCobranca &l) { AdicionaLinhaParcelamento(l); });
    setWindowTitle(kCaption + " - Arq.: " + cmbParcelamento->currentText().left(50).trimmed());
}

// A row gets into this grid only with a connection, which is why the hand-over does not test for
// one again.
bool FrmLancamentoReqViaLink::AdicionaLinhaParcelamento(const LinhaCobranca &l)
{
    if (!l.temLigacao) {
        caixa::MsgBox(u("usuario não encontrado!"));
        return false;
    }
    QTableWidgetItem *chave = poeLinha(GridParcelamento, CelulasParcelamento(l));
    chave->setData(PapelCodReqLink, l.codReqLink);
    chave->setData(PapelCodLigacao, l.codLigacao);
    chave->setData(PapelTemLigacao, true);
    // The solicitation's note is kept whole under a role, since the details of the deal are parsed
    // from it later and the cell's text is made for display.
    chave->setData(PapelObservacao, l.observacao);
    return true;
}

void FrmLancamentoReqViaLink::GridParcelamento_Click(int linha, int coluna)
{
    if (linha < 0 || coluna != 0 || !GridParcelamento->item(linha, 0))
        return;
    QTableWidgetItem *i = GridParcelamento->item(linha, 0);
    // One ticked row at most: ticking a row unticks the others.
    if (i->text() == u(kDesmarcado))
        desmarcaOutras(GridParcelamento, linha);
    i->setText(i->text() == u(kDesmarcado) ? u(kMarcado) : u(kDesmarcado));
}

void FrmLancamentoReqViaLink::GridParcelamento_DblClick(int linha, int /*coluna*/)
{
    if (linha < 0 || !GridParcelamento->item(linha, 0))
        return;
    // The request is parsed from the stored note each time. If that fails, the panel stays as it
    // was.
    const QString nota = GridParcelamento->item(linha, 0)->data(PapelObservacao).toString();
    PedidoParcelamento pedido;
    Protecao p;
    if (!p([&] { pedido = LePedidoParcelamento(nota); }))
        return;
    txtObsParcelamento->setPlainText(TextoParcelamento(pedido));
    frm_ObsParcelamento->show();
}

void FrmLancamentoReqViaLink::cmd_fecharFrameParcelamento_Click() { frm_ObsParcelamento->hide(); }

// Hands the marked deal to the instalment window. The checks run from cheap to binding: the note
// is parsed, the customer and any settlement slip are looked up in the billing database, the
// window is found, and only then is the deal held and handed over.
void FrmLancamentoReqViaLink::ProcessaParcelamento()
{
    const int linha = primeiraMarcada(GridParcelamento);
    // The ticked row, whichever row the cursor is on.
    if (linha < 0)
        return;
    const QTableWidgetItem *chave = GridParcelamento->item(linha, 0);
    const qint32 cod = chave->data(PapelCodLigacao).toInt();
    PedidoParcelamento pedido;
    db::Rows usuario;
    bool guia = false;
    Protecao p;
    if (!p([&] { pedido = LePedidoParcelamento(chave->data(PapelObservacao).toString()); }))
        return;
    db::Connection &c = ConexaoContas();
    if (!p([&] {
            usuario = c.query("SELECT * FROM " + tabContas(c, "usuario") + " WHERE cod_ligacao = ?", {cod});
            // The slip is looked for only once the customer is known to exist; an unknown customer
            // ends the method just below.
            guia = !usuario.isEmpty() && TemGuiaQuitacao(c, cod);
        }))
        return;
    if (usuario.isEmpty())
        return;
    if (guia) {
        caixa::MsgBox(u("Atenção...!\nNão será possível realizar o parcelamento do(s) débito(s). O usuário possui guia "
                        "de quitação.\nPara realizar o parcelamento é necessário cancelar a(s) guia(s) de quitação "
                        "de débitos."),
                      caixa::Exclamacao, "Controle de dados");
        // Only an instalment window already open has anything to clear.
        if (JanelaParcelamentoDebito *j = janelaParcelamentoDebitoAberta())
            j->Limpar_Variaveis(0);
        // close() leads to this window's deletion, so nothing may follow but the return.
        close();
        return;
    }
    JanelaParcelamentoDebito *j = janelaParcelamentoDebito();
    if (!j) {
        status(u("A janela de parcelamento de débitos não está instalada nesta estação."));
        return;
    }
    // Held while handed over: a second clerk cannot hand the same deal over.
    const qint32 codLink = chave->data(PapelCodReqLink).toInt();
    // Sending the same deal again reuses the hold already taken. A different deal first releases
    // the old one, so this window holds one deal at most.
    if (codLink != codDealEntregue_ || !dealEntregue_) {
        soltaDealEntregue();
        auto posse = std::make_unique<db::Reserva>(ConexaoRequerimento());
        QString recusa;
        if (!p([&] { recusa = SeguraDealEntregue(*posse, codLink); }))
            return;
        // On a refusal the new reservation is dropped with its local pointer, and the window is
        // left holding nothing.
        if (!recusa.isEmpty()) {
            caixa::MsgBox(recusa, caixa::Exclamacao, kTitulo);
            return;
        }
        // Stored only after the hold succeeded. It then outlives this method, until the deal is
        // finished, another is sent, or the window is cleared or closed.
        dealEntregue_ = std::move(posse);
        codDealEntregue_ = codLink;
    }
    p([&] { EntregaParcelamento(*j, usuario.front(), pedido); });
}

void FrmLancamentoReqViaLink::Cmd_parcelamentoOK_Click()
{
    if (caixa::MsgBox("Deseja finalizar este parcelamento?", 3 + caixa::Pergunta, u("Controle de Impressão")) !=
        caixa::Yes)
        return;
    const int linha = primeiraMarcada(GridParcelamento);
    if (linha < 0)
        return;
    const qint32 cod = GridParcelamento->item(linha, 0)->data(PapelCodReqLink).toInt();
    Protecao p;
    bool baixado = false;
    QString motivo;
    if (!p([&] {
            // The hold is passed on only if it belongs to the deal being finished: with deal 12
            // held and row 15 marked, the call gets null, not a hold for the wrong row.
            baixado = BaixaParcelamento(ConexaoRequerimento(), cod, cod == codDealEntregue_ ? dealEntregue_.get() : nullptr,
                                        &motivo);
        }))
        return;
    // Cancelled or finished elsewhere meanwhile: the clerk is told, and the
    // grid shows what is open now.
    if (!baixado)
        caixa::MsgBox(motivo, caixa::Exclamacao, kTitulo);
    // Reloads the file whether or not the deal was finished. The reload clears the window first,
    // and with that the hold is released.
    cmbParcelamento_Click();
    frm_ObsParcelamento->hide();
}

// ---- The billing tab ----

void FrmLancamentoReqViaLink::cmbArquivo2_Click() { PreencheGridFaturamento(); }

void FrmLancamentoReqViaLink::PreencheGridFaturamento()
{
    // Only this grid is emptied. Unlike the other two tabs, loading a billing file leaves their
    // rows and a held deal untouched.
    gridArquivoFat->setRowCount(0);
    if (cmbArquivo2->currentIndex() < 0 || cmbArquivo2->currentText().trimmed().isEmpty())
        return;
    status("Carregando dados...");
    QVector<LinhaCobranca> linhas;
    Protecao p;
    if (!p([&] { linhas = SolicitacoesCobranca(ConexaoRequerimento(), cmbArquivo2->currentData().toInt(), "F"); })) {
        status({});
        return;
    }
    enche(linhas, [this](const LinhaCobranca &l) { AdicionaLinhaFaturamento(l); });
    setWindowTitle(u("Lançamento de leitura via Link - Arq.: ") + cmbArquivo2->currentText().left(50).trimmed());
}

// Rows without a connection are listed here too, so the role that tells them apart must be set;
// the click and the billing run both ask for it.
void FrmLancamentoReqViaLink::AdicionaLinhaFaturamento(const LinhaCobranca &l)
{
    QTableWidgetItem *chave = poeLinha(gridArquivoFat, CelulasFaturamento(l));
    chave->setData(PapelCodReqLink, l.codReqLink);
    chave->setData(PapelCodLigacao, l.codLigacao);
    chave->setData(PapelTemLigacao, l.temLigacao);
    chave->setData(PapelObservacao, l.observacao);
    chave->setData(PapelEmail, l.email);
}

// Brings the "select all" box in line with the rows after a single mark has changed.
void FrmLancamentoReqViaLink::marcaTodasFat()
{
    guarda_ = true;
    chkSelecionarTodosFat->setChecked(Todas_Marcadas(gridArquivoFat));
    guarda_ = false;
}

// A click anywhere in a row shows the last readings of its connection; in column 0 it also flips
// the mark, leaving no other row marked.
void FrmLancamentoReqViaLink::gridArquivoFat_Click(int linha, int coluna)
{
    if (clicandoFat_ || linha < 0 || coluna < 0 || !gridArquivoFat->item(linha, 0))
        return;
    // Keeps a second click out while the readings load or an error box is open. The exceptions are
    // caught inside the method so that the flag is cleared at the end; left set, it would make the
    // grid ignore later clicks.
    clicandoFat_ = true;
    QTableWidgetItem *i = gridArquivoFat->item(linha, 0);
    try {
        if (coluna == 0 && i->text() == u(kDesmarcado))
            desmarcaOutras(gridArquivoFat, linha);
        if (i->data(PapelTemLigacao).toBool()) {
            const qint32 cod = i->data(PapelCodLigacao).toInt();
            // Rebuilt before loading, so readings of the row clicked before cannot remain under a
            // shorter list.
            Monta_Grid_UltLeit();
            CarregaUltLeituras(cod);
            Label1_3->setText(u("Últimas leituras - Cód. ") + zeros(cod, 5));
        }
        // The mark is flipped after the readings have loaded, so a failed load leaves this row's
        // mark as it was.
        if (coluna == 0) {
            i->setText(i->text() == u(kDesmarcado) ? u(kMarcado) : u(kDesmarcado));
            marcaTodasFat();
        }
    } catch (const std::exception &e) {
        // A database error shows its native code in the box title; other errors, or one without a
        // code, show 0.
        const auto *d = dynamic_cast<const db::Error *>(&e);
        caixa::MsgBox(u("Erro ao exibir a célula.") + "\n" + DescricaoFalha(e), caixa::Critico,
                      "Controle de Dados (" + (d && !d->nativeCode().isEmpty() ? d->nativeCode() : "0") + ")");
    }
    clicandoFat_ = false;
}

// Flips the mark without unmarking the other rows and without loading readings.
void FrmLancamentoReqViaLink::gridArquivoFat_DblClick(int linha, int coluna)
{
    if (linha < 0 || coluna != 0 || !gridArquivoFat->item(linha, 0))
        return;
    QTableWidgetItem *i = gridArquivoFat->item(linha, 0);
    i->setText(i->text() == u(kDesmarcado) ? u(kMarcado) : u(kDesmarcado));
    marcaTodasFat();
}

void FrmLancamentoReqViaLink::chkSelecionarTodosFat_Click()
{
    if (guarda_)
        return;
    marcaVisiveis(gridArquivoFat, chkSelecionarTodosFat->isChecked());
}

void FrmLancamentoReqViaLink::Monta_Grid_UltLeit()
{
    QTableWidget *g = GridUltimasLeituras;
    g->clear();
    g->setColumnCount(11);
    g->setHorizontalHeaderLabels({"Data da Leitura", "Consumo real", u("Consumo médio"), "Cons faturado", "Leitura",
                                  u("Ocorrência"), "", "", u("Ocorrência aux."), "", ""});
    for (int c : {6, 7, 9, 10})
        g->setColumnHidden(c, true);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionMode(QAbstractItemView::NoSelection);
    g->verticalHeader()->hide();
    // One blank row remains after the set-up. The loader fills that row first and adds more from
    // the second reading on, so a connection without readings shows a single empty line.
    g->setRowCount(1);
}

void FrmLancamentoReqViaLink::CarregaUltLeituras(qint32 codLigacao)
{
    const QVector<UltimaLeitura> l = UltimasLeituras(ConexaoContas(), codLigacao);
    QTableWidget *g = GridUltimasLeituras;
    for (int r = 0; r < l.size(); ++r) {
        if (r >= g->rowCount())
            g->insertRow(r);
        const UltimaLeitura &x = l[r];
        // The eleven values follow the headings of the readings grid one for one. The empty text,
        // the reference, the "L" and the connection code fall in the hidden columns 6, 7, 9 and
        // 10. The reading is padded to nine digits, so 4521 shows as 000004521.
        const QStringList c{x.data.toString("dd/MM/yyyy"),
                            x.consumoReal,
                            QString::number(x.consMedio),
                            QString::number(x.consFaturado),
                            zeros(x.leitura, 9),
                            x.textoOcorrencia,
                            QString(),
                            x.dataRef,
                            x.textoOcorrenciaAux,
                            "L",
                            QString::number(codLigacao)};
        for (int i = 0; i < c.size(); ++i) {
            auto *item = new QTableWidgetItem(c[i]);
            item->setTextAlignment(i == 0 || i == 5 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
            g->setItem(r, i, item);
        }
    }
}

// Bills the marked rows in grid order after two confirmations. A refusal or a failed step ends the
// whole run, not just its row, and rows handed over before it stay billed, since each has its own
// transaction.
void FrmLancamentoReqViaLink::Faturamento_Via_Requerimento()
{
    QTableWidget *g = gridArquivoFat;
    prgBar->setRange(0, qMax(0, g->rowCount() - 1));
    prgBar->show();
    auto termina = [this] {
        prgBar->reset();
        prgBar->hide();
    };
    auto recusa = [&](const MesFaturamento &m) {
        caixa::MsgBox(m.recusa, m.estilo, m.titulo);
        termina();
    };
    QList<int> linhas;
    for (int r = 0; r < g->rowCount(); ++r)
        if (marcada(g, r))
            linhas << r;
    if (linhas.isEmpty()) {
        caixa::MsgBox("Selecione corretamente a linha", caixa::Critico, u("Atenção"));
        return termina();
    }
    if (caixa::MsgBox(u("Atenção...!\n\nEsta rotina irá realizar o faturamento e enviar a conta para o e-mail do "
                        "cliente\n\nDeseja prosseguir?"),
                      4 + caixa::Exclamacao, kTitulo) != caixa::Yes)
        return termina();
    const QString resposta =
        caixa::InputBox("Digite CONFIRMADO para prosseguir:", u("Confirmação do envio da conta"), QString());
    // Spaces around the word and lower case are accepted; anything else, including an abandoned
    // box, ends the run before any row is read.
    if (resposta.trimmed().toUpper() != "CONFIRMADO") {
        caixa::MsgBox(u("Valor inválido...!"), caixa::Critico, "Controle de dados");
        return termina();
    }
    db::Connection &c = ConexaoContas();
    Protecao p;
    int passo = 0;
    for (int r : linhas) {
        prgBar->setValue(++passo);
        const QTableWidgetItem *chave = g->item(r, 0);
        // A solicitation without a connection has no customer to bill.
        if (!chave->data(PapelTemLigacao).toBool())
            continue;
        const qint32 cod = chave->data(PapelCodLigacao).toInt();
        // Read ahead so a refused row opens no billing window; the hand-over
        // decides again under the customer's lock.
        MesFaturamento m;
        if (!p([&] { m = MesAFaturar(c, cod); }))
            return termina();
        if (!m.recusa.isEmpty())
            return recusa(m);
        // Looked up for each row, after its month was accepted, so a refusal is told even where
        // the billing window is not installed.
        JanelaGuiaAntecipada *j = janelaGuiaAntecipada();
        if (!j) {
            status(u("A janela de guia antecipada não está instalada nesta estação."));
            return termina();
        }
        EntregaFaturamento e;
        e.codLigacao = cod;
        e.ligacao = texto(g, r, 3);
        e.email = chave->data(PapelEmail).toString();
        e.leitura = texto(g, r, 8);
        // Ten characters are exactly the date "dd/MM/yyyy"; a time following it in the cell is cut
        // off.
        e.dataLeitura = texto(g, r, 2).left(10);
        std::optional<MesFaturamento> feito;
        if (!p([&] { feito = FaturaSolicitacao(c, *j, e); }))
            return termina();
        // An empty result means the customer is no longer registered: that row is passed over and
        // the run continues, while a refusal stops it.
        if (feito && !feito->recusa.isEmpty())
            return recusa(*feito);
    }
    termina();
    caixa::MsgBox("Processo de faturamento finalizado com sucesso", caixa::Informacao, u("Atenção"));
}

// ---- frmCadControleLancamentoReqLink ----

frmCadControleLancamentoReqLink::frmCadControleLancamentoReqLink(QWidget *parent) : QWidget(parent)
{
    setObjectName("frmCadControleLancamentoReqLink");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(u("Controle - Lanç req link"));
    txtNumArquivo = nomeado(new QLineEdit, "txtNumArquivo");
    txtAnoArquivo = nomeado(new QLineEdit, "txtAnoArquivo");
    // The masks allow digits only, at most three and four of them, so the conversions to int
    // further down cannot overflow.
    txtNumArquivo->setInputMask("999");
    txtAnoArquivo->setInputMask("9999");
    cmdAtualizar = nomeado(new QPushButton("Atualizar"), "cmdAtualizar");
    cmdSair = nomeado(new QPushButton("Sair"), "cmdSair");
    auto *l = new QVBoxLayout(this);
    l->addWidget(new QLabel("Num. sequencial arquivo:"));
    l->addWidget(txtNumArquivo);
    l->addWidget(new QLabel("Ano arquivo:"));
    l->addWidget(txtAnoArquivo);
    auto *b = new QHBoxLayout;
    b->addWidget(cmdAtualizar);
    b->addWidget(cmdSair);
    l->addLayout(b);
    connect(cmdAtualizar, &QPushButton::clicked, this, &frmCadControleLancamentoReqLink::cmdAtualizar_Click);
    connect(cmdSair, &QPushButton::clicked, this, &frmCadControleLancamentoReqLink::cmdSair_Click);
    ConfereAoSair(txtNumArquivo, [this] { txtNumArquivo_LostFocus(); });

    const QString num = LeControle("ARQUIVO_REQNET", 1).trimmed();
    const QString ano = LeControle("ARQUIVO_REQNET", 2).trimmed();
    // With nothing stored yet, the number starts at 001 and the year is the current one.
    txtNumArquivo->setText(zeros(num.isEmpty() ? 1 : num.toInt(), 3));
    txtAnoArquivo->setText(zeros(ano.isEmpty() ? QDate::currentDate().year() : ano.toInt(), 4));
}

void frmCadControleLancamentoReqLink::txtNumArquivo_LostFocus()
{
    const QString t = txtNumArquivo->text().trimmed();
    // "7" becomes "007". An empty field is left empty and not turned into 000, so that saving can
    // still refuse it.
    if (!t.isEmpty())
        txtNumArquivo->setText(zeros(t.toInt(), 3));
}

void frmCadControleLancamentoReqLink::cmdAtualizar_Click()
{
    const QString num = txtNumArquivo->text().trimmed(), ano = txtAnoArquivo->text().trimmed();
    if (num.isEmpty()) {
        caixa::MsgBox(u("Digite o número do sequencial do arquivo."), caixa::Critico, kTitulo);
        return;
    }
    if (ano.isEmpty()) {
        caixa::MsgBox("Digite o ano do arquivo.", caixa::Critico, kTitulo);
        return;
    }
    const QString &sistema = estado().Sistema_Contas;
    // Stored without leading zeros, "007" as "7"; the padding is put back when the window is next
    // opened. Items 1 and 2 are the same ones the constructor reads.
    LeGrava_ControleTelas(true, sistema, "ARQUIVO_REQNET", 1, QString::number(num.toInt()));
    LeGrava_ControleTelas(true, sistema, "ARQUIVO_REQNET", 2, QString::number(ano.toInt()));
    caixa::Beep();
    caixa::MsgBox("Dados atualizados com sucesso!", caixa::Informacao, kTitulo);
    close();
}

void frmCadControleLancamentoReqLink::cmdSair_Click()
{
    caixa::Beep();
    caixa::Beep();
    close();
}

} // namespace rq::web
