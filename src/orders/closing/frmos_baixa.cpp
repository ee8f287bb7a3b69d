/*
 * Runs the closing window from opening to unload and turns a typed number into a loaded order. The
 * constructor builds the controls, wires them and applies the stored settings. When the clerk
 * leaves MskNum_OS, the event filter calls MskNum_OS_LostFocus, which works out the order's key,
 * keeps it in vNumOS and hands over to Ve_se_existe. Changing the search mode or entering the
 * number box leads to the common reset, Limpar_Variaveis, unless vvBaixaChamadaExterna is set.
 * Form_Unload ends the window's own transaction, stores the clerk's choices and drops the work
 * table, guarded by fechado_ so that it runs once.
 */
#include "orders/closing/frmos_baixa.h"
#include "orders/closing/baixa_abertura.h"
#include "orders/closing/baixa_caixas.h"
#include "orders/closing/baixa_listas.h"
#include "orders/closing/baixa_navegacao.h"
#include "orders/closing/baixa_reinicio.h"

#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/digitos.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/limites.h"
#include "common/trabalho.h"
#include "common/utf8.h"
#include "requests/common/valores.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>

namespace rq {

namespace {

// Serves both as the key the window is kept under and as its object name, so the two cannot drift
// apart.
const char *kNomeBaixa = "FrmOS_Baixa";

// A QPointer turns null by itself when the window is deleted, which WA_DeleteOnClose does after a
// close, so aberta() does not hand out a dangling pointer.
QPointer<FrmOS_Baixa> gBaixaAberta;

} // namespace

using baixa::desmarca;
using baixa::desseleciona;
using baixa::escondeAba;
using baixa::esvazia;

// ---- opening ----

FrmOS_Baixa *FrmOS_Baixa::aberta() { return gBaixaAberta; }

FrmOS_Baixa *FrmOS_Baixa::Abre(bool eletronica)
{
    // The mode is set before the opening and lasts the window's life; an
    // open window is only brought forward.
    // The opening cannot go on without its lists and settings: a read that
    // fails is the translator's, and Retry opens the window again.
    FrmOS_Baixa *f = nullptr;
    Protecao p;
    if (!p([&] { f = janelaMantida<FrmOS_Baixa>(kNomeBaixa, [eletronica] { return new FrmOS_Baixa(eletronica); }); }))
        return nullptr;
    // Reached after a successful opening, so a failed one leaves the earlier pointer as it was.
    gBaixaAberta = f;
    mostraJanela(f);
    return f;
}

// The order is fixed: the mode is set before Form_Load reads it, and monta() creates the controls
// that ligaJanela() looks up and connects. If Form_Load throws, the object was never complete, so
// C++ does not run ~FrmOS_Baixa and Form_Unload is not called; the exception reaches the Protecao
// in Abre.
FrmOS_Baixa::FrmOS_Baixa(bool eletronica)
{
    setObjectName(kNomeBaixa);
    setWindowTitle(u("Baixa da ordem de serviço"));
    setAttribute(Qt::WA_DeleteOnClose);
    setMouseTracking(true);
    vBaixaOsEletronica = eletronica;
    monta(this);
    ligaJanela();
    Form_Load();
}

FrmOS_Baixa::~FrmOS_Baixa()
{
    // Covers a window deleted without a close event. The controls still exist here, since the
    // QWidget base deletes its children after this body, so Form_Unload can still read the
    // options. No exception may leave a destructor, hence the catch.
    if (!fechado_) {
        try {
            Form_Unload(false);
        } catch (...) {
            // The program is ending; nothing is left to tell.
        }
    }
}

// The buttons are wired to clicked, which Qt emits for a user's click but not for setChecked().
// Code that selects a search mode must therefore go through escolheModo, which calls the handler
// itself. The tab's currentChanged is different: it also fires when the program changes the tab.
void FrmOS_Baixa::ligaJanela()
{
    MskNum_OS->installEventFilter(this);
    // The tabs the reset empties whole, looked up once.
    for (int aba : {2, 3, 4, 7, 8, 9}) {
        // findChildren searches nested frames too. The lists are built once, so a box created on
        // these tabs later would not be emptied by the reset.
        listasEsvaziadas_ << Tabela->widget(aba)->findChildren<QComboBox *>();
        caixasEsvaziadas_ << Tabela->widget(aba)->findChildren<QLineEdit *>();
    }
    ligaColetor();
    connect(cmdManual_1, &QPushButton::clicked, this, [this] { cmdManual_Click(1); }); // collector tab
    connect(OptPorOS, &QRadioButton::clicked, this, &FrmOS_Baixa::OptPorOS_Click);
    connect(OptPorReq, &QRadioButton::clicked, this, &FrmOS_Baixa::OptPorReq_Click);
    connect(OptPorOS_Antiga, &QRadioButton::clicked, this, &FrmOS_Baixa::OptPorOS_Antiga_Click);
    connect(cmdfinalizar, &QPushButton::clicked, this, &FrmOS_Baixa::CmdFinalizar_Click);
    connect(CmdAtualizar, &QPushButton::clicked, this, &FrmOS_Baixa::cmdAtualizar_Click);
    connect(cmdMaximizar, &QPushButton::clicked, this, &FrmOS_Baixa::cmdMaximizar_Click);
    connect(cmdMinimizar, &QPushButton::clicked, this, &FrmOS_Baixa::cmdMinimizar_Click);
    connect(Tabela, &QTabWidget::currentChanged, this, &FrmOS_Baixa::Tabela_Click);
    ligaEntrada();
    ligaHidrometro();
    ligaVistoria();
    ligaDadosTecnicos();
    ligaDadosAdicionais();
    ligaTransferencia();
    ligaSeguintes();
    ligaReqRemoto();
}

// While vCarregandoTela is true, choosing a mode does not move the focus to the number box.
// Choosing one still runs its whole handler, reset included, so the lists and settings are read
// before the modes are applied.
void FrmOS_Baixa::Form_Load()
{
    Estado &es = estado();
    vInfoLacre.clear();
    vCarregandoTela = true;
    // What a return's checks ask of the window's tabs.
    vRetorno.BuscaDadosAdicionaisUsuario02 = [this] {
        if (ganchos.BuscaDadosAdicionaisUsuario02)
            ganchos.BuscaDadosAdicionaisUsuario02();
    };
    vRetorno.BuscaPrevMapaCad = [this] { BuscaPrevMapaCad(); };
    vRetorno.aoInterromper = [this] {
        Fecha_Tab();
        Limpar_Variaveis();
    };
    EncheCombo_list();
    if (ganchos.EncheList_TipoRequerimento)
        ganchos.EncheList_TipoRequerimento();

    baixa::Abertura a;
    baixa::LeParametrosAbertura(*this, a);
    // Kept so that Form_Unload can compare the choices at closing with those found at opening.
    vEscolhasLidas = baixa::EscolhasLidas(a);

    const baixa::VistaAbertura v =
        baixa::VistaDaAbertura(a, {vTipoRotaLeit, vUsaReqRemoto, es.ParamControle007, es.OperadorCAB != 0});
    CmdAlteraNat->setVisible(v.alteraNatureza);
    TxtTipo_Requerimento->setFixedWidth(bxPx(v.alteraNatureza ? 2895 : 3540));

    for (QLineEdit *w : {Msksetor, Mskquadra, Txtsub_quadra, Msklote, Txtsub_lote})
        w->setVisible(v.mapaPorLote);
    Txtquadrante_zona->setToolTip(v.dicaZona);
    Msksub_quadrante_rota->setToolTip(v.dicaRota);
    if (!v.dicaSequencia.isEmpty())
        MskSequencia->setToolTip(v.dicaSequencia);

    // The operator's choices of the last closing.
    for (baixa::ModoBusca m : v.modos) {
        // Each mode listed goes through its click handler in turn, so the last one in the list is
        // the one left selected.
        const bool porOS = m == baixa::ModoBusca::PorOS, porReq = m == baixa::ModoBusca::PorReq;
        escolheModo(porOS ? OptPorOS : porReq ? OptPorReq : OptPorOS_Antiga);
    }
    (v.porEquipe ? OptPorEquipe : OptPorEquipeMembro)->setChecked(true);
    ChkManterEquipeSel->setChecked(v.manterEquipe);
    ChkHabilitarOSrelacionada->setChecked(v.osRelacionada);

    const int aba12 = 12;
    Tabela->setTabVisible(aba12, false);
    PainelStatus->hide();
    PrgBaixaOSArq->hide();
    if (v.retornosEletronicos) {
        Tabela->setTabVisible(aba12, true);
        PrgBaixaOSArq->show();
        chkEnvioCabo->setChecked(v.envioCaboMarcado);
    }
    chkEnvioCabo->setVisible(v.envioCaboVisivel);

    // This only hides: a true flag leaves the controls in the state they already had, and does not
    // show them.
    auto esconde = [](bool mostra, std::initializer_list<QWidget *> ws) {
        for (QWidget *w : ws)
            if (!mostra)
                w->hide();
    };
    esconde(v.reqRemoto, {cmdReqRemoto, cmdManual_1});
    esconde(v.convenios, {ChkAlt_Convenio, CmbConvenio, CmdAlt_convenioADD});
    esconde(v.osAntiga, {OptPorOS_Antiga});
    vCarregandoTela = false;
    if (!v.sufixoTitulo.isEmpty())
        setWindowTitle(windowTitle().trimmed() + v.sufixoTitulo);
    if (ganchos.CarregaArquivosOS_List)
        ganchos.CarregaArquivosOS_List();

    // The electronic mode leaves tab 12 as the single visible tab and refills the teams, with the
    // code as item data and in the text: team 7 reads "007 - " and its description. In the normal
    // mode tab 12 ends hidden, even when the electronic returns setting showed it above.
    if (vBaixaOsEletronica) {
        for (int i = 0; i < Tabela->count(); ++i)
            Tabela->setTabVisible(i, i == aba12);
        mostraColetor(true);
        cmbEquipe->clear();
        for (const baixa::ItemLista &i : baixa::Equipes(*es.Conexao_Requerimento, true))
            cmbEquipe->addItem(zeros(i.codigo, 3) + " - " + i.descricao, i.codigo);
    } else {
        Tabela->setTabVisible(aba12, false);
    }

    txtdiametro_hidr->clear();
    txtdiametro_hidr->addItems(baixa::DiametrosHidrometro(*es.Conexao_Contas));

    vCarregandoOS = false;
    pnlAviso->hide();
    chkManterData->setChecked(v.manterDatas);
    cmdMinimizar_Click();
    if (!vBaixaOsEletronica)
        Limpar_Variaveis();
    // The box as the settings left it acts as its click would (the old
    // program's assignment ran the click); after the reset, which enables
    // the frame's controls whatever the box says.
    aplicaOSrelacionada();
}

void FrmOS_Baixa::EncheCombo_list()
{
    db::Connection &k = *estado().Conexao_Contas;
    db::Connection &r = *estado().Conexao_Requerimento;
    for (qint64 t : baixa::TiposCobranca(k))
        Cmb_AltTipo_Cobranca->addItem(zeros(t, 2));
    // Each item keeps its code as data; the text shows it after the name.
    baixa::enche(CmbVeiculo, baixa::Veiculos(r), 100, true);
    baixa::enche(CmbSolicitante, baixa::MembrosExecutores(r), 100);
    baixa::enche(Cmbimpedimentos, baixa::Impedimentos(r), 100);
    Cmbimpedimentos->setEnabled(false);
    EncheCombo_MaterialRedeRamal();
}

// ---- closing ----

void FrmOS_Baixa::closeEvent(QCloseEvent *ev)
{
    // The flag keeps a second close event, or the destructor after a close, from unloading twice.
    if (!fechado_)
        Form_Unload();
    QWidget::closeEvent(ev);
}

void FrmOS_Baixa::CmdFinalizar_Click()
{
    // Inside an MDI area the frame is closed rather than this widget, so no empty frame stays
    // behind; Qt passes the close on to the widget inside, and closeEvent still runs.
    if (QWidget *p = parentWidget(); p && p->inherits("QMdiSubWindow"))
        p->close();
    else
        close();
}

void FrmOS_Baixa::Form_Unload(bool avisa)
{
    // Set before any work, so a close event arriving while a message box below is open does not
    // start the unload again. Fecha_Tab comes next so that the window's transaction has ended
    // before the choices are written and the table is dropped.
    fechado_ = true;
    Fecha_Tab();
    const std::optional<baixa::ModoBusca> modo =
        baixa::ModoDasOpcoes(OptPorOS->isChecked(), OptPorReq->isChecked(), OptPorOS_Antiga->isChecked());
    const baixa::EscolhasBaixa atuais = baixa::EscolhasDaVista(modo, OptPorEquipe->isChecked(),
                                                               ChkManterEquipeSel->isChecked(),
                                                               ChkHabilitarOSrelacionada->isChecked());
    // A refused write is the translator's box; Cancel closes without them.
    Protecao p;
    if (p([&] { baixa::GravaEscolhas(vEscolhasLidas, atuais); }))
        vEscolhasLidas = atuais;
    vBaixaOsEletronica = false;
    // The values pop-up opened for this window goes with it and hands
    // nothing to a closed window.
    executaAcaoValor("FrmAdicionar_Valores.fecharTela", QString::number(kValoresBaixa));
    requests::registraChamadorValores(kValoresBaixa, {});
    // A table that cannot be dropped (another workstation holding the
    // database) is the translator's box, Retry drops it again; the window
    // closes either way, and so do the others when the program is left.
    if (!vTabelaTemporaria.isEmpty()) {
        Protecao apaga;
        // With avisa the drop is guarded and can be retried by the clerk. Without it nothing is
        // asked, and an exception goes up to the destructor's catch.
        if (avisa)
            apaga([&] { ApagaTabelaTemp(false, vTabelaTemporaria); });
        else
            Trata_TabelaTemp(false, false, vTabelaTemporaria);
    }
    vTabelaTemporaria.clear();
    esqueceJanela(this);
}

void FrmOS_Baixa::criaTabelaCritica()
{
    // The name doubles as the mark that the table exists: later calls keep the same table, and
    // Form_Unload drops it when the name is not empty.
    if (vTabelaTemporaria.isEmpty())
        vTabelaTemporaria = Trata_TabelaTemp(false, true, {});
}

void FrmOS_Baixa::mouseMoveEvent(QMouseEvent *ev)
{
    // The flag protects a number written by another window from being cleared by
    // MskNum_OS_GotFocus. Mouse tracking is on, so a move over the window ends that protection
    // even with no button pressed.
    estado().vvBaixaChamadaExterna = false;
    QWidget::mouseMoveEvent(ev);
}

// ---- reset ----

void FrmOS_Baixa::Fecha_Tab()
{
    // Only what this window opened: a transaction another window holds on
    // the shared connections is its own to end.
    vReservas.clear();
    // Resetting an empty pointer does nothing, so this method can be called repeatedly, as the
    // reset, the unload and an interrupted return do.
    vTransacao.reset();
    rsOS = rsRequerimento = rsTipoRequerimento = rsUsuario = rsPedidoLigacao = rsDadosAdicionais13 = db::Row();
    rsDadosAdicionais02 = db::Row();
}

void FrmOS_Baixa::Limpar_Variaveis()
{
    // The window's transaction and row holds end before any box is emptied. The typed number is
    // not this method's first concern: limpaComoEntrada clears MskNum_OS and vNumOS itself before
    // calling here.
    Fecha_Tab();
    limpaCarga();
    esqueceCarga();

    caixasPorNome_.mostra(baixa::ReinicioDaBaixa(vTipoRotaLeit == "2"));
    if (!txtdiametro_hidr->currentText().isEmpty())
        txtdiametro_hidr->setEditText({});
    MskLeitura_hidrometroAnt->setReadOnly(false);
    MskLeitura_hidrometroAnt->setFocusPolicy(Qt::StrongFocus);
    MskLeitura_hidrometroAnt->setBackgroundRole(QPalette::Button);
    if (!ChkManterEquipeSel->isChecked())
        desseleciona(LstEquipeExec);

    // Tabs 2, 3, 4, 7, 8 and 9 whole.
    for (QComboBox *c : listasEsvaziadas_)
        desmarca(c);
    for (QLineEdit *w : caixasEsvaziadas_)
        esvazia(w);
    // Tab 5
    if (ganchos.LimpaDadosTecnicos)
        ganchos.LimpaDadosTecnicos();
    CmbConvenio->clear();
    // Tab 7's percentages back to their colour.
    const QColor azul(0, 0, 128);
    for (QLineEdit *w : {TxtQminimoPerc, TxtQtransicaoPerc, TxtQnominalPerc}) {
        // A box already in this blue is skipped, which spares Qt a palette change on each reset.
        if (w->palette().color(QPalette::Text) == azul)
            continue;
        QPalette p = w->palette();
        p.setColor(QPalette::Text, azul);
        w->setPalette(p);
    }
    // Tab 10
    limpaGradeVistoria();
    // Tabs 2 to 11 are hidden here and tab 13 further down; 0 and 1 stay visible, and 12 keeps
    // whatever the opening decided.
    for (int i = 2; i <= 11; ++i)
        escondeAba(Tabela, i);

    vTiposSeguintesLidos = false;
    cmdMinimizar_Click();

    // Dates survive unless setting 26 says otherwise (not read when there
    // is no date to empty, nor when the closing just read it).
    if (!chkManterData->isChecked() &&
        (!MskData_OS_Termino->text().isEmpty() || !MskData_OS_Executado->text().isEmpty())) {
        // The optional is tested for being set, not for its text, so an empty setting already read
        // by the commit still counts as read. With chkManterData ticked this point is not reached
        // and both dates stay.
        const QString c26 = vControle26Commit ? *vControle26Commit
                                              : LeGrava_ControleTelas(false, estado().Sistema_Requerimento, "CONTROLE", 26);
        if (!baixa::MantemDatas(c26)) {
            esvazia(MskData_OS_Termino);
            esvazia(MskData_OS_Executado);
        }
    }
    if (ganchos.limparTab_DadosAdic)
        ganchos.limparTab_DadosAdic();
    // With the collector tab visible the current tab is kept, since going to tab 0 would take the
    // user away from it.
    if (!Tabela->isTabVisible(12))
        Tabela->setCurrentIndex(0);
    escondeAba(Tabela, 13);
    vOSVistoria = false;
    vSemCobranca = false;
    pnlAviso->hide();
    // Qt stacks override cursors, so one restore would leave the wait cursor on when several had
    // been set; the loop empties the stack.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void FrmOS_Baixa::Tabela_Click(int aba)
{
    cmdManual_1->hide();
    if (!vCarregandoOS)
        pnlAviso->hide();
    // The names are tried in order and the first enabled box takes the focus. A tab with such a
    // list ends here even when none is enabled, so the panels around the tabs are left as they
    // were.
    if (const QStringList foco = baixa::FocoDaAba(aba); !foco.isEmpty()) {
        for (const QString &nome : foco)
            if (QWidget *w = caixasPorNome_(nome); w && w->isEnabled()) {
                w->setFocus();
                break;
            }
        return;
    }
    switch (aba) {
    case 11: Recarrega_DadosAdic(); return;
    case 12:
        mostraColetor(true);
        return;
    default: break;
    }
    mostraColetor(false);
    // Brings back the notice hidden on entry to this method. During a load both steps are skipped,
    // so the tab changes it makes do not touch the notice.
    if (aba == 1 && !vCarregandoOS && vSemCobranca)
        pnlAviso->show();
}

void FrmOS_Baixa::mostraColetor(bool coletor)
{
    // The casts give the braced list one element type, which the loop needs. Passing false does
    // not hide cmdManual_1; Tabela_Click hides it before calling here.
    for (QWidget *w : {static_cast<QWidget *>(PnlOpcoes), static_cast<QWidget *>(SSPanel1),
                       static_cast<QWidget *>(SSPanel2), static_cast<QWidget *>(CmdAtualizar)})
        w->setVisible(!coletor);
    if (!coletor)
        return;
    cmdManual_1->setText(u("Reimprime Crítica"));
    cmdManual_1->setToolTip(u("Imprime relatório de crítica de OS"));
    cmdManual_1->show();
}

void FrmOS_Baixa::Recarrega_DadosAdic()
{
    // With no request loaded the number is below 1 and nothing is read.
    if (vNum_Requerimento >= 1 && ganchos.Ve_se_existe_DadosAdic)
        ganchos.Ve_se_existe_DadosAdic();
}

void FrmOS_Baixa::cmdMinimizar_Click() { tamanhoSeguintes(1110, 2940, 2580); }
void FrmOS_Baixa::cmdMaximizar_Click() { tamanhoSeguintes(1320, 5940, 5500); }

void FrmOS_Baixa::tamanhoSeguintes(int altura, int largura, int larguraObs)
{
    // Equal minimum and maximum fix the list's height, so the layout cannot stretch it between the
    // compact and the enlarged size.
    lstTipo_RequerimentoOS->setMinimumHeight(bxPx(altura));
    lstTipo_RequerimentoOS->setMaximumHeight(bxPx(altura));
    for (QWidget *w : {static_cast<QWidget *>(cmbRequerimento), static_cast<QWidget *>(CmbSolicitante)})
        w->setFixedWidth(bxPx(largura));
    txtObservacao_OS->setFixedWidth(bxPx(larguraObs));
}

// ---- lookup ----

bool FrmOS_Baixa::eventFilter(QObject *obj, QEvent *ev)
{
    // The results of these first handlers are not used, so they cannot stop an event. The
    // additional-data and inspection handlers can: when either returns true, the number box's
    // handling below is skipped.
    entradaEvento(obj, ev);
    hidrometroEvento(obj, ev);
    seguintesEvento(obj, ev);
    tecnicosEvento(obj, ev);
    if (dadosAdicEvento(obj, ev))
        return true;
    if (vistoriaEvento(obj, ev))
        return true;
    if (obj == MskNum_OS) {
        // Only the clerk entering or leaving the box counts: focus the
        // program moves (a box shown, a tab chosen by the load, the window
        // activated) neither clears the window nor runs a lookup.
        auto doOperador = [](QEvent *e) {
            // The cast is valid because each caller tests the event type first, and && evaluates
            // the lambda only for a focus event.
            const Qt::FocusReason r = static_cast<QFocusEvent *>(e)->reason();
            return r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason && r != Qt::OtherFocusReason;
        };
        if (ev->type() == QEvent::FocusIn && doOperador(ev))
            MskNum_OS_GotFocus();
        else if (ev->type() == QEvent::FocusOut && doOperador(ev))
            MskNum_OS_LostFocus();
        else if (ev->type() == QEvent::KeyRelease)
            MskNum_OS_KeyUp(static_cast<QKeyEvent *>(ev)->key());
    }
    return QWidget::eventFilter(obj, ev);
}

void FrmOS_Baixa::limpaComoEntrada()
{
    MskNum_OS->clear();
    vNumOS.clear();
    TxtTipo_Requerimento->clear();
    Limpar_Variaveis();
    // With the old-number option hidden and no other chosen, the order mode is selected. That
    // comes back here through mostraModo, but escolheModo has checked OptPorOS first, so the
    // second pass fails this test and the recursion stops.
    if (oculto(OptPorOS_Antiga) && !OptPorReq->isChecked() && !OptPorOS->isChecked())
        escolheModo(OptPorOS);
}

void FrmOS_Baixa::MskNum_OS_GotFocus()
{
    // The number came from another window, and clearing it would lose the order about to be looked
    // up.
    if (estado().vvBaixaChamadaExterna)
        return;
    limpaComoEntrada();
}

void FrmOS_Baixa::MskNum_OS_KeyUp(int tecla)
{
    // The Tab reason is deliberate: a plain setFocus() carries OtherFocusReason, which the event
    // filter ignores, and Enter would then leave the box without starting the lookup.
    if (vEnterAvanca && (tecla == Qt::Key_Return || tecla == Qt::Key_Enter))
        MskData_OS_Executado->setFocus(Qt::TabFocusReason);
}

void FrmOS_Baixa::escolheModo(QRadioButton *opcao)
{
    opcao->setChecked(true);
    if (opcao == OptPorOS)
        OptPorOS_Click();
    else if (opcao == OptPorReq)
        OptPorReq_Click();
    else
        OptPorOS_Antiga_Click();
}

void FrmOS_Baixa::OptPorOS_Click() { mostraModo(baixa::ModoBusca::PorOS, OptPorOS); }
void FrmOS_Baixa::OptPorReq_Click() { mostraModo(baixa::ModoBusca::PorReq, OptPorReq); }
void FrmOS_Baixa::OptPorOS_Antiga_Click() { mostraModo(baixa::ModoBusca::PorOSAntiga, OptPorOS_Antiga); }

void FrmOS_Baixa::mostraModo(baixa::ModoBusca m, QRadioButton *opcao)
{
    const baixa::VistaModo v = baixa::VistaDoModo(m);
    opcao->setChecked(true);
    Label1_0->setText(v.rotulo);
    // The mask goes in before the length limit, because a mask brings its own maximum length. An
    // empty mask means free text, limited to the width of the old number's column.
    MskNum_OS->setInputMask(v.mascara);
    // An old number (the conversion table's) or the new one it is turned into.
    if (v.mascara.isEmpty())
        limitaTextoLivre(MskNum_OS, limiteDaColuna(schema::Banco::Requerim, "NUMOS_CONVERSAO", "numos_antigo").largura);
    // Called directly because the setFocus() below carries a reason the event filter ignores. The
    // box is thus emptied on each change of mode, unless another window supplied the number.
    MskNum_OS_GotFocus();
    if (!vCarregandoTela)
        MskNum_OS->setFocus();
    // An unset value leaves the seal button as it was; a set one enables and shows it, or disables
    // and hides it, together.
    if (v.lacre) {
        CmdLacreHd->setEnabled(*v.lacre);
        CmdLacreHd->setVisible(*v.lacre);
    }
}

void FrmOS_Baixa::mostra(const baixa::Aviso &a)
{
    if (a.beep)
        caixa::Beep();
    caixa::MsgBox(a.texto, a.estilo, a.titulo);
}

void FrmOS_Baixa::recusa(const baixa::Aviso &a)
{
    mostra(a);
    // This focus does not count as the clerk's, so the refused number stays in the box to be
    // corrected.
    MskNum_OS->setFocus();
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void FrmOS_Baixa::MskNum_OS_LostFocus()
{
    // A lookup can open message boxes and move the focus, which may call this method again; the
    // nested call returns at once. Fim clears the flag on each way out, exceptions included, or
    // the box would stop looking numbers up.
    if (buscando_)
        return;
    buscando_ = true;
    struct Fim {
        bool &b;
        ~Fim() { b = false; }
    } fim{buscando_};
    // A look-up that fails (a lock held past its time) is the translator's;
    // Retry looks the number up again.
    Protecao p;
    p([this] { buscaDigitada(); });
}

void FrmOS_Baixa::buscaDigitada()
{
    if (OptPorReq->isChecked()) {
        if (!baixa::Digitos(MskNum_OS->text()).isEmpty())
            buscaPorRequerimento();
        return;
    }
    // The order's key: the digits typed, or the new number of an old one.
    QString chave;
    if (OptPorOS->isChecked()) {
        const QString d = baixa::Digitos(MskNum_OS->text());
        if (d.isEmpty())
            return;
        // Typing 1234 gives the key "00000001234". Numbers longer than 11 digits are not cut, as
        // rightJustified only pads.
        chave = d.rightJustified(11, '0');
    } else if (OptPorOS_Antiga->isChecked() && !MskNum_OS->text().trimmed().isEmpty()) {
        chave = vBuscaNumOS_NOVA();
    }
    // Also the way out when the old number was not found or its read was given up: the user has
    // been told by then, and the order shown stays.
    if (chave.isEmpty())
        return;
    MskNum_OS->setText(chave);
    vNumOS = chave;
    Ve_se_existe();
}

void FrmOS_Baixa::buscaPorRequerimento()
{
    baixa::BuscaRequerimento b;
    Protecao p;
    // This guard covers the read alone, so a retry repeats the query without touching the boxes.
    // The load started below runs under the guard in MskNum_OS_LostFocus.
    if (!p([&] { b = baixa::BuscaPorRequerimento(baixa::Digitos(MskNum_OS->text())); }))
        return;
    MskNum_OS->setText(b.caixaTexto);
    switch (b.resultado) {
    case baixa::BuscaRequerimento::Carrega:
        vNumOS = b.vNumOS;
        Ve_se_existe();
        return;
    case baixa::BuscaRequerimento::NaoEncontrado:
        mostra(b.aviso);
        MskNum_OS->clear();
        TxtTipo_Requerimento->clear();
        vOSVistoria = false;
        MskNum_OS->setFocus();
        return;
    case baixa::BuscaRequerimento::VariasOS:
        mostra(b.aviso);
        // The request has several orders, so the window switches to searching by order number. The
        // switch runs the reset, which is why the notice is shown before it.
        escolheModo(OptPorOS);
        MskNum_OS->setFocus();
        return;
    default:
        mostra(b.aviso);
        return;
    }
}

QString FrmOS_Baixa::vBuscaNumOS_NOVA()
{
    QString nova;
    Protecao p;
    if (!p([&] { nova = baixa::BuscaNumOSNova(MskNum_OS->text()); }))
        return {};
    // An empty result without this message means the read itself failed, so the caller can treat
    // both cases as nothing to load.
    if (nova.isEmpty())
        caixa::MsgBox(u("Número de OS não encontrado. Verifique...!"), caixa::Critico, "Controle de Dados");
    return nova;
}

// ---- hidden codes ----

qint64 FrmOS_Baixa::codigoItem(const QComboBox *lista, int indice, int largura)
{
    // Qt gives -1 as the index of a combo with nothing chosen, so that case yields 0, as does a
    // missing list; the overload for list items returns 0 for a null item in the same way.
    if (!lista || indice < 0 || indice >= lista->count())
        return 0;
    return baixa::CodigoDoItem(lista->itemData(indice), lista->itemText(indice), largura);
}

qint64 FrmOS_Baixa::codigoItem(const QListWidgetItem *item, int largura)
{
    if (!item)
        return 0;
    return baixa::CodigoDoItem(item->data(Qt::UserRole), item->text(), largura);
}

} // namespace rq
