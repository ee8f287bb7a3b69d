/*
 * Shows the customer messages waiting in the queue or gathered in a temporary work table, and lets
 * the user mark, send, delete or store them. An opener sets the mode flags first; Carrega then
 * reads the settings, hides what the mode does not use and calls ConfiguraGrid, which reads the
 * rows and hands them to ModeloFila for drawing. The marks live in the model's rows while the
 * window keeps their count in marcadas_, so the click handlers change both together. Sending is
 * passed to ExecutaEnvio, with callbacks for progress and reload. Reloading, deleting, filling and
 * leaving reserve the work table for the database step alone, not while a message box is open.
 */
#include "messages/frmmonitoracorrespondencia.h"
#include "messages/trabalho_fila.h"

#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/erros.h"
#include "common/janelas.h"
#include "common/mensagens.h"
#include "common/regras.h"
#include "common/utf8.h"

#include <QApplication>
#include <QCheckBox>
#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace rq::mensagens {

namespace {

const char *const kTituloFila = "Controle de Dados";

// This hook and the two below are function-local statics: one value shared by all windows, built
// on first use and empty until the matching define function sets it. A change takes effect at the
// next send, because cmdEnviar_Click reads them each time.
std::function<bool(const QStringList &)> &impressaoCaller()
{
    static std::function<bool(const QStringList &)> f;
    return f;
}
std::function<std::unique_ptr<Canais>()> &criaCanais()
{
    static std::function<std::unique_ptr<Canais>()> f;
    return f;
}
std::function<void(rpt::Relatorio &)> &saidaListagem()
{
    static std::function<void(rpt::Relatorio &)> f;
    return f;
}

const QColor kCorImpressa(255, 128, 128), kCorEmail(192, 255, 192), kCorSemCelular(224, 224, 224),
    kCorSemEmail(255, 255, 128);

// Drawn on each call instead of kept in a static, because a QPixmap may only be created once the
// application object exists.
QIcon iconeFila()
{
    // A small envelope: the row still waits in the queue.
    QPixmap p(16, 12);
    // A new QPixmap has undefined contents, so the fill must come before any drawing.
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setPen(QColor(60, 60, 120));
    g.setBrush(QColor(255, 250, 220));
    // A one pixel pen draws a rectangle one pixel wider and taller than its arguments, so 15 by 11
    // covers the full 16 by 12 pixmap.
    g.drawRect(0, 0, 15, 11);
    g.drawLine(0, 0, 8, 6);
    g.drawLine(15, 0, 8, 6);
    return QIcon(p);
}

// There are 1440 twips to an inch, hence 15 to a pixel at 96 dpi: 10485 gives 699. The division
// drops the remainder and anything under 15 becomes 0, which is why ConfiguraGrid enforces a width
// of at least 1.
int twipsParaPixels(int twips) { return twips / 15; }

// Builds a colour key entry out of a read-only line edit; without focus it stays out of the tab
// order. The parent owns the widget.
QLineEdit *legenda(const QString &nome, const QString &texto, const QColor &cor, QWidget *pai)
{
    auto *e = new QLineEdit(texto, pai);
    e->setObjectName(nome);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    QPalette p = e->palette();
    p.setColor(QPalette::Base, cor);
    e->setPalette(p);
    return e;
}

} // namespace

ModeloFila::ModeloFila(QObject *parent) : QAbstractTableModel(parent), icone_(iconeFila()) {}

// The table is flat, so a valid parent, meaning a cell, has no children. The same holds for
// columnCount.
int ModeloFila::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(linhas_.size()); }

int ModeloFila::columnCount(const QModelIndex &parent) const
{
    // An empty load leaves the grid cut to seven columns.
    return parent.isValid() ? 0 : (linhas_.isEmpty() ? 7 : kColunasGrid);
}

// The SMS colour is read from the application palette at each call, so it needs a running
// QApplication and follows the theme. Types other than 0, 1 and 2 give an invalid colour, which
// data() turns into no background at all.
QColor ModeloFila::corDoTipo(int tipoMensagem)
{
    switch (tipoMensagem) {
    case 0: return kCorImpressa;
    case 1: return QApplication::palette().color(QPalette::Active, QPalette::Highlight);
    case 2: return kCorEmail;
    default: return {};
    }
}

// Column 0 holds centred text, column 1 only the envelope of rows that come from the queue, and
// the row colour starts at column 2.
QVariant ModeloFila::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= linhas_.size())
        return {};
    const LinhaFila &l = linhas_[index.row()];
    const int c = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return c == 1 ? QVariant() : QVariant(l.coluna(c));
    case Qt::DecorationRole:
        return c == 1 && l.daFila() ? QVariant(icone_) : QVariant();
    case Qt::TextAlignmentRole:
        return c == 0 ? QVariant(int(Qt::AlignCenter)) : QVariant();
    case Qt::BackgroundRole: {
        if (c < 2)
            return {};
        QColor cor = corDoTipo(l.tipoMensagem);
        // In ModoCorte a missing contact overrides the type colour. The phone is tested first, so
        // a row for which both tests hold gets the phone colour.
        if (modo_ == ModoCorte && SemCelular(l))
            cor = kCorSemCelular;
        else if (modo_ == ModoCorte && SemEmail(l))
            cor = kCorSemEmail;
        return cor.isValid() ? QVariant(cor) : QVariant();
    }
    default:
        return {};
    }
}

QVariant ModeloFila::headerData(int section, Qt::Orientation o, int role) const
{
    // An empty answer for the vertical header suppresses the row numbers that the base class would
    // supply.
    if (o != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return CabecalhoColuna(section);
    if (role == Qt::FontRole && section <= 12) {
        QFont f;
        f.setBold(true);
        return f;
    }
    if (role == Qt::TextAlignmentRole && section <= 12)
        return int(Qt::AlignCenter);
    return {};
}

// The mode is stored inside the same reset as the rows, because data() picks colours from both;
// set apart, a repaint could colour new rows by the old mode. Views drop their selection and
// indexes on the reset.
void ModeloFila::defineLinhas(QVector<LinhaFila> linhas, Modo modo)
{
    beginResetModel();
    linhas_ = std::move(linhas);
    modo_ = modo;
    endResetModel();
}

void ModeloFila::marca(int linha, bool marcada)
{
    if (linha < 0 || linha >= linhas_.size())
        return;
    linhas_[linha].marcada = marcada;
    // Only column 0 is announced as changed. If another cell ever depends on the mark, this range
    // and the one in marcaAte must grow with it.
    emit dataChanged(index(linha, 0), index(linha, 0));
}

// Sets the mark on the first n rows and sends a single signal for the whole range. A larger n is
// cut to the row count: 5000 on 320 rows touches 320. With n at zero or below nothing changes and
// no signal goes out.
void ModeloFila::marcaAte(int n, bool marcada)
{
    n = std::min(n, int(linhas_.size()));
    for (int i = 0; i < n; ++i)
        linhas_[i].marcada = marcada;
    if (n > 0)
        emit dataChanged(index(0, 0), index(n - 1, 0));
}

FrmMonitoraCorrespondencia::FrmMonitoraCorrespondencia(QWidget *parent) : QWidget(parent)
{
    setObjectName("FrmMonitoraCorrespondencia");
    // Closing destroys the window, so pointers to it, including the one AbreMenu returns, are good
    // only until then.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(u("Gerenciar correspondências"));
    modelo_ = new ModeloFila(this);

    MsGrid = new QTableView(this);
    MsGrid->setObjectName("MsGrid");
    MsGrid->setModel(modelo_);
    MsGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    MsGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MsGrid->verticalHeader()->setDefaultSectionSize(18);
    connect(MsGrid, &QTableView::clicked, this, [this](const QModelIndex &i) { MsGrid_Click(i.row(), i.column()); });

    ChkSelecionarTudo = new QCheckBox("Selecionar tudo", this);
    ChkSelecionarTudo->setObjectName("ChkSelecionarTudo");
    // toggled also fires when code changes the box, unlike clicked, so programmatic changes have
    // to go through marcaSelecionarTudo.
    connect(ChkSelecionarTudo, &QCheckBox::toggled, this, [this] { chkSelecionarTudo_Click(); });

    Panel1 = new QGroupBox("Filtrar por:", this);
    Panel1->setObjectName("Panel1");
    auto *vOpcoes = new QVBoxLayout(Panel1);
    auto opcao = [&](const char *nome, const QString &texto, int tipo) {
        auto *r = new QRadioButton(texto, Panel1);
        r->setObjectName(nome);
        vOpcoes->addWidget(r);
        // clicked fires for the user's clicks but not for setChecked, so ConfiguraGrid can tick an
        // option without starting another load. Clicking the option already chosen reloads the
        // grid.
        connect(r, &QRadioButton::clicked, this, [this, tipo] { opcaoClicada(tipo); });
        return r;
    };
    OptImpressa = opcao("OptImpressa", "Impressa", 0);
    OptSms = opcao("OptSms", "SMS", 1);
    OptEmail = opcao("OptEmail", "Email", 2);
    OptApp = opcao("OptApp", "Notif. App", 4);
    OptGeral = opcao("OptGeral", "Geral", 3);

    Panel2 = new QWidget(this);
    Panel2->setObjectName("Panel2");
    lblInfo = new QLabel("Total:", Panel2);
    lblInfo->setObjectName("lblInfo");
    (new QHBoxLayout(Panel2))->addWidget(lblInfo);

    txtMostraImpressa = legenda("txtMostraImpressa", "Impressa", kCorImpressa, this);
    txtMostraSMS = legenda("txtMostraSMS", "SMS", ModeloFila::corDoTipo(1), this);
    txtMostraEmail = legenda("txtMostraEmail", "Email", kCorEmail, this);
    txtNaoPossuiSMS = legenda("txtNaoPossuiSMS", u("SMS - não possui celular do usuário"), kCorSemCelular, this);
    txtNaoPossuiEmail = legenda("txtNaoPossuiEmail", u("Email - não possui email do usuário"), kCorSemEmail, this);

    Picture1 = new QLabel(this);
    Picture1->setObjectName("Picture1");
    Picture1->setPixmap(iconeFila().pixmap(16, 12));
    Picture1->hide();

    PgrBarEmail = new QProgressBar(this);
    PgrBarEmail->setObjectName("PgrBarEmail");
    PgrBarEmail->setValue(0);
    PgrBarEmail->hide();

    auto botao = [&](const char *nome, const QString &texto, void (FrmMonitoraCorrespondencia::*acao)()) {
        auto *b = new QPushButton(texto, this);
        b->setObjectName(nome);
        connect(b, &QPushButton::clicked, this, [this, acao] { (this->*acao)(); });
        return b;
    };
    cmdEnviar = botao("cmdEnviar", "&Enviar", &FrmMonitoraCorrespondencia::cmdEnviar_Click);
    cmdExcluir = botao("cmdExcluir", "E&xcluir", &FrmMonitoraCorrespondencia::cmdExcluir_Click);
    cmdListagem = botao("cmdListagem", "&Listagem", &FrmMonitoraCorrespondencia::cmdListagem_Click);
    cmdColetor = botao("cmdColetor", "&Monit.App", &FrmMonitoraCorrespondencia::cmdColetor_Click);
    cmdSair = botao("cmdSair", "&Sair", &FrmMonitoraCorrespondencia::cmdSair_Click);

    auto *topo = new QHBoxLayout;
    topo->addWidget(Panel2, 1);
    topo->addWidget(ChkSelecionarTudo);
    auto *legendas = new QHBoxLayout;
    for (QLineEdit *e : {txtMostraImpressa, txtMostraSMS, txtMostraEmail, txtNaoPossuiSMS, txtNaoPossuiEmail})
        legendas->addWidget(e);
    legendas->addWidget(PgrBarEmail, 1);
    auto *lado = new QVBoxLayout;
    lado->addWidget(Panel1);
    lado->addStretch();
    for (QPushButton *b : {cmdEnviar, cmdExcluir, cmdListagem, cmdColetor, cmdSair})
        lado->addWidget(b);
    auto *meio = new QHBoxLayout;
    meio->addWidget(MsGrid, 1);
    meio->addLayout(lado);
    auto *v = new QVBoxLayout(this);
    v->addLayout(topo);
    v->addLayout(meio, 1);
    v->addLayout(legendas);
    resize(1100, 560);
}

FrmMonitoraCorrespondencia::~FrmMonitoraCorrespondencia() { esqueceJanela(this); }

// The mode flags must be in place before Carrega, since the title, the visible widgets and the
// source of the rows all depend on them.
FrmMonitoraCorrespondencia *FrmMonitoraCorrespondencia::AbreMenu()
{
    auto *j = new FrmMonitoraCorrespondencia;
    j->vAcessoRequerimento = true;
    j->vAcessoOrdemCorte = false;
    j->vOrigem = 2;
    j->Carrega();
    mostraJanela(j);
    return j;
}

void FrmMonitoraCorrespondencia::defineImpressaoCorrespondencia(std::function<bool(const QStringList &)> imprime)
{
    impressaoCaller() = std::move(imprime);
}
void FrmMonitoraCorrespondencia::defineCanais(std::function<std::unique_ptr<Canais>()> cria)
{
    criaCanais() = std::move(cria);
}
void FrmMonitoraCorrespondencia::defineSaidaListagem(std::function<void(rpt::Relatorio &)> saida)
{
    saidaListagem() = std::move(saida);
}

// vAcessoRequerimento wins when both flags are set, so an opener that wants ModoCorte must also
// clear it, as PreencheComunicadoCorte does.
Modo FrmMonitoraCorrespondencia::modo() const
{
    if (vAcessoRequerimento)
        return ModoRequerimento;
    return vAcessoOrdemCorte ? ModoCorte : ModoSimples;
}

// The order matters: the vUtiliza flags are read before ConfiguraTela and legendaCaption use them,
// and ConfiguraTela(2) may force vTipoCorrespondencia to 0 before the grid is chosen from it. The
// base title is set anew each time, so a second load does not append the suffix twice.
void FrmMonitoraCorrespondencia::Carrega()
{
    Protecao p;
    p([&] { mesProcessamento_ = MesProcessamento(ConexaoContas()); });
    setWindowTitle(vAcessoOrdemCorte ? "Gerenciar comunicados de corte" : u("Gerenciar correspondências"));
    vUtilizaSMS = LeControle(kTelaSMSEmail, 1) == "S";
    vUtilizaEmail = LeControle(kTelaSMSEmail, 9) == "S";
    vUtilizaApp = LeControle("CONTROLE_APP", 1) == "S";
    ConfiguraTela(vAcessoRequerimento || vAcessoOrdemCorte ? 3 : 2);
    // With neither channel in use this step is skipped: ConfiguraTela(3) has by then disabled the
    // options, and ConfiguraTela(2) deals with that case itself.
    if (vUtilizaSMS || vUtilizaEmail) {
        if (!vUtilizaSMS)
            ConfiguraTela(0);
        if (!vUtilizaEmail)
            ConfiguraTela(1);
    }
    setWindowTitle(windowTitle() + legendaCaption());
    marcadas_ = 0;
    tratarSelecao_ = true;
    guardaOpcao_ = true;
    PgrBarEmail->setValue(0);
    if (vAcessoRequerimento)
        ConfiguraGrid(3);
    else
        ConfiguraGrid(vTipoCorrespondencia >= 0 && vTipoCorrespondencia <= 2 ? vTipoCorrespondencia : 3);
    guardaOpcao_ = false;
    cmdColetor->setEnabled(LeControle("CONTROLE_APP", 4) != "ZELTRA");
}

// Builds the title suffix from the channels in use. With SMS alone, ModoSimples gives " (impressa,
// via SMS)" and the other two modes give " (via SMS)"; with neither channel there is no suffix,
// not even for printed messages.
QString FrmMonitoraCorrespondencia::legendaCaption() const
{
    if (!vUtilizaSMS && !vUtilizaEmail)
        return {};
    QString s;
    if (!vAcessoRequerimento && !vAcessoOrdemCorte) {
        s = " (impressa";
        if (vUtilizaSMS)
            s += ", via SMS";
        if (vUtilizaEmail)
            s += ", via email";
    } else if (vUtilizaSMS) {
        s = vUtilizaEmail ? " (via SMS, via email" : " (via SMS";
    } else {
        s = " (via email";
    }
    return s + ")";
}

// Types 3 and 2 prepare the window for its mode, while 0 and 1 take away the SMS or the email
// widgets. Nothing is shown again here, so what one call hides stays hidden for later loads.
void FrmMonitoraCorrespondencia::ConfiguraTela(int tipo)
{
    const bool usa = vUtilizaSMS || vUtilizaEmail;
    switch (tipo) {
    case 3:
        OptImpressa->hide();
        txtMostraImpressa->hide();
        OptSms->setEnabled(usa);
        OptEmail->setEnabled(usa);
        OptGeral->setEnabled(usa);
        if (!vAcessoOrdemCorte) {
            txtNaoPossuiSMS->hide();
            txtNaoPossuiEmail->hide();
            // 699 pixels.
            Panel2->setMinimumWidth(twipsParaPixels(10485));
        } else if (vEnviaSMSCorte && !vEnviaEmailCorte) {
            OptEmail->setChecked(false);
            OptEmail->hide();
            txtMostraEmail->hide();
            txtNaoPossuiEmail->hide();
        } else if (vEnviaEmailCorte && !vEnviaSMSCorte) {
            OptSms->setChecked(false);
            OptSms->hide();
            txtMostraSMS->hide();
            txtNaoPossuiSMS->hide();
        }
        break;
    case 2:
        // Without any electronic channel only printed messages remain, so the type is fixed at 0
        // and the filter has nothing left to choose.
        if (!usa && !vUtilizaApp) {
            vTipoCorrespondencia = 0;
            Panel1->hide();
            txtMostraSMS->hide();
            txtMostraEmail->hide();
        }
        txtNaoPossuiSMS->hide();
        txtNaoPossuiEmail->hide();
        break;
    case 0:
        OptSms->setChecked(false);
        OptSms->hide();
        txtMostraSMS->hide();
        break;
    case 1:
        OptEmail->setChecked(false);
        OptEmail->hide();
        txtMostraEmail->hide();
        break;
    default:
        break;
    }
}

// Reloads everything from the database. ModoCorte lists the work table alone, ModoRequerimento the
// queue alone, and ModoSimples the work table followed by the queue. A type outside 0 to 4 counts
// as 3, the general option.
void FrmMonitoraCorrespondencia::ConfiguraGrid(int tipo)
{
    const Opcao op = Opcao(tipo >= 0 && tipo <= 4 ? tipo : 3);
    const Modo m = modo();
    db::Connection &c = ConexaoContas();
    QVector<LinhaFila> linhas;
    Contagens fila, trab;
    Protecao p;
    const bool ok = p([&] {
        // Clearing on entry keeps rows from being doubled should the block run more than once.
        linhas.clear();
        if (m != ModoRequerimento) {
            // The work table is read and restored under its lock.
            std::unique_ptr<db::Reserva> trava = BloqTemporario(c);
            RestauraSelecao(c);
            trab = ContaTrabalho(c);
            linhas = LinhasTrabalho(c, op, m == ModoCorte);
        }
        fila = ContaFila(c);
        if (m == ModoRequerimento)
            linhas += LinhasFilaRequerimento(c, op);
        else if (m == ModoSimples)
            linhas += LinhasFilaSimples(c, op);
    });
    // After a failure the grid is emptied, so a half-read list can be neither marked nor sent.
    if (!ok)
        linhas.clear();
    const bool guarda = guardaOpcao_;
    guardaOpcao_ = true;
    // Indexed by the Opcao value, so the order must follow those numbers and not the panel: 3 is
    // OptGeral and 4 is OptApp, although the panel shows OptApp first.
    QRadioButton *opcoes[] = {OptImpressa, OptSms, OptEmail, OptGeral, OptApp};
    opcoes[op]->setChecked(true);
    guardaOpcao_ = guarda;
    if (m != ModoCorte)
        lblInfo->setText(TextoTotais(op, fila, trab));
    // Must run before the next line, which moves the rows away into the model.
    marcadas_ = MarcaCarregadas(linhas, m);
    modelo_->defineLinhas(std::move(linhas), m);
    // Read after defineLinhas because the row and column counts come from the new rows; an empty
    // load has fewer columns to size.
    const int n = modelo_->rowCount();
    for (int col = 0; col < modelo_->columnCount(); ++col) {
        MsGrid->setColumnWidth(col, std::max(1, twipsParaPixels(LarguraColunaTwips(col))));
        MsGrid->setColumnHidden(col, col >= 11);
    }
    // ModoCorte works with SMS, email or both, so a load with any other option ends up on
    // OptGeral.
    if (m == ModoCorte && !OptEmail->isChecked() && !OptSms->isChecked()) {
        guardaOpcao_ = true;
        OptGeral->setChecked(true);
        guardaOpcao_ = guarda;
    }
    if (n == 0)
        marcadas_ = 0;
    // Outside ModoCorte the box is ticked whenever there are rows; in ModoCorte only when every
    // loaded row was marked.
    marcaSelecionarTudo(n > 0 && (m != ModoCorte || marcadas_ == n));
    // The caption doubles as state: chkSelecionarTudo_Click compares this exact text to decide on
    // the 5000 limit, so both places must change together.
    ChkSelecionarTudo->setText(n <= 5000 ? "Selecionar tudo" : "Selecionar 5.000");
    if (op == OpEmail && trab.email > 0)
        PgrBarEmail->setMaximum(2 * trab.email);
}

// setChecked fires toggled, which would run chkSelecionarTudo_Click and mark or clear all the
// rows. Lowering tratarSelecao_ around it changes the box alone.
void FrmMonitoraCorrespondencia::marcaSelecionarTudo(bool ticado)
{
    tratarSelecao_ = false;
    ChkSelecionarTudo->setChecked(ticado);
    tratarSelecao_ = true;
}

void FrmMonitoraCorrespondencia::opcaoClicada(int tipo)
{
    if (!guardaOpcao_)
        ConfiguraGrid(tipo);
}

// OpGeral is also the answer when no option is checked.
int FrmMonitoraCorrespondencia::opcaoAtual() const
{
    if (OptImpressa->isChecked())
        return OpImpressa;
    if (OptSms->isChecked())
        return OpSMS;
    if (OptEmail->isChecked())
        return OpEmail;
    if (OptApp->isChecked())
        return OpApp;
    return OpGeral;
}

void FrmMonitoraCorrespondencia::MarcaGrid(int linha) { modelo_->marca(linha, true); }

// Only a click in column 0 changes a mark. In ModoCorte a row lacking its contact is refused when
// marking, while unmarking needs no such test.
void FrmMonitoraCorrespondencia::MsGrid_Click(int linha, int coluna)
{
    const int n = modelo_->rowCount();
    if (n == 0 || coluna != 0 || linha < 0 || linha >= n)
        return;
    const LinhaFila &l = modelo_->linhas()[linha];
    if (!l.marcada) {
        if (modo() == ModoCorte && (SemCelular(l, 10) || SemEmail(l))) {
            caixa::Beep();
            // Repeats the same phone test as the condition, so the text names what caused the
            // refusal; if both contacts are lacking, it names the phone.
            caixa::MsgBox(u("Atenção!\rEsse registro não possui o ") + (SemCelular(l, 10) ? "celular" : "email") +
                              u(" do usuário.\rNão será possível selecioná-lo."),
                          caixa::Exclamacao, kTituloFila);
            return;
        }
        modelo_->marca(linha, true);
        ++marcadas_;
        if (marcadas_ == n)
            marcaSelecionarTudo(true);
    } else {
        modelo_->marca(linha, false);
        marcadas_ = std::max(0, marcadas_ - 1);
        // The box is ticked when the last row gets marked but cleared only when no mark is left.
        // With 3 marked rows, unmarking one leaves marcadas_ at 2 and the box ticked.
        if (marcadas_ == 0)
            marcaSelecionarTudo(false);
    }
}

void FrmMonitoraCorrespondencia::chkSelecionarTudo_Click()
{
    if (!tratarSelecao_)
        return;
    const int n = modelo_->rowCount();
    if (ChkSelecionarTudo->isChecked()) {
        // With 7200 rows ticking marks the first 5000 and sets marcadas_ to 5000, while unticking
        // clears all 7200.
        const int ate = ChkSelecionarTudo->text() == "Selecionar 5.000" ? 5000 : n;
        modelo_->marcaAte(ate, true);
        marcadas_ = std::min(ate, n);
    } else {
        modelo_->marcaAte(n, false);
        marcadas_ = 0;
    }
}

void FrmMonitoraCorrespondencia::cmdExcluir_Click()
{
    if (marcadas_ <= 0) {
        caixa::Beep();
        caixa::MsgBox("Nenhum registro selecionado. Verifique...!", caixa::Informacao, kTituloFila);
        return;
    }
    caixa::Beep();
    if (caixa::MsgBox(u("Confirma exclusão dos registros selecionados ?"), caixa::SimNao, kTituloFila) != caixa::Yes)
        return;
    QStringList temp;
    QList<qint64> fila;
    // Splits the marked rows by source: queue rows go by their controleLogId, work table rows by
    // indice, each indice once even if several rows carry it.
    for (const LinhaFila &l : modelo_->linhas()) {
        if (!l.marcada)
            continue;
        if (l.daFila())
            fila << l.controleLogId;
        else if (!temp.contains(l.indice))
            temp << l.indice;
    }
    db::Connection &c = ConexaoContas();
    Protecao p;
    ExclusaoFila e;
    p([&] {
        if (!temp.isEmpty()) {
            // The reservation ends with this inner block, before the queue is touched and before
            // ConfiguraGrid below takes it again.
            std::unique_ptr<db::Reserva> trava = BloqTemporario(c);
            Limpa_Temporario(c, temp);
        }
        e = ExcluiFila(c, fila);
    });
    const int op = opcaoAtual();
    // Reloads even if the deletion failed, so the grid shows what the database now holds. The app
    // option falls back to the general list.
    ConfiguraGrid(op == OpApp ? OpGeral : op);
    if (e.fora > 0)
        caixa::MsgBox(TextoForaDaFila(e.fora), caixa::Informacao, kTituloFila);
}

void FrmMonitoraCorrespondencia::cmdEnviar_Click()
{
    ParametrosEnvio p;
    p.opcao = Opcao(opcaoAtual());
    p.modo = modo();
    p.marcadas = marcadas_;
    p.mesProcessamento = mesProcessamento_;
    p.assunto = vAssunto;
    p.imprime = impressaoCaller();
    p.imprimeListagem = saidaListagem();
    // A maximum of 0 would turn QProgressBar into a busy indicator, and it ignores a value above
    // its maximum, hence both limits: 12 of 10 shows as 10. The maximum has to be set before the
    // value.
    p.progresso = [this](int valor, int maximo) {
        PgrBarEmail->show();
        PgrBarEmail->setMaximum(std::max(1, maximo));
        PgrBarEmail->setValue(std::min(valor, PgrBarEmail->maximum()));
    };
    // Holds p by reference, so it uses p.opcao as it stands when called and must not be kept after
    // this method returns.
    p.recarrega = [this, &p] {
        guardaOpcao_ = true;
        if (vAcessoRequerimento)
            ConfiguraGrid(p.opcao == OpSMS ? 1 : p.opcao == OpEmail ? 2 : 3);
        else
            ConfiguraGrid(vTipoCorrespondencia >= 0 && vTipoCorrespondencia <= 2 ? vTipoCorrespondencia : 3);
        guardaOpcao_ = false;
    };
    // A factory set through defineCanais replaces the standard channels. It must return an object,
    // because the result is dereferenced at once; the channels live until this method ends.
    std::unique_ptr<Canais> canais = criaCanais() ? criaCanais()() : std::make_unique<CanaisPadrao>();
    envio_ = ExecutaEnvio(ConexaoContas(), modelo_->linhas(), p, *canais);
    // The subject goes in through p and is read back, so a change made during the run is kept for
    // the next one.
    vAssunto = p.assunto;
    Parametros = envio_.emails ? QString("MensagemLog_") : envio_.parametrosApp;
}

void FrmMonitoraCorrespondencia::cmdListagem_Click() { executaAcao("frmLstMonitoraCorresp"); }

void FrmMonitoraCorrespondencia::cmdColetor_Click() { executaAcao("frmMonitoraCorrespondencia_APP"); }

// Where the work table is in use and rows are listed, the user chooses between storing the
// selection and clearing it. The question comes before the reservation, so the table is not held
// while the box waits.
void FrmMonitoraCorrespondencia::cmdSair_Click()
{
    if (modo() != ModoRequerimento && modelo_->rowCount() > 0) {
        const int r = caixa::MsgBox(u("Atenção!!!\r\nExistem registros marcados para ENVIO/REENVIO que não foram "
                                      "processados!\r\n\r\nDeseja gravar estes registros para um envio prosterior?"),
                                    caixa::SimNao, kTituloFila);
        db::Connection &c = ConexaoContas();
        Protecao p;
        p([&] {
            std::unique_ptr<db::Reserva> trava = BloqTemporario(c);
            if (r == caixa::Yes)
                GravaSelecao(c);
            else
                Limpa_Temporario(c, {}, true);
        });
    }
    close();
}

// Fills the work table with the disconnection notices and then loads the window in ModoCorte. The
// flags must be set first because Carrega reads them. On failure it returns false without loading,
// leaving the flags changed.
bool FrmMonitoraCorrespondencia::PreencheComunicadoCorte(bool sms, bool email)
{
    vAcessoOrdemCorte = true;
    vAcessoRequerimento = false;
    vEnviaSMSCorte = sms;
    vEnviaEmailCorte = email;
    // A null text stands for a kind that is not wanted, which is why the call below turns a wanted
    // but null setting into an empty, non-null string.
    const QString textoSMS = sms ? LeControle(kTelaSMSEmail, 15) : QString();
    const QString textoEmail = email ? LeControle(kTelaSMSEmail, 17) : QString();
    if (email)
        vAssunto = LeControle(kTelaSMSEmail, 18);
    db::Connection &c = ConexaoContas();
    Protecao p;
    const bool ok = p([&] {
        std::unique_ptr<db::Reserva> trava = BloqTemporario(c);
        // A wanted kind with an empty setting still gets its notices.
        PreencheTemporarioCorte(c, sms ? (textoSMS.isNull() ? QString("") : textoSMS) : QString(),
                                email ? (textoEmail.isNull() ? QString("") : textoEmail) : QString());
    });
    if (!ok)
        return false;
    // Runs after the block has released the work table, since ConfiguraGrid reserves it again.
    Carrega();
    return true;
}

} // namespace rq::mensagens
