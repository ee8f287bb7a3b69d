/*
 * Runs the window that issues, schedules and reprints work orders. The constructor builds the
 * widgets and loads control data, lists and saved choices; after that a click or the timer enters
 * cmdImprimir_Click, and Executa_Impressao checks the boxes, chooses between first issue and
 * reprint, and tells the outcome. Both paths keep one order: hold Temporario3, fill `execucao`
 * from the window, let the issue or reprint routine do its work, then show the waiting messages
 * and print. Refusals and failures reach the dispatcher through execucao.ctx.vInterrompido. The
 * progress callback and the message boxes let events in during a run, so emExecucao keeps out a
 * second run and the closing of the window.
 */
#include "orders/issue/frmos_impressao.h"
#include "common/faltas.h"

#include "common/ampulheta.h"
#include "common/autorizacao.h"
#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/digitos.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/fila_remota.h"
#include "common/janelas.h"
#include "common/limites.h"
#include "common/mascaras.h"
#include "common/pontes_os.h"
#include "common/regras.h"
#include "common/relatorio.h"
#include "common/sqltexto.h"
#include "common/trabalho.h"
#include "common/utf8.h"
#include "common/validacao.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDate>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace rq {

namespace {

const char *kNomeImpressaoOS = "FrmOS_Impressao";
// Differs from the window's name only in the case of one letter. It is the key of the first-issue
// release: registering, asking for and removing the authorisation must all use this same spelling,
// while the object name, the audit row and the map action use the other.
const char *kLiberacaoImpressaoOS = "FrmOs_Impressao";
const char *kTituloImpOS = "Controle de Dados";

// A QPointer falls back to null when the window is deleted, which WA_DeleteOnClose does on
// closing, so aberta() gives null and not a dangling pointer.
QPointer<FrmOS_Impressao> gImpressaoAberta;
// When set, both printing routines send the report to this PDF file whatever destination was
// chosen. The destination question is still asked outside the automatic mode.
QString gPdfTesteImpOS;

void mensagemImpOS(const QString &texto, int estilo = caixa::Critico)
{
    caixa::MsgBox(texto, estilo, kTituloImpOS);
}

} // namespace

// ---- opening ----

FrmOS_Impressao *FrmOS_Impressao::Abre()
{
    FrmOS_Impressao *f = nullptr;
    try {
        // The factory runs the constructor, and with it Form_Load and its database reads, so a
        // failure there arrives here as an exception. It is shown and turned into a null result,
        // which callers have to test before touching the window.
        f = janelaMantida<FrmOS_Impressao>(kNomeImpressaoOS, [] { return new FrmOS_Impressao(); });
    } catch (const std::exception &e) {
        int resposta = 0, contador = 0;
        Trata_Erro(resposta, contador, DescricaoFalha(e));
        return nullptr;
    }
    gImpressaoAberta = f;
    mostraJanela(f);
    return f;
}

FrmOS_Impressao *FrmOS_Impressao::aberta() { return gImpressaoAberta; }

void FrmOS_Impressao::definePdfTeste(const QString &arquivo) { gPdfTesteImpOS = arquivo; }

FrmOS_Impressao::FrmOS_Impressao()
{
    setObjectName(kNomeImpressaoOS);
    setWindowTitle(u(" Impressão da Ordem de Serviço (OS)"));
    setAttribute(Qt::WA_DeleteOnClose);
    montaJanela();
    Form_Load();
}

// Covers a window destroyed without passing through closeEvent. The descarregada_ mark keeps the
// unload from running twice when the close did come first.
FrmOS_Impressao::~FrmOS_Impressao()
{
    if (!descarregada_)
        Form_Unload();
}

void FrmOS_Impressao::montaJanela()
{
    // These helpers take the member pointer by reference and fill it, so the widget members are
    // unset until their line has run. Layouts and connections below therefore have to come after
    // the creation calls.
    auto opcao = [this](QRadioButton *&o, const char *nome, const char *texto) {
        o = new QRadioButton(u(texto), this);
        o->setObjectName(nome);
    };
    auto caixaTexto = [this](QLineEdit *&c, const char *nome, const char *layout) {
        c = new QLineEdit(this);
        c->setObjectName(nome);
        PoeMascara(c, layout);
        // The filter brings key presses and focus changes of the masked boxes to eventFilter,
        // which picks the matching option and normalises what was typed. A box created without
        // this helper would get neither.
        c->installEventFilter(this);
    };
    auto lista = [this](QListWidget *&l, const char *nome) {
        l = new QListWidget(this);
        l->setObjectName(nome);
        l->setSelectionMode(QAbstractItemView::MultiSelection);
        l->setFont(QFont("Courier New", 9));
    };
    auto botao = [this](QPushButton *&b, const char *nome, const char *texto) {
        b = new QPushButton(u(texto), this);
        b->setObjectName(nome);
    };

    FrameOpcoes = new QGroupBox(u(" Requerimentos diversos"), this);
    FrameOpcoes->setObjectName("FrameOpcoes");
    opcao(OptImpressao, "OptImpressao", "Impressão da Ordem de Serviço  -  1ª via");
    opcao(OptImpressaoOSAgendada, "OptImpressaoOSAgendada", "Impressão da OS agendada");
    opcao(OptNumRequerimento_Reimpressao, "OptNumRequerimento_Reimpressao", "Impressão/reimp. por núm. req.:");
    opcao(OptData_ref_Reimpressao, "OptData_ref_Reimpressao", "Reimpressão por referência do req.:");
    opcao(OptData_Reimpressao, "OptData_Reimpressao", "Reimpressão por data impressão:");
    opcao(OptNumOS_Reimpressao, "OptNumOS_Reimpressao", "Reimpressão por núm. OS:");
    caixaTexto(MskDataAgendamentoOS, "MskDataAgendamentoOS", "##/##/####");
    caixaTexto(MskNum_Requerimento, "MskNum_Requerimento", "######.######");
    MskNum_Requerimento->setToolTip(u("Número + mês + ano do requerimento"));
    caixaTexto(MskData_ref_Reimpressao, "MskData_ref_Reimpressao", "##/####");
    caixaTexto(MskData_Reimpressao, "MskData_Reimpressao", "##/##/####");
    caixaTexto(MskOS_Inicial, "MskOS_Inicial", "######");
    caixaTexto(MskOS_Final, "MskOS_Final", "######");
    botao(cmdLiberaOs, "cmdLiberaOs", "Libera");
    cmdLiberaOs->setToolTip(u("Libera impressão de Os - 1ª Via"));
    cmdLiberaOs->hide();
    PnlModoAutomatico = new QFrame(this);
    PnlModoAutomatico->setObjectName("PnlModoAutomatico");
    PnlMensagem = new QLabel(u("Aguardando..."), PnlModoAutomatico);
    PnlMensagem->setObjectName("PnlMensagem");
    botao(CmdParar, "CmdParar", "&Parar");
    auto *la = new QHBoxLayout(PnlModoAutomatico);
    la->addWidget(PnlMensagem);
    la->addWidget(CmdParar);
    PnlModoAutomatico->hide();

    // Adding the radio buttons to this layout makes FrameOpcoes their parent. Qt keeps
    // auto-exclusive buttons exclusive among siblings, so all six options have to stay under the
    // same parent for one choice to clear the others.
    auto *go = new QGridLayout(FrameOpcoes);
    go->addWidget(OptImpressao, 0, 0, 1, 2);
    go->addWidget(cmdLiberaOs, 0, 2);
    go->addWidget(OptImpressaoOSAgendada, 1, 0);
    go->addWidget(MskDataAgendamentoOS, 1, 1);
    go->addWidget(OptNumRequerimento_Reimpressao, 2, 0);
    go->addWidget(MskNum_Requerimento, 2, 1);
    go->addWidget(OptData_ref_Reimpressao, 3, 0);
    go->addWidget(MskData_ref_Reimpressao, 3, 1);
    go->addWidget(OptData_Reimpressao, 4, 0);
    go->addWidget(MskData_Reimpressao, 4, 1);
    go->addWidget(OptNumOS_Reimpressao, 5, 0);
    auto *faixa = new QHBoxLayout;
    faixa->addWidget(MskOS_Inicial);
    faixa->addWidget(new QLabel(u("à"), this));
    faixa->addWidget(MskOS_Final);
    go->addLayout(faixa, 5, 1);
    go->addWidget(PnlModoAutomatico, 6, 0, 1, 3);

    lista(LstTipo, "LstTipo");
    lista(LstOrigem_OS, "LstOrigem_OS");
    lista(LstSubOrigem_OS, "LstSubOrigem_OS");
    lista(LstOrigemBairro_OS, "LstOrigemBairro_OS");
    auto quadro = [this](const char *titulo, QWidget *w) {
        auto *g = new QGroupBox(u(titulo), this);
        (new QVBoxLayout(g))->addWidget(w);
        return g;
    };

    FrameInformacoes = new QGroupBox(u("Informações"), this);
    FrameInformacoes->setObjectName("FrameInformacoes");
    lblQtdeOs = new QLabel(FrameInformacoes);
    lblQtdeOs->setObjectName("lblQtdeOs");
    (new QVBoxLayout(FrameInformacoes))->addWidget(lblQtdeOs);

    chkImprimirGeo = new QCheckBox(u("Exibir mapa em impressão de OS"), this);
    chkImprimirGeo->setObjectName("chkImprimirGeo");
    chkImprimirGeo->setToolTip(u("Habilita impressão de mapa de geolocalização na Ordem de Serviço"));
    chkImprimirGeo->hide();

    TxtCopias = new QLineEdit("1", this);
    TxtCopias->setObjectName("TxtCopias");
    limitaDigitos(TxtCopias, 3, u("Cópias"));
    SpbCopias = new QFrame(this);
    SpbCopias->setObjectName("SpbCopias");
    SpbCopias_Up = new QToolButton(SpbCopias);
    SpbCopias_Up->setArrowType(Qt::UpArrow);
    SpbCopias_Down = new QToolButton(SpbCopias);
    SpbCopias_Down->setArrowType(Qt::DownArrow);
    auto *ls = new QVBoxLayout(SpbCopias);
    ls->setContentsMargins(0, 0, 0, 0);
    ls->addWidget(SpbCopias_Up);
    ls->addWidget(SpbCopias_Down);
    auto *copias = new QGroupBox(u("Cópias"), this);
    auto *lc = new QHBoxLayout(copias);
    lc->addWidget(TxtCopias);
    lc->addWidget(SpbCopias);

    botao(CmdImprimir, "CmdImprimir", "I&mprimir");
    botao(CmdModoAutomatico, "CmdModoAutomatico", "&Automático");
    botao(cmdReqRemoto, "cmdReqRemoto", "R&eq Remoto");
    cmdReqRemoto->setToolTip(u("OS enviadas para requerimento remoto"));
    cmdReqRemoto->hide();
    botao(CmdListagem, "CmdListagem", "&Listagem");
    botao(cmdfinalizar, "cmdfinalizar", "Sai&r");
    PnlOS_emitida = new QLabel(u("OS emitida: 000000-000000"), this);
    PnlOS_emitida->setObjectName("PnlOS_emitida");
    PnlOS_emitida->hide();
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName("ProgressBar");
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");

    auto *grade = new QGridLayout(this);
    grade->addWidget(FrameOpcoes, 0, 0, 2, 1);
    grade->addWidget(quadro(" Por tipo ", LstTipo), 0, 1, 2, 1);
    grade->addWidget(quadro(" Por grupo de impressão ", LstOrigem_OS), 2, 0);
    grade->addWidget(quadro(" Por subgrupo de impressão ", LstSubOrigem_OS), 2, 1);
    grade->addWidget(quadro(" Agrupamento de bairros ", LstOrigemBairro_OS), 3, 0);
    grade->addWidget(FrameInformacoes, 3, 1);
    auto *botoes = new QVBoxLayout;
    botoes->addWidget(copias);
    botoes->addWidget(CmdImprimir);
    botoes->addWidget(CmdModoAutomatico);
    botoes->addWidget(cmdReqRemoto);
    botoes->addWidget(CmdListagem);
    botoes->addWidget(cmdfinalizar);
    botoes->addStretch();
    grade->addLayout(botoes, 0, 2, 4, 1);
    grade->addWidget(chkImprimirGeo, 4, 0);
    grade->addWidget(PnlOS_emitida, 4, 1);
    grade->addWidget(ProgressBar, 5, 0, 1, 3);

    // The options are connected on clicked, which setChecked does not emit. Code that selects an
    // option itself leaves the text boxes as they are unless it also calls the matching Click
    // handler.
    connect(OptImpressao, &QRadioButton::clicked, this, &FrmOS_Impressao::OptImpressao_Click);
    connect(OptImpressaoOSAgendada, &QRadioButton::clicked, this, &FrmOS_Impressao::OptImpressaoOSAgendada_Click);
    connect(OptNumRequerimento_Reimpressao, &QRadioButton::clicked, this,
            &FrmOS_Impressao::OptNumRequerimento_Reimpressao_Click);
    connect(OptData_ref_Reimpressao, &QRadioButton::clicked, this, &FrmOS_Impressao::OptData_ref_Reimpressao_Click);
    connect(OptData_Reimpressao, &QRadioButton::clicked, this, &FrmOS_Impressao::OptData_Reimpressao_Click);
    connect(OptNumOS_Reimpressao, &QRadioButton::clicked, this, &FrmOS_Impressao::OptNumOS_Reimpressao_Click);
    connect(cmdLiberaOs, &QPushButton::clicked, this, &FrmOS_Impressao::cmdLiberaOs_Click);
    connect(SpbCopias_Up, &QToolButton::clicked, this, &FrmOS_Impressao::SpbCopias_UpClick);
    connect(SpbCopias_Down, &QToolButton::clicked, this, &FrmOS_Impressao::SpbCopias_DownClick);
    connect(CmdImprimir, &QPushButton::clicked, this, &FrmOS_Impressao::cmdImprimir_Click);
    connect(CmdListagem, &QPushButton::clicked, this, &FrmOS_Impressao::CmdListagem_Click);
    connect(cmdfinalizar, &QPushButton::clicked, this, &FrmOS_Impressao::cmdfinalizar_Click);
    connect(CmdModoAutomatico, &QPushButton::clicked, this, &FrmOS_Impressao::CmdModoAutomatico_Click);
    connect(CmdParar, &QPushButton::clicked, this, &FrmOS_Impressao::CmdParar_Click);
    connect(Timer1, &QTimer::timeout, this, &FrmOS_Impressao::Timer1_Timer);
    connect(cmdReqRemoto, &QPushButton::clicked, this, &FrmOS_Impressao::cmdReqRemoto_Click);
    connect(chkImprimirGeo, &QCheckBox::clicked, this, &FrmOS_Impressao::chkImprimirGeo_Click);
    OptImpressao->setChecked(true);
    resize(900, 620);
}

// ---- load ----

void FrmOS_Impressao::Form_Load()
{
    Estado &e = estado();
    const QString sisReq = e.Sistema_Requerimento, sisContas = e.Sistema_Contas;
    db::Connection &req = ConexaoRequerimento();
    db::Connection &contas = ConexaoContas();

    // Either call yields the name of the work table, and the control setting chooses which. The
    // name is kept while the window lives: the issue run fills that table, the reports read it,
    // and Form_Unload hands it back.
    vNomeTabelaTemp = LeGrava_ControleTelas(false, sisReq, "CONTROLE", 28) == "SIM"
                          ? Trata_TabelaTemp(false, true, QString())
                          : Cria_TabelaTempCopia(true, true, 4, QString());
    try {
        IndexaTabelaImpressaoOS(req, vNomeTabelaTemp);
    } catch (const std::exception &) {
        // Without the index the printing only reads slower.
    }
    vGrupoPorOperador = LeGrava_ControleTelas(false, sisReq, "CONTROLE", 35) == "SIM";
    {
        Ampulheta a;
        lblQtdeOs->setText(TextoOSEmAberto(req));
    }
    // Read once, when the window loads; the runs below take vRefAtual and the form settings from
    // this copy. A processing month that changes while the window is open is not seen until it is
    // opened again.
    controle = LeControleImpressaoOS(contas);
    if (controle.semFechamento) {
        caixa::Beep();
        mensagemImpOS(ComOndeFechamento(u("Data do último fechamento não cadastrado. Verifique..!")));
    }

    const ListasImpressaoOS l =
        EncheList(req, OperadorListasOS{e.OperadorCAB != 0, vGrupoPorOperador, e.Identificador_Operador.trimmed()});
    auto enche = [](QListWidget *w, const QVector<ItemListaOS> &itens) {
        w->clear();
        for (const ItemListaOS &i : itens) {
            auto *it = new QListWidgetItem(i.texto, w);
            // The code travels beside the text, and filtroListas reads it from here. The saved
            // selections and the CAB test go by the first characters of the text instead, so the
            // text has to keep starting with the code.
            it->setData(Qt::UserRole, i.codigo);
        }
    };
    enche(LstTipo, l.tipos);
    enche(LstOrigem_OS, l.grupos);
    enche(LstSubOrigem_OS, l.subgrupos);
    enche(LstOrigemBairro_OS, l.gruposBairro);

    if (controle.OpcAuto_OS.trimmed() == "N")
        CmdModoAutomatico->hide();
    vOcorrenciaVirada = OcorrenciaMarcada(contas, "ViradaHidr");
    vOcorrenciaInvertido = OcorrenciaMarcada(contas, "hidrInvertido");

    // A CAB operator works on the groups whose text starts with 90: they are selected here and the
    // list is locked. Saved selections are not restored for such an operator, as they could add
    // other groups to a list that can no longer be changed.
    if (e.OperadorCAB != 0) {
        setWindowTitle(windowTitle().trimmed() + " (CAB)");
        for (int i = 0; i < LstOrigem_OS->count(); ++i)
            if (LstOrigem_OS->item(i)->text().startsWith("90"))
                LstOrigem_OS->item(i)->setSelected(true);
        LstOrigem_OS->setEnabled(false);
    } else {
        restauraSelecoes();
    }

    const reqremoto::ParametrosReqRemoto remoto = reqremoto::CarregaParametrosReqRemoto();
    // The remote queue counts as in use only when the setting asks for it and the queue is
    // installed. The button's visibility and the flag passed to each run both follow this combined
    // value.
    vUsaReqRemoto = remoto.vUsaReqRemoto && FilaReqRemotoInstalada();
    vImprimirOS_reqRemoto = remoto.vImprimirOS_reqRemoto;
    cmdReqRemoto->setVisible(vUsaReqRemoto);
    vUsaSMS = LeGrava_ControleTelas(false, sisContas, "CONTROLE_SMSEMAIL", 1) == "S";
    vUsaEmail = LeGrava_ControleTelas(false, sisContas, "CONTROLE_SMSEMAIL", 9) == "S";
    const QString copias = LeGrava_ControleTelas(false, sisReq, "OSIMPRESSAO", 1);
    // An absent setting gives one copy. Form_Unload writes the box back under the same key, so the
    // last number used returns at the next opening.
    TxtCopias->setText(copias.isEmpty() ? "1" : copias);

    vvExibirPelvora = false;
    chkImprimirGeo->hide();
    const QString geo = LeGrava_ControleTelas(false, sisContas, "CONTROLE", 196).trimmed();
    if (!geo.isEmpty() && geo == "SIM") {
        vImprimeGeo = true;
        chkImprimirGeo->show();
    }

    OptNumRequerimento_Reimpressao->setEnabled(true);
    OptImpressao->setEnabled(true);
    // With first issues under release, the window starts on the request-number option and offers
    // the button that asks for authorisation. Until it is granted, OptImpressao stays disabled,
    // and CmdModoAutomatico_Click refuses to start for that same reason.
    if (LeGrava_ControleTelas(false, sisReq, "LiberaOSPrimeiraVia", 1) == "SIM") {
        OptNumRequerimento_Reimpressao->setChecked(true);
        OptImpressao->setChecked(false);
        OptImpressao->setEnabled(false);
        cmdLiberaOs->show();
        // The callback may be held longer than the window lives, so it keeps a guarded pointer and
        // does nothing once the window is gone.
        QPointer<FrmOS_Impressao> eu(this);
        registraLiberacao(kLiberacaoImpressaoOS, [eu](const QString &) {
            if (!eu)
                return;
            eu->OptImpressao->setEnabled(true);
            eu->OptImpressao->setChecked(true);
            eu->OptImpressao_Click();
            eu->CmdModoAutomatico->setEnabled(true);
        });
    }
    // The automatic mode issues first issues: only while they are available.
    CmdModoAutomatico->setEnabled(OptImpressao->isEnabled());
}

// ---- automatic mode ----

QList<QWidget *> FrmOS_Impressao::travadosAutomatico() const
{
    // The widgets are locked one by one, not through their group box, because CmdParar sits inside
    // FrameOpcoes and would be disabled with it. CmdModoAutomatico_Click and CmdParar_Click both
    // walk this list, so a widget added here is locked and unlocked alike.
    QList<QWidget *> l{OptImpressao,          OptNumRequerimento_Reimpressao, MskNum_Requerimento,
                       OptData_ref_Reimpressao, MskData_ref_Reimpressao,      OptData_Reimpressao,
                       MskData_Reimpressao,   OptNumOS_Reimpressao,           OptImpressaoOSAgendada,
                       MskDataAgendamentoOS,  MskOS_Inicial,                  MskOS_Final,
                       LstTipo,               CmdImprimir,                    CmdListagem,
                       CmdModoAutomatico,     cmdfinalizar};
    // A CAB operator's group list stays locked on group 90 anyway.
    if (estado().OperadorCAB == 0)
        l << LstOrigem_OS << LstOrigemBairro_OS << LstSubOrigem_OS;
    return l;
}

// Names the database of the month before the processing month. Ten days back from the first of a
// month always falls in the previous one: "202403" gives 1 March 2024, then 20 February, then
// "req022024"; "202401" crosses the year and gives "req122023". A month that does not parse, empty
// included, gives an empty name.
QString FrmOS_Impressao::BancoFechamentoOS(const QString &vRefAtual)
{
    const QDate inicio = QDate::fromString(vRefAtual + "01", "yyyyMMdd");
    if (!inicio.isValid())
        return {};
    return "req" + inicio.addDays(-10).toString("MMyyyy");
}

void FrmOS_Impressao::CmdModoAutomatico_Click()
{
    if (automatico() || !OptImpressao->isEnabled())
        return;
    execucao.ctx.vInterrompido = false;
    if (caixa::MsgBox(u("ATENÇÃO...! Esta opção inicia o processo de impressão automática da Ordem de Serviço. É "
                        "necessário que a impressora esteja ligada e preparada para imprimir."),
                      1 + caixa::Pergunta, u("Informação")) != caixa::OK)
        return;
    // Both closing checks come before anything is locked or the timer starts, so a refusal leaves
    // the window just as it was.
    const QString banco = BancoFechamentoOS(controle.vRefAtual);
    if (banco.isEmpty()) {
        mensagemImpOS(ComOndeFechamento(u("Data do último fechamento não cadastrado. Verifique..!")));
        return;
    }
    if (!ConexaoRequerimento().databaseExists(banco)) {
        execucao.ctx.vInterrompido = true;
        mensagemImpOS(u("Banco de dados do fechamento ") + banco.toUpper() + u(" não encontrado. Verifique...!"));
        return;
    }
    // Remembers the clerk's option so that CmdParar_Click can put it back. The boxes are not
    // cleared when OptImpressao is selected by setChecked, so the text belonging to that option is
    // still there afterwards.
    opcaoAntesAutomatico_ = nullptr;
    for (QRadioButton *o : {OptImpressao, OptImpressaoOSAgendada, OptNumRequerimento_Reimpressao,
                            OptData_ref_Reimpressao, OptData_Reimpressao, OptNumOS_Reimpressao})
        if (o->isChecked())
            opcaoAntesAutomatico_ = o;
    OptImpressao->setChecked(true);
    for (QWidget *w : travadosAutomatico())
        w->setEnabled(false);
    PnlModoAutomatico->show();
    // Starting at 2 makes the first tick, one minute from now, run the issue. Starting at 0 would
    // wait for the third.
    vContadorTimer = 2;
    Timer1->start(60000);
}

// Each tick is one minute and the run happens on the tick that finds the counter at 2. After a run
// the counter goes back to 0, so the next ticks find 0, 1 and then 2: a new run comes on the third
// tick. Ticks that arrive during the run find 3 or more and do nothing.
void FrmOS_Impressao::Timer1_Timer()
{
    const int valor = vContadorTimer++;
    if (valor != 2 || emExecucao)
        return;
    PnlMensagem->setText(u("Processando..."));
    cmdImprimir_Click();
    // The run may have stopped the mode, or the window may be closing.
    if (!automatico())
        return;
    PnlMensagem->setText(u("Aguardando...."));
    vContadorTimer = 0;
}

// Borrows the work table of the print runs for the list of orders sent to the remote request,
// prints it with one copy, and empties the table again. A negative destination means the clerk
// gave up, and the report is then skipped.
void FrmOS_Impressao::cmdReqRemoto_Click()
{
    Estado &e = estado();
    db::Connection &req = ConexaoRequerimento();
    Protecao p;
    if (p([&] { MontaListaReqRemotoOS(req, vNomeTabelaTemp); })) {
        const int destino = Pergunta_DestinoImpressao();
        if (destino < 0) {
            execucao.ctx.vInterrompido = true;
        } else {
            p([&] {
                RptPrint.Reset();
                RptPrint.setReportFileName(e.DirExe_Requerimento + "\\requerimentoRemotoCritica.rpt");
                RptPrint.setDataFile(0, Monta_NomeTabela(e.NomeBancodeDados_Requerimento, vNomeTabelaTemp));
                // RptPrint also serves the work-order reports, so the table slots this report does
                // not use are emptied explicitly.
                for (int i = 1; i <= 7; ++i)
                    RptPrint.setDataFile(i, QString());
                Conecta_Relatorio(RptPrint);
                Define_SubRelatorioImpressao(RptPrint, "Cabec");
                RptPrint.setCopiesToPrinter(1);
                RptPrint.setDestination(destino);
                if (!gPdfTesteImpOS.isEmpty()) {
                    RptPrint.setDestination(rpt::Relatorio::Arquivo);
                    RptPrint.setPrintFileName(gPdfTesteImpOS);
                }
                RptPrint.PrintReport();
            });
        }
        mensagemImpOS(u("Operação concluída."), caixa::Informacao);
    }
    // Stands outside the success test so that the rows go even when building or printing the list
    // failed; they would otherwise be left in the table the order reports read.
    p([&] { req.exec("DELETE FROM " + tabReq(req, vNomeTabelaTemp)); });
}

// Enabling every widget in the list is right even under the release: the automatic mode starts
// only while OptImpressao is enabled, so it was available before. Executa_Impressao also calls
// this when an automatic run is interrupted, which ends the mode rather than trying again at a
// later tick.
void FrmOS_Impressao::CmdParar_Click()
{
    Timer1->stop();
    vContadorTimer = 0;
    for (QWidget *w : travadosAutomatico())
        w->setEnabled(true);
    // The option the clerk had, and a first issue still under the release.
    if (opcaoAntesAutomatico_)
        opcaoAntesAutomatico_->setChecked(true);
    PnlModoAutomatico->hide();
    caixa::Beep();
}

// Puts back the operator's saved group and district selections, when a registry reader is
// installed. A saved code 7 becomes "07" and is compared with the first two characters of each
// item; the first match is selected, and a code no longer in the list is passed over.
void FrmOS_Impressao::restauraSelecoes()
{
    const RegistroOS &r = registroOS();
    if (!r.le)
        return;
    const QString eu = OperadorCurtoOS(estado().DadosOperador);
    auto restaura = [&](QListWidget *w, const QString &nome) {
        for (int cod : LeSelecaoSalvaOS(r.le(nome), eu))
            for (int i = 0; i < w->count(); ++i)
                if (w->item(i)->text().left(2) == zeros(cod, 2)) {
                    w->item(i)->setSelected(true);
                    break;
                }
    };
    restaura(LstOrigem_OS, "004");
    restaura(LstOrigemBairro_OS, "005");
}

// The reverse of restauraSelecoes, under the same two keys: the item text "07..." is saved as 7.
// Both sides must cut the same two characters, or a saved choice would not find its item again.
void FrmOS_Impressao::gravaSelecoes()
{
    const RegistroOS &r = registroOS();
    if (!r.grava)
        return;
    const QString eu = OperadorCurtoOS(estado().DadosOperador);
    auto codigos = [](QListWidget *w) {
        QList<int> c;
        for (int i = 0; i < w->count(); ++i)
            if (w->item(i)->isSelected())
                c << w->item(i)->text().left(2).toInt();
        return c;
    };
    r.grava("004", MontaSelecaoSalvaOS(codigos(LstOrigem_OS), eu));
    r.grava("005", MontaSelecaoSalvaOS(codigos(LstOrigemBairro_OS), eu));
}

// Takes the codes from the item data, not from the text, so they are not limited to two digits. A
// list with nothing selected yields an empty list, which does not filter.
FiltroListasOS FrmOS_Impressao::filtroListas() const
{
    auto codigos = [](QListWidget *w) {
        QList<int> c;
        for (int i = 0; i < w->count(); ++i)
            if (w->item(i)->isSelected())
                c << w->item(i)->data(Qt::UserRole).toInt();
        return c;
    };
    // The four members are all QList<int>, so the order here must follow the declaration of
    // FiltroListasOS: groups, subgroups, types, district groups. The compiler would accept two of
    // them swapped.
    return FiltroListasOS{codigos(LstOrigem_OS), codigos(LstSubOrigem_OS), codigos(LstTipo),
                          codigos(LstOrigemBairro_OS)};
}

// ---- closing ----

void FrmOS_Impressao::closeEvent(QCloseEvent *ev)
{
    if (emExecucao) {
        // A run holds the counter and the print table until it ends.
        ev->ignore();
        return;
    }
    if (!descarregada_)
        Form_Unload();
    QWidget::closeEvent(ev);
}

// Runs once, from closeEvent or from the destructor. The mark is set first so that a close
// triggered from in here does not start it again, and the hold on Temporario3 is released before
// the settings are written.
void FrmOS_Impressao::Form_Unload()
{
    descarregada_ = true;
    Fecha_Tab();
    try {
        // A CAB operator's selection was forced on loading, so it is not saved over the one kept
        // for the operator.
        if (estado().OperadorCAB == 0)
            gravaSelecoes();
        LeGrava_ControleTelas(true, estado().Sistema_Requerimento, "OSIMPRESSAO", 1, TxtCopias->text());
        // The map window goes with this window only while it still serves it.
        if (vImprimeGeo && chkImprimirGeo->isChecked() && vvExibirPelvora) {
            // The action is given this window, and the answer is read from the property of the
            // same name. The map window may have passed to another form since it was opened, and
            // it is closed only if that property still names this window.
            executaAcaoValores("FrmExibePelvora.vvFormChamada", {}, this);
            if (property("vvFormChamada").toString() == kNomeImpressaoOS)
                executaAcao("FrmExibePelvora.fecharJanela");
        }
        if (!vNomeTabelaTemp.isEmpty())
            Trata_TabelaTemp(false, false, vNomeTabelaTemp);
    } catch (const std::exception &) {
        // Closing goes on; the work table of this workstation is made anew.
    }
    // Outside the try block, so the release callback is removed even when saving the settings or
    // dropping the table failed.
    removeLiberacao(kLiberacaoImpressaoOS);
}

void FrmOS_Impressao::cmdfinalizar_Click()
{
    // Under an MDI area the close goes to the frame, which closes this widget in turn. closeEvent
    // is still asked either way and can refuse while a run is on.
    if (QWidget *p = parentWidget(); p && p->inherits("QMdiSubWindow"))
        p->close();
    else
        close();
}

void FrmOS_Impressao::Fecha_Tab()
{
    // Transactions are the runs' own and end with them; what is left is the
    // hold of Temporario3.
    if (reservaTemp3_) {
        // A loss the run's re-read found is told by the event loop once the
        // transaction is over, too late for a run that stops at once: here,
        // before the run says it stopped.
        const QString perdida = perdaAvisada_ ? QString() : reservaTemp3_->perdida();
        reservaTemp3_->confirma();
        reservaTemp3_.reset();
        if (!perdida.isEmpty())
            avisaPerdaTemporario3(perdida);
    }
}

void FrmOS_Impressao::avisaPerdaTemporario3(const QString &motivo)
{
    // Set before the box opens: the box lets events in, and Fecha_Tab must not find the loss still
    // untold.
    perdaAvisada_ = true;
    mensagemImpOS(motivo + u(" A impressão foi interrompida."), caixa::Exclamacao);
}

// ---- handlers ----

void FrmOS_Impressao::limpaCaixas(QLineEdit *exceto)
{
    for (QLineEdit *c : {MskDataAgendamentoOS, MskNum_Requerimento, MskData_ref_Reimpressao, MskData_Reimpressao,
                         MskOS_Inicial, MskOS_Final})
        if (c != exceto)
            c->clear();
}

void FrmOS_Impressao::OptImpressao_Click() { limpaCaixas(nullptr); }
void FrmOS_Impressao::OptImpressaoOSAgendada_Click() { limpaCaixas(MskDataAgendamentoOS); }
void FrmOS_Impressao::OptNumRequerimento_Reimpressao_Click()
{
    limpaCaixas(MskNum_Requerimento);
    MskNum_Requerimento->setFocus();
}
void FrmOS_Impressao::OptData_ref_Reimpressao_Click()
{
    limpaCaixas(MskData_ref_Reimpressao);
    MskData_ref_Reimpressao->setFocus();
}
void FrmOS_Impressao::OptData_Reimpressao_Click()
{
    limpaCaixas(MskData_Reimpressao);
    MskData_Reimpressao->setFocus();
}
// Does not use limpaCaixas, which spares a single box: this option has two, and both ends of the
// interval must survive.
void FrmOS_Impressao::OptNumOS_Reimpressao_Click()
{
    for (QLineEdit *c : {MskNum_Requerimento, MskData_ref_Reimpressao, MskData_Reimpressao, MskDataAgendamentoOS})
        c->clear();
    MskOS_Inicial->setFocus();
}

bool FrmOS_Impressao::eventFilter(QObject *o, QEvent *ev)
{
    // Typing in a box selects its option, so the clerk need not click it first. As this goes
    // through setChecked, the other boxes are not cleared.
    if (ev->type() == QEvent::KeyPress) {
        if (o == MskNum_Requerimento)
            OptNumRequerimento_Reimpressao->setChecked(true);
        else if (o == MskData_ref_Reimpressao)
            OptData_ref_Reimpressao->setChecked(true);
        else if (o == MskData_Reimpressao)
            OptData_Reimpressao->setChecked(true);
        else if (o == MskOS_Inicial)
            OptNumOS_Reimpressao->setChecked(true);
        else if (o == MskDataAgendamentoOS)
            OptImpressaoOSAgendada->setChecked(true);
    } else if (ev->type() == QEvent::FocusIn && o == MskDataAgendamentoOS) {
        // Deferred to the next turn of the event loop, because the mouse press that gives the
        // focus would place the cursor and undo a selection made now.
        QTimer::singleShot(0, MskDataAgendamentoOS, &QLineEdit::selectAll);
    } else if (ev->type() == QEvent::FocusOut && static_cast<QFocusEvent *>(ev)->reason() != Qt::PopupFocusReason) {
        if (o == MskNum_Requerimento)
            MskNum_Requerimento_LostFocus();
        else if (o == MskOS_Inicial || o == MskOS_Final)
            MskOS_LostFocus(static_cast<QLineEdit *>(o));
        else if (o == MskData_Reimpressao)
            MskData_Reimpressao_LostFocus();
        else if (o == MskData_ref_Reimpressao)
            MskData_ref_Reimpressao_LostFocus();
        else if (o == MskDataAgendamentoOS)
            MskDataAgendamentoOS_LostFocus();
    }
    return QWidget::eventFilter(o, ev);
}

// Pads to six digits of number plus month and year: "123042024" becomes "000123042024" and is
// shown as "000123.042024". A short entry is completed on the left, so the month and year must be
// typed in full.
void FrmOS_Impressao::MskNum_Requerimento_LostFocus()
{
    const QString d = TextoDigitado(MskNum_Requerimento);
    if (!d.isEmpty())
        MskNum_Requerimento->setText(d.rightJustified(12, '0').left(6) + "." + d.rightJustified(12, '0').mid(6));
}

void FrmOS_Impressao::MskOS_LostFocus(QLineEdit *caixa)
{
    const QString d = TextoDigitado(caixa);
    if (!d.isEmpty())
        caixa->setText(d.rightJustified(6, '0'));
}

bool FrmOS_Impressao::MskData_Reimpressao_LostFocus()
{
    const QString d = TextoDigitado(MskData_Reimpressao);
    if (d.isEmpty())
        return true;
    // A day typed without its zero is accepted: "5032024" becomes "05032024" and then
    // "05/03/2024". The padded text goes back into the box, and Executa_Impressao relies on that
    // when it parses the digits as ddMMyyyy.
    const QString t = d.rightJustified(8, '0');
    const QString texto = t.left(2) + "/" + t.mid(2, 2) + "/" + t.mid(4);
    if (QDate::fromString(texto, "dd/MM/yyyy").isValid()) {
        MskData_Reimpressao->setText(texto);
        return true;
    }
    caixa::Beep();
    mensagemImpOS(u("Data de reimpressão inválida. Verifique...!"));
    MskData_Reimpressao->clear();
    MskData_Reimpressao->setFocus();
    return false;
}

bool FrmOS_Impressao::MskData_ref_Reimpressao_LostFocus()
{
    const QString d = TextoDigitado(MskData_ref_Reimpressao);
    if (d.isEmpty())
        return true;
    const QString texto = d.left(2) + "/" + d.mid(2);
    // No padding here: the month needs its two digits, as "32024" could not be split with
    // certainty. The first of the month is added just so that QDate can judge the month and year.
    if (d.size() == 6 && QDate::fromString("01/" + texto, "dd/MM/yyyy").isValid()) {
        MskData_ref_Reimpressao->setText(texto);
        return true;
    }
    caixa::Beep();
    mensagemImpOS(u("Data ref. de impressão inválida. Verifique...!"));
    MskData_ref_Reimpressao->clear();
    MskData_ref_Reimpressao->setFocus();
    return false;
}

bool FrmOS_Impressao::MskDataAgendamentoOS_LostFocus()
{
    const QString d = TextoDigitado(MskDataAgendamentoOS);
    if (d.isEmpty())
        return true;
    // Not const, because Valida_Data receives this variable and what it holds after the check is
    // what goes into the box. This method shows no message of its own on refusal.
    QString texto = d.left(2) + "/" + d.mid(2, 2) + "/" + d.mid(4);
    if (Valida_Data(texto, true, false, true)) {
        MskDataAgendamentoOS->setText(texto);
        return true;
    }
    MskDataAgendamentoOS->clear();
    MskDataAgendamentoOS->setFocus();
    return false;
}

// An empty box counts as 0, so the first step up gives 1. The down button stops at 1.
void FrmOS_Impressao::SpbCopias_UpClick() { TxtCopias->setText(QString::number(TxtCopias->text().toInt() + 1)); }

void FrmOS_Impressao::SpbCopias_DownClick()
{
    const int n = TxtCopias->text().toInt();
    if (n > 1)
        TxtCopias->setText(QString::number(n - 1));
}

void FrmOS_Impressao::CmdListagem_Click() { executaAcao("FrmOs_Listagem"); }

void FrmOS_Impressao::cmdLiberaOs_Click() { pedeAutorizacao(kLiberacaoImpressaoOS); }

// A number set from code never makes the box lose the focus, so the caller asks for the padding
// here. It also marks the run as asked for by another window; cmdImprimir_Click clears the mark,
// so this call must come before it.
void FrmOS_Impressao::ChamaLostMaskNumRequerimento()
{
    MskNum_Requerimento_LostFocus();
    vChamadaExterna = true;
}

// The visible panel is the only record of the mode. Hiding it in CmdParar_Click is what makes a
// run in progress see that the mode has ended.
bool FrmOS_Impressao::automatico() const { return PnlModoAutomatico->isVisible(); }

// ---- the dispatcher ----

void FrmOS_Impressao::cmdImprimir_Click()
{
    // The run processes events through its progress callback, so a second click or a timer tick
    // can arrive here while the first call is still on the stack.
    if (emExecucao)
        return;
    emExecucao = true;
    Executa_Impressao();
    emExecucao = false;
    // The closing window's mark lasts the run it asked for.
    vChamadaExterna = false;
}

void FrmOS_Impressao::Executa_Impressao()
{
    std::unique_ptr<Ampulheta> ampulheta = std::make_unique<Ampulheta>();
    execucao = ExecucaoOS{};
    // Stays valid when the request branch assigns a fresh ExecucaoOS further down: the assignment
    // refills the same member object, and the tests at the end read the state of the run that came
    // last.
    ContextoEmissao &ctx = execucao.ctx;
    // Refuses a run: the hourglass goes before the box opens, and the focus moves to the box to be
    // corrected. The refusals happen before Temporario3 is held, so returning straight away leaves
    // nothing to release.
    auto para = [&](QWidget *foco, const QString &texto) {
        ampulheta.reset();
        caixa::Beep();
        mensagemImpOS(texto);
        if (foco)
            foco->setFocus();
    };

    // An unattended run cannot wait for an answer.
    if (OptImpressao->isChecked() && !automatico()) {
        ampulheta.reset();
        if (caixa::MsgBox(u("Atenção!!!\n\nEsta opção irá imprimir todas as Ordens de Serviços passíveis para "
                            "primeira impressão.\n\nDeseja prosseguir?"),
                          caixa::SimNao, kTituloImpOS) != caixa::Yes)
            return;
        ampulheta = std::make_unique<Ampulheta>();
    }
    if (OptNumRequerimento_Reimpressao->isChecked()) {
        if (TextoDigitado(MskNum_Requerimento).isEmpty())
            return para(MskNum_Requerimento, u("É necessário informar o no. do requerimento...!"));
        // A type left selected would go into the filter and could hide the very request asked for
        // by number. The order interval below clears the list for the same reason.
        LstTipo->clearSelection();
    }
    if (OptData_ref_Reimpressao->isChecked() && TextoDigitado(MskData_ref_Reimpressao).isEmpty())
        return para(MskData_ref_Reimpressao, u("É necessário possuir a data de ref. para a reimpressão...!"));
    if (OptData_Reimpressao->isChecked() && TextoDigitado(MskData_Reimpressao).isEmpty())
        return para(MskData_Reimpressao, u("É necessário informar a data para a reimpressão...!"));
    if (OptNumOS_Reimpressao->isChecked()) {
        for (QLineEdit *c : {MskOS_Inicial, MskOS_Final})
            if (TextoDigitado(c).isEmpty())
                c->setText("000000");
        // An empty end counts as 0. From 0 to 50 is accepted, 0 to 0 is refused as not informed,
        // and 5 with an empty final number is refused because 0 is less than 5.
        const qint64 ini = TextoDigitado(MskOS_Inicial).toLongLong(), fim = TextoDigitado(MskOS_Final).toLongLong();
        if (ini == 0 && fim == 0)
            return para(MskOS_Inicial, u("É necessário informar o intervalo de OS...!"));
        if (fim < ini)
            return para(MskOS_Inicial, u("OS inicial MAIOR que OS final...!"));
        LstTipo->clearSelection();
    }
    if (OptImpressaoOSAgendada->isChecked() && TextoDigitado(MskDataAgendamentoOS).isEmpty())
        return para(MskDataAgendamentoOS, u("É necessário informar a data de agendamento da OS...!"));

    // Collects the selected types as three digits and a point each: types 3 and 12 give
    // "003.012.". With nothing selected the text stays empty.
    vTiposSel.clear();
    vDescricaoProcesso.clear();
    for (int i = 0; i < LstTipo->count(); ++i)
        if (LstTipo->item(i)->isSelected())
            vTiposSel += zeros(LstTipo->item(i)->data(Qt::UserRole).toLongLong(), 3) + ".";

    const bool primeira = OptImpressao->isChecked(), agendada = OptImpressaoOSAgendada->isChecked();
    const bool porRequerimento = OptNumRequerimento_Reimpressao->isChecked();
    if (primeira) {
        vDescricaoProcesso = u("IMPRESSÃO");
    } else if (agendada) {
        const QString d = TextoDigitado(MskDataAgendamentoOS);
        vDescricaoProcesso = u("IMPRESSÃO OS AGENDADA.: ") + d.left(2) + "/" + d.mid(2, 2) + "/" + d.mid(4);
    } else if (porRequerimento) {
        const QString d = TextoDigitado(MskNum_Requerimento).rightJustified(12, '0');
        vDescricaoProcesso = u("REIMPRESSÃO/IMPRESSÃO POR REQ.: ") + d.left(6) + "." + d.mid(6);
    } else if (OptData_ref_Reimpressao->isChecked()) {
        const QString d = TextoDigitado(MskData_ref_Reimpressao);
        vDescricaoProcesso = u("REIMPRESSÃO POR DATA REF.: ") + d.left(2) + "/" + d.mid(2);
    } else if (OptData_Reimpressao->isChecked()) {
        const QString d = TextoDigitado(MskData_Reimpressao);
        vDescricaoProcesso = u("REIMPRESSÃO POR DATA DE IMPRESSÃO: ") + d.left(2) + "/" + d.mid(2, 2) + "/" + d.mid(4);
    } else if (OptNumOS_Reimpressao->isChecked()) {
        vDescricaoProcesso = u("REIMPRESSÃO POR NUM. O.S.: ") + TextoDigitado(MskOS_Inicial).rightJustified(6, '0') +
                             " A " + TextoDigitado(MskOS_Final).rightJustified(6, '0');
    }

    bool semFechamento = false;
    if (primeira || agendada) {
        // Without a processing month the run is not started at all. The flag also skips the remote
        // queue below and replaces the outcome message with the one about the closing date.
        semFechamento = controle.vRefAtual.isEmpty();
        if (!semFechamento)
            executaPrimeiraEmissao(agendada);
    } else if (porRequerimento) {
        const QString d = TextoDigitado(MskNum_Requerimento).rightJustified(12, '0');
        ReimpressaoOS r;
        r.modo = ModoReimpressaoOS::Requerimento;
        r.numRequerimento = d.left(6).toInt();
        // Turns the typed month and year into yyyymm: "000123042024" gives request 123 and
        // reference "2024" + "04" = "202404".
        r.dataRef = d.right(4) + d.mid(6, 2);
        if (executaReimpressao(r) == ResultadoReimpressaoOS::PrimeiraVia) {
            // The request's next orders are issued (and printed) as a first issue.
            execucao = ExecucaoOS{};
            // These two limit the first issue to the request asked for. They must be set after the
            // reset and before executaPrimeiraEmissao, whose preparation fills other members and
            // leaves them alone.
            execucao.somenteNum = r.numRequerimento;
            execucao.somenteRef = r.dataRef;
            semFechamento = controle.vRefAtual.isEmpty();
            if (!semFechamento)
                executaPrimeiraEmissao(false);
        }
    } else {
        ReimpressaoOS r;
        if (OptData_ref_Reimpressao->isChecked()) {
            const QString d = TextoDigitado(MskData_ref_Reimpressao);
            r.modo = ModoReimpressaoOS::Referencia;
            r.dataRef = d.mid(2, 4) + d.left(2);
        } else if (OptData_Reimpressao->isChecked()) {
            r.modo = ModoReimpressaoOS::Data;
            r.data = QDate::fromString(TextoDigitado(MskData_Reimpressao), "ddMMyyyy");
        } else {
            r.modo = ModoReimpressaoOS::Intervalo;
            r.osInicial = TextoDigitado(MskOS_Inicial).toInt();
            r.osFinal = TextoDigitado(MskOS_Final).toInt();
            semFechamento = controle.vRefAtual.isEmpty();
        }
        if (!semFechamento)
            executaReimpressao(r);
    }

    if (!semFechamento) {
        Protecao p;
        p([&] { EnviaFilaRemotaOS(ConexaoRequerimento(), ctx); });
    }
    ampulheta.reset();
    // Comes before the outcome boxes, which may stay open for long: Temporario3 is one table for
    // every workstation and should not be held while the clerk reads. A loss of the hold is also
    // told here, ahead of the message that the run stopped.
    Fecha_Tab();
    if (semFechamento) {
        caixa::Beep();
        mensagemImpOS(ComOndeFechamento(u("Data do último fechamento não cadastrado. Verifique..!")));
        return;
    }
    if (ctx.vInterrompido) {
        caixa::Beep();
        mensagemImpOS(u("Processo interrompido...!"));
        if (automatico())
            CmdParar_Click();
        return;
    }
    // The automatic mode is audited and ends without a box, since nobody may be there to close it
    // and the next run would wait behind it.
    if (automatico()) {
        auditaExecucao(u("PROCESSO AUTOMÁTICO, ") + vDescricaoProcesso);
        return;
    }
    caixa::Beep();
    if (ctx.vHaImpressao) {
        auditaExecucao(vDescricaoProcesso);
        // Orders can be handled without any row for the report, when they went to the remote queue
        // alone. The index of the print table tells the two messages apart.
        if (ctx.impressao.vIndice >= 1)
            mensagemImpOS(u("Término da impressão."), caixa::Informacao);
        else
            mensagemImpOS(u("Ordens de serviços enviados com sucesso."), caixa::Informacao);
        return;
    }
    // Explains an empty result for a request number: if the request is scheduled for a moment
    // still ahead, the clerk is told so instead of the general message.
    if (porRequerimento) {
        db::Connection &req = ConexaoRequerimento();
        const QString d = TextoDigitado(MskNum_Requerimento).rightJustified(12, '0');
        if (req.scalar("SELECT 1 FROM " + tabReq(req, "Requerimento") +
                           " WHERE num_requerimento = ? AND data_ref_requerimento = ? AND data_agendamentoOS > ? LIMIT 1",
                       {d.left(6).toInt(), d.right(4) + d.mid(6, 2), QDateTime::currentDateTime()})
                .isValid()) {
            mensagemImpOS(u("Atenção...! O(s) Requerimento(s) selecionado(s) não está(ão) no prazo para a impressão de "
                            "acordo com a data de agendamento da OS. Verifique...!"),
                          caixa::Exclamacao);
            return;
        }
    }
    mensagemImpOS(u("Nenhuma OS à ser impressa...!"), caixa::Informacao);
}

bool FrmOS_Impressao::seguraTemporario3()
{
    // A reprint that turns into a first issue gets here twice in one run. The hold of the first
    // call is still on and is used again, so no other workstation can slip in between.
    if (reservaTemp3_)
        return true;
    // Inside a caller's transaction (the closing window) an embedded database
    // is already locked whole until that caller ends, Temporario3 included;
    // a hold through another connection would only wait for it.
    db::Connection &req = ConexaoRequerimento();
    if (req.transactionDepth() > 0 && req.locksWholeDatabase())
        return true;
    reservaTemp3_ = std::make_unique<db::Reserva>(ConexaoContas());
    perdaAvisada_ = false;
    // A lease lapsed while a box waited: the run and the print check the
    // lock before they write or read Temporario3 (mantemTemporario3).
    reservaTemp3_->aoPerder([this](const QString &motivo) { avisaPerdaTemporario3(motivo); });
    db::Reserva &r = *reservaTemp3_;
    Protecao p;
    const bool ok = p([&] {
        // The hold needs a row to lock. When the first attempt reports no success, the control row
        // is inserted and the hold tried again.
        if (r.segura("CTRL_TEMPORARIO3", "BloqReg = 1"))
            return;
        r.conexao().exec("INSERT INTO CTRL_TEMPORARIO3 (BloqReg) VALUES (1)");
        r.segura("CTRL_TEMPORARIO3", "BloqReg = 1");
    });
    // A failed hold is dropped at once, so that a later run starts afresh and does not take the
    // leftover object for a hold.
    if (!ok)
        reservaTemp3_.reset();
    return ok;
}

// Tells whether Temporario3 is still this run's, re-reading the control row through the connection
// that is about to write. The issue and reprint runs call it through execucao.travaMantida, and
// Imprime_OS calls it before printing; a false result has to stop the writing.
bool FrmOS_Impressao::mantemTemporario3(db::Connection &c)
{
    // Not held: the caller's transaction locks the embedded pair whole.
    if (!reservaTemp3_)
        return true;
    db::Reserva &r = *reservaTemp3_;
    db::Reserva::releParaGravar(c, "CTRL_TEMPORARIO3", "BloqReg = 1", {}, ConexaoContas().ownDb(), &r);
    // A renewal through `c` keeps the lease's row locked until its
    // transaction ends: only in a short one of its own, never in a caller's
    // (the hold's own release would wait for that caller).
    if (c.transactionDepth() == 1)
        r.renovaPor(c);
    return r.ativa();
}

// Copies the window's state into the run's context. The window keeps handling events during the
// run, so the run works from the filter and settings taken here, and a list clicked meanwhile does
// not change it. Needs `execucao` already reset by the dispatcher, as it does not clear the
// earlier run's state by itself.
void FrmOS_Impressao::preparaExecucao()
{
    Estado &e = estado();
    ContextoEmissao &ctx = execucao.ctx;
    ctx.vRefAtual = controle.vRefAtual;
    ctx.OS_divide_natureza = controle.OS_divide_natureza;
    ctx.filtro = filtroListas();
    ctx.impressao = TabelaImpressaoOS{};
    ctx.impressao.nome = vNomeTabelaTemp;
    ctx.impressao.os_form_grande = controle.os_form_grande;
    ctx.impressao.vImprimeGeo = vImprimeGeo;
    ctx.impressao.chkImprimirGeo = vImprimeGeo && chkImprimirGeo->isChecked();
    // The map window has to exist before the run starts, since images are asked of it along the
    // way.
    if (ctx.impressao.chkImprimirGeo && !vvExibirPelvora)
        Abre_TelaPelvora();
    ctx.vUsaSMS = vUsaSMS;
    ctx.vUsaEmail = vUsaEmail;
    ctx.vUsaReqRemoto = vUsaReqRemoto;
    ctx.vImprimirOS_reqRemoto = vImprimirOS_reqRemoto;
    ctx.vReqRemotoNaFila = false;
    execucao.travaMantida = [this](db::Connection &c) { return mantemTemporario3(c); };
    execucao.restringeMunicipio = e.RestringeMunicipio;
    execucao.municipiosOperador = e.MunicipiosOperador;
    // The callback holds a guarded pointer, so it skips a bar that is gone. Processing events
    // keeps the window painted and lets CmdParar be pressed in the middle of a run.
    QPointer<QProgressBar> barra(ProgressBar);
    execucao.progresso = [barra](int feito, int total) {
        if (barra) {
            barra->setMaximum(total);
            barra->setValue(feito);
        }
        QApplication::processEvents();
    };
}

// Called when the issue or reprint has returned. The order matters: messages and errors are shown
// first, even for an interrupted run, and printing follows only if nothing stopped the run and
// there is something to print.
void FrmOS_Impressao::terminaExecucao()
{
    ContextoEmissao &ctx = execucao.ctx;
    // The transaction is over: the messages may wait for the clerk now.
    MostraAvisosEmissao(ctx);
    for (const QString &erro : ctx.impressao.errosMapa)
        caixa::MsgBox(erro);
    if (!ctx.falha.isEmpty()) {
        int resposta = 0, contador = 0;
        Trata_Erro(resposta, contador, ctx.falha);
    }
    if (ctx.vInterrompido || !DeveImprimirOS(execucao))
        return;
    // Can clear the box but never tick it: the run may have given up the map, or the clerk may
    // have unticked it meanwhile. Imprime_OS reads the box afterwards to choose the report model.
    chkImprimirGeo->setChecked(ctx.impressao.chkImprimirGeo && chkImprimirGeo->isChecked());
    Imprime_OS();
}

void FrmOS_Impressao::executaPrimeiraEmissao(bool agendada)
{
    // Temporario3 is one table for every workstation: held from its
    // emptying to the end of the print.
    if (!seguraTemporario3()) {
        execucao.ctx.vInterrompido = true;
        return;
    }
    preparaExecucao();
    if (agendada) {
        const QString d = TextoDigitado(MskDataAgendamentoOS);
        // The box was padded and checked when it lost the focus, so its eight digits split as day,
        // month and year: "05032024" gives 5 March 2024.
        execucao.agendamento = QDate::fromString(d.left(2) + "/" + d.mid(2, 2) + "/" + d.mid(4), "dd/MM/yyyy");
    }
    // False when a request-number reprint led here, although the steps are the same: the flag
    // follows the clerk's option, not the path taken.
    execucao.primeiraEmissao = OptImpressao->isChecked();
    OS_Impressao(ConexaoRequerimento(), execucao);
    terminaExecucao();
}

ResultadoReimpressaoOS FrmOS_Impressao::executaReimpressao(ReimpressaoOS r)
{
    if (!seguraTemporario3()) {
        execucao.ctx.vInterrompido = true;
        // Reported as done, not as a first issue, so that the dispatcher does not go on to issue
        // orders without the hold. The interruption mark tells it what happened.
        return ResultadoReimpressaoOS::Feito;
    }
    preparaExecucao();
    r.perguntaIndeferida = [] {
        return caixa::MsgBox(u("Deseja imprimir a OS indeferida?"), caixa::SimNao, kTituloImpOS) == caixa::Yes;
    };
    const ResultadoReimpressaoOS res = OS_Reimpressao(ConexaoRequerimento(), execucao, r);
    // On PrimeiraVia nothing is shown or printed here: the dispatcher resets the run and starts a
    // first issue, which ends with its own call to terminaExecucao.
    if (res == ResultadoReimpressaoOS::Feito)
        terminaExecucao();
    return res;
}

// Prints the work table, one report job after another. Each early exit sets vInterrompido, which
// is what the dispatcher looks at; terminaExecucao does not use the result. Jobs already sent
// before a failure stay printed.
bool FrmOS_Impressao::Imprime_OS()
{
    Estado &e = estado();
    ContextoEmissao &ctx = execucao.ctx;
    db::Connection &req = ConexaoRequerimento();
    Protecao p;
    if (!p([&] { req.exec("UPDATE " + tabReq(req, vNomeTabelaTemp) + " SET campo04 = ?", {execucao.vCampo04}); })) {
        ctx.vInterrompido = true;
        return false;
    }
    int destino = rpt::Relatorio::Impressora;
    // The report's own number of copies stands unless the output goes to the printer. There the
    // box decides, with at least 1 for an empty or zero value; an automatic run prints one copy.
    int copias = RptPrint.CopiesToPrinter();
    if (automatico()) {
        copias = 1;
        PnlMensagem->setText(u("Imprimindo..."));
    } else {
        destino = Pergunta_DestinoImpressao();
        if (destino < 0) {
            ctx.vInterrompido = true;
            return false;
        }
        if (destino == rpt::Relatorio::Impressora)
            copias = qMax(1, TxtCopias->text().toInt());
    }
    // The box may have waited past the lock's life: Temporario3 may be
    // another workstation's now.
    bool mantida = false;
    if (!p([&] {
            // A short transaction of its own, so that mantemTemporario3 finds a depth of 1 and can
            // renew the lease for the print. Inside a caller's transaction it is nested, and the
            // lease is not renewed through it.
            db::Transaction t(req);
            mantida = mantemTemporario3(req);
            t.commit();
        }) ||
        !mantida) {
        ctx.vInterrompido = true;
        return false;
    }
    ParametrosRelatorioOS par;
    par.pasta = e.DirExe_Requerimento;
    par.tabela = vNomeTabelaTemp;
    par.modelo = ModeloOS{controle.os_form_grande, vImprimeGeo, chkImprimirGeo->isChecked(),
                          LeGrava_ControleTelas(false, e.Sistema_Requerimento, "CONTROLE", 32) == "SIM"};
    par.Tipo_Rota_Leit = controle.Tipo_Rota_Leit;
    par.vOcorrenciaInvertido = vOcorrenciaInvertido;
    par.vOcorrenciaVirada = vOcorrenciaVirada;
    QVector<TrabalhoOS> trabalhos;
    if (!p([&] { trabalhos = TrabalhosImpressaoOS(req, vNomeTabelaTemp, par.modelo); })) {
        ctx.vInterrompido = true;
        return false;
    }
    if (OptImpressao->isChecked()) {
        PnlOS_emitida->setText("OS emitida: " + zeros(execucao.vOSEmitidaInicial, 6) + "-" +
                               zeros(execucao.vOSEmitidaFinal, 6));
        PnlOS_emitida->show();
    }
    if (automatico())
        PnlMensagem->setText(u("Processando..."));
    for (int i = 0; i < trabalhos.size(); ++i) {
        const bool ok = p([&] {
            ConfiguraRelatorioOS(RptPrint, par, trabalhos[i]);
            RptPrint.setCopiesToPrinter(copias);
            RptPrint.setDestination(destino);
            if (!gPdfTesteImpOS.isEmpty()) {
                // One file for each job, so that none overwrites another: with "os.pdf", job 0
                // writes "os.pdf" and job 1 writes "os_1.pdf". The name must end in a
                // four-character extension, which chopped(4) cuts off.
                RptPrint.setDestination(rpt::Relatorio::Arquivo);
                RptPrint.setPrintFileName(i == 0 ? gPdfTesteImpOS
                                                 : gPdfTesteImpOS.chopped(4) + "_" + QString::number(i) + ".pdf");
            }
            Bloqueia_TabelaTemp(14, vNomeTabelaTemp);
            RptPrint.PrintReport();
        });
        if (!ok) {
            ctx.vInterrompido = true;
            return false;
        }
    }
    return true;
}

// Writes one audit row for a finished run, with the time and the process description. Interrupted
// and refused runs do not reach it.
void FrmOS_Impressao::auditaExecucao(const QString &texto)
{
    Grava_Auditoria("0", "313", " ", " ", " ", QDateTime::currentDateTime().toString("dd/MM/yyyy HH:mm:ss"), texto,
                    "0", "N", operadorAuditoria(), estado().NomeExecutavel, kNomeImpressaoOS);
}

// Ticking opens the map window if it is not open yet. Unticking leaves it open, and Form_Unload
// then leaves it alone too, because its closing test asks for the ticked box.
void FrmOS_Impressao::chkImprimirGeo_Click()
{
    if (chkImprimirGeo->isChecked() && !vvExibirPelvora)
        Abre_TelaPelvora();
}

void FrmOS_Impressao::Abre_TelaPelvora()
{
    QCoreApplication::processEvents();
    // Opened and left hidden: the printing only asks it for images.
    if (executaAcaoValores("FrmExibePelvora", {kNomeImpressaoOS, u("Impressão de OS"), "0", "0", "0", "0"}, this))
        vvExibirPelvora = true;
}

// ---- registry ----

void RegistraImpressaoOS()
{
    registraAcao("mnuImpressaoOS", [] { FrmOS_Impressao::Abre(); });
    // The map window's closing clears the flag of the window it served.
    registraAcao(QString("vvExibirPelvora.") + QString(kNomeImpressaoOS).toUpper(), [] {
        if (FrmOS_Impressao *f = FrmOS_Impressao::aberta())
            f->vvExibirPelvora = false;
    });
    // Lets another window print the orders of one request by passing its number. It opens the
    // window, selects the request option, pads the number and starts the run in the same call, so
    // control returns only after the run and its boxes are over. If a run is already on,
    // cmdImprimir_Click returns at once.
    registraAcaoValor(kNomeImpressaoOS, [](const QString &numero) {
        FrmOS_Impressao *f = FrmOS_Impressao::Abre();
        if (!f)
            return;
        f->OptImpressao->setChecked(false);
        f->OptNumRequerimento_Reimpressao->setChecked(true);
        f->MskNum_Requerimento->setText(numero);
        f->ChamaLostMaskNumRequerimento();
        f->cmdImprimir_Click();
    });
}

} // namespace rq
