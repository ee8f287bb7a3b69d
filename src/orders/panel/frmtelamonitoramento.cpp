/*
 * Builds and drives the monitoring window: it reads the settings, lays out the widgets, loads rows
 * into the main grid and answers clicks, keys and timers. Form_Load fills cfg, which the loading,
 * the legend and the columns all read. A complete load goes through montaGrid(true), which empties
 * the grid, and then Preenche_Grid, which appends rows, adds up the counters and copies the result
 * to GradeMonitOS_Clone for the filter row; the timer's loads skip the emptying and add to what is
 * there. vCarregandoTela and vProcessando keep handlers from starting loads at the wrong moment,
 * and vParar stops a running one. descarrega undoes the window's registrations, timers and work
 * tables once, whether it is closed or destroyed.
 */
#include "orders/panel/frmtelamonitoramento.h"
#include "common/faltas.h"
#include "common/legibilidade.h"

#include "common/ampulheta.h"
#include "common/autorizacao.h"
#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/digitos.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/limites.h"
#include "common/regras.h"
#include "common/trabalho.h"
#include "common/utf8.h"
#include "orders/collector/envio_painel.h"
#include "orders/issue/impressao_os.h"
#include "orders/panel/impressao_painel.h"
#include "platform/db/dinheiro.h"
#include "search/padrao.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

namespace rq::painel {

namespace {

// The open window, null before the first opening and after closing. Registered actions go through
// it, so one that arrives late finds null instead of a deleted window.
QPointer<FrmTelaMonitoramento> gPainel;
// When set, Form_Load calls this in place of coletor::VerificacaoInicial_Coletor. It has to be
// installed before Abre, because Form_Load runs inside the constructor.
std::function<void(FrmTelaMonitoramento &)> gVerificacaoColetor;

const char *const kTitulo = "Painel de monitoramento das ordens de serviço";

// The legend's label prefixes, in legend order.
const char *const kPrefixos[kEstados] = {
    "Aguardando pagto/liberação: ", "Aguardando geração da OS: ", "OS liberadas: ", "OS fora prazo: ",
    "OS indeferidas: ",             "Arq.OS: ",                   "Agendada: ",     "Prorrogada: "};
// The legend box of each state (Text1 to Text8).
const int kCaixas[kEstados] = {3, 1, 2, 4, 5, 6, 8, 7};

// Sizes are kept in twips, 15 to a pixel at 96 dpi. The division drops the remainder: px(345) is
// 23 and px(8780) is 585.
int px(int twips) { return twips / 15; }

QString leReq(const QString &tela, int indice)
{
    return LeGrava_ControleTelas(false, estado().Sistema_Requerimento, tela, indice);
}

QString leContas(const QString &tela, int indice)
{
    return LeGrava_ControleTelas(false, estado().Sistema_Contas, tela, indice);
}

// A missing or blank setting reads as off, as does anything other than "SIM" after trimming and
// upper-casing.
bool ehSim(const QString &v) { return v.trimmed().toUpper() == "SIM"; }

// Turns "yyyyMM" into the first day of that month: "202403" gives 1 March 2024. A wrong length, a
// non-digit or a month such as 13 gives an invalid date, which the callers test with isValid().
QDate mesDe(const QString &anoMes)
{
    const QString t = anoMes.trimmed();
    if (t.size() != 6 || !soDigitos(t))
        return {};
    return QDate(t.left(4).toInt(), t.mid(4, 2).toInt(), 1);
}

// The object name repeats the field's name, so a widget can be found by name from outside the
// window. The parent passed in owns the button; the two helpers below follow the same pattern.
QPushButton *botao(const char *nome, const QString &texto, QWidget *pai)
{
    auto *b = new QPushButton(texto, pai);
    b->setObjectName(nome);
    return b;
}

QCheckBox *caixa(const char *nome, const QString &texto, QWidget *pai)
{
    auto *c = new QCheckBox(texto, pai);
    c->setObjectName(nome);
    return c;
}

QRadioButton *opcao(const char *nome, const QString &texto, QWidget *pai)
{
    auto *o = new QRadioButton(texto, pai);
    o->setObjectName(nome);
    return o;
}

// Hands the widget back, so it can be created, named and stored in one expression.
template <class W> W *nomeado(W *w, const char *nome)
{
    w->setObjectName(nome);
    return w;
}

// -1 stands for "nothing chosen" in the filters, so the item codes themselves must not be
// negative.
int codigoItem(const QComboBox *c) { return c->currentIndex() < 0 ? -1 : c->currentData().toInt(); }

} // namespace

// Takes the number by position, whatever its separators: "000123/052024-7" becomes
// "000123.052024-7".
QString NumeroConsulta(const QString &t) { return t.left(6) + "." + t.mid(7, 6) + "-" + t.right(1); }

// Keeps the six-digit number, the four-digit year and the last digit: "000123/2024-5" becomes
// "00012320245".
QString NumeroBaixa(const QString &t) { return t.left(6) + t.mid(7, 4) + t.right(1); }

// An untouched mask leaves only the slashes, which counts as valid with a null date, so callers
// that need a date must test for null as well. The slashes are optional: "05032024" is 5 March
// 2024. "31/02/2024" fits the pattern but is no real day, so valida becomes false.
QDate LeDataPeriodo(const QString &texto, bool *valida)
{
    const QString t = texto.trimmed();
    QString digitos = t;
    digitos.remove('/');
    if (digitos.trimmed().isEmpty()) {
        *valida = true;
        return {};
    }
    static const QRegularExpression forma("^(\\d{2})/?(\\d{2})/?(\\d{4})$");
    const auto m = forma.match(t);
    const QDate d = m.hasMatch() ? QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt()) : QDate();
    *valida = d.isValid();
    return d;
}

// ---- opening ----

void FrmTelaMonitoramento::InstalaVerificacaoInicialColetor(std::function<void(FrmTelaMonitoramento &)> verifica)
{
    gVerificacaoColetor = std::move(verifica);
}

FrmTelaMonitoramento *FrmTelaMonitoramento::Abre()
{
    FrmTelaMonitoramento *f = nullptr;
    try {
        // The constructor runs Form_Load with its queries, so a failure there surfaces here; it is
        // reported and the caller gets null. gPainel is set only after construction has succeeded.
        f = janelaMantida<FrmTelaMonitoramento>(kNome, [] { return new FrmTelaMonitoramento(); });
    } catch (const std::exception &e) {
        int resposta = 0, contador = 0;
        Trata_Erro(resposta, contador, DescricaoFalha(e));
        return nullptr;
    }
    gPainel = f;
    mostraJanela(f);
    return f;
}

FrmTelaMonitoramento *FrmTelaMonitoramento::aberta() { return gPainel; }

// The order matters: relogio is set before Form_Load takes the default period from it, and
// montaJanela creates the widgets Form_Load fills.
FrmTelaMonitoramento::FrmTelaMonitoramento()
{
    setObjectName(kNome);
    setAttribute(Qt::WA_DeleteOnClose);
    relogio = [] { return QDateTime::currentDateTime(); };
    montaJanela();
    // Clears the flag that descarrega reads to decide whether there is a map window to close.
    registraAcao("vvTelaMapaAberto.FRMTELAMONITORAMENTO", [] {
        if (gPainel)
            gPainel->vvTelaMapaAberto = false;
    });
    registraAcao("vvExibirPelvora.FRMTELAMONITORAMENTO", [] {
        if (gPainel)
            gPainel->vvExibirPelvora = false;
    });
    // The collector exchange refills the team grid after its changes.
    registraAcao("Carrega_EquipesOS", [] {
        if (gPainel)
            gPainel->Carrega_EquipesOS();
    });
    // An administrator's release of a cancellation comes back here.
    registraLiberacao("FrmTelaAtendimento", [eu = QPointer<FrmTelaMonitoramento>(this)](const QString &) {
        // The release can arrive after this window has been deleted; the guarded pointer is then
        // null and nothing happens.
        if (eu)
            eu->subCancelaReqOS();
    });
    Form_Load();
}

// Covers a window destroyed without a close event; after a normal close descarrega returns at
// once.
FrmTelaMonitoramento::~FrmTelaMonitoramento() { descarrega(); }

// Creates the widgets first and connects most of the signals at the end, so that building the
// window, for instance adding the first tab, does not set off the handlers. Visibility that
// depends on the settings is left to Form_Load.
void FrmTelaMonitoramento::montaJanela()
{
    setWindowTitle(u(kTitulo));
    auto *raiz = new QVBoxLayout(this);

    // Period, refresh and lists.
    auto *topo = new QHBoxLayout;
    auto *periodo = new QGridLayout;
    periodo->addWidget(new QLabel("Data Inicial", this), 0, 0);
    periodo->addWidget(new QLabel("Data Final", this), 0, 1);
    MskCalendarioDtinicial = nomeado(new QLineEdit(this), "MskCalendarioDtinicial");
    MskCalendarioDtfinal = nomeado(new QLineEdit(this), "MskCalendarioDtfinal");
    for (QLineEdit *m : {MskCalendarioDtinicial, MskCalendarioDtfinal}) {
        // With this mask an empty field reads as just its slashes, the case LeDataPeriodo accepts
        // as blank. The event filter on the next line is what brings the focus-out to
        // MskCalendario_LostFocus.
        m->setInputMask("99/99/9999;_");
        m->installEventFilter(this);
    }
    periodo->addWidget(MskCalendarioDtinicial, 1, 0);
    periodo->addWidget(MskCalendarioDtfinal, 1, 1);
    CmdAtualizar = botao("CmdAtualizar", "Atualizar", this);
    periodo->addWidget(CmdAtualizar, 2, 0, 1, 2);
    ChkAtualizacaoAutomatica = caixa("ChkAtualizacaoAutomatica", "Atualiza automaticamente tela de OS", this);
    periodo->addWidget(ChkAtualizacaoAutomatica, 3, 0, 1, 2);
    OptSomenteOSmonitoradas = opcao("OptSomenteOSmonitoradas", "Somente OS monitoradas", this);
    OptTodasOS = opcao("OptTodasOS", "Todas as OS/requerimentos", this);
    // A new clerk's types usually issue with "SIM": say why the first load is empty.
    OptSomenteOSmonitoradas->setToolTip(
        u("Somente requerimentos dos tipos cujo \"Emite ordem de serviço\" é \"SIM - TELA DE MONITORAMENTO\". "
          "Os demais tipos aparecem em \"Todas as OS/requerimentos\"."));
    periodo->addWidget(OptSomenteOSmonitoradas, 4, 0);
    periodo->addWidget(OptTodasOS, 4, 1);
    topo->addLayout(periodo);

    LstOrigem_OS = nomeado(new QListWidget(this), "LstOrigem_OS");
    LstOrigem_OS->setToolTip("Selecione o grupo de OS");
    LstSubOrigem_OS = nomeado(new QListWidget(this), "LstSubOrigem_OS");
    LstSubOrigem_OS->setToolTip(u("Selecione o subgrupo de impressão de OS"));
    // Each list under its caption; an empty one says where its groups are
    // registered.
    const char *titulos[] = {"Grupo de OS:", "Subgrupo de OS:"};
    int n = 0;
    for (QListWidget *l : {LstOrigem_OS, LstSubOrigem_OS}) {
        // In this mode each click toggles one item with no key held, so several groups can be
        // picked. Each change of selection reloads the grid.
        l->setSelectionMode(QAbstractItemView::MultiSelection);
        l->setMaximumHeight(90);
        auto *coluna = new QVBoxLayout;
        auto *titulo = new QLabel(u(titulos[n++]), this);
        titulo->setBuddy(l);
        coluna->addWidget(titulo);
        coluna->addWidget(l);
        coluna->addStretch();
        topo->addLayout(coluna);
    }
    avisaQuandoVazia(LstOrigem_OS, u("Nenhum grupo de impressão de OS cadastrado (Cadastros > Tipo de requerimento)"));
    avisaQuandoVazia(LstSubOrigem_OS,
                     u("Nenhum subgrupo de impressão de OS cadastrado (Cadastros > Tipo de requerimento)"));
    auto *bairro = new QVBoxLayout;
    ChkPorGrupoBairro = caixa("ChkPorGrupoBairro", u("Grupo de impressão (Bairro):"), this);
    CmbGrupoOSBairro = nomeado(new QComboBox(this), "CmbGrupoOSBairro");
    bairro->addWidget(ChkPorGrupoBairro);
    bairro->addWidget(CmbGrupoOSBairro);
    SSPanel5 = nomeado(new QFrame(this), "SSPanel5");
    auto *p5 = new QGridLayout(SSPanel5);
    CmbEquipeFiltro = nomeado(new QComboBox(SSPanel5), "CmbEquipeFiltro");
    CmbTipoReq = nomeado(new QComboBox(SSPanel5), "CmbTipoReq");
    p5->addWidget(new QLabel("Equipe:", SSPanel5), 0, 0);
    p5->addWidget(CmbEquipeFiltro, 0, 1);
    p5->addWidget(new QLabel("Requerimento:", SSPanel5), 1, 0);
    p5->addWidget(CmbTipoReq, 1, 1);
    // The event filter lets Delete or Backspace clear these two choices, which a list without a
    // blank entry otherwise offers no way to do.
    for (QComboBox *c : {CmbEquipeFiltro, CmbTipoReq})
        c->installEventFilter(this);
    avisaQuandoVazia(CmbEquipeFiltro, "Nenhuma equipe cadastrada (Cadastros > Equipe > Equipe)");
    bairro->addWidget(SSPanel5);
    topo->addLayout(bairro);

    // The "only" boxes and the ordering.
    auto *somente = new QVBoxLayout;
    chkSomenteVistorias = caixa("chkSomenteVistorias", "Somente Vistoria", this);
    ChkOcultaIndeferidas = caixa("ChkOcultaIndeferidas", "Ocultar Indeferidas", this);
    chkOSAgendadas = caixa("chkOSAgendadas", "Somente OS(s) agendada(s)", this);
    chkOSAgendadas->setToolTip("Exibir somente OS(s) agendada(s)");
    chkOSProrrogadas = caixa("chkOSProrrogadas", "Somente OS(s) prorrogada(s)", this);
    chkOSProrrogadas->setToolTip("Exibir somente OS(s) prorrogada(s)");
    chkSomenteEmExecucao = caixa("chkSomenteEmExecucao", "OS(s) a executar", this);
    chkSomenteEmExecucao->setToolTip(u("Exibir somente requerimentos em execução"));
    ChkOcultaApenasReq = caixa("ChkOcultaApenasReq", "Ocultar Apenas Requerido", this);
    ChkSelecionaTodoGrid = caixa("ChkSelecionaTodoGrid", "Selecionar tudo", this);
    ChkSelecionaTodoGrid->installEventFilter(this);
    chkGoogleMaps = caixa("chkGoogleMaps", "Google Maps", this);
    // Hidden and left out of the layout below, though AtivarObjetos still enables and disables it
    // with the others.
    chkGoogleMaps->hide();
    for (QCheckBox *c : {chkSomenteVistorias, ChkOcultaIndeferidas, chkOSAgendadas, chkOSProrrogadas,
                         chkSomenteEmExecucao, ChkOcultaApenasReq, ChkSelecionaTodoGrid})
        somente->addWidget(c);
    topo->addLayout(somente);
    FrameOrdem = nomeado(new QGroupBox("Ordenar", this), "FrameOrdem");
    auto *ordem = new QVBoxLayout(FrameOrdem);
    OptOrdenaPorData = opcao("OptOrdenaPorData", "Por data req.", FrameOrdem);
    OptOrdenaEndereco = opcao("OptOrdenaEndereco", u("Por endereço"), FrameOrdem);
    OptOrdenaNatureza = opcao("OptOrdenaNatureza", "Por natureza", FrameOrdem);
    OptOrdenaSituacao = opcao("OptOrdenaSituacao", u("Por situação"), FrameOrdem);
    OptOrdenaNumOS = opcao("OptOrdenaNumOS", "Por num. OS", FrameOrdem);
    OptOrdenaBairro = opcao("OptOrdenaBairro", "Por bairro", FrameOrdem);
    // The position in this list is the option number given to ColunaOrdem. opcaoOrdem lists the
    // buttons in the same order; the two must change together.
    const QVector<QRadioButton *> ordens{OptOrdenaPorData, OptOrdenaEndereco, OptOrdenaNatureza,
                                         OptOrdenaSituacao, OptOrdenaNumOS,    OptOrdenaBairro};
    for (int i = 0; i < ordens.size(); ++i) {
        ordem->addWidget(ordens[i]);
        connect(ordens[i], &QRadioButton::clicked, this, [this, i] { OptOrdena_Click(i); });
    }
    topo->addWidget(FrameOrdem);
    raiz->addLayout(topo);

    // Legend.
    SSPanel1 = nomeado(new QFrame(this), "SSPanel1");
    auto *legenda = new QHBoxLayout(SSPanel1);
    // Nine places, so that a box's number is its index (Text1 at 1, Text8 at 8); index 0 stays
    // null and must not be used.
    Text = QVector<QLabel *>(9, nullptr);
    // In EstadoLinha order, like kPrefixos, kCaixas and the list in mostraContadores. A new state
    // has to be added at the same position in each.
    QLabel **rotulos[kEstados] = {&lblAguardandoPagto, &lblAguardandoGeracaoOS, &lblOSliberadas, &lblOsforadoprazo,
                                  &lblOsIndeferida,    &lblOSarquivo,           &lblOSAgendada,  &lblOSProrrogada};
    const char *nomesRotulos[kEstados] = {"lblAguardandoPagto", "lblAguardandoGeracaoOS", "lblOSliberadas",
                                          "lblOsforadoprazo",   "lblOsIndeferida",        "lblOSarquivo",
                                          "lblOSAgendada",      "lblOSProrrogada"};
    for (int e = 0; e < kEstados; ++e) {
        // Legend order and box numbers differ: state 0, awaiting payment, is shown in box 3.
        const int n = kCaixas[e];
        Text[n] = new QLabel(SSPanel1);
        Text[n]->setObjectName("Text" + QString::number(n));
        Text[n]->setFixedSize(18, 18);
        Text[n]->setAutoFillBackground(true);
        *rotulos[e] = nomeado(new QLabel(u(kPrefixos[e]) + "-", SSPanel1), nomesRotulos[e]);
        legenda->addWidget(Text[n]);
        legenda->addWidget(*rotulos[e]);
    }
    Paneltotal = nomeado(new QLabel("Total: -", SSPanel1), "Paneltotal");
    legenda->addStretch();
    legenda->addWidget(Paneltotal);
    raiz->addWidget(SSPanel1);

    // Grids.
    Tabela = nomeado(new QTabWidget(this), "Tabela");
    GradeMonitOS = nomeado(new QTableView(Tabela), "GradeMonitOS");
    // Two models of the same kind: the first is shown and filtered, the second keeps the rows of
    // the last load so that a filter can be undone without a new query.
    modeloGrade = new ModeloPainel(this);
    GradeMonitOS_Clone = new ModeloPainel(this);
    GradeMonitOS_Clone->setObjectName("GradeMonitOS_Clone");
    // Both models point at the window's own legend and icon members, so colours read later by
    // DefineCoresLegenda and the icons set further down reach them without another call.
    for (ModeloPainel *m : {modeloGrade, GradeMonitOS_Clone}) {
        m->legenda = &cfg.legenda;
        m->imagens = &ImageList;
    }
    GradeMonitOS->setModel(modeloGrade);
    GradeMonitOS->verticalHeader()->hide();
    GradeMonitOS->verticalHeader()->setDefaultSectionSize(px(300));
    GradeMonitOS->horizontalHeader()->setFixedHeight(px(450));
    GradeMonitOS->setSelectionMode(QAbstractItemView::SingleSelection);
    GradeMonitOS->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    GradeMonitOS->installEventFilter(this);
    // Row 0 is the heading the view draws above the rows.
    auto escondeCabecalho = [this] { GradeMonitOS->setRowHidden(0, true); };
    connect(modeloGrade, &QAbstractItemModel::modelReset, this, escondeCabecalho);
    connect(modeloGrade, &QAbstractItemModel::layoutChanged, this, escondeCabecalho);
    escondeCabecalho();
    GridProg = nomeado(new QTableWidget(Tabela), "GridProg");
    GridEquipeOS = nomeado(new QTableWidget(Tabela), "GridEquipeOS");
    // The filter-row editors move over the cell they edit.
    cmbCombo = nomeado(new QComboBox(GridProg->viewport()), "cmbCombo");
    txtPesquisa = nomeado(new QLineEdit(GridProg->viewport()), "txtPesquisa");
    txtPesquisaOS = nomeado(new QLineEdit(GradeMonitOS->viewport()), "txtPesquisaOS");
    // The filters are matched in memory against the grids' texts.
    for (QLineEdit *f : {txtPesquisa, txtPesquisaOS})
        limitaTextoLivre(f, 255);
    for (QWidget *w : std::initializer_list<QWidget *>{cmbCombo, txtPesquisa, txtPesquisaOS}) {
        w->hide();
        w->installEventFilter(this);
    }
    Tabela->addTab(GradeMonitOS, "Monitoramento");
    Tabela->addTab(GridProg, u("Programação"));
    Tabela->addTab(GridEquipeOS, "Equipes (coletor)");
    raiz->addWidget(Tabela, 1);

    // Actions.
    auto *acoes = new QHBoxLayout;
    CmdGeraOS = botao("CmdGeraOS", "Liberar OS em tela", this);
    CmdImprimeOS = botao("CmdImprimeOS", "Imprimir OS", this);
    cmdProgramarOS = botao("cmdProgramarOS", "Programar O.S's (F2)", this);
    cmdColetor = botao("cmdColetor", "Envia O.S's para coletor de dados", this);
    cmdImprimirListagem = botao("cmdImprimirListagem", "Listagem", this);
    cmdCancelarOS = botao("cmdCancelarOS", "Cancelar OS/Requerimento", this);
    cmdLiberarVistoria = botao("cmdLiberarVistoria", "Liberar nova vistoria", this);
    CmdGeraArquivoColetor = botao("CmdGeraArquivoColetor", "Gerar arquivo coletor", this);
    CmdEnviaOSOnline = botao("CmdEnviaOSOnline", "Enviar OS on-line", this);
    cmdAtualizaMonitoramento = botao("cmdAtualizaMonitoramento", "Atualizar monitoramento", this);
    cmdAtualizaMonitoramento_WebApi = botao("cmdAtualizaMonitoramento_WebApi", "Atualizar monitoramento", this);
    chkEnvioCabo = caixa("chkEnvioCabo", "Envio por cabo", this);
    CmdParar = botao("CmdParar", "Parar", this);
    CmdSair = botao("CmdSair", "Sair", this);
    // Two rows: the order actions, then the collector's, so every caption
    // is read whole on a 1366-pixel screen.
    for (QWidget *w : std::initializer_list<QWidget *>{CmdGeraOS, CmdImprimeOS, cmdProgramarOS, cmdColetor,
                                                      cmdImprimirListagem, cmdCancelarOS, cmdLiberarVistoria})
        acoes->addWidget(w);
    acoes->addStretch();
    auto *acoesColetor = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{CmdGeraArquivoColetor, CmdEnviaOSOnline, cmdAtualizaMonitoramento,
                                                      cmdAtualizaMonitoramento_WebApi, chkEnvioCabo, CmdParar})
        acoesColetor->addWidget(w);
    acoesColetor->addStretch();
    PanelHora = nomeado(new QLabel(this), "PanelHora");
    acoesColetor->addWidget(PanelHora);
    acoesColetor->addWidget(CmdSair);
    raiz->addLayout(acoes);
    raiz->addLayout(acoesColetor);
    CmdParar->hide();
    pnlStatusGeo = nomeado(new QLabel(u("Carregando dados geográficos..."), this), "pnlStatusGeo");
    pnlStatusGeo->hide();

    // Frames of the scheduling, the collector exchange and the notices,
    // placed over the grid when shown.
    FrameEquipe = nomeado(new QGroupBox(this), "FrameEquipe");
    // The one frame holds the scheduling, calendar and collector panels, stacked under the shared
    // team list.
    auto *fe = new QVBoxLayout(FrameEquipe);
    PanelAgendamento = nomeado(new QFrame(FrameEquipe), "PanelAgendamento");
    PanelCalendario = nomeado(new QFrame(FrameEquipe), "PanelCalendario");
    PanelColetor = nomeado(new QFrame(FrameEquipe), "PanelColetor");
    // The team list serves the scheduling and the collector panels alike.
    cmbEquipe = nomeado(new QComboBox(FrameEquipe), "cmbEquipe");
    avisaQuandoVazia(cmbEquipe, "Nenhuma equipe cadastrada (Cadastros > Equipe > Equipe)");
    fe->addWidget(new QLabel(u("Selecione a equipe de execução e clique na opção desejada para programar a execução "
                               "do serviço."),
                             FrameEquipe));
    fe->addWidget(cmbEquipe);
    FrameEquipe->setTitle(u("Agendamento/Execução"));
    auto *pa = new QHBoxLayout(PanelAgendamento);
    pa->addWidget(new QLabel(u("Data da execução do serviço"), PanelAgendamento));
    mskDataAgendamento = nomeado(new QLineEdit(PanelAgendamento), "mskDataAgendamento");
    mskDataAgendamento->installEventFilter(this);
    mskDataAgendamento->setInputMask("99/99/9999;_");
    cmdCalendario = botao("cmdCalendario", "...", PanelAgendamento);
    cmdEquipeGravar = botao("cmdEquipeGravar", "Gravar", PanelAgendamento);
    cmdEquipeGravar->setToolTip(u("Realiza programação"));
    cmdEquipeSair = botao("cmdEquipeSair", "Sair", PanelAgendamento);
    for (QWidget *w : std::initializer_list<QWidget *>{mskDataAgendamento, cmdCalendario, cmdEquipeGravar, cmdEquipeSair})
        pa->addWidget(w);
    auto *pc = new QVBoxLayout(PanelCalendario);
    cmbMes = nomeado(new QComboBox(PanelCalendario), "cmbMes");
    cmbAno = nomeado(new QComboBox(PanelCalendario), "cmbAno");
    Calendario = nomeado(new QCalendarWidget(PanelCalendario), "Calendario");
    for (QWidget *w : std::initializer_list<QWidget *>{cmbMes, cmbAno, Calendario})
        pc->addWidget(w);
    PanelCalendario->hide();
    connect(cmdEquipeGravar, &QPushButton::clicked, this, &FrmTelaMonitoramento::cmdEquipeGravar_Click);
    connect(cmdEquipeSair, &QPushButton::clicked, this, &FrmTelaMonitoramento::cmdEquipeSair_Click);
    connect(cmdCalendario, &QPushButton::clicked, this, &FrmTelaMonitoramento::cmdCalendario_Click);
    connect(cmbMes, &QComboBox::activated, this, &FrmTelaMonitoramento::cmbMes_Click);
    connect(cmbAno, &QComboBox::activated, this, &FrmTelaMonitoramento::cmbAno_Click);
    connect(Calendario, &QCalendarWidget::clicked, this, &FrmTelaMonitoramento::Calendario_Click);
    for (QFrame *p : {PanelAgendamento, PanelCalendario, PanelColetor})
        fe->addWidget(p);
    FrameEquipe->hide();
    montaReaviso();
    SSEnviaArquivo = nomeado(new QFrame(this), "SSEnviaArquivo");
    lblEnviaArquivo = nomeado(new QLabel(SSEnviaArquivo), "lblEnviaArquivo");
    Lblstatusarquivo = nomeado(new QLabel(SSEnviaArquivo), "Lblstatusarquivo");
    Prg = nomeado(new QProgressBar(SSEnviaArquivo), "Prg");
    auto *envia = new QVBoxLayout(SSEnviaArquivo);
    for (QWidget *w : std::initializer_list<QWidget *>{lblEnviaArquivo, Lblstatusarquivo, Prg})
        envia->addWidget(w);
    SSEnviaArquivo->hide();
    ssAtualizacao = nomeado(new QLabel(this), "ssAtualizacao");
    ssAtualizacao->hide();

    CarregaGrid = nomeado(new QTimer(this), "CarregaGrid");
    hora = nomeado(new QTimer(this), "hora");
    hora->setInterval(1000);

    // The image list: 2 returned by the collector, 6 dossier, 8 print,
    // 10 closing, 9 map.
    ImageList = QVector<QIcon>(11);
    ImageList[2] = style()->standardIcon(QStyle::SP_DialogApplyButton);
    ImageList[6] = style()->standardIcon(QStyle::SP_FileDialogDetailedView);
    ImageList[8] = style()->standardIcon(QStyle::SP_DialogSaveButton);
    ImageList[9] = style()->standardIcon(QStyle::SP_DirHomeIcon);
    ImageList[10] = style()->standardIcon(QStyle::SP_DialogOkButton);

    // clicked and activated come only from the user, so setChecked and setCurrentIndex in code do
    // not reach these handlers. itemSelectionChanged and currentChanged also follow changes made
    // in code, which is why EncheList blocks the lists' signals.
    connect(CmdAtualizar, &QPushButton::clicked, this, &FrmTelaMonitoramento::CmdAtualizar_Click);
    connect(ChkAtualizacaoAutomatica, &QCheckBox::clicked, this,
            &FrmTelaMonitoramento::ChkAtualizacaoAutomatica_Click);
    connect(CarregaGrid, &QTimer::timeout, this, &FrmTelaMonitoramento::CarregaGrid_Timer);
    connect(hora, &QTimer::timeout, this, &FrmTelaMonitoramento::hora_Timer);
    connect(CmdParar, &QPushButton::clicked, this, &FrmTelaMonitoramento::CmdParar_Click);
    connect(CmdSair, &QPushButton::clicked, this, &FrmTelaMonitoramento::cmdSair_Click);
    connect(cmdProgramarOS, &QPushButton::clicked, this, &FrmTelaMonitoramento::cmdProgramarOS_Click);
    connect(CmdGeraOS, &QPushButton::clicked, this, &FrmTelaMonitoramento::CmdGeraOS_Click);
    connect(cmdColetor, &QPushButton::clicked, this, &FrmTelaMonitoramento::cmdColetor_Click);
    connect(CmdGeraArquivoColetor, &QPushButton::clicked, this, &FrmTelaMonitoramento::CmdGeraArquivoColetor_Click);
    connect(CmdEnviaOSOnline, &QPushButton::clicked, this, &FrmTelaMonitoramento::CmdEnviaOSOnline_Click);
    connect(CmdImprimeOS, &QPushButton::clicked, this, &FrmTelaMonitoramento::CmdImprimeOS_Click);
    connect(cmdCancelarOS, &QPushButton::clicked, this, &FrmTelaMonitoramento::cmdCancelarOS_Click);
    connect(Tabela, &QTabWidget::currentChanged, this, &FrmTelaMonitoramento::Tabela_Click);
    connect(GridProg, &QTableWidget::cellClicked, this, &FrmTelaMonitoramento::GridProg_Click);
    connect(cmbCombo, &QComboBox::activated, this, &FrmTelaMonitoramento::cmbCombo_Click);
    connect(cmdImprimirListagem, &QPushButton::clicked, this, &FrmTelaMonitoramento::cmdImprimirListagem_Click);
    // The editors do not move with the rows, so after scrolling they would lie over the wrong
    // cell; they are hidden instead.
    connect(GridProg->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        cmbCombo->hide();
        txtPesquisa->hide();
    });
    connect(GradeMonitOS->verticalScrollBar(), &QScrollBar::valueChanged, txtPesquisaOS, &QWidget::hide);
    connect(cmdLiberarVistoria, &QPushButton::clicked, this, &FrmTelaMonitoramento::cmdLiberarVistoria_Click);
    connect(GridEquipeOS, &QTableWidget::cellDoubleClicked, this, &FrmTelaMonitoramento::GridEquipeOS_DblClick);
    connect(cmdAtualizaMonitoramento, &QPushButton::clicked, this,
            &FrmTelaMonitoramento::cmdAtualizaMonitoramento_Click);
    connect(cmdAtualizaMonitoramento_WebApi, &QPushButton::clicked, this,
            &FrmTelaMonitoramento::cmdAtualizaMonitoramento_WebApi_Click);
    connect(GradeMonitOS, &QTableView::clicked, this, &FrmTelaMonitoramento::GradeMonitOS_Click);
    connect(ChkSelecionaTodoGrid, &QCheckBox::clicked, this, &FrmTelaMonitoramento::ChkSelecionaTodoGrid_Click);
    connect(LstOrigem_OS, &QListWidget::itemSelectionChanged, this, &FrmTelaMonitoramento::LstOrigem_OS_Click);
    connect(LstSubOrigem_OS, &QListWidget::itemSelectionChanged, this,
            &FrmTelaMonitoramento::LstSubOrigem_OS_Click);
    connect(CmbTipoReq, &QComboBox::activated, this, &FrmTelaMonitoramento::CmbTipoReq_Click);
    connect(CmbEquipeFiltro, &QComboBox::activated, this, &FrmTelaMonitoramento::CmbEquipeFiltro_Click);
    connect(CmbGrupoOSBairro, &QComboBox::activated, this, &FrmTelaMonitoramento::CmbGrupoOSBairro_Click);
    connect(ChkPorGrupoBairro, &QCheckBox::clicked, this, &FrmTelaMonitoramento::ChkPorGrupoBairro_Click);
    connect(OptSomenteOSmonitoradas, &QRadioButton::clicked, this,
            &FrmTelaMonitoramento::OptSomenteOSmonitoradas_Click);
    connect(OptTodasOS, &QRadioButton::clicked, this, &FrmTelaMonitoramento::OptTodasOS_Click);
    connect(chkOSAgendadas, &QCheckBox::clicked, this, &FrmTelaMonitoramento::chkOSAgendadas_Click);
    connect(chkOSProrrogadas, &QCheckBox::clicked, this, &FrmTelaMonitoramento::chkOSProrrogadas_Click);
    connect(chkSomenteEmExecucao, &QCheckBox::clicked, this, &FrmTelaMonitoramento::chkSomenteEmExecucao_Click);
    connect(chkSomenteVistorias, &QCheckBox::clicked, this, &FrmTelaMonitoramento::chkSomenteVistorias_Click);
    resize(px(15240), px(8000));
}

void FrmTelaMonitoramento::Form_Load()
{
    Estado &e = estado();
    // Held until the grid is set up, so that the filter handlers and AtivarObjetos return without
    // acting while the window is half filled.
    vCarregandoTela = true;
    // The names returned are kept because descarrega needs them to give the work tables back.
    vTabelaTemporaria = Trata_TabelaTemp(false, true, "");
    vTabelaTemporariaCC2 = Trata_TabelaTemp(true, true, "2");
    vTabelaTemporariaCC4 = Trata_TabelaTemp(true, true, "4");
    vParar = false;
    SSEnviaArquivo->hide();
    lblEnviaArquivo->hide();

    // The parameter row.
    db::Connection &contas = *e.Conexao_Contas;
    const db::Rows controle = contas.query("SELECT * FROM " + tabContas(contas, "controle") +
                                           " WHERE cod_controle = 1 LIMIT 1");
    const db::Row ctl = controle.isEmpty() ? db::Row() : controle.front();
    // A fresh installation may have no parameter row yet: its columns read blank.
    auto campo = [&](const char *nome) { return ctl.has(nome) ? ctl.text(nome) : QString(); };
    const QDate ultReq = mesDe(campo("Data_ult_fech_Requerimento"));
    // From the first of a month, 35 days on is in the next month whatever its length, between day
    // 5 and day 8: "202412" gives 5 January 2025, so "202501". Without a closing month the
    // reference stays empty.
    cfg.vDataRefAtual = ultReq.isValid() ? ultReq.addDays(35).toString("yyyyMM") : QString();
    // "N" stands in only when the parameter row is missing; a row with a blank column leaves the
    // setting blank.
    cfg.vOS_divide_natureza = controle.isEmpty() ? QString("N") : campo("OS_divide_natureza").trimmed();
    os_form_grande = campo("os_form_grande");
    Tipo_Rota_Leit = campo("Tipo_Rota_Leit");
    Cidade = campo("Cidade").trimmed().toUpper();
    tipo_reaviso = campo("tipo_reaviso").trimmed().isEmpty() ? QString("3") : campo("tipo_reaviso").trimmed();
    SubDiasUltLoteAtualiz = ctl.has("SubDiasUltLoteAtualiz") ? int(ctl.integer("SubDiasUltLoteAtualiz")) : 0;
    tipo_autarquia = campo("tipo_autarquia");
    ident_empresa = campo("ident_empresa");
    // The value comes from the service named by cod_reaviso and is kept as text with two decimals.
    if (ctl.has("cod_reaviso")) {
        const QVariant v = contas.scalar("SELECT vl_fixo FROM " + tabContas(contas, "Servico") +
                                             " WHERE cod_servico = ?",
                                         {ctl.integer("cod_reaviso")});
        vValorReaviso = FormataNumero(db::Dinheiro::deVariant(v), 2, true);
    }
    const QDate ultContas = mesDe(campo("Data_ult_fech"));
    // The month after the last closing of the accounts: "202412" gives "202501".
    vRefContas = ultContas.isValid() ? ultContas.addMonths(1).toString("yyyyMM") : QString();

    // These fields come before EncheList, which reads the operator and the per-operator switch
    // from cfg to restrict the lists.
    cfg.vGrupoPorOperador = ehSim(leReq("CONTROLE", 35));
    cfg.operador = e.Identificador_Operador.trimmed();
    cfg.restringeMunicipio = e.RestringeMunicipio;
    cfg.municipios = search::CodigosMunicipio(e.MunicipiosOperador);
    EncheList();

    // The period opens on the current month, from its first day up to today.
    const QDate hoje = relogio().date();
    MskCalendarioDtinicial->setText("01/" + hoje.toString("MM/yyyy"));
    MskCalendarioDtfinal->setText(hoje.toString("dd/MM/yyyy"));

    // Plain mode, then collector mode when the accounts say so.
    CarregaGrid->stop();
    // Everything that belongs to the collector is first switched off and hidden; the branch below
    // turns on what the settings allow. That branch has only to show things.
    cfg.vColetorAtivo = false;
    vColetorOnLine = false;
    for (QWidget *w : std::initializer_list<QWidget *>{CmdGeraArquivoColetor, SSPanel5, Text[6], lblOSarquivo,
                                                      CmdEnviaOSOnline, cmdAtualizaMonitoramento,
                                                      cmdAtualizaMonitoramento_WebApi})
        w->hide();
    chkEnvioCabo->setChecked(true);
    chkEnvioCabo->hide();
    cmdCancelarOS->show();
    // Titled (the clerk must know what each page holds).
    const char *titulos[] = {"Monitoramento", "Programação", "Equipes (coletor)"};
    for (int i = 0; i < 3; ++i)
        Tabela->setTabText(i, u(titulos[i]));
    Tabela->setTabVisible(2, false);
    // Checking in code does not emit clicked, so neither of these two lines starts a load.
    OptSomenteOSmonitoradas->setChecked(true);
    OptOrdenaPorData->setChecked(true);
    const QString coletor = leContas("CONTROLE", 138).trimmed().toUpper();
    if (coletor == "SIM-OS" || coletor == "SIM-TODOS") {
        CmdGeraArquivoColetor->show();
        Tabela->setTabVisible(2, true);
        SSPanel5->show();
        resize(width(), px(8780));
        cmdAtualizaMonitoramento->show();
        // On-line sending is a further step inside collector mode. It starts with cable sending
        // unticked but offered.
        if (ehSim(leContas("CONTROLE", 167))) {
            CmdEnviaOSOnline->show();
            vColetorOnLine = true;
            chkEnvioCabo->setChecked(false);
            chkEnvioCabo->show();
            if (leContas("WEBAPISERQUIA", 3).trimmed().toUpper() == "WEB") {
                // The two refresh buttons exclude each other: this one takes the other's place and
                // the other is hidden.
                cmdAtualizaMonitoramento_WebApi->setGeometry(cmdAtualizaMonitoramento->geometry());
                cmdAtualizaMonitoramento->hide();
                cmdAtualizaMonitoramento_WebApi->show();
            }
        }
        Carrega_CombosFiltro();
        if (gVerificacaoColetor)
            gVerificacaoColetor(*this);
        else
            coletor::VerificacaoInicial_Coletor(this);
        Text[6]->show();
        lblOSarquivo->show();
        // Must be set before montaGrid, which adds the collector columns, and before
        // DefineCoresLegenda, which sets the selection colour in this mode.
        cfg.vColetorAtivo = true;
    } else {
        cmdProgramarOS->setMinimumWidth(px(1775));
        cmdColetor->hide();
    }
    const QString online = leContas("CONTROLE", 167).trimmed().toUpper();
    // Wider than vColetorOnLine, which needs exactly "SIM" and an active collector: here any
    // non-blank answer other than "NÃO" counts.
    cfg.coletorOnLine = !online.isEmpty() && online != u("NÃO");

    // Sets up an empty grid; this function does not call Preenche_Grid, so the window opens
    // without reading the requests.
    montaGrid(true);
    hora_Timer();
    hora->start();
    vCargaCompleta = true;
    vCarregandoTela = false;
    // Sets the interval without starting the timer; Preenche_Grid later calls start() with no
    // argument and relies on this value.
    CarregaGrid->setInterval(15000);

    vEnviaSMS = leContas("CONTROLE_SMSEMAIL", 1).trimmed() == "S";
    vEnviaEmail = leContas("CONTROLE_SMSEMAIL", 9).trimmed() == "S";
    cfg.vDescricaoVistoria = leReq("CONTROLE_MONITORAMENTO", 1).trimmed() == "S";
    vvExibirPelvora = false;
    cfg.vUsaMapa = ehSim(leContas("CONTROLE", 196));
    pnlStatusGeo->hide();
    vReavisoDebitos = ehSim(leContas("CONTROLE", 207));
    Ajusta_PainelAgendamento();
    if (vReavisoDebitos) {
        CarregaTiposReaviso();
        const QVariant ult =
            contas.scalar("SELECT MAX(dt_pagto) FROM " + tabContas(contas, "capa_lote") + " WHERE situacao = 1");
        // The base date is the last payment day among batches with situacao 1, moved back by
        // SubDiasUltLoteAtualiz: 20 May with 2 gives 18 May. With no such batch it is today.
        vDataBaseReaviso = ult.isNull() ? hoje : ult.toDateTime().date().addDays(-SubDiasUltLoteAtualiz);
    }

    vControle192 = !leContas("CONTROLE", 192).trimmed().isEmpty();
    // A blank, non-numeric or negative setting becomes 0; the same holds for setting 187 below.
    vControle181 = std::max(0, leContas("CONTROLE", 181).trimmed().toInt());
    const QString c17 = leContas("CONTROLE", 17).trimmed();
    // Only a blank setting falls back to 2; text that is not a number gives 0.
    vControle17 = c17.isEmpty() ? 2 : c17.toInt();
    vControle187 = std::max(0, leContas("CONTROLE", 187).trimmed().toInt());
    // Publishes the panel's settings in the shared state under Coletor, together with the name of
    // the work table this window holds until it closes.
    e.Coletor.TipoReqCorte = qint16(vControle187);
    e.Coletor.TabelaTrabalhoPainel = vTabelaTemporaria;
    e.Coletor.MesProcessamento = cfg.vDataRefAtual;
    cmdCancelarOS->show();
    DefineCoresLegenda();
    cmdLiberarVistoria->setVisible(ehSim(leReq("CONTROLE", 27)));
    cfg.vCorArquivoForaPrazo = ehSim(leReq("CONTROLE", 31));
    vBuscaCoordenadasColetor = ehSim(leReq("CONTROLE", 34));
    cfg.vVistoriaPorGrupo = ehSim(leReq("CONTROLE", 55));

    // The reference shown is the month after the last closing of the accounts. Without a closing
    // the field is emptied and the clerk is told.
    if (ultContas.isValid()) {
        mskdata_ref->setText(ultContas.addMonths(1).toString("MM/yyyy"));
    } else {
        mskdata_ref->clear();
        AvisaSemFechamentoPainel();
    }
}

void AvisaSemFechamentoPainel()
{
    caixa::MsgBox(ComOndeFechamento(u("Data do último fechamento não cadastrado. Verifique...!")), caixa::Critico,
                  "Controle de Dados");
}

// With vLimpaTudo the rows go as well, as a complete load needs, because Preenche_Grid only
// appends. With false the rows stay and just the headings and columns are set again, as the filter
// row does.
void FrmTelaMonitoramento::montaGrid(bool vLimpaTudo)
{
    if (vLimpaTudo)
        modeloGrade->limpa();
    const bool col = cfg.vColetorAtivo;
    QStringList cab(kColunas, QString());
    cab[0] = "x";
    cab[5] = "O.S";
    cab[6] = u("Endereço");
    cab[7] = u("Serviço");
    cab[8] = "Data";
    cab[9] = "Prazo p/ exec.";
    cab[10] = "Atraso";
    cab[11] = "Requerimento";
    cab[12] = u("Observação");
    // Columns 17 to 19 have a heading and a width only in collector mode; their positions do not
    // shift otherwise.
    if (col) {
        cab[17] = "Arquivo";
        cab[18] = u("Referência");
        cab[19] = u("Equipe de execução");
    }
    modeloGrade->cabecalhos = cab;
    modeloGrade->usaMapa = cfg.vUsaMapa;
    GradeMonitOS_Clone->usaMapa = cfg.vUsaMapa;
    // The headings were replaced by plain assignment, so the view has to be told to redraw them.
    emit modeloGrade->headerDataChanged(Qt::Horizontal, 0, kColunas - 1);
    // Widths in twips by column; 0 hides the column while its data stays readable by index. The
    // map column 4 is shown only when the map is in use.
    const int larguras[kColunas] = {345,  345,  345,  345,  cfg.vUsaMapa ? 345 : 0, 1300, 4100, 4000,
                                    1700, 1650, 1650, 1600, 5000, 0, 0, 0, 0, col ? 1050 : 0, col ? 1200 : 0,
                                    col ? 4200 : 0, 0, 0, 0, 0};
    QFont fonte("Tahoma");
    GradeMonitOS->horizontalHeader()->setFont(fonte);
    for (int c = 0; c < kColunas; ++c) {
        GradeMonitOS->setColumnHidden(c, larguras[c] == 0);
        if (larguras[c] > 0)
            GradeMonitOS->setColumnWidth(c, px(larguras[c]));
    }
    GradeMonitOS->setRowHidden(0, true);
    // The scheduling grid is emptied with it; the collector grid gets its
    // columns from the collector exchange.
    bool limpaProg = true;
    MontaGridProg(limpaProg);
    // Also drops the count of selected orders that atualizaTitulo had added.
    setWindowTitle(u(kTitulo));
}

void FrmTelaMonitoramento::EncheList()
{
    db::Connection &req = *estado().Conexao_Requerimento;
    // The groups and sub-groups are those of the work-order printing.
    const ListasImpressaoOS listas = rq::EncheList(req, OperadorListasOS{false, cfg.vGrupoPorOperador, cfg.operador});
    // Clearing a list with selected items would emit a selection change, and so a reload, in the
    // middle of the refill.
    const QSignalBlocker b1(LstOrigem_OS), b2(LstSubOrigem_OS), b3(CmbGrupoOSBairro);
    LstOrigem_OS->clear();
    LstSubOrigem_OS->clear();
    // The code goes into the item's user data, from where filtro() reads it; the text is just for
    // display. The list owns the items.
    auto enche = [](QListWidget *l, const QVector<ItemListaOS> &itens) {
        for (const ItemListaOS &i : itens) {
            auto *item = new QListWidgetItem(i.texto, l);
            item->setData(Qt::UserRole, i.codigo);
        }
    };
    enche(LstOrigem_OS, listas.grupos);
    enche(LstSubOrigem_OS, listas.subgrupos);
    CmbGrupoOSBairro->clear();
    QString sql = "SELECT cod_grupoOSFiltro, descricao FROM " + tabReq(req, "GrupoImpressaoFiltro_OS") + " I";
    db::Binds b;
    // Restricts the list to groups that have at least one type and are linked to the operator. The
    // placeholder and its value are added together, so the statement and the binds agree in both
    // cases.
    if (cfg.vGrupoPorOperador) {
        sql += " WHERE EXISTS (SELECT 1 FROM " + tabReq(req, "GrupoImpressaoFiltro_OStipo") +
               " F WHERE F.cod_grupoOSFiltro = I.cod_grupoOSFiltro) AND EXISTS (SELECT 1 FROM " +
               tabReq(req, "GrupoImp_Operador") + " G WHERE G.cod_grupoOSBairro = I.cod_grupoOSFiltro AND "
               "G.identificador = ?)";
        b << cfg.operador;
    }
    for (const db::Row &r : req.query(sql + " ORDER BY cod_grupoOSFiltro", b))
        CmbGrupoOSBairro->addItem(ItemGrupoOS(int(r.integer("cod_grupoOSFiltro")), r.text("descricao")),
                                  int(r.integer("cod_grupoOSFiltro")));
    // The first item added becomes the current one, so the choice is cleared to open with no
    // group.
    CmbGrupoOSBairro->setCurrentIndex(-1);
}

void FrmTelaMonitoramento::Carrega_CombosFiltro()
{
    db::Connection &req = *estado().Conexao_Requerimento;
    const QSignalBlocker b1(CmbEquipeFiltro), b2(CmbTipoReq);
    CmbEquipeFiltro->clear();
    CmbTipoReq->clear();
    QString sqlEquipe = "SELECT DISTINCT e.cod_equipe, e.descricao FROM " + tabReq(req, "equipe") +
                        " e WHERE e.situacao = 'A'";
    // Types with emite_os "N" or "F" do not appear. A type marked "C" stays in the list while some
    // request of it is in one of the situations named here, so that those can still be filtered.
    QString sqlTipo = "SELECT t.cod_requerimento, t.descricao FROM " + tabReq(req, "tipo_requerimento") +
                      " t WHERE t.emite_os NOT IN ('N', 'F') AND NOT (COALESCE(t.situacao, '') = 'C' AND NOT EXISTS "
                      "(SELECT 1 FROM " + tabReq(req, "requerimento") +
                      " r WHERE r.tipo_requerimento = t.cod_requerimento AND r.situacao IN "
                      "(0, 1, 2, 3, 90, 91, 92, 95, 96)))";
    // One set of binds serves both statements: each has a single placeholder for the operator, or
    // none when there is no restriction.
    db::Binds b;
    if (cfg.vGrupoPorOperador) {
        const QString operador = " AND EXISTS (SELECT 1 FROM " + tabReq(req, "GrupoImp_Operador") + " g WHERE ";
        sqlEquipe += operador + "g.cod_equipe = e.cod_equipe AND g.identificador = ?)";
        sqlTipo += operador + "g.cod_requerimento = t.cod_requerimento AND g.identificador = ?)";
        b << cfg.operador;
    }
    for (const db::Row &r : req.query(sqlEquipe + " ORDER BY e.cod_equipe", b))
        CmbEquipeFiltro->addItem(zeros(r.integer("cod_equipe"), 3) + " - " + r.text("descricao").trimmed(),
                                 int(r.integer("cod_equipe")));
    // The padding pushes the code out of sight at the right of the list; the filter takes the code
    // from the item's data, not from this text.
    for (const db::Row &r : req.query(sqlTipo + " ORDER BY t.descricao, t.cod_requerimento", b))
        CmbTipoReq->addItem(r.text("descricao") + QString(100, ' ') + zeros(r.integer("cod_requerimento"), 3),
                            int(r.integer("cod_requerimento")));
    CmbEquipeFiltro->setCurrentIndex(-1);
    CmbTipoReq->setCurrentIndex(-1);
}

// A colour that is empty or unreadable falls back to the default for that state, one by one. The
// models hold a pointer to cfg.legenda, so the rows take the new colours the next time they are
// painted.
void FrmTelaMonitoramento::DefineCoresLegenda()
{
    const Legenda padrao = LegendaPadrao();
    for (int e = 0; e < kEstados; ++e) {
        const std::optional<qint64> cor = LeCor(leReq("CONTROLE", IndiceCor(EstadoLinha(e))));
        cfg.legenda[e] = cor ? *cor : padrao[e];
        QLabel *t = Text[kCaixas[e]];
        QPalette pal = t->palette();
        pal.setColor(QPalette::Window, CorVB(cfg.legenda[e]));
        t->setPalette(pal);
    }
    if (cfg.vColetorAtivo) {
        // The collector rows are selected in the awaiting-payment colour.
        QPalette pal = GradeMonitOS->palette();
        pal.setColor(QPalette::Highlight, CorVB(cfg.legenda[int(EstadoLinha::AguardandoPagto)]));
        GradeMonitOS->setPalette(pal);
    }
}

void FrmTelaMonitoramento::Ajusta_PainelAgendamento()
{
    // The width follows the content while the height is fixed, so a wider panel inside needs no
    // change here.
    FrameEquipe->setGeometry(px(2760), px(1110), FrameEquipe->sizeHint().width(), px(2415));
    PanelCalendario->setAutoFillBackground(true);
    QPalette pal = PanelCalendario->palette();
    pal.setColor(QPalette::Window, CorVB(0xF0F0F0));
    PanelCalendario->setPalette(pal);
    panelReaviso->hide();
}

// ---- loading ----

FiltroPainel FrmTelaMonitoramento::filtro() const
{
    // Takes a snapshot of the filter widgets, so the load works on fixed values even though events
    // are processed while it runs. Date validity is not judged here: an unreadable date arrives as
    // an invalid QDate.
    FiltroPainel f;
    bool ok = false;
    f.inicial = LeDataPeriodo(MskCalendarioDtinicial->text(), &ok);
    f.final = LeDataPeriodo(MskCalendarioDtfinal->text(), &ok);
    auto escolhidos = [](const QListWidget *l) {
        QList<int> codigos;
        for (int i = 0; i < l->count(); ++i)
            if (l->item(i)->isSelected())
                codigos << l->item(i)->data(Qt::UserRole).toInt();
        return codigos;
    };
    f.grupos = escolhidos(LstOrigem_OS);
    f.subgrupos = escolhidos(LstSubOrigem_OS);
    // The chosen neighbourhood group counts only while its box is ticked; otherwise the field
    // keeps its default.
    if (ChkPorGrupoBairro->isChecked())
        f.grupoBairro = codigoItem(CmbGrupoOSBairro);
    f.equipe = codigoItem(CmbEquipeFiltro);
    f.tipoReq = codigoItem(CmbTipoReq);
    f.somenteMonitoradas = OptSomenteOSmonitoradas->isChecked();
    f.agendadas = chkOSAgendadas->isChecked();
    f.prorrogadas = chkOSProrrogadas->isChecked();
    f.emExecucao = chkSomenteEmExecucao->isChecked();
    f.vistorias = chkSomenteVistorias->isChecked();
    f.ocultaIndeferidas = ChkOcultaIndeferidas->isChecked();
    f.ocultaApenasReq = ChkOcultaApenasReq->isChecked();
    return f;
}

void FrmTelaMonitoramento::mostraContadores()
{
    QLabel *rotulos[kEstados] = {lblAguardandoPagto, lblAguardandoGeracaoOS, lblOSliberadas, lblOsforadoprazo,
                                 lblOsIndeferida,    lblOSarquivo,           lblOSAgendada,  lblOSProrrogada};
    for (int e = 0; e < kEstados; ++e) {
        const int n = contadores.qtd[e];
        // A state with no rows shows "-" instead of 0.
        rotulos[e]->setText(u(kPrefixos[e]) + (n > 0 ? QString::number(n) : QString("-")));
    }
}

void FrmTelaMonitoramento::mostraTotal(bool final)
{
    const QLocale l;
    // After a complete load only the final count is shown. Otherwise the sum of the counters is
    // shown, followed during a complete load by the rows total, as in "12/480"; with no rows
    // counted the label is left as it was.
    if (final && vCargaCompleta)
        Paneltotal->setText("Total: " + (vTotalRegistros > 0 ? l.toString(vTotalRegistros) : QString("-")));
    else if (contadores.total() > 0)
        Paneltotal->setText("Total: " + l.toString(contadores.total()) +
                            (vCargaCompleta ? "/" + l.toString(vTotalRegistros) : QString()));
}

// Runs one load with the current filters. vCargaCompleta, set by the caller, decides whether it
// starts from zero or adds to what is there. A complete load expects montaGrid(true) to have
// emptied the grid, since the rows are appended. The widgets are disabled meanwhile and enabled
// again on success and failure alike.
void FrmTelaMonitoramento::Preenche_Grid()
{
    Ampulheta ampulheta;
    Tabela->setCurrentIndex(0);
    // Events are processed during the load, so a running timer could start a second one inside
    // this one.
    CarregaGrid->stop();
    {
        const QSignalBlocker b(ChkSelecionaTodoGrid);
        ChkSelecionaTodoGrid->setChecked(false);
    }
    // Every load starts unstopped, the incremental ones too.
    vParar = false;
    AtivarObjetos(false);
    const bool completa = vCargaCompleta;
    // Only a complete load resets the counters; the timer's loads add theirs to the earlier
    // figures.
    if (completa) {
        contadores = {};
        vTotalRegistros = 0;
        mostraContadores();
        Paneltotal->setText("Total: -");
    }
    // The loading code gets these two settings through a callback instead of values fixed when the
    // window opened. The deadline goes by work order only when the answer is exactly "O.S".
    cfg.leAjustesCarga = [](ConfigPainel &c) {
        c.controle8 = ehSim(leContas("CONTROLE", 8));
        c.prazoPorOS = leReq("CONTROLE", 25).trimmed() == "O.S";
    };
    const FiltroPainel f = filtro();
    ResultadoCarga res;
    Protecao p;
    int passos = 0;
    // res is assigned only when the load returns normally; after a failure ok is false and the
    // grid receives no rows. The qualified name is needed because this member hides the free
    // function.
    const bool ok = p([&] {
        res = painel::Preenche_Grid(*estado().Conexao_Requerimento, cfg, f, completa, vUltNumRequerimento, relogio(),
                                    [&](const ResultadoCarga &parcial) {
                                        // The label is refreshed on every 50th call, so a load
                                        // with 49 calls shows no progress. processEvents lets the
                                        // click on "Parar" through; vParar itself is tested on
                                        // each call, and a false answer asks the load to stop.
                                        if (++passos % 50 == 0) {
                                            vTotalRegistros = parcial.requerimentosLidos;
                                            Paneltotal->setText("Total: " + QLocale().toString(int(parcial.linhas.size())) +
                                                                (completa ? "/" + QLocale().toString(vTotalRegistros) : QString()));
                                            QApplication::processEvents();
                                        }
                                        return !vParar;
                                    });
    });
    if (ok) {
        // Taking the larger value keeps the mark from going back when a load returns a lower
        // number. It is handed to the next load.
        vUltNumRequerimento = std::max(vUltNumRequerimento, res.vUltNumRequerimento);
        // The counting must come before acrescenta, which takes the rows out of res.
        for (const LinhaPainel &l : res.linhas)
            contadores.soma(l.estado);
        modeloGrade->acrescenta(std::move(res.linhas));
        mostraContadores();
        // Counts the whole grid again, earlier loads included. Column 6, the address, tells a real
        // row from the empty one a grid without data keeps.
        vTotalRegistros = 0;
        for (int r = kPrimeiraLinha; r < modeloGrade->rowCount(); ++r)
            if (!modeloGrade->celula(r, 6).isEmpty())
                ++vTotalRegistros;
        mostraTotal(true);
        // The snapshot that the filter row restores from. It is taken before ordenaGrade, so it
        // keeps the order of the load.
        ClonaGrid(*modeloGrade, *GradeMonitOS_Clone);
    } else {
        vFalhaProcesso = true;
    }
    // The timer starts only now, so the 15 seconds run from the end of one load to the start of
    // the next.
    if (ChkAtualizacaoAutomatica->isChecked())
        CarregaGrid->start();
    else
        CarregaGrid->stop();
    AtivarObjetos(true);
    if (ok)
        ordenaGrade();
}

// Turns the panel's controls off for a load and on again after it. "Parar" appears only during a
// complete load; a timer load leaves it hidden.
void FrmTelaMonitoramento::AtivarObjetos(bool ativa)
{
    if (vCarregandoTela)
        return;
    for (QWidget *w : std::initializer_list<QWidget *>{
             OptTodasOS, OptSomenteOSmonitoradas, GradeMonitOS, GridEquipeOS, CmdAtualizar, ChkAtualizacaoAutomatica,
             ChkPorGrupoBairro, LstOrigem_OS, LstSubOrigem_OS, CmbGrupoOSBairro, ChkSelecionaTodoGrid,
             ChkOcultaIndeferidas, chkSomenteVistorias, chkGoogleMaps, chkOSAgendadas, chkOSProrrogadas,
             chkSomenteEmExecucao, CmbEquipeFiltro, CmbTipoReq, OptOrdenaPorData, OptOrdenaEndereco,
             OptOrdenaNatureza, OptOrdenaBairro, OptOrdenaNumOS, OptOrdenaSituacao, CmdGeraOS, cmdProgramarOS,
             CmdImprimeOS, cmdCancelarOS})
        w->setEnabled(ativa);
    cmdCancelarOS->setVisible(ativa);
    if (vCargaCompleta) {
        if (!ativa) {
            CmdParar->setFixedWidth(px(3255));
            CmdParar->show();
            vParar = false;
        } else {
            CmdParar->hide();
            CmdParar->setFixedWidth(px(600));
            // vParar stays true after a complete load, which is why Preenche_Grid clears it before
            // each new one.
            vParar = true;
        }
    }
}

// The source comes first and the destination second. Loads copy the grid to the snapshot, the
// filter copies it back; swapping the arguments would overwrite the rows to be kept.
void FrmTelaMonitoramento::ClonaGrid(const ModeloPainel &origem, ModeloPainel &destino) { destino.copiaDe(origem); }

// Returns the position of the checked button, the same number the click handlers pass; 0, by
// request date, when none is checked.
int FrmTelaMonitoramento::opcaoOrdem() const
{
    const QRadioButton *ordens[] = {OptOrdenaPorData, OptOrdenaEndereco, OptOrdenaNatureza,
                                    OptOrdenaSituacao, OptOrdenaNumOS,    OptOrdenaBairro};
    for (int i = 0; i < 6; ++i)
        if (ordens[i]->isChecked())
            return i;
    return 0;
}

// Orders the rows in memory and moves the current cell to the ordering column, staying on the same
// row index and not on the same order.
void FrmTelaMonitoramento::ordenaGrade()
{
    const int coluna = ColunaOrdem(opcaoOrdem());
    modeloGrade->ordena(coluna);
    GradeMonitOS->setCurrentIndex(modeloGrade->index(GradeMonitOS->currentIndex().row(), coluna));
}

// ---- refresh, timers, closing ----

void FrmTelaMonitoramento::CmdAtualizar_Click()
{
    // Both tests are needed: a blank field is reported as valid with a null date, and an
    // impossible day as not valid.
    bool ok1 = false, ok2 = false;
    const QDate ini = LeDataPeriodo(MskCalendarioDtinicial->text(), &ok1);
    const QDate fim = LeDataPeriodo(MskCalendarioDtfinal->text(), &ok2);
    if (ini.isNull() || fim.isNull() || !ok1 || !ok2) {
        caixa::MsgBox("Informe a data inicial e final. Verifique...!", caixa::Informacao, "Controle de dados");
        return;
    }
    if (ini > fim) {
        caixa::MsgBox("Informe inicial MAIOR que a final. Verifique...!", caixa::Informacao, "Controle de dados");
        return;
    }
    // The grid is emptied first because Preenche_Grid appends; without it each refresh would
    // repeat the rows.
    montaGrid(true);
    vCargaCompleta = true;
    Preenche_Grid();
}

void FrmTelaMonitoramento::ChkAtualizacaoAutomatica_Click()
{
    if (vProcessando)
        return;
    // Starting the timer again restarts the 15 seconds, so the first automatic load comes a full
    // interval after the click.
    if (ChkAtualizacaoAutomatica->isChecked())
        CarregaGrid->start(15000);
    else
        CarregaGrid->stop();
}

// An incremental load: grid and counters are kept, and the last request number read goes to the
// load as its mark. The flag stays false until a handler for a complete load sets it again.
void FrmTelaMonitoramento::CarregaGrid_Timer()
{
    vCargaCompleta = false;
    Preenche_Grid();
}

void FrmTelaMonitoramento::hora_Timer() { PanelHora->setText(QTime::currentTime().toString("HH:mm:ss")); }

// Hands over the same flag that the progress callback in Preenche_Grid tests at each step.
void FrmTelaMonitoramento::CmdParar_Click() { coletor::CmdParar_Click(vParar); }

void FrmTelaMonitoramento::cmdSair_Click() { close(); }

void FrmTelaMonitoramento::Fecha_Tab()
{
    // Every statement of the window runs and ends inside its own call:
    // nothing stays open to release.
}

// Called from closeEvent and from the destructor, so the flag makes the second call do nothing. It
// is set before the rest, which also covers a call that comes back here while the map windows are
// being closed.
void FrmTelaMonitoramento::descarrega()
{
    if (descarregada_)
        return;
    descarregada_ = true;
    removeLiberacao("FrmTelaAtendimento");
    if (CarregaGrid)
        CarregaGrid->stop();
    if (hora)
        hora->stop();
    Fecha_Tab();
    // Other windows are closed only when their flag says they are open; the actions registered in
    // the constructor clear these flags.
    if (cfg.vUsaMapa) {
        if (vvTelaMapaAberto)
            executaAcao("FrmMapaPelvora.fecharTelaMapa");
        if (vvExibirPelvora)
            executaAcao("FrmExibePelvora.fecharJanela");
    }
    // Gives back the three work tables made in Form_Load; an empty name means there was none to
    // give back.
    if (!vTabelaTemporaria.isEmpty())
        Trata_TabelaTemp(false, false, vTabelaTemporaria);
    if (!vTabelaTemporariaCC2.isEmpty())
        Trata_TabelaTemp(true, false, vTabelaTemporariaCC2);
    if (!vTabelaTemporariaCC4.isEmpty())
        Trata_TabelaTemp(true, false, vTabelaTemporariaCC4);
}

void FrmTelaMonitoramento::closeEvent(QCloseEvent *ev)
{
    // Runs now, while the window is whole, instead of waiting for the later deletion.
    descarrega();
    // Closed is gone for the others, though Qt deletes it later.
    if (gPainel == this)
        gPainel = nullptr;
    QWidget::closeEvent(ev);
}

// ---- filters and ordering ----

void FrmTelaMonitoramento::recarregaCompleta()
{
    // The three steps of a complete load, in the order they need: empty the grid, mark the load as
    // complete, read.
    montaGrid(true);
    vCargaCompleta = true;
    Preenche_Grid();
}

// Shared by the list and combo filters. vProcessando stays set for the whole load, since events
// are processed in it and another choice would otherwise start a load inside this one.
void FrmTelaMonitoramento::filtroLista()
{
    if (vProcessando || vCarregandoTela)
        return;
    vProcessando = true;
    recarregaCompleta();
    vProcessando = false;
}

void FrmTelaMonitoramento::LstOrigem_OS_Click() { filtroLista(); }
void FrmTelaMonitoramento::LstSubOrigem_OS_Click() { filtroLista(); }
void FrmTelaMonitoramento::CmbTipoReq_Click() { filtroLista(); }
void FrmTelaMonitoramento::CmbEquipeFiltro_Click() { filtroLista(); }
void FrmTelaMonitoramento::CmbGrupoOSBairro_Click() { filtroLista(); }
void FrmTelaMonitoramento::ChkPorGrupoBairro_Click() { filtroLista(); }

// Only vCarregandoTela is tested here, as the button is disabled while a load runs.
void FrmTelaMonitoramento::OptSomenteOSmonitoradas_Click()
{
    if (!vCarregandoTela)
        recarregaCompleta();
}

void FrmTelaMonitoramento::OptTodasOS_Click()
{
    if (!vCarregandoTela)
        recarregaCompleta();
}

// Ticking a box unticks those given in desmarca; unticking it leaves them alone. Either way there
// is a single reload, made after vProcessando is released.
void FrmTelaMonitoramento::caixaSomente(QCheckBox *clicada, const QVector<QCheckBox *> &desmarca)
{
    if (vProcessando)
        return;
    vProcessando = true;
    if (clicada->isChecked())
        for (QCheckBox *c : desmarca)
            c->setChecked(false);
    vProcessando = false;
    recarregaCompleta();
}

void FrmTelaMonitoramento::chkOSAgendadas_Click()
{
    caixaSomente(chkOSAgendadas, {chkOSProrrogadas, chkSomenteEmExecucao});
}

void FrmTelaMonitoramento::chkOSProrrogadas_Click()
{
    caixaSomente(chkOSProrrogadas, {chkOSAgendadas, chkSomenteEmExecucao});
}

void FrmTelaMonitoramento::chkSomenteEmExecucao_Click()
{
    caixaSomente(chkSomenteEmExecucao, {chkOSAgendadas, chkOSProrrogadas});
}

// Clears the other three, but they do not name this box in their lists: ticking "agendada" after
// "Vistoria" leaves both on, while the reverse order leaves only "Vistoria".
void FrmTelaMonitoramento::chkSomenteVistorias_Click()
{
    caixaSomente(chkSomenteVistorias, {chkOSAgendadas, chkSomenteEmExecucao, chkOSProrrogadas});
}

// Changing the order needs no reading; the rows already in the grid are rearranged.
void FrmTelaMonitoramento::OptOrdena_Click(int opcao)
{
    if (vCarregandoTela)
        return;
    const int coluna = ColunaOrdem(opcao);
    modeloGrade->ordena(coluna);
    // Without a current cell the row is -1, which would give an invalid index; it is raised to 0.
    GradeMonitOS->setCurrentIndex(modeloGrade->index(std::max(GradeMonitOS->currentIndex().row(), 0), coluna));
}

// A blank date is accepted here and refused only by CmdAtualizar_Click. A day such as 31/02/2024
// is reported, cleared and given the focus back; once cleared, the field passes the next check.
bool FrmTelaMonitoramento::MskCalendario_LostFocus(QLineEdit *caixaData)
{
    bool valida = false;
    LeDataPeriodo(caixaData->text(), &valida);
    if (valida)
        return true;
    caixa::MsgBox(u("Data inválida...!"), caixa::Critico, "Controle de Dados");
    caixaData->clear();
    caixaData->setFocus();
    return false;
}

// ---- grid clicks, keys and marks ----

int FrmTelaMonitoramento::linhaAtual() const { return GradeMonitOS->currentIndex().row(); }

void FrmTelaMonitoramento::defineAtual(int linha, int coluna)
{
    GradeMonitOS->setCurrentIndex(modeloGrade->index(linha, coluna));
}

// Keeps the heading and filter rows, and indexes outside the grid, away from linhaDados. Scheduled
// and extended orders cannot be marked; the test is on the state, so changing the legend's colours
// does not affect it.
bool FrmTelaMonitoramento::podeMarcar(int linha) const
{
    if (linha < kPrimeiraLinha || linha >= modeloGrade->rowCount())
        return false;
    const EstadoLinha e = modeloGrade->linhaDados(linha).estado;
    return e != EstadoLinha::Agendada && e != EstadoLinha::Prorrogada;
}

// Only an exact "x" in column 0 counts as a mark, the same text written by MarcaDesmarcaLinha and
// the "select all" box.
int FrmTelaMonitoramento::contaMarcadas() const
{
    int n = 0;
    for (int r = kPrimeiraLinha; r < modeloGrade->rowCount(); ++r)
        n += modeloGrade->celula(r, 0) == "x" ? 1 : 0;
    return n;
}

// Rebuilds the title from its base each time, so counts do not pile up; with 0 the plain title
// returns.
void FrmTelaMonitoramento::atualizaTitulo(int marcadas, bool maiuscula)
{
    QString t = u(kTitulo);
    if (marcadas > 0)
        t += (maiuscula ? " - OS Selecionadas: " : " - OS selecionadas: ") + QString::number(marcadas);
    setWindowTitle(t);
}

void FrmTelaMonitoramento::MarcaDesmarcaLinha()
{
    const int r = linhaAtual();
    // A row that cannot be marked is left as it is, but the title is still counted again from the
    // grid.
    if (podeMarcar(r))
        modeloGrade->defineCelula(r, 0, modeloGrade->celula(r, 0).isEmpty() ? QString("x") : QString());
    atualizaTitulo(contaMarcadas());
}

// Works on the rows now in the grid, so with a filter applied the rows filtered out are not
// marked. Ticking skips those podeMarcar refuses; unticking clears the mark in every filled row,
// and n stays 0, which gives the plain title.
void FrmTelaMonitoramento::ChkSelecionaTodoGrid_Click()
{
    if (modeloGrade->rowCount() <= kPrimeiraLinha || vProcessando)
        return;
    vProcessando = true;
    // Holds back repainting until all marks are written; it must be turned on again before
    // leaving.
    GradeMonitOS->setUpdatesEnabled(false);
    int n = 0;
    const bool marca = ChkSelecionaTodoGrid->isChecked();
    for (int r = kPrimeiraLinha; r < modeloGrade->rowCount(); ++r) {
        // An empty row (the grid before its first load) is no row to mark.
        if (modeloGrade->celula(r, 6).isEmpty())
            continue;
        if (!marca) {
            modeloGrade->defineCelula(r, 0, QString());
        } else if (podeMarcar(r)) {
            modeloGrade->defineCelula(r, 0, "x");
            ++n;
        }
    }
    atualizaTitulo(n, true);
    GradeMonitOS->setUpdatesEnabled(true);
    vProcessando = false;
}

// The column decides the action: 0 marks the row, 1 opens the request, 2 prints the order, 3 opens
// its closing and 4 the map. Clicks above the first data row go to the filter row.
void FrmTelaMonitoramento::GradeMonitOS_Click()
{
    const int r = linhaAtual(), c = GradeMonitOS->currentIndex().column();
    if (r < kPrimeiraLinha) {
        FiltraGridOS();
        return;
    }
    const QString os = modeloGrade->celula(r, 5).trimmed();
    const QString req = modeloGrade->celula(r, 11).trimmed();
    const QString semOS = u("Esse serviço ainda não possui ORDEM DE SERVIÇO gerada!");
    if (c == 2) {
        if (os.isEmpty()) {
            caixa::MsgBox(semOS, caixa::Informacao, "Controle de dados");
        } else if (caixa::MsgBox("Deseja imprimir a O.S " + os + "?", caixa::SimNao, "Controle de dados") ==
                   caixa::Yes) {
            if (cfg.vUsaMapa &&
                caixa::MsgBox(u("Deseja exibir localização geográfica na impressão da O.S.: ") + os + "?",
                              caixa::SimNao, "Controle de Dados (Pelvora)") == caixa::Yes)
                vImprimeLocalizacao = true;
            // Kept in an optional so that it can be ended before a message box opens; otherwise it
            // would last until the end of the block.
            std::optional<Ampulheta> ampulheta(std::in_place);
            db::Connection &cr = *estado().Conexao_Requerimento;
            // The order number is read by position: "000123/2024-5" gives 123 and 2024.
            const qint32 numOS = os.left(6).toInt();
            const qint16 anoOS = qint16(os.mid(7, 4).toInt());
            // Of a number issued twice, the row's own request's order.
            const coletor::OrdemDoNumero ordem = OrdemDoPedido(cr, req, numOS, anoOS);
            // The row shows what the last load read; the order is looked up again before printing
            // in case it is no longer there.
            if (!cr.scalar("SELECT 1 FROM " + tabReq(cr, "OS") + " WHERE " + ordem.onde, ordem.chave).isValid()) {
                ampulheta.reset();
                caixa::MsgBox(u("O.S não encontrada, entre em contato com o suporte técnico!"), caixa::Critico,
                              u("Controle de impressão"));
            } else {
                const bool impressa = Imprime_UmaOS(req, true, numOS, anoOS);
                // Brings the snapshot in line with the grid after printing; otherwise the next
                // filter would restore the rows as they were before.
                ClonaGrid(*modeloGrade, *GradeMonitOS_Clone);
                ampulheta.reset();
                if (impressa)
                    caixa::MsgBox(u("Término da impressão"), caixa::Informacao, "Controle de dados");
            }
            // The answer about the location holds for this one order, so the flag is taken back
            // before another print.
            if (cfg.vUsaMapa)
                vImprimeLocalizacao = false;
        }
    } else if (c == 1 && !req.isEmpty()) {
        if (!executaAcaoValor("FrmRequerimentoConsulta", NumeroConsulta(req)))
            mostraStatus(u("Consulta de requerimentos: ainda não disponível nesta versão."));
    } else if (c == 3) {
        if (os.isEmpty()) {
            caixa::MsgBox(semOS, caixa::Informacao, "Controle de dados");
        } else if (caixa::MsgBox("Deseja baixar a O.S " + os + "?", caixa::SimNao, "Controle de dados") ==
                   caixa::Yes) {
            estado().vvBaixaChamadaExterna = true;
            if (!executaAcaoValor("FrmOS_Baixa", NumeroBaixa(os)))
                mostraStatus(u("Baixa de OS: ainda não disponível nesta versão."));
            else if (QWidget *baixa = janelaAberta("FrmOS_Baixa"))
                if (QWidget *data = baixa->findChild<QWidget *>("MskData_OS_Executado"))
                    data->setFocus();
        }
    } else if (c == 4 && !req.isEmpty()) {
        QApplication::processEvents();
        pnlStatusGeo->show();
        const qint32 numOS = os.isEmpty() ? 0 : os.left(6).toInt();
        const qint32 anoOS = os.isEmpty() ? 0 : os.mid(7, 4).toInt();
        // Set before the call and taken back when no map window answers; while it is true,
        // descarrega asks the map to close.
        vvTelaMapaAberto = true;
        if (parentWidget())
            parentWidget()->move(2, parentWidget()->y());
        // The width goes back to twips, the reverse of px(). The request is split by position:
        // "000123/052024-7" gives "123" and then "202405", the year ahead of the month. A row
        // without an order sends 0 for its number and year.
        const QStringList valores{QString::number(width() * 15), kNome, QString::number(req.left(6).toInt()),
                                  req.mid(9, 4) + req.mid(7, 2), QString::number(numOS), QString::number(anoOS),
                                  modeloGrade->celula(r, 7).trimmed()};
        if (!executaAcaoValores("FrmMapaPelvora", valores, this)) {
            vvTelaMapaAberto = false;
            mostraStatus(u("Mapa da OS: ainda não disponível nesta versão."));
        }
        QApplication::processEvents();
        pnlStatusGeo->hide();
    }
    // The address in column 6 must be filled, so that the empty row of a grid without data cannot
    // be marked.
    if (c == 0 && !modeloGrade->celula(r, 6).trimmed().isEmpty())
        MarcaDesmarcaLinha();
}

// True means the key has been used and eventFilter stops it there. A space on an empty or filter
// row returns false and reaches the table as usual.
bool FrmTelaMonitoramento::GradeMonitOS_KeyDown(int tecla)
{
    if (tecla == Qt::Key_F2) {
        cmdProgramarOS_Click();
        return true;
    }
    if (tecla == Qt::Key_Space) {
        const int r = linhaAtual();
        if (r >= kPrimeiraLinha && !modeloGrade->celula(r, 6).trimmed().isEmpty()) {
            MarcaDesmarcaLinha();
            return true;
        }
    }
    return false;
}

// Gathers the keys and focus changes of the watched widgets. The filter editors are dealt with
// first and leave early. Returning true swallows an event; focus events are passed on to the base
// class, because the widget still has to see them itself.
bool FrmTelaMonitoramento::eventFilter(QObject *alvo, QEvent *ev)
{
    if (alvo == txtPesquisa || alvo == txtPesquisaOS || alvo == cmbCombo) {
        const bool texto = alvo != cmbCombo;
        auto aplica = [&] {
            if (alvo == txtPesquisa)
                txtPesquisa_LostFocus();
            else if (alvo == txtPesquisaOS)
                txtPesquisaOS_LostFocus();
            else
                cmbCombo_LostFocus();
        };
        if (ev->type() == QEvent::FocusOut) {
            aplica();
        } else if (ev->type() == QEvent::KeyPress) {
            const int tecla = static_cast<QKeyEvent *>(ev)->key();
            // Escape applies the filter just as Enter does; it does not discard the edit. In the
            // list, Enter is left to the combo box, whose activated signal applies the choice.
            if (tecla == Qt::Key_Escape || (texto && (tecla == Qt::Key_Return || tecla == Qt::Key_Enter))) {
                aplica();
                return true;
            }
            if (!texto && tecla == Qt::Key_Delete) {
                // With no current item the text is empty, so applying it blanks the filter cell
                // and removes that column's filter.
                cmbCombo->setCurrentIndex(-1);
                aplica();
                return true;
            }
        }
        return QWidget::eventFilter(alvo, ev);
    }
    if (ev->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent *>(ev)->key();
        if (alvo == GradeMonitOS)
            return GradeMonitOS_KeyDown(tecla);
        if (alvo == ChkSelecionaTodoGrid && tecla == Qt::Key_F2) {
            cmdProgramarOS_Click();
            return true;
        }
    } else if (ev->type() == QEvent::KeyRelease && (alvo == CmbTipoReq || alvo == CmbEquipeFiltro)) {
        const int tecla = static_cast<QKeyEvent *>(ev)->key();
        if (tecla == Qt::Key_Delete || tecla == Qt::Key_Backspace) {
            auto *combo = static_cast<QComboBox *>(alvo);
            // setCurrentIndex does not emit activated, so the reload has to be asked for here.
            // With nothing chosen there is nothing to undo and no load is made.
            if (combo->currentIndex() >= 0) {
                combo->setCurrentIndex(-1);
                filtroLista();
            }
            return true;
        }
    } else if (alvo == mskDataAgendamento && ev->type() == QEvent::FocusIn) {
        mskDataAgendamento_GotFocus();
    } else if (alvo == mskDataAgendamento && ev->type() == QEvent::FocusOut) {
        mskDataAgendamento_LostFocus();
    } else if (ev->type() == QEvent::FocusOut && alvo == txtDiasReaviso) {
        txtDiasReaviso_LostFocus();
    } else if (ev->type() == QEvent::FocusOut && alvo == mskValidadeReaviso) {
        mskValidadeReaviso_LostFocus();
    } else if (ev->type() == QEvent::FocusOut &&
               (alvo == MskCalendarioDtinicial || alvo == MskCalendarioDtfinal)) {
        // The returned verdict is not needed here: the handler has already warned, cleared the
        // field and put the focus back.
        MskCalendario_LostFocus(static_cast<QLineEdit *>(alvo));
    }
    return QWidget::eventFilter(alvo, ev);
}

} // namespace rq::painel
