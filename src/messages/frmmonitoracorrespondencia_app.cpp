/*
 * Shows how notifications sent to the app fared: one coloured row per notification, a legend with
 * counts per status, and a printed copy of the list. Opening the panel loads the subject list,
 * asks for a status update and draws the legend, but searches nothing; the grid stays empty until
 * the user presses the search button. The search fills linhas_ and the four counters, and
 * everything afterwards works from those: sorting reorders linhas_ and redraws, a double click
 * looks up its row there, and printing copies it to the work table. Grid row n must therefore
 * match linhas_[n]. Every status goes through one index, shared by the icons, colours, captions
 * and counters.
 */
#include "messages/frmmonitoracorrespondencia_app.h"
#include "messages/fila.h"

#include "common/ampulheta.h"
#include "common/caixa.h"
#include "common/erros.h"
#include "common/erros_adiados.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/pix.h"
#include "common/regras.h"
#include "common/relatorio.h"
#include "common/sqltexto.h"
#include "common/utf8.h"
#include "search/frmlocalizar_usuario.h"
#include "search/combosimples.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace rq::mensagens {

namespace {

// Holds the replacement for the status update call. It is one function-local static for the whole
// process, so it affects every panel opened after it is set; while it is empty, ConsultaStatusAPP
// calls Executa_ProgSuporte.
std::function<int(const QString &, const QString &)> &consultaApp()
{
    static std::function<int(const QString &, const QString &)> f;
    return f;
}
// Holds the replacement for the report output in the same way. While it is empty,
// CmdImprimir_Click sends the report to PrintReport.
std::function<void(rpt::Relatorio &)> &saidaApp()
{
    static std::function<void(rpt::Relatorio &)> f;
    return f;
}

// Ties a status code to its caption and to the background colour used in both the legend and the
// grid rows.
struct StatusInfo {
    const char *codigo;
    const char *legenda;
    QColor cor;
};
// The order matters: appImagem's cases, n[] in montaGridLegenda and cont[] in PreencheGridNotifAPP
// use the same positions. Moving or inserting an entry here means changing all three, as well as
// the fixed loops over four entries.
const StatusInfo kStatus[] = {
    {kStatusEnviado, "Enviado", QColor(192, 192, 255)},
    {kStatusLido, "Lido", QColor(192, 255, 192)},
    {kStatusSemRetorno, "Sem retorno do APP", QColor(255, 255, 128)},
    {kStatusNaoCadastrado, "Usuário sem cadastro no APP", QColor(255, 192, 192)},
};

// Turns a status code into its position in kStatus. A code that matches none of the four gets 3,
// so such a row is drawn and counted with the users not registered in the app, and the result can
// index the tables without a further check.
int appIndiceStatus(const QString &codigo)
{
    for (int i = 0; i < 4; ++i)
        if (codigo == kStatus[i].codigo)
            return i;
    return 3;
}

// The four status pictures: a tick, a double tick, a no-answer mark, a
// person outline.
QIcon appImagem(int i)
{
    QPixmap p(16, 16);
    // A new QPixmap has undefined content, so it is cleared before drawing; the cell's white
    // background then shows around the lines.
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(40, 40, 40), 2));
    switch (i) {
    case 0:
        g.drawPolyline(QPolygon({QPoint(2, 8), QPoint(6, 12), QPoint(14, 3)}));
        break;
    case 1:
        // The double tick swaps the dark pen for a blue one, and its second stroke starts at x =
        // 6, before the first ends at x = 10, so that the two overlap.
        g.setPen(QPen(QColor(30, 90, 200), 2));
        g.drawPolyline(QPolygon({QPoint(0, 8), QPoint(4, 12), QPoint(10, 3)}));
        g.drawPolyline(QPolygon({QPoint(6, 8), QPoint(9, 12), QPoint(15, 3)}));
        break;
    case 2:
        g.drawEllipse(2, 2, 12, 12);
        g.drawLine(8, 5, 8, 8);
        g.drawLine(8, 8, 11, 10);
        break;
    default:
        g.drawEllipse(5, 1, 6, 6);
        // Qt counts arc angles in sixteenths of a degree, so 180 * 16 is half a turn: the upper
        // half of the circle, forming the shoulders. The rest of its box falls below the 16-pixel
        // picture.
        g.drawArc(2, 8, 12, 12, 0, 180 * 16);
        break;
    }
    return QIcon(p);
}

// Builds a read-only cell: the flags leave out ItemIsEditable. The caller passes the result to
// setItem, which makes the table its owner and deletes the item it replaces.
QTableWidgetItem *appCelula(const QString &texto, const QColor &cor, Qt::Alignment a)
{
    auto *i = new QTableWidgetItem(texto);
    i->setBackground(cor);
    i->setTextAlignment(a | Qt::AlignVCenter);
    i->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return i;
}

} // namespace

// Builds the widgets and layouts and gives the grid its columns, without touching the database;
// Form_Load does the loading. Pixel sizes are written as a larger figure divided by 15 in integer
// arithmetic, so 400 / 15 gives a row height of 26.
FrmMonitoraCorrespondencia_APP::FrmMonitoraCorrespondencia_APP(QWidget *parent) : QWidget(parent)
{
    setObjectName("frmMonitoraCorrespondencia_APP");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(u("Painel de status de notificação do APP"));

    auto caixaData = [&](const char *nome, const QString &dica) {
        auto *e = new QLineEdit(this);
        e->setObjectName(nome);
        // In this mask a 0 accepts a digit but does not require one, so a box may be left blank or
        // half filled. The slashes remain in text() even then, which is why the code that reads
        // these boxes picks out the digits instead of testing for empty text.
        e->setInputMask("00/00/0000;_");
        e->setToolTip(dica);
        e->installEventFilter(this);
        return e;
    };
    MskCalendarioDtinicial = caixaData("MskCalendarioDtinicial", "Data Inicial");
    MskCalendarioDtfinal = caixaData("MskCalendarioDtfinal", "Data Final");
    MskCod_Ligacao = new QLineEdit(this);
    MskCod_Ligacao->setObjectName("MskCod_Ligacao");
    MskCod_Ligacao->setInputMask("00000-0;_");
    CmdLocalizarCod = new QPushButton("...", this);
    CmdLocalizarCod->setObjectName("CmdLocalizarCod");
    connect(CmdLocalizarCod, &QPushButton::clicked, this, [this] { CmdLocalizarCod_Click(); });
    chkAssunto = new QCheckBox("Assunto", this);
    chkAssunto->setObjectName("chkAssunto");
    cmbAssunto = new QComboBox(this);
    cmbAssunto->setObjectName("cmbAssunto");
    cmbAssunto->setMinimumWidth(220);
    cmdPesquisar = new QPushButton("&Localizar", this);
    cmdPesquisar->setObjectName("cmdPesquisar");
    connect(cmdPesquisar, &QPushButton::clicked, this, [this] { cmdPesquisar_Click(); });

    GridNotifAPP = new QTableWidget(this);
    GridNotifAPP->setObjectName("GridNotifAPP");
    GridNotifAPP->setFont(QFont("Tahoma"));
    GridNotifAPP->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridNotifAPP->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridNotifAPP->verticalHeader()->hide();
    GridNotifAPP->verticalHeader()->setDefaultSectionSize(400 / 15);
    connect(GridNotifAPP, &QTableWidget::cellDoubleClicked, this, [this](int l, int) { GridNotifAPP_DblClick(l); });

    // Creates an ordering button bound to a column number that ordena passes to LinhaApp::coluna.
    // It listens to clicked rather than toggled, so a sort runs when the user picks a button and
    // not when its state changes from code.
    auto opcao = [&](const char *nome, const QString &texto, int coluna) {
        auto *r = new QRadioButton(texto, this);
        r->setObjectName(nome);
        connect(r, &QRadioButton::clicked, this, [this, coluna] { ordena(coluna); });
        return r;
    };
    OptPorData = opcao("OptPorData", "Por Data", 1);
    optPorEnd = opcao("optPorEnd", u("Por Endereço"), 4);
    OptPorBairro = opcao("OptPorBairro", "Por Bairro", 5);
    OptPorRota = opcao("OptPorRota", "Por Rota", 6);
    optPorStatus = opcao("optPorStatus", "Por Status", 8);

    GridLegenda = new QTableWidget(4, 2, this);
    GridLegenda->setObjectName("GridLegenda");
    GridLegenda->setFont(QFont("Tahoma"));
    GridLegenda->verticalHeader()->hide();
    GridLegenda->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridLegenda->setHorizontalHeaderLabels({"", "Legenda dos Status"});
    GridLegenda->setColumnWidth(0, 500 / 15);
    GridLegenda->setColumnWidth(1, 2570 / 15);
    GridLegenda->setFixedWidth(3200 / 15);

    Label1_3 = new QLabel("Total: ", this);
    Label1_3->setObjectName("Label1_3");
    lblAviso = new QLabel(this);
    lblAviso->setObjectName("lblAviso");
    lblAviso->setStyleSheet("color: #b00000");
    lblAviso->hide();
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName("ProgressBar");
    ProgressBar->hide();
    CmdImprimir = new QPushButton("Imprimir dados da tela", this);
    CmdImprimir->setObjectName("CmdImprimir");
    connect(CmdImprimir, &QPushButton::clicked, this, [this] { CmdImprimir_Click(); });

    auto *topo = new QHBoxLayout;
    topo->addWidget(new QLabel(u("Período:"), this));
    topo->addWidget(MskCalendarioDtinicial);
    topo->addWidget(new QLabel("a", this));
    topo->addWidget(MskCalendarioDtfinal);
    topo->addSpacing(12);
    topo->addWidget(new QLabel(u("Cód. ligação:"), this));
    topo->addWidget(MskCod_Ligacao);
    topo->addWidget(CmdLocalizarCod);
    topo->addSpacing(12);
    topo->addWidget(chkAssunto);
    topo->addWidget(cmbAssunto);
    topo->addWidget(cmdPesquisar);
    topo->addStretch();
    auto *ordem = new QHBoxLayout;
    for (QRadioButton *r : {OptPorData, optPorEnd, OptPorBairro, OptPorRota, optPorStatus})
        ordem->addWidget(r);
    ordem->addStretch();
    ordem->addWidget(new QLabel(u("Clicando duas vezes na linha é possível visualizar a mensagem completa!"), this));
    auto *lado = new QVBoxLayout;
    lado->addWidget(GridLegenda);
    lado->addWidget(Label1_3);
    lado->addStretch();
    lado->addWidget(CmdImprimir);
    auto *meio = new QHBoxLayout;
    meio->addWidget(GridNotifAPP, 1);
    meio->addLayout(lado);
    auto *v = new QVBoxLayout(this);
    v->addLayout(topo);
    v->addWidget(lblAviso);
    v->addLayout(ordem);
    v->addLayout(meio, 1);
    v->addWidget(ProgressBar);
    resize(17865 / 15, 8220 / 15);
    montaGrid(true);
}

// WA_DeleteOnClose makes closing the window destroy it, so the window is reported to esqueceJanela
// here, whichever way it is destroyed.
FrmMonitoraCorrespondencia_APP::~FrmMonitoraCorrespondencia_APP() { esqueceJanela(this); }

// Creates and loads a panel with no parent and returns it without showing it. Closing the panel
// deletes it, so a caller must not keep the pointer beyond that.
QWidget *FrmMonitoraCorrespondencia_APP::Abre()
{
    auto *j = new FrmMonitoraCorrespondencia_APP;
    j->Form_Load();
    return j;
}

void FrmMonitoraCorrespondencia_APP::defineConsulta(std::function<int(const QString &, const QString &)> executa)
{
    consultaApp() = std::move(executa);
}
void FrmMonitoraCorrespondencia_APP::defineSaida(std::function<void(rpt::Relatorio &)> saida)
{
    saidaApp() = std::move(saida);
}

void FrmMonitoraCorrespondencia_APP::Form_Load()
{
    Carrega_Combo();
    ConsultaStatusAPP();
    montaGridLegenda();
}

// The query runs under Protecao into a local list, so if it fails the combo simply ends up empty.
// Index -1 leaves no subject preselected.
void FrmMonitoraCorrespondencia_APP::Carrega_Combo()
{
    QStringList assuntos;
    Protecao p;
    p([&] { assuntos = AssuntosApp(ConexaoContas()); });
    cmbAssunto->clear();
    cmbAssunto->addItems(assuntos);
    cmbAssunto->setCurrentIndex(-1);
}

// Asks for the statuses to be updated before anything is searched. A result of 0 hides the warning
// label; any other value shows it, and the panel stays usable with what is already stored.
void FrmMonitoraCorrespondencia_APP::ConsultaStatusAPP()
{
    int r = -1;
    {
        Ampulheta a;
        QString parametro;
        Protecao p;
        p([&] { parametro = ParametroConsultaApp(); });
        r = consultaApp() ? consultaApp()("6", parametro) : Executa_ProgSuporte("6", parametro);
    }
    // Old statuses are not passed off as fresh ones.
    lblAviso->setText(r == 0 ? QString()
                             : u("Não foi possível atualizar os status do APP: os status exibidos podem estar "
                                 "desatualizados."));
    lblAviso->setVisible(r != 0);
}

// Rebuilds the four legend rows from the counters, so it has to run after they are updated. Counts
// are added only when linhas_ has rows: with two read notifications the second row says "Lido: 2",
// while before a search or after an empty one it says just "Lido".
void FrmMonitoraCorrespondencia_APP::montaGridLegenda()
{
    const bool contas = !linhas_.isEmpty();
    const int n[] = {enviados_, lidos_, semRetorno_, naoCadastrados_};
    for (int i = 0; i < 4; ++i) {
        auto *img = appCelula({}, QColor(Qt::white), Qt::AlignCenter);
        img->setIcon(appImagem(i));
        GridLegenda->setItem(i, 0, img);
        QString texto = u(kStatus[i].legenda);
        if (contas)
            texto += ": " + QString::number(n[i]) + (i >= 2 ? " " : "");
        GridLegenda->setItem(i, 1, appCelula(texto, kStatus[i].cor, Qt::AlignCenter));
        GridLegenda->setRowHeight(i, 400 / 15);
    }
}

// Sets the headings and widths, and drops the rows when limpa is true. Widths are divided by 15 as
// well, so 1050 gives 70 pixels. Column 8 is filled like the others but hidden.
void FrmMonitoraCorrespondencia_APP::montaGrid(bool limpa)
{
    if (limpa)
        GridNotifAPP->setRowCount(0);
    GridNotifAPP->setColumnCount(9);
    GridNotifAPP->setHorizontalHeaderLabels({"Status", "Data de Envio", u("Cód. Ligação"), "Nome", u("Endereço"),
                                             "Bairro", "Rota", "Mensagem", "StatusFiltro"});
    const int larguras[] = {1050, 1250, 1200, 3500, 3800, 2500, 1000, 2500, 0};
    for (int c = 0; c < 9; ++c)
        GridNotifAPP->setColumnWidth(c, larguras[c] / 15);
    GridNotifAPP->setColumnHidden(8, true);
    GridNotifAPP->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
}

// Gives the count from the last search for one status code. Codes other than the three tested
// return semRetorno_.
int FrmMonitoraCorrespondencia_APP::contagem(const QString &status) const
{
    if (status == kStatusEnviado)
        return enviados_;
    if (status == kStatusLido)
        return lidos_;
    if (status == kStatusNaoCadastrado)
        return naoCadastrados_;
    return semRetorno_;
}

// Accepts a blank box or a complete, existing date. "31/02/2024" is refused because there is no
// such day, and a half-typed "01/02" because its four digits do not fit ddMMyyyy.
bool FrmMonitoraCorrespondencia_APP::DataValida(QLineEdit *caixa)
{
    QString d;
    for (QChar c : caixa->text())
        if (c.isDigit())
            d += c;
    return d.isEmpty() || QDate::fromString(d, "ddMMyyyy").isValid();
}

// Checks a date box as it loses focus and sends the user back to it if the date is invalid. The
// event is still passed on, so the box handles its own loss of focus normally.
bool FrmMonitoraCorrespondencia_APP::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::FocusOut && (o == MskCalendarioDtinicial || o == MskCalendarioDtfinal)) {
        auto *c = static_cast<QLineEdit *>(o);
        if (!DataValida(c)) {
            caixa::MsgBox(u("Digite uma data válida"), caixa::Informacao, u("Atenção"));
            c->setFocus();
        }
    }
    return QWidget::eventFilter(o, e);
}

void FrmMonitoraCorrespondencia_APP::cmdPesquisar_Click()
{
    montaGrid(true);
    PreencheGridNotifAPP();
}

// Reads the filters, runs the search and refreshes the counters, grid, total and legend. Rows and
// counters are reset first, so an early return leaves no earlier result behind for sorting or
// printing.
void FrmMonitoraCorrespondencia_APP::PreencheGridNotifAPP()
{
    linhas_.clear();
    enviados_ = lidos_ = naoCadastrados_ = semRetorno_ = 0;
    auto digitos = [](const QLineEdit *e) {
        QString d;
        for (QChar c : e->text())
            if (c.isDigit())
                d += c;
        return d;
    };
    FiltroApp f;
    const QString di = digitos(MskCalendarioDtinicial), df = digitos(MskCalendarioDtfinal);
    // The period is applied only when both boxes have digits; with just one filled in, the search
    // runs without dates.
    if (!di.isEmpty() && !df.isEmpty()) {
        f.inicio = QDate::fromString(di, "ddMMyyyy");
        f.fim = QDate::fromString(df, "ddMMyyyy");
        // Checked again here because the focus check shows a message but does not stop a search
        // from being started.
        if (!f.inicio.isValid() || !f.fim.isValid()) {
            caixa::MsgBox(u("Digite uma data válida"), caixa::Informacao, u("Atenção"));
            return;
        }
    }
    const QString cod = digitos(MskCod_Ligacao);
    // Keeps the five digits before the hyphen: "12345-6" becomes "123456" and then 12345. A blank
    // box leaves the filter's connection number untouched.
    if (!cod.isEmpty())
        f.ligacao = cod.left(5).toInt();
    if (chkAssunto->isChecked())
        f.assunto = cmbAssunto->currentText();
    Protecao p;
    {
        Ampulheta a;
        // A failed search continues as an empty one, with total 0, a legend without counts and the
        // message that nothing was found.
        if (!p([&] { linhas_ = PesquisaNotificacoes(ConexaoContas(), f); }))
            linhas_.clear();
    }
    if (linhas_.isEmpty()) {
        Label1_3->setText("Total: 0");
        montaGridLegenda();
        caixa::MsgBox("Nenhum registro encontrado.", caixa::Informacao, "Controle de dados");
        return;
    }
    for (const LinhaApp &l : linhas_) {
        const int i = appIndiceStatus(l.status);
        // Pointers in kStatus order let the index choose the counter. Two read rows and one with
        // an unknown code give indexes 1, 1 and 3, so lidos_ becomes 2 and naoCadastrados_ becomes
        // 1.
        int *cont[] = {&enviados_, &lidos_, &semRetorno_, &naoCadastrados_};
        ++*cont[i];
    }
    mostraLinhas();
    Label1_3->setText("Total: " + QString::number(linhas_.size()));
    montaGridLegenda();
}

// Redraws the whole grid from linhas_ in its current order, after a search or a sort. Repainting
// is off while the cells are replaced, and the search and print buttons are disabled until the
// rows are complete.
void FrmMonitoraCorrespondencia_APP::mostraLinhas()
{
    GridNotifAPP->setUpdatesEnabled(false);
    ProgressBar->setMaximum(int(linhas_.size()));
    ProgressBar->setValue(0);
    ProgressBar->show();
    cmdPesquisar->setEnabled(false);
    CmdImprimir->setEnabled(false);
    GridNotifAPP->setRowCount(int(linhas_.size()));
    const Qt::Alignment alinha[] = {Qt::AlignCenter, Qt::AlignCenter, Qt::AlignCenter, Qt::AlignLeft, Qt::AlignLeft,
                                    Qt::AlignLeft,   Qt::AlignCenter, Qt::AlignLeft,   Qt::AlignLeft};
    for (int r = 0; r < linhas_.size(); ++r) {
        const LinhaApp &l = linhas_[r];
        const int s = appIndiceStatus(l.status);
        auto *img = appCelula({}, QColor(Qt::white), Qt::AlignCenter);
        img->setIcon(appImagem(s));
        GridNotifAPP->setItem(r, 0, img);
        // Column 0 holds only the icon on white; columns 1 to 8 take their text from the row and
        // their colour from its status.
        for (int c = 1; c < 9; ++c)
            GridNotifAPP->setItem(r, c, appCelula(l.coluna(c), kStatus[s].cor, alinha[c]));
        ProgressBar->setValue(r + 1);
    }
    GridNotifAPP->setUpdatesEnabled(true);
    ProgressBar->hide();
    cmdPesquisar->setEnabled(true);
    CmdImprimir->setEnabled(true);
}

// Sorts linhas_ itself, not the grid, so double clicks and the printout follow the new order. The
// sort is stable: ordering by date and then by district keeps the rows of each district in date
// order.
void FrmMonitoraCorrespondencia_APP::ordena(int coluna)
{
    if (linhas_.isEmpty())
        return;
    // Dates are compared by the envio field instead of their displayed text, since a day-first
    // text would put 02/01/2024 before 31/12/2023.
    if (coluna == 1)
        std::stable_sort(linhas_.begin(), linhas_.end(),
                         [](const LinhaApp &a, const LinhaApp &b) { return a.envio < b.envio; });
    else
        std::stable_sort(linhas_.begin(), linhas_.end(), [coluna](const LinhaApp &a, const LinhaApp &b) {
            return a.coluna(coluna) < b.coluna(coluna);
        });
    mostraLinhas();
}

// Shows the full message of the row with the same index in linhas_. An index out of range or an
// empty message does nothing.
void FrmMonitoraCorrespondencia_APP::GridNotifAPP_DblClick(int linha)
{
    if (linha < 0 || linha >= linhas_.size() || linhas_[linha].mensagem.isEmpty())
        return;
    caixa::MsgBox(linhas_[linha].mensagem, caixa::Informacao, "Mensagem");
}

// Opens the shared user search window, passing this panel's object name, and then resets its
// lists. No result is read back here.
void FrmMonitoraCorrespondencia_APP::CmdLocalizarCod_Click()
{
    frmlocalizar_Usuario *d = frmlocalizar_Usuario::instancia();
    d->Abre("frmMonitoraCorrespondencia_APP", true);
    // Every opening starts from the first tab with empty lists.
    d->cmbcod_ligacao->clear();
    for (QListWidget *l : {d->lswNome, d->lswProprietario, d->lswEndereco})
        l->clear();
    d->cmbRotaLeitura->clear();
    d->Tabela->setCurrentIndex(0);
    d->cmbcod_ligacao->setFocus();
}

// Prints the rows in linhas_ through the TEMPORARIO work table, after a confirmation. Success is
// announced only if reserving the table, writing the rows and producing the report all went
// through.
void FrmMonitoraCorrespondencia_APP::CmdImprimir_Click()
{
    if (linhas_.isEmpty())
        return;
    if (caixa::MsgBox(u("Deseja gerar um relatório com os dados da tela?"), caixa::Informacao + 4, u("Atenção")) !=
        caixa::Yes)
        return;
    // Both buttons stay disabled during the destination question and the printing, so every way
    // out from here on has to call libera().
    cmdPesquisar->setEnabled(false);
    CmdImprimir->setEnabled(false);
    auto libera = [this] {
        cmdPesquisar->setEnabled(true);
        CmdImprimir->setEnabled(true);
    };
    // The chosen destination is kept in the window, so later printouts do not ask again.
    // Cancelling leaves destino_ negative, and the next attempt asks once more.
    if (destino_ < 0) {
        const int d = Pergunta_DestinoImpressao();
        if (d < 0) {
            libera();
            return;
        }
        destino_ = d;
    }
    const Estado &e = estado();
    db::Connection &c = ConexaoContas();
    bool ok = false;
    // A failure while the table is held is told once it is released; Retry
    // there prints again.
    for (int resposta = 0, contador = 0;;) {
        // Each attempt gets a new ErrosAdiados, declared outside the inner block so that the
        // reservation has been released by the time relata shows anything. resposta and contador
        // live in the loop header and carry over from one attempt to the next.
        ErrosAdiados adiados;
        {
            std::unique_ptr<db::Reserva> trava;
            Protecao p;
            // TEMPORARIO is shared with the queue window: held until printed.
            ok = p([&] { trava = BloqTemporario(c); }) && p([&] { GravaTemporarioApp(c, linhas_); });
            if (ok) {
                rpt::Relatorio r;
                ok = p([&] {
                    r.setReportFileName(QDir(e.DirExe_Contas).filePath("RelMonitoraAPP.rpt"));
                    r.setDataFile(0, Monta_NomeTabela(e.NomeBancodeDados_Contas, "TEMPORARIO"));
                    r.setDataFile(1, Monta_NomeTabela(e.NomeBancodeDados_Contas, "CONTROLEIMPRESSAO"));
                    Conecta_Relatorio(r);
                    r.setDestination(destino_);
                    if (saidaApp())
                        saidaApp()(r);
                    else
                        r.PrintReport();
                });
            }
        }
        if (!adiados.relata(resposta, contador))
            break;
    }
    libera();
    if (ok)
        caixa::MsgBox("Gerado com sucesso!", caixa::Informacao, "Controle de Dados");
}

} // namespace rq::mensagens
