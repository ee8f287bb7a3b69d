/*
 * Runs the window that records a simple registration-change request, with its budget, payment
 * terms and printouts. The screen is the working state: budget lines live as text in the list and
 * amounts as text in the boxes, and every recalculation reads them from there and writes them
 * back. Choosing a type loads its switches into tipo_, which decide on charge types, protocol and
 * printing. Inserting takes a snapshot with tela(), checks it, writes it in one protected step,
 * prints and then clears. The caption of CmdDiversos tells a new request from a stored one.
 */
#include "requests/registration/frmalteracaocadastral.h"
#include "common/faltas.h"
#include "requests/registration/frmalteracaocadastral_parcelas.h"
#include "requests/registration/frmalteracaocadastral_impressao.h"
#include "requests/registration/orcamento_altcad.h"

#include "common/ampulheta.h"
#include "common/caixa.h"
#include "common/consultas.h"
#include "common/digitos.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/regras.h"
#include "common/relatorio.h"
#include "common/utf8.h"
#include "requests/common/frmadicionar_valores.h"
#include "requests/common/precos.h"
#include "requests/common/valores.h"
#include "requests/connection/pedidoligacao.h"
#include "requests/misc/diversos.h"
#include "requests/misc/frmrequerimentosdiversos.h"
#include "requests/misc/impressao.h"
#include "platform/db/reserva.h"

#include <QComboBox>
#include <algorithm>
#include <QDate>
#include <QEvent>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace rq {

namespace {

const char *const kTituloAltSimples = "Controle de Dados";
// The key under which this window answers the value pop-up. Registering, opening and closing must
// all use the same one, or the pop-up's items would not come back here.
constexpr int kValoresAltSimples = 6;
// A QPointer falls back to null when the window is destroyed, so aberta() can't return a dangling
// pointer.
QPointer<FrmAlteracaoCadastral> gAltSimples;

QString asMoeda(db::Dinheiro v) { return FormataNumero(v, 2, true); }

// Holds the replacement for printing that defineSaida sets. Being static, it is shared by every
// instance of the window; while it is empty, reports go to PrintReport.
std::function<void(rpt::Relatorio &)> &saidaAltSimples()
{
    static std::function<void(rpt::Relatorio &)> f;
    return f;
}

} // namespace

// Creates and wires the controls without touching the database; Form_Load must follow to fill the
// combos and set the starting values. The object names matter beyond identification, because
// recusada finds the control to focus by them.
FrmAlteracaoCadastral::FrmAlteracaoCadastral(QWidget *parent) : QWidget(parent)
{
    setObjectName("FrmAlteracaoCadastral");
    // Closing deletes the object, and so leads to the destructor, which withdraws the callbacks
    // that hold this window's pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(u(" Alteração Cadastral"));
    // release() gives up the ownership and setParent hands it to the window, which then deletes
    // the timer with its other children.
    TimeOut = RelogioEdicao::novo().release();
    TimeOut->setParent(this);
    TimeOut->setObjectName("TimeOut");
    connect(TimeOut, &RelogioEdicao::esgotou, this, [this] { TimeOut_Timer(); });
    // Without tracking, Qt reports mouse moves only while a button is down, and plain movement
    // over the window would not restart the idle count.
    setMouseTracking(true);
    // Every box made here gets this window as event filter; without it, leaving the box would run
    // no check. The variable shares its name with the namespace caixa, but a lookup before ::
    // ignores variables, so caixa::Beep() further down still reaches the namespace.
    auto caixa = [&](QWidget *pai, const char *nome, const QString &mascara = {}) {
        auto *e = new QLineEdit(pai);
        e->setObjectName(nome);
        if (!mascara.isEmpty())
            e->setInputMask(mascara);
        e->installEventFilter(this);
        return e;
    };
    auto combo = [&](QWidget *pai, const char *nome) {
        auto *c = new QComboBox(pai);
        c->setObjectName(nome);
        c->installEventFilter(this);
        return c;
    };
    tabela = new QTabWidget(this);
    tabela->setObjectName("tabela");
    auto *aba0 = new QWidget, *aba1 = new QWidget, *aba2 = new QWidget, *aba3 = new QWidget;
    tabela->addTab(aba0, "Requerente ");
    tabela->addTab(aba1, " Dados adicionais");
    tabela->addTab(aba2, u("Orçamento"));
    tabela->addTab(aba3, "Pagto");

    auto *f0 = new QFormLayout(aba0);
    Txtnum_Requerimento = caixa(aba0, "Txtnum_Requerimento");
    Txtnum_Requerimento->setReadOnly(true);
    CmbTipo_Alteracao = combo(aba0, "CmbTipo_Alteracao");
    TxtNome_requerente = caixa(aba0, "TxtNome_requerente");
    TxtNome_requerente->setMaxLength(100);
    CmbEnd_requerente = combo(aba0, "CmbEnd_requerente");
    CmbEnd_requerente->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    MskEnd_num_requerente = caixa(aba0, "MskEnd_num_requerente", "00000");
    Txtend_compl_requerente = caixa(aba0, "Txtend_compl_requerente");
    Txtend_compl_requerente->setMaxLength(50);
    TxtTelefone = caixa(aba0, "TxtTelefone");
    TxtTelefone->setMaxLength(20);
    TxtDoc_RG = caixa(aba0, "TxtDoc_RG");
    TxtDoc_CIC = caixa(aba0, "TxtDoc_CIC");
    TxtDoc_CNPJ = caixa(aba0, "TxtDoc_CNPJ");
    for (QLineEdit *e : {TxtDoc_RG, TxtDoc_CIC, TxtDoc_CNPJ})
        e->setMaxLength(25);
    Txtdocumentos_apresentados = caixa(aba0, "Txtdocumentos_apresentados");
    Txtdocumentos_apresentados->setMaxLength(255);
    f0->addRow(u("Núm. requerimento :"), Txtnum_Requerimento);
    f0->addRow(u("Tipo alteração........:"), CmbTipo_Alteracao);
    f0->addRow("Requerente.........:", TxtNome_requerente);
    f0->addRow("End. requerente..:", CmbEnd_requerente);
    f0->addRow(u("Número...............:"), MskEnd_num_requerente);
    f0->addRow("Complemento ....:", Txtend_compl_requerente);
    f0->addRow("Telefone ............:", TxtTelefone);
    f0->addRow("RG ....................:", TxtDoc_RG);
    f0->addRow("CIC ....................:", TxtDoc_CIC);
    f0->addRow("CNPJ .................:", TxtDoc_CNPJ);
    f0->addRow("Doc. requerido...:", Txtdocumentos_apresentados);

    auto *f1 = new QFormLayout(aba1);
    // In this mask the digits are optional, so an untouched date reads as "//" rather than as an
    // empty text. That is why the code strips the slashes before testing for an empty date.
    MskData_Requerimento = caixa(aba1, "MskData_Requerimento", "00/00/0000;_");
    MskNum_Protocolo = caixa(aba1, "MskNum_Protocolo", "000000;_");
    CmbDeferimento = combo(aba1, "CmbDeferimento");
    Mskdeferimento_data = caixa(aba1, "Mskdeferimento_data", "00/00/0000;_");
    CmbOSConfirmada = combo(aba1, "CmbOSConfirmada");
    Txtobservacao = new QPlainTextEdit(aba1);
    Txtobservacao->setObjectName("Txtobservacao");
    Txtobservacao->installEventFilter(this);
    f1->addRow("Data requerimento.:", MskData_Requerimento);
    f1->addRow(u("Núm. protocolo ..........:"), MskNum_Protocolo);
    f1->addRow("Deferimento ..........:", CmbDeferimento);
    f1->addRow("Data do deferimento...:", Mskdeferimento_data);
    f1->addRow("Confirma OS .........:", CmbOSConfirmada);
    f1->addRow(new QLabel(u(" Alteração cadastral "), aba1));
    f1->addRow(Txtobservacao);

    LstServicos_e_Materiais = new QListWidget(aba2);
    LstServicos_e_Materiais->setObjectName("LstServicos_e_Materiais");
    LstServicos_e_Materiais->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The list keeps itself sorted by text, so a row's position says nothing about the order in
    // which items were added.
    LstServicos_e_Materiais->setSortingEnabled(true);
    CmdAdicionar_Orcamento = new QPushButton("+", aba2);
    CmdAdicionar_Orcamento->setObjectName("CmdAdicionar_Orcamento");
    CmdRemover_orcamento = new QPushButton("-", aba2);
    CmdRemover_orcamento->setObjectName("CmdRemover_orcamento");
    auto *v2 = new QVBoxLayout(aba2);
    v2->addWidget(new QLabel(u("- Orçamento -"), aba2));
    v2->addWidget(LstServicos_e_Materiais, 1);
    auto *h2 = new QHBoxLayout;
    h2->addWidget(CmdAdicionar_Orcamento);
    h2->addWidget(CmdRemover_orcamento);
    h2->addStretch();
    v2->addLayout(h2);
    connect(CmdAdicionar_Orcamento, &QPushButton::clicked, this, [this] { CmdAdicionar_Orcamento_Click(); });
    connect(CmdRemover_orcamento, &QPushButton::clicked, this, [this] { CmdRemover_orcamento_Click(); });
    // A double click makes the item current before the signal comes, so the same handler as for
    // the "-" button finds it.
    connect(LstServicos_e_Materiais, &QListWidget::itemDoubleClicked, this, [this] { CmdRemover_orcamento_Click(); });

    auto *f3 = new QFormLayout(aba3);
    CmbTipo_cobranca = combo(aba3, "CmbTipo_cobranca");
    TxtValor = caixa(aba3, "TxtValor");
    TxtValor_a_pagar = caixa(aba3, "TxtValor_a_pagar");
    for (QLineEdit *e : {TxtValor, TxtValor_a_pagar})
        e->setReadOnly(true);
    TxtParcelas = caixa(aba3, "TxtParcelas");
    TxtParcelas->setText("1");
    SpbParcelasAcima = new QToolButton(aba3);
    SpbParcelasAcima->setObjectName("SpbParcelas_0");
    SpbParcelasAcima->setArrowType(Qt::UpArrow);
    SpbParcelasAbaixo = new QToolButton(aba3);
    SpbParcelasAbaixo->setObjectName("SpbParcelas_1");
    SpbParcelasAbaixo->setArrowType(Qt::DownArrow);
    Txtdesconto = caixa(aba3, "Txtdesconto");
    TxtVr_parcelas = caixa(aba3, "TxtVr_parcelas");
    TxtValorEntrada = caixa(aba3, "TxtValorEntrada");
    cmdPercentualEntrada = new QPushButton("%", aba3);
    cmdPercentualEntrada->setObjectName("cmdPercentualEntrada");
    auto *hParc = new QHBoxLayout;
    hParc->addWidget(TxtParcelas);
    hParc->addWidget(SpbParcelasAcima);
    hParc->addWidget(SpbParcelasAbaixo);
    auto *hEnt = new QHBoxLayout;
    hEnt->addWidget(TxtValorEntrada);
    hEnt->addWidget(cmdPercentualEntrada);
    f3->addRow("Forma de pagto.......:", CmbTipo_cobranca);
    f3->addRow("Valor total.................:", TxtValor);
    f3->addRow(u("Valor à pagar...........:"), TxtValor_a_pagar);
    f3->addRow("Parcelas:", hParc);
    f3->addRow("Desconto: (%)", Txtdesconto);
    f3->addRow("Vr. parcelas:", TxtVr_parcelas);
    f3->addRow(u("Valor sugerido na 1ª parcela:"), hEnt);
    // activated fires on the user's choice and not on setCurrentIndex. Code that selects a line
    // itself must therefore call Calcula_Parcelas when it wants the amounts renewed, as
    // Define_TipoCobranca does.
    connect(CmbTipo_cobranca, &QComboBox::activated, this, [this] { Calcula_Parcelas(false); });
    connect(SpbParcelasAcima, &QToolButton::clicked, this, [this] { SpbParcelas_Click(true); });
    connect(SpbParcelasAbaixo, &QToolButton::clicked, this, [this] { SpbParcelas_Click(false); });
    connect(cmdPercentualEntrada, &QPushButton::clicked, this, [this] { cmdPercentualEntrada_Click(); });

    auto botao = [&](const char *nome, const QString &texto) {
        auto *b = new QPushButton(texto, this);
        b->setObjectName(nome);
        return b;
    };
    CmdDiversos = botao("CmdDiversos", "I&nserir");
    CmdLocalizar = botao("CmdLocalizar", "&Loc. req.");
    CmdLimparTela = botao("CmdLimparTela", "Li&mpar tela");
    CmdConsulta = botao("CmdConsulta", "&Consulta");
    cmdCancelar = botao("cmdCancelar", "C&ancelar");
    CmdListagem = botao("CmdListagem", "L&istagem");
    CmdFinalizar = botao("CmdFinalizar", "Sai&r");
    connect(CmdDiversos, &QPushButton::clicked, this, [this] { CmdDiversos_Click(); });
    connect(CmdLocalizar, &QPushButton::clicked, this, [this] { CmdLocalizar_Click(); });
    connect(CmdConsulta, &QPushButton::clicked, this, [this] { cmdconsulta_Click(); });
    connect(cmdCancelar, &QPushButton::clicked, this, [this] { cmdCancelar_Click(); });
    connect(CmdListagem, &QPushButton::clicked, this, [this] { cmdListagem_Click(); });
    connect(CmdLimparTela, &QPushButton::clicked, this, [this] { Limpar_Variaveis(1); });
    connect(CmdFinalizar, &QPushButton::clicked, this, [this] {
        caixa::Beep();
        close();
    });
    auto *lado = new QVBoxLayout;
    for (QPushButton *b : {CmdDiversos, CmdLocalizar, CmdLimparTela, CmdConsulta, cmdCancelar, CmdListagem, CmdFinalizar})
        lado->addWidget(b);
    lado->addStretch();
    auto *raiz = new QHBoxLayout(this);
    raiz->addWidget(tabela, 1);
    raiz->addLayout(lado);
    resize(760, 460);

    requests::ChamadorValores chamador;
    // The pop-up delivers each item here. The quantity is copied to a local first because
    // Atualiza_Orcamento takes it by non-const reference and i is const.
    chamador.recebe = [this](const requests::ItemValores &i) {
        db::Dinheiro q = i.qtde;
        Atualiza_Orcamento(i.mudanca, i.codigo, q, {}, i.adicionar, i.valor);
    };
    chamador.focaBotao = [this] { CmdAdicionar_Orcamento->setFocus(); };
    requests::registraChamadorValores(kValoresAltSimples, chamador);
}

FrmAlteracaoCadastral::~FrmAlteracaoCadastral()
{
    Fecha_Tab();
    // A window reopened meanwhile keeps the pop-up's caller.
    if (!gAltSimples || gAltSimples == this) {
        // The empty caller replaces the lambdas that captured this window, so the pop-up has
        // nothing left to call in a destroyed object.
        requests::registraChamadorValores(kValoresAltSimples, {});
        FrmAdicionar_Valores::fechaDoChamador(kValoresAltSimples);
    }
    esqueceJanela(this);
}

FrmAlteracaoCadastral *FrmAlteracaoCadastral::aberta() { return gAltSimples.data(); }

FrmAlteracaoCadastral *FrmAlteracaoCadastral::AbreMenu()
{
    // Kept by the registry, which forgets it as soon as its close is accepted.
    auto *j = janelaMantida<FrmAlteracaoCadastral>("FrmAlteracaoCadastral", [] {
        // The pointer is set before Form_Load, so aberta() already finds the window while it
        // loads. The assignment after janelaMantida covers the case where an existing window is
        // handed back.
        auto *n = new FrmAlteracaoCadastral;
        gAltSimples = n;
        n->Form_Load();
        return n;
    });
    gAltSimples = j;
    mostraJanela(j);
    return j;
}

// Reads the control row, fills the combos and puts the screen in its starting state. The defaults
// are set before the read, so a failed query or a missing row leaves route type "1", zero due days
// and an empty reference.
void FrmAlteracaoCadastral::Form_Load()
{
    TimeOut->defineIntervalo(estado().TimeOut_Telas);
    Enche_combo();
    tipoRota_ = "1";
    diasVenc_ = 0;
    referencia_.clear();
    bool semFechamento = false;
    Protecao p;
    p([&] {
        const db::Rows r = ConexaoContas().query(
            "SELECT Tipo_Rota_Leit, dias_venc, Data_ult_fech_Requerimento FROM Controle WHERE cod_controle = 1");
        if (r.isEmpty())
            return;
        tipoRota_ = r.front().text("Tipo_Rota_Leit").trimmed();
        diasVenc_ = int(r.front().integer("dias_venc"));
        const QString f = r.front().text("Data_ult_fech_Requerimento").trimmed();
        semFechamento = f.isEmpty();
        // The stored text begins with year and month. The first of that month plus 35 days falls
        // between the 5th and the 8th of the next one, whatever the month's length: 202412 gives
        // 05/01/2025 and so the reference 202501.
        const QDate d(f.left(4).toInt(), f.mid(4, 2).toInt(), 1);
        if (!semFechamento && d.isValid())
            referencia_ = d.addDays(35).toString("yyyyMM");
    });
    // The flag rises only when the row was read and its closing date is blank. The message waits
    // until the protected read is over, so it does not interrupt the query.
    if (semFechamento) {
        caixa::Beep();
        caixa::MsgBox(ComOndeFechamento(u("Data do último fechamento não cadastrado. Verifique...!")), caixa::Critico, kTituloAltSimples);
    }
    // Zero resets the fields but leaves the request number, the tab, the focus and the main button
    // alone.
    Limpar_Variaveis(0);
    // eventFilter runs the field checks on focus loss only with this flag up and carregando_ down,
    // so both are set last, once the fields hold their starting values.
    calculadoraLivre_ = true;
    carregando_ = false;
}

void FrmAlteracaoCadastral::Enche_combo()
{
    for (QComboBox *c : {CmbTipo_Alteracao, CmbEnd_requerente, CmbDeferimento, CmbOSConfirmada})
        c->clear();
    Protecao p;
    bool vistoria = false;
    p([&] { vistoria = Existe_TipoVistoria(); });
    // "SIM" must stay the first line here and in CmbDeferimento: Limpar_Variaveis selects index 0
    // as the default of both.
    CmbOSConfirmada->addItem("SIM");
    if (vistoria)
        CmbOSConfirmada->addItem("SIM - VISTORIA");
    CmbOSConfirmada->addItem(u("NÃO"));
    CmbDeferimento->addItems({"SIM", u("NÃO")});
    // Types and streets are read into lists first; the combos are filled after sorting, so a
    // failed read leaves a combo empty and the window still opens.
    QStringList tipos;
    QVector<ligacao::Item> ruas;
    p([&] {
        for (const db::Row &r :
             ConexaoRequerimento().query("SELECT Descricao FROM Tipo_Requerimento WHERE tipo = 0 AND situacao = 'A'"))
            tipos << r.text("Descricao").trimmed();
    });
    const Estado &e = estado();
    p([&] { ruas = ligacao::Logradouros(ConexaoContas(), e.RestringeMunicipio, e.MunicipiosOperador); });
    tipos.sort();
    std::sort(ruas.begin(), ruas.end(), [](const ligacao::Item &a, const ligacao::Item &b) { return a.texto < b.texto; });
    CmbTipo_Alteracao->addItems(tipos);
    // Each street line carries its code, which the loading looks up.
    for (const ligacao::Item &i : ruas)
        CmbEnd_requerente->addItem(i.texto, i.codigo);
}

// Offers the charge types that the switches in tipo_ allow. Only "N" withholds a line, so a blank
// type offers all four texts and a type with both switches at "N" only the last. Index 0 thus
// stands for different texts from type to type, and code must compare the text and not the index.
void FrmAlteracaoCadastral::enchecobranca()
{
    CmbTipo_cobranca->clear();
    if (tipo_.emiteConta.trimmed() != "N")
        CmbTipo_cobranca->addItems({altcadsimples::TextoCobrancaSimples(0), altcadsimples::TextoCobrancaSimples(1)});
    if (tipo_.informaContas.trimmed() != "N")
        CmbTipo_cobranca->addItem(altcadsimples::TextoCobrancaSimples(2));
    CmbTipo_cobranca->addItem(altcadsimples::TextoCobrancaSimples(3));
}

void FrmAlteracaoCadastral::habilitaOrcamento()
{
    // The budget opens only when both flags are up, so either one alone is enough to lock it.
    // Callers change the flags first and then call this.
    const bool pode = editavel_ && orcamentoAlteravel_;
    for (QWidget *w : std::initializer_list<QWidget *>{CmdAdicionar_Orcamento, CmdRemover_orcamento,
                                                       LstServicos_e_Materiais, CmbTipo_cobranca, Txtdesconto,
                                                       TxtParcelas, SpbParcelasAcima, SpbParcelasAbaixo})
        w->setEnabled(pode);
}

// Returns the screen to an empty request. With vTipo above zero it also goes back to insert mode:
// number cleared, caption "I&nserir", first tab and focus on the type.
void FrmAlteracaoCadastral::Limpar_Variaveis(int vTipo)
{
    Fecha_Tab();
    editavel_ = orcamentoAlteravel_ = true;
    habilitaOrcamento();
    CmbTipo_Alteracao->setEnabled(true);
    CmbOSConfirmada->setEnabled(tipo_.emiteOs.trimmed() != "N");
    cmdCancelar->setEnabled(true);
    if (vTipo > 0) {
        Txtnum_Requerimento->clear();
        CmdDiversos->setEnabled(true);
        CmdDiversos->setText("I&nserir");
        tabela->setCurrentIndex(0);
        CmbTipo_Alteracao->setFocus();
    }
    // Index -1 means nothing chosen. tela() turns it into an empty street text, so a clerk who
    // picks no street doesn't send the first one by accident.
    CmbTipo_Alteracao->setCurrentIndex(-1);
    CmbEnd_requerente->setCurrentIndex(-1);
    for (QLineEdit *e : {TxtNome_requerente, MskEnd_num_requerente, Txtend_compl_requerente, TxtTelefone, TxtDoc_RG,
                         TxtDoc_CIC, TxtDoc_CNPJ, Txtdocumentos_apresentados, MskNum_Protocolo, TxtValor,
                         TxtValor_a_pagar, Txtdesconto, TxtVr_parcelas, TxtValorEntrada})
        e->clear();
    Txtobservacao->clear();
    CmbOSConfirmada->setCurrentIndex(0);
    CmbDeferimento->setCurrentIndex(0);
    const QString hoje = QDate::currentDate().toString("dd/MM/yyyy");
    MskData_Requerimento->setText(hoje);
    Mskdeferimento_data->setText(hoje);
    LstServicos_e_Materiais->clear();
    TxtParcelas->setText("1");
    // Refilling the combo drops its selection, so index 0 has to be chosen afterwards.
    enchecobranca();
    CmbTipo_cobranca->setCurrentIndex(0);
}

// Brings the charge types and dependent controls into line with the request type. Mode 1 forgets
// the type, mode 2 shows the switches already held in tipo_ with no line selected, and mode 3
// looks up the type named in the combo and may rebuild the budget. All modes end by setting the
// two controls that depend on emiteOs and emiteProtocolo.
void FrmAlteracaoCadastral::Define_TipoCobranca(int vTipo)
{
    if (vTipo == 1) {
        tipo_ = {};
        CmbTipo_cobranca->clear();
    } else if (vTipo == 2) {
        // The loading took the stored type's switches; it selects the line.
        enchecobranca();
        CmbTipo_cobranca->setCurrentIndex(-1);
    } else if (vTipo == 3) {
        // Emptied before the lookup, so a blank text or a failed search can't leave the switches
        // of the type chosen before.
        tipo_ = {};
        const QString texto = CmbTipo_Alteracao->currentText().trimmed();
        if (!texto.isEmpty()) {
            std::optional<diversos::TipoDiversos> t;
            Protecao p;
            p([&] { t = diversos::TipoPorDescricao(ConexaoRequerimento(), texto); });
            if (!t) {
                caixa::Beep();
                caixa::MsgBox("Erro na Procura...!", caixa::Critico, kTituloAltSimples);
            } else {
                tomaTipo(*t);
            }
        }
        // A new request's budget is rebuilt from the type's pre-budget every
        // time; a stored one's only when the clerk gives it up.
        if (CmdDiversos->text().trimmed() == "I&nserir" ||
            caixa::MsgBox(u("A alteração do tipo de requerimento, poderá interferir no orçamento já cadastrado.") +
                              "\r\r" + u("Deseja permanecer com o orçamento já cadastrado?"),
                          caixa::SimNao, kTituloAltSimples) == caixa::No) {
            // The amounts and old lines go first, because Atualiza_PreOrcamento adds to whatever
            // the list holds; without the clearing, the former type's items would remain in the
            // budget.
            for (QLineEdit *e : {TxtValor, TxtValor_a_pagar, TxtVr_parcelas})
                e->clear();
            LstServicos_e_Materiais->clear();
            Atualiza_PreOrcamento(tipo_.codigo);
        }
        enchecobranca();
        CmbTipo_cobranca->setCurrentIndex(0);
        // Choosing the first charge type recomputes, as a click would.
        Calcula_Parcelas(false);
    }
    CmbOSConfirmada->setEnabled(tipo_.emiteOs.trimmed() != "N");
    // A protocol number drawn on saving is not typed.
    MskNum_Protocolo->setEnabled(tipo_.emiteProtocolo.trimmed() != "S");
}

void FrmAlteracaoCadastral::tomaTipo(const diversos::TipoDiversos &t)
{
    tipo_.codigo = t.codigo;
    tipo_.descricao = t.descricao;
    tipo_.emiteProtocolo = t.emiteProtocolo;
    tipo_.emiteRequerimento = t.emiteRequerimento;
    tipo_.emiteConta = t.emiteConta;
    tipo_.emiteOs = t.emiteOS;
    tipo_.informaContas = t.informaContasConsumo;
    // Just the last four characters are kept; a shorter text is kept whole.
    tipo_.usoObrigDoc = t.usoObrigDocRequerido.right(4);
}

// Adds the type's standard items one at a time through Atualiza_Orcamento, just as a typed item
// would be. Each one rereads the list and recalculates the amounts, so the next finds the lines
// already updated. A type without such items leaves the budget as it is.
void FrmAlteracaoCadastral::Atualiza_PreOrcamento(qint64 vCod_Requerimento)
{
    QVector<diversos::ItemPreOrcamento> itens;
    Protecao p;
    p([&] { itens = diversos::PreOrcamento(ConexaoRequerimento(), vCod_Requerimento); });
    for (const diversos::ItemPreOrcamento &i : itens) {
        db::Dinheiro q = i.qtde;
        Atualiza_Orcamento(u("Inclusão"), i.codigo, q, {}, true, {});
    }
}

// Applies one change to the budget. The displayed lines are copied out as text, AjustaOrcamento
// edits that copy, and the list is rebuilt from it; the amounts are then recalculated from the new
// lines. There is no separate model of the items, so the line format must stay readable by the
// altcad functions.
void FrmAlteracaoCadastral::Atualiza_Orcamento(const QString &vTipo, qint64 vCod_servico, db::Dinheiro &vQtde,
                                               db::Dinheiro vOrcamento_Valor, bool vAdicionar,
                                               db::Dinheiro vValor_Alterado)
{
    QStringList linhas;
    for (int i = 0; i < LstServicos_e_Materiais->count(); ++i)
        linhas << LstServicos_e_Materiais->item(i)->text();
    altcad::Subtotais sub;
    Protecao p;
    p([&] {
        altcad::AjustaOrcamento(ConexaoRequerimento(), linhas, altcad::OpOrcDe(vTipo), vCod_servico, vQtde,
                                vOrcamento_Valor, vAdicionar, vValor_Alterado, sub);
    });
    LstServicos_e_Materiais->clear();
    LstServicos_e_Materiais->addItems(linhas);
    // Leaves no line selected after a rebuild, so the next removal needs a fresh choice by the
    // clerk.
    LstServicos_e_Materiais->clearSelection();
    Calcula_Parcelas(false);
}

void FrmAlteracaoCadastral::CmdAdicionar_Orcamento_Click() { FrmAdicionar_Valores::Abre(kValoresAltSimples); }

void FrmAlteracaoCadastral::CmdRemover_orcamento_Click()
{
    QListWidgetItem *i = LstServicos_e_Materiais->currentItem();
    // Qt keeps a current item apart from the selection: a row can be current without being
    // selected, so both are tested before anything is removed.
    if (!i || !i->isSelected()) {
        caixa::Beep();
        caixa::MsgBox(u("Nenhum serviço ou material selecionado. Verifique...!"), caixa::Informacao, kTituloAltSimples);
        return;
    }
    // Code and quantity are read back from the line's own text. The exclusion gets the full
    // quantity shown there, not a typed one.
    const altcad::LinhaOrc l = altcad::LeLinhaOrc(i->text());
    db::Dinheiro q = l.qtde;
    Atualiza_Orcamento(u("Exclusão"), l.codigo, q, {}, true, {});
}

// Writes a finished calculation to the boxes. The flag is down meanwhile, so eventFilter does not
// run a field check on half-written amounts, and it goes up again at the end. The number of
// parcels is padded to three digits: 2 is shown as "002".
void FrmAlteracaoCadastral::escreveCalculo(const altcadsimples::Calculo &c)
{
    calculadoraLivre_ = false;
    TxtValor->setText(asMoeda(c.total));
    TxtValor_a_pagar->setText(asMoeda(c.aPagar));
    TxtVr_parcelas->setText(asMoeda(c.vrParcelas));
    TxtValorEntrada->setText(asMoeda(c.entrada));
    Txtdesconto->setText(asMoeda(c.desconto));
    TxtParcelas->setText(QString::number(c.parcelas).rightJustified(3, '0'));
    calculadoraLivre_ = true;
}

// Gathers the budget total and the typed terms, calculates and writes the results to the same
// boxes. Discount, parcels and first payment are therefore both input and output, and the next
// call reads what this one wrote. vEntradaDigitada is true only when it comes from
// TxtValorEntrada_LostFocus, where the clerk's first payment has just been checked.
void FrmAlteracaoCadastral::Calcula_Parcelas(bool vEntradaDigitada)
{
    QStringList linhas;
    for (int i = 0; i < LstServicos_e_Materiais->count(); ++i)
        linhas << LstServicos_e_Materiais->item(i)->text();
    altcadsimples::EntradaCalculo e;
    e.soma = altcad::TotalOrcamento(linhas);
    e.tipoCobranca = CmbTipo_cobranca->currentText();
    e.desconto = Txtdesconto->text();
    e.parcelas = TxtParcelas->text();
    e.entrada = TxtValorEntrada->text();
    e.entradaDigitada = vEntradaDigitada;
    escreveCalculo(altcadsimples::Calcula_Parcelas(e));
}

// An empty discount returns without a recalculation, and an unreadable one is cleared and returns
// likewise, so the other amounts stay as they were.
void FrmAlteracaoCadastral::Txtdesconto_LostFocus()
{
    const QString t = Txtdesconto->text().trimmed();
    if (t.isEmpty())
        return;
    const auto v = requests::LeValor(t);
    if (!v) {
        Txtdesconto->clear();
        return;
    }
    Txtdesconto->setText(FormataNumero(*v, 2, false));
    Calcula_Parcelas(false);
}

// Runs when TxtVr_parcelas loses the focus, but what it puts in order is TxtParcelas. Blank or
// non-numeric text becomes "001" and "3" becomes "003". Zero has a meaning of its own, the
// cancelling of existing bills, so it stands only after a Yes and otherwise goes back to "001".
void FrmAlteracaoCadastral::TxtVr_parcelas_LostFocus()
{
    const QString t = TxtParcelas->text().trimmed();
    bool ok = false;
    const int n = t.toInt(&ok);
    if (!ok)
        TxtParcelas->setText("001");
    else if (n != 0)
        TxtParcelas->setText(QString::number(n).rightJustified(3, '0'));
    else
        TxtParcelas->setText(caixa::MsgBox(u("Atenção...! A parcela 0 (zero) fará com que as contas existentes sejam "
                                             "canceladas. Deseja prosseguir?"),
                                           caixa::SimNao, kTituloAltSimples) == caixa::Yes
                                 ? "000"
                                 : "001");
    Calcula_Parcelas(false);
}

// Checks the suggested first payment against the amount to pay, and recalculates with it only when
// it passes.
void FrmAlteracaoCadastral::TxtValorEntrada_LostFocus()
{
    const db::Dinheiro aPagar = requests::LeValor(TxtValor_a_pagar->text()).value_or(db::Dinheiro());
    // With nothing to pay, or an amount that can't be read, no first payment makes sense: the box
    // shows zero and no error is raised.
    if (aPagar <= db::Dinheiro()) {
        TxtValorEntrada->setText("0,00");
        return;
    }
    const QString t = TxtValorEntrada->text().trimmed();
    if (t.isEmpty())
        return;
    const auto v = requests::LeValor(t);
    const int n = altcadsimples::NumeroInicial(TxtParcelas->text());
    // The unreadable value is tested first because the later tests dereference v. A payment equal
    // to the amount due passes with one parcel only: of 100,00, a first payment of 100,00 is taken
    // with 1 parcel and refused with 3, as nothing would be left to divide.
    QString erro;
    if (!v)
        erro = u("Valor inválido. Verifique!");
    else if (*v <= db::Dinheiro())
        erro = u("Valor da entrada não pode ser menor/igual a zero. Verifique...!");
    else if (*v > aPagar)
        erro = u("Valor da entrada maior que o valor total. Verifique...!");
    else if (*v == aPagar && n > 1)
        erro = u("Não é possível dividir pelo número de parcelas, pois valor de entrada sugerido é igual ao valor "
                 "total. Verifique...!");
    if (!erro.isEmpty()) {
        caixa::MsgBox(erro, caixa::Critico, kTituloAltSimples);
        // The box is emptied before it gets the focus back, so the clerk can leave it again
        // without a second message: an empty text returns early.
        TxtValorEntrada->clear();
        TxtValorEntrada->setFocus();
        return;
    }
    Calcula_Parcelas(true);
}

// Steps the number of parcels. Up from 3 gives 4; down from 2 gives 1, and down from 1 stays at 1
// but still recalculates. At zero or below, the down arrow just clears the parcel value and
// returns, so the arrows never lead from 1 to the special value zero.
void FrmAlteracaoCadastral::SpbParcelas_Click(bool acima)
{
    const int n = altcadsimples::NumeroInicial(TxtParcelas->text());
    if (acima) {
        TxtParcelas->setText(QString::number(n + 1));
    } else if (n <= 0) {
        TxtVr_parcelas->clear();
        return;
    } else if (n > 1) {
        TxtParcelas->setText(QString::number(n - 1));
    }
    Calcula_Parcelas(false);
}

void FrmAlteracaoCadastral::cmdPercentualEntrada_Click()
{
    if (altcadsimples::NumeroInicial(TxtParcelas->text()) <= 1) {
        caixa::MsgBox(u("Operação permitida somente para parcelamentos."), caixa::Informacao, kTituloAltSimples);
        return;
    }
    const QString r = caixa::InputBox("Informe o PERCENTUAL de entrada:", u("Valor da 1ª parcela"), {}).trimmed();
    if (r.isEmpty())
        return;
    const auto p = requests::LeValor(r);
    if (!p) {
        caixa::MsgBox(u("O valor digitado não é válido!"), caixa::Critico, kTituloAltSimples);
        return;
    }
    // Only the upper limit is tested here. A zero or negative percentage gives a first payment
    // that TxtValorEntrada_LostFocus refuses with its own message.
    if (*p > db::Dinheiro::deInteiro(100)) {
        caixa::MsgBox(u("Percentual inválido!"), caixa::Critico, kTituloAltSimples);
        return;
    }
    const db::Dinheiro aPagar = requests::LeValor(TxtValor_a_pagar->text()).value_or(db::Dinheiro());
    // The percentage is taken of the amount to pay, with two decimals: 10 on 250,00 puts 25,00 in
    // the box.
    TxtValorEntrada->setText(asMoeda(requests::escala(aPagar, *p, db::Dinheiro::deInteiro(100), 2)));
    // setText raises no focus event, so the check that normally follows typing is called directly;
    // it also does the recalculation.
    TxtValorEntrada_LostFocus();
}

// Sees the events of the boxes and combos before they do. It reacts and passes them on to the base
// class, so the controls keep their normal behaviour.
bool FrmAlteracaoCadastral::eventFilter(QObject *o, QEvent *e)
{
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseMove:
        // Work on the loaded request restarts its idle count.
        if (relogioArmado_)
            Liga_Desliga_Relogio(true, true);
        break;
    case QEvent::KeyRelease:
        // A combo that can't be edited offers no way back to an empty choice, so the Delete key
        // clears the decision.
        if (o == CmbDeferimento && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Delete)
            CmbDeferimento->setCurrentIndex(-1);
        break;
    case QEvent::FocusOut:
        // Both flags keep the checks quiet while the program itself is filling the fields.
        if (calculadoraLivre_ && !carregando_)
            saiCampo(o);
        break;
    default:
        break;
    }
    return QWidget::eventFilter(o, e);
}

// Covers the window's own surface; moves over the controls that have the filter come through
// eventFilter.
void FrmAlteracaoCadastral::mouseMoveEvent(QMouseEvent *e)
{
    if (relogioArmado_)
        Liga_Desliga_Relogio(true, true);
    QWidget::mouseMoveEvent(e);
}

// Holds the check or clean-up of each field that is left, chosen by comparing the control's
// pointer. Fields not named here need none.
void FrmAlteracaoCadastral::saiCampo(QObject *o)
{
    const auto semData = [](const QLineEdit *c) { return c->text().remove('/').trimmed().isEmpty(); };
    // QDate also refuses dates that fit the mask but don't exist, such as 31/02/2024.
    const auto dataValida = [](const QLineEdit *c) { return QDate::fromString(c->text(), "dd/MM/yyyy").isValid(); };
    if (o == CmbTipo_Alteracao)
        Define_TipoCobranca(3);
    else if (o == Txtdesconto)
        Txtdesconto_LostFocus();
    else if (o == TxtVr_parcelas)
        TxtVr_parcelas_LostFocus();
    else if (o == TxtValorEntrada)
        TxtValorEntrada_LostFocus();
    else if (o == TxtNome_requerente)
        TxtNome_requerente->setText(TxtNome_requerente->text().toUpper().trimmed());
    else if (o == Txtend_compl_requerente || o == TxtTelefone || o == Txtdocumentos_apresentados)
        static_cast<QLineEdit *>(o)->setText(static_cast<QLineEdit *>(o)->text().toUpper());
    else if (o == Txtobservacao)
        Txtobservacao->setPlainText(Txtobservacao->toPlainText().toUpper().trimmed());
    else if (o == MskNum_Protocolo) {
        // A typed number is padded to six digits, 123 becoming 000123; an empty one stays empty.
        const QString n = MskNum_Protocolo->text().trimmed();
        if (!n.isEmpty())
            MskNum_Protocolo->setText(zeros(n.toLongLong(), 6));
    } else if (o == MskData_Requerimento) {
        QString erro;
        if (semData(MskData_Requerimento))
            erro = u("Atenção...! A data do requerimento não pode estar vazia...!");
        else if (!dataValida(MskData_Requerimento))
            erro = u("Data Inválida...!");
        if (!erro.isEmpty()) {
            // The request date is compulsory, so the focus goes back to it; the wrong text stays
            // for the clerk to correct.
            caixa::MsgBox(erro, caixa::Critico, kTituloAltSimples);
            MskData_Requerimento->setFocus();
        }
    } else if (o == Mskdeferimento_data) {
        // The decision date may be empty, unlike the request date, so there is nothing to check.
        if (semData(Mskdeferimento_data))
            return;
        QString erro;
        if (CmbDeferimento->currentIndex() < 0)
            erro = u("Não pode haver data sem informar se está deferido ou indeferido. Verifique...!");
        else if (!dataValida(Mskdeferimento_data))
            erro = u("Data Inválida...!");
        if (!erro.isEmpty()) {
            caixa::MsgBox(erro, caixa::Informacao, kTituloAltSimples);
            // The faulty date is removed rather than given the focus, since an empty one is
            // acceptable here.
            Mskdeferimento_data->clear();
        }
    } else if (o == CmbDeferimento) {
        // Keeps date and decision together: no decision clears the date, a decision without a date
        // gets today's, and a date already typed is left alone.
        Mskdeferimento_data->setText(CmbDeferimento->currentIndex() < 0 ? QString()
                                     : semData(Mskdeferimento_data)
                                         ? QDate::currentDate().toString("dd/MM/yyyy")
                                         : Mskdeferimento_data->text());
    }
}

// Takes a copy of the whole screen as plain values, together with the type, the reference and the
// operator. Checking, duplicate search and insert all work on this copy, so they see the same data
// even if a control changes meanwhile.
altcadsimples::TelaSimples FrmAlteracaoCadastral::tela() const
{
    altcadsimples::TelaSimples t;
    t.tipo = tipo_;
    t.referencia = referencia_;
    t.diasVenc = diasVenc_;
    t.operador = estado().DadosOperador;
    t.nome = TxtNome_requerente->text();
    t.linhaRua = CmbEnd_requerente->currentIndex() < 0 ? QString() : CmbEnd_requerente->currentText();
    // A blank house number is sent as "0", so the number is never an empty text.
    t.numero = MskEnd_num_requerente->text().trimmed().isEmpty() ? QString("0") : MskEnd_num_requerente->text();
    t.complemento = Txtend_compl_requerente->text();
    t.telefone = TxtTelefone->text();
    t.rg = TxtDoc_RG->text();
    t.cic = TxtDoc_CIC->text();
    t.cnpj = TxtDoc_CNPJ->text();
    t.documentos = Txtdocumentos_apresentados->text();
    t.observacao = Txtobservacao->toPlainText();
    t.osConfirmada = CmbOSConfirmada->currentText();
    t.deferimento = CmbDeferimento->currentIndex() < 0 ? QString() : CmbDeferimento->currentText();
    // The empty mask "//" is turned into an empty text, so that it isn't taken for a date.
    t.dataDeferimento = Mskdeferimento_data->text().remove('/').trimmed().isEmpty() ? QString()
                                                                                     : Mskdeferimento_data->text();
    t.dataRequerimento = MskData_Requerimento->text();
    t.protocolo = MskNum_Protocolo->text();
    t.tipoCobranca = CmbTipo_cobranca->currentText();
    t.desconto = Txtdesconto->text();
    t.parcelas = TxtParcelas->text();
    t.valorAPagar = TxtValor_a_pagar->text();
    for (int i = 0; i < LstServicos_e_Materiais->count(); ++i)
        t.linhasOrcamento << LstServicos_e_Materiais->item(i)->text();
    return t;
}

void FrmAlteracaoCadastral::CmdDiversos_Click()
{
    // The caption is the mode, ampersand included. Changing a caption means changing every
    // comparison with it, here, in Define_TipoCobranca and in Imprime_Req_Conta; any other text
    // makes the button do nothing.
    const QString t = CmdDiversos->text().trimmed();
    if (t == "I&nserir")
        Botao_Inserir();
    else if (t == "A&tualizar")
        Botao_Atualizar();
}

// Returns true when the request must not go on, after telling the clerk why. A negative tab means
// the screen can't be used further and is cleared; otherwise the fields stay as typed.
bool FrmAlteracaoCadastral::recusada(const altcadsimples::TelaSimples &t)
{
    const auto r = altcadsimples::Verificacao_inicial(t);
    if (!r)
        return false;
    caixa::MsgBox(r->mensagem, caixa::Critico, kTituloAltSimples);
    if (r->aba < 0) {
        Limpar_Variaveis(1);
        return true;
    }
    // The tab comes first: a control on a hidden page can't take the focus at once.
    tabela->setCurrentIndex(r->aba);
    if (!r->foco.isEmpty())
        if (QWidget *w = findChild<QWidget *>(r->foco))
            w->setFocus();
    return true;
}

// Takes the request from check to printout and returns true only if it was stored. A refused check
// or a No to the repeated request leaves the screen filled for correction; a failed search and any
// attempt at the insert end with a cleared screen.
bool FrmAlteracaoCadastral::Botao_Inserir()
{
    Liga_Desliga_Relogio(false, true);
    const altcadsimples::TelaSimples t = tela();
    if (recusada(t))
        return false;
    Protecao p;
    std::optional<QDateTime> mesmo;
    // If the search itself fails, it is unknown whether the request exists already, so nothing is
    // inserted.
    if (!p([&] { mesmo = altcadsimples::MesmoRequerimento(ConexaoRequerimento(), t); })) {
        Limpar_Variaveis(1);
        return false;
    }
    if (mesmo && caixa::MsgBox(u("Atenção...! Existe um mesmo requerimento efetuado no dia ") +
                                   mesmo->toString("dd/MM/yyyy") + ". Deseja prosseguir?",
                               caixa::SimNao, kTituloAltSimples) != caixa::Yes)
        return false;
    bool feito = false, faturamento = false;
    {
        Ampulheta a;
        // One transaction: Retry runs the whole insert again.
        feito = p([&] {
            // The existing-billing case is caught inside the block, so it doesn't reach p as a
            // database error. The block then ends normally and p reports success, which is why
            // feito is set back to false below.
            try {
                inserido_ = altcadsimples::InsereRequerimentoSimples(ConexaoRequerimento(), t);
            } catch (const altcadsimples::FaturamentoExistente &) {
                faturamento = true;
            }
        });
    }
    if (faturamento) {
        feito = false;
        caixa::Beep();
        caixa::MsgBox(u("Erro ao gravar faturamento (faturamento já existente). Processo interrompido...!"),
                      caixa::Critico, kTituloAltSimples);
    }
    if (feito) {
        // The number drawn by the insert is put on the screen for the clerk, in six digits, before
        // the printing questions appear.
        if (tipo_.emiteProtocolo.trimmed() == "S")
            MskNum_Protocolo->setText(QString::number(inserido_.protocolo).rightJustified(6, '0'));
        // The rows are committed: a failed printout is only reported.
        Imprime_Req_Conta();
    }
    // Must come after the printing, which still reads the caption, the amount and the charge type
    // from the screen.
    Limpar_Variaveis(1);
    return feito;
}

// Sets where the reports go instead of PrintReport; an empty function restores the normal
// printing. It takes effect for the reports printed afterwards.
void FrmAlteracaoCadastral::defineSaida(std::function<void(rpt::Relatorio &)> saida)
{
    saidaAltSimples() = std::move(saida);
}

// Prints the request form and then the bill, each only if it applies. It relies on inserido_ for
// number and reference and on the screen for the rest, so both must still belong to the same
// request.
void FrmAlteracaoCadastral::Imprime_Req_Conta()
{
    const Estado &e = estado();
    const bool novo = CmdDiversos->text().trimmed() == "I&nserir";
    bool impresso = false;
    int destino = rpt::Relatorio::Janela;
    Protecao p;
    // Captures destino by reference, so each report takes the destination chosen last before it is
    // printed.
    auto imprime = [&](rpt::Relatorio &r) {
        r.setDestination(destino);
        if (saidaAltSimples())
            saidaAltSimples()(r);
        else
            r.PrintReport();
    };
    if (tipo_.emiteRequerimento.trimmed() != "N") {
        caixa::Beep();
        const int d = Pergunta_DestinoImpressao(u("Deseja enviar o REQUERIMENTO direto para a Impressora?"));
        // Notes that the question was asked, whatever the answer. For a new request a cancelled
        // question ends the method, bill included; for a stored one it skips the form and goes on
        // to the bill.
        impresso = true;
        if (d < 0 && novo)
            return;
        if (d >= 0) {
            destino = d;
            rpt::Relatorio r;
            p([&] {
                altcadsimples::ConfiguraFormularioSimples(r, inserido_.numero, inserido_.referencia,
                                                          TxtValor_a_pagar->text(), tipo_.emiteRequerimento,
                                                          e.DirExe_Requerimento);
                imprime(r);
            });
        }
    }
    const QString cobranca = CmbTipo_cobranca->currentText().trimmed();
    // A bill needs an amount above zero, a budget that may still be changed and one of the first
    // two charge texts. An amount that can't be read counts as zero, so no bill is printed.
    const bool conta = !TxtValor_a_pagar->text().trimmed().isEmpty() && orcamentoAlteravel_ &&
                       (cobranca == altcadsimples::TextoCobrancaSimples(0) ||
                        cobranca == altcadsimples::TextoCobrancaSimples(1)) &&
                       requests::LeValor(TxtValor_a_pagar->text()).value_or(db::Dinheiro()) > db::Dinheiro();
    if (!conta)
        return;
    // A new request whose form was just sent reuses that destination for the bill without a second
    // question. If the type prints no form, or the request is a stored one, the clerk is asked
    // here.
    if (!novo || !impresso) {
        caixa::Beep();
        const int d = Pergunta_DestinoImpressao(u("Deseja enviar a CONTA direto para a Impressora?"));
        if (d < 0)
            return;
        destino = d;
    }
    rpt::Relatorio r;
    p([&] {
        diversos::ContaReq c;
        c.numero = inserido_.numero;
        c.dataRef = inserido_.referencia;
        c.natureza = CmbTipo_Alteracao->currentText().trimmed();
        DadosRequerente dados = Limpa_DadosRequerente();
        dados.NumRequerimento = inserido_.numero;
        dados.DataRef = inserido_.referencia.trimmed();
        // If the requester's data isn't found, usaDados is not set here and the bill is printed
        // all the same.
        if (Busca_DadosRequerente(dados)) {
            c.usaDados = true;
            c.nome = dados.Nome;
            c.rg = dados.RG;
            c.cpf = dados.CPF;
            c.cnpj = dados.CNPJ;
        }
        c.pasta = e.DirExe_Requerimento;
        diversos::ConfiguraConta(r, c);
        // Ties the bill to this request's number and reference; it must be set before imprime
        // sends the report.
        r.setSelectionFormula(altcadsimples::SelecaoContaSimples(inserido_.numero, inserido_.referencia));
        imprime(r);
    });
}

} // namespace rq
