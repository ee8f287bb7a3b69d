/*
 * Shows, checks and saves the system's parameters in one tabbed window: the parameter row and a
 * set of key/value switches. monta gives the widgets object names that match those in
 * controle::colunas() and controle::chaves(), and loading and saving find them by these names.
 * Abre creates the window and lets Carrega fill the lists before it puts the stored values in
 * them; carga_ keeps what was read. CmdAtualizar_Click collects the texts again, hands them with
 * carga_ to controle::Grava, and reloads after a successful save. Boxes with a format rule are
 * checked when the focus leaves them.
 */
#include "registers/frmcadcontrole.h"
#include "common/caixa.h"
#include "common/carga_tela.h"
#include "common/codigobarras.h"
#include "common/controletelas.h"
#include "common/janelas.h"
#include "common/limites.h"
#include "common/mascaras.h"
#include "common/relatorio.h"
#include "common/utf8.h"
#include "common/estado/estado.h"
#include "registers/frmcadcontrole_chaves.h"
#include "registers/frmcadcontrole_dados.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace rq {

namespace {

const char *kTitulo = "Controle de Dados";

// One help message, tied to its "?" button by object name, so the texts stay out of the code that
// builds the pages.
struct Ajuda {
    const char *botao;
    // Whether a beep comes before the message; the two entries at the end of the table open
    // silently.
    bool beep;
    const char *titulo;
    const char *texto;
};

// Searched by ajuda() with the pressed button's object name. A button created under a name that is
// not in this table does nothing when pressed, so a new help button needs its entry here too.
const Ajuda kAjudas[] = {
    {"cmdHelp_0", true, "Controle de Dados",
     "Ao selecionar o endereço do requerente nas telas de Requerimentos Diversos, Pedido de Ligação e OS à Revelia, o "
     "sistema irá lançar automaticamente o valor selecionado no endereço do serviço."},
    {"cmdHelp_1", true, "Controle de Dados",
     "Opção para enviar todo o pré-orçamento cadastrado em Pedidos de ligação, quando se divide natureza, na baixa da "
     "primeria OS."},
    {"cmdHelp_2", true, "Controle de dados",
     "Utilizando esta opção como (SIM), a liberação para alterar o (Nº hidrômetro:), fica sendo pelo botão (Alterar "
     "Hidrômetro) ao lado direito da tela de Baixa OS."},
    {"cmdHelp_3", true, "Controle de Dados",
     "Caso marcado como (NÃO) o sistema não irá abortar o processo de baixa de O.S se não estiver preenchido os campos "
     "de horas."},
    {"cmdHelp_4", true, "Controle de Dados", "Transição de campos na tela de Baixa de OS pela tecla ENTER."},
    {"cmdHelp_5", true, "Controle de Dados",
     "Desativar a busca da Longitude/Latitude na API do Google na tela de Monitoramento de OS."},
    {"cmdHelp_6", true, "Controle de Dados", "Liberar na baixa de Ordem de Serviço nova vistoria, caso exista."},
    {"cmdHelp_7", true, "Controle de Dados",
     "Caso a leitura do hidrometro trocado seja menor que a ultima leitura realizada, ignorar o resíduo"},
    {"cmdHelp_8", true, "Controle de Dados",
     "Desabilita a impressão da primeira via de OS - Será Habilitado somente com senha de algum ADMINISTRADOR"},
    {"cmdReqAgrupadoCobrarNoPrincipal", true, "Controle de dados",
     "Como opção padrão, virá marcado na tela de requerimentos diversos para emitir uma guia para pagamento de todos "
     "os requerimentos solicitados de uma só vez."},
    {"cmdReqAgrupadoExecutarOrdem", true, "Controle de dados",
     "Como opção padrão, virá marcado na tela de requerimentos diversos para executar os serviços na ordem definida "
     "pelo operador."},
    {"cmbAguardaAutorizacaoOrdemExec", true, "Controle de dados",
     "Quando o operador solicitar a execução dos serviços de forma ordenada.\rSIM - O supervisor de ordens de serviço "
     "a serem executadas deverá autorizar a ordenação podendo autorizar e ou reordenar a execução.\rNÃO - O sistema "
     "já irá liberar a primeira ordem de serviço definida pelo operador do sistema para execução."},
    {"Command1", true, "Controle de dados", "Exibir cadastro de grupos de impressão por operador."},
    {"cmd_duvida", false, "Controle de Dados",
     "Se esta opção for igual a 'SIM', quando o requerimento requer pagamento de guia, vai começar a contar o prazo "
     "de vencimento da OS somente após o pagamento (data de pagamento)"},
    {"CmdAjudaReqRemoto", false, "Controle de Dados",
     "Opção utilizada para enviar as ordens de serviço do grupo 90 para utilização/execução em outro sistema."},
};

// Captions beside the switches' lists, and the help button beside some.
struct Linha {
    // Object name of the list and also the argument of controle::chave, so it must be spelled
    // exactly as that table has it.
    const char *controle;
    const char *rotulo;
    // Object name for the "?" button, which must match a botao in kAjudas; null leaves the row
    // without a button.
    const char *ajuda;
};

// The order here is the order on the page. In the row for the authorization of the execution order
// the list's name starts with "cmd" and its button's with "cmb"; kAjudas uses that same spelling,
// so changing one side alone breaks the help or the loading of the value.
const Linha kPagina1[] = {
    {"cmbReqAgrupadoCobrarNoPrincipal", "- Cobrar no requerimento principal:", "cmdReqAgrupadoCobrarNoPrincipal"},
    {"cmbReqAgrupadoExecutarOrdem", "- Executar ordens de serviço na ordem definida:", "cmdReqAgrupadoExecutarOrdem"},
    {"CmbExcluirReqPermissao", "Cancelar req. somente com senha de administrador:", nullptr},
    {"cmdAguardaAutorizacaoOrdemExec", "- Aguardar autorização da ordem de execução:", "cmbAguardaAutorizacaoOrdemExec"},
    {"cmbObsContaOS", "Exibir na obs. da O.S a obs. da conta da ligação:", nullptr},
    {"CmbAlteraNaturezaReqOS", "Altera Natureza Req/OS:", nullptr},
    {"cmbEnvioOrcamentoDivideNatureza", "- Enviar todo pré-orçamento na primeira baixa de OS:", "cmdHelp_1"},
    {"cmbTempOS", "- Utilizar temporária original na impressão de OS:", nullptr},
    {"cmbGrupoPorOp", "Grupo de imp por Operador:", "Command1"},
    {"cmbExibLigAnt", "Exibe Lig Antigo:", nullptr},
};

const Linha kPagina2[] = {
    {"cmbExibeTextoVistoriaReq", "Exibe texto VISTORIA na descrição REQ em Tela de monitoramento:", nullptr},
    {"cmbModifEndReqEndServ", "Modificar endereço do serviço ao modificar o endereço do requerente:", "cmdHelp_0"},
    {"cmb_conhotoVist", "Emite OS de vistoria com canhoto para assinatura cliente :", nullptr},
    {"cmbBaixaOSComEnter", "Tela baixa de OS - Transição de campos pela tecla ENTER:", "cmdHelp_4"},
    {"cmbDesativarBuscaLatLong", "Desativar busca de Latitude/Longitude pela API Google (Monit.):", "cmdHelp_5"},
    {"cmbLiberarOSVistoriaBaixa", "Liberar Ordem de Serviço de Vistoria caso exista? (Baixa de OS):", "cmdHelp_6"},
    {"cmbLiberarOSPrimeiraVia", "Libera 1ª Via de OS através de Administrador", "cmdHelp_8"},
    {"cmbLiberaOSContaPaga", "Liberar OS de requerimento com conta paga (consulta e monitoramento):", nullptr},
};

const Linha kMonitoramento[] = {
    {"cmbOSForaPrazo", "- Filtro fora de prazo:", nullptr},
    {"cmbLiberarVistoria", "- Liberar vistoria pela tela de monitoramento:", nullptr},
    {"cmb_foraPrazo_aposPag", "- Requerimento fora de prazo só apos pagamento:", "cmd_duvida"},
};

const Linha kBaixa[] = {
    {"cmbManterData", "- Manter DATAS após atualizar a OS :", nullptr},
    {"cmbBloqueiaAlteracaoHD", "- Bloqueia alteração do hidrômeto no momento da baixa:", "cmdHelp_2"},
    {"cmbObrigarHora", "- Preenchimento obrigatório dos campos de HORAS (Baixa OS.):", "cmdHelp_3"},
    {"cmbIgnoraResiduoHD", "- Ignorar resíduo HD quando leitura for menor:", "cmdHelp_7"},
};

// Pass either a mask or a maximum length: in Qt a mask sets the length by itself. The function
// shares its name with the namespace caixa, which works because a name before "::" is never looked
// up as a function.
QLineEdit *caixa(QWidget *pai, const char *nome, const QString &mascara = {}, int maximo = 0)
{
    auto *e = new QLineEdit(pai);
    e->setObjectName(nome);
    if (!mascara.isEmpty())
        e->setInputMask(mascara);
    if (maximo > 0)
        e->setMaxLength(maximo);
    return e;
}

// The list is created empty; Enche_combo or Enche_comboCores gives it its items later.
QComboBox *listaNova(QWidget *pai, const QString &nome, bool editavel = false)
{
    auto *c = new QComboBox(pai);
    c->setObjectName(nome);
    c->setEditable(editavel);
    return c;
}

bool numerico(const QString &t)
{
    bool ok = false;
    t.trimmed().toDouble(&ok);
    return ok;
}

} // namespace

FrmCadControle::FrmCadControle()
{
    // aberta and Abre look the window up under this same name, so the three strings must change
    // together.
    setObjectName("FrmCadControle");
    setWindowTitle(u("Parametrização do sistema"));
    // The object is destroyed once it is closed, so a pointer from Abre must not be kept beyond
    // that; aberta() gives the current one or null.
    setAttribute(Qt::WA_DeleteOnClose);
    monta();
}

// The cast is unchecked and relies on no other window class using this object name. A null result
// stays null.
FrmCadControle *FrmCadControle::aberta() { return static_cast<FrmCadControle *>(janelaAberta("FrmCadControle")); }

// Returns null when the parameters cannot be loaded, in which case nothing is shown and the
// half-made window is deleted here.
FrmCadControle *FrmCadControle::Abre()
{
    // Kept by the window registry: one closed a moment ago is never shown again.
    bool nova = false;
    // Creation and loading happen together inside the callback, so a window whose Carrega failed
    // is never handed over for keeping.
    auto *f = janelaMantida<FrmCadControle>("FrmCadControle", [&]() -> FrmCadControle * {
        auto *n = new FrmCadControle;
        if (!n->Carrega()) {
            delete n;
            return nullptr;
        }
        nova = true;
        return n;
    });
    if (!f)
        return nullptr;
    // Large enough for the longest page with its lists filled.
    if (nova)
        f->resize(f->sizeHint().expandedTo(f->size()));
    mostraJanela(f);
    return f;
}

// Searches the whole tree below the window, pages and group boxes included, which is why object
// names must be unique across all the tabs. Gives null for an unknown name.
QWidget *FrmCadControle::controle(const QString &nome) const { return findChild<QWidget *>(nome); }

QComboBox *FrmCadControle::lista(const QString &nome) const { return findChild<QComboBox *>(nome); }

// Turns a control's object name into the caption the user sees, for use in messages. It scans the
// rows of all the form layouts for the control and cleans the label: "- Filtro fora de prazo:"
// becomes "Filtro fora de prazo". A control without a labelled row gets its own object name back.
QString FrmCadControle::rotulo(const QString &nome) const
{
    QWidget *w = controle(nome);
    for (const QFormLayout *f : findChildren<QFormLayout *>()) {
        for (int i = 0; w && i < f->rowCount(); ++i) {
            QLayoutItem *campo = f->itemAt(i, QFormLayout::FieldRole);
            QLayoutItem *texto = f->itemAt(i, QFormLayout::LabelRole);
            // Rows that span both columns, such as the remote group box and chkImprimirOS, have no
            // label item and are passed over.
            if (!campo || !texto)
                continue;
            // The field is either the control itself or, where a help button stands beside it, a
            // horizontal layout that holds both, so the two forms are tested.
            if (campo->widget() == w || (campo->layout() && campo->layout()->indexOf(w) >= 0))
                if (const auto *l = qobject_cast<const QLabel *>(texto->widget())) {
                    QString t = l->text().remove(':').trimmed();
                    while (t.startsWith('-'))
                        t = t.mid(1).trimmed();
                    return t;
                }
        }
    }
    return nome;
}

// Only builds and connects; no value is read here. Carrega must run afterwards, since the lists
// are still empty when this ends.
void FrmCadControle::monta()
{
    auto *raiz = new QVBoxLayout(this);
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName("SSTab1");
    raiz->addWidget(SSTab1);

    // Adds one switch to a form: the list alone, or the list and its "?" button in a horizontal
    // layout. The key's definition decides whether the user may type a value, and in which
    // database the column lies that limits its length.
    auto linhaLista = [&](QWidget *pagina, QFormLayout *f, const Linha &l) {
        const controle::Chave &k = controle::chave(l.controle);
        auto *c = listaNova(pagina, l.controle, k.editavel);
        if (k.editavel) // a typed value is kept as the key's value
            limitaPelaColuna(c, k.contas ? schema::Banco::Contas : schema::Banco::Requerim, "ControleTelas", "valor",
                             u(l.rotulo).remove(':').trimmed());
        if (!l.ajuda) {
            f->addRow(u(l.rotulo), c);
            return;
        }
        auto *h = new QHBoxLayout;
        h->addWidget(c, 1);
        auto *b = new QPushButton("?", pagina);
        b->setObjectName(l.ajuda);
        b->setFixedWidth(28);
        connect(b, &QPushButton::clicked, this, [this, b] { ajuda(b); });
        h->addWidget(b);
        f->addRow(u(l.rotulo), h);
    };

    // 1a. página: the parameter row but the notes, and its switches.
    auto *p1 = new QWidget;
    auto *h1 = new QHBoxLayout(p1);
    auto *f1 = new QFormLayout;
    auto *f1b = new QFormLayout;
    h1->addLayout(f1, 1);
    h1->addLayout(f1b, 1);
    // A "0" in a Qt mask allows a digit without demanding it, so a date can be left half typed.
    // That is why these boxes have a check when they lose the focus.
    mskdata_ult_fech_Requerimento = caixa(p1, "mskdata_ult_fech_Requerimento", "00/0000");
    mskdata_proc_Requerimento = caixa(p1, "mskdata_proc_Requerimento", "00/00/0000");
    MskData_Implant_Requerimento = caixa(p1, "MskData_Implant_Requerimento", "00/00/0000");
    MskDias_venc = caixa(p1, "MskDias_venc", "00");
    txtTimeOut = caixa(p1, "txtTimeOut", "00000");
    txttipo_autarquia = caixa(p1, "txttipo_autarquia", {}, 1);
    txtident_empresa = caixa(p1, "txtident_empresa", {}, 4);
    txttipo_rota_leit = caixa(p1, "txttipo_rota_leit", {}, 1);
    TxtNivel_Integ_Sist = caixa(p1, "TxtNivel_Integ_Sist", {}, 1);
    CmbSugestaoMapaCad = listaNova(p1, "CmbSugestaoMapaCad");
    CmbOpcAuto_OS = listaNova(p1, "CmbOpcAuto_OS");
    cmbImp_Cod_barra = listaNova(p1, "cmbImp_Cod_barra");
    CmbOS_divide_natureza = listaNova(p1, "CmbOS_divide_natureza");
    CmbOS_form_grande = listaNova(p1, "CmbOS_form_grande");
    CmbOS_divide_natureza->setSizeAdjustPolicy(QComboBox::AdjustToContents); // its items are long
    f1->addRow(u("Data último fechamento:"), mskdata_ult_fech_Requerimento);
    f1->addRow(u("Data último processamento:"), mskdata_proc_Requerimento);
    f1->addRow(u("Data da implantação:"), MskData_Implant_Requerimento);
    f1->addRow(u("Dias de vencimento:"), MskDias_venc);
    f1->addRow(u("Time out:"), txtTimeOut);
    f1->addRow(u("Tipo segmento (Febraban):"), txttipo_autarquia);
    f1->addRow(u("Cód. Febraban:"), txtident_empresa);
    f1->addRow(u("Tipo de rota de leitura:"), txttipo_rota_leit);
    f1->addRow(u("Nivel integração do sistema:"), TxtNivel_Integ_Sist);
    f1->addRow(u("Sugestão de mapa cad.:"), CmbSugestaoMapaCad);
    f1->addRow(u("Imp. da OS automática:"), CmbOpcAuto_OS);
    f1->addRow(u("Imprime cód. de barras:"), cmbImp_Cod_barra);
    f1->addRow(u("Divide a natureza da OS:"), CmbOS_divide_natureza);
    f1->addRow(u("Formulário grande na OS:"), CmbOS_form_grande);
    for (const Linha &l : kPagina1)
        linhaLista(p1, f1b, l);
    SSTab1->addTab(p1, u("1a. página"));

    // 2a. página: the notes, more switches and the remote work-order database.
    auto *p2 = new QWidget;
    auto *f2 = new QFormLayout(p2);
    txtobs_PedidoLig = caixa(p2, "txtobs_PedidoLig", {}, 500);
    TxtObs_PedidoLig_Conta = caixa(p2, "TxtObs_PedidoLig_Conta", {}, 150);
    f2->addRow(u("Obs. do pedido ligação:"), txtobs_PedidoLig);
    f2->addRow(u("Obs. da conta:"), TxtObs_PedidoLig_Conta);
    for (const Linha &l : kPagina2)
        linhaLista(p2, f2, l);
    fraReqRemoto = new QGroupBox(u("Requerimento remoto:"), p2);
    fraReqRemoto->setObjectName("fraReqRemoto");
    auto *fr = new QFormLayout(fraReqRemoto);
    auto *cabecalho = new QHBoxLayout;
    cmbReqRemoto = listaNova(fraReqRemoto, "cmbReqRemoto");
    cabecalho->addWidget(cmbReqRemoto, 1);
    cabecalho->addWidget(new QLabel("Descontinuado", fraReqRemoto));
    auto *ajudaRemoto = new QPushButton("?", fraReqRemoto);
    ajudaRemoto->setObjectName("CmdAjudaReqRemoto");
    ajudaRemoto->setFixedWidth(28);
    connect(ajudaRemoto, &QPushButton::clicked, this, [this, ajudaRemoto] { ajuda(ajudaRemoto); });
    cabecalho->addWidget(ajudaRemoto);
    fr->addRow(u("Utiliza req. remoto:"), cabecalho);
    txtServidor_reqRemoto = caixa(fraReqRemoto, "txtServidor_reqRemoto", {}, 50);
    txtNomeBase_ReqRemoto = caixa(fraReqRemoto, "txtNomeBase_ReqRemoto", {}, 50);
    txtUID_reqRemoto = caixa(fraReqRemoto, "txtUID_reqRemoto", {}, 50);
    txtPWD_ReqRemoto = caixa(fraReqRemoto, "txtPWD_ReqRemoto", {}, 50);
    // Compared with the password only on saving, where a difference comes back from Grava as
    // SenhaDiferente.
    txtConfirmePWD_ReqManual = caixa(fraReqRemoto, "txtConfirmePWD_ReqManual", {}, 50);
    // Masked as "#", never readable on the screen.
    for (QLineEdit *s : {txtPWD_ReqRemoto, txtConfirmePWD_ReqManual}) {
        s->setEchoMode(QLineEdit::Password);
        s->setStyleSheet("lineedit-password-character: 35;");
    }
    CmbTrusted_conn = listaNova(fraReqRemoto, "CmbTrusted_conn");
    chkImprimirOS = new QCheckBox("Imprimir OS", fraReqRemoto);
    chkImprimirOS->setObjectName("chkImprimirOS");
    chkImprimirOS->setToolTip(u("Imprime as OS enviadas ao banco do requerimento remoto. A liberação da OS de um "
                                "requerimento com conta paga é outro parâmetro, na 2a. página."));
    fr->addRow("Servidor:", txtServidor_reqRemoto);
    fr->addRow("Nome da base:", txtNomeBase_ReqRemoto);
    fr->addRow(u("UID Conexão:"), txtUID_reqRemoto);
    fr->addRow(u("PWD Conexão:"), txtPWD_ReqRemoto);
    fr->addRow("Confirme PWD:", txtConfirmePWD_ReqManual);
    fr->addRow(u("Autent. conexão:"), CmbTrusted_conn);
    fr->addRow(chkImprimirOS);
    f2->addRow(fraReqRemoto);
    SSTab1->addTab(p2, u("2a. página"));

    // 3a. página - Desativado: the monitoring panel's legend, shown read-only.
    auto *p3 = new QWidget;
    auto *v3 = new QVBoxLayout(p3);
    auto *fraLegenda = new QGroupBox(u("Legendas Monitoramento - Situação OS"), p3);
    auto *fl = new QFormLayout(fraLegenda);
    // Position i ties together the caption in controle::legenda(), the list, the colour box and,
    // in Carrega, the stored colour, so the two member lists must be filled in this order.
    for (int i = 0; i < controle::legenda().size(); ++i) {
        auto *h = new QHBoxLayout;
        auto *c = listaNova(fraLegenda, QString("cmbCorLegenda_%1").arg(i));
        // The temporary byte array lives until the call returns, and setObjectName has made its
        // own QString by then, so the raw pointer is not kept.
        auto *t = caixa(fraLegenda, QString("TextCor_%1").arg(i).toUtf8().constData());
        t->setReadOnly(true);
        t->setAutoFillBackground(true);
        // activated is sent only for a choice made by the user, so the setCurrentIndex calls
        // during loading do not run the handler.
        connect(c, &QComboBox::activated, this, [this, i] { cmbCorLegenda_Click(i); });
        cmbCorLegenda << c;
        TextCor << t;
        h->addWidget(c, 1);
        h->addWidget(t, 1);
        fl->addRow(controle::legenda()[i].rotulo, h);
    }
    v3->addWidget(fraLegenda);
    SSTab1->addTab(p3, u("3a. página - Desativado"));

    // 3a.página: the monitoring panel's and the work-order closing's switches.
    auto *p4 = new QWidget;
    auto *v4 = new QVBoxLayout(p4);
    auto *fraMonit = new QGroupBox("Tela de Monitoramento", p4);
    auto *fm = new QFormLayout(fraMonit);
    for (const Linha &l : kMonitoramento)
        linhaLista(fraMonit, fm, l);
    auto *fraBaixa = new QGroupBox("Tela de Baixa de OS", p4);
    auto *fb = new QFormLayout(fraBaixa);
    for (const Linha &l : kBaixa)
        linhaLista(fraBaixa, fb, l);
    v4->addWidget(fraMonit);
    v4->addWidget(fraBaixa);
    v4->addStretch();
    SSTab1->addTab(p4, u("3a.página"));

    // Must come after the addTab calls: the pages are created without a parent, and findChild
    // reaches them only once the tab widget has adopted them. The nine buttons lie on different
    // pages, yet entry i is always cmdHelp_i.
    for (int i = 0; i <= 8; ++i)
        cmdHelp << findChild<QPushButton *>(QString("cmdHelp_%1").arg(i));

    auto *botoes = new QHBoxLayout;
    CmdAtualizar = new QPushButton("A&tualizar", this);
    CmdAtualizar->setObjectName("CmdAtualizar");
    CmdImprimir = new QPushButton("I&mprimir", this);
    CmdImprimir->setObjectName("CmdImprimir");
    CmdFinalizar = new QPushButton("Sai&r", this);
    CmdFinalizar->setObjectName("CmdFinalizar");
    botoes->addStretch();
    for (QPushButton *b : {CmdAtualizar, CmdImprimir, CmdFinalizar}) {
        b->setAutoDefault(true); // Enter on a focused button presses it
        botoes->addWidget(b);
    }
    raiz->addLayout(botoes);
    connect(CmdAtualizar, &QPushButton::clicked, this, &FrmCadControle::CmdAtualizar_Click);
    connect(CmdImprimir, &QPushButton::clicked, this, &FrmCadControle::CmdImprimir_Click);
    connect(CmdFinalizar, &QPushButton::clicked, this, &FrmCadControle::CmdFinalizar_Click);
    // currentTextChanged also fires when code changes the list, so the remote boxes follow the
    // value while it is being loaded as well as when the user picks one.
    connect(cmbReqRemoto, &QComboBox::currentTextChanged, this, &FrmCadControle::cmbReqRemoto_Click);

    using Confere = void (FrmCadControle::*)();
    // Pairs each box that has a rule with the method that checks it. A new check is added as a row
    // here, with no connection of its own.
    const std::pair<QWidget *, Confere> saidas[] = {
        {mskdata_ult_fech_Requerimento, &FrmCadControle::mskdata_ult_fech_Requerimento_LostFocus},
        {mskdata_proc_Requerimento, &FrmCadControle::mskdata_proc_Requerimento_LostFocus},
        {MskData_Implant_Requerimento, &FrmCadControle::MskData_Implant_Requerimento_LostFocus},
        {MskDias_venc, &FrmCadControle::MskDias_venc_LostFocus},
        {txtTimeOut, &FrmCadControle::txtTimeOut_LostFocus},
        {txtident_empresa, &FrmCadControle::txtident_empresa_LostFocus},
        {txttipo_autarquia, &FrmCadControle::txttipo_autarquia_LostFocus},
        {txttipo_rota_leit, &FrmCadControle::txttipo_rota_leit_LostFocus},
        {TxtNivel_Integ_Sist, &FrmCadControle::TxtNivel_Integ_Sist_LostFocus},
        {CmbOS_divide_natureza, &FrmCadControle::CmbOS_divide_natureza_LostFocus}};
    // Inside this loop caixa is the widget of the pair and hides the helper function of that name.
    // The method pointer is copied into the lambda, which outlives the local table.
    for (const auto &[caixa, confere] : saidas)
        ConfereAoSair(caixa, [this, confere] { (this->*confere)(); });
    resize(sizeHint().expandedTo(QSize(900, 560)));
}

// Refills the lists from the tables in controle, so a reload does not add the items twice. It has
// to run before mostra, which can only select an item that is already in the list.
void FrmCadControle::Enche_combo()
{
    for (const controle::Coluna &c : controle::colunas())
        if (c.forma == controle::Forma::Lista) {
            // Used without a null test: every column declared as Forma::Lista needs a combo box of
            // that name built in monta. The keys below are tested, so one without a list here is
            // skipped.
            QComboBox *l = lista(c.controle);
            l->clear();
            l->addItems(c.itens);
            // Qt selects the first item when items are added to an empty list. Clearing the
            // selection keeps a parameter with no stored value blank instead of showing the first
            // option as if it had been saved.
            l->setCurrentIndex(-1);
        }
    for (const controle::Chave &k : controle::chaves())
        if (QComboBox *l = lista(k.controle)) {
            l->clear();
            l->addItems(k.itens);
            l->setCurrentIndex(-1);
        }
}

// Gives every legend list the whole palette, starting at its first colour. Carrega calls it before
// choosing the stored colours, because refilling the lists would lose that choice.
void FrmCadControle::Enche_comboCores()
{
    for (QComboBox *c : cmbCorLegenda) {
        c->clear();
        for (const controle::Cor &cor : controle::paleta())
            c->addItem(cor.nome);
        c->setCurrentIndex(0);
    }
}

// Puts a stored text into a control according to its kind, the reverse of texto(). A name with no
// control in the window is ignored.
void FrmCadControle::mostra(const QString &nome, const QString &t)
{
    QWidget *w = controle(nome);
    if (auto *l = qobject_cast<QComboBox *>(w)) {
        if (l->isEditable())
            l->setEditText(t);
        else
            l->setCurrentIndex(l->findText(t, Qt::MatchExactly));
    } else if (auto *e = qobject_cast<QLineEdit *>(w)) {
        e->setText(t);
    } else if (auto *c = qobject_cast<QCheckBox *>(w)) {
        // Only "S" ticks the box; "N", an empty text or anything else clears it.
        c->setChecked(t == "S");
    }
}

// Reads a control in the form mostra() accepts, so a value can go to the screen and back
// unchanged: a ticked box gives "S" and a clear one "N". An unknown name gives an empty text.
QString FrmCadControle::texto(const QString &nome) const
{
    QWidget *w = controle(nome);
    if (auto *l = qobject_cast<QComboBox *>(w))
        return l->currentText();
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    if (auto *c = qobject_cast<QCheckBox *>(w))
        return c->isChecked() ? "S" : "N";
    return {};
}

// Reads the parameters and shows them, both for a new window and after a save. When the reading
// fails it returns false with carga_ still holding the earlier values, but the lists have already
// been refilled and have no selection.
bool FrmCadControle::Carrega()
{
    Enche_combo();
    // Tabs count from 0, so this hides the third one, "3a. página - Desativado". A page inserted
    // before it would shift this number.
    SSTab1->setTabVisible(2, false);
    controle::Carga g;
    if (!erro_([&] { g = controle::Carrega(); }))
        return false;
    // Kept for CmdAtualizar_Click, which passes it to Grava together with the texts on the screen.
    carga_ = g;
    for (auto it = g.textos.cbegin(); it != g.textos.cend(); ++it)
        mostra(it.key(), it.value());
    lista("cmbEnvioOrcamentoDivideNatureza")->setEnabled(g.habilita16);
    // Called directly because the signal is not sent when the loaded text equals the one already
    // shown, for example when both are empty; the remote boxes would then keep a wrong enabled
    // state.
    cmbReqRemoto_Click();
    Enche_comboCores();
    // Stops at the shorter of the two lists, so a load with fewer colours than legends leaves the
    // remaining boxes as they were.
    for (int i = 0; i < cmbCorLegenda.size() && i < g.cores.size(); ++i) {
        const QString &t = g.cores[i];
        QPalette pal = TextCor[i]->palette();
        // A text that does not convert to a colour still appears in the box, but the background
        // stays as it was.
        if (const auto cor = controle::corDeTexto(t))
            pal.setColor(QPalette::Base, *cor);
        TextCor[i]->setPalette(pal);
        TextCor[i]->setText(t);
        cmbCorLegenda[i]->setCurrentIndex(controle::indicePaleta(t));
    }
    return true;
}

// Enables or disables the whole remote group by the current choice. Disabling does not clear the
// boxes, and CmdAtualizar_Click still reads their contents.
void FrmCadControle::cmbReqRemoto_Click()
{
    const bool liga = controle::remotoLigado(cmbReqRemoto->currentText());
    for (QWidget *w : std::initializer_list<QWidget *>{txtServidor_reqRemoto, txtNomeBase_ReqRemoto, txtUID_reqRemoto,
                                                      txtPWD_ReqRemoto, txtConfirmePWD_ReqManual, CmbTrusted_conn,
                                                      chkImprimirOS})
        w->setEnabled(liga);
}

void FrmCadControle::cmbCorLegenda_Click(int i)
{
    // With nothing selected the index is -1, and value() answers with a default entry instead of
    // reading outside the list; if no colour comes out of it, the box is left alone.
    const auto cor = controle::corDeTexto(controle::paleta().value(cmbCorLegenda[i]->currentIndex()).valor);
    if (!cor)
        return;
    QPalette pal = TextCor[i]->palette();
    pal.setColor(QPalette::Base, *cor);
    TextCor[i]->setPalette(pal);
}

// Finds the message by the object name of the button, so one method serves every "?" in the
// window.
void FrmCadControle::ajuda(QPushButton *b)
{
    for (const Ajuda &a : kAjudas)
        if (b->objectName() == a.botao) {
            if (a.beep)
                caixa::Beep();
            caixa::MsgBox(u(a.texto), caixa::Informacao, a.titulo);
        }
}

// ---- boxes left ----

void FrmCadControle::dataLostFocus(QLineEdit *c, bool mesAno)
{
    // A masked box returns its separators even when nothing was typed ("/" for the month and
    // year), so isEmpty on the raw text would never be true.
    if (controle::semMascara(c->text()).isEmpty())
        return;
    if (mesAno ? controle::mesAnoValido(c->text()) : controle::dataValida(c->text()))
        return;
    caixa::MsgBox(u("Data inválida...!"), caixa::Informacao, kTitulo);
    c->clear();
}

void FrmCadControle::mskdata_ult_fech_Requerimento_LostFocus() { dataLostFocus(mskdata_ult_fech_Requerimento, true); }
void FrmCadControle::mskdata_proc_Requerimento_LostFocus() { dataLostFocus(mskdata_proc_Requerimento, false); }
void FrmCadControle::MskData_Implant_Requerimento_LostFocus() { dataLostFocus(MskData_Implant_Requerimento, false); }

// Always leaves two digits: 5 becomes "05", and an empty box becomes "00" because toInt gives 0
// for it.
void FrmCadControle::MskDias_venc_LostFocus()
{
    MskDias_venc->setText(QString("%1").arg(controle::semMascara(MskDias_venc->text()).toInt(), 2, 10, QChar('0')));
}

// Cuts the value to controle::kMaxTimeOut first and pads it to five digits afterwards, so 60, if
// within the limit, is shown as "00060". An empty box becomes "00000".
void FrmCadControle::txtTimeOut_LostFocus()
{
    const int v = qMin(controle::semMascara(txtTimeOut->text()).toInt(), controle::kMaxTimeOut);
    txtTimeOut->setText(QString("%1").arg(v, 5, 10, QChar('0')));
}

// Brings the code to four characters: "12" gives "0012", "1.5" loses its fraction and gives
// "0001", and text that is no number gives "0000". right(4) matters because a short entry can
// stand for a long number: "1e9" expands to ten digits and ends as "0000".
void FrmCadControle::txtident_empresa_LostFocus()
{
    const QString t = txtident_empresa->text();
    txtident_empresa->setText(numerico(t) ? QString("%1").arg(qint64(t.trimmed().toDouble()), 4, 10, QChar('0')).right(4)
                                          : QString("0000"));
}

// Clears a segment that is not a number without any message. Whether the segment exists is decided
// on saving, through SegmentoInexistente.
void FrmCadControle::txttipo_autarquia_LostFocus()
{
    if (!numerico(txttipo_autarquia->text()))
        txttipo_autarquia->clear();
}

// Accepts 1, 2, 3 or an empty box; anything else is reported and cleared.
void FrmCadControle::txttipo_rota_leit_LostFocus()
{
    const QString t = txttipo_rota_leit->text();
    if (t.isEmpty() || t == "1" || t == "2" || t == "3")
        return;
    caixa::MsgBox(u("Tipo de rota leitura inválida. Verifique...!"), caixa::Critico, kTitulo);
    txttipo_rota_leit->clear();
}

// Unlike the route type, a wrong value here is replaced by "0" and not by an empty box; a box left
// empty stays empty.
void FrmCadControle::TxtNivel_Integ_Sist_LostFocus()
{
    const QString t = TxtNivel_Integ_Sist->text();
    if (t.isEmpty() || t == "0" || t == "1")
        return;
    caixa::MsgBox(u("O nível de integração permite apenas 0 ou 1. Verifique...!"), caixa::Critico, kTitulo);
    TxtNivel_Integ_Sist->setText("0");
}

// Leaving this list puts the dependent switch back to "NÃO" every time, even if nothing was
// changed, and then enables it only for the choice given by divideNaturezaUmaOS(). The reset comes
// first so that a disabled switch cannot keep an earlier "SIM".
void FrmCadControle::CmbOS_divide_natureza_LostFocus()
{
    QComboBox *l = lista("cmbEnvioOrcamentoDivideNatureza");
    l->setCurrentIndex(l->findText(u("NÃO")));
    l->setEnabled(CmbOS_divide_natureza->currentText() == controle::divideNaturezaUmaOS());
}

// ---- buttons ----

void FrmCadControle::CmdAtualizar_Click()
{
    // Drops the answer left by an earlier operation, since the same erro_ object is used again for
    // this one.
    erro_.resposta = 0;
    controle::Textos t;
    // Both tables go into one map keyed by control name, so Grava receives texts only and never
    // touches a widget.
    for (const controle::Coluna &c : controle::colunas())
        t[c.controle] = texto(c.controle);
    for (const controle::Chave &k : controle::chaves())
        t[k.controle] = texto(k.controle);

    Estado &e = estado();
    // The shared state names this window as the active one only while Grava runs. The old name is
    // put back before the switch, so none of the returns below can leave it changed.
    const QString janela = e.JanelaAtiva;
    e.JanelaAtiva = objectName();
    QString alterado;
    const controle::Resultado r = controle::Grava(t, carga_, erro_, &alterado);
    e.JanelaAtiva = janela;
    switch (r) {
    case controle::Resultado::Desatualizado:
        // alterado holds the name of the control whose value was found changed, and rotulo turns
        // it into the caption shown to the user. The callback reloads the window with the current
        // values.
        AvisaDesatualizado(db::Desatualizado(db::Desatualizado::Motivo::Alterado, rotulo(alterado)),
                           [this] { Carrega(); }, kTitulo);
        return;
    case controle::Resultado::SemCodigoBarras:
        caixa::Beep();
        caixa::MsgBox(u("Atenção...! Para imprimir código de barra na conta, é necessário informar o segmento e o cód. "
                        "Febraban. Verifique...!"),
                      caixa::Critico, kTitulo);
        return;
    case controle::Resultado::SegmentoInexistente:
        caixa::Beep();
        caixa::MsgBox(u("Atenção...! ") + MotivoSegmentoFebraban(txttipo_autarquia->text().trimmed()) +
                          u(" Verifique...!"),
                      caixa::Critico, kTitulo);
        return;
    case controle::Resultado::SenhaDiferente:
        caixa::MsgBox(u("Operação cancelada.") + "\r\n" + u("A senha com sua confirmação não batem. Verifique."),
                      caixa::Critico, kTitulo);
        return;
    case controle::Resultado::SemLinha:
        caixa::Beep();
        caixa::MsgBox(u("Registro de controle não encontrado. Verifique...!"), caixa::Critico, kTitulo);
        return;
    case controle::Resultado::Falhou:
        // Ends without a message of its own; erro_ was handed to Grava for the handling of errors.
        return;
    case controle::Resultado::Gravado:
        break;
    }
    // The window goes on showing the values as they were stored.
    Carrega();
    caixa::Beep();
    caixa::MsgBox(u("Atualização realizada com sucesso."), caixa::Informacao, kTitulo);
}

// Asks for the destination, prints, and records the printing in the audit only when it succeeded.
// A negative destination means the user gave up, and nothing is done.
void FrmCadControle::CmdImprimir_Click()
{
    const int destino = Pergunta_DestinoImpressao();
    if (destino < 0)
        return;
    Estado &e = estado();
    // The report object belongs to the window and is used again for each printing, so settings
    // from the last one are cleared first.
    RptPrint.Reset();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = erro_([&] {
        controle::preparaImpressao(RptPrint);
        RptPrint.setDestination(destino);
        RptPrint.PrintReport();
    });
    // Runs on success and on failure alike, because erro_ reports a failure as false. Returning
    // before this line would leave the wait cursor over the whole application.
    QApplication::restoreOverrideCursor();
    if (!ok)
        return;
    Grava_Auditoria("0", "274", " ", " ", " ", QDateTime::currentDateTime().toString("dd/MM/yyyy HH:mm:ss"), " ", "0",
                    "N", operadorAuditoria(), e.NomeExecutavel, objectName());
}

void FrmCadControle::CmdFinalizar_Click()
{
    // Inside the MDI area the frame is closed, and Qt then closes the widget within it, so
    // closeEvent runs either way. Closing goes ahead without asking about unsaved changes.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

void FrmCadControle::closeEvent(QCloseEvent *ev)
{
    caixa::Beep();
    QWidget::closeEvent(ev);
}

} // namespace rq
