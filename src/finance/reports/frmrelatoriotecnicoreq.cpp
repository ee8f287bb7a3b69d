/*
 * Builds the form that prints two reports, a technical one and one of attendances, and remembers
 * part of its choices between openings. The constructor creates the widgets and then loads lists,
 * saved options and the name of a work table. A print validates the side picked by the radio
 * buttons, opens the databases for the month, gathers rows into that work table and renders from
 * it. The work functions signal a failure or cancellation through vInterrompido, which the print
 * slot turns into one message. Closing and destruction share one teardown that saves the options
 * and gives the work table back.
 */
#include "finance/reports/frmrelatoriotecnicoreq.h"

#include "finance/reports/atendimentos.h"

#include "common/ampulheta.h"
#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/erros.h"
#include "common/legibilidade.h"
#include "common/relatorio.h"
#include "common/sqltexto.h"
#include "common/trabalho.h"
#include "common/estado/estado.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTime>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace rq::avaliacao {

namespace {
const QString kJanela = "FrmRelatorioTecnicoReq";
const QString kTela = "RelatorioTec";
const QString kDados = "Controle de Dados";
// Fallback hours for loading, printing and saving. Both are eight characters wide, which the
// sixteen-character saved setting depends on.
const QString kHoraInicial = "08:00:00", kHoraFinal = "17:00:00";
// These texts are both shown in CmbexibirPor and compared with its current text, so a changed
// wording must stay the same in both uses.
const QString kPorServico = QString::fromUtf8("POR SERVIÇO"), kPorAtendente = "POR ATENDENTE";

// Refills a combo box, keeping the code of each entry as item data so that reading a choice never
// has to parse the visible text.
void enche(QComboBox *c, const QVector<Entrada> &linhas)
{
    c->clear();
    for (const Entrada &e : linhas)
        c->addItem(e.texto, e.codigo);
    // Qt selects the first item added to an empty combo box. Without this reset that entry would
    // pass for a user's choice in Validatela.
    c->setCurrentIndex(-1);
}

// List version of the above, with the code under Qt::UserRole.
void enche(QListWidget *l, const QVector<Entrada> &linhas)
{
    l->clear();
    for (const Entrada &e : linhas) {
        // Passing the list as parent both appends the item and gives the list ownership of it, so
        // clear() deletes it on the next fill.
        auto *i = new QListWidgetItem(e.texto, l);
        i->setData(Qt::UserRole, e.codigo);
    }
}

bool escolhido(const QComboBox *c) { return c->currentIndex() >= 0; }
// Gives a code only when the box is ticked and an entry is picked. A selection left under an
// unticked box therefore yields nullopt.
std::optional<int> codigo(const QCheckBox *marca, const QComboBox *c)
{
    if (!marca->isChecked() || !escolhido(c))
        return std::nullopt;
    return c->currentData().toInt();
}

// A month box holds "MM/YYYY"; blank when it has no digit.
bool vazia(const QLineEdit *t) { return !t->text().contains(QRegularExpression("[0-9]")); }

// Text inside a formula's quotes.
QString aspas(const QString &s) { return "'" + QString(s).replace('\'', "''") + "'"; }
} // namespace

// Builds both report panels and the common row, wires the signals, and calls carrega last because
// it fills the widgets created here.
FrmRelatorioTecnicoReq::FrmRelatorioTecnicoReq()
{
    setObjectName(kJanela);
    setWindowTitle(QString::fromUtf8(" Relatório de avaliação dos atendimentos"));
    // Closing deletes the form, so each opening starts from a new object and reads the saved
    // options again.
    setAttribute(Qt::WA_DeleteOnClose);
    auto nomeia = [](QWidget *w, const char *nome) { w->setObjectName(nome); };
    auto marca = [&](QWidget *pai, const char *nome, const QString &rotulo) {
        auto *c = new QCheckBox(rotulo, pai);
        nomeia(c, nome);
        return c;
    };
    auto lista = [&](QWidget *pai, const char *nome) {
        auto *c = new QComboBox(pai);
        nomeia(c, nome);
        c->setMinimumContentsLength(30);
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        return c;
    };
    auto caixaTexto = [&](QWidget *pai, const char *nome, int tamanho) {
        auto *t = new QLineEdit(pai);
        nomeia(t, nome);
        t->setMaxLength(tamanho);
        return t;
    };

    // Technical report.
    auto *fraTec = new QGroupBox(this);
    nomeia(fraTec, "FraRelatorioTecnico");
    OptRelatorioTecnico = new QRadioButton(QString::fromUtf8("Relatório técnico"), fraTec);
    nomeia(OptRelatorioTecnico, "OptRelatorioTecnico");
    // The two radio buttons sit in different group boxes, where Qt's automatic exclusion cannot
    // link them. It is turned off here and the clicked handlers below do the pairing.
    OptRelatorioTecnico->setAutoExclusive(false);
    // Month and hour boxes take the digits only; the mask places them.
    auto caixaMascara = [&](QWidget *pai, const char *nome, const char *mascara) {
        auto *t = new QLineEdit(pai);
        nomeia(t, nome);
        t->setInputMask(mascara);
        return t;
    };
    mskData_Ref = caixaMascara(fraTec, "mskData_Ref", "99/9999");
    ChkEquipe = marca(fraTec, "ChkEquipe", "Equipe:");
    CmbEquipe = lista(fraTec, "CmbEquipe");
    ChkMembro = marca(fraTec, "ChkMembro", "Membro:");
    CmbMembro = lista(fraTec, "CmbMembro");
    chkPorLogradouro = marca(fraTec, "chkPorLogradouro", "Logradouro:");
    cmbLogradouro = lista(fraTec, "cmbLogradouro");
    ChkPorBairro = marca(fraTec, "ChkPorBairro", "Bairro:");
    CmbBairro = lista(fraTec, "CmbBairro");
    ChkPorMunicipio = marca(fraTec, "ChkPorMunicipio", QString::fromUtf8("Município:"));
    cmbMunicipio = lista(fraTec, "cmbMunicipio");
    ChkDesmembrarAltCad = marca(fraTec, "ChkDesmembrarAltCad", QString::fromUtf8("Desmembrar alteração cadastral"));
    ChkDesmembrarPedLig = marca(fraTec, "ChkDesmembrarPedLig", QString::fromUtf8("Desmembrar pedido de ligação"));
    ChkExibirTotalReqfinalizados = marca(fraTec, "ChkExibirTotalReqfinalizados",
                                         "Exibir total de requerimentos finalizados/cancelados");
    auto *gt = new QGridLayout(fraTec);
    gt->addWidget(OptRelatorioTecnico, 0, 0, 1, 2);
    gt->addWidget(new QLabel("Data ref.:", fraTec), 1, 0);
    gt->addWidget(mskData_Ref, 1, 1);
    int linha = 2;
    // Spelling out the first pair fixes the element type for the braced ones after it. Box and
    // list share a row because linha advances only on the second call: filters take rows 2 to 6,
    // the options 7 to 9 and the note row 10.
    for (auto [c, l] : {std::pair{ChkEquipe, CmbEquipe}, {ChkMembro, CmbMembro}, {chkPorLogradouro, cmbLogradouro},
                        {ChkPorBairro, CmbBairro}, {ChkPorMunicipio, cmbMunicipio}}) {
        gt->addWidget(c, linha, 0);
        gt->addWidget(l, linha++, 1);
        // The list stays disabled until filtroClicado sees its box ticked.
        l->setEnabled(false);
    }
    for (QCheckBox *c : {ChkDesmembrarAltCad, ChkDesmembrarPedLig, ChkExibirTotalReqfinalizados})
        gt->addWidget(c, linha++, 0, 1, 2);
    auto *obs = new QLabel(QString::fromUtf8("Obs: as informações do relatório técnico serão buscadas na base de "
                                             "fechamento da referência informada."),
                           fraTec);
    obs->setWordWrap(true);
    gt->addWidget(obs, linha, 0, 1, 2);

    // Daily attendance report.
    auto *fraAtend = new QGroupBox(this);
    nomeia(fraAtend, "FraRelDiarioAtend");
    OptRelDiarioAtend = new QRadioButton(QString::fromUtf8("Relatório diário dos atendimentos"), fraAtend);
    nomeia(OptRelDiarioAtend, "OptRelDiarioAtend");
    OptRelDiarioAtend->setAutoExclusive(false);
    mskData_Ref2 = caixaMascara(fraAtend, "mskData_Ref2", "99/9999");
    CmbexibirPor = lista(fraAtend, "CmbexibirPor");
    Chkagrupaorigem = marca(fraAtend, "Chkagrupaorigem", " Agrupar requerimentos por origem");
    ChkHorarioComercial = marca(fraAtend, "ChkHorarioComercial", QString::fromUtf8("Horário comercial:"));
    mskHoraInicial = caixaMascara(fraAtend, "mskHoraInicial", "99:99:99");
    mskHoraFinal = caixaMascara(fraAtend, "mskHoraFinal", "99:99:99");
    chkporAtendente = marca(fraAtend, "chkporAtendente", "Atendente:");
    CmbAtendente = lista(fraAtend, "CmbAtendente");
    LstAtendentes = new QListWidget(fraAtend);
    nomeia(LstAtendentes, "LstAtendentes");
    ChkPorRequerimento = marca(fraAtend, "ChkPorRequerimento", "Tipo de requerimento:");
    LstTipoRequerimento = new QListWidget(fraAtend);
    nomeia(LstTipoRequerimento, "LstTipoRequerimento");
    LstAtendentes->setToolTip(QString::fromUtf8("Atendentes do relatório (escolha um ou mais)"));
    for (QListWidget *l : {LstAtendentes, LstTipoRequerimento}) {
        l->setSelectionMode(QAbstractItemView::MultiSelection);
        l->setMaximumHeight(90);
    }
    ChkPorgrupo = marca(fraAtend, "ChkPorgrupo", QString::fromUtf8("Grupo de relatório:"));
    Cmbgruporeq = lista(fraAtend, "Cmbgruporeq");
    ChkPorGrupoOS = marca(fraAtend, "ChkPorGrupoOS", "Grupo OS:");
    CmbGrupoOS = lista(fraAtend, "CmbGrupoOS");
    ChkPorSubGrupoOS = marca(fraAtend, "ChkPorSubGrupoOS", "Subgrupo de OS:");
    CmbSubGrupoOS = lista(fraAtend, "CmbSubGrupoOS");
    ChkPorOrigemReq = marca(fraAtend, "ChkPorOrigemReq", "Origem:");
    CmbOrigemReq = lista(fraAtend, "CmbOrigemReq");
    ChkPorLogradouro2 = marca(fraAtend, "ChkPorLogradouro2", "Logradouro:");
    CmbLogradouro2 = lista(fraAtend, "CmbLogradouro2");
    ChkPorBairro2 = marca(fraAtend, "ChkPorBairro2", "Bairro:");
    CmbBairro2 = lista(fraAtend, "CmbBairro2");
    chkPorMunicipio2 = marca(fraAtend, "chkPorMunicipio2", QString::fromUtf8("Município:"));
    CmbMunicipio2 = lista(fraAtend, "CmbMunicipio2");
    auto *ga = new QGridLayout(fraAtend);
    ga->addWidget(OptRelDiarioAtend, 0, 0, 1, 2);
    ga->addWidget(new QLabel(QString::fromUtf8("Mês de atendimento:"), fraAtend), 1, 0);
    ga->addWidget(mskData_Ref2, 1, 1);
    ga->addWidget(new QLabel("Exibir por:", fraAtend), 2, 0);
    ga->addWidget(CmbexibirPor, 2, 1);
    ga->addWidget(Chkagrupaorigem, 3, 0, 1, 2);
    auto *horas = new QHBoxLayout;
    horas->addWidget(mskHoraInicial);
    horas->addWidget(new QLabel(QString::fromUtf8("à"), fraAtend));
    horas->addWidget(mskHoraFinal);
    ga->addWidget(ChkHorarioComercial, 4, 0);
    ga->addLayout(horas, 4, 1);
    ga->addWidget(chkporAtendente, 5, 0);
    ga->addWidget(CmbAtendente, 5, 1);
    ga->addWidget(LstAtendentes, 6, 1);
    ga->addWidget(ChkPorRequerimento, 7, 0);
    ga->addWidget(LstTipoRequerimento, 7, 1);
    linha = 8;
    for (auto [c, l] : {std::pair{ChkPorgrupo, Cmbgruporeq}, {ChkPorGrupoOS, CmbGrupoOS},
                        {ChkPorSubGrupoOS, CmbSubGrupoOS}, {ChkPorOrigemReq, CmbOrigemReq},
                        {ChkPorLogradouro2, CmbLogradouro2}, {ChkPorBairro2, CmbBairro2},
                        {chkPorMunicipio2, CmbMunicipio2}}) {
        ga->addWidget(c, linha, 0);
        ga->addWidget(l, linha++, 1);
    }
    // Only the three place lists start disabled on this side; the other attendance lists can be
    // used before their box is ticked.
    for (QComboBox *l : {CmbLogradouro2, CmbBairro2, CmbMunicipio2})
        l->setEnabled(false);

    // Common.
    TxtCopias = caixaTexto(this, "TxtCopias", 3);
    TxtCopias->setText("1");
    SpbCopias_Menos = new QToolButton(this);
    SpbCopias_Menos->setArrowType(Qt::DownArrow);
    SpbCopias_Mais = new QToolButton(this);
    SpbCopias_Mais->setArrowType(Qt::UpArrow);
    nomeia(SpbCopias_Menos, "SpbCopias_0");
    nomeia(SpbCopias_Mais, "SpbCopias_1");
    auto *copias = new QGroupBox(QString::fromUtf8("Cópias"), this);
    nomeia(copias, "PnlCopias");
    auto *hc = new QHBoxLayout(copias);
    hc->addWidget(TxtCopias);
    hc->addWidget(SpbCopias_Menos);
    hc->addWidget(SpbCopias_Mais);
    Pgrusuario = new QProgressBar(this);
    nomeia(Pgrusuario, "Pgrusuario");
    // Hidden while idle. Each run shows the bar and Fecha_Tab hides it again.
    Pgrusuario->setVisible(false);
    cmdimprimir = new QPushButton("I&mprimir", this);
    cmdfinalizar = new QPushButton("Sai&r", this);
    nomeia(cmdimprimir, "cmdimprimir");
    nomeia(cmdfinalizar, "cmdfinalizar");
    for (QPushButton *b : {cmdimprimir, cmdfinalizar})
        b->setAutoDefault(true);
    auto *botoes = new QHBoxLayout;
    botoes->addWidget(copias);
    botoes->addWidget(Pgrusuario, 1);
    botoes->addWidget(cmdimprimir);
    botoes->addWidget(cmdfinalizar);
    auto *frames = new QHBoxLayout;
    frames->addWidget(fraTec, 1, Qt::AlignTop);
    frames->addWidget(fraAtend, 1, Qt::AlignTop);
    auto *corpo = new QVBoxLayout(this);
    corpo->addLayout(frames);
    corpo->addLayout(botoes);

    // With automatic exclusion off, a click on a checked button would uncheck it, so each handler
    // checks its own button again before clearing the other. One report is thus chosen after every
    // click.
    connect(OptRelatorioTecnico, &QRadioButton::clicked, this, [this] {
        OptRelatorioTecnico->setChecked(true);
        OptRelDiarioAtend->setChecked(false);
    });
    connect(OptRelDiarioAtend, &QRadioButton::clicked, this, [this] {
        OptRelDiarioAtend->setChecked(true);
        OptRelatorioTecnico->setChecked(false);
    });
    // clicked is emitted for user action and not for setChecked. The handler can therefore untick
    // other boxes without calling itself again, and the options restored in carrega trigger no
    // clearing.
    for (QCheckBox *c : {ChkEquipe, ChkMembro, chkPorLogradouro, ChkPorBairro, ChkPorMunicipio, ChkPorLogradouro2,
                         ChkPorBairro2, chkPorMunicipio2, chkporAtendente, ChkPorRequerimento, ChkPorOrigemReq,
                         ChkPorgrupo, ChkPorGrupoOS})
        connect(c, &QCheckBox::clicked, this, [this, c](bool marcada) { filtroClicado(c, marcada); });
    // Any click on this box drops the report group filter, whereas the two boxes below drop it
    // only when they become ticked.
    connect(ChkDesmembrarPedLig, &QCheckBox::clicked, this, [this] { ChkPorgrupo->setChecked(false); });
    for (QCheckBox *c : {ChkDesmembrarAltCad, ChkExibirTotalReqfinalizados})
        connect(c, &QCheckBox::clicked, this, [this](bool marcada) {
            if (marcada)
                ChkPorgrupo->setChecked(false);
        });
    // activated fires on a user's pick alone, so setCurrentIndex(0) in carrega does not run this
    // slot.
    connect(CmbexibirPor, &QComboBox::activated, this, &FrmRelatorioTecnicoReq::CmbexibirPor_Click);
    connect(cmdimprimir, &QPushButton::clicked, this, &FrmRelatorioTecnicoReq::cmdimprimir_Click);
    connect(cmdfinalizar, &QPushButton::clicked, this, &FrmRelatorioTecnicoReq::cmdfinalizar_Click);
    connect(SpbCopias_Menos, &QToolButton::clicked, this, &FrmRelatorioTecnicoReq::SpbCopias_DownClick);
    connect(SpbCopias_Mais, &QToolButton::clicked, this, &FrmRelatorioTecnicoReq::SpbCopias_UpClick);
    // The month boxes are watched through eventFilter because QLineEdit has no signal that carries
    // the reason for losing focus.
    for (QLineEdit *t : {mskData_Ref, mskData_Ref2})
        t->installEventFilter(this);
    avisaQuandoVazia(LstAtendentes, QString::fromUtf8("Nenhum atendente na auditoria"));
    avisaQuandoVazia(LstTipoRequerimento,
                     QString::fromUtf8("Nenhum tipo ativo (Cadastros > Tipo de requerimento)"));

    OptRelatorioTecnico->setChecked(true);
    carrega();
}

// Covers a form destroyed without a close event. The child widgets are still alive here, since the
// QWidget base deletes them after this body, so their values can still be read.
FrmRelatorioTecnicoReq::~FrmRelatorioTecnicoReq() { descarrega(); }

// Loads the starting state in separate steps, each under its own protected call whose result is
// not checked. A failing step leaves its part unfilled while the later steps are still tried and
// the form still opens.
void FrmRelatorioTecnicoReq::carrega()
{
    Estado &e = estado();
    db::Connection &contas = *e.Conexao_Contas, &req = *e.Conexao_Requerimento;
    const bool cab = e.OperadorCAB != 0;
    Protecao p;
    Inicio ini;
    p([&] { ini = LeInicio(contas, req, e.NomeBancodeDados_Requerimento, e.NomePadrao_Requerimento); });
    // A missing closing date is reported, but loading goes on with the values LeInicio gave.
    if (ini.semFechamento) {
        caixa::Beep();
        caixa::MsgBox(QString::fromUtf8("Data do último fechamento não cadastrado. Verifique..!"), caixa::Critico,
                      kDados);
    }
    vRefAtual = ini.refAtual;
    vDataImplantacao = ini.implantacao;
    mskData_Ref->setText(ini.mes);
    mskData_Ref2->setText(ini.mes);
    // The name of the work table is kept for the life of the form. Both reports fill and read that
    // table, and descarrega hands the name back.
    p([&] { vTabelaTemp = Trata_TabelaTemp(false, true, ""); });
    // These fills share one protected call, so an error in one query also leaves the lists after
    // it unfilled.
    p([&] {
        enche(CmbEquipe, Equipes(req));
        enche(CmbMembro, Membros(req));
        // Streets, districts and cities are read once and copied into the list of each panel,
        // which saves a second query for the same rows.
        const QVector<Entrada> ruas = Logradouros(contas), bairros = Bairros(contas), cidades = Municipios(contas);
        for (QComboBox *c : {cmbLogradouro, CmbLogradouro2})
            enche(c, ruas);
        for (QComboBox *c : {CmbBairro, CmbBairro2})
            enche(c, bairros);
        for (QComboBox *c : {cmbMunicipio, CmbMunicipio2})
            enche(c, cidades);
        enche(CmbGrupoOS, GruposOS(req, cab));
        enche(CmbSubGrupoOS, SubgruposOS(req));
        enche(CmbOrigemReq, OrigensReq());
        enche(LstTipoRequerimento, TiposRequerimento(req, cab));
        enche(Cmbgruporeq, GruposRelatorio(req));
        const QVector<Entrada> atendentes = Atendentes(contas);
        enche(CmbAtendente, atendentes);
        enche(LstAtendentes, atendentes);
    });
    CmbexibirPor->addItems({kPorServico, kPorAtendente, "POR MEMBRO/EQUIPE", "POR EQUIPE"});
    CmbexibirPor->setCurrentIndex(0);

    p([&] {
        ChkDesmembrarAltCad->setChecked(LeGrava_ControleTelas(false, estado().Sistema_Requerimento, kTela, 1) == "S");
        ChkDesmembrarPedLig->setChecked(LeGrava_ControleTelas(false, estado().Sistema_Requerimento, kTela, 2) == "S");
        ChkExibirTotalReqfinalizados->setChecked(LeGrava_ControleTelas(false, estado().Sistema_Requerimento, kTela, 3) ==
                                                 "S");
        // Setting 4 holds both hours joined without a separator, for example "08:00:0017:00:00":
        // the first eight characters are the start and the last eight the end. A blank setting
        // means it has no saved hours, so the defaults apply.
        const QString horas = LeGrava_ControleTelas(false, estado().Sistema_Requerimento, kTela, 4);
        mskHoraInicial->setText(horas.trimmed().isEmpty() ? kHoraInicial : horas.left(8));
        mskHoraFinal->setText(horas.trimmed().isEmpty() ? kHoraFinal : horas.right(8));
    });
    // A CAB operator is tied to the first work-order group whose text starts with "90". Box and
    // list are then disabled, and filtroClicado leaves the box ticked when another filter is
    // chosen.
    if (cab) {
        for (int i = 0; i < CmbGrupoOS->count(); ++i)
            if (CmbGrupoOS->itemText(i).startsWith("90")) {
                CmbGrupoOS->setCurrentIndex(i);
                break;
            }
        ChkPorGrupoOS->setChecked(true);
        ChkPorGrupoOS->setEnabled(false);
        CmbGrupoOS->setEnabled(false);
    }
    p([&] { vOperacoesExtras = OperacoesExtras(); });
    if (cab)
        setWindowTitle(windowTitle().trimmed() + " (CAB)");
}

// Applies the dependencies between filters after a user's click. The place filters are handled
// first, for ticking and unticking alike; the exclusion among attendance filters runs only on
// ticking.
void FrmRelatorioTecnicoReq::filtroClicado(QCheckBox *c, bool marcada)
{
    const bool cab = estado().OperadorCAB != 0;
    const auto limpa = [](std::initializer_list<QCheckBox *> caixas) {
        for (QCheckBox *x : caixas)
            x->setChecked(false);
    };
    // Place filters of one panel exclude each other, so ticking one unticks the others. The box's
    // own list loses its selection on either change and is enabled only while ticked, which makes
    // the user pick again after each tick.
    const auto lugar = [&](QComboBox *lista, std::initializer_list<QCheckBox *> outras) {
        if (marcada)
            limpa(outras);
        lista->setCurrentIndex(-1);
        lista->setEnabled(marcada);
    };
    // Team and member pass no rivals, so they can be combined with each other and with one place
    // filter.
    if (c == ChkEquipe)
        lugar(CmbEquipe, {});
    else if (c == ChkMembro)
        lugar(CmbMembro, {});
    else if (c == chkPorLogradouro)
        lugar(cmbLogradouro, {ChkPorBairro, ChkPorMunicipio});
    else if (c == ChkPorBairro)
        lugar(CmbBairro, {chkPorLogradouro, ChkPorMunicipio});
    else if (c == ChkPorMunicipio)
        lugar(cmbMunicipio, {chkPorLogradouro, ChkPorBairro});
    else if (c == ChkPorLogradouro2)
        lugar(CmbLogradouro2, {ChkPorBairro2, chkPorMunicipio2});
    else if (c == ChkPorBairro2)
        lugar(CmbBairro2, {ChkPorLogradouro2, chkPorMunicipio2});
    else if (c == chkPorMunicipio2)
        lugar(CmbMunicipio2, {ChkPorLogradouro2, ChkPorBairro2});
    if (!marcada)
        return;
    // The attendance filters that exclude one another; a CAB operator's
    // work-order group stays.
    const QVector<QCheckBox *> exclusivos{chkporAtendente, ChkPorRequerimento, ChkPorOrigemReq, ChkPorgrupo,
                                          ChkPorGrupoOS};
    // Boxes outside this set, such as the place filters, stop here and leave the attendance
    // filters as they are.
    if (!exclusivos.contains(c))
        return;
    // Ticking the origin filter, for example, unticks attendant, type, report group and work-order
    // group, though the last survives for a CAB operator.
    for (QCheckBox *x : exclusivos)
        if (x != c && !(x == ChkPorGrupoOS && cab))
            x->setChecked(false);
}

// Adjusts the options to the chosen view. Grouping by origin is open only to the view by service.
void FrmRelatorioTecnicoReq::CmbexibirPor_Click()
{
    const QString t = CmbexibirPor->currentText();
    if (t == kPorServico) {
        Chkagrupaorigem->setEnabled(true);
        ChkHorarioComercial->setChecked(true);
    } else if (t == kPorAtendente) {
        // Unticked before it is disabled, because the print reads isChecked() without looking at
        // the enabled state.
        Chkagrupaorigem->setChecked(false);
        Chkagrupaorigem->setEnabled(false);
        ChkHorarioComercial->setChecked(true);
    } else if (t == "POR MEMBRO/EQUIPE" || t == "POR EQUIPE") {
        Chkagrupaorigem->setChecked(false);
        Chkagrupaorigem->setEnabled(false);
        ChkHorarioComercial->setChecked(false);
    }
}

// Text that is not a number converts to 0, so one click up from a blank box gives 1.
void FrmRelatorioTecnicoReq::SpbCopias_UpClick() { TxtCopias->setText(QString::number(TxtCopias->text().toInt() + 1)); }

// Stops at 1; a blank box counts as 0 and stays unchanged.
void FrmRelatorioTecnicoReq::SpbCopias_DownClick()
{
    if (TxtCopias->text().toInt() > 1)
        TxtCopias->setText(QString::number(TxtCopias->text().toInt() - 1));
}

// Checks a month when its box loses focus. A blank box is accepted here, since Validatela asks for
// the month when printing.
void FrmRelatorioTecnicoReq::mskData_LostFocus(QLineEdit *t)
{
    if (vazia(t))
        return;
    // A first day is put in front so that the month can be tested as a date: "02/2024" becomes
    // "01/02/2024" and passes, while "13/2024" becomes "01/13/2024" and fails.
    if (QDate::fromString("01/" + t->text().trimmed(), "dd/MM/yyyy").isValid())
        return;
    const bool segundo = t == mskData_Ref2;
    if (segundo)
        caixa::Beep();
    caixa::MsgBox(QString::fromUtf8("Data inválida...!"), caixa::Critico,
                  segundo ? QString("Controle de dados") : kDados);
    // Clearing comes before the focus returns, so leaving the box again untouched counts as blank
    // and does not repeat the message.
    t->clear();
    t->setFocus();
}

// Checks only the panel of the chosen report and stops at the first problem, so the user sees one
// message at a time. It changes no choice; at most it moves the focus.
bool FrmRelatorioTecnicoReq::Validatela()
{
    // Returns false so that a caller can refuse and leave in one statement. Focus is skipped for a
    // disabled widget, such as the locked work-order group of a CAB operator.
    const auto recusa = [](const char *texto, QWidget *foco, const QString &titulo = kDados) {
        caixa::MsgBox(QString::fromUtf8(texto), caixa::Critico, titulo);
        if (foco && foco->isEnabled())
            foco->setFocus();
        return false;
    };
    // A ticked filter box needs an entry of its list, in this order.
    struct Exige {
        QCheckBox *marca;
        QComboBox *lista;
        const char *texto;
    };
    // Goes through the entries in the order written and refuses at the first ticked box whose list
    // has no selection; unticked boxes are passed over.
    const auto primeiraFalta = [&](std::initializer_list<Exige> exigencias) {
        for (const Exige &x : exigencias)
            if (x.marca->isChecked() && !escolhido(x.lista))
                return recusa(x.texto, x.lista);
        return true;
    };
    // This branch returns in every case, so choices left on the attendance panel cannot block a
    // technical report.
    if (OptRelatorioTecnico->isChecked()) {
        if (vazia(mskData_Ref))
            return recusa("Informe a data de referência.", nullptr);
        return primeiraFalta({{ChkEquipe, CmbEquipe, "Equipe não informada...!"},
                              {ChkMembro, CmbMembro, "Membro da equipe não informado...!"},
                              {chkPorLogradouro, cmbLogradouro, "Logradouro não informado. Verifique...!"},
                              {ChkPorBairro, CmbBairro, "Bairro não informado. Verifique...!"},
                              {ChkPorMunicipio, cmbMunicipio, "Município não informado. Verifique...!"}});
    }
    if (vazia(mskData_Ref2))
        return recusa("Informe a data de referência.", nullptr);
    if (!primeiraFalta({{ChkPorgrupo, Cmbgruporeq, "Selecione uma opção para Grupo de Requerimento.."},
                        {ChkPorGrupoOS, CmbGrupoOS, "Selecione uma opção para grupo de OS.."},
                        {ChkPorSubGrupoOS, CmbSubGrupoOS, "Selecione uma opção para subgrupo de OS.."},
                        {ChkPorOrigemReq, CmbOrigemReq, "Selecione a origem."},
                        {ChkPorLogradouro2, CmbLogradouro2, "Logradouro não informado. Verifique...!"},
                        {ChkPorBairro2, CmbBairro2, "Bairro não informado. Verifique...!"},
                        {chkPorMunicipio2, CmbMunicipio2, "Município não informado. Verifique...!"}}))
        return false;
    if (ChkPorRequerimento->isChecked() && LstTipoRequerimento->selectedItems().isEmpty())
        return recusa("Selecione uma opção..", LstTipoRequerimento);
    // The hours are checked only for the view by attendant. In the other views an unreadable hour
    // is replaced by its default when the run builds its filters.
    if (CmbexibirPor->currentText() == kPorAtendente) {
        const QString ini = mskHoraInicial->text().trimmed(), fim = mskHoraFinal->text().trimmed();
        // The mask drops unfilled places from text(), so a complete hour has exactly eight
        // characters; "08:00:0" has seven and is refused.
        if (ini.size() < 8 || fim.size() < 8)
            return recusa("Horário comercial inválido. Verifique...!", mskHoraInicial, "Controle de dados");
        if (!QTime::fromString(ini, "HH:mm:ss").isValid() || !QTime::fromString(fim, "HH:mm:ss").isValid())
            return recusa("Horário comercial inválido. Verifique...!", nullptr, "Controle de dados");
    }
    return true;
}

// Runs one print from validation to cleanup. The databases must be open before either Prepara
// method runs, because both dereference the connections in bases.
void FrmRelatorioTecnicoReq::cmdimprimir_Click()
{
    // Emptied before validation, so after a refused print the list does not still show the reports
    // of the previous one.
    impressos_.clear();
    if (!Validatela())
        return;
    const bool tecnico = OptRelatorioTecnico->isChecked();
    const QString mes = (tecnico ? mskData_Ref : mskData_Ref2)->text().trimmed();
    // Stays false if the protected call fails before assigning it, so an error and a refusal to
    // open end the print the same way.
    bool aberto = false;
    Protecao p;
    p([&] { aberto = relatorio::Abre_BasesRelatorio(tecnico, mes, vRefAtual, bases); });
    if (!aberto)
        return;
    {
        // The block ends this object's life before the interruption message below is shown.
        Ampulheta ampulheta;
        RptPrint.Reset();
        if (tecnico)
            Prepara_Relatorio_Tecnico();
        else
            Prepara_Relatorio_Atendimentos();
    }
    // Each Prepara method resets the flag at its start, so it speaks for this run only. An empty
    // result leaves it false and gets its own message instead.
    if (vInterrompido) {
        caixa::MsgBox("Processo interrompido!", caixa::Informacao, "Controle de dados");
        Pgrusuario->setValue(0);
    }
    Fecha_Tab();
}

void FrmRelatorioTecnicoReq::Fecha_Tab()
{
    // The runs hold no cursor between prints: what they read is in memory.
    Pgrusuario->setVisible(false);
}

// Gathers the technical rows once, then prints two reports from the same work table: the gerencial
// listing and its chart.
void FrmRelatorioTecnicoReq::Prepara_Relatorio_Tecnico()
{
    vInterrompido = false;
    Pgrusuario->setVisible(true);
    // An equal minimum and maximum makes the bar show a busy state, used here because no count is
    // known yet.
    Pgrusuario->setRange(0, 0);
    // Lets the bar paint before the long work. User input is held back, so a second click on print
    // cannot start a run inside this one.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const Estado &e = estado();
    const QString mes = mskData_Ref->text().trimmed();

    FiltroTecnico f;
    // Each code stays empty unless its box is ticked and an entry picked, while the texts are
    // copied in either case.
    f.equipe = codigo(ChkEquipe, CmbEquipe);
    f.textoEquipe = CmbEquipe->currentText();
    f.membro = codigo(ChkMembro, CmbMembro);
    f.textoMembro = CmbMembro->currentText();
    f.logradouro = codigo(chkPorLogradouro, cmbLogradouro);
    f.textoLogradouro = cmbLogradouro->currentText();
    f.bairro = codigo(ChkPorBairro, CmbBairro);
    f.textoBairro = CmbBairro->currentText();
    f.municipio = codigo(ChkPorMunicipio, cmbMunicipio);
    f.textoMunicipio = cmbMunicipio->currentText();
    const Condicoes c = CondicoesTecnico(*bases.req, e.NomePadrao_Contas, f);
    tecnico::Opcoes o;
    // Turns the month around to year first: "03/2024" gives "2024" + "03", or "202403". The cut by
    // position relies on a full MM/YYYY text.
    o.mesChave = mes.right(4) + mes.left(2);
    o.desmembrarAltCad = ChkDesmembrarAltCad->isChecked();
    o.desmembrarPedLig = ChkDesmembrarPedLig->isChecked();
    o.exibirFinalizados = ChkExibirTotalReqfinalizados->isChecked();
    o.condicoes = c.sql;
    o.binds = c.binds;

    Protecao p;
    Trabalho t;
    if (!p([&] { t = PreparaTrabalho(*bases.req, *e.Conexao_Requerimento, vTabelaTemp, o); })) {
        vInterrompido = true;
        return;
    }
    Pgrusuario->setRange(0, 1);
    Pgrusuario->setValue(1);
    // One count too large for the report stops the whole run before a destination is asked, and
    // the message names the row concerned.
    if (!t.excedente.isEmpty()) {
        caixa::MsgBox(QString::fromUtf8("A contagem da linha \"%1\" passa de 32767 e não cabe no relatório.")
                          .arg(t.excedente.trimmed()),
                      caixa::Critico, kDados);
        vInterrompido = true;
        return;
    }
    // Nothing to print is not an interruption: the flag stays false, so the caller adds no second
    // message.
    if (t.vazio) {
        caixa::MsgBox(QString::fromUtf8("Nenhum registro à ser impresso...!"), caixa::Informacao, kDados);
        Pgrusuario->setVisible(false);
        return;
    }
    // Asked once, after the rows are known to exist, and used for both reports. A negative answer
    // is a cancellation.
    const int destino = Pergunta_DestinoImpressao();
    if (destino < 0) {
        vInterrompido = true;
        return;
    }
    // The description of the filters is appended only when there is one. Without it, March 2024
    // gives vdata_ref = 'Data ref.: 03/2024'. aspas doubles any quote inside a name so that it
    // cannot end the formula's text early.
    const QString formulaMes = "vdata_ref = " + aspas("Data ref.: " + mes + (c.descricao.isEmpty() ? QString()
                                                                                                 : " - " + c.descricao));
    const QString trabalho = Monta_NomeTabela(e.NomeBancodeDados_Requerimento, vTabelaTemp);
    const auto imprime = [&](const QString &modelo) {
        RptPrint.setReportFileName(e.DirExe_Requerimento + "/" + modelo);
        Conecta_Relatorio(RptPrint);
        imprimePara(destino);
    };
    // Both reports share one protected call. If the second fails, the first has already been
    // printed, the run counts as interrupted and the audit entry is skipped.
    const bool ok = p([&] {
        RptPrint.Reset();
        RptPrint.setFormula(0, formulaMes);
        RptPrint.setFormula(1, "ImplantSistema = " +
                                   aspas("(Obs.: Sistema implantado em " +
                                         vDataImplantacao.date().toString("dd/MM/yyyy") + ")"));
        RptPrint.setFormula(2, QString::fromUtf8("ExibirTotalReqExistentes = ") +
                                   (o.exibirFinalizados ? QString("'SIM'") : QString::fromUtf8("'NÃO'")));
        RptPrint.setDataFile(0, trabalho);
        RptPrint.setDataFile(1, "");
        Define_SubRelatorioImpressao(RptPrint, "Cabec");
        imprime("RelatGerencial_TecnicoReq.rpt");

        // The chart report starts from a Reset and takes its data files in the opposite order:
        // controleimpressao is 0 and the work table is 1.
        RptPrint.Reset();
        RptPrint.setDataFile(0, Monta_NomeTabela(e.NomeBancodeDados_Contas, "controleimpressao"));
        RptPrint.setDataFile(1, trabalho);
        RptPrint.setFormula(0, formulaMes);
        RptPrint.setFormula(3, QString::fromUtf8("vdescricao = 'Alteração Cadastral'"));
        RptPrint.setFormula(4, QString::fromUtf8("vdescricao1 ='OS á Revelia'"));
        RptPrint.setFormula(5, QString::fromUtf8("vdescricao2 ='Pedido de Ligação'"));
        RptPrint.setFormula(6, "vdescricao3 ='Requerimentos Diversos'");
        imprime("RelatGerencial_TecnicoReqGraf.rpt");
    });
    if (!ok) {
        vInterrompido = true;
        return;
    }
    Grava_Auditoria("0", "321", " ", " ", " ", QDateTime::currentDateTime().toString("dd/MM/yyyy HH:mm:ss"), " ",
                    "0", "N", operadorAuditoria(), e.NomeExecutavel, kJanela);
    caixa::MsgBox(QString::fromUtf8("Final da impressão."), caixa::Informacao, kDados);
    Pgrusuario->setVisible(false);
}

// Gathers the attendances into memory, stores them in the work table and prints from there. The
// view by attendant prints a second report with the averages.
void FrmRelatorioTecnicoReq::Prepara_Relatorio_Atendimentos()
{
    vInterrompido = false;
    Pgrusuario->setVisible(true);
    Pgrusuario->setRange(0, 0);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const Estado &e = estado();
    // This check sits here and not in Validatela. It returns with the flag false, so the user sees
    // only this message.
    if (chkporAtendente->isChecked() && LstAtendentes->selectedItems().isEmpty()) {
        caixa::MsgBox(QString::fromUtf8("Atendente não informado. Verifique...!"), caixa::Informacao,
                      "Controle de dados");
        CmbAtendente->setFocus();
        Pgrusuario->setVisible(false);
        return;
    }
    atendimentos::Filtros f;
    const QString mes = mskData_Ref2->text().trimmed();
    // The month is carried as its first day, so "03/2024" becomes 1 March 2024.
    f.mes = QDate::fromString("01/" + mes, "dd/MM/yyyy");
    f.modo = atendimentos::ModoDe(CmbexibirPor->currentText());
    f.agrupaOrigem = Chkagrupaorigem->isChecked();
    f.inicio = QTime::fromString(mskHoraInicial->text().trimmed(), "HH:mm:ss");
    f.fim = QTime::fromString(mskHoraFinal->text().trimmed(), "HH:mm:ss");
    // Needed for the views whose hours Validatela does not check: a blank or unreadable hour
    // becomes 08:00:00 here and 17:00:00 below.
    if (!f.inicio.isValid())
        f.inicio = QTime::fromString(kHoraInicial, "HH:mm:ss");
    if (!f.fim.isValid())
        f.fim = QTime::fromString(kHoraFinal, "HH:mm:ss");
    if (ChkPorRequerimento->isChecked())
        for (const QListWidgetItem *i : LstTipoRequerimento->selectedItems()) {
            f.tipos << i->data(Qt::UserRole).toInt();
            f.textosTipos << i->text().trimmed();
        }
    // Copies code and text only for a ticked box with a selection; otherwise both keep their
    // initial state. The text pointer may be null, as for the origin, whose text is not taken.
    const auto escolha = [](const QCheckBox *c, const QComboBox *l, std::optional<int> &cod, QString *texto) {
        if (!c->isChecked() || l->currentIndex() < 0)
            return;
        cod = l->currentData().toInt();
        if (texto)
            *texto = l->currentText();
    };
    escolha(ChkPorgrupo, Cmbgruporeq, f.grupoReq, &f.textoGrupoReq);
    escolha(ChkPorGrupoOS, CmbGrupoOS, f.grupoOS, &f.textoGrupoOS);
    escolha(ChkPorSubGrupoOS, CmbSubGrupoOS, f.subgrupoOS, &f.textoSubgrupoOS);
    escolha(ChkPorOrigemReq, CmbOrigemReq, f.origem, nullptr);
    escolha(ChkPorLogradouro2, CmbLogradouro2, f.logradouro, &f.textoLogradouro);
    escolha(ChkPorBairro2, CmbBairro2, f.bairro, &f.textoBairro);
    escolha(chkPorMunicipio2, CmbMunicipio2, f.municipio, &f.textoMunicipio);
    f.porAtendente = chkporAtendente->isChecked();
    // Attendant codes are taken as text, unlike the integer codes of the other filters.
    if (f.porAtendente)
        for (const QListWidgetItem *i : LstAtendentes->selectedItems())
            f.atendentes << i->data(Qt::UserRole).toString();
    f.operacoesExtras = atendimentos::OperacoesExtras(vOperacoesExtras);
    f.contasOficial = e.NomePadrao_Contas;

    Protecao p;
    atendimentos::Relatorio r;
    // The bar follows each pass's rows and the attendants; the window keeps
    // repainting.
    const auto avanca = [this](int feitos, int total) {
        // The range is changed only when a new pass brings another total, and before the value is
        // set, because QProgressBar ignores a value outside its range.
        if (Pgrusuario->maximum() != total)
            Pgrusuario->setRange(0, total);
        Pgrusuario->setValue(feitos);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    // Prepara returns its result in r, which lets the checks for overflow and for no rows end the
    // run before Grava is called.
    if (!p([&] { r = atendimentos::Prepara(*bases.req, *bases.contas2, *e.Conexao_Contas, f, avanca); })) {
        vInterrompido = true;
        return;
    }
    if (!r.excedente.isEmpty()) {
        caixa::MsgBox(r.excedente, caixa::Critico, kDados);
        vInterrompido = true;
        return;
    }
    if (r.vazio) {
        caixa::Beep();
        caixa::MsgBox("Nenhum registro encontrado...!", caixa::Critico, kDados);
        Pgrusuario->setVisible(false);
        return;
    }
    // The rows must be stored before any printing, since the reports read the work table and not
    // r.
    if (!p([&] { atendimentos::Grava(*e.Conexao_Requerimento, vTabelaTemp, r); })) {
        vInterrompido = true;
        return;
    }
    const int destino = Pergunta_DestinoImpressao();
    if (destino < 0) {
        vInterrompido = true;
        return;
    }
    const QString trabalho = Monta_NomeTabela(e.NomeBancodeDados_Requerimento, vTabelaTemp);
    const QString controle = Monta_NomeTabela(e.NomeBancodeDados_Contas, "controleimpressao");
    // Sets up one subreport inside the report being prepared. The name is set first and set back
    // last, so that later calls on RptPrint are not aimed at this subreport; the slots 0 to 6 are
    // overwritten so that none keeps an earlier formula.
    const auto sub = [&](const QString &nome, const QString &dados1, const QString &selecao = {}) {
        RptPrint.setSubreportToChange(nome);
        for (int i = 0; i < 7; ++i)
            RptPrint.setFormula(i, "");
        RptPrint.setDataFile(0, trabalho);
        RptPrint.setDataFile(1, dados1);
        if (!selecao.isEmpty())
            RptPrint.setSelectionFormula(selecao);
        Conecta_Relatorio(RptPrint);
        RptPrint.setSubreportToChange("");
    };
    const auto imprime = [&] { imprimePara(destino); };
    const bool ok = p([&] {
        RptPrint.Reset();
        // The view by service has its own model and row selection. The other views share one
        // model, which receives the chosen view's name as its heading.
        if (f.modo == atendimentos::Modo::Servico) {
            RptPrint.setReportFileName(e.DirExe_Requerimento + "/RelatGerencial_AtendPorServ.rpt");
            RptPrint.setSelectionFormula("({temporarioreq2.valor08} = 0 or {temporarioreq2.valor08} = 1)");
            RptPrint.setFormula(0, "");
        } else {
            RptPrint.setReportFileName(e.DirExe_Requerimento + "/RelatGerencial_AtendPorOp.rpt");
            RptPrint.setFormula(0, "vCabec = " + aspas(CmbexibirPor->currentText()));
        }
        RptPrint.setDataFile(0, trabalho);
        RptPrint.setDataFile(1, controle);
        for (int i = 1; i < 7; ++i)
            RptPrint.setFormula(i, "");
        Conecta_Relatorio(RptPrint);
        Define_SubRelatorioImpressao(RptPrint, "Cabec");
        if (f.modo == atendimentos::Modo::Servico) {
            // The 30 groups of highest total, in the order of the table.
            QVector<int> ordem(r.grupos.size());
            // Sorting positions instead of groups leaves r.grupos untouched, and the position is
            // what identifies a group in the table. The sort is stable, so equal totals keep table
            // order: totals 5, 9, 9 give positions 1, 2, 0.
            for (int i = 0; i < ordem.size(); ++i)
                ordem[i] = i;
            std::stable_sort(ordem.begin(), ordem.end(),
                             [&](int a, int b) { return r.grupos[a].total > r.grupos[b].total; });
            QStringList indices;
            // The key is the position plus one, padded with zeros to seven digits, so position 0
            // is '0000001' and position 11 is '0000012'. With fewer than 30 groups all of them are
            // listed.
            for (int i = 0; i < ordem.size() && i < 30; ++i)
                indices << "{temporarioreq2.indice} = '" + QString::number(ordem[i] + 1).rightJustified(7, '0') + "'";
            sub("GraficoMaioresAtendimentos", "",
                "(" + indices.join(" or ") + ") and {temporarioreq2.valor08} = 0");
            sub("GraficoMensal", "");
        } else
            sub("relatoriotecnicousuariopergrafico", controle);
        imprime();
        // This return leaves only the lambda, so the protected call still succeeds and the final
        // message is shown.
        if (f.modo != atendimentos::Modo::Atendente)
            return;
        // The averages report starts from a Reset. Its two general texts come from r, not from the
        // work table.
        RptPrint.Reset();
        RptPrint.setReportFileName(e.DirExe_Requerimento + "/RelatGerencial_TecnicoMediaAtend.rpt");
        for (int i = 0; i < 7; ++i)
            RptPrint.setFormula(i, "");
        RptPrint.setFormula(2, "vGeral1 = " + aspas(r.geral1));
        RptPrint.setFormula(3, "vGeral2 = " + aspas(r.geral2));
        RptPrint.setDataFile(0, trabalho);
        RptPrint.setDataFile(1, controle);
        Conecta_Relatorio(RptPrint);
        Define_SubRelatorioImpressao(RptPrint, "Cabec");
        sub("RelatGerencialTecnicoMediaAtend", "");
        imprime();
    });
    if (!ok) {
        vInterrompido = true;
        return;
    }
    caixa::Beep();
    caixa::MsgBox(QString::fromUtf8("Término da impressão."), caixa::Informacao, kDados);
    Pgrusuario->setVisible(false);
}

// Common last step of the reports: the caller must have set model, data files and formulas on
// RptPrint beforehand.
void FrmRelatorioTecnicoReq::imprimePara(int destino)
{
    RptPrint.setDestination(destino);
    // Copies matter only on the printer. A blank, zero or unreadable number converts to 0 or less
    // and is raised to 1.
    if (destino == rpt::Relatorio::Impressora)
        RptPrint.setCopiesToPrinter(qMax(1, TxtCopias->text().toInt()));
    RptPrint.PrintReport();
    // Taken right after printing, because the next report replaces the last document.
    impressos_ << RptPrint.ultimoDocumento().texto();
}

// Inside an MDI area the surrounding subwindow is closed, which takes the form with it; otherwise
// the form is its own window. Either way closeEvent runs the teardown.
void FrmRelatorioTecnicoReq::cmdfinalizar_Click()
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

// Teardown shared by closeEvent and the destructor. It saves the options, gives back the work
// table and lets go of the databases opened for printing.
void FrmRelatorioTecnicoReq::descarrega()
{
    // A normal close reaches this method twice, first from closeEvent and then from the
    // destructor. The flag is set before any work, so the second call does nothing.
    if (descarregada_)
        return;
    descarregada_ = true;
    caixa::Beep();
    Fecha_Tab();
    const auto sn = [](const QCheckBox *c) { return c->isChecked() ? QString("S") : QString("N"); };
    // Produces exactly eight characters per hour, the width carrega cuts by. A blank box gives the
    // default, and an unreadable hour is kept but cut or padded: seven characters gain one
    // trailing space.
    const auto hora = [](const QLineEdit *t, const QString &padrao) {
        const QString h = t->text().trimmed();
        if (vazia(t))
            return padrao;
        const QTime tm = QTime::fromString(h, "HH:mm:ss");
        return tm.isValid() ? tm.toString("HH:mm:ss") : h.left(8).leftJustified(8, ' ');
    };
    Protecao p;
    // The keys 1 to 4 and the "S" marks must match those read in carrega. A failure here does not
    // keep the rest of the teardown from running.
    p([&] {
        LeGrava_ControleTelas(true, estado().Sistema_Requerimento, kTela, 1, sn(ChkDesmembrarAltCad));
        LeGrava_ControleTelas(true, estado().Sistema_Requerimento, kTela, 2, sn(ChkDesmembrarPedLig));
        LeGrava_ControleTelas(true, estado().Sistema_Requerimento, kTela, 3, sn(ChkExibirTotalReqfinalizados));
        LeGrava_ControleTelas(true, estado().Sistema_Requerimento, kTela, 4,
                              hora(mskHoraInicial, kHoraInicial) + hora(mskHoraFinal, kHoraFinal));
    });
    // An empty name means carrega obtained no work table, so there is nothing to give back.
    if (!vTabelaTemp.isEmpty())
        Trata_TabelaTemp(false, false, vTabelaTemp);
    bases = relatorio::Bases{};
}

// Turns a real loss of focus on a month box into the date check. After teardown the check is off,
// so a closing form raises no message about its date.
bool FrmRelatorioTecnicoReq::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::FocusOut && !descarregada_) {
        const auto r = static_cast<QFocusEvent *>(e)->reason();
        // Opening a popup or switching windows also takes the focus away, but the user has not
        // left the field. The message box of the check itself causes such a switch, which must not
        // start the check again.
        if (r != Qt::PopupFocusReason && r != Qt::ActiveWindowFocusReason && (o == mskData_Ref || o == mskData_Ref2))
            mskData_LostFocus(static_cast<QLineEdit *>(o));
    }
    return QWidget::eventFilter(o, e);
}

// Saves while the form is still whole; the deletion requested by WA_DeleteOnClose comes after this
// event.
void FrmRelatorioTecnicoReq::closeEvent(QCloseEvent *e)
{
    descarrega();
    QWidget::closeEvent(e);
}

} // namespace rq::avaliacao
