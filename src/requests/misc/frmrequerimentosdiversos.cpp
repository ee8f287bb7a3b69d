/*
 * Runs the screen on which miscellaneous requests are typed, shown and prepared for saving.
 * Construction builds the tabs and then connects them; Form_Load reads the control settings once
 * and ends in the same reset that the clear button uses. Choosing a type sets the switches that
 * decide which boxes, tabs and charging entries apply, and loads its default budget. Budget
 * changes pass through AjustaExibe_Orcamento, which alters the budget held in memory, redraws the
 * list from it and has the instalments computed again. Checks on single boxes run shortly after
 * the focus has left them, from a table of rules. At the end DadosGravacao copies the boxes,
 * switches and budget lines into one record per requested service.
 */
#include "requests/misc/frmrequerimentosdiversos.h"
#include "common/faltas.h"

#include "common/autorizacao.h"
#include "common/caixa.h"
#include "common/camposfixos.h"
#include "common/consultas.h"
#include "common/avisos.h"
#include "common/chavestipo.h"
#include "common/controletelas.h"
#include "common/enderecos.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/grade_pares.h"
#include "common/janelas.h"
#include "common/limites.h"
#include "common/validacao.h"
#include "search/frmlocalizar_requerente.h"
#include "search/frmlocalizar_usuario.h"
#include "common/mensagens.h"
#include "common/regras.h"
#include "common/trabalho.h"
#include "common/utf8.h"
#include "consult/anexos.h"
#include "requests/common/entrada.h"
#include "requests/common/larguras.h"
#include "requests/common/precos.h"
#include "requests/common/valores.h"
#include "requests/connection/pedidoligacao.h"
#include "platform/db/reserva.h"
#include "schema/esquema.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace rq {

namespace {

const char *kJanelaRD = "FrmRequerimentosDiversos";
const char *kDadosRD = "Controle de Dados";

QString textoCaptionRD(bool callCenter)
{
    return callCenter ? u("CALL CENTER - Requerimentos diversos") : u("Requerimentos diversos");
}

// The arrows beside the number of instalments: each arrow runs its handler.
class SetasParcelasRD final : public QAbstractSpinBox {
public:
    std::function<void()> sobe, desce;
    explicit SetasParcelasRD(QWidget *pai) : QAbstractSpinBox(pai) { setMaximumWidth(24); }
    // Just the direction counts: a Page Up, which asks for ten steps, still runs the handler once.
    // The number itself lives in TxtParcelas, not in this widget.
    void stepBy(int passos) override
    {
        if (passos > 0 && sobe)
            sobe();
        else if (passos < 0 && desce)
            desce();
    }

protected:
    // This widget holds no value from which a limit could be told, so both arrows stay enabled and
    // the handlers decide where counting stops.
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }
};

// The order matters: index 0 is "SIM" and index 1 is "NÃO", and other methods choose entries by
// these indexes.
const QStringList &simNaoRD()
{
    static const QStringList l{"SIM", u("NÃO")};
    return l;
}

// A text that is not in the list gives index -1, which leaves the box without a choice.
void selecionaTextoRD(QComboBox *c, const QString &texto)
{
    c->setCurrentIndex(c->findText(texto));
}

} // namespace

// These macros create the control, store it in the member and name it after that member, and their
// value is the new pointer, so they can stand inside a layout call. The object name follows the
// member's spelling; renaming a member changes it too.
#define RD_TXT(n) (n = new QLineEdit(this), n->setObjectName(#n), n)
#define RD_CMB(n) (n = new QComboBox(this), n->setObjectName(#n), n)
#define RD_LST(n) (n = new QListWidget(this), n->setObjectName(#n), n)
#define RD_BTN(n, t) (n = new QPushButton(t, this), n->setObjectName(#n), n)

FrmRequerimentosDiversos *FrmRequerimentosDiversos::instancia()
{
    return janelaMantida<FrmRequerimentosDiversos>(kJanelaRD, [] { return new FrmRequerimentosDiversos; });
}

FrmRequerimentosDiversos *FrmRequerimentosDiversos::aberta()
{
    return qobject_cast<FrmRequerimentosDiversos *>(janelaAberta(kJanelaRD));
}

// vCallCenter has to be set before Form_Load, which picks the caption by it. If the window was
// already loaded, Form_Load returns at once and the window is just brought forward with its
// contents. The reset inside Form_Load already takes the wait cursor away; the restore at the end
// then finds nothing to undo, which Qt allows.
FrmRequerimentosDiversos *FrmRequerimentosDiversos::AbreMenu()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FrmRequerimentosDiversos *j = instancia();
    j->vCallCenter = "N";
    j->vCallcenter_Concluido = false;
    j->Form_Load();
    mostraJanela(j);
    QApplication::restoreOverrideCursor();
    return j;
}

FrmRequerimentosDiversos::FrmRequerimentosDiversos()
{
    setObjectName(kJanelaRD);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(textoCaptionRD(false));
    // The clock arrives in a smart pointer; release() gives up that ownership and setParent hands
    // it to the window, which deletes it with its other children.
    TimeOut = RelogioEdicao::novo().release();
    TimeOut->setParent(this);
    TimeOut->setObjectName("TimeOut");
    connect(TimeOut, &RelogioEdicao::esgotou, this, &FrmRequerimentosDiversos::TimeOut_Timer);
    // monta creates the controls that liga connects, so this order must stay.
    monta();
    liga();
    // The registered action holds a pointer to this window, so the destructor has to remove it.
    registraLiberacao(kJanelaRD, [this](const QString &) { CancelarReq(); });
}

// The unloading is repeated here for a window destroyed without a close event; after a normal
// close, fechada_ makes the second call return at once.
FrmRequerimentosDiversos::~FrmRequerimentosDiversos()
{
    Form_Unload();
    removeLiberacao(kJanelaRD);
}

void FrmRequerimentosDiversos::monta()
{
    auto *raiz = new QHBoxLayout(this);
    auto *esquerda = new QVBoxLayout;
    raiz->addLayout(esquerda, 1);
    auto *topo = new QWidget(this);
    GradePares t(topo);
    t.par(u("Número:"), RD_TXT(TxtNum_requerimento));
    t.par(u("Situação:"), RD_TXT(TxtSituacao));
    TxtSituacao->setReadOnly(true);
    t.par(u("Tempo de execução:"), RD_TXT(TxtTempoExecucao));
    TxtTempoExecucao->setReadOnly(true);
    PnlCod_Ligacao = new QFrame(this);
    PnlCod_Ligacao->setObjectName("PnlCod_Ligacao");
    auto *pl = new QHBoxLayout(PnlCod_Ligacao);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->addWidget(new QLabel(u("Ligação:"), PnlCod_Ligacao));
    pl->addWidget(RD_TXT(TxtCod_Ligacao));
    t.par({}, PnlCod_Ligacao);
    esquerda->addWidget(topo);

    tabela = new QTabWidget(this);
    tabela->setObjectName("tabela");
    esquerda->addWidget(tabela);
    // The position in this array is the tab index used elsewhere: 0 is shown after a clear, 1
    // holds the services, and 4, the bill review, appears just for types that need it. Moving an
    // entry means changing those numbers too.
    const char *abas[] = {"Requerente", "Serviços", "Loc. serviço", "Dados req.", " Revisão de conta", "Orçamento",
                          "Pagto", "Arquivos"};
    QWidget *paginas[8];
    for (int i = 0; i < 8; ++i) {
        paginas[i] = new QWidget(tabela);
        paginas[i]->setObjectName(QString("tabela_%1").arg(i));
        tabela->addTab(paginas[i], u(abas[i]));
    }
    // Created before the pages, because the street boxes of the requester and service pages take
    // it as their model while being built.
    logradouros_ = new ModeloEntradas(this);
    montaRequerente(paginas[0]);
    montaServicos(paginas[1]);
    montaLocal(paginas[2]);
    montaDadosReq(paginas[3]);
    montaRevisao(paginas[4]);
    montaOrcamento(paginas[5]);
    montaPagamento(paginas[6]);
    montaArquivos(paginas[7]);
    auto *coluna = new QWidget(this);
    raiz->addWidget(coluna);
    montaBotoes(coluna);

    // Lines of fixed-width columns.
    const QFont fixa = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    for (QWidget *w : std::initializer_list<QWidget *>{
             CmbTipo_Requerimento, CmbEnd_requerente, Cmbend_servico, Cmbend_servico_lado_direito,
             Cmbend_servico_lado_esquerdo, lstServicos, lstServicosAdd, LstServicos_e_Materiais, LstRevisaoConta,
             cmbExecutarOrdem})
        w->setFont(fixa);
    // Wide enough for a 95-character street line and a 72-character budget line.
    resize(1100, 620);
}

void FrmRequerimentosDiversos::montaRequerente(QWidget *p)
{
    GradePares g(p);
    g.par("Tipo:", RD_CMB(CmbTipo_Requerimento), 3);
    g.par("Requerente:", RD_TXT(TxtNome_requerente), 3);
    g.par(u("Endereço:"), RD_CMB(CmbEnd_requerente), 3);
    // The street boxes show one shared model, so a street added to it appears in all of them,
    // while each box keeps its own choice.
    CmbEnd_requerente->setModel(logradouros_);
    g.par("", RD_BTN(cmdCadastraLogradouro_Req, "Novo..."));
    RD_LST(lstEndRequerente_Personalizado);
    g.g->addWidget(lstEndRequerente_Personalizado, g.linha++, 1, 1, 3);
    // A hidden carrier for an address typed freely; DadosGravacao copies its text into the record.
    RD_TXT(txtArray_EndRequerente)->hide();
    // The label is kept in a member because the reset makes it visible again together with the
    // number box.
    Label_7 = g.par(u("Número:"), RD_TXT(MskEnd_num_requerente));
    Label_7->setObjectName("Label_7");
    g.par("Compl.:", RD_TXT(Txtend_compl_requerente));
    g.par("Telefone:", RD_TXT(mskTelefone));
    g.par("Celular:", RD_TXT(mskCelRequerente));
    g.par("RG:", RD_TXT(TxtDoc_RG));
    g.par("CPF:", RD_TXT(MskDoc_CIC));
    g.par("CNPJ:", RD_TXT(MskDoc_CNPJ));
    g.par("Email:", RD_TXT(txtEmailRequerente));
    g.par("Documentos:", RD_TXT(Txtdocumentos_apresentados), 3);
    g.par("Obs. conta:", RD_TXT(txtObs_conta_usuario), 3);
}

void FrmRequerimentosDiversos::montaServicos(QWidget *p)
{
    auto *g = new QGridLayout(p);
    g->addWidget(new QLabel(u("Serviços disponíveis"), p), 0, 0);
    g->addWidget(new QLabel(u("Serviços solicitados"), p), 0, 2);
    g->addWidget(RD_LST(lstServicos), 1, 0, 4, 1);
    g->addWidget(RD_LST(lstServicosAdd), 1, 2, 4, 1);
    g->addWidget(RD_BTN(cmdAddServico, ">"), 1, 1);
    g->addWidget(RD_BTN(cmdRemoveServico, "<"), 2, 1);
    g->addWidget(RD_BTN(cmdUp, "Acima"), 1, 3);
    g->addWidget(RD_BTN(cmdDown, "Abaixo"), 2, 3);
    LabelExecutarOrdem = new QLabel(u("Respeitar a ordem definida para execução dos serviços:"), p);
    LabelExecutarOrdem->setObjectName("LabelExecutarOrdem");
    g->addWidget(LabelExecutarOrdem, 5, 0, 1, 2);
    g->addWidget(RD_CMB(cmbExecutarOrdem), 5, 2);
    g->addWidget(RD_BTN(cmdAjudaSequencia, "?"), 5, 3);
    LabelCobranca = new QLabel(u("Lançar cobrança de todos os serviços no requerimento principal:"), p);
    LabelCobranca->setObjectName("LabelCobranca");
    g->addWidget(LabelCobranca, 6, 0, 1, 2);
    g->addWidget(RD_CMB(cmbCobranca_no_principal), 6, 2);
    g->addWidget(RD_BTN(cmdAjudaCobranca, "?"), 6, 3);
}

void FrmRequerimentosDiversos::montaLocal(QWidget *p)
{
    GradePares g(p);
    Label_9 = g.par(u("Endereço:"), RD_CMB(Cmbend_servico), 3);
    Label_9->setObjectName("Label_9");
    RD_LST(lstEndServico_Personalizado);
    g.g->addWidget(lstEndServico_Personalizado, g.linha++, 1, 1, 3);
    RD_TXT(txtArray_EndServico)->hide();
    g.par("", RD_BTN(cmdCadastraLogradouro_Serv, "Novo..."));
    g.par(u("Número:"), RD_TXT(Mskend_num_servico));
    g.par("Compl.:", RD_TXT(Txtend_compl_servico));
    g.par("Lado direito:", RD_CMB(Cmbend_servico_lado_direito), 3);
    g.par("", RD_BTN(cmdCadastraLogradouro_Direito, "Novo..."));
    g.par("", RD_BTN(cmdCadastraLogradouro_direito_0, "Novo"));
    g.par("", RD_BTN(cmdCadastraLogradouro_direito_1, "Livre"));
    g.par("Lado esquerdo:", RD_CMB(Cmbend_servico_lado_esquerdo), 3);
    g.par("", RD_BTN(cmdCadastraLogradouro_Esquerdo, "Novo..."));
    g.par("", RD_BTN(cmdCadastraLogradouro_esquerdo_0, "Novo"));
    g.par("", RD_BTN(cmdCadastraLogradouro_esquerdo_1, "Livre"));
    for (QComboBox *c : {Cmbend_servico, Cmbend_servico_lado_direito, Cmbend_servico_lado_esquerdo})
        c->setModel(logradouros_);
    g.par("Zona:", RD_TXT(Txtquadrante_zona));
    g.par("Roteiro:", RD_TXT(Msksub_quadrante_rota));
    g.par("Setor:", RD_TXT(Msksetor));
    g.par("Quadra:", RD_TXT(Mskquadra));
    g.par("Sub-quadra:", RD_TXT(Txtsub_quadra));
    g.par("Lote:", RD_TXT(MskLote));
    g.par("Sub-lote:", RD_TXT(Txtsub_lote));
    g.par("Unidade:", RD_TXT(MskUnidade));
    g.par(u("Sequência:"), RD_TXT(MskSequencia));
    // These parts of the map position belong to route type "2"; Form_Load shows them when the
    // control record says so and hides the sequence box instead.
    for (QWidget *w : std::initializer_list<QWidget *>{Msksetor, Mskquadra, Txtsub_quadra, MskLote, Txtsub_lote,
                                                       MskUnidade})
        w->hide();
    ChkMapaCadastral = new QCheckBox("Mapa cadastral", this);
    ChkMapaCadastral->setObjectName("ChkMapaCadastral");
    g.par("", ChkMapaCadastral);
    g.par(u("Observação:"), RD_TXT(txtObservacao), 3);
}

void FrmRequerimentosDiversos::montaDadosReq(QWidget *p)
{
    GradePares g(p);
    g.par("Data:", RD_TXT(MskData_Requerimento));
    g.par("Protocolo:", RD_TXT(MskNum_Protocolo));
    g.par(u("Possui ligação:"), RD_CMB(CmbPossuiLigacao));
    g.par(u("Confirma emissão OS:"), RD_CMB(CmbOSConfirmada));
    g.par(u("Deferimento:"), RD_CMB(CmbDeferimento));
    g.par("Data def.:", RD_TXT(Mskdeferimento_data));
    // The label is kept so that it can be hidden together with its box for types without a service
    // order.
    LblDataAgendamentoOS = g.par("Agendamento OS:", RD_TXT(MskDataAgendamentoOS));
    LblDataAgendamentoOS->setObjectName("LblDataAgendamentoOS");
    g.quebra();
    g.par(u("Observação:"), RD_TXT(TxtobservacaoReq), 3);
}

void FrmRequerimentosDiversos::montaRevisao(QWidget *p)
{
    GradePares g(p);
    g.par("Contas:", RD_LST(LstRevisaoConta), 3);
    // Each click switches one bill on or off without touching the others; the selected rows are
    // the ones handed over for the save.
    LstRevisaoConta->setSelectionMode(QAbstractItemView::MultiSelection);
    g.par("Total:", RD_TXT(txtTotal));
    txtTotal->setReadOnly(true);
}

void FrmRequerimentosDiversos::montaOrcamento(QWidget *p)
{
    GradePares g(p);
    g.par(u("Serviços e materiais:"), RD_LST(LstServicos_e_Materiais), 3);
    g.par("", RD_BTN(CmdAdicionar_Orcamento, "Adicionar"));
    g.par("", RD_BTN(CmdRemover_orcamento, "Remover"));
    g.par("Valor:", RD_TXT(TxtValor));
    // Calcula_Parcelas writes this amount from the budget lines, so it cannot be typed; of the
    // amounts on this page, the discount percentage is the one a clerk enters.
    TxtValor->setReadOnly(true);
    g.par("Desconto (%):", RD_TXT(Txtdesconto));
    g.par("A pagar:", RD_TXT(TxtValor_a_pagar));
    TxtValor_a_pagar->setReadOnly(true);
}

void FrmRequerimentosDiversos::montaPagamento(QWidget *p)
{
    GradePares g(p);
    g.par(u("Cobrança:"), RD_CMB(CmbTipo_Cobranca), 3);
    Frame_1 = new QGroupBox(p);
    Frame_1->setObjectName("Frame_1");
    g.quebra();
    g.g->addWidget(Frame_1, g.linha++, 0, 1, 4);
    GradePares f(Frame_1);
    f.par("Vencto:", RD_TXT(MskDt_venc));
    ChkManterVencto = new QCheckBox("Manter vencimento", this);
    ChkManterVencto->setObjectName("ChkManterVencto");
    f.par("", ChkManterVencto);
    f.par(u("Valor sugerido na 1ª parcela:"), RD_TXT(TxtValorEntrada));
    f.par("", RD_BTN(cmdPercentualEntrada, "%"));
    cmdPercentualEntrada->setToolTip(u("Informar a entrada como percentual do valor a pagar"));
    f.par("Parcelas:", RD_TXT(TxtParcelas));
    // The arrows carry no link to the box beside them: both handlers read TxtParcelas, change it
    // and start the computation themselves.
    auto *setas = new SetasParcelasRD(this);
    setas->setObjectName("SpbParcelas");
    setas->setToolTip("Uma parcela a mais ou a menos");
    setas->sobe = [this] { SpbParcelas_UpClick(); };
    setas->desce = [this] { SpbParcelas_DownClick(); };
    SpbParcelas = setas;
    f.par("", SpbParcelas);
    f.par("Valor parcela:", RD_TXT(TxtVr_parcelas));
    TxtVr_parcelas->setReadOnly(true);
    g.par(u("Observação da conta:"), RD_TXT(TxtObsConta), 3);
}

void FrmRequerimentosDiversos::montaArquivos(QWidget *p)
{
    GradePares g(p);
    g.par("Imagens:", RD_LST(List1_0), 3);
    List1_0->setToolTip("Clique duas vezes para abrir a imagem");
    g.par("Arquivo:", RD_TXT(TxtCamImg));
    g.par("", RD_BTN(CmdbuscarImg, "..."));
    g.par("Nome:", RD_TXT(TxtNomeImg));
    g.par("", RD_BTN(cmd_add_0, "Adicionar"));
    g.par("", RD_BTN(cmdAddRemoveIMG, "Remover"));
    g.quebra();
    g.par("Documentos:", RD_LST(List1_1), 3);
    List1_1->setToolTip("Clique duas vezes para abrir o documento");
    g.par("Arquivo:", RD_TXT(TxtCamDoc));
    g.par("", RD_BTN(CmdbuscarDoc, "..."));
    g.par("Nome:", RD_TXT(TxtNomeDoc));
    g.par("", RD_BTN(cmd_add_1, "Adicionar"));
    g.par("", RD_BTN(cmdAddRemoveDOC, "Remover"));
    Image1 = new QLabel(p);
    Image1->setObjectName("Image1");
    Image1->setMinimumSize(240, 180);
    Image1->setScaledContents(true);
    // Placed last because it spans the rows used so far: g.linha is final just after the other
    // controls have been laid out.
    g.g->addWidget(Image1, 0, 4, g.linha + 1, 1);
    connect(tabela, &QTabWidget::currentChanged, this, &FrmRequerimentosDiversos::Tabela_Click);
    // In the handlers for adding, removing and clicking, 0 stands for images and 1 for documents,
    // whereas Busca_Arquivo takes 1 and 2 for the same pair.
    connect(cmd_add_0, &QPushButton::clicked, this, [this] { cmd_add_Click(0); });
    connect(cmd_add_1, &QPushButton::clicked, this, [this] { cmd_add_Click(1); });
    connect(CmdbuscarImg, &QPushButton::clicked, this, [this] { Busca_Arquivo(1); });
    connect(CmdbuscarDoc, &QPushButton::clicked, this, [this] { Busca_Arquivo(2); });
    connect(cmdAddRemoveIMG, &QPushButton::clicked, this, [this] { cmdAddRemove_Click(0); });
    connect(cmdAddRemoveDOC, &QPushButton::clicked, this, [this] { cmdAddRemove_Click(1); });
    connect(List1_0, &QListWidget::itemClicked, this, [this] { List1_Click(0); });
    connect(List1_0, &QListWidget::itemDoubleClicked, this, [this] { List1_DblClick(0); });
    connect(List1_1, &QListWidget::itemDoubleClicked, this, [this] { List1_DblClick(1); });
}

void FrmRequerimentosDiversos::montaBotoes(QWidget *faixa)
{
    auto *l = new QVBoxLayout(faixa);
    // This caption doubles as the mode of the window: "I&nserir" means a new request and
    // "A&tualizar" an existing one. Define_TipoCobranca and DadosGravacao compare the text,
    // accelerator sign included, so a changed caption must be changed there as well.
    l->addWidget(RD_BTN(CmdDiversos, "I&nserir"));
    l->addWidget(RD_BTN(CmdLocalizarUsuario, u("L&oc. usuário")));
    l->addWidget(RD_BTN(CmdLocalizar, "&Loc. req."));
    l->addWidget(RD_BTN(CmdLimparTela, "Li&mpar tela"));
    l->addWidget(RD_BTN(cmdconsulta, "&Consulta"));
    l->addWidget(RD_BTN(CmdListagem, "L&istagem"));
    l->addWidget(RD_BTN(cmdCancelar, "C&ancelar"));
    l->addWidget(RD_BTN(CmdFinalizar, "Sai&r"));
    l->addWidget(RD_BTN(cmdFuncoesPelvora_0, "Mapa"));
    l->addStretch();
}

#undef RD_TXT
#undef RD_CMB
#undef RD_LST
#undef RD_BTN

void FrmRequerimentosDiversos::liga()
{
    connect(CmdLimparTela, &QPushButton::clicked, this, &FrmRequerimentosDiversos::CmdLimparTela_Click);
    connect(cmdconsulta, &QPushButton::clicked, this, &FrmRequerimentosDiversos::cmdconsulta_Click);
    connect(CmdListagem, &QPushButton::clicked, this, &FrmRequerimentosDiversos::CmdListagem_Click);
    connect(CmdFinalizar, &QPushButton::clicked, this, &FrmRequerimentosDiversos::CmdFinalizar_Click);
    connect(cmdPercentualEntrada, &QPushButton::clicked, this,
            &FrmRequerimentosDiversos::cmdPercentualEntrada_Click);
    connect(CmdAdicionar_Orcamento, &QPushButton::clicked, this,
            &FrmRequerimentosDiversos::CmdAdicionar_Orcamento_Click);
    connect(CmdRemover_orcamento, &QPushButton::clicked, this,
            &FrmRequerimentosDiversos::CmdRemover_orcamento_Click);
    connect(LstServicos_e_Materiais, &QListWidget::itemDoubleClicked, this,
            &FrmRequerimentosDiversos::CmdRemover_orcamento_Click);
    connect(lstServicos, &QListWidget::itemDoubleClicked, this, &FrmRequerimentosDiversos::lstServicos_DblClick);
    // The arrow buttons share the handlers of the double click, so those handlers work from the
    // list's current row and not from a clicked item.
    connect(cmdAddServico, &QPushButton::clicked, this, &FrmRequerimentosDiversos::lstServicos_DblClick);
    connect(lstServicosAdd, &QListWidget::itemDoubleClicked, this,
            &FrmRequerimentosDiversos::lstServicosAdd_DblClick);
    connect(cmdRemoveServico, &QPushButton::clicked, this, &FrmRequerimentosDiversos::lstServicosAdd_DblClick);
    connect(cmdUp, &QPushButton::clicked, this, &FrmRequerimentosDiversos::cmdUp_Click);
    connect(cmdDown, &QPushButton::clicked, this, &FrmRequerimentosDiversos::cmdDown_Click);
    // This signal also fires when code changes the index, not just on a user's choice; that is why
    // the methods that fill the box block its signals first.
    connect(cmbExecutarOrdem, &QComboBox::currentIndexChanged, this,
            &FrmRequerimentosDiversos::cmbExecutarOrdem_Click);
    connect(cmdAjudaCobranca, &QPushButton::clicked, this, &FrmRequerimentosDiversos::cmdAjudaCobranca_Click);
    connect(cmdAjudaSequencia, &QPushButton::clicked, this, &FrmRequerimentosDiversos::cmdAjudaSequencia_Click);
    connect(CmbTipo_Cobranca, &QComboBox::currentIndexChanged, this,
            &FrmRequerimentosDiversos::CmbTipo_Cobranca_Click);
    // The apostrophe never stays in these boxes (the key the old screens
    // took back with a Backspace).
    for (QLineEdit *c : {Txtdesconto, TxtParcelas})
        connect(c, &QLineEdit::textEdited, this, [c](const QString &t) {
            // textEdited fires for the user's typing and not for setText, so the correction does
            // not call itself. Removing the sign shifts the text by one: with the cursor at 3
            // after "12'", it goes back to 2.
            if (t.contains('\'')) {
                const int pos = c->cursorPosition();
                c->setText(QString(t).remove('\''));
                c->setCursorPosition(qMax(0, pos - 1));
            }
        });
    connect(cmdCancelar, &QPushButton::clicked, this, &FrmRequerimentosDiversos::cmdCancelar_Click);
    connect(CmdDiversos, &QPushButton::clicked, this, &FrmRequerimentosDiversos::CmdDiversos_Click);
    connect(cmdFuncoesPelvora_0, &QPushButton::clicked, this, &FrmRequerimentosDiversos::cmdFuncoesPelvora_Click);
    connect(CmdLocalizarUsuario, &QPushButton::clicked, this, &FrmRequerimentosDiversos::CmdLocalizarUsuario_Click);
    connect(CmdLocalizar, &QPushButton::clicked, this, &FrmRequerimentosDiversos::CmdLocalizar_Click);
    // textChanged, unlike textEdited, also fires when code fills the box, so a connection brought
    // in by the customer search is checked for debts like a typed one.
    connect(TxtCod_Ligacao, &QLineEdit::textChanged, this, &FrmRequerimentosDiversos::TxtCod_Ligacao_Change);
    connect(cmdCadastraLogradouro_Req, &QPushButton::clicked, this,
            &FrmRequerimentosDiversos::cmdCadastraLogradouro_Req_Click);
    connect(cmdCadastraLogradouro_Serv, &QPushButton::clicked, this,
            &FrmRequerimentosDiversos::cmdCadastraLogradouro_Serv_Click);
    connect(cmdCadastraLogradouro_Direito, &QPushButton::clicked, this,
            &FrmRequerimentosDiversos::cmdCadastraLogradouro_Direito_Click);
    connect(cmdCadastraLogradouro_Esquerdo, &QPushButton::clicked, this,
            &FrmRequerimentosDiversos::cmdCadastraLogradouro_Esquerdo_Click);
    instalaRegras();
    // PostgreSQL refuses a text longer than its column where SQLite keeps it.
    const std::pair<QLineEdit *, const char *> colunas[] = {
        {TxtNome_requerente, "nome_requerente"},       {Txtend_compl_requerente, "end_compl_requerente"},
        {mskCelRequerente, "telefone_celular_requerente"}, {txtEmailRequerente, "EmailRequerente"},
        {mskTelefone, "telefone"},                     {TxtDoc_RG, "doc_Rg"},
        {Txtdocumentos_apresentados, "documentos_apresentados"}, {Txtend_compl_servico, "end_compl_servico"},
        {txtObs_conta_usuario, "Obs_conta_usuario"}, {TxtCod_Ligacao, "cod_ligacao"},
        {txtObservacao, "Observacao"},               {TxtobservacaoReq, "observacaoReq"},
        {TxtObsConta, "ObservacaoConta"},            {TxtParcelas, "parcelas"},
        {Txtdesconto, "desconto"}};
    for (const auto &[caixa, coluna] : colunas)
        limitaPelaColuna(caixa, schema::Banco::Requerim, "REQUERIMENTO", coluna);
    // Each instalment becomes a guide of its own.
    limitaPelaColuna(TxtValorEntrada, schema::Banco::Requerim, "espelho_conta", "valor");
    // Boxes read into a format before they are stored.
    const std::pair<QLineEdit *, int> livres[] = {
        {TxtNum_requerimento, requests::kLarguraNumeroMostrado},
        {MskData_Requerimento, requests::kLarguraData},
        {Mskdeferimento_data, requests::kLarguraData},
        {MskDataAgendamentoOS, requests::kLarguraData},
        {MskDt_venc, requests::kLarguraData},
        {MskDoc_CIC, requests::kLarguraCpf},
        {MskDoc_CNPJ, requests::kLarguraCnpj},
        {Txtquadrante_zona, requests::kLarguraZona},
        {Txtsub_quadra, requests::kLarguraSubQuadra},
        {Txtsub_lote, requests::kLarguraSubLote},
        {txtArray_EndRequerente, requests::kLarguraEnderecoLivre},
        {txtArray_EndServico, requests::kLarguraEnderecoLivre},
        {TxtCamImg, consulta::kLarguraCaminhoAnexo},
        {TxtCamDoc, consulta::kLarguraCaminhoAnexo},
        {TxtNomeImg, consulta::kLarguraNomeAnexo},
        {TxtNomeDoc, consulta::kLarguraNomeAnexo}};
    for (const auto &[caixa, largura] : livres)
        limitaTextoLivre(caixa, largura);
    // Digits only, as many as the old masks took: a longer number would not
    // fit its integer column (PostgreSQL refuses it) nor the fixed-width
    // records that carry it.
    const std::pair<QLineEdit *, int> digitos[] = {
        {MskEnd_num_requerente, 5}, {Mskend_num_servico, 5}, {MskNum_Protocolo, 6}};
    // With n = 5 the pattern is "\d{0,5}"; the lower bound of zero lets the clerk empty the box
    // again.
    for (const auto &[caixa, n] : digitos)
        caixa->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QString("\\d{0,%1}").arg(n)), caixa));
    // The map position is typed into its places; the boxes read back only
    // the digits typed, so the map code is built from them as before.
    const std::pair<QLineEdit *, int> mapa[] = {{Msksub_quadrante_rota, 2}, {Msksetor, 2}, {Mskquadra, 2},
                                                {MskLote, 2},               {MskUnidade, 4}, {MskSequencia, 4}};
    // For n = 2 the mask reads "99;_": two places for digits, shown as underscores while they are
    // blank.
    for (const auto &[caixa, n] : mapa)
        caixa->setInputMask(QString(n, '9') + ";_");
    // The filter reaches just the controls that exist at this moment, so this has to run after
    // monta. A control created later would neither restart the edit clock nor have its leaving
    // rule run.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    setMouseTracking(true);
}

// Loads the settings once for the life of the window. The order counts: the boxes are filled
// first, then the control record is read, then the reset runs, because the reset chooses entries
// from the filled boxes and computes the due date from the number of days just read.
void FrmRequerimentosDiversos::Form_Load()
{
    if (carregada_)
        return;
    carregada_ = true;
    Estado &e = estado();
    resize(qMax(width(), 1100), height());
    vPastaArquivos = LeControle("ARQUIVO", 1);
    // The workstation and the process make it this window's own: two
    // windows opened in one second never share (and delete) one folder.
    vPastaTemporaria = ("temp_" + QDateTime::currentDateTime().toString("ddMMyyyyhhmmss")).trimmed() + "_" +
                       NumeroEstacao() + "_" + QString::number(QCoreApplication::applicationPid());
    TimeOut->defineIntervalo(e.TimeOut_Telas);
    Enche_combo();
    Txtquadrante_zona->setToolTip("Zona");
    Msksub_quadrante_rota->setToolTip("Roteiro");

    vTipoRotaLeit = "1";
    Protecao p;
    ligacao::ControlePedido c;
    p([&] { c = ligacao::LeControlePedido(ConexaoContas()); });
    vDiasVenc = c.diasVenc;
    // Without a closing date the window still opens, after a warning, but with an empty processing
    // date; that date is otherwise used to show a request number with its reference.
    if (c.dataUltFech.isEmpty()) {
        caixa::Beep();
        caixa::MsgBox(ComOndeFechamento(u("Data do último fechamento não cadastrado. Verifique...!")), caixa::Critico, kDadosRD);
        vDataProc.clear();
    } else {
        vDataProc = ligacao::DataProc(c.dataUltFech);
    }
    // Route type "2" uses sector, block, lot and unit in place of the sequence, and the first two
    // boxes get other hints. vTipoRotaLeit goes to the requester search and to the save, so both
    // know which of the boxes count.
    if (c.tipoRotaLeit.trimmed() == "2") {
        for (QWidget *w : std::initializer_list<QWidget *>{Msksetor, Mskquadra, Txtsub_quadra, MskLote, Txtsub_lote,
                                                           MskUnidade})
            w->show();
        MskSequencia->hide();
        Txtquadrante_zona->setToolTip("Quadrante");
        Msksub_quadrante_rota->setToolTip("Sub-Quadrante");
        vTipoRotaLeit = "2";
    }
    vNivelIntegSist = c.nivelInteg;

    // Called with 0 so that the number, the connection and the insert button are left alone; the
    // first opening has nothing in them to clear.
    Limpar_Variaveis(0);
    // Integration level 0 hides the connection box and the customer search. The level must have
    // been read from the control record before these two lines.
    PnlCod_Ligacao->setVisible(vNivelIntegSist != 0);
    CmdLocalizarUsuario->setVisible(vNivelIntegSist != 0);
    // A time limit of 0 means that editing never expires: the clock is stopped, and the button
    // that ends editing by hand is hidden too.
    if (e.TimeOut_Telas == 0) {
        TimeOut->desliga();
        cmdconsulta->hide();
    }
    // Other windows find this one through the shared state; Form_Unload clears the entry, provided
    // it still points here.
    e.TelaAbertaReqDiversos = this;
    setWindowTitle(textoCaptionRD(vCallCenter == "S"));

    vCalculoLiberado = true;
    vCarregandoReq = false;
    vEnviaSMS = LeControle(kTelaSMSEmail, 1) == "S";
    vEnviaEmail = LeControle(kTelaSMSEmail, 9) == "S";
    vModoLink = vUploadLink = false;
    vNumSolicitacaoLink = 0;
    vOrdemAutorizadaSupervisor = LeGrava_ControleTelas(false, e.Sistema_Requerimento, "CONTROLE", 12) == "S";
    vvExibirPelvora = false;
    cmdFuncoesPelvora_0->hide();
    if (LeControle("CONTROLE", 196).trimmed() == "SIM") {
        vOpcaoPelvora = true;
        cmdFuncoesPelvora_0->show();
    }
    vCopiaNumeroEndereco = LeGrava_ControleTelas(false, e.Sistema_Requerimento, "CONTROLE", 15).trimmed() == "SIM";
    // 5 is this window's number as a receiver of values; CmdAdicionar_Orcamento_Click opens the
    // pop-up with the same number. The callback holds this window's pointer, so Form_Unload
    // replaces it with an empty one.
    requests::registraDestinoValores(5, [this](const QString &mudanca, qint64 codigo, db::Dinheiro qtde) {
        recebeValor(mudanca, codigo, qtde);
    });
}

void FrmRequerimentosDiversos::Enche_combo()
{
    Estado &e = estado();
    for (QComboBox *c : {CmbTipo_Requerimento, CmbTipo_Cobranca, CmbDeferimento, CmbPossuiLigacao, CmbOSConfirmada})
        c->clear();
    // Emptying the model empties the four street boxes at once, as they all show it.
    logradouros_->clear();
    CmbOSConfirmada->addItem("SIM");
    // The inspection choice is offered just when an inspection type exists.
    if (Existe_TipoVistoria())
        CmbOSConfirmada->addItem("SIM - VISTORIA");
    CmbOSConfirmada->addItem(u("NÃO"));
    CmbDeferimento->addItems(simNaoRD());
    CmbPossuiLigacao->addItems(simNaoRD());
    Protecao p;
    p([&] { CmbTipo_Requerimento->addItems(diversos::TiposDiversos(ConexaoRequerimento())); });
    // One model for the four street boxes: 20,000 streets are built once.
    QVector<ligacao::Item> ruas;
    // A guarded call of its own: if the types could not be read, the streets are still tried. On
    // failure the list stays empty, and so do the street boxes.
    p([&] { ruas = ligacao::Logradouros(ConexaoContas(), e.RestringeMunicipio, e.MunicipiosOperador); });
    logradouros_->defineEntradas(std::move(ruas));
    // A refilled model may leave a row chosen; no street may look selected before the clerk picks
    // one.
    for (QComboBox *c : {CmbEnd_requerente, Cmbend_servico, Cmbend_servico_lado_direito, Cmbend_servico_lado_esquerdo})
        c->setCurrentIndex(-1);
    for (QComboBox *c : {cmbCobranca_no_principal, cmbExecutarOrdem}) {
        // Adding entries to an empty box selects the first one and signals it. Blocked,
        // cmbExecutarOrdem_Click does not run while the two boxes are still being filled.
        const QSignalBlocker b(c);
        c->clear();
        c->addItems(simNaoRD());
    }
}

// Just the first 20 characters of the street line are taken as the name, with the blanks around
// them removed; without a box the name is empty.
QString FrmRequerimentosDiversos::NomeLogradouro(const QComboBox *caixa)
{
    return caixa ? fixo::Pedaco(caixa->currentText(), 1, 20).trimmed() : QString();
}

qint64 FrmRequerimentosDiversos::CodigoLogradouro(const QComboBox *caixa)
{
    if (!caixa || caixa->currentText().trimmed().isEmpty())
        return 0;
    // The code stored with the row is used while the text is still that row's own. Any other text
    // has its code read from the line itself, and 0 means no street.
    if (caixa->currentIndex() >= 0 && caixa->currentText() == caixa->itemText(caixa->currentIndex())) {
        const QVariant v = caixa->itemData(caixa->currentIndex(), Qt::UserRole);
        if (v.isValid())
            return v.toLongLong();
    }
    // The code follows the line's last " - ", whatever its width.
    return CodigoTextoLogradouro(caixa->currentText()).value_or(0);
}

void FrmRequerimentosDiversos::Fecha_Tab()
{
    // The shown request's hold goes; its pending changes with it.
    if (reservaReq_) {
        try {
            reservaReq_->libera();
        } catch (...) {
            // A lease left behind expires by itself.
        }
        // Dropped even if the release failed, so a later call finds nothing to release and does
        // not try the same hold again.
        reservaReq_.reset();
    }
}

// Stopping comes before starting, so passing true twice restarts the countdown from the full
// interval; the event filter does that on each key or mouse movement. With an interval of 0 the
// clock is not started.
void FrmRequerimentosDiversos::Liga_Desliga_Relogio(bool vLiga, bool vDesliga)
{
    if (vDesliga)
        TimeOut->desliga();
    if (vLiga && TimeOut->intervalo() > 0)
        TimeOut->liga();
}

void FrmRequerimentosDiversos::encheCobranca(const QStringList &itens)
{
    // Blocked because clearing and refilling would run CmbTipo_Cobranca_Click on a half-filled
    // list. A caller that needs the handler runs it once the entry is chosen.
    const QSignalBlocker b(CmbTipo_Cobranca);
    CmbTipo_Cobranca->clear();
    CmbTipo_Cobranca->addItems(itens);
}

// The common reset. With 1 it also clears the connection and the number, returns the button to
// inserting and goes to the first tab; with 0, as on loading, those are left alone.
void FrmRequerimentosDiversos::Limpar_Variaveis(int vTipo)
{
    // Override cursors are stacked, so one restore may leave the hourglass in place; the loop
    // takes them all off.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    // The hold on the request shown so far is given up before its fields are cleared, as nothing
    // on the screen belongs to it afterwards.
    Fecha_Tab();
    vPodeAlterarOrcamento = vPodeAlterarCobranca = true;
    for (QWidget *w : std::initializer_list<QWidget *>{
             MskDt_venc, ChkManterVencto, CmdAdicionar_Orcamento, CmdRemover_orcamento, LstServicos_e_Materiais,
             CmbTipo_Cobranca, Txtdesconto, TxtParcelas, SpbParcelas, CmbTipo_Requerimento, CmbOSConfirmada,
             cmdCancelar})
        w->setEnabled(true);
    tabela->setTabVisible(1, true);
    vCorteForcado = vReligacaoForcada = false;
    // With a single service there is no order and no split of charges to decide; these controls
    // come back when lstServicos_DblClick adds another service.
    for (QWidget *w : std::initializer_list<QWidget *>{cmbExecutarOrdem, LabelExecutarOrdem, cmdAjudaSequencia,
                                                       cmbCobranca_no_principal, LabelCobranca, cmdAjudaCobranca})
        w->hide();
    const QString &req = estado().Sistema_Requerimento;
    const bool ordem = LeGrava_ControleTelas(false, req, "CONTROLE", 10) == "S";
    {
        // The signal is blocked and the handler called by hand just below, so that it runs exactly
        // once, even if the index was already the right one.
        const QSignalBlocker b(cmbExecutarOrdem);
        cmbExecutarOrdem->setCurrentIndex(ordem ? 0 : 1);
    }
    cmbExecutarOrdem_Click();
    // Must follow the handler, which proposes "NÃO" for charging whenever the order is free; the
    // configured default replaces that proposal here. With a fixed order, charging on the main
    // request is the one choice.
    if (ordem)
        cmbCobranca_no_principal->setCurrentIndex(0);
    else
        cmbCobranca_no_principal->setCurrentIndex(LeGrava_ControleTelas(false, req, "CONTROLE", 9) == "S" ? 0 : 1);
    vValorPago = {};
    lstServicos->clear();

    if (vTipo == 1) {
        Frame_1->setTitle({});
        // Clearing the box runs the debt check through its change signal; that check returns at
        // once for an empty text.
        TxtCod_Ligacao->clear();
        TxtNum_requerimento->clear();
        if (vCallCenter == "S" && !vCallcenter_Concluido) {
            // The call centre tells the customer the number at once; it is
            // used up even when the request is never saved.
            Protecao p;
            p([&] {
                // A number not above 0 means that none was obtained, and the box then stays empty.
                const qint32 n = ligacao::Busca_Ultimo_Codigo(ConexaoRequerimento(), 2);
                if (n > 0)
                    TxtNum_requerimento->setText(ligacao::NumeroMostrado(n, vDataProc));
            });
        }
        TxtTempoExecucao->clear();
        TxtSituacao->clear();
        CmdDiversos->setEnabled(true);
        CmdDiversos->setText("I&nserir");
        // In link mode the tab and the focus are left where they are.
        if (!vModoLink) {
            tabela->setCurrentIndex(0);
            CmbTipo_Requerimento->setFocus();
        }
        if (vNivelIntegSist > 0)
            CmdLocalizarUsuario->setEnabled(true);
    }

    CmbTipo_Requerimento->setCurrentIndex(-1);
    for (QLineEdit *c : {TxtNome_requerente, MskEnd_num_requerente, Txtend_compl_requerente, mskTelefone,
                         txtObs_conta_usuario, mskCelRequerente, TxtDoc_RG, MskDoc_CIC, MskDoc_CNPJ, txtEmailRequerente,
                         Txtdocumentos_apresentados})
        c->clear();
    CmbEnd_requerente->setCurrentIndex(-1);
    // A free address hides the street, number and complement behind a list; the reset returns to
    // the registered-street boxes and empties the list.
    for (QWidget *w :
         std::initializer_list<QWidget *>{CmbEnd_requerente, MskEnd_num_requerente, Txtend_compl_requerente, Label_7})
        w->show();
    lstEndRequerente_Personalizado->clear();
    lstEndRequerente_Personalizado->hide();
    txtArray_EndRequerente->clear();

    for (QWidget *w :
         std::initializer_list<QWidget *>{Cmbend_servico, Mskend_num_servico, Txtend_compl_servico, Label_9})
        w->show();
    lstEndServico_Personalizado->clear();
    lstEndServico_Personalizado->hide();
    txtArray_EndServico->clear();
    for (QWidget *w : std::initializer_list<QWidget *>{
             Cmbend_servico_lado_direito, Cmbend_servico_lado_esquerdo, cmdCadastraLogradouro_direito_0,
             cmdCadastraLogradouro_direito_1, cmdCadastraLogradouro_esquerdo_0, cmdCadastraLogradouro_esquerdo_1})
        w->setEnabled(true);
    for (QComboBox *c : {Cmbend_servico, Cmbend_servico_lado_direito, Cmbend_servico_lado_esquerdo})
        c->setCurrentIndex(-1);
    ChkMapaCadastral->setChecked(false);
    for (QLineEdit *c : {Mskend_num_servico, Txtend_compl_servico, Txtquadrante_zona, Msksub_quadrante_rota, Msksetor,
                         Mskquadra, Txtsub_quadra, MskLote, Txtsub_lote, MskUnidade, MskSequencia, txtObservacao})
        c->clear();

    // Just a starting value: fimTipo sets this box anew from the type's service-order switch when
    // a new request gets its type.
    selecionaTextoRD(CmbOSConfirmada, "SIM");
    selecionaTextoRD(CmbPossuiLigacao, u("NÃO"));
    MskData_Requerimento->setText(QDate::currentDate().toString("dd/MM/yyyy"));
    MskNum_Protocolo->clear();
    CmbDeferimento->setCurrentIndex(-1);
    for (QLineEdit *c : {Mskdeferimento_data, MskDataAgendamentoOS, TxtobservacaoReq, TxtObsConta})
        c->clear();

    tabela->setTabVisible(4, false);
    LstRevisaoConta->clear();
    txtTotal->clear();
    // The budget in memory has to be emptied as well as the visible list, because the totals and
    // the record to save are taken from memory.
    orcamento_ = {};
    vTotalServicos = vTotalMateriais = {};
    LstServicos_e_Materiais->clear();

    TxtValor->setText("0,00");
    // Today plus the configured number of days: with 10 days, 25/03 gives 04/04.
    MskDt_venc->setText(QDate::currentDate().addDays(vDiasVenc).toString("dd/MM/yyyy"));
    ChkManterVencto->setChecked(false);
    for (QLineEdit *c : {TxtValor_a_pagar, Txtdesconto, TxtVr_parcelas, TxtValorEntrada})
        c->setText("0,00");
    TxtParcelas->setText("001");
    encheCobranca(diversos::ItensCobrancaCarregado(vEmiteConta, vInformaContasConsumo));
    // The refilled list already stands on its first entry, so this line sends no signal, and the
    // handler is called explicitly below. It comes last because it recomputes the amounts from the
    // budget, discount and instalment boxes reset above.
    CmbTipo_Cobranca->setCurrentIndex(0);
    CmbTipo_Cobranca_Click();
}

// With 0 the budget and charging controls follow the two permission flags; with 1 the protocol box
// follows the type. Other values change nothing.
void FrmRequerimentosDiversos::Habilita_Opcoes(int vTipo)
{
    if (vTipo == 0) {
        for (QWidget *w : std::initializer_list<QWidget *>{CmdAdicionar_Orcamento, CmdRemover_orcamento,
                                                           LstServicos_e_Materiais, Txtdesconto})
            w->setEnabled(vPodeAlterarOrcamento);
        for (QWidget *w : std::initializer_list<QWidget *>{cmdPercentualEntrada, TxtValorEntrada, MskDt_venc,
                                                           ChkManterVencto, TxtParcelas, SpbParcelas})
            w->setEnabled(vPodeAlterarCobranca);
        // The charging type needs more than the general permission: the loaded request's situation
        // must also be 1 or lower.
        CmbTipo_Cobranca->setEnabled(vPodeAlterarCobranca && vSituacaoCarregada <= 1);
    } else if (vTipo == 1) {
        // A number the save draws is not typed.
        const bool sorteado = vEmiteProtocolo == "S";
        MskNum_Protocolo->setReadOnly(sorteado);
        // Without a focus policy the Tab key passes over the box, and the button colour shows that
        // it cannot be typed in.
        MskNum_Protocolo->setFocusPolicy(sorteado ? Qt::NoFocus : Qt::StrongFocus);
        MskNum_Protocolo->setBackgroundRole(sorteado ? QPalette::Button : QPalette::Base);
        MskNum_Protocolo->setAutoFillBackground(sorteado);
    }
}

// executaAcao returns false when it could not run an action of that name; the clerk then reads the
// control's name on the status line.
void FrmRequerimentosDiversos::abreOutraArea(const QString &nome, const QString &controle)
{
    if (!executaAcao(nome))
        mostraStatus(u("Esta opção ainda não está disponível: ") + controle);
}

void FrmRequerimentosDiversos::CmdLimparTela_Click()
{
    Limpar_Variaveis(1);
}

// Ends editing without clearing the screen: the hold is released, the buttons that would change
// the request are disabled and the clock stops.
void FrmRequerimentosDiversos::cmdconsulta_Click()
{
    Fecha_Tab();
    for (QWidget *w : std::initializer_list<QWidget *>{CmdLocalizarUsuario, CmdDiversos, CmdAdicionar_Orcamento,
                                                       CmdRemover_orcamento})
        w->setEnabled(false);
    TimeOut->desliga();
    // While this is false the event filter leaves the clock alone; otherwise the next mouse
    // movement would start it again.
    vEdicaoAtiva = false;
}

void FrmRequerimentosDiversos::CmdListagem_Click()
{
    // Clearing first also releases the hold on the shown request before the listing window opens.
    Limpar_Variaveis(1);
    abreOutraArea("FrmImpRequerimentos", CmdListagem->objectName());
}

void FrmRequerimentosDiversos::CmdFinalizar_Click()
{
    caixa::Beep();
    fecharTela();
}

// In an MDI area the surrounding frame is closed, which takes this window with it; otherwise the
// window closes itself.
void FrmRequerimentosDiversos::fecharTela()
{
    if (QWidget *moldura = parentWidget(); moldura && moldura->inherits("QMdiSubWindow"))
        moldura->close();
    else
        close();
}

// Switching to consultation drops the hold and stops the clock; the reset then enables the buttons
// again, so an expired edit ends with a blank form ready for a new request.
void FrmRequerimentosDiversos::TimeOut_Timer()
{
    if (TimeOut->intervalo() < 1)
        return;
    caixa::Beep();
    cmdconsulta_Click();
    Limpar_Variaveis(1);
}

// Watches the events of the controls without consuming them: the result comes from the base class,
// so each control still gets its own event.
bool FrmRequerimentosDiversos::eventFilter(QObject *obj, QEvent *ev)
{
    switch (ev->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseMove:
        // Any key or mouse movement counts as activity and restarts the countdown, but just while
        // a request is being edited.
        if (vEdicaoAtiva)
            Liga_Desliga_Relogio(true, true);
        break;
    case QEvent::KeyRelease:
        // Delete empties a street or deferment choice.
        if (static_cast<QKeyEvent *>(ev)->key() == Qt::Key_Delete)
            for (QComboBox *c : {CmbEnd_requerente, Cmbend_servico, Cmbend_servico_lado_direito,
                                 Cmbend_servico_lado_esquerdo, CmbDeferimento})
                if (obj == c)
                    c->setCurrentIndex(-1);
        break;
    case QEvent::FocusIn:
        // After the click that brought the focus, which would place the cursor.
        if (obj == mskTelefone || obj == MskDataAgendamentoOS || obj == mskCelRequerente) {
            auto *c = static_cast<QLineEdit *>(obj);
            // The timer has the box as its context, so the selection is dropped if the box is
            // destroyed first.
            QTimer::singleShot(0, c, [c] { c->selectAll(); });
        }
        break;
    case QEvent::FocusOut: {
        const auto razao = static_cast<QFocusEvent *>(ev)->reason();
        // Opening a popup list or switching to another window does not count as leaving the box.
        // While a rule runs, its own message boxes move the focus too, and emRegra_ keeps those
        // moves from starting further rules.
        if (razao == Qt::PopupFocusReason || razao == Qt::ActiveWindowFocusReason || emRegra_ ||
            !regrasSaida_.contains(obj))
            break;
        // After the focus change, so a rule that gives the focus back is
        // not undone by it.
        QPointer<QWidget> alvo = qobject_cast<QWidget *>(obj);
        // The guarded pointer turns null if the control is deleted before the event loop gets
        // here, and the rule is then skipped.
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

void FrmRequerimentosDiversos::closeEvent(QCloseEvent *e)
{
    Form_Unload();
    e->accept();
}

// Undoes what Form_Load set up, once per window. A window that was created but not loaded has
// nothing to undo and returns at once.
void FrmRequerimentosDiversos::Form_Unload()
{
    if (fechada_ || !carregada_)
        return;
    fechada_ = true;
    // The number of the last step reached appears in the error box, which tells at which point the
    // closing failed.
    int passo = 0;
    try {
        Fecha_Tab();
        passo = 1;
        Estado &e = estado();
        // Another window may have taken this place in the shared state; the entry is cleared just
        // when it is still this one.
        if (e.TelaAbertaReqDiversos == this)
            e.TelaAbertaReqDiversos.clear();
        e.ComboLogradouroDestino.clear();
        passo = 2;
        // The map is closed if this window showed it and no other window is using it.
        if (vvExibirPelvora && !mapaDeOutraJanela())
            executaAcao("FrmExibePelvora.fecharJanela");
        vvExibirPelvora = false;
        passo = 4;
        // The values pop-up hands nothing more to a closed window.
        requests::registraDestinoValores(5, {});
        passo = 5;
        // Last, because it throws when a folder cannot be deleted; by then the shared entries are
        // already cleared. The exception is shown here and goes no further, which matters because
        // the destructor also calls this method.
        removePastaTemporaria();
    } catch (const std::exception &ex) {
        caixa::MsgBox(u("Erro ao fechar tela!") + "\n" + DescricaoFalha(ex) + "\n(" + QString::number(passo) + ")",
                      caixa::Critico, kDadosRD);
    }
}

void FrmRequerimentosDiversos::removePastaTemporaria()
{
    // Deleting is recursive, so the name is checked first: with an empty folder name filePath
    // would return the shared root itself. A name without the "temp_" prefix is left alone.
    if (vPastaArquivos.trimmed().isEmpty() || !vPastaTemporaria.startsWith("temp_"))
        return;
    const QDir raiz(vPastaArquivos);
    if (!raiz.exists())
        return;
    QDir pasta(raiz.filePath(vPastaTemporaria));
    if (!pasta.exists() || pasta.entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty())
        return;
    // The two subfolders go first, so that a failure names the one that could not be deleted.
    for (const char *sub : {"DOC", "IMG"}) {
        QDir d(pasta.filePath(sub));
        if (d.exists() && !d.removeRecursively())
            throw std::runtime_error(("Não foi possível apagar a pasta " + d.path()).toStdString());
    }
    if (!pasta.removeRecursively())
        throw std::runtime_error(("Não foi possível apagar a pasta " + pasta.path()).toStdString());
}

// The tab is changed first, since a box on a hidden page cannot be shown taking the focus. A
// negative index keeps the current tab.
void FrmRequerimentosDiversos::devolveFoco(QWidget *campo, int aba)
{
    if (aba >= 0)
        tabela->setCurrentIndex(aba);
    campo->setFocus();
}

// ---- the request type ----

void FrmRequerimentosDiversos::EncheListRequerimentos()
{
    // Both lists start empty, so a service that had been moved to the requested side is back on
    // the available side after this.
    lstServicos->clear();
    lstServicosAdd->clear();
    Protecao p;
    p([&] { lstServicos->addItems(diversos::ServicosDisponiveis(ConexaoRequerimento())); });
}

void FrmRequerimentosDiversos::CmbTipo_Requerimento_LostFocus()
{
    EncheListRequerimentos();
    // A number in the box normally means that a saved request is shown, whose type settings must
    // stay. In the call centre the number is drawn before the type is chosen, so there the work
    // goes on.
    if (!TxtNum_requerimento->text().trimmed().isEmpty() && vCallCenter != "S")
        return;
    Define_TipoCobranca(3);
    lstServicosAdd->clear();
    const QString texto = CmbTipo_Requerimento->currentText();
    if (texto.trimmed().isEmpty())
        return;
    // The main service is marked by a leading asterisk and otherwise built like the other lines:
    // type 7 gives "*", the description, 100 blanks and "007". The mark keeps it from being
    // removed and tells DadosGravacao which record is the main one.
    lstServicosAdd->insertItem(0, "*" + texto + QString(100, ' ') + zeros(vCod_Requerimento, 3));
}

// Takes over the settings of a type. With 3 it is the type just chosen, found by its description,
// with the default budget and charging; with 2 it is the type of a loaded request, found by code,
// and the budget is not touched. Both ways end in fimTipo, unless a read fails.
void FrmRequerimentosDiversos::Define_TipoCobranca(int vTipo)
{
    Protecao p;
    auto tomaChaves = [this](const diversos::TipoDiversos &t) {
        vEmiteProtocolo = t.emiteProtocolo;
        vEmiteRequerimento = t.emiteRequerimento;
        vEmiteConta = t.emiteConta;
        vEmiteOS = t.emiteOS;
        vInformaContasConsumo = t.informaContasConsumo;
        vCorteRelig = t.corteRelig;
        vRequeridoPeloUsuario = t.requeridoPeloUsuario;
        vUsoObrigDocRequerido = t.usoObrigDocRequerido;
        vUsoObrigCodLig = t.usoObrigCodLig;
        vVerificaReqLograd = t.verificaReqLograd;
        vRevisaoConta = t.revisaoConta;
        // Keeping the old due date is offered just for the bill switches "B" and "X".
        ChkManterVencto->setVisible(vEmiteConta == "B" || vEmiteConta == "X");
        TxtTempoExecucao->setText(TextoTempoExecucao(tiporeq::leTempo(t.tempoExecucao)));
    };
    if (vTipo == 3) {
        // The switches return to their defaults before the lookup, so a blank or unknown
        // description does not leave the settings of the previous type in force.
        vCod_Requerimento = vCod_Requerimento_Orcamento = 0;
        vEmiteProtocolo = vEmiteRequerimento = vEmiteConta = "N";
        ChkManterVencto->hide();
        vEmiteOS = vInformaContasConsumo = vCorteRelig = "N";
        vRequeridoPeloUsuario = "S";
        vUsoObrigDocRequerido = "NNNN";
        vUsoObrigCodLig = "N";
        vRevisaoConta = false;
        tabela->setTabVisible(4, false);
        vAutorizacaoSupervisor = "N";
        int padrao = 1;
        const QString texto = CmbTipo_Requerimento->currentText().trimmed();
        if (!texto.isEmpty()) {
            std::optional<diversos::TipoDiversos> t;
            // After a failed read the method stops with the defaults set above; the budget and the
            // charging list stay as they were.
            if (!p([&] { t = diversos::TipoPorDescricao(ConexaoRequerimento(), texto); }))
                return;
            if (!t) {
                caixa::Beep();
                caixa::MsgBox(u("Erro na procura...!"), caixa::Critico, kDadosRD);
            } else {
                vCod_Requerimento = qint16(t->codigo);
                tomaChaves(*t);
                // A visit can be scheduled just for a type that issues service orders, so the box
                // and its label appear and vanish together.
                const bool agenda = t->emiteOS.trimmed() != "N";
                MskDataAgendamentoOS->setVisible(agenda);
                LblDataAgendamentoOS->setVisible(agenda);
                padrao = t->tipoCobrPadrao;
                // Has to follow tomaChaves, because it decides by vRevisaoConta whether the tab is
                // shown.
                Preenche_RevisaoConta();
                vAutorizacaoSupervisor = t->autorizacaoSupervisor;
            }
        }
        // The tests run from left to right. A new request gets the default budget without a
        // question; for an existing one the clerk is asked, and just "No", meaning not to keep the
        // present budget, replaces it. With the type box disabled there is no question and the
        // budget stays.
        const bool afresh =
            CmdDiversos->text() == "I&nserir" ||
            (CmbTipo_Requerimento->isEnabled() &&
             caixa::MsgBox(u("A alteração do tipo de requerimento, poderá interferir no orçamento já cadastrado.") +
                               "\n\n" + u("Deseja permanecer com o orçamento já cadastrado?"),
                           caixa::SimNao, kDadosRD) == caixa::No);
        if (afresh) {
            vTotalServicos = vTotalMateriais = {};
            for (QLineEdit *c : {TxtValor, TxtValor_a_pagar, TxtVr_parcelas})
                c->setText("0,00");
            orcamento_ = {};
            LstServicos_e_Materiais->clear();
            QVector<diversos::ItemPreOrcamento> itens;
            p([&] { itens = diversos::PreOrcamento(ConexaoRequerimento(), vCod_Requerimento); });
            for (const diversos::ItemPreOrcamento &i : itens) {
                // A copy is passed because the call writes the merged quantity back into its
                // argument.
                db::Dinheiro q = i.qtde;
                AjustaExibe_Orcamento(u("Inclusão"), qint16(i.codigo), q, {}, true, {});
            }
        }
        // The list depends on the switches just read, so it is rebuilt before the type's default
        // entry is searched in it.
        encheCobranca(diversos::ItensCobrancaNovo(vEmiteConta, vInformaContasConsumo));
        {
            const QSignalBlocker b(CmbTipo_Cobranca);
            // The first entry is the fallback. The default replaces it if its text is in the list
            // and its code lies between 0 and 3; the range test is needed because TextoCobranca
            // answers any other code with the text of code 1.
            CmbTipo_Cobranca->setCurrentIndex(0);
            const int i = CmbTipo_Cobranca->findText(diversos::TextoCobranca(padrao));
            if (i >= 0 && padrao >= 0 && padrao <= 3)
                CmbTipo_Cobranca->setCurrentIndex(i);
        }
        // Called by hand because the choice above was made with signals blocked. It adjusts the
        // boxes that depend on the charging type and recomputes the instalments.
        CmbTipo_Cobranca_Click();
    } else if (vTipo == 2) {
        std::optional<diversos::TipoDiversos> t;
        if (!p([&] { t = diversos::TipoPorCodigo(ConexaoRequerimento(), vTipoCarregado); }))
            return;
        if (!t) {
            caixa::Beep();
            caixa::MsgBox(u("Tipo de requerimento ") + zeros(vTipoCarregado, 3) +
                              u(" não encontrado. Verifique...! Processo interrompido."),
                          caixa::Critico, kDadosRD);
        } else {
            vCod_Requerimento = qint16(t->codigo);
            vCod_Requerimento_Orcamento = 0;
            tomaChaves(*t);
            encheCobranca(diversos::ItensCobrancaCarregado(vEmiteConta, vInformaContasConsumo));
            // The review tab needs three things at once: a bill-review type, integration level 1
            // and a connection code above 0.
            const bool revisao =
                vRevisaoConta && vNivelIntegSist == 1 && fixo::ValorNumerico(TxtCod_Ligacao->text()) > 0;
            tabela->setTabVisible(4, revisao);
            LstRevisaoConta->setEnabled(revisao);
        }
    }
    fimTipo();
}

void FrmRequerimentosDiversos::fimTipo()
{
    // Defaults for a request without a number: a type with service orders is confirmed with "SIM",
    // except that the switch "C" starts at "NÃO". With the switch "N" the box is locked. A request
    // with a number keeps its own answer.
    if (TxtNum_requerimento->text().trimmed().isEmpty()) {
        if (vEmiteOS != "N") {
            CmbOSConfirmada->setEnabled(true);
            selecionaTextoRD(CmbOSConfirmada, vEmiteOS == "C" ? u("NÃO") : QString("SIM"));
        } else {
            CmbOSConfirmada->setEnabled(false);
        }
    }
    // The default "NNNN" has four characters and becomes "NNNNNN"; being six long, it is not
    // lengthened again by a second call.
    vUsoObrigDocRequerido = diversos::DocumentosObrigatorios(vUsoObrigDocRequerido);
    Habilita_Opcoes(1);
}

// Returns true when the customer was refused, and by then the form has been cleared. A blank
// connection or a type not yet chosen leaves nothing to check.
bool FrmRequerimentosDiversos::VerificaBloqDebUsuario()
{
    const QString lig = TxtCod_Ligacao->text().trimmed();
    if (lig.isEmpty() || vCod_Requerimento == 0)
        return false;
    const qint32 cod = qint32(fixo::ValorNumerico(lig));
    bool bloqueia = false;
    Protecao p;
    if (!p([&] {
            bloqueia = diversos::Verifica_bloqueio(ConexaoRequerimento(), vCod_Requerimento);
            // The customer's CPF is looked up just for types that refuse debtors. Without a CPF
            // there is nothing to search debts by, and the customer is let through.
            if (bloqueia) {
                const QString cpf = Busca_DocCIC(cod);
                bloqueia = !cpf.trimmed().isEmpty() && Verifica_DebitosCPF(cod, cpf);
            }
        }))
        return false;
    if (!bloqueia)
        return false;
    caixa::MsgBox(u("Não é possível realizar esta operação. Usuário com débitos. Verifique...!"), caixa::Critico,
                  kDadosRD);
    // This clears the connection box, whose change signal calls the check again; the nested call
    // sees an empty code and returns at once.
    Limpar_Variaveis(1);
    vCod_Requerimento = 0;
    return true;
}

bool FrmRequerimentosDiversos::verificacoes(const QString &codLigacao)
{
    bool pode = true;
    Protecao p;
    p([&] {
        pode = diversos::verificacoes(ConexaoRequerimento(), vCod_Requerimento, fixo::ValorNumerico(codLigacao));
    });
    return pode;
}

// ---- the budget ----

void FrmRequerimentosDiversos::mostraOrcamento()
{
    // The visible list is rebuilt whole from the budget in memory, so the two cannot drift apart.
    // The selection goes with it, and removing another line needs a new choice.
    LstServicos_e_Materiais->clear();
    LstServicos_e_Materiais->addItems(orcamento_.linhas);
    LstServicos_e_Materiais->clearSelection();
    LstServicos_e_Materiais->setCurrentRow(-1);
}

// The one path by which this window changes its budget: defaults, values from the pop-up and
// removals all come here. vQtde comes back with the merged quantity, so callers pass a variable of
// their own.
void FrmRequerimentosDiversos::AjustaExibe_Orcamento(const QString &vTipo, qint16 vCod_servico, db::Dinheiro &vQtde,
                                                     db::Dinheiro vOrcamento_Valor, bool vAdicionar,
                                                     db::Dinheiro vValor_Alterado)
{
    // A line belongs to the requested service named beforehand in vCod_Requerimento_Orcamento, or
    // to the window's own type when that is 0. The value is read before it is reset, so it holds
    // for this single call.
    const int tipoLinha = vCod_Requerimento_Orcamento != 0 ? vCod_Requerimento_Orcamento : vCod_Requerimento;
    // Every call starts the next one from the window's own type.
    vCod_Requerimento_Orcamento = 0;
    vValorItem = {};
    Protecao p;
    p([&] {
        diversos::AjustaOrcamento(ConexaoRequerimento(), orcamento_, diversos::OperacaoDe(vTipo), vCod_servico, vQtde,
                                  vOrcamento_Valor, vAdicionar, vValor_Alterado, tipoLinha);
    });
    // The subtotals are copied back even if the change was refused; the budget is then unchanged
    // and so are they.
    vTotalServicos = orcamento_.totalServicos;
    vTotalMateriais = orcamento_.totalMateriais;
    mostraOrcamento();
    Calcula_Parcelas(false);
}

// Collects the texts of the charging boxes, has the amounts computed without the window and writes
// all six boxes back in their standard format. The flag tells that the clerk typed the first
// instalment himself; just the rule of that box passes true.
void FrmRequerimentosDiversos::Calcula_Parcelas(bool vEntradaDigitada)
{
    LstServicos_e_Materiais->clearSelection();
    diversos::EntradaParcelas e;
    // The total comes from the budget in memory, not from TxtValor, which is merely shown.
    e.total = orcamento_.total();
    e.tipoCobranca = CmbTipo_Cobranca->currentText();
    e.desconto = Txtdesconto->text();
    e.parcelas = TxtParcelas->text();
    e.entrada = TxtValorEntrada->text();
    e.valorPago = vValorPago;
    e.entradaDigitada = vEntradaDigitada;
    const diversos::Parcelas r = diversos::Calcula_Parcelas(e);
    // While this is false the rules for instalments, discount and first instalment return at once,
    // so writing the boxes cannot start another computation.
    vCalculoLiberado = false;
    TxtValor->setText(diversos::FormataValor(r.total));
    TxtValor_a_pagar->setText(diversos::FormataValor(r.aPagar));
    TxtVr_parcelas->setText(diversos::FormataValor(r.vrParcelas));
    TxtValorEntrada->setText(diversos::FormataValor(r.entrada));
    Txtdesconto->setText(diversos::FormataValor(r.desconto));
    TxtParcelas->setText(r.textoParcelas());
    vCalculoLiberado = true;
}

// Brings the number of instalments into three digits: "5" becomes "005", while a blank, a text or
// "-2" becomes "001". Nothing happens while a request is being loaded or the boxes are being
// written.
void FrmRequerimentosDiversos::Valida_Parcelas()
{
    if (!vCalculoLiberado || vCarregandoReq)
        return;
    bool numerico = false;
    const QString t = TxtParcelas->text().trimmed();
    const int n = diversos::LeParcelas(t, &numerico);
    // LeParcelas already reads such entries as 1, so its result alone does not show that the text
    // was unusable; the flag and the sign test do.
    if (!numerico || t.toInt() < 0) {
        TxtParcelas->setText("001");
    } else if (n != 0) {
        TxtParcelas->setText(zeros(n, 3));
    } else {
        // Zero is a real choice that cancels existing bills, so it stays just after a
        // confirmation; "No" returns to one instalment.
        const int r = caixa::MsgBox(
            u("Atenção...! A parcela 0 (zero) fará com que as contas existentes sejam canceladas. Deseja prosseguir?"),
            caixa::SimNao, kDadosRD);
        TxtParcelas->setText(r == caixa::No ? "001" : "000");
    }
    Calcula_Parcelas(false);
}

void FrmRequerimentosDiversos::CmbTipo_Cobranca_Click()
{
    const QString texto = CmbTipo_Cobranca->currentText().trimmed();
    // Charging cannot be switched off while budget lines exist; the clerk is told to remove them
    // first, and the first entry is chosen instead.
    if (texto.toUpper() == u("SEM COBRANÇA") && LstServicos_e_Materiais->count() > 0) {
        caixa::MsgBox(u("Atenção! Existem serviços com cobrança lançados para este requerimento.") + "\n" +
                          u("Para não emitir cobrança, remova os serviços listados na aba Orçamento e marque "
                            "novamente esta opção."),
                      caixa::Exclamacao, kDadosRD);
        // Changing the index runs this handler again through its signal, so the outer call must
        // stop here. If the first entry is already chosen there is no signal, and the work
        // continues below.
        if (CmbTipo_Cobranca->currentIndex() != 0) {
            CmbTipo_Cobranca->setCurrentIndex(0); // runs this handler for the first type
            return;
        }
    }
    const QString atual = CmbTipo_Cobranca->currentText().trimmed();
    // The note for the bill is open just for charging codes 1 and 2, compared by their texts.
    const bool imediata = atual == diversos::TextoCobranca(1) || atual == diversos::TextoCobranca(2);
    TxtObsConta->setEnabled(imediata);
    if (atual != diversos::TextoCobranca(2)) {
        TxtValorEntrada->setEnabled(true);
        cmdPercentualEntrada->setEnabled(true);
    } else {
        // Code 2 has no first instalment: the amount is set to zero and locked so that no earlier
        // value goes into the computation.
        TxtValorEntrada->setText("0,00");
        TxtValorEntrada->setEnabled(false);
        cmdPercentualEntrada->setEnabled(false);
        TxtVr_parcelas->setText("0,00");
    }
    Calcula_Parcelas(false);
}

// The note is erased when the focus leaves the box, not on each change, so passing over other
// entries on the way does not lose the text.
void FrmRequerimentosDiversos::CmbTipo_Cobranca_LostFocus()
{
    const QString t = CmbTipo_Cobranca->currentText();
    if (t != diversos::TextoCobranca(2) && t != diversos::TextoCobranca(1)) {
        TxtObsConta->clear();
        TxtObsConta->setEnabled(false);
    } else {
        TxtObsConta->setEnabled(true);
    }
}

void FrmRequerimentosDiversos::cmdPercentualEntrada_Click()
{
    const auto entrada =
        requests::PedePercentualEntrada(diversos::LeParcelas(TxtParcelas->text()), TxtValor_a_pagar->text(), kDadosRD);
    // No value came back from the question, so the present amount stays.
    if (!entrada)
        return;
    TxtValorEntrada->setText(diversos::FormataValor(*entrada));
    // Setting a text does not move the focus, so the rule for a typed amount is run by hand; the
    // percentage result passes the same checks.
    TxtValorEntrada_LostFocus();
}

// Checks the first instalment typed by the clerk and then recomputes the others around it. Without
// a type there is nothing to charge yet, and the amount is left alone.
void FrmRequerimentosDiversos::TxtValorEntrada_LostFocus()
{
    if (CmbTipo_Requerimento->currentText().trimmed().isEmpty())
        return;
    const int parcelas = diversos::LeParcelas(TxtParcelas->text());
    if (TxtValorEntrada->text().trimmed().isEmpty()) {
        caixa::MsgBox(u("Atenção!") + "\r\r" + u("O valor de entrada não pode ser vazio. Verifique...!"),
                      caixa::Exclamacao, "Controle de dados");
        // An emptied box takes the regular instalment value; with fewer than two instalments there
        // is nothing further to share out.
        TxtValorEntrada->setText(TxtVr_parcelas->text());
        if (parcelas < 2)
            return;
    }
    if (!vCalculoLiberado || vCarregandoReq)
        return;
    // An amount that cannot be read counts as zero, and with nothing to pay the first instalment
    // is zero too.
    const db::Dinheiro aPagar = diversos::LeValor(TxtValor_a_pagar->text()).value_or(db::Dinheiro());
    if (aPagar <= db::Dinheiro()) {
        TxtValorEntrada->setText("0,00");
        return;
    }
    if (Frame_1->title().isEmpty() && !TxtValorEntrada->text().trimmed().isEmpty()) {
        const std::optional<db::Dinheiro> entrada = diversos::LeValor(TxtValorEntrada->text());
        // An empty text means that the amount is accepted. Otherwise the text is the reason shown,
        // the box is emptied and the clerk is put back into it.
        const QString erro = requests::RecusaEntrada(entrada, aPagar, parcelas);
        if (!erro.isEmpty()) {
            caixa::MsgBox(erro, caixa::Critico, kDadosRD);
            TxtValorEntrada->clear();
            devolveFoco(TxtValorEntrada);
            return;
        }
    }
    Calcula_Parcelas(true);
}

// Accepts a percentage from 0 to 95, both included: "12,5" is rewritten as "12,50", while 96 is
// refused and becomes "0,00". A blank box counts as no discount.
void FrmRequerimentosDiversos::Txtdesconto_LostFocus()
{
    if (!vCalculoLiberado || vCarregandoReq)
        return;
    const QString t = Txtdesconto->text().trimmed();
    if (!t.isEmpty()) {
        // A text that is not a number is replaced by zero without a message; the returning focus
        // shows where to type again.
        const auto v = diversos::LeValor(t);
        if (!v) {
            Txtdesconto->setText("0,00");
            devolveFoco(Txtdesconto);
            return;
        }
        if (*v < db::Dinheiro() || *v > db::Dinheiro::deInteiro(95)) {
            caixa::MsgBox(u("Percentual inválido!"), caixa::Informacao, "Controle de dados");
            Txtdesconto->setText("0,00");
            devolveFoco(Txtdesconto);
            return;
        }
        Txtdesconto->setText(diversos::FormataValor(*v));
    } else {
        Txtdesconto->setText("0,00");
    }
    Calcula_Parcelas(false);
}

void FrmRequerimentosDiversos::TxtParcelas_LostFocus()
{
    Valida_Parcelas();
}

void FrmRequerimentosDiversos::SpbParcelas_UpClick()
{
    // A blank box reads as 1, so the first click on the arrow gives "002".
    TxtParcelas->setText(zeros(diversos::LeParcelas(TxtParcelas->text()) + 1, 3));
    // The result can be 1 just when the count came from 0. A single instalment leaves nothing to
    // split, so the first-instalment box is locked.
    const bool um = diversos::LeParcelas(TxtParcelas->text()) == 1;
    TxtValorEntrada->setEnabled(!um);
    Calcula_Parcelas(false);
}

// Counting down stops at 1. Zero can just be typed, where Valida_Parcelas asks for confirmation;
// if the box already holds zero or no number, the arrow merely clears the instalment value.
void FrmRequerimentosDiversos::SpbParcelas_DownClick()
{
    const int n = TxtParcelas->text().trimmed().toInt();
    if (n <= 0) {
        TxtVr_parcelas->setText("0,00");
        return;
    }
    const int novo = n > 1 ? n - 1 : n;
    TxtParcelas->setText(zeros(novo, 3));
    TxtValorEntrada->setEnabled(novo != 1);
    Calcula_Parcelas(false);
}

void FrmRequerimentosDiversos::CmdAdicionar_Orcamento_Click()
{
    if (CmbTipo_Requerimento->currentText().trimmed().isEmpty())
        return;
    // The "5" names this window as the receiver and must match the number registered in Form_Load;
    // chosen values then arrive in recebeValor.
    if (!executaAcaoValor("FrmAdicionar_Valores", "5"))
        mostraStatus(u("Esta opção ainda não está disponível: ") + CmdAdicionar_Orcamento->objectName());
}

// Receives one chosen value from the pop-up. AjustaExibe_Orcamento resets the owning type after
// each call, so the selected service is looked up again for the next value.
void FrmRequerimentosDiversos::recebeValor(const QString &mudanca, qint64 codigo, db::Dinheiro qtde)
{
    // The requested service selected takes the line; none, the window's own type.
    if (vCod_Requerimento_Orcamento == 0) {
        const QListWidgetItem *it = lstServicosAdd->currentItem();
        vCod_Requerimento_Orcamento =
            it && it->isSelected() ? qint16(diversos::CodigoLinhaServico(it->text())) : vCod_Requerimento;
    }
    AjustaExibe_Orcamento(mudanca, qint16(codigo), qtde, {}, true, {});
}

void FrmRequerimentosDiversos::CmdRemover_orcamento_Click()
{
    const QListWidgetItem *it = LstServicos_e_Materiais->currentItem();
    if (!it || !it->isSelected()) {
        caixa::Beep();
        caixa::MsgBox(u("Nenhum serviço ou material selecionado. Verifique...!"), caixa::Informacao, kDadosRD);
        return;
    }
    // The visible text is all that is needed: code and quantity are read back from their fixed
    // positions, which is why the list must show the budget lines unaltered.
    const diversos::LinhaOrcamento l = diversos::LeLinha(it->text());
    db::Dinheiro q = l.qtde;
    AjustaExibe_Orcamento(u("Exclusão"), qint16(l.codigo), q, {}, true, {});
}

// ---- the requested services ----

void FrmRequerimentosDiversos::adicionaPreOrcamento(int codigo, bool adicionar)
{
    QVector<diversos::ItemPreOrcamento> itens;
    Protecao p;
    if (!p([&] { itens = diversos::PreOrcamento(ConexaoRequerimento(), codigo); }))
        return;
    for (const diversos::ItemPreOrcamento &i : itens) {
        // Set again for each item, because every call of AjustaExibe_Orcamento resets it; set once
        // before the loop, it would hold for the first item alone.
        if (adicionar)
            vCod_Requerimento_Orcamento = qint16(codigo);
        db::Dinheiro q = i.qtde;
        AjustaExibe_Orcamento(u("Inclusão"), qint16(i.codigo), q, {}, adicionar, {});
        vCod_Requerimento_Orcamento = 0;
    }
}

void FrmRequerimentosDiversos::lstServicos_DblClick()
{
    QListWidgetItem *it = lstServicos->currentItem();
    if (!it || !it->isSelected())
        return;
    // From the second service on there is an order of execution and a split of charges to decide,
    // so the controls for both appear now.
    for (QWidget *w : std::initializer_list<QWidget *>{cmbExecutarOrdem, cmdAjudaSequencia, LabelExecutarOrdem,
                                                       cmbCobranca_no_principal, LabelCobranca, cmdAjudaCobranca})
        w->show();
    const QString linha = it->text();
    // The line's code is read and its budget added while the text is at hand; the row is then
    // copied to the other list, and the old one is taken out and deleted, since takeItem leaves
    // that to the caller.
    adicionaPreOrcamento(diversos::CodigoLinhaServico(linha), true);
    lstServicosAdd->addItem(linha);
    delete lstServicos->takeItem(lstServicos->row(it));
}

void FrmRequerimentosDiversos::lstServicosAdd_DblClick()
{
    // The line with the asterisk is the main service, and it stays as long as the request has that
    // type.
    QListWidgetItem *it = lstServicosAdd->currentItem();
    if (!it || !it->isSelected() || it->text().startsWith('*'))
        return;
    const QString linha = it->text();
    adicionaPreOrcamento(diversos::CodigoLinhaServico(linha), false);
    // The service returns to the end of the available list, not to its former place.
    lstServicos->addItem(linha);
    delete lstServicosAdd->takeItem(lstServicosAdd->row(it));
}

// The position in this list is the service index under which DadosGravacao reads the line, so
// moving a row changes which record the service gets.
void FrmRequerimentosDiversos::cmdUp_Click()
{
    const int i = lstServicosAdd->currentRow();
    if (i <= 0 || !lstServicosAdd->currentItem()->isSelected())
        return;
    lstServicosAdd->insertItem(i - 1, lstServicosAdd->takeItem(i));
    lstServicosAdd->setCurrentRow(i - 1);
}

void FrmRequerimentosDiversos::cmdDown_Click()
{
    const int i = lstServicosAdd->currentRow();
    if (i < 0 || i >= lstServicosAdd->count() - 1 || !lstServicosAdd->currentItem()->isSelected())
        return;
    // Once row i is taken out, the row below has moved up to i, so inserting at i + 1 lands behind
    // it: A, B, C with i = 0 becomes B, C and then B, A, C.
    lstServicosAdd->insertItem(i + 1, lstServicosAdd->takeItem(i));
    lstServicosAdd->setCurrentRow(i + 1);
}

void FrmRequerimentosDiversos::cmbExecutarOrdem_Click()
{
    // A fixed order of execution forces the charge onto the main request and locks that choice; a
    // free order proposes separate charges and lets the clerk decide.
    if (cmbExecutarOrdem->currentText() == "SIM") {
        cmbCobranca_no_principal->setCurrentIndex(0);
        cmbCobranca_no_principal->setEnabled(false);
    } else if (cmbExecutarOrdem->currentText() == u("NÃO")) {
        cmbCobranca_no_principal->setCurrentIndex(1);
        cmbCobranca_no_principal->setEnabled(true);
    }
}

void FrmRequerimentosDiversos::cmdAjudaCobranca_Click()
{
    caixa::MsgBox(u("Configuração de cobrança do requerimento.") + "\r\r" +
                      u("SIM - A cobrança será lançada no requerimento principal e será gerada apenas uma conta.") +
                      "\r\r" +
                      u("NÃO - A cobrança será lançada individualmente, cada serviço/taxa será lançado em seu "
                        "respectivo requerimento e cada requerimento terá uma conta."),
                  caixa::Informacao, u("Controle de Cobrança"));
}

void FrmRequerimentosDiversos::cmdAjudaSequencia_Click()
{
    caixa::MsgBox(u("Configuração de execução das ordens de serviço.") + "\r\r" +
                      u("SIM - Será liberada apenas o primeiro serviço da lista e os demais serviços serão liberados "
                        "manualmente pelo supervisor após a execução do serviço, e assim sucessivamente.") +
                      "\r\r" + u("NÃO - Será liberada todas as ordens de serviço, respeitando as regras de pagamento."),
                  caixa::Informacao, u("Controle de Cobrança"));
}

// ---- customer, requester and address fields ----

namespace {

QString semApostrofoRD(const QString &t)
{
    // Each apostrophe becomes a blank, so the length of the text does not change.
    return QString(t).replace('\'', ' ');
}

// A date typed as "dd/mm/yyyy" (or its eight digits); invalid otherwise.
QDate dataRD(const QString &texto)
{
    // "05/03/2024" and "05032024" give the same eight digits. "5/3/2024" gives just six and counts
    // as invalid, so day and month need their leading zeros.
    const QString d = Somente_Numeros(texto);
    return d.size() == 8 ? ligacao::DataDigitada(d) : QDate();
}

} // namespace

// Fills the table of rules that run when the focus leaves a box. The event filter looks a control
// up here, so one without an entry is left unchecked.
void FrmRequerimentosDiversos::instalaRegras()
{
    // One control holds one rule: a second entry for the same control would replace the first.
    auto regra = [this](QObject *w, std::function<void()> f) { regrasSaida_.insert(w, std::move(f)); };
    regra(CmbTipo_Requerimento, [this] { CmbTipo_Requerimento_LostFocus(); });
    regra(CmbTipo_Cobranca, [this] { CmbTipo_Cobranca_LostFocus(); });
    regra(TxtValorEntrada, [this] { TxtValorEntrada_LostFocus(); });
    regra(Txtdesconto, [this] { Txtdesconto_LostFocus(); });
    regra(TxtParcelas, [this] { TxtParcelas_LostFocus(); });
    // Three degrees of tidying share this helper: apostrophes always go, while trimming and upper
    // case depend on the box.
    auto ajusta = [](QLineEdit *c, bool apara, bool maiusculas) {
        QString t = semApostrofoRD(c->text());
        if (apara)
            t = t.trimmed();
        if (maiusculas)
            t = t.toUpper();
        c->setText(t);
    };
    // The rules copy the box pointer and the helper, because both are local here while the rules
    // live as long as the window.
    for (QLineEdit *c : {TxtNome_requerente, Txtquadrante_zona, Txtsub_quadra, Txtsub_lote, txtObservacao})
        regra(c, [=] { ajusta(c, true, true); });
    for (QLineEdit *c : {Txtdocumentos_apresentados, Txtend_compl_servico})
        regra(c, [=] { ajusta(c, false, true); });
    for (QLineEdit *c : {TxtDoc_RG, TxtobservacaoReq})
        regra(c, [=] { ajusta(c, false, false); });
    regra(TxtObsConta, [=, this] { ajusta(TxtObsConta, false, !TxtObsConta->text().trimmed().isEmpty()); });
    regra(Txtend_compl_requerente, [=, this] {
        ajusta(Txtend_compl_requerente, false, true);
        // Unlike street and number, the complement goes to the service address each time, without
        // a question and whatever the copy setting says.
        Txtend_compl_servico->setText(Txtend_compl_requerente->text());
    });
    regra(MskDoc_CIC, [this] { Valida_CPF(MskDoc_CIC); });
    regra(MskDoc_CNPJ, [this] { Valida_CNPJ(MskDoc_CNPJ); });
    const std::pair<QLineEdit *, int> larguras[] = {{Msksub_quadrante_rota, 2}, {Msksetor, 2}, {Mskquadra, 2},
                                                    {MskLote, 2},               {MskUnidade, 4}, {MskSequencia, 4},
                                                    {MskNum_Protocolo, 6}};
    for (const auto &[c, n] : larguras)
        regra(c, [c = c, n = n] {
            // Pads with zeros to the width of the field: "7" becomes "07" in a two-digit box and
            // "0007" in a four-digit one. A blank stays blank, so "not given" is not turned into
            // zero.
            if (!c->text().trimmed().isEmpty())
                c->setText(zeros(fixo::ValorNumerico(c->text()), n));
        });
    regra(mskTelefone, [this] {
        const int n = int(Somente_Numeros(mskTelefone->text()).size());
        // A blank phone is allowed; otherwise area code and number need at least ten digits, and
        // punctuation is not counted.
        if (n > 0 && n < 10) {
            caixa::MsgBox(u("Número de telefone do requerente inválido. Verifique...!"), caixa::Exclamacao,
                          "Controle de dados");
            devolveFoco(mskTelefone, 0);
        }
    });
    regra(mskCelRequerente, [this] { regraCelular(); });
    regra(txtEmailRequerente, [this] {
        txtEmailRequerente->setText(semApostrofoRD(txtEmailRequerente->text()));
        regraEmail();
    });
    regra(MskData_Requerimento, [this] {
        regraData(MskData_Requerimento, true, u("Atenção...! A data do requerimento não pode estar vazia...!"));
    });
    // Decision and date go together: no decision clears the date, and a decision without a date
    // gets today's, while a date already typed is kept.
    regra(CmbDeferimento, [this] {
        if (CmbDeferimento->currentIndex() < 0)
            Mskdeferimento_data->clear();
        else if (Mskdeferimento_data->text().trimmed().isEmpty())
            Mskdeferimento_data->setText(QDate::currentDate().toString("dd/MM/yyyy"));
    });
    regra(Mskdeferimento_data, [this] {
        if (Mskdeferimento_data->text().trimmed().isEmpty())
            return;
        // The reverse check: a date without a decision is erased, and so is one that does not
        // exist.
        if (CmbDeferimento->currentIndex() < 0) {
            caixa::MsgBox(u("Não pode haver data sem informar se está deferido ou indeferido. Verifique...!"),
                          caixa::Informacao, kDadosRD);
            Mskdeferimento_data->clear();
        } else if (!dataRD(Mskdeferimento_data->text()).isValid()) {
            caixa::MsgBox(u("Data inválida...!"), caixa::Informacao, kDadosRD);
            Mskdeferimento_data->clear();
        }
    });
    regra(MskDt_venc, [this] {
        if (MskDt_venc->text().trimmed().isEmpty()) {
            // The due date may not stay empty; a blank gets the same default as a new request,
            // today plus the configured days.
            MskDt_venc->setText(QDate::currentDate().addDays(vDiasVenc).toString("dd/MM/yyyy"));
            return;
        }
        regraData(MskDt_venc, false, {});
    });
    regra(MskDataAgendamentoOS, [this] {
        if (MskDataAgendamentoOS->text().trimmed().isEmpty())
            return;
        const QDate d = dataRD(MskDataAgendamentoOS->text());
        QString texto = d.isValid() ? d.toString("dd/MM/yyyy") : MskDataAgendamentoOS->text();
        // A valid date is put into its standard form before the check; a refused one is cleared
        // and the focus returns to the box.
        if (!Valida_Data(texto, true, false, true)) {
            MskDataAgendamentoOS->clear();
            devolveFoco(MskDataAgendamentoOS);
            return;
        }
        MskDataAgendamentoOS->setText(texto);
    });
    regra(CmbEnd_requerente, [this] { copiaLogradouro(); });
    regra(Cmbend_servico, [this] { Cmbend_servico_LostFocus(); });
    regra(Mskend_num_servico, [this] { Mskend_num_servico_LostFocus(); });
    regra(MskEnd_num_requerente, [this] { copiaNumero(); });
    // The apostrophe never stays in these boxes (the key the old screens
    // took back with a Backspace).
    for (QLineEdit *c : {txtEmailRequerente, Txtdocumentos_apresentados, Txtend_compl_requerente, TxtDoc_RG,
                         TxtObsConta, Txtend_compl_servico, Txtsub_quadra, Txtsub_lote, Txtquadrante_zona,
                         TxtobservacaoReq, txtObservacao, TxtNome_requerente})
        connect(c, &QLineEdit::textEdited, this, [c](const QString &t) {
            if (t.contains('\'')) {
                const int pos = c->cursorPosition();
                c->setText(QString(t).remove('\''));
                c->setCursorPosition(qMax(0, pos - 1));
            }
        });
}

void FrmRequerimentosDiversos::SaiDoCampo(QWidget *campo)
{
    const auto it = regrasSaida_.constFind(campo);
    if (it == regrasSaida_.constEnd() || emRegra_)
        return;
    // Rules may open message boxes, which take the focus from the control and would queue more
    // rules; while this flag is set neither the filter nor this method starts another one.
    emRegra_ = true;
    Protecao p;
    ProtegeRecusa(p, *it, caixa::Critico, kDadosRD);
    emRegra_ = false;
}

// Shared check for dates: a valid one is rewritten in full form, so "05032024" becomes
// "05/03/2024". A blank is refused just where the caller says so, with the caller's own text.
void FrmRequerimentosDiversos::regraData(QLineEdit *caixa, bool vaziaProibida, const QString &vazia)
{
    if (caixa->text().trimmed().isEmpty()) {
        if (vaziaProibida) {
            caixa::MsgBox(vazia, caixa::Critico, kDadosRD);
            devolveFoco(caixa);
        }
        return;
    }
    const QDate d = dataRD(caixa->text());
    if (!d.isValid()) {
        caixa::MsgBox(u("Data inválida...!"), caixa::Critico, kDadosRD);
        // An invalid due date is erased, and leaving it blank brings back the default; the other
        // dates keep the typed text so that it can be corrected.
        if (caixa == MskDt_venc)
            caixa->clear();
        devolveFoco(caixa);
        return;
    }
    caixa->setText(d.toString("dd/MM/yyyy"));
}

void FrmRequerimentosDiversos::regraCelular()
{
    // Working from the digits alone, the rule gives the same result when run again on a formatted
    // number. Ten digits such as 1234567890 become "(12)3456-7890", and eleven such as 12345678901
    // become "(12)34567-8901"; other lengths are refused.
    const QString d = Somente_Numeros(mskCelRequerente->text());
    if (d.isEmpty())
        return;
    if (d.size() == 10) {
        mskCelRequerente->setText("(" + d.left(2) + ")" + d.mid(2, 4) + "-" + d.mid(6));
    } else if (d.size() == 11) {
        mskCelRequerente->setText("(" + d.left(2) + ")" + d.mid(2, 5) + "-" + d.mid(7));
    } else {
        caixa::MsgBox(u("Número de telefone celular do usuário inválido. Verifique...!"), caixa::Exclamacao,
                      "Controle de dados");
        devolveFoco(mskCelRequerente, 0);
    }
}

// An address is accepted after it has been typed twice in the same way, capitals included. Each
// difference brings the question again; a blank answer gives up the confirmation and returns the
// focus to the box.
void FrmRequerimentosDiversos::regraEmail()
{
    const QString email = txtEmailRequerente->text().trimmed();
    if (email.isEmpty())
        return;
    // The check works on a copy, so the confirmation below is compared with what the clerk typed.
    QString copia = email;
    if (!Valida_Email(copia)) {
        caixa::MsgBox(u("Email inválido! Verifique..."), caixa::Critico, kDadosRD);
    } else {
        for (;;) {
            caixa::Beep();
            const QString outra =
                caixa::InputBox(u("Digite o email novamente: "), u("Confirmação de email")).trimmed();
            if (outra.isEmpty())
                break;
            if (outra == email)
                return;
            caixa::Beep();
            caixa::MsgBox(u("Atenção!") + "\r" + u("Confirmação de email não confere. Verifique!"), caixa::Critico,
                          kDadosRD);
        }
    }
    // Reached by an address that failed the check and by a confirmation left blank; the text stays
    // in the box.
    devolveFoco(txtEmailRequerente, 0);
}

// Copies the requester's street to the service address if the setting asks for it. The question
// comes just when another street is already there; an empty or equal one is filled without asking.
void FrmRequerimentosDiversos::copiaLogradouro()
{
    if (!vCopiaNumeroEndereco)
        return;
    const QString servico = Cmbend_servico->currentText().trimmed();
    if (!servico.isEmpty() && servico.toUpper() != CmbEnd_requerente->currentText().trimmed().toUpper() &&
        caixa::MsgBox(u("Endereço de serviço já preenchido.") + "\n" + u("Deseja alterá-lo para a nova seleção?"),
                      caixa::SimNao, kDadosRD) == caixa::No)
        return;
    // Both boxes list the same streets in the same order.
    Cmbend_servico->setCurrentIndex(CmbEnd_requerente->currentIndex());
}

// The same rule for the house number: it asks before replacing a different number and copies
// silently otherwise.
void FrmRequerimentosDiversos::copiaNumero()
{
    if (!vCopiaNumeroEndereco)
        return;
    const QString servico = Mskend_num_servico->text().trimmed();
    if (!servico.isEmpty() && servico != MskEnd_num_requerente->text().trimmed() &&
        caixa::MsgBox(u("Número do endereço de serviço já preenchido.") + "\n" +
                          u("Deseja alterá-lo para a novo número digitado?"),
                      caixa::SimNao, kDadosRD) == caixa::No)
        return;
    Mskend_num_servico->setText(MskEnd_num_requerente->text());
}

// With `vCombo` 5 the street line is returned and no box changes; with 1 to 4 the street is chosen
// in that box and the result is empty. An unknown street, or a read that fails, also gives an
// empty text.
QString FrmRequerimentosDiversos::Busca_Logradouro(qint64 vCod_logradouro, int vCombo)
{
    std::optional<QString> linha;
    Protecao p;
    if (!p([&] { linha = diversos::LinhaLogradouroDe(ConexaoContas(), vCod_logradouro); }) || !linha)
        return {};
    if (vCombo == 5)
        return *linha;
    QComboBox *caixas[] = {CmbEnd_requerente, Cmbend_servico, Cmbend_servico_lado_direito,
                           Cmbend_servico_lado_esquerdo};
    if (vCombo < 1 || vCombo > 4)
        return {};
    QComboBox *c = caixas[vCombo - 1];
    int i = c->findText(*linha);
    if (i < 0) {
        // A street outside the operator's list (another municipality, an
        // inactive one) joins the lists so it can be shown.
        logradouros_->acrescenta({*linha, vCod_logradouro});
        // The new row is now in the shared model, so the search is repeated to get its index in
        // the box.
        i = c->findText(*linha);
    }
    c->setCurrentIndex(i);
    return {};
}

void FrmRequerimentosDiversos::TxtCod_Ligacao_Change()
{
    // The code "00000" stands for no connection here, so no debts are looked up for it.
    if (TxtCod_Ligacao->text() != "00000")
        VerificaBloqDebUsuario();
}

void FrmRequerimentosDiversos::CmdLocalizarUsuario_Click()
{
    // One first-opening flag for both searches, for this window's life.
    frmlocalizar_Usuario::instancia()->Abre(kJanelaRD, true, true, !vLocalizarIniciado);
    vLocalizarIniciado = true;
}

void FrmRequerimentosDiversos::CmdLocalizar_Click()
{
    // The form is cleared, and the hold on a shown request released, before the search opens; what
    // was typed is gone even if nothing is chosen there.
    Limpar_Variaveis(1);
    frmlocalizar_Requerente::Abre("frmRequerimentosDiversos", vTipoRotaLeit, !vLocalizarIniciado);
    vLocalizarIniciado = true;
}

void FrmRequerimentosDiversos::novoLogradouro(QComboBox *destino)
{
    // The street registration learns from the shared state which box should receive the new
    // street, so this is set before it opens. If the action cannot run, the entry is taken back,
    // so a later registration does not fill this box.
    estado().ComboLogradouroDestino = destino;
    if (!executaAcao("mnucadlogradouro")) {
        estado().ComboLogradouroDestino.clear();
        mostraStatus(u("Esta opção ainda não está disponível: ") + destino->objectName());
    }
}

void FrmRequerimentosDiversos::enderecoLivre(bool requerente)
{
    QListWidget *lista = requerente ? lstEndRequerente_Personalizado : lstEndServico_Personalizado;
    // A visible list means that a free address is already in use, so the question is skipped and
    // that address is edited. Otherwise "Yes" leads to the street registration and "No" to the
    // free address form.
    if (lista->isHidden() &&
        caixa::MsgBox(requerente ? u("O endereço do requerente pertence ao município?")
                                 : u("O endereço do serviço pertence ao município?"),
                      caixa::SimNao, "Controle de dados") == caixa::Yes) {
        novoLogradouro(requerente ? CmbEnd_requerente : Cmbend_servico);
        return;
    }
    // The second value tells the form whose address it is: "2" for the requester, "1" for the
    // service.
    if (!executaAcaoValores("frmCadEnderecoCorresp", {kJanelaRD, requerente ? "2" : "1"}, this))
        mostraStatus(u("Esta opção ainda não está disponível: frmCadEnderecoCorresp"));
}

void FrmRequerimentosDiversos::cmdCadastraLogradouro_Req_Click()
{
    enderecoLivre(true);
}

void FrmRequerimentosDiversos::cmdCadastraLogradouro_Serv_Click()
{
    enderecoLivre(false);
}

void FrmRequerimentosDiversos::cmdCadastraLogradouro_Direito_Click()
{
    novoLogradouro(Cmbend_servico_lado_direito);
}

void FrmRequerimentosDiversos::cmdCadastraLogradouro_Esquerdo_Click()
{
    novoLogradouro(Cmbend_servico_lado_esquerdo);
}

// ---- bill review ----

void FrmRequerimentosDiversos::Preenche_RevisaoConta()
{
    const qint64 cod = fixo::ValorNumerico(TxtCod_Ligacao->text());
    if (!vRevisaoConta || vNivelIntegSist != 1 || cod <= 0) {
        tabela->setTabVisible(4, false);
        LstRevisaoConta->clear();
        txtTotal->clear();
        return;
    }
    LstRevisaoConta->setEnabled(true);
    tabela->setTabVisible(4, true);
    LstRevisaoConta->clear();
    txtTotal->clear();
    vTotalRevisao = {};
    QVector<diversos::ContaRevisao> contas;
    Protecao p;
    p([&] { contas = diversos::ContasRevisao(ConexaoContas(), cod); });
    for (const diversos::ContaRevisao &c : contas) {
        LstRevisaoConta->addItem(diversos::LinhaRevisaoConta(c));
        // The total covers all listed bills, whether selected or not; it is kept exact here and
        // formatted once at the end.
        vTotalRevisao += c.valorConta;
    }
    txtTotal->setText(diversos::FormataValor(vTotalRevisao));
}

// ---- the record writer's values ----

diversos::DadosRequerimento FrmRequerimentosDiversos::DadosGravacao(int indiceServico, qint32 numero,
                                                                    const QString &dataRef) const
{
    diversos::DadosRequerimento d;
    d.numRequerimento = numero;
    d.dataRefRequerimento = dataRef;
    d.indiceServico = indiceServico;
    // Beyond the end of the list item() gives null. The record is then treated as the main service
    // and takes the window's own type, which covers a request whose service list is empty.
    const QListWidgetItem *servico = lstServicosAdd->item(indiceServico);
    d.servicoPrincipal = !servico || servico->text().startsWith('*');
    d.codRequerimento = servico ? diversos::CodigoLinhaServico(servico->text()) : vCod_Requerimento;
    d.codLigacao = fixo::ValorNumerico(TxtCod_Ligacao->text());
    d.nomeRequerente = TxtNome_requerente->text();
    // Code and name come from the same box: the code is 0 when no street is chosen, and the name
    // is then empty.
    d.endRequerente = CodigoLogradouro(CmbEnd_requerente);
    d.nomeEndRequerente = NomeLogradouro(CmbEnd_requerente);
    d.endNumRequerente = fixo::ValorNumerico(MskEnd_num_requerente->text());
    d.endComplRequerente = Txtend_compl_requerente->text();
    d.celular = mskCelRequerente->text();
    d.email = txtEmailRequerente->text();
    d.telefone = mskTelefone->text();
    d.rg = TxtDoc_RG->text();
    d.cpf = MskDoc_CIC->text();
    d.cnpj = MskDoc_CNPJ->text();
    d.documentos = Txtdocumentos_apresentados->text();
    d.arrayEndRequerente = txtArray_EndRequerente->text();
    d.arrayEndServico = txtArray_EndServico->text();
    d.endServico = CodigoLogradouro(Cmbend_servico);
    d.nomeEndServico = NomeLogradouro(Cmbend_servico);
    d.endNumServico = fixo::ValorNumerico(Mskend_num_servico->text());
    d.endComplServico = Txtend_compl_servico->text();
    d.ladoDireito = CodigoLogradouro(Cmbend_servico_lado_direito);
    d.nomeLadoDireito = NomeLogradouro(Cmbend_servico_lado_direito);
    d.ladoEsquerdo = CodigoLogradouro(Cmbend_servico_lado_esquerdo);
    d.nomeLadoEsquerdo = NomeLogradouro(Cmbend_servico_lado_esquerdo);
    d.observacao = txtObservacao->text();
    d.mapaMarcado = ChkMapaCadastral->isChecked();
    d.tipoRotaLeit = vTipoRotaLeit;
    d.zona = Txtquadrante_zona->text();
    d.rota = Msksub_quadrante_rota->text();
    d.setor = Msksetor->text();
    d.quadra = Mskquadra->text();
    d.subQuadra = Txtsub_quadra->text();
    d.lote = MskLote->text();
    d.subLote = Txtsub_lote->text();
    d.unidade = MskUnidade->text();
    d.sequencia = MskSequencia->text();
    // Passed on as text because the box has a third answer besides yes and no, the one for an
    // inspection.
    d.osConfirmadaTexto = CmbOSConfirmada->currentText();
    d.possuiLigacao = CmbPossuiLigacao->currentText() == "SIM";
    d.modoLink = vModoLink;
    d.dataRequerimento = MskData_Requerimento->text();
    d.numProtocolo = fixo::ValorNumerico(MskNum_Protocolo->text());
    d.deferimentoTexto = CmbDeferimento->currentText();
    d.deferimentoData = Mskdeferimento_data->text();
    d.dataAgendamento = MskDataAgendamentoOS->text();
    d.observacaoReq = TxtobservacaoReq->text();
    d.observacaoConta = TxtObsConta->text();
    d.obsContaUsuario = txtObs_conta_usuario->text();
    d.religacaoForcada = vReligacaoForcada;
    d.corteForcado = vCorteForcado;
    d.situacaoUsuario = vSituacaoUsuario;
    d.emiteOS = vEmiteOS;
    d.executarOrdem = cmbExecutarOrdem->currentText() == "SIM";
    d.cobrancaNoPrincipal = cmbCobranca_no_principal->currentText() == "SIM";
    d.ordemAutorizadaSupervisor = vOrdemAutorizadaSupervisor;
    d.abaServicosVisivel = tabela->isTabVisible(1);
    d.servicosSolicitados = lstServicosAdd->count();
    d.tipoCobrancaTexto = CmbTipo_Cobranca->currentText();
    d.descontoTexto = Txtdesconto->text();
    d.parcelasTexto = TxtParcelas->text();
    d.valorAPagarTexto = TxtValor_a_pagar->text();
    d.valorEntradaTexto = TxtValorEntrada->text();
    // Taken from memory and not from the visible list; these are the fixed-width lines whose parts
    // are read by position.
    d.linhasOrcamento = orcamento_.linhas;
    d.emiteConta = vEmiteConta;
    d.vencimentoTexto = MskDt_venc->text();
    d.manterVencimento = ChkManterVencto->isChecked();
    // The button's caption decides whether this is an update; it must match the text set for that
    // mode to the letter.
    d.atualizando = CmdDiversos->text() == "A&tualizar";
    d.especie = CmbTipo_Requerimento->currentText();
    // Just the bills the clerk selected go along, as whole lines, since their guide numbers and
    // amounts are found by position.
    for (int i = 0; i < LstRevisaoConta->count(); ++i)
        if (LstRevisaoConta->item(i)->isSelected())
            d.revisoesSelecionadas << LstRevisaoConta->item(i)->text();
    return d;
}

} // namespace rq
