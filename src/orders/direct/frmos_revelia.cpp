/*
 * Builds and runs the window for service orders "à revelia": four tabs (request, order data,
 * budget, payment) and a column of buttons placed by hand. The constructor makes the widgets, then
 * wires signals, limits and leave rules; Form_Load later reads the settings, fills the lists and
 * blanks the fields, once per window. From then on eventFilter sees the children's events,
 * restarts the idle clock and hands a field that lost focus to SaiDoCampo, which runs its rule
 * from regrasSaida_. Limpar_Variaveis is the common way back to an empty screen, and Fecha_Tab
 * gives up the holds on the shown order. Form_Unload undoes what Form_Load set up, whether the
 * window is closed or destroyed.
 */
#include "orders/direct/frmos_revelia.h"
#include "requests/misc/frmrequerimentosdiversos.h"
#include "common/faltas.h"

#include "platform/db/reserva.h"

#include "common/autorizacao.h"
#include "common/caixa.h"
#include "common/camposfixos.h"
#include "common/controletelas.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/fila_remota.h"
#include "common/grade_pares.h"
#include "common/janelas.h"
#include "common/limites.h"
#include "common/mascaras.h"
#include "common/mensagens.h"
#include "common/regras.h"
#include "common/trabalho.h"
#include "common/utf8.h"
#include "common/validacao.h"
#include "orders/direct/revelia.h"
#include "orders/issue/impressao_os.h"
#include "requests/common/frmadicionar_valores.h"
#include "requests/common/valores.h"
#include "requests/connection/pedidoligacao.h"
#include "requests/misc/diversos.h"
#include "requests/misc/insercao.h"
#include "schema/esquema.h"
#include "search/frmlocalizar_usuario.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace rq {

namespace {

// One key for the kept window, its object name, the release callback and the free-address action.
// Registration and removal must use the same text, or the callback would outlive the window.
const char *kJanelaOR = "FrmOs_Revelia";
const char *kDadosOR = "Controle de Dados";
// Twips of the old screens, 15 to a pixel.
constexpr int kTwipsOR = 15;
// The values pop-up's caller number of this window.
constexpr int kValoresOR = 7;

// The arrows beside the number of instalments: each press is handed to
// the window, which keeps the number in TxtParcelas.
class SetasParcelasOR final : public QAbstractSpinBox {
public:
    SetasParcelasOR(QWidget *pai, std::function<void(int)> passo) : QAbstractSpinBox(pai), passo_(std::move(passo))
    {
        // Narrow on purpose: the number is shown in TxtParcelas, so little more than the arrows
        // needs room here.
        setMaximumWidth(24);
    }
    void stepBy(int steps) override
    {
        // Calling an empty std::function throws, so a widget made without a callback just ignores
        // the arrows.
        if (passo_)
            passo_(steps);
    }

protected:
    // Both arrows stay enabled because this widget holds no value and so knows no limit; whoever
    // receives the steps has to bound the number.
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }

private:
    std::function<void(int)> passo_;
};

// Puts a space where the apostrophe was, so the text keeps its length: "D'AVILA" becomes "D
// AVILA".
QString semApostrofoOR(const QString &t) { return Substitui_Texto(t, "'", " "); }

// Place of a button of the column, in twips.
void colocaOR(QWidget *w, int topoTwips)
{
    // Changes only the height and keeps x. The division drops fractions, so positions should be
    // multiples of 15 (465 gives 31 pixels) if topoTwips is to read the same number back.
    w->move(w->x(), topoTwips / kTwipsOR);
}

} // namespace

// These macros assign the member, name the widget after it and yield the pointer, all in one
// expression, so a widget can be created inside the call that places it. The object name is the
// member's own spelling; renaming a member renames the widget too.
#define OR_TXT(n, pai) (n = new QLineEdit(pai), n->setObjectName(#n), n)
#define OR_CMB(n, pai) (n = new QComboBox(pai), n->setObjectName(#n), n)
#define OR_LST(n, pai) (n = new QListWidget(pai), n->setObjectName(#n), n)
#define OR_BTN(n, t, pai) (n = new QPushButton(t, pai), n->setObjectName(#n), n)

FrmOs_Revelia *FrmOs_Revelia::instancia()
{
    return janelaMantida<FrmOs_Revelia>(kJanelaOR, [] { return new FrmOs_Revelia; });
}

// Gives null when no such window is open, since qobject_cast passes a null pointer through;
// callers must test the result.
FrmOs_Revelia *FrmOs_Revelia::aberta()
{
    return qobject_cast<FrmOs_Revelia *>(janelaAberta(kJanelaOR));
}

// Menu entry: sets the call-centre flags, loads the window if it is new, then shows it. Form_Load
// returns at once for a window already loaded, so fields being edited survive a second choice of
// the menu.
FrmOs_Revelia *FrmOs_Revelia::AbreMenu()
{
    // A first load empties the cursor stack in Limpar_Variaveis, and the restore further down then
    // does nothing. For a window already loaded that restore is the one that removes this wait
    // cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FrmOs_Revelia *j = instancia();
    j->vCallCenter = "N";
    j->vCallcenter_Concluido = false;
    j->Form_Load();
    mostraJanela(j);
    // Form_Activate: the pointer the menu entry set returns to normal.
    QApplication::restoreOverrideCursor();
    return j;
}

FrmOs_Revelia::FrmOs_Revelia()
{
    setObjectName(kJanelaOR);
    // Closing deletes the object, so pointers to this window must not be kept across a close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(u("OS à revelia"));
    // The clock is released from its smart pointer and given to the window as a child, which makes
    // Qt's parent the owner that deletes it.
    TimeOut = RelogioEdicao::novo().release();
    TimeOut->setParent(this);
    TimeOut->setObjectName("TimeOut");
    connect(TimeOut, &RelogioEdicao::esgotou, this, &FrmOs_Revelia::TimeOut_Timer);
    // The widgets must exist before liga, which connects them, sets their limits and installs the
    // event filter on the children found at that moment.
    monta();
    liga();
    // The administrator's release of a cancellation calls back here.
    registraLiberacao(kJanelaOR, [this](const QString &) { CancelarReq(); });
}

// Covers a window destroyed without being closed; after a normal close Form_Unload returns at
// once. The release callback captures this window, so it has to be removed before the object is
// gone.
FrmOs_Revelia::~FrmOs_Revelia()
{
    Form_Unload();
    removeLiberacao(kJanelaOR);
}

// Inverse of colocaOR: 31 pixels read back as 465. Form_Load compares and copies button places
// through it.
int FrmOs_Revelia::topoTwips(const QWidget *w)
{
    return w->y() * kTwipsOR;
}

void FrmOs_Revelia::monta()
{
    auto *raiz = new QHBoxLayout(this);
    tabela = new QTabWidget(this);
    tabela->setObjectName("tabela");
    raiz->addWidget(tabela, 1);
    const char *abas[] = {"Requerimento", "Dados da OS", "Orçamento", "Pagto"};
    QWidget *paginas[4];
    for (int i = 0; i < 4; ++i) {
        paginas[i] = new QWidget(tabela);
        paginas[i]->setObjectName(QString("tabela_%1").arg(i));
        tabela->addTab(paginas[i], u(abas[i]));
    }
    // Created before the pages, but attached to the street boxes only after the pages have built
    // them.
    logradouros_ = new ModeloEntradas(this);
    montaRequerimento(paginas[0]);
    montaDadosOS(paginas[1]);
    montaOrcamento(paginas[2]);
    montaPagamento(paginas[3]);
    auto *coluna = new QWidget(this);
    coluna->setObjectName("FaixaBotoes");
    coluna->setMinimumWidth(130);
    raiz->addWidget(coluna);
    montaBotoes(coluna);

    // A fixed-width font keeps text padded with spaces aligned from one line of a list to the
    // next.
    const QFont fixa = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The four boxes share one model, so an index means the same street in each of them, while
    // each box keeps its own selection. CmbEnd_requerente_LostFocus relies on this to copy a
    // street by index.
    for (QComboBox *c : {CmbEnd_requerente, Cmbend_servico, Cmbend_servico_lado_direito, Cmbend_servico_lado_esquerdo})
        c->setModel(logradouros_);
    for (QWidget *w : std::initializer_list<QWidget *>{CmbEnd_requerente, Cmbend_servico, Cmbend_servico_lado_direito,
                                                       Cmbend_servico_lado_esquerdo, LstServicos_e_Materiais})
        w->setFont(fixa);
    // Wide enough for a 95-character street line.
    resize(1100, 640);
}

// Fills the first tab in two grids: the request's head on top and the requester's data below.
// GradePares lays out label and field pairs; par returns the label, and quebra starts a new row.
QWidget *FrmOs_Revelia::montaRequerimento(QWidget *p)
{
    auto *v = new QVBoxLayout(p);
    auto *cabeca = new QWidget(p);
    GradePares c(cabeca);
    c.par(u("Número:"), OR_TXT(TxtNum_requerimento, cabeca));
    c.par(u("Tipo de OS:"), OR_CMB(CmbTipo_OS, cabeca));
    c.par(u("Ligação:"), OR_TXT(TxtCod_Ligacao, cabeca));
    c.par(u("Situação:"), OR_TXT(TxtSituacao, cabeca));
    c.par(u("Tempo de execução:"), OR_TXT(TxtTempoExecucao, cabeca));
    TxtTempoExecucao->setReadOnly(true);
    v->addWidget(cabeca);

    auto *corpo = new QWidget(p);
    GradePares g(corpo);
    g.par(u("Requerente:"), OR_TXT(TxtNome_requerente, corpo), 3);
    g.par(u("Endereço:"), OR_CMB(CmbEnd_requerente, corpo), 2);
    OR_BTN(cmdCadastraLogradouro_Req, QString(), corpo);
    cmdCadastraLogradouro_Req->setToolTip(u("Cadastrar logradouro"));
    // The street box takes two columns, which leaves column 3 of the same row for its button. The
    // button is added straight to the grid, so quebra must follow to move on to the next row.
    g.g->addWidget(cmdCadastraLogradouro_Req, g.linha, 3);
    g.quebra();
    g.par(u("Endereço:"), OR_LST(lstEndRequerente_Personalizado, corpo), 3);
    // The label is kept in a member because it is shown again together with the number box when
    // the normal address comes back in Limpar_Variaveis.
    Label_7 = g.par(u("Número:"), OR_TXT(MskEnd_num_requerente, corpo));
    Label_7->setObjectName("Label_7");
    g.par(u("Complemento:"), OR_TXT(Txtend_compl_requerente, corpo));
    g.par(u("RG:"), OR_TXT(TxtDoc_RG, corpo));
    g.par(u("CPF:"), OR_TXT(MskDoc_CIC, corpo));
    g.par(u("CNPJ:"), OR_TXT(MskDoc_CNPJ, corpo));
    g.par(u("Telefone:"), OR_TXT(mskTelefone, corpo));
    g.par(u("Celular:"), OR_TXT(mskCelRequerente, corpo));
    g.par(u("E-mail:"), OR_TXT(txtEmailRequerente, corpo));
    g.quebra();
    g.par(u("Serviço solicitado:"), OR_TXT(TxtNatureza, corpo), 3);
    g.par(u("Obs. conta:"), OR_TXT(txtObs_conta_usuario, corpo), 3);
    OR_TXT(txtArray_EndRequerente, corpo)->hide();
    lstEndRequerente_Personalizado->setMaximumHeight(60);
    v->addWidget(corpo);
    v->addStretch();
    return corpo;
}

void FrmOs_Revelia::montaDadosOS(QWidget *p)
{
    auto *v = new QVBoxLayout(p);
    auto *topo = new QWidget(p);
    GradePares t(topo);
    t.par(u("Cópias:"), OR_TXT(TxtCopias, topo));
    t.par(u("Data:"), OR_TXT(MskData_Requerimento, topo));
    t.par(u("Protocolo:"), OR_TXT(MskNum_Protocolo, topo));
    t.quebra();
    t.par(u("Obs. requerimento:"), OR_TXT(TxtobservacaoReq, topo), 3);
    t.par(u("Obs. OS:"), OR_TXT(txtObservacao, topo), 3);
    v->addWidget(topo);

    FrameLocalizacao = new QGroupBox(u(" Localização do serviço "), p);
    FrameLocalizacao->setObjectName("FrameLocalizacao");
    GradePares g(FrameLocalizacao);
    g.par(u("Endereço:"), OR_CMB(Cmbend_servico, FrameLocalizacao), 2);
    OR_BTN(cmdCadastraLogradouro_serv, QString(), FrameLocalizacao);
    g.g->addWidget(cmdCadastraLogradouro_serv, g.linha, 3);
    g.quebra();
    g.par(u("Endereço:"), OR_LST(lstEndServico_Personalizado, FrameLocalizacao), 3);
    lstEndServico_Personalizado->setMaximumHeight(60);
    Label_9 = g.par(u("Número:"), OR_TXT(Mskend_num_servico, FrameLocalizacao));
    Label_9->setObjectName("Label_9");
    g.par(u("Complemento:"), OR_TXT(Txtend_compl_servico, FrameLocalizacao));
    g.par(u("Lado direito:"), OR_CMB(Cmbend_servico_lado_direito, FrameLocalizacao), 2);
    OR_BTN(cmdCadastraLogradouro_direito_0, QString(), FrameLocalizacao);
    g.g->addWidget(cmdCadastraLogradouro_direito_0, g.linha, 3);
    g.quebra();
    g.par(u("Lado esquerdo:"), OR_CMB(Cmbend_servico_lado_esquerdo, FrameLocalizacao), 2);
    OR_BTN(cmdCadastraLogradouro_esquerdo_1, QString(), FrameLocalizacao);
    g.g->addWidget(cmdCadastraLogradouro_esquerdo_1, g.linha, 3);
    g.quebra();
    ChkMapaCadastral = new QCheckBox(u("Mapa cadastral"), FrameLocalizacao);
    ChkMapaCadastral->setObjectName("ChkMapaCadastral");
    g.par({}, ChkMapaCadastral);
    g.quebra();
    auto *mapa = new QWidget(FrameLocalizacao);
    auto *h = new QHBoxLayout(mapa);
    h->setContentsMargins(0, 0, 0, 0);
    // The loop runs over the addresses of the members, so the new boxes land in the members
    // themselves; with plain pointers it would fill copies only.
    for (QLineEdit **c : {&Txtquadrante_zona, &Msksub_quadrante_rota, &Msksetor, &Mskquadra, &Txtsub_quadra,
                          &MskLote, &Txtsub_lote, &MskUnidade, &MskSequencia}) {
        *c = new QLineEdit(mapa);
        h->addWidget(*c);
    }
    const char *nomes[] = {"Txtquadrante_zona", "Msksub_quadrante_rota", "Msksetor", "Mskquadra", "Txtsub_quadra",
                           "MskLote", "Txtsub_lote", "MskUnidade", "MskSequencia"};
    // The boxes, their names and their tooltips are matched by index, so the three arrays must
    // keep one order: index 4 is Txtsub_quadra, "Txtsub_quadra" and "Sub-quadra".
    QLineEdit *caixas[] = {Txtquadrante_zona, Msksub_quadrante_rota, Msksetor, Mskquadra, Txtsub_quadra,
                           MskLote, Txtsub_lote, MskUnidade, MskSequencia};
    // Each box of the map position says which part of it it holds.
    const char *partesMapa[] = {"Zona", "Roteiro", "Setor", "Quadra", "Sub-quadra", "Lote", "Sub-lote", "Unidade", "Sequência"};
    for (int i = 0; i < 9; ++i) {
        caixas[i]->setObjectName(nomes[i]);
        caixas[i]->setToolTip(u(partesMapa[i]));
    }
    g.par(u("Posição no mapa:"), mapa, 3);
    // These six parts start hidden; Form_Load shows them, and hides MskSequencia, when
    // Tipo_Rota_Leit is "2".
    for (QWidget *w : std::initializer_list<QWidget *>{Msksetor, Mskquadra, Txtsub_quadra, MskLote, Txtsub_lote,
                                                       MskUnidade})
        w->hide();
    OR_TXT(txtArray_EndServico, FrameLocalizacao)->hide();
    v->addWidget(FrameLocalizacao);
    v->addStretch();
}

void FrmOs_Revelia::montaOrcamento(QWidget *p)
{
    GradePares g(p);
    g.par({}, OR_LST(LstServicos_e_Materiais, p), 3);
    LstServicos_e_Materiais->setToolTip(u("Serviços e materiais do orçamento"));
    g.quebra();
    auto *botoes = new QWidget(p);
    auto *h = new QHBoxLayout(botoes);
    h->addWidget(OR_BTN(CmdAdicionar_Orcamento, u("Adicionar"), botoes));
    h->addWidget(OR_BTN(CmdRemover_orcamento, u("Remover"), botoes));
    g.par({}, botoes, 3);
    g.par(u("Valor:"), OR_TXT(TxtValor, p));
    g.par(u("Desconto (%):"), OR_TXT(Txtdesconto, p));
    g.par(u("Valor a pagar:"), OR_TXT(TxtValor_a_pagar, p));
    // The value and the amount to pay are shown here, not typed; of the three amounts only the
    // discount accepts input.
    TxtValor->setReadOnly(true);
    TxtValor_a_pagar->setReadOnly(true);
}

void FrmOs_Revelia::montaPagamento(QWidget *p)
{
    GradePares g(p);
    g.par(u("Cobrança:"), OR_CMB(CmbTipo_Cobranca, p), 3);
    g.par(u("Entrada:"), OR_TXT(TxtValorEntrada, p));
    OR_BTN(cmdPercentualEntrada, "%", p);
    cmdPercentualEntrada->setToolTip(u("Informar a entrada como percentual do valor a pagar"));
    g.par({}, cmdPercentualEntrada);
    g.par(u("Parcelas:"), OR_TXT(TxtParcelas, p));
    // One event may carry several steps, as Page Up does in a Qt spin box, so the handler runs
    // once per step: -3 calls SpbParcelas_DownClick three times, and each call sees the number the
    // one before left.
    SpbParcelas = new SetasParcelasOR(p, [this](int passos) {
        for (int i = 0; i < qAbs(passos); ++i)
            passos > 0 ? SpbParcelas_UpClick() : SpbParcelas_DownClick();
    });
    SpbParcelas->setObjectName("SpbParcelas");
    SpbParcelas->setToolTip("Uma parcela a mais ou a menos");
    g.par({}, SpbParcelas);
    g.par(u("Valor das parcelas:"), OR_TXT(TxtVr_parcelas, p));
    TxtVr_parcelas->setReadOnly(true);
    // The empty row after the last field takes the spare height, which keeps the fields together
    // at the top.
    g.g->setRowStretch(g.linha + 1, 1);
}

// The column has no layout, because Form_Load moves buttons to fixed heights and a layout would
// put them back. Buttons are 29 pixels high (435 / 15); with x 4 and width 122 they fit the
// column's 130 pixels.
void FrmOs_Revelia::montaBotoes(QWidget *faixa)
{
    OR_BTN(CmdLocalizarUsuario, u("L&oc. usuário"), faixa);
    OR_BTN(CmdDiversos, u("I&nserir"), faixa);
    OR_BTN(CmdConsulta, u("&Consulta"), faixa);
    OR_BTN(CmdLimparTela, u("Li&mpar tela"), faixa);
    OR_BTN(CmdLocalizar, u("&Localizar"), faixa);
    OR_BTN(CmdListagem, u("L&istagem"), faixa);
    OR_BTN(cmdCancelar, u("C&ancelar"), faixa);
    OR_BTN(CmdFinalizar, u("Sai&r"), faixa);
    OR_BTN(cmdFuncoesPelvora_0, u("GIS"), faixa);
    cmdFuncoesPelvora_0->setToolTip(u("Exibir visualização Pelvora"));
    // Reaches the buttons created so far, so a new button belongs above this loop, and needs a
    // place in posicionaBotoes or it stays at the top.
    for (QPushButton *b : faixa->findChildren<QPushButton *>())
        b->setGeometry(4, 0, 122, 435 / kTwipsOR);
    posicionaBotoes();
}

// The column as drawn, before the opening's rules move buttons.
void FrmOs_Revelia::posicionaBotoes()
{
    // Tops in twips. From 1905 down the step is 480, or 32 pixels for buttons 29 high, which
    // leaves a gap of 3.
    const std::pair<QPushButton *, int> topos[] = {
        {CmdLocalizarUsuario, 30}, {CmdDiversos, 465},  {CmdConsulta, 1905},         {CmdLimparTela, 2385},
        {CmdLocalizar, 2865},      {CmdListagem, 3345}, {cmdCancelar, 3825},         {CmdFinalizar, 4305},
        {cmdFuncoesPelvora_0, 4785}};
    for (const auto &[b, t] : topos)
        colocaOR(b, t);
}

void FrmOs_Revelia::liga()
{
    connect(CmdDiversos, &QPushButton::clicked, this, &FrmOs_Revelia::CmdDiversos_Click);
    connect(CmdLimparTela, &QPushButton::clicked, this, &FrmOs_Revelia::CmdLimparTela_Click);
    connect(CmdLocalizar, &QPushButton::clicked, this, &FrmOs_Revelia::CmdLocalizar_Click);
    connect(CmdListagem, &QPushButton::clicked, this, &FrmOs_Revelia::cmdListagem_Click);
    connect(cmdCancelar, &QPushButton::clicked, this, &FrmOs_Revelia::cmdCancelar_Click);
    // textChanged also fires when the code itself sets or clears the box, so loading or clearing
    // the connection runs this handler as typing does.
    connect(TxtCod_Ligacao, &QLineEdit::textChanged, this, &FrmOs_Revelia::TxtCod_Ligacao_Change);
    connect(CmdConsulta, &QPushButton::clicked, this, &FrmOs_Revelia::CmdConsulta_Click);
    connect(CmdFinalizar, &QPushButton::clicked, this, &FrmOs_Revelia::CmdFinalizar_Click);
    connect(CmdLocalizarUsuario, &QPushButton::clicked, this, &FrmOs_Revelia::CmdLocalizarUsuario_Click);
    connect(cmdFuncoesPelvora_0, &QPushButton::clicked, this, &FrmOs_Revelia::cmdFuncoesPelvora_Click);
    connect(cmdCadastraLogradouro_Req, &QPushButton::clicked, this, &FrmOs_Revelia::cmdCadastraLogradouro_Req_Click);
    connect(cmdCadastraLogradouro_serv, &QPushButton::clicked, this,
            &FrmOs_Revelia::cmdCadastraLogradouro_serv_Click);
    connect(cmdCadastraLogradouro_direito_0, &QPushButton::clicked, this,
            &FrmOs_Revelia::cmdCadastraLogradouro_direito_Click);
    connect(cmdCadastraLogradouro_esquerdo_1, &QPushButton::clicked, this,
            &FrmOs_Revelia::cmdCadastraLogradouro_esquerdo_Click);
    instalaRegras();
    ligaOrcamento();
    // Lengths of 11.104's table; PostgreSQL refuses a longer text.
    const std::pair<QLineEdit *, int> maximos[] = {
        {TxtNome_requerente, 50}, {TxtDoc_RG, 25},       {txtEmailRequerente, 256}, {Txtend_compl_requerente, 50},
        {Txtend_compl_servico, 50}, {TxtNatureza, 300}, {txtObservacao, 300},      {Txtquadrante_zona, 2},
        {Txtsub_quadra, 1},         {Txtsub_lote, 1}};
    // The limit also cuts text set by code. Both complement boxes take 50 characters, so copying
    // the requester's complement to the service address loses nothing.
    for (const auto &[c, n] : maximos)
        c->setMaxLength(n);
    // Boxes of a fixed layout; the window reads what was typed in them.
    const std::pair<QLineEdit *, const char *> mascaras[] = {
        {MskEnd_num_requerente, "#####"},   {Mskend_num_servico, "#####"}, {MskNum_Protocolo, "######"},
        {Msksub_quadrante_rota, "##"},      {Msksetor, "##"},              {Mskquadra, "##"},
        {MskLote, "##"},                    {MskUnidade, "####"},          {MskSequencia, "####"},
        {MskData_Requerimento, "##/##/####"}, {mskTelefone, "(##)####-####"}, {MskDoc_CIC, "###.###.###-##"},
        {MskDoc_CNPJ, kMascaraCNPJ}};
    for (const auto &[c, layout] : mascaras)
        PoeMascara(c, layout);
    // What the request's columns hold: PostgreSQL refuses more.
    using schema::Banco;
    limitaPelaColuna(mskCelRequerente, Banco::Requerim, "REQUERIMENTO", "telefone_celular_requerente", u("Celular"));
    limitaPelaColuna(TxtobservacaoReq, Banco::Requerim, "REQUERIMENTO", "observacaoReq", u("Obs. requerimento"));
    limitaPelaColuna(txtObs_conta_usuario, Banco::Requerim, "REQUERIMENTO", "Obs_conta_usuario", u("Obs. conta"));
    limitaValorBr(Txtdesconto, Banco::Requerim, "REQUERIMENTO", "desconto", u("Desconto"));
    limitaValorBr(TxtValorEntrada, Banco::Requerim, "Orcamento", "Valor_PrimeiraParc", u("Entrada"));
    limitaPelaColuna(TxtCod_Ligacao, Banco::Requerim, "REQUERIMENTO", "Cod_ligacao", u("Ligação"));
    // The request number as shown (000000.aaaamm-d).
    limitaTextoLivre(TxtNum_requerimento, 15);
    // The request's situation as the window names it.
    limitaTextoLivre(TxtSituacao, 50);
    limitaDigitos(TxtCopias, 3, u("Cópias"));
    // The custom addresses travel in these hidden boxes, filled by the window only.
    for (QLineEdit *c : {txtArray_EndRequerente, txtArray_EndServico})
        c->setReadOnly(true);
    // Placed after the widgets are built, since the filter reaches only the children that exist
    // now. A field added later would get neither its leave rule nor the idle clock restart.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    setMouseTracking(true);
}

// Prepares the window once: print table, lists, control row, empty fields, button places and
// options. The order matters: the control row supplies vRefMesAtual and nivel_integ_sist, and the
// button layout needs the latter.
void FrmOs_Revelia::Form_Load()
{
    if (carregada_)
        return;
    // Set before the work starts, so Form_Unload also cleans up after a load that stopped halfway.
    carregada_ = true;
    Estado &e = estado();
    // 2. The print work table: fresh, or a copy of the shared template.
    const QString modo = LeGrava_ControleTelas(false, e.Sistema_Requerimento, "CONTROLE", 28).trimmed();
    // Either way the name of the work table is kept, because Form_Unload needs it to dispose of
    // the table.
    vNomeTabelaTemp = modo == "SIM" ? Trata_TabelaTemp(false, true, {}) : Cria_TabelaTempCopia(true, true, 3, {});
    // 3.-4.
    Fecha_Tab();
    TimeOut->defineIntervalo(e.TimeOut_Telas);
    Enche_combo();
    // 5. The parameter row.
    revelia::ControleRevelia c;
    Protecao p;
    // If the read fails, c keeps its initial values and the load goes on with them.
    p([&] { c = revelia::LeControleRevelia(ConexaoContas()); });
    // Stays empty when there is no control row or no last closing date; with a row but no date the
    // clerk is told.
    vRefMesAtual.clear();
    if (c.existe && c.dataUltFech.isEmpty())
        caixa::MsgBox(ComOndeFechamento(u("Data do último fechamento não cadastrado. Verifique...!")), caixa::Critico, kDadosOR);
    else if (c.existe)
        p([&] { vRefMesAtual = revelia::RefMesAtual(c); });
    os_form_grande = c.osFormGrande;
    Tipo_Rota_Leit = c.tipoRotaLeit;
    nivel_integ_sist = c.nivelIntegSist;
    // Type "2" places a connection by quadrant, sub-quadrant, sector, block and lot; other types
    // use zone, route and sequence. The first two boxes serve both, so only their tooltips change.
    if (Tipo_Rota_Leit.trimmed() == "2") {
        for (QWidget *w : std::initializer_list<QWidget *>{Msksetor, Mskquadra, Txtsub_quadra, MskLote, Txtsub_lote,
                                                           MskUnidade})
            w->show();
        MskSequencia->hide();
        Txtquadrante_zona->setToolTip("Quadrante");
        Msksub_quadrante_rota->setToolTip("Sub-Quadrante");
    } else {
        Txtquadrante_zona->setToolTip("Zona");
        Msksub_quadrante_rota->setToolTip("Roteiro");
    }
    // 6.
    Limpar_Variaveis(0);
    // 7. Occurrence codes the print marks.
    p([&] {
        vOcorrViradaHidr = OcorrenciaMarcada(ConexaoContas(), "ViradaHidr");
        vOcorrHidrInvertido = OcorrenciaMarcada(ConexaoContas(), "hidrInvertido");
    });
    // 8. Button layout.
    colocaOR(CmdDiversos, 465);
    // With integration level 0 there is no customer search: its button is hidden and CmdDiversos
    // moves from 465 to 945, nearer the middle of the free space.
    CmdLocalizarUsuario->setVisible(nivel_integ_sist != 0);
    if (nivel_integ_sist == 0)
        colocaOR(CmdDiversos, 945);
    // An idle limit of 0 means no time-out, so the clock stops and CmdConsulta goes. Its place is
    // closed by shifting the others down.
    if (e.TimeOut_Telas == 0) {
        TimeOut->desliga();
        // Tells the two layouts apart by the place just set: 465 (search shown) goes to 1380, and
        // 945 (search hidden) goes to 1425.
        colocaOR(CmdDiversos, topoTwips(CmdDiversos) == 465 ? 1380 : 1425);
        // Each button takes the place of one that has not moved yet, so the order counts: the user
        // search goes to 2865, CmdLocalizar to 2385 and CmdLimparTela to 1905. Reversed, they
        // would pile up on one spot.
        colocaOR(CmdLocalizarUsuario, topoTwips(CmdLocalizar));
        colocaOR(CmdLocalizar, topoTwips(CmdLimparTela));
        colocaOR(CmdLimparTela, topoTwips(CmdConsulta));
        CmdConsulta->hide();
    }
    // 9.
    e.TelaAbertaOsRevelia = this;
    setWindowTitle(u("OS à revelia"));
    // 10.
    {
        // A failed read here leaves r with its initial values, and the two remote-request flags
        // then take those.
        Protecao remoto;
        reqremoto::ParametrosReqRemoto r;
        remoto([&] { r = reqremoto::CarregaParametrosReqRemoto(); });
        vUsaReqRemoto = r.vUsaReqRemoto;
        vImprimirOS_reqRemoto = r.vImprimirOS_reqRemoto;
    }
    // 11.
    vRecalculoLiberado = true;
    vExibindoOS = false;
    // 12.
    vEnviaSMS = LeControle("CONTROLE_SMSEMAIL", 1) == "S";
    vEnviaEmail = LeControle("CONTROLE_SMSEMAIL", 9) == "S";
    // 13. The GIS option.
    vImprimeMapa = vvExibirPelvora = vUsaMapa = false;
    cmdFuncoesPelvora_0->hide();
    larguraTwips_ = 9120;
    // The map option is off unless this setting says "SIM"; then the window is wider (9465 instead
    // of 9120 twips) and the GIS button appears.
    if (LeControle("CONTROLE", 196).trimmed() == "SIM") {
        larguraTwips_ = 9465;
        vUsaMapa = true;
        cmdFuncoesPelvora_0->show();
    }
    // 14. Copies.
    TxtCopias->setText("1");
    // Reads the number of copies that Form_Unload stored under the same screen name and item. When
    // nothing is stored, the "1" set above stays.
    const QString copias = LeGrava_ControleTelas(false, e.Sistema_Requerimento, "FRMOS_REVELIA", 1).trimmed();
    if (!copias.isEmpty())
        TxtCopias->setText(QString::number(fixo::ValorNumerico(copias)));
    // 15.
    vCopiaEndServico = LeGrava_ControleTelas(false, e.Sistema_Requerimento, "CONTROLE", 15).trimmed() == "SIM";
}

// Reloads the order types, the charging list's base state and the shared street model. Streets are
// limited to the operator's municipalities when RestringeMunicipio asks for it.
void FrmOs_Revelia::Enche_combo()
{
    Estado &e = estado();
    for (QComboBox *c : {CmbTipo_OS, CmbTipo_Cobranca})
        c->clear();
    logradouros_->clear();
    Protecao p;
    p([&] { CmbTipo_OS->addItems(revelia::TiposRevelia(ConexaoRequerimento())); });
    // One model for the four street boxes: 20,000 streets are built once.
    QVector<ligacao::Item> ruas;
    p([&] { ruas = ligacao::Logradouros(ConexaoContas(), e.RestringeMunicipio, e.MunicipiosOperador); });
    logradouros_->defineEntradas(std::move(ruas));
    // A Qt combo box may select an entry by itself when its list fills; -1 makes sure no street
    // looks chosen before the clerk picks one.
    for (QComboBox *c : {CmbEnd_requerente, Cmbend_servico, Cmbend_servico_lado_direito, Cmbend_servico_lado_esquerdo})
        c->setCurrentIndex(-1);
}

qint64 FrmOs_Revelia::CodigoLogradouro(const QComboBox *caixa)
{
    return FrmRequerimentosDiversos::CodigoLogradouro(caixa);
}

void FrmOs_Revelia::Fecha_Tab()
{
    // The shown order's holds go, and their pending changes with them.
    for (std::unique_ptr<db::Reserva> *r : {&reservaOS_, &reservaReq_}) {
        // The loop holds pointers to the members so that reset empties the members themselves. A
        // failure to release one hold does not keep the other from being released.
        if (!*r)
            continue;
        try {
            (*r)->libera();
        } catch (...) {
            // A lease left behind expires by itself.
        }
        r->reset();
    }
}

// True while the request's hold exists and is still active; reservaOS_ is not consulted.
bool FrmOs_Revelia::seguraOS() const { return reservaReq_ && reservaReq_->ativa(); }

// Stops first and starts afterwards, so (true, true) restarts the idle count from zero and (false,
// true) only stops it. An interval of 0 never starts the clock.
void FrmOs_Revelia::Liga_Desliga_Relogio(bool vLiga, bool vDesliga)
{
    if (vDesliga)
        TimeOut->desliga();
    if (vLiga && TimeOut->intervalo() > 0)
        TimeOut->liga();
}

// Empties the screen and gives up the holds. Type 0 is used while loading; above 0, as from the
// clear button and the time-out, it also clears the request number, returns CmdDiversos to
// inserting and goes back to the first tab.
void FrmOs_Revelia::Limpar_Variaveis(int vTipo)
{
    // 1.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    Fecha_Tab();
    // 2.
    vPodeAlterarReq = vPodeAlterarOrcamento = true;
    // Undoes the disabling done for a shown order or by CmdConsulta_Click; Habilita_Opcoes(0) at
    // the end then settles the payment controls from the two permissions just set.
    for (QWidget *w : std::initializer_list<QWidget *>{CmdAdicionar_Orcamento, CmdRemover_orcamento,
                                                       LstServicos_e_Materiais, CmbTipo_Cobranca, Txtdesconto,
                                                       TxtParcelas, SpbParcelas, CmbTipo_OS, cmdCancelar})
        w->setEnabled(true);
    // 3.
    if (vTipo > 0) {
        for (QLineEdit *c : {TxtNum_requerimento, TxtCod_Ligacao, TxtTempoExecucao})
            c->clear();
        CmdDiversos->setEnabled(true);
        CmdDiversos->setText("I&nserir");
        // In link mode the current tab and the focus are left where they are.
        if (!vModoLink) {
            tabela->setCurrentIndex(0);
            CmbTipo_OS->setFocus();
        }
        if (nivel_integ_sist > 0)
            CmdLocalizarUsuario->setEnabled(true);
    }
    // 4.
    CmbTipo_OS->setCurrentIndex(-1);
    TxtNatureza->clear();
    TxtNome_requerente->clear();
    // 5. Requester address.
    CmbEnd_requerente->setCurrentIndex(-1);
    for (QLineEdit *c : {MskEnd_num_requerente, Txtend_compl_requerente, mskTelefone, txtObs_conta_usuario,
                         mskCelRequerente, TxtDoc_RG, MskDoc_CIC, MskDoc_CNPJ, txtEmailRequerente})
        c->clear();
    // The normal address fields and the list of a custom address stand in for each other, so
    // bringing the fields back goes with emptying and hiding the list and its hidden box.
    for (QWidget *w :
         std::initializer_list<QWidget *>{CmbEnd_requerente, MskEnd_num_requerente, Txtend_compl_requerente, Label_7})
        w->show();
    lstEndRequerente_Personalizado->clear();
    lstEndRequerente_Personalizado->hide();
    txtArray_EndRequerente->clear();
    // 6. Service address.
    Cmbend_servico->setCurrentIndex(-1);
    Mskend_num_servico->clear();
    Txtend_compl_servico->clear();
    for (QWidget *w :
         std::initializer_list<QWidget *>{Cmbend_servico, Mskend_num_servico, Txtend_compl_servico, Label_9})
        w->show();
    lstEndServico_Personalizado->clear();
    lstEndServico_Personalizado->hide();
    txtArray_EndServico->clear();
    for (QComboBox *c : {Cmbend_servico_lado_direito, Cmbend_servico_lado_esquerdo}) {
        c->setEnabled(true);
        c->setCurrentIndex(-1);
    }
    for (QWidget *w : std::initializer_list<QWidget *>{cmdCadastraLogradouro_direito_0, cmdCadastraLogradouro_esquerdo_1})
        w->setEnabled(true);
    // 7. Map position.
    ChkMapaCadastral->setChecked(false);
    for (QLineEdit *c : {Txtquadrante_zona, Msksub_quadrante_rota, Msksetor, Mskquadra, Txtsub_quadra, MskLote,
                         Txtsub_lote, MskUnidade, MskSequencia})
        c->clear();
    // 8.
    txtObservacao->clear();
    TxtobservacaoReq->clear();
    // A blank screen proposes today's date, written as day, month and year with slashes to match
    // the box's mask.
    MskData_Requerimento->setText(QDate::currentDate().toString("dd/MM/yyyy"));
    MskNum_Protocolo->clear();
    TxtCod_Ligacao->clear();
    vCodLigRpt.clear();
    TxtSituacao->clear();
    // 9. Budget.
    LstServicos_e_Materiais->clear();
    for (QLineEdit *c : {TxtValor, TxtValor_a_pagar, Txtdesconto, TxtVr_parcelas})
        c->setText("0,00");
    TxtParcelas->setText("001");
    // 10. The charging list follows the last type chosen.
    {
        // Signals are blocked while the list is rebuilt; otherwise clearing and refilling would
        // run the charging handlers as if the clerk had chosen an item.
        const QSignalBlocker b(CmbTipo_Cobranca);
        CmbTipo_Cobranca->clear();
        CmbTipo_Cobranca->addItems(diversos::ItensCobrancaCarregado(emite_Conta, Informa_Contas_e_Consumo));
        CmbTipo_Cobranca->setCurrentIndex(0);
    }
    // 11.
    Habilita_Opcoes(0);
}

void FrmOs_Revelia::Habilita_Opcoes(int vTipo)
{
    if (vTipo == 0) {
        // Payment and budget controls need both permissions: a request that may change with a
        // budget that may not leaves them all disabled.
        const bool pode = vPodeAlterarReq && vPodeAlterarOrcamento;
        for (QWidget *w : std::initializer_list<QWidget *>{cmdPercentualEntrada, TxtValorEntrada,
                                                           CmdAdicionar_Orcamento, CmdRemover_orcamento,
                                                           LstServicos_e_Materiais, CmbTipo_Cobranca, Txtdesconto,
                                                           TxtParcelas, SpbParcelas})
            w->setEnabled(pode);
    } else if (vTipo == 1) {
        // A number the save draws is not typed.
        const bool sorteado = emite_protocolo == "S";
        // A drawn number is locked in three ways: no typing, no focus by Tab or click, and the
        // background of a button. Any other value of emite_protocolo turns the three back.
        MskNum_Protocolo->setReadOnly(sorteado);
        MskNum_Protocolo->setFocusPolicy(sorteado ? Qt::NoFocus : Qt::StrongFocus);
        MskNum_Protocolo->setBackgroundRole(sorteado ? QPalette::Button : QPalette::Base);
        MskNum_Protocolo->setAutoFillBackground(sorteado);
    }
}

// ---- buttons, time-out, closing ----

void FrmOs_Revelia::CmdLimparTela_Click()
{
    Limpar_Variaveis(1);
}

void FrmOs_Revelia::CmdConsulta_Click()
{
    // Leaves the data on the screen to be read: the holds go, the buttons that would change
    // something are disabled and the clock stops. Limpar_Variaveis(1) enables the buttons again.
    Fecha_Tab();
    for (QWidget *w : std::initializer_list<QWidget *>{CmdLocalizarUsuario, CmdDiversos, CmdAdicionar_Orcamento,
                                                       CmdRemover_orcamento})
        w->setEnabled(false);
    Liga_Desliga_Relogio(false, true);
    // Without this the next key or mouse move would start the clock again through eventFilter.
    vRelogioAtivo = false;
}

void FrmOs_Revelia::CmdFinalizar_Click()
{
    caixa::Beep();
    fecharTela();
}

void FrmOs_Revelia::fecharTela()
{
    // Inside an MDI area the frame has to be closed; closing only the inner widget would leave an
    // empty frame behind.
    if (QWidget *moldura = parentWidget(); moldura && moldura->inherits("QMdiSubWindow"))
        moldura->close();
    else
        close();
}

void FrmOs_Revelia::TimeOut_Timer()
{
    if (TimeOut->intervalo() < 1)
        return;
    caixa::Beep();
    // The order matters: CmdConsulta_Click disables buttons that Limpar_Variaveis(1) then enables,
    // so an expired screen ends empty, without holds and ready for a new order.
    CmdConsulta_Click();
    Limpar_Variaveis(1);
}

// Watches the children for activity, quotes, Delete and changes of focus. Only a refused quote is
// swallowed; other events go on to the widget as usual.
bool FrmOs_Revelia::eventFilter(QObject *obj, QEvent *ev)
{
    switch (ev->type()) {
    case QEvent::KeyPress: {
        if (vRelogioAtivo)
            Liga_Desliga_Relogio(true, true);
        // The apostrophe key types nothing in the boxes whose text goes
        // into SQL (the old screens took it back with a Backspace).
        const QString t = static_cast<QKeyEvent *>(ev)->text();
        // Both the single and the double quote are refused, and only in boxes that instalaRegras
        // marked with this property. Text that is pasted does not pass here.
        if ((t == "'" || t == "\"") && obj->property("semApostrofo").toBool())
            return true;
        break;
    }
    case QEvent::MouseMove:
        if (vRelogioAtivo)
            Liga_Desliga_Relogio(true, true);
        break;
    case QEvent::KeyRelease:
        // Delete in a street box clears the choice, which the list itself offers no entry for.
        if (static_cast<QKeyEvent *>(ev)->key() == Qt::Key_Delete)
            for (QComboBox *c : {CmbEnd_requerente, Cmbend_servico, Cmbend_servico_lado_direito,
                                 Cmbend_servico_lado_esquerdo})
                if (obj == c)
                    c->setCurrentIndex(-1);
        break;
    case QEvent::FocusIn:
        // The selection waits for the next turn of the event loop, because the click that brought
        // the focus would still place the cursor and undo it.
        if (obj == mskTelefone)
            QTimer::singleShot(0, mskTelefone, &QLineEdit::selectAll);
        else if (obj == mskCelRequerente) {
            // Typed as digits; shown again under the mask on leaving.
            mskCelRequerente->setText(Somente_Numeros(mskCelRequerente->text()));
            QTimer::singleShot(0, mskCelRequerente, &QLineEdit::selectAll);
        }
        break;
    case QEvent::FocusOut: {
        // Opening a menu or switching windows is not leaving the field, so no rule runs then. Nor
        // does one start while another is running, when its own message box takes the focus.
        const auto razao = static_cast<QFocusEvent *>(ev)->reason();
        if (razao == Qt::PopupFocusReason || razao == Qt::ActiveWindowFocusReason || emRegra_ ||
            !regrasSaida_.contains(obj))
            break;
        // After the focus change, so a rule that gives the focus back is
        // not undone by it.
        QPointer<QWidget> alvo = qobject_cast<QWidget *>(obj);
        // The guarded pointer becomes null if the field is deleted before the timer fires, and the
        // window as context cancels the call if the window itself goes.
        QTimer::singleShot(0, this, [this, alvo] {
            if (alvo)
                SaiDoCampo(alvo);
        });
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(obj, ev);
}

// Closing is not refused here: the clean-up runs and the event is accepted, even with changes on
// the screen.
void FrmOs_Revelia::closeEvent(QCloseEvent *e)
{
    Form_Unload();
    e->accept();
}

void FrmOs_Revelia::Form_Unload()
{
    // Reached from both closeEvent and the destructor, so fechada_ lets it work once; a window
    // that was never loaded has nothing to undo.
    if (fechada_ || !carregada_)
        return;
    fechada_ = true;
    Estado &e = estado();
    Fecha_Tab();
    BloqTempReqRemoto(false);
    // Cleared only if it still points to this window, so that another window registered since then
    // is not lost.
    if (e.TelaAbertaOsRevelia == this)
        e.TelaAbertaOsRevelia.clear();
    e.ComboLogradouroDestino.clear();
    // The map window may be in use by another window; it is closed only when this one was showing
    // it and no other is.
    if (vUsaMapa && vvExibirPelvora && !mapaDeOutraJanela())
        executaAcao("FrmExibePelvora.fecharJanela");
    vvExibirPelvora = false;
    Protecao p;
    p([&] {
        LeGrava_ControleTelas(true, e.Sistema_Requerimento, "FRMOS_REVELIA", 1, TxtCopias->text().trimmed());
    });
    // A table that cannot be dropped stays in the database.
    if (!vNomeTabelaTemp.isEmpty())
        Trata_TabelaTemp(false, false, vNomeTabelaTemp);
    // The values pop-up calls back into this window, so it is closed first and its caller entry is
    // then replaced by an empty one.
    FrmAdicionar_Valores::fechaDoChamador(kValoresOR);
    requests::registraChamadorValores(kValoresOR, {});
}

void FrmOs_Revelia::devolveFoco(QWidget *campo, int aba)
{
    // The tab comes first, since a field on a hidden page cannot show the focus. A negative aba
    // keeps the current tab.
    if (aba >= 0)
        tabela->setCurrentIndex(aba);
    campo->setFocus();
}

// ---- field rules ----

void FrmOs_Revelia::instalaRegras()
{
    // Rules are stored by widget and run by SaiDoCampo when the field loses focus. One field has
    // one rule: a second insert for the same widget replaces the first.
    auto regra = [this](QObject *w, std::function<void()> f) { regrasSaida_.insert(w, std::move(f)); };
    // Apostrophes removed, then upper case and trim as each box asks.
    auto ajusta = [](QLineEdit *c, bool tira, bool maiusculas, bool apara) {
        QString t = tira ? semApostrofoOR(c->text()) : c->text();
        if (maiusculas)
            t = t.toUpper();
        if (apara)
            t = t.trimmed();
        c->setText(t);
    };
    regra(TxtNome_requerente, [=, this] { ajusta(TxtNome_requerente, false, true, true); });
    for (QLineEdit *c : {TxtDoc_RG, TxtSituacao})
        regra(c, [=] { ajusta(c, true, false, false); });
    for (QLineEdit *c : {Txtend_compl_servico, Txtquadrante_zona})
        regra(c, [=] { ajusta(c, true, true, false); });
    for (QLineEdit *c : {txtObservacao, TxtobservacaoReq, Txtsub_quadra, Txtsub_lote})
        regra(c, [=] { ajusta(c, true, true, true); });
    // The requester's complement is copied to the service address without a question and whatever
    // vCopiaEndServico says, unlike the street and the number.
    regra(Txtend_compl_requerente, [=, this] {
        ajusta(Txtend_compl_requerente, true, true, false);
        Txtend_compl_servico->setText(Txtend_compl_requerente->text());
    });
    regra(TxtNatureza, [=, this] {
        ajusta(TxtNatureza, true, true, true);
        // Shortens the leading word: "VISTORIA DE RAMAL" becomes "VIST. DE RAMAL", with 8 being
        // the length of "VISTORIA". The result no longer begins with that word, so leaving the
        // field again changes nothing.
        if (TxtNatureza->text().startsWith("VISTORIA"))
            TxtNatureza->setText("VIST. " + TxtNatureza->text().mid(8).trimmed());
    });
    const std::pair<QLineEdit *, int> larguras[] = {{Msksub_quadrante_rota, 2}, {Msksetor, 2}, {Mskquadra, 2},
                                                    {MskLote, 2},               {MskUnidade, 4}, {MskSequencia, 4},
                                                    {MskNum_Protocolo, 6}};
    for (const auto &[c, n] : larguras)
        regra(c, [c = c, n = n] {
            // Pads a typed number with zeros to the box's width, so "7" becomes "07" in Mskquadra
            // and "45" becomes "000045" in the protocol. An empty box stays empty rather than
            // turning into zeros.
            if (const QString d = TextoDigitado(c); !d.isEmpty())
                c->setText(zeros(fixo::ValorNumerico(d), n));
        });
    regra(MskData_Requerimento, [this] { regraData(); });
    regra(MskEnd_num_requerente, [this] { copiaNumero(); });
    regra(mskTelefone, [this] {
        // The mask takes ten digits: none means no telephone and is accepted, while one to nine is
        // an unfinished number and gets the focus back.
        const int n = int(TextoDigitado(mskTelefone).size());
        if (n > 0 && n < 10) {
            caixa::MsgBox(u("Número de telefone do requerente inválido. Verifique...!"), caixa::Exclamacao,
                          "Controle de dados");
            devolveFoco(mskTelefone, 0);
        }
    });
    regra(mskCelRequerente, [this] { regraCelular(); });
    regra(txtEmailRequerente, [this] { regraEmail(); });
    regra(MskDoc_CIC, [this] { Valida_CPF(MskDoc_CIC); });
    regra(MskDoc_CNPJ, [this] { Valida_CNPJ(MskDoc_CNPJ); });
    regra(CmbEnd_requerente, [this] { CmbEnd_requerente_LostFocus(); });
    regra(Cmbend_servico, [this] { Cmbend_servico_LostFocus(); });
    regra(Mskend_num_servico, [this] { Mskend_num_servico_LostFocus(); });
    regra(CmbTipo_OS, [this] { CmbTipo_OS_LostFocus(); });
    regra(TxtParcelas, [this] { TxtParcelas_LostFocus(); });
    regra(TxtValorEntrada, [this] { TxtValorEntrada_LostFocus(); });
    regra(Txtdesconto, [this] { Txtdesconto_LostFocus(); });
    // Marks the boxes in which eventFilter swallows the quote keys.
    for (QLineEdit *c : {TxtNome_requerente, TxtDoc_RG, txtEmailRequerente, Txtend_compl_requerente,
                         Txtend_compl_servico, TxtNatureza, txtObservacao, TxtobservacaoReq, Txtquadrante_zona,
                         Txtsub_quadra, Txtsub_lote, TxtSituacao})
        c->setProperty("semApostrofo", true);
}

void FrmOs_Revelia::SaiDoCampo(QWidget *campo)
{
    const auto it = regrasSaida_.constFind(campo);
    if (it == regrasSaida_.constEnd() || emRegra_)
        return;
    // Held while the rule runs: its message boxes and the focus it gives back would otherwise set
    // off the rules of other fields, one message on top of another.
    emRegra_ = true;
    Protecao p;
    ProtegeRecusa(p, *it, caixa::Critico, kDadosOR);
    emRegra_ = false;
}

void FrmOs_Revelia::regraData()
{
    const QString digitada = TextoDigitado(MskData_Requerimento);
    if (digitada.isEmpty()) {
        caixa::MsgBox(u("A data da OS à revelia não pode estar vazia. Verifique...!"), caixa::Informacao, kDadosOR);
        devolveFoco(MskData_Requerimento);
        return;
    }
    // Missing digits are filled with zeros on the right for the check only: "0105202" is tested as
    // "01052020", while the box keeps what was typed.
    const QString d = digitada.leftJustified(8, '0');
    if (!ligacao::DataDigitada(d).isValid()) {
        caixa::MsgBox(u("Data inválida. Verifique...!"), caixa::Informacao, kDadosOR);
        MskData_Requerimento->clear();
        devolveFoco(MskData_Requerimento);
    }
}

void FrmOs_Revelia::regraCelular()
{
    const QString d = Somente_Numeros(mskCelRequerente->text());
    if (d.isEmpty())
        return;
    if (d.size() == 10 || d.size() == 11) {
        // The area code takes two digits and the end four, so the middle is the size less 6:
        // "11987654321" gives 5 and "(11)98765-4321", while ten digits give 4.
        const int meio = int(d.size()) - 6;
        mskCelRequerente->setText("(" + d.left(2) + ")" + d.mid(2, meio) + "-" + d.mid(2 + meio));
        return;
    }
    caixa::MsgBox(u("Número de telefone celular do usuário inválido. Verifique...!"), caixa::Exclamacao,
                  "Controle de dados");
    devolveFoco(mskCelRequerente, 0);
}

// Checks the address and has it typed a second time. This happens on each exit from a filled box,
// even when the text has not changed.
void FrmOs_Revelia::regraEmail()
{
    const QString email = txtEmailRequerente->text().trimmed();
    if (!email.isEmpty()) {
        // Validation gets a copy, so the confirmation below is compared with the text as typed.
        QString copia = email;
        if (!Valida_Email(copia)) {
            caixa::MsgBox(u("Email inválido! Verifique..."), caixa::Critico, kDadosOR);
            devolveFoco(txtEmailRequerente, 0);
            return;
        }
        // Asks until both texts match exactly, capitals included. An empty or cancelled answer
        // ends the loop and returns the focus, leaving the address in the box.
        for (;;) {
            caixa::Beep();
            const QString outra =
                caixa::InputBox(u("Digite o email novamente: "), u("Confirmação de email")).trimmed();
            if (outra.isEmpty()) {
                devolveFoco(txtEmailRequerente, 0);
                return;
            }
            if (outra == email)
                break;
            caixa::Beep();
            caixa::MsgBox(u("Atenção!") + "\n" + u("Confirmação de email não confere. Verifique!"), caixa::Critico,
                          kDadosOR);
        }
    }
    txtEmailRequerente->setText(semApostrofoOR(txtEmailRequerente->text()));
}

// Copies the requester's number to the service address when the setting asks for it. Equal numbers
// pass in silence, an empty service number is filled without a question, and a different one is
// replaced only after a yes.
void FrmOs_Revelia::copiaNumero()
{
    if (!vCopiaEndServico)
        return;
    const QString servico = TextoDigitado(Mskend_num_servico);
    if (servico == TextoDigitado(MskEnd_num_requerente))
        return;
    if (!servico.isEmpty() &&
        caixa::MsgBox(u("Número do endereço de serviço já preenchido.") + "\n" +
                          u("Deseja alterá-lo para a novo número digitado?"),
                      caixa::SimNao, kDadosOR) != caixa::Yes)
        return;
    Mskend_num_servico->setText(MskEnd_num_requerente->text());
}

void FrmOs_Revelia::CmbEnd_requerente_LostFocus()
{
    // Works as copiaNumero does, but for the street; names are compared without regard to case,
    // and the copy goes by index.
    if (!vCopiaEndServico)
        return;
    const QString servico = Cmbend_servico->currentText().trimmed();
    if (!servico.isEmpty()) {
        if (servico.toUpper() == CmbEnd_requerente->currentText().trimmed().toUpper())
            return;
        if (caixa::MsgBox(u("Endereço de serviço já preenchido.") + "\n" + u("Deseja alterá-lo para a nova seleção?"),
                          caixa::SimNao, kDadosOR) != caixa::Yes)
            return;
    }
    // The four boxes list the same streets in the same order.
    Cmbend_servico->setCurrentIndex(CmbEnd_requerente->currentIndex());
}

// ---- customer, streets, addresses ----

QString FrmOs_Revelia::Busca_Logradouro(qint64 vCod_logradouro, int vCombo)
{
    // Has two uses: vCombo 5 returns the street's line and touches no box, while 1 to 4 select the
    // street in a box and return empty text. An empty result therefore does not tell a failure
    // from a successful selection.
    std::optional<QString> linha;
    Protecao p;
    if (!p([&] { linha = diversos::LinhaLogradouroDe(ConexaoContas(), vCod_logradouro); }) || !linha)
        return {};
    if (vCombo == 5)
        return *linha;
    if (vCombo < 1 || vCombo > 4)
        return {};
    QComboBox *caixas[] = {CmbEnd_requerente, Cmbend_servico, Cmbend_servico_lado_direito,
                           Cmbend_servico_lado_esquerdo};
    // The code counts from 1, so 2 picks index 1, the service address.
    QComboBox *c = caixas[vCombo - 1];
    int i = c->findText(*linha);
    if (i < 0) {
        // A street outside the operator's list joins the lists so it can be
        // shown.
        logradouros_->acrescenta({*linha, vCod_logradouro});
        i = c->findText(*linha);
    }
    c->setCurrentIndex(i);
    return {};
}

QString FrmOs_Revelia::Busca_ReqVizinho(int tipo, qint64 rua, const QString &numero, int intervalo)
{
    // Without a house number there is nothing to compare neighbours by, so no query is made.
    if (numero.isEmpty())
        return {};
    return diversos::Busca_ReqVizinho(ConexaoRequerimento(), tipo, rua, numero, intervalo, vRefMesAtual);
}

void FrmOs_Revelia::CmdLocalizarUsuario_Click()
{
    // Cleared before the search so that the code of an earlier customer does not stay behind.
    vCodLigRpt.clear();
    frmlocalizar_Usuario::instancia()->Abre("FrmOS_Revelia");
}

void FrmOs_Revelia::novoLogradouro(QComboBox *destino)
{
    // The destination box is recorded before the registration action starts, and withdrawn if the
    // action does not exist, so no later registration finds a box nobody asked for. Form_Unload
    // clears it as well.
    estado().ComboLogradouroDestino = destino;
    if (!executaAcao("mnucadlogradouro")) {
        estado().ComboLogradouroDestino.clear();
        mostraStatus(u("Esta opção ainda não está disponível: ") + destino->objectName());
    }
}

// With no custom address shown, a yes to the question leads to registering a street and a no to
// the free-address screen. Once a custom address is shown the question is skipped, so the button
// edits that address.
void FrmOs_Revelia::enderecoLivre(bool requerente)
{
    QListWidget *lista = requerente ? lstEndRequerente_Personalizado : lstEndServico_Personalizado;
    // Both buttons ask the requester's question, as the clerks know it.
    if (lista->isHidden() && caixa::MsgBox(u("O endereço do requerente pertence ao município?"), caixa::SimNao,
                                           "Controle de dados") == caixa::Yes) {
        novoLogradouro(requerente ? CmbEnd_requerente : Cmbend_servico);
        return;
    }
    // The second argument tells which address comes back: "2" for the requester, "1" for the
    // service.
    if (!executaAcaoValores("frmCadEnderecoCorresp", {kJanelaOR, requerente ? "2" : "1"}, this))
        mostraStatus(u("Esta opção ainda não está disponível: frmCadEnderecoCorresp"));
}

void FrmOs_Revelia::cmdCadastraLogradouro_Req_Click() { enderecoLivre(true); }
void FrmOs_Revelia::cmdCadastraLogradouro_serv_Click() { enderecoLivre(false); }
// The streets at the two sides have no custom form, so these buttons go straight to street
// registration without the question.
void FrmOs_Revelia::cmdCadastraLogradouro_direito_Click() { novoLogradouro(Cmbend_servico_lado_direito); }
void FrmOs_Revelia::cmdCadastraLogradouro_esquerdo_Click() { novoLogradouro(Cmbend_servico_lado_esquerdo); }

} // namespace rq
