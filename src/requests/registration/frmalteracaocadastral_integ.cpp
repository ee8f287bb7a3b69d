/*
 * Runs the life of the integrated registration-change window: building it, loading settings and
 * lists once, clearing it between requests, enabling items by permission and letting go of what it
 * holds. The constructor wires the controls, and Form_Load then reads the settings before filling
 * the lists and making the first reset. Limpar_Variaveis brings the window back to an empty
 * request and starts with Fecha_Tab, which gives up the open transaction and the reserved row. One
 * event filter serves the child controls; it restarts the idle clock and runs the leave-field
 * rules kept in saidas_.
 */
#include "requests/registration/frmalteracaocadastral_integ.h"
#include "requests/registration/carga_altcad.h"
#include "requests/registration/consultas_altcad.h"
#include "common/faltas.h"

#include "common/autorizacao.h"
#include "common/caixa.h"
#include "common/consultas_os.h"
#include "common/controletelas.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "common/validacao.h"
#include "platform/db/banco.h"
#include "platform/db/reserva.h"
#include "requests/common/frmadicionar_valores.h"
#include "requests/common/valores.h"
#include "requests/connection/pedidoligacao.h"
#include "requests/registration/altcad.h"
#include "requests/registration/altcad_limpeza.h"
#include "requests/registration/altcad_saidas.h"
#include "search/frmlocalizar_requerente.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

namespace rq {

namespace {

const char *kJanelaAC = "FrmAlteracaoCadastral_Integ";
const char *kDadosAC = "Controle de Dados";

// Runs `f` over the reset's boxes of one kind, named in its table.
template <class W, class F>
void porNome(QObject &janela, const altcadinteg::NomesCaixas &nomes, F f)
{
    for (const char *nome : nomes)
        if (W *w = janela.findChild<W *>(nome))
            f(w);
}

// A typed street is a line of the list or none: the box's own Enter would
// add the text to the model the four boxes share, as a street of code 0.
// An unknown text stays for the clerk to mend, with no street behind it,
// and the save refuses it.
void ligaRuaDigitada(QComboBox *c)
{
    c->setInsertPolicy(QComboBox::NoInsert);
    QObject::connect(c->lineEdit(), &QLineEdit::editingFinished, c, [c] {
        const QString texto = c->currentText().trimmed();
        // MatchFixedString ignores case, so a street typed in small letters finds its line; the
        // box then takes the list's own spelling.
        const int i = texto.isEmpty() ? -1 : c->findText(texto, Qt::MatchFixedString);
        if (i >= 0) {
            c->setCurrentIndex(i);
            c->setEditText(c->itemText(i));
        } else if (c->currentIndex() >= 0) {
            // Dropping the selection also wipes the edit text, so the typed text is put back
            // afterwards. Without this step the box would keep pointing at the earlier street
            // under a different text.
            c->setCurrentIndex(-1);
            c->setEditText(texto);
        }
    });
}

const QStringList &simNaoAC()
{
    static const QStringList l{"SIM", u("NÃO")};
    return l;
}

} // namespace

FrmAlteracaoCadastral_Integ *FrmAlteracaoCadastral_Integ::instancia()
{
    return janelaMantida<FrmAlteracaoCadastral_Integ>(kJanelaAC, [] { return new FrmAlteracaoCadastral_Integ; });
}

FrmAlteracaoCadastral_Integ *FrmAlteracaoCadastral_Integ::aberta()
{
    return qobject_cast<FrmAlteracaoCadastral_Integ *>(janelaAberta(kJanelaAC));
}

// The call-centre flags are set before Form_Load because the window title depends on them. On a
// window that is already loaded, Form_Load returns at once and the data on screen stays.
FrmAlteracaoCadastral_Integ *FrmAlteracaoCadastral_Integ::AbreMenu()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FrmAlteracaoCadastral_Integ *j = instancia();
    j->vCallCenter = "N";
    j->vCallcenter_Concluido = false;
    j->Form_Load();
    mostraJanela(j);
    // The first load runs Limpar_Variaveis, which already empties the cursor stack; Qt ignores a
    // restore on an empty stack, so the extra call does no harm.
    QApplication::restoreOverrideCursor();
    return j;
}

// The order matters: setupUi has to create the controls before the shared street model, the item
// controls and the signals can be attached to them.
FrmAlteracaoCadastral_Integ::FrmAlteracaoCadastral_Integ()
{
    setObjectName(kJanelaAC);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(u("Alteração cadastral"));
    // The clock leaves its smart pointer and is owned by the window from the next line on, so it
    // is destroyed together with it.
    TimeOut = RelogioEdicao::novo().release();
    TimeOut->setParent(this);
    TimeOut->setObjectName("TimeOut");
    connect(TimeOut, &RelogioEdicao::esgotou, this, &FrmAlteracaoCadastral_Integ::TimeOut_Timer);
    setupUi(this);
    // The four street boxes share one model, so the street list is held in memory once; a change
    // to it shows in all four.
    logradouros_ = new ModeloEntradas(this);
    for (QComboBox *c : {CmbEnd_requerente, CmbEnd_imo, CmbEnd_corr, Cmbend_servico})
        c->setModel(logradouros_);
    for (QComboBox *c : {CmbEnd_requerente, Cmbend_servico})
        ligaRuaDigitada(c);
    // As designed: no item is available before a request type is chosen.
    desabilitaItens();
    // The callback captures this window, so the destructor has to withdraw it before the object is
    // gone.
    registraLiberacao(kJanelaAC, [this](const QString &) { CancelarReq(); });
    gridRecad->setEnabled(false);
    cmdGerarDadosRecad->setEnabled(false);
    liga();
}

// Covers a window destroyed without being closed. After a normal close, Form_Unload finds fechada_
// set and returns at once.
FrmAlteracaoCadastral_Integ::~FrmAlteracaoCadastral_Integ()
{
    Form_Unload();
    removeLiberacao(kJanelaAC);
}

QList<QCheckBox *> FrmAlteracaoCadastral_Integ::caixasDosItens() const
{
    // The boxes live as long as the window: found once.
    if (!caixasItens_.isEmpty())
        return caixasItens_;
    // Catalogue items may have no box or share one with another item; the empty names are skipped
    // and a shared box is listed once.
    for (const altcad::Item &i : altcad::Catalogo())
        if (*i.caixa)
            if (auto *c = findChild<QCheckBox *>(i.caixa); c && !caixasItens_.contains(c))
                caixasItens_ << c;
    return caixasItens_;
}

// Connects the buttons, the tabs and the leave-field rules, then hands over to the helpers for
// grids, customer, editors and budget.
void FrmAlteracaoCadastral_Integ::liga()
{
    using J = FrmAlteracaoCadastral_Integ;
    ligaBotoes({{CmdLimparTela, &J::CmdLimparTela_Click}, {CmdConsulta, &J::cmdconsulta_Click},
                {CmdListagem, &J::cmdListagem_Click}, {CmdFinalizar, &J::CmdFinalizar_Click},
                {CmdLocalizar, &J::CmdLocalizar_Click}, {cmdHelpVencimento_0, &J::cmdHelpVencimento_Click},
                {cmdCancelar, &J::cmdCancelar_Click}, {CmdDiversos, &J::CmdDiversos_Click}});
    connect(tabela, &QTabWidget::currentChanged, this, &FrmAlteracaoCadastral_Integ::Tabela_Click);
    // The leave-field rules of the request's own boxes.
    saidas_[MskData_Requerimento] = [this] { MskData_Requerimento_LostFocus(); };
    saidas_[Mskdeferimento_data] = [this] { Mskdeferimento_data_LostFocus(); };
    saidas_[CmbDeferimento] = [this] { CmbDeferimento_LostFocus(); };
    // A customer with debts may not ask for a type that refuses them.
    connect(TxtCod_Ligacao, &QLineEdit::textChanged, this, [this](const QString &t) {
        // Skipped while mostrandoSalvo_ is set, so filling the box from code during that time does
        // not start the debt check.
        if (!t.trimmed().isEmpty() && !mostrandoSalvo_)
            VerificaBloqDebUsuario();
    });
    // The list is narrow: the chosen service's name, without its code.
    connect(lstservico_aux, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *it) {
        // The last five characters are cut. The qMin is there because chopped() must not be asked
        // for more characters than the text has.
        if (it)
            lstservico_aux->setToolTip(it->text().chopped(qMin<qsizetype>(5, it->text().size())));
    });
    ligaGrades();
    ligaUsuario();
    instalaEditores();
    ligaOrcamento();
    // Comes after the helpers on purpose: the filter reaches the controls that exist at this
    // moment, and one created later has to install it for itself.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    setMouseTracking(true);
}

void FrmAlteracaoCadastral_Integ::ligaBotoes(
    std::initializer_list<std::pair<QAbstractButton *, void (FrmAlteracaoCadastral_Integ::*)()>> botoes)
{
    for (const auto &[botao, slot] : botoes)
        connect(botao, &QAbstractButton::clicked, this, slot);
}

// Copies the parameter row into config and adapts the screen to it. Form_Load calls it before the
// first reset, which needs config.diasVenc for the due date.
void FrmAlteracaoCadastral_Integ::leControle()
{
    Protecao p;
    ligacao::ControlePedido c;
    p([&] { c = ligacao::LeControlePedido(ConexaoContas()); });
    // Without a parameter row the route type falls back to "1", and the method ends below before
    // any of the layout changes.
    config.tipoRotaLeit = c.existe ? c.tipoRotaLeit : QString("1");
    config.diasVenc = c.diasVenc;
    config.leituraComImpConta = c.leituraComImpConta;
    config.tabelaLixo = c.tabelaLixo;
    if (!c.existe)
        return;
    if (c.dataUltFech.isEmpty()) {
        caixa::Beep();
        caixa::MsgBox(ComOndeFechamento(u("Data do último fechamento não cadastrado. Verifique...!")), caixa::Critico, kDadosAC);
        // With no closing date there is no reference month; the clerk is told and the window still
        // opens.
        vMesReferencia.clear();
    } else {
        p([&] { vMesReferencia = ligacao::DataProc(c.dataUltFech); });
    }
    // Route type "2" locates a property by sector, block and lot, so those boxes replace the
    // sequence number and two tooltips change with them.
    if (config.tipoRotaLeit.trimmed() == "2") {
        for (QLineEdit *w : {Msksetor, Mskquadra, Txtsub_quadra, Msklote, Txtsub_lote, MskUnidade})
            w->show();
        MskSequencia->hide();
        Txtquadrante_zona->setToolTip("Quadrante");
        Msksub_quadrante_rota->setToolTip("Sub-Quadrante");
    }
    // Today is set first, so a usable date remains if the query below does not deliver one.
    vDataCorteDebito = QDate::currentDate();
    p([&] { vDataCorteDebito = altcadinteg::DataCorteDebito(ConexaoContas(), QDate::currentDate()); });
    CmbCobrarResiduo->hide();
    ChkCobrarResiduo->hide();
    // The boxes were hidden just above; a table setting of 2 is what brings them back and fills
    // the list.
    if (config.tabelaLixo == 2) {
        CmbCobrarResiduo->show();
        ChkCobrarResiduo->show();
        CmbCobrarResiduo->clear();
        CmbCobrarResiduo->addItems(simNaoAC());
    }
}

// Works once per window, guarded by carregada_. Settings come first, then lists, then parameters,
// then the reset, since each of these uses what the one before it has loaded.
void FrmAlteracaoCadastral_Integ::Form_Load()
{
    if (carregada_)
        return;
    carregada_ = true;
    Estado &e = estado();
    // Every setting as one value before the first reset; the parameter row
    // and the meter register each under their own guard.
    config = altcadinteg::LeConfiguracao(e.Sistema_Requerimento);
    Abre_Comando();
    TimeOut->defineIntervalo(e.TimeOut_Telas);
    Enche_combo();
    CmbCobrarResiduo->hide();
    ChkCobrarResiduo->hide();
    leControle();
    Protecao p;
    p([&] { config.existeHidrometro = Existe_Hidrometro(); });
    Limpar_Variaveis(0);
    // A zero interval means no idle limit, so the clock stays off and the consultation button is
    // not offered.
    if (e.TimeOut_Telas == 0) {
        TimeOut->desliga();
        CmdConsulta->hide();
    }
    if (!e.ParamControle007)
        for (QWidget *w : std::initializer_list<QWidget *>{ChkAlt_Convenio, CmbAlt_Convenio, CmdAlt_convenioADD})
            w->hide();
    if (!e.ParamControle006) {
        for (QWidget *w : std::initializer_list<QWidget *>{ChkAlt_InscricaoCad, CmbAlt_InscricaoCad, CmdAlt_InscricaoCadADD})
            w->hide();
    } else if (!e.ParamControle007) {
        // The inscription item takes the hidden agreement item's place.
        int col = 0;
        for (QWidget *w : std::initializer_list<QWidget *>{ChkAlt_InscricaoCad, CmbAlt_InscricaoCad, CmdAlt_InscricaoCadADD})
            gradeImovel_->addWidget(w, linhaConvenio_, col++);
    }
    e.TelaAbertaAlteracaoCadastral = this;
    setWindowTitle(vCallCenter == "S" ? u("CALL CENTER - Alteração cadastral") : u("Alteração cadastral"));
    // qMin can shorten the box's designed limit but not extend it.
    if (config.leituraComImpConta != 0)
        TxtObs_Conta->setMaxLength(qMin(TxtObs_Conta->maxLength(), config.tamanhoObsConta));
    if (!config.usaDCO) {
        for (QWidget *w : std::initializer_list<QWidget *>{ChkAlt_DCO, ChkCad_DCO, ChkCancela_DCO, lblBa,
                                                           cmbBanco_Agencia, lblCc, txtContaCorrente, txtDvContaCorrente,
                                                           lblMotivo, cmbMotivoCancelamentoDCO})
            w->hide();
        // With the direct-debit controls hidden, the service list takes more height: 3420 / 15 =
        // 228 pixels.
        lstservico_aux->setMinimumHeight(3420 / 15);
    }
    // With this parameter the cut-off is kept per slip, so the single date box gives way to a
    // button. Habilita_Permissoes follows the same parameter and leaves that box disabled.
    if (e.ParamControle148) {
        MskAlt_PrazoCorte->setEnabled(false);
        MskAlt_PrazoCorte->hide();
        ChkAlt_PrazoCorte->setToolTip(u("Clique no botão ao lado para cadastrar os prazos de corte por guias"));
        CmdAltPrazoCorte->setToolTip(u("Adicionar prazos de corte por guias"));
        CmdAltPrazoCorte->show();
        TxtPrazoCorte->show();
    }
    if (config.vencDiaUtil)
        ChkAlt_Vencimento->setText(u("Vencto (dia útil):"));
    // The setting decides whether the tab can be seen; it starts disabled and is opened by
    // permission code 40 in Habilita_Permissoes.
    tabela->setTabVisible(4, config.recadastramento);
    tabela->setTabEnabled(4, false);
    if (config.recadastramento)
        MontaGrid_Recad();
    tabelaAltCad->setTabVisible(1, config.usaDadosAdicionais);
    if (config.usaDadosAdicionais) {
        gradeDados.Reinicia();
        PreencheGradeDadosAdicionais();
    }
}

void FrmAlteracaoCadastral_Integ::Abre_Comando()
{
    // Statements run through the shared connections; what a save holds
    // (its transaction, the print table's lock) is created by the save.
}

// Shared by clearing, consultation and unload. The transaction goes before the reservation, so the
// row stays held until the work on it has ended.
void FrmAlteracaoCadastral_Integ::Fecha_Tab()
{
    // Only this window's own transaction: another window's work on the
    // shared request connection stays.
    if (transacao) {
        try {
            transacao.reset();
        } catch (...) {
        }
    }
    // The loaded request's row is given up with it.
    reservaReq_.reset();
}

void FrmAlteracaoCadastral_Integ::Enche_combo()
{
    Estado &e = estado();
    Protecao p;
    CmbTipo_Alteracao->clear();
    p([&] { CmbTipo_Alteracao->addItems(altcadinteg::TiposAlteracao(ConexaoRequerimento())); });
    // One query and one model for the four street lists.
    logradouros_->clear();
    QVector<ligacao::Item> ruas;
    p([&] { ruas = ligacao::Logradouros(ConexaoContas(), e.RestringeMunicipio, e.MunicipiosOperador); });
    logradouros_->defineEntradas(std::move(ruas));
    // Refilling a model can leave a line selected, so the four boxes are set back to no street.
    for (QComboBox *c : {CmbEnd_requerente, CmbEnd_imo, CmbEnd_corr, Cmbend_servico})
        c->setCurrentIndex(-1);
    Cmb_AltTipo_Cobranca->clear();
    QString padrao;
    p([&] { Cmb_AltTipo_Cobranca->addItems(ligacao::TiposCobrancaCad(ConexaoContas(), padrao)); });
    lstservico_aux->clear();
    p([&] { lstservico_aux->addItems(ligacao::ServicosAux(ConexaoContas())); });
    lstservico_aux->clearSelection();
    cmbBanco_Agencia->clear();
    p([&] { cmbBanco_Agencia->addItems(ligacao::BancosAgencias(ConexaoContas())); });
    for (QComboBox *c : {CmbOSConfirmada, CmbDeferimento}) {
        c->clear();
        c->addItems(simNaoAC());
    }
    CmbVencimento_Ref->clear();
    CmbVencimento_Ref->addItems({u("MÊS ANTERIOR"), u("MÊS CORRENTE"), u("MÊS POSTERIOR")});
    CmbServico->clear();
    CmbServico->addItems({u("ÁGUA"), u("ÁGUA E ESGOTO"), "ESGOTO"});
    CmbTipoEntregaConta->clear();
    CmbTipoEntregaConta->addItems(
        {u("Normal (na própria rota)"), "Retida (em outra rota)", "via Correio", "via Internet"});
    CmbLigacao->clear();
    CmbLigacao->addItems({"NORMAL", u("PROVISÓRIA"), u("TEMPORÁRIA")});
}

// Signals are blocked during the refill, so the intermediate selections do not look like choices
// made by the clerk.
void FrmAlteracaoCadastral_Integ::encheCobranca(bool parcelasSoComS, int indice, int padrao)
{
    const QSignalBlocker b(CmbTipo_Cobranca);
    CmbTipo_Cobranca->clear();
    for (int t : altcad::CobrancasOferecidas(tipoReq.emiteConta, tipoReq.informaContasConsumo, parcelasSoComS))
        CmbTipo_Cobranca->addItem(ligacao::TextoTipoCobranca(t));
    CmbTipo_Cobranca->setCurrentIndex(indice);
    // The offered forms vary with the request type, so a form's code is not its position; the
    // default is looked up by its text. A default outside 0 to 3, or one that is not offered,
    // leaves the selection made with indice.
    if (padrao >= 0 && padrao <= 3)
        if (const int i = CmbTipo_Cobranca->findText(ligacao::TextoTipoCobranca(padrao)); i >= 0)
            CmbTipo_Cobranca->setCurrentIndex(i);
}

void FrmAlteracaoCadastral_Integ::soltaOpcoesDCO()
{
    // Options of one group: neither may stay chosen.
    for (QRadioButton *o : {ChkCad_DCO, ChkCancela_DCO}) {
        // Qt does not let the checked button of an exclusive group be unchecked. The rule is
        // lifted for both buttons and restored in a second loop, once neither is checked.
        o->setAutoExclusive(false);
        o->setChecked(false);
    }
    for (QRadioButton *o : {ChkCad_DCO, ChkCancela_DCO})
        o->setAutoExclusive(true);
}

void FrmAlteracaoCadastral_Integ::desabilitaItens()
{
    // Items 40 and 90 are left out of this sweep; the grid of additional data is handled at the
    // end, and just when the setting uses it.
    for (auto it = controlesItem_.cbegin(); it != controlesItem_.cend(); ++it)
        if (it.key() != 40 && it.key() != 90)
            for (QWidget *w : it.value())
                w->setEnabled(false);
    for (QWidget *w : std::initializer_list<QWidget *>{lblBa, lblMotivo})
        w->setEnabled(false);
    soltaOpcoesDCO();
    TxtPrazoCorte->clear();
    estado().vArrayConsumoFixo = {};
    if (config.usaDadosAdicionais)
        gradeDadosAdicionais->setEnabled(false);
}

// Empties the values of the change items without touching whether they are enabled; that is the
// job of desabilitaItens and Habilita_Permissoes.
void FrmAlteracaoCadastral_Integ::limpaItens()
{
    for (QCheckBox *c : caixasDosItens())
        c->setChecked(false);
    porNome<QLineEdit>(*this, altcadinteg::CaixasDosItens(), [](QLineEdit *t) { t->clear(); });
    porNome<QComboBox>(*this, altcadinteg::ListasDosItens(), [](QComboBox *c) { c->setCurrentIndex(-1); });
    // The address boxes and the personalised list take turns on the same data, so a reset brings
    // back the boxes and hides the list.
    for (QWidget *w : std::initializer_list<QWidget *>{CmbEnd_corr, MskNum_Corr, TxtCompl_Corr})
        w->show();
    lstEndCorresp_Personalizado->clear();
    lstEndCorresp_Personalizado->hide();
    CmbAlt_Convenio->clear();
    // This window's inscriptions only: the connection request keeps its own.
    for (QStringList &linha : estado().vArrayInscricaoAltCad)
        for (QString &t : linha)
            t.clear();
    CmbAlt_InscricaoCad->clear();
    estado().vArrayConsumoFixo = {};
    lstservico_aux->clearSelection();
    soltaOpcoesDCO();
    if (config.tabelaLixo == 2)
        CmbCobrarResiduo->setCurrentIndex(-1);
}

// With vTipo 0 it sets the starting values during the first load. A value above 0 is a clear asked
// for on an open window: it also disables the items, moves to the first tab and puts the focus on
// the request type.
void FrmAlteracaoCadastral_Integ::Limpar_Variaveis(int vTipo)
{
    // Takes down the whole stack of wait cursors, so a path that left early cannot keep the
    // hourglass on screen.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    Fecha_Tab();
    vAlteraOrcamento = vAlteraParcelas = true;
    porNome<QWidget>(*this, altcadinteg::LiberadasNaLimpeza(), [](QWidget *w) { w->setEnabled(true); });
    TabUsuarioProp->setCurrentIndex(0);

    if (vTipo > 0) {
        Frame_1->setTitle({});
        vValorPago = {};
        // Has to follow the general enabling above, which would otherwise undo it for controls
        // that are in both sets.
        desabilitaItens();
        if (vCallCenter == "S" && !vCallcenter_Concluido) {
            Txtnum_Requerimento->clear();
            Protecao p;
            p([&] {
                // In a call-centre session that is not concluded, the box shows the last number
                // instead of going blank; a result of 0 or less leaves it empty.
                const qint32 n = ligacao::Busca_Ultimo_Codigo(ConexaoRequerimento(), 2);
                if (n > 0)
                    Txtnum_Requerimento->setText(ligacao::NumeroMostrado(n, vMesReferencia));
            });
        } else {
            Txtnum_Requerimento->clear();
        }
        TxtTempoExecucao->clear();
        CmdDiversos->setEnabled(true);
        CmdDiversos->setText("I&nserir");
        tabela->setCurrentIndex(0);
        CmbTipo_Alteracao->setFocus();
        CmdLocalizarUsuario->setEnabled(true);
        CmbTipo_Alteracao->setCurrentIndex(-1);
    }

    porNome<QLineEdit>(*this, altcadinteg::CaixasDoRequerente(), [](QLineEdit *t) { t->clear(); });
    CmbEnd_requerente->setCurrentIndex(-1);
    for (QWidget *w : std::initializer_list<QWidget *>{CmbEnd_requerente, MskEnd_num_requerente, Txtend_compl_requerente})
        w->show();
    lstEndRequerente_Personalizado->clear();
    lstEndRequerente_Personalizado->hide();
    limpaItens();

    if (tabela->isTabVisible(4) && gridRecad->rowCount() > 1) {
        // Row 0 is kept; the other checks on this grid also read fewer than two rows as holding no
        // data.
        gridRecad->setRowCount(1);
        tabela->setTabEnabled(4, false);
    }
    vRecadAlterado = false;

    CmbOSConfirmada->setCurrentIndex(CmbOSConfirmada->findText("SIM"));
    ChkMapaCadastral->setChecked(false);
    porNome<QLineEdit>(*this, altcadinteg::CaixasDoCabecalho(), [](QLineEdit *t) { t->clear(); });
    Cmbend_servico->setCurrentIndex(-1);
    CmbDeferimento->setCurrentIndex(CmbDeferimento->findText("SIM"));
    const QString hoje = QDate::currentDate().toString("dd/MM/yyyy");
    Mskdeferimento_data->setText(hoje);
    MskData_Requerimento->setText(hoje);

    LstServicos_e_Materiais->clear();
    // The due date counts from today: with diasVenc at 10, a reset on 25/03 shows 04/04.
    MskDt_venc->setText(QDate::currentDate().addDays(config.diasVenc).toString("dd/MM/yyyy"));
    for (QLineEdit *t : {TxtValor, TxtValor_a_pagar, Txtdesconto, TxtVr_parcelas})
        t->clear();
    TxtParcelas->setText("001");
    // Called without arguments, so the payment list returns to its default state; it still follows
    // the tipoReq held at this moment.
    encheCobranca();

    txtConsumoFixo->clear();
    ChkAlt_Ligacao->setChecked(false);
    CmbLigacao->clear();
    CmbLigacao->addItems({"NORMAL", u("PROVISÓRIA"), u("TEMPORÁRIA")});
    MskDataExpiracao->clear();
}

// 0 applies the locks on budget and instalments, 1 the protocol box, 2 shuts the change items and
// the re-registration grid. Other values do nothing.
void FrmAlteracaoCadastral_Integ::Habilita_Opcoes(int vTipo)
{
    switch (vTipo) {
    case 0: {
        for (QWidget *w : std::initializer_list<QWidget *>{CmdAdicionar_Orcamento, CmdRemover_orcamento,
                                                           LstServicos_e_Materiais, Txtdesconto})
            w->setEnabled(vAlteraOrcamento);
        for (QWidget *w : std::initializer_list<QWidget *>{cmdPercentualEntrada, TxtValorEntrada, MskDt_venc,
                                                           TxtParcelas, SpbParcelas})
            w->setEnabled(vAlteraParcelas);
        // The payment form has one more condition than the instalment fields: it locks once
        // vSituacaoAberta goes above 1, even where instalments may still change.
        CmbTipo_Cobranca->setEnabled(vAlteraParcelas && vSituacaoAberta <= 1);
        break;
    }
    case 1: {
        // When the type issues a protocol, the number is not typed by the clerk: the box turns
        // grey, read-only and unreachable by keyboard or mouse focus.
        const bool sistema = tipoReq.emiteProtocolo == "S";
        QPalette pal = MskNum_Protocolo->palette();
        pal.setColor(QPalette::Base, sistema ? palette().color(QPalette::Button) : palette().color(QPalette::Base));
        MskNum_Protocolo->setPalette(pal);
        MskNum_Protocolo->setReadOnly(sistema);
        MskNum_Protocolo->setFocusPolicy(sistema ? Qt::NoFocus : Qt::StrongFocus);
        break;
    }
    case 2:
        desabilitaItens();
        gridRecad->setEnabled(false);
        cmdGerarDadosRecad->setEnabled(false);
        break;
    default:
        break;
    }
}

// Stopping comes first, so passing true for both restarts the countdown from the full interval.
// With an interval of 0 the clock is not started.
void FrmAlteracaoCadastral_Integ::Liga_Desliga_Relogio(bool vLiga, bool vDesliga)
{
    if (vDesliga)
        TimeOut->desliga();
    if (vLiga && TimeOut->intervalo() > 0)
        TimeOut->liga();
}

// Disables the items and then enables those whose codes are in the permission text, so a code
// missing from it stays shut. With vvTipo 1 the choices already ticked are dropped as well.
void FrmAlteracaoCadastral_Integ::Habilita_Permissoes(int vvTipo, const QString &vvAltCad_permissao)
{
    if (vvTipo == 1) {
        for (QCheckBox *c : caixasDosItens())
            if (c != ChkCobrarResiduo || config.tabelaLixo == 2)
                c->setChecked(false);
        soltaOpcoesDCO();
        for (QWidget *w : std::initializer_list<QWidget *>{cmbBanco_Agencia, txtContaCorrente, txtDvContaCorrente,
                                                           cmbMotivoCancelamentoDCO})
            w->setEnabled(false);
        estado().vArrayConsumoFixo = {};
    }
    for (auto it = controlesItem_.cbegin(); it != controlesItem_.cend(); ++it)
        if (it.key() != 33 && (it.key() != 90 || config.usaDadosAdicionais))
            for (QWidget *w : it.value())
                w->setEnabled(false);
    tabela->setTabEnabled(4, false);

    for (int codigo : altcad::CodigosPermissao(vvAltCad_permissao)) {
        const QList<QWidget *> ws = controlesItem_.value(codigo);
        switch (codigo) {
        case 9: {
            ChkAlt_Hidrometro->setEnabled(true);
            TxtHidrometro->setEnabled(true);
            // The diameter may be typed if the meter register is not in use, or if the meter is
            // not in it. Should the query not finish, livre stays false and the box stays closed.
            bool livre = !config.existeHidrometro;
            if (!livre) {
                Protecao p;
                p([&] { livre = !altcadinteg::HidrometroCadastrado(ConexaoContas(), TxtHidrometro->text()); });
            }
            TxtDiametro_Hidr->setEnabled(livre);
            break;
        }
        case 18:
            // The single cut-off date box stays off under parameter 148, where Form_Load replaced
            // it with the button for dates per slip.
            for (QWidget *w : ws)
                w->setEnabled(w != MskAlt_PrazoCorte || !estado().ParamControle148);
            break;
        case 33: {
            // The permission alone is not enough here: control 129 must also be "S", otherwise the
            // item is switched off.
            const bool sim = LeControle("CONTROLE", 129) == "S";
            for (QWidget *w : ws)
                w->setEnabled(sim);
            break;
        }
        case 39:
            if (config.tabelaLixo == 2)
                for (QWidget *w : ws)
                    w->setEnabled(true);
            break;
        case 40:
            tabela->setTabEnabled(4, true);
            for (QWidget *w : ws)
                w->setEnabled(true);
            // Loads the grid when a customer is chosen and no data rows are there yet, so applying
            // the permissions again does not overwrite what is being edited.
            if (!TxtCod_Ligacao->text().trimmed().isEmpty() && gridRecad->rowCount() < 2) {
                MontaGrid_Recad();
                PreencheGrid_Recad();
            }
            break;
        case 90:
            if (config.usaDadosAdicionais)
                gradeDadosAdicionais->setEnabled(true);
            break;
        default:
            for (QWidget *w : ws)
                w->setEnabled(true);
            break;
        }
    }
}

// Records one change item of the current request with its new and previous text. A failure is
// noted in falhas_ and raises vErroGravacao, so the caller can go on collecting errors and still
// know that the save went wrong.
bool FrmAlteracaoCadastral_Integ::Atualiza_Requerimento_AltCad(db::Connection &c, int tipo, const QString &novo,
                                                               const QString &anterior)
{
    const bool ok = altcad::Atualiza_Requerimento_AltCad(c, vNumRequerimento, vRefRequerimento, tipo, novo, anterior);
    if (!ok) {
        falhas_.aviso(altcad::kErroLinhaAltCad, caixa::Critico, "Controle de Dados");
        vErroGravacao = true;
    }
    return ok;
}

void FrmAlteracaoCadastral_Integ::CmdLimparTela_Click()
{
    Limpar_Variaveis(1);
}

// The list of cut-off dates lives in the shared state, so it is emptied here and its own window is
// asked to close before this one goes.
void FrmAlteracaoCadastral_Integ::CmdFinalizar_Click()
{
    estado().vArrayPrazoCorte.clear();
    executaAcao("FrmCadPrazoCorte.fecharTela");
    caixa::Beep();
    fecharTela();
}

void FrmAlteracaoCadastral_Integ::fecharTela()
{
    // Inside an MDI area the frame is what has to be closed, and it takes this window with it;
    // elsewhere the window closes itself.
    if (QWidget *moldura = parentWidget(); moldura && moldura->inherits("QMdiSubWindow"))
        moldura->close();
    else
        close();
}

void FrmAlteracaoCadastral_Integ::cmdListagem_Click()
{
    Limpar_Variaveis(1);
    if (!executaAcao("FrmImpRequerimentos"))
        mostraStatus(u("Esta opção ainda não está disponível: ") + CmdListagem->objectName());
}

// Gives up the transaction and the reserved row, and disables the buttons that would change the
// request. It serves both the button and the idle time-out.
void FrmAlteracaoCadastral_Integ::cmdconsulta_Click()
{
    Fecha_Tab();
    for (QWidget *w : std::initializer_list<QWidget *>{CmdLocalizarUsuario, CmdDiversos, CmdAdicionar_Orcamento,
                                                       CmdRemover_orcamento})
        w->setEnabled(false);
    Liga_Desliga_Relogio(false, true);
    // Without this, the next key press or mouse move would start the clock again through the event
    // filter.
    vRelogioArmado = false;
}

void FrmAlteracaoCadastral_Integ::cmdHelpVencimento_Click()
{
    caixa::Beep();
    caixa::MsgBox(u("Referência do vencimento."), caixa::Informacao, kDadosAC);
}

void FrmAlteracaoCadastral_Integ::CmdLocalizar_Click()
{
    vLocEndCorr = false;
    // The old request is cleared before the search opens, so a result is not mixed with the
    // earlier customer's data.
    Limpar_Variaveis(1);
    // The search keeps its criteria per caller: a second opening only
    // takes the focus back.
    frmlocalizar_Requerente::Abre(kJanelaAC, config.tipoRotaLeit);
    vBuscaPreparada = true;
}

void FrmAlteracaoCadastral_Integ::TimeOut_Timer()
{
    if (TimeOut->intervalo() < 1)
        return;
    caixa::Beep();
    cmdconsulta_Click();
}

void FrmAlteracaoCadastral_Integ::Tabela_Click()
{
    const int pagina = tabela->currentIndex();
    const QString lig = TxtCod_Ligacao->text().trimmed();
    if (pagina == 4 && !lig.isEmpty()) {
        Protecao p;
        // Stays false if the query does not finish, in which case no question is asked and the
        // grid keeps its state.
        bool pendente = false;
        p([&] { pendente = altcadinteg::RecadastroPendenteColetor(ConexaoContas(), lig.toLongLong()); });
        if (pendente) {
            const int resp = caixa::MsgBox(
                u("Este usuário está em processo de recadastramento via coletor!") + "\n" +
                    u("Na importação do arquivo os dados poderão ser sobrescritos. Deseja atualizar o dados de "
                      "recadastramento mesmo assim ?"),
                caixa::SimNao, kDadosAC);
            // The answer can also lock the grid again: "No" leaves the data readable but not
            // editable.
            gridRecad->setEnabled(resp == caixa::Yes);
        }
    } else if (pagina == 8 && !lig.isEmpty()) {
        if (config.pastaArquivos.isEmpty()) {
            caixa::MsgBox(u("Pasta para salvar Arquivos não esta configurada. Verifique...!"), caixa::Informacao,
                          kDadosAC);
            return;
        }
        // Empties the previous preview and paths before listing, as they may belong to another
        // customer.
        Image1->clear();
        TxtCamDoc->clear();
        TxtCamImg->clear();
        Lista_Imagens();
        Lista_Documentos();
    }
}

void FrmAlteracaoCadastral_Integ::MskNum_Protocolo_LostFocus()
{
    SaiDoCampo(MskNum_Protocolo);
}

// A refused date brings the focus back to the box. This works because the event filter calls the
// rule after the focus change has finished.
void FrmAlteracaoCadastral_Integ::MskData_Requerimento_LostFocus()
{
    if (const std::optional<QString> recusa = altcad::RecusaDataRequerimento(MskData_Requerimento->text())) {
        caixa::MsgBox(*recusa, caixa::Critico, kDadosAC);
        MskData_Requerimento->setFocus();
    }
}

// The rule depends on whether a deferment choice is present. A refused date is cleared, and the
// focus is left where the clerk moved it.
void FrmAlteracaoCadastral_Integ::Mskdeferimento_data_LostFocus()
{
    if (const std::optional<QString> recusa =
            altcad::RecusaDataDeferimento(Mskdeferimento_data->text(), CmbDeferimento->currentIndex() >= 0)) {
        caixa::MsgBox(*recusa, caixa::Informacao, kDadosAC);
        Mskdeferimento_data->clear();
    }
}

// Keeps choice and date in step: no choice means no date, and a choice with a blank date takes
// today. A date already typed is kept.
void FrmAlteracaoCadastral_Integ::CmbDeferimento_LostFocus()
{
    if (CmbDeferimento->currentIndex() < 0)
        Mskdeferimento_data->clear();
    else if (Somente_Numeros(Mskdeferimento_data->text()).isEmpty())
        Mskdeferimento_data->setText(QDate::currentDate().toString("dd/MM/yyyy"));
}

void FrmAlteracaoCadastral_Integ::SaiDoCampo(QWidget *campo)
{
    // A control without a rule yields an empty function, so nothing is called.
    if (const auto regra = saidas_.value(campo))
        regra();
}

bool FrmAlteracaoCadastral_Integ::eventFilter(QObject *obj, QEvent *ev)
{
    // The grid and editor filters come first; an event they claim stops here and does not restart
    // the clock or run a leave rule.
    if (filtraGrades(obj, ev) || filtraEditores(obj, ev))
        return true;
    switch (ev->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseMove:
        if (vRelogioArmado)
            Liga_Desliga_Relogio(true, true);
        break;
    case QEvent::KeyRelease:
        if (static_cast<QKeyEvent *>(ev)->key() == Qt::Key_Delete)
            if (auto *c = qobject_cast<QComboBox *>(obj); c && (!c->isEditable() || c == CmbEnd_requerente || c == Cmbend_servico))
                c->setCurrentIndex(-1);
        break;
    case QEvent::FocusOut: {
        const auto razao = static_cast<QFocusEvent *>(ev)->reason();
        // Opening a drop-down or switching to another window is not leaving the field, so no rule
        // runs and no message appears.
        if (razao == Qt::PopupFocusReason || razao == Qt::ActiveWindowFocusReason)
            break;
        if (!saidas_.contains(qobject_cast<QWidget *>(obj)))
            break;
        // After the focus change, so a rule that gives the focus back is
        // not undone by it.
        QPointer<QWidget> alvo = qobject_cast<QWidget *>(obj);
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

void FrmAlteracaoCadastral_Integ::closeEvent(QCloseEvent *e)
{
    Form_Unload();
    e->accept();
}

// Reached from both closeEvent and the destructor, so fechada_ lets it work once. A window that
// was not loaded has nothing to give back.
void FrmAlteracaoCadastral_Integ::Form_Unload()
{
    if (fechada_ || !carregada_)
        return;
    fechada_ = true;
    Fecha_Tab();
    Estado &e = estado();
    // Cleared just when it still points here, so that another window registered in the meantime is
    // not lost.
    if (e.TelaAbertaAlteracaoCadastral == this)
        e.TelaAbertaAlteracaoCadastral.clear();
    e.ComboLogradouroDestino.clear();
    // The value window opened under caller number 8 is closed first; the empty destination then
    // replaces the one registered for that number, so no value is sent to a window that has gone.
    FrmAdicionar_Valores::fechaDoChamador(8);
    requests::registraDestinoValores(8, {});
}

} // namespace rq
