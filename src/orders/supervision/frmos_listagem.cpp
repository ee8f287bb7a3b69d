/*
 * Builds the window that filters, orders and prints a listing of service orders, from the two tabs
 * of filters to the finished report. The constructor creates the controls, then connects their
 * rules, then loads the lists, and that order matters because loading already sets off the rules.
 * A press of CmdOK goes through verifica, which checks and adjusts the form, and then executa,
 * which copies the form into a FiltrosListagemOS, fills a temporary table with it and prints from
 * that table. The table belongs to the window: Form_Load gets it, and closing or destroying the
 * window drops it.
 */
#include "orders/supervision/frmos_listagem.h"

#include "common/ampulheta.h"
#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/digitos.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/mascaras.h"
#include "common/regras.h"
#include "common/trabalho.h"
#include "common/utf8.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace rq::supervisao {

namespace {

// Serves as object name, as one of the registered actions and, through objectName(), as the form
// name in the audit record, so a change here reaches all three.
const char *kNomeFL = "FrmOs_Listagem";
const char *kDadosFL = "Controle de Dados";
// The one open window. As a QPointer it turns null by itself when the window is destroyed, and
// closeEvent clears it earlier, because the deletion comes later than the close.
QPointer<FrmOs_Listagem> gListagemFL;

// Keeps just the digits of a text. A masked date field still returns its slashes when nothing was
// typed, so "//" gives an empty string here while isEmpty() on the text itself would be false.
QString digitosFL(const QString &t)
{
    QString d;
    for (QChar c : t)
        if (c.isDigit())
            d += c;
    return d;
}
bool vaziaFL(const QLineEdit *e) { return digitosFL(e->text()).isEmpty(); }
// A blank or half-typed date gives an invalid QDate, so callers test vaziaFL first to tell
// "nothing typed" from "typed wrong".
QDate dataFL(const QLineEdit *e) { return QDate::fromString(e->text().trimmed(), "dd/MM/yyyy"); }

// Collects the selected rows as code and text, in list order and not in the order they were
// clicked. The trim removes the padding that EncheCombo adds to some rows.
QList<EscolhaOS> escolhidasFL(const QListWidget *l)
{
    QList<EscolhaOS> r;
    for (int i = 0; i < l->count(); ++i)
        if (l->item(i)->isSelected())
            r << EscolhaOS{l->item(i)->data(Qt::UserRole).toLongLong(), l->item(i)->text().trimmed()};
    return r;
}

// With no row chosen this gives code 0 and an empty text. Code 0 is also a real entry of
// CmbOrigem, so the filter's own flag and the check in verifica must tell the two apart.
EscolhaOS escolhaFL(const QComboBox *c)
{
    return EscolhaOS{c->currentData().toLongLong(), c->currentText().trimmed()};
}

// Reads a comma-separated list of codes and drops pieces that are empty or no number: "3, x,,8"
// gives 3 and 8. A text without a usable number gives an empty list, which EncheCombo turns into a
// condition that matches nothing.
QList<qint64> municipiosFL(const QString &texto)
{
    QList<qint64> r;
    for (const QString &p : texto.split(',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 v = p.trimmed().toLongLong(&ok);
        if (ok)
            r << v;
    }
    return r;
}

} // namespace

// Both the menu entry and the form's own name lead to Abre, so either way the same single window
// comes up.
void FrmOs_Listagem::Registra()
{
    registraAcao("mnuListagemOS", [] { Abre(); });
    registraAcao(kNomeFL, [] { Abre(); });
}

FrmOs_Listagem *FrmOs_Listagem::aberta() { return gListagemFL.data(); }

// Shows the window that is already open or creates a new one. The pointer is stored before the new
// window is shown, so a second call made from then on finds it.
FrmOs_Listagem *FrmOs_Listagem::Abre()
{
    if (gListagemFL) {
        mostraJanela(gListagemFL);
        return gListagemFL;
    }
    auto *j = new FrmOs_Listagem;
    gListagemFL = j;
    mostraJanela(j);
    // Another inner window taking over unloads it; its own preview and boxes
    // are no inner windows.
    if (QMdiArea *a = areaMdi()) {
        QPointer<FrmOs_Listagem> eu = j;
        // The signal carries null when no inner window is active, and that must not close the
        // listing, hence the test of s. With j as context object the connection ends together with
        // the window.
        QObject::connect(a, &QMdiArea::subWindowActivated, j, [eu](QMdiSubWindow *s) {
            if (eu && s && s->widget() != eu.data())
                eu->close();
        });
    }
    return j;
}

FrmOs_Listagem::FrmOs_Listagem()
{
    setObjectName(kNomeFL);
    // Closing destroys the window, so its choices start afresh at the next opening, apart from the
    // one setting that closeEvent saves.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(u("Listagem das ordens de serviço"));
    montaTela();
    ligaRegras();
    Form_Load();
}

// Covers a window destroyed without passing through closeEvent, which clears the name once it has
// dropped the table. An empty name therefore means there is nothing left to drop.
FrmOs_Listagem::~FrmOs_Listagem()
{
    if (!vNomeTabelaTemp.isEmpty())
        Trata_TabelaTemp(false, false, vNomeTabelaTemp);
}

// Creates the controls through small helpers that also set the object names. Inputs that belong to
// a filter start disabled, to match their unticked boxes; from then on ligaRegras keeps the two in
// step. Nothing is connected yet, so the default choices made here trigger no rule.
void FrmOs_Listagem::montaTela()
{
    const QFont fixa = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    auto caixa = [&](QCheckBox *&c, const char *nome, const QString &texto) {
        c = new QCheckBox(texto, this);
        c->setObjectName(nome);
    };
    auto opcao = [&](QRadioButton *&o, const char *nome, const QString &texto, QButtonGroup *g) {
        o = new QRadioButton(texto, this);
        o->setObjectName(nome);
        g->addButton(o);
    };
    auto combo = [&](QComboBox *&c, const char *nome) {
        c = new QComboBox(this);
        c->setObjectName(nome);
        c->setFont(fixa);
        c->setEnabled(false);
    };
    // The lists take several rows by plain clicks, and the event filter lets eventFilter catch
    // Ctrl+A before the list handles it.
    auto lista = [&](QListWidget *&l, const char *nome) {
        l = new QListWidget(this);
        l->setObjectName(nome);
        l->setFont(fixa);
        l->setSelectionMode(QAbstractItemView::MultiSelection);
        l->setEnabled(false);
        l->installEventFilter(this);
    };
    auto data = [&](QLineEdit *&e, const char *nome) {
        e = new QLineEdit(this);
        e->setObjectName(nome);
        e->setInputMask("99/99/9999;_");
        e->setEnabled(false);
    };
    auto *raiz = new QVBoxLayout(this);
    auto *Frame1 = new QGroupBox(this);
    auto *g1 = new QGridLayout(Frame1);
    caixa(chkImprimirSomenteForaPrazo, "chkImprimirSomenteForaPrazo", "Imprimir somente fora de prazo");
    caixa(chkQuebrarMes, "chkQuebrarMes", u("Exibir tempo médio de duração da OS por mês"));
    caixa(chkPorNatureza, "chkPorNatureza", "Por Natureza:");
    chkPorNatureza->setEnabled(false);
    combo(cb_natureza, "cb_natureza");
    caixa(chkSupervisoes, "chkSupervisoes", "Apenas com superv. realizadas");
    caixa(chkExibirSupervisoes, "chkExibirSupervisoes", u("Exibir superv. no relatório"));
    caixa(chkExibirMembroEquipe, "chkExibirMembroEquipe", "Exibir equipe/membro");
    chkExibirMembroEquipe->setToolTip(u("Exibição de equipe/membro na listagem de ordens de serviço. Esta função é "
                                        "somente utiliza no tipo de listagem RESUMO DAS OS"));
    caixa(chkExibirTipoReq, "chkExibirTipoReq", "Exibir tipo de requerimento");
    caixa(ChkBaseTempReq, "ChkBaseTempReq", u("Tempo médio - base data req."));
    ChkBaseTempReq->setToolTip(u("Tempo médio com base na data do requerimento e data início execução serviço"));
    caixa(ChkAdicionaVistorias, "ChkAdicionaVistorias", "Exibe vistorias");
    CmdAdicionaVistorias = new QPushButton("?", this);
    CmdAdicionaVistorias->setObjectName("CmdAdicionaVistorias");
    int linha = 0;
    for (QWidget *w : std::initializer_list<QWidget *>{chkImprimirSomenteForaPrazo, chkQuebrarMes, chkSupervisoes,
                                                       chkExibirSupervisoes, chkExibirMembroEquipe, chkExibirTipoReq,
                                                       ChkBaseTempReq})
        g1->addWidget(w, linha++, 0, 1, 2);
    g1->addWidget(chkPorNatureza, linha, 0);
    g1->addWidget(cb_natureza, linha++, 1);
    g1->addWidget(ChkAdicionaVistorias, linha, 0);
    g1->addWidget(CmdAdicionaVistorias, linha++, 1);
    auto *opcoes = new QHBoxLayout;
    opcoes->addWidget(Frame1);
    auto *SSFrame3 = new QGroupBox(" Ordem da listagem", this);
    auto *l3 = new QVBoxLayout(SSFrame3);
    // Order, listing type and model each get a button group of their own, so a choice in one does
    // not undo a choice in another, even though the model box sits inside the type box.
    auto *ordem = new QButtonGroup(this);
    opcao(optNum_os, "optNum_os", u("Núm. OS"), ordem);
    opcao(OptData_emissao, "OptData_emissao", u("Dt. de emissão"), ordem);
    opcao(OptData_execucao, "OptData_execucao", u("Dt. execução"), ordem);
    opcao(OptNum_req, "OptNum_req", u("Núm. requerimento"), ordem);
    opcao(OptData_req, "OptData_req", "Data requerimento", ordem);
    opcao(optLogradouro, "optLogradouro", "Logradouro", ordem);
    opcao(optBairro, "optBairro", "Bairro", ordem);
    for (QAbstractButton *b : ordem->buttons())
        l3->addWidget(b);
    optNum_os->setChecked(true);
    opcoes->addWidget(SSFrame3);
    auto *SSFrame2 = new QGroupBox(" Tipo listagem ", this);
    auto *l2 = new QVBoxLayout(SSFrame2);
    auto *tipo = new QButtonGroup(this);
    opcao(OptExecutadas, "OptExecutadas", "Resumo das OS", tipo);
    opcao(OptAexecutar, "OptAexecutar", u("Análise das OS à executar"), tipo);
    opcao(OptControle, "OptControle", "Controle das OS", tipo);
    opcao(OptResumoMateriais, "OptResumoMateriais", "Mat/Serv/Taxas utilizados (Geral)", tipo);
    opcao(OptMatDetOS, "OptMatDetOS", "Mat/Serv/Taxas utilizados (Por OS)", tipo);
    opcao(opt_addreq, "opt_addreq", "Resumo das OS(inclui outros requerentes)", tipo);
    for (QAbstractButton *b : tipo->buttons())
        l2->addWidget(b);
    OptExecutadas->setChecked(true);
    auto *PnlOpcoes = new QGroupBox("Modelo:", this);
    auto *lp = new QVBoxLayout(PnlOpcoes);
    auto *modelo = new QButtonGroup(this);
    opcao(OptPadrao, "OptPadrao", "&Padrão", modelo);
    OptPadrao->setText(u("&Padrão"));
    opcao(OptQuantitativo, "OptQuantitativo", "&Quantitativo", modelo);
    lp->addWidget(OptPadrao);
    lp->addWidget(OptQuantitativo);
    OptPadrao->setChecked(true);
    l2->addWidget(PnlOpcoes);
    opcoes->addWidget(SSFrame2);
    raiz->addLayout(opcoes);

    Tabela = new QTabWidget(this);
    Tabela->setObjectName("Tabela");
    auto *aba1 = new QWidget;
    auto *ga = new QGridLayout(aba1);
    caixa(ChkPorDataEmissao, "ChkPorDataEmissao", u("Por data emissão:"));
    data(MskDtImp_Inic, "MskDtImp_Inic");
    data(MskDtImp_Final, "MskDtImp_Final");
    caixa(chkPorDataExecucao, "chkPorDataExecucao", u("Por data execução:"));
    data(mskDt_exec_inic, "mskDt_exec_inic");
    data(mskDt_exec_final, "mskDt_exec_final");
    ga->addWidget(ChkPorDataEmissao, 0, 0);
    ga->addWidget(MskDtImp_Inic, 0, 1);
    ga->addWidget(new QLabel("a"), 0, 2);
    ga->addWidget(MskDtImp_Final, 0, 3);
    ga->addWidget(chkPorDataExecucao, 1, 0);
    ga->addWidget(mskDt_exec_inic, 1, 1);
    ga->addWidget(new QLabel("a"), 1, 2);
    ga->addWidget(mskDt_exec_final, 1, 3);
    // Rows 0 and 1 of the grid hold the two date ranges, so the remaining filters start at row 2.
    linha = 2;
    // Adds one box with its combo as a new grid row and moves linha on. The combo spans three
    // columns to line up with the "from a to" pair of the date rows.
    auto filtroCombo = [&](QCheckBox *&c, const char *nc, const QString &texto, QComboBox *&cb, const char *ncb) {
        caixa(c, nc, texto);
        combo(cb, ncb);
        ga->addWidget(c, linha, 0);
        ga->addWidget(cb, linha++, 1, 1, 3);
    };
    filtroCombo(ChkPorSituacao, "ChkPorSituacao", u("Por situação:"), CmbSituacao, "CmbSituacao");
    filtroCombo(ChkPorOrigem, "ChkPorOrigem", "Por origem:", CmbOrigem, "CmbOrigem");
    filtroCombo(ChkPorGrupo, "ChkPorGrupo", "Por grupo:", CmbGrupo, "CmbGrupo");
    filtroCombo(ChkPorSubGrupo, "ChkPorSubGrupo", "Por subgrupo:", CmbSubGrupo, "CmbSubGrupo");
    filtroCombo(ChkPorGrupoBairro, "ChkPorGrupoBairro", "Por grupo (bairro):", CmbGrupoBairro, "CmbGrupoBairro");
    filtroCombo(chkPorMunicipio, "chkPorMunicipio", u("Por município:"), cmbMunicipio, "cmbMunicipio");
    caixa(ChkPorBairro, "ChkPorBairro", "Por bairro:");
    lista(LstBairro, "LstBairro");
    ga->addWidget(ChkPorBairro, linha, 0);
    ga->addWidget(LstBairro, linha++, 1, 1, 3);
    caixa(ChkPorLogradouro, "ChkPorLogradouro", "Por logradouro:");
    lista(LstLogradouro, "LstLogradouro");
    ga->addWidget(ChkPorLogradouro, linha, 0);
    ga->addWidget(LstLogradouro, linha++, 1, 1, 3);
    Tabela->addTab(aba1, u("Opção 1"));

    auto *aba2 = new QWidget;
    auto *gb = new QGridLayout(aba2);
    caixa(ChkPorRequerimento, "ChkPorRequerimento", "Por tipo:");
    lista(LstTipoRequerimento, "LstTipoRequerimento");
    caixa(chkOS_Classif, "chkOS_Classif", u("Por Classificação OS:"));
    lista(LstOS_Classif, "LstOS_Classif");
    caixa(ChkEquipe, "ChkEquipe", "Por equipe:");
    combo(CmbEquipe, "CmbEquipe");
    caixa(ChkMembro, "ChkMembro", "Por membro:");
    combo(CmbMembro, "CmbMembro");
    caixa(ChkPorMacro, "ChkPorMacro", "Por macro:");
    MskMacro = new QLineEdit(this);
    MskMacro->setObjectName("MskMacro");
    MskMacro->setInputMask("999");
    MskMacro->setEnabled(false);
    caixa(Chkporarquivo, "Chkporarquivo", "Por arquivo:");
    MsknumarqOS = new QLineEdit(this);
    MsknumarqOS->setObjectName("MsknumarqOS");
    MsknumarqOS->setInputMask("999");
    MsknumarqOS->setEnabled(false);
    // The second tab has its own grid, so the row count starts again.
    linha = 0;
    for (const auto &[c, w] : std::initializer_list<std::pair<QCheckBox *, QWidget *>>{
             {ChkPorRequerimento, LstTipoRequerimento}, {chkOS_Classif, LstOS_Classif}, {ChkEquipe, CmbEquipe},
             {ChkMembro, CmbMembro}, {ChkPorMacro, MskMacro}, {Chkporarquivo, MsknumarqOS}}) {
        gb->addWidget(c, linha, 0);
        gb->addWidget(w, linha++, 1);
    }
    Tabela->addTab(aba2, u("Opção 2"));
    raiz->addWidget(Tabela);

    prgBar = new QProgressBar(this);
    prgBar->setObjectName("prgBar");
    prgBar->hide();
    raiz->addWidget(prgBar);
    auto *botoes = new QHBoxLayout;
    CmdOK = new QPushButton("I&mprimir", this);
    CmdOK->setObjectName("CmdOK");
    cmdFinalizar = new QPushButton("Sai&r", this);
    cmdFinalizar->setObjectName("cmdFinalizar");
    botoes->addStretch();
    botoes->addWidget(CmdOK);
    botoes->addWidget(cmdFinalizar);
    raiz->addLayout(botoes);
}

// Connects the dependencies between the controls. Rules on toggled also run when code changes a
// box, while rules on clicked run just for the user's own action. Choose between them with care:
// Form_Load, verifica and executa set boxes and options by code.
void FrmOs_Listagem::ligaRegras()
{
    // A filter's input follows its check box.
    const std::initializer_list<std::pair<QCheckBox *, std::vector<QWidget *>>> pares{
        {ChkPorDataEmissao, {MskDtImp_Inic, MskDtImp_Final}},
        {chkPorDataExecucao, {mskDt_exec_inic, mskDt_exec_final}},
        {ChkPorSituacao, {CmbSituacao}},
        {ChkPorOrigem, {CmbOrigem}},
        {ChkPorGrupo, {CmbGrupo}},
        {ChkPorSubGrupo, {CmbSubGrupo}},
        {ChkPorGrupoBairro, {CmbGrupoBairro}},
        {chkPorMunicipio, {cmbMunicipio}},
        {ChkPorBairro, {LstBairro}},
        {ChkPorLogradouro, {LstLogradouro}},
        {ChkPorRequerimento, {LstTipoRequerimento}},
        {chkOS_Classif, {LstOS_Classif}},
        {ChkEquipe, {CmbEquipe}},
        {ChkMembro, {CmbMembro}},
        {ChkPorMacro, {MskMacro}},
        {Chkporarquivo, {MsknumarqOS}},
        {chkPorNatureza, {cb_natureza}},
    };
    for (const auto &[c, ws] : pares) {
        // The widget list is copied into the lambda because pares ends with this method, while the
        // connection lives as long as the window.
        const std::vector<QWidget *> alvos = ws;
        connect(c, &QCheckBox::toggled, this, [alvos](bool ligado) {
            for (QWidget *w : alvos)
                w->setEnabled(ligado);
        });
    }
    // The two date filters exclude each other. Ticking one unticks the other, whose own toggled
    // signal disables its fields and then returns early here, so the two rules don't call each
    // other in a circle.
    connect(ChkPorDataEmissao, &QCheckBox::toggled, this, [this](bool ligado) {
        if (!ligado)
            return;
        chkPorDataExecucao->setChecked(false);
        // The dates are cleared as well, since an unticked box alone would leave the old values
        // standing for the next time it is ticked.
        mskDt_exec_inic->clear();
        mskDt_exec_final->clear();
    });
    connect(chkPorDataExecucao, &QCheckBox::toggled, this, [this](bool ligado) {
        if (!ligado)
            return;
        ChkPorDataEmissao->setChecked(false);
        MskDtImp_Inic->clear();
        MskDtImp_Final->clear();
    });
    connect(ChkPorRequerimento, &QCheckBox::toggled, this, [this](bool ligado) {
        if (ligado)
            ChkPorOrigem->setChecked(false);
    });
    // Origin and request type exclude each other. Turning the origin off also takes down the
    // nature filter, because that one is opened by the chosen origin in CmbOrigem_Click and has no
    // meaning without it.
    connect(ChkPorOrigem, &QCheckBox::toggled, this, [this](bool ligado) {
        if (ligado) {
            ChkPorRequerimento->setChecked(false);
            return;
        }
        CmbOrigem->setEnabled(false);
        CmbOrigem->setCurrentIndex(-1);
        chkPorNatureza->setChecked(false);
        chkPorNatureza->setEnabled(false);
        cb_natureza->setEnabled(false);
        cb_natureza->setCurrentIndex(-1);
    });
    // activated fires for a choice by the user and not for setCurrentIndex, so filling or clearing
    // the combo by code doesn't start the query in CmbOrigem_Click.
    connect(CmbOrigem, &QComboBox::activated, this, [this] { CmbOrigem_Click(); });
    connect(chkPorNatureza, &QCheckBox::clicked, this, [this] { cb_natureza->setCurrentIndex(-1); });
    // A click on the box, on or off, drops the earlier choice. A team or member filter ticked
    // again thus starts empty, and verifica refuses it until a row is picked.
    connect(ChkEquipe, &QCheckBox::clicked, this, [this] { CmbEquipe->setCurrentIndex(-1); });
    connect(ChkMembro, &QCheckBox::clicked, this, [this] { CmbMembro->setCurrentIndex(-1); });
    // The classification filter goes with the standard model only. This rule covers ticking the
    // filter while the quantitative model is set; the next one covers the reverse order and puts
    // the standard model back.
    connect(chkOS_Classif, &QCheckBox::toggled, this, [this](bool ligado) {
        if (ligado)
            OptPadrao->setChecked(true);
    });
    connect(OptQuantitativo, &QRadioButton::clicked, this, [this] {
        if (chkOS_Classif->isChecked()) {
            OptPadrao->setChecked(true);
        } else if (OptQuantitativo->isChecked()) {
            // The quantitative model takes its order from the filter in use. With both boxes
            // ticked the district wins, and with neither the order stays as it was.
            if (ChkPorBairro->isChecked())
                optBairro->setChecked(true);
            else if (ChkPorLogradouro->isChecked())
                optLogradouro->setChecked(true);
        }
    });
    // Reacts to the user's click alone; when another rule selects this option by code, the chosen
    // order is kept.
    connect(OptPadrao, &QRadioButton::clicked, this, [this] { optNum_os->setChecked(true); });
    connect(OptExecutadas, &QRadioButton::clicked, this, [this] { chkQuebrarMes->setEnabled(true); });
    // A box that is merely disabled would still count as ticked in filtros, so the monthly average
    // is unticked as well as disabled.
    for (QRadioButton *o : {OptAexecutar, OptControle})
        connect(o, &QRadioButton::clicked, this, [this] {
            chkQuebrarMes->setEnabled(false);
            chkQuebrarMes->setChecked(false);
            chkExibirMembroEquipe->setChecked(false);
        });
    for (QRadioButton *o : {OptResumoMateriais, OptMatDetOS})
        connect(o, &QRadioButton::clicked, this, [this] { chkExibirMembroEquipe->setChecked(false); });
    connect(CmdAdicionaVistorias, &QPushButton::clicked, this, &FrmOs_Listagem::CmdAdicionaVistorias_Click);
    // Issue dates may not lie in the future, which is what the true asks for; execution dates are
    // checked just for being real dates.
    ConfereAoSair(MskDtImp_Inic, [this] { saiData(MskDtImp_Inic, true); });
    ConfereAoSair(MskDtImp_Final, [this] { saiData(MskDtImp_Final, true); });
    ConfereAoSair(mskDt_exec_inic, [this] { saiData(mskDt_exec_inic, false); });
    ConfereAoSair(mskDt_exec_final, [this] { saiData(mskDt_exec_final, false); });
    ConfereAoSair(MskMacro, [this] { saiNumero(MskMacro); });
    ConfereAoSair(MsknumarqOS, [this] { saiNumero(MsknumarqOS); });
    connect(CmdOK, &QPushButton::clicked, this, &FrmOs_Listagem::cmdok_Click);
    connect(cmdFinalizar, &QPushButton::clicked, this, &QWidget::close);
}

// Gets the temporary table, loads the lists and applies the settings that decide which options are
// offered. cab_ must be set before EncheCombo, which narrows its queries by it.
void FrmOs_Listagem::Form_Load()
{
    Estado &e = estado();
    Protecao p;
    // If this fails the name stays empty, and closing the window then skips the drop.
    p([&] { vNomeTabelaTemp = Trata_TabelaTemp(false, true, {}); });
    cab_ = e.OperadorCAB != 0;
    EncheCombo();
    const QString coletor = LeControle("CONTROLE", 138).trimmed();
    // The file filter is shown for these two settings alone. Hidden, its box stays unticked and so
    // never takes part in the listing.
    const bool arquivo = coletor == "SIM-OS" || coletor == "SIM-TODOS";
    Chkporarquivo->setVisible(arquivo);
    MsknumarqOS->setVisible(arquivo);
    if (cab_)
        setWindowTitle(windowTitle() + " (CAB)");
    p([&] {
        // Asks for a single row: a valid value means that the table holds at least one
        // supervision, which is enough to decide whether the two supervision options are offered.
        vTemSupervisao = ConexaoRequerimento()
                             .scalar("SELECT 1 FROM " + tabReq(ConexaoRequerimento(), "OS_SUPERVISAO") + " LIMIT 1")
                             .isValid();
    });
    chkSupervisoes->setEnabled(vTemSupervisao);
    chkExibirSupervisoes->setEnabled(vTemSupervisao);
    // Restores the choice that closeEvent stored under the same screen name and number. Anything
    // but "S", including a blank value, leaves the box unticked.
    chkExibirTipoReq->setChecked(LeGrava_ControleTelas(false, e.Sistema_Requerimento, "Listagem_OS", 1).trimmed() == "S");
}

// Fills the lists and combos from the two databases. The code of each loaded row goes into its
// user data, which is what the filters use later, so the visible texts may repeat or be padded.
void FrmOs_Listagem::EncheCombo()
{
    const Estado &e = estado();
    Protecao p;
    // One protected call covers the whole load, so a query that fails leaves the lists after it
    // unfilled.
    p([&] {
        db::Connection &req = ConexaoRequerimento();
        db::Connection &contas = ConexaoContas();
        const QString tipo = tabReq(req, "Tipo_Requerimento"), grupo = tabReq(req, "GrupoImpressao_OS");
        // Pads a text to a fixed width for the fixed-pitch lists; a longer text is not cut, and
        // width 0 means no padding.
        auto linha = [](const QString &texto, int largura = 0) {
            return largura > 0 ? texto.trimmed().leftJustified(largura) : texto.trimmed();
        };
        LstTipoRequerimento->clear();
        // Offers active request types that issue service orders. In CAB mode the extra condition
        // keeps those whose group has origem_os 90.
        QString sql = "SELECT * FROM " + tipo + " WHERE emite_os NOT IN ('N') AND situacao = 'A'";
        if (cab_)
            sql += " AND origem_os IN (SELECT cod_grupo FROM " + grupo + " WHERE origem_os = 90)";
        for (const db::Row &r : req.query(sql)) {
            auto *i = new QListWidgetItem(linha(r.text("Descricao"), 30), LstTipoRequerimento);
            i->setData(Qt::UserRole, r.integer("Cod_requerimento"));
        }
        LstOS_Classif->clear();
        for (const db::Row &r : req.query("SELECT * FROM " + tabReq(req, "OS_CadClassif"))) {
            auto *i = new QListWidgetItem(linha(r.text("descricao"), 30), LstOS_Classif);
            i->setData(Qt::UserRole, r.integer("cod_classif"));
        }
        CmbSituacao->clear();
        // verifica looks up the first two of these texts with findText, and filtros passes the
        // text on. Reword one here alone and the lookup returns -1, leaving the combo without a
        // situation.
        CmbSituacao->addItems({"DEFERIDO/EXECUTADO", u("EM EXECUÇÃO"), "INDEFERIDO"});
        CmbSituacao->setCurrentIndex(-1);
        CmbOrigem->clear();
        // The code beside each text is what counts, not the position: the codes run 2, 3, 1, 0
        // down the list.
        CmbOrigem->addItem("REQUERIMENTOS DIVERSOS", 2);
        CmbOrigem->addItem("O.S. A REVELIA", 3);
        CmbOrigem->addItem(u("PEDIDO DE LIGAÇÃO"), 1);
        CmbOrigem->addItem(u("ALTERAÇÃO CADASTRAL"), 0);
        // Qt makes the first item added to an empty combo the current one. Going back to -1 leaves
        // the combo without a choice, so that verifica can tell a filter that was ticked but not
        // filled in.
        CmbOrigem->setCurrentIndex(-1);
        cb_natureza->clear();
        // The nature has no code of its own: filtros passes the row number, 0 to 3, so the order
        // of these texts must not change.
        cb_natureza->addItems({u("Água"), "Esgoto", u("Água e Esgoto"), "Vistorias!"});
        cb_natureza->setCurrentIndex(-1);
        CmbGrupo->clear();
        for (const db::Row &r :
             req.query("SELECT DISTINCT t.origem_os AS Origem_os, g.Descricao FROM " + tipo + " t JOIN " + grupo +
                       " g ON t.origem_os = g.cod_grupo WHERE t.emite_os <> 'N' AND t.situacao = 'A' ORDER BY 1")) {
            // The query also returns the other groups, so CAB mode leaves them out here and keeps
            // the one that is preselected further down.
            if (cab_ && r.integer("Origem_os") != 90)
                continue;
            CmbGrupo->addItem(zeros(r.integer("Origem_os"), 2) + " - " + r.text("Descricao").trimmed(),
                              r.integer("Origem_os"));
        }
        CmbGrupo->setCurrentIndex(-1);
        CmbSubGrupo->clear();
        for (const db::Row &r : req.query("SELECT DISTINCT t.origem_os_sub AS Origem_os_sub, g.Descricao FROM " + tipo +
                                          " t JOIN " + grupo +
                                          " g ON t.origem_os_sub = g.cod_grupo WHERE t.emite_os <> 'N' AND "
                                          "t.situacao = 'A' AND t.origem_os_sub <> 0 AND t.tipo <> 1 ORDER BY 1"))
            CmbSubGrupo->addItem(zeros(r.integer("Origem_os_sub"), 2) + " - " + r.text("Descricao").trimmed(),
                                 r.integer("Origem_os_sub"));
        CmbSubGrupo->setCurrentIndex(-1);
        CmbGrupoBairro->clear();
        for (const db::Row &r : req.query("SELECT * FROM " + tabReq(req, "GrupoImpressaoFiltro_OS") +
                                          " WHERE cod_grupoOSFiltro IN (SELECT cod_grupoOSFiltro FROM " +
                                          tabReq(req, "GrupoImpressaoFiltro_OStipo") + " WHERE tipo = 0)"))
            CmbGrupoBairro->addItem(zeros(r.integer("cod_grupoOSFiltro"), 2) + " - " + r.text("Descricao").trimmed(),
                                    r.integer("cod_grupoOSFiltro"));
        CmbGrupoBairro->setCurrentIndex(-1);
        if (cab_) {
            CmbGrupo->setCurrentIndex(CmbGrupo->findData(90));
            // CAB mode fixes the group filter. Ticking the box runs the rule from ligaRegras,
            // which enables the combo, so the combo has to be disabled after the tick and not
            // before it.
            ChkPorGrupo->setChecked(true);
            ChkPorGrupo->setEnabled(false);
            CmbGrupo->setEnabled(false);
        }
        // The operator's municipalities, bound one by one.
        const QList<qint64> municipios = municipiosFL(e.MunicipiosOperador);
        // Marks and bound values grow together, one "?" for each code: the codes 3 and 8 give "?,
        // ?" with 3 and 8 bound. A query that uses the marks once can therefore take b as it
        // stands.
        QStringList marcas;
        db::Binds b;
        for (qint64 m : municipios) {
            marcas << "?";
            b << m;
        }
        // An operator without municipalities gets IN (NULL), which is valid SQL and matches no
        // row, so a restricted operator with an empty list sees nothing instead of everything.
        const QString em = marcas.isEmpty() ? QString("NULL") : marcas.join(", ");
        const QString bairro = tabContas(contas, "Bairro"), local = tabContas(contas, "Localidade"),
                      municipio = tabContas(contas, "Municipio"), logr = tabContas(contas, "logradouro");
        LstBairro->clear();
        // One flag picks both the query and the way its rows are read. The unrestricted queries
        // for districts and streets don't fetch the municipality columns, so text and query must
        // change together.
        const bool restringe = e.RestringeMunicipio;
        for (const db::Row &r :
             restringe ? contas.query("SELECT b.*, m.nome_municipio, m.uf FROM " + bairro + " b JOIN " + local +
                                          " loc ON b.cod_localidade = loc.cod_localidade JOIN " + municipio +
                                          " m ON loc.cod_municipio = m.cod_municipio WHERE m.cod_municipio IN (" + em +
                                          ") ORDER BY b.nome_bairro",
                                      b)
                       : contas.query("SELECT * FROM " + bairro + " WHERE cod_bairro > 0 ORDER BY nome_bairro")) {
            // A restricted row also names the municipality, as in "CENTRO (CIDADE-UF)", which
            // tells apart districts of the same name.
            const QString texto = restringe ? r.text("nome_bairro").trimmed() + " (" + r.text("nome_municipio").trimmed() +
                                                  "-" + r.text("uf").trimmed() + ")"
                                            : r.text("nome_bairro").trimmed();
            (new QListWidgetItem(texto, LstBairro))->setData(Qt::UserRole, r.integer("cod_bairro"));
        }
        // Streets without a name are left out in both cases. The restricted text adds the district
        // as well, in the form "RUA (BAIRRO | CIDADE-UF)".
        LstLogradouro->clear();
        for (const db::Row &r :
             restringe ? contas.query("SELECT l.nome_logradouro, l.cod_logradouro, b.nome_bairro, m.nome_municipio, m.uf "
                                      "FROM " + logr + " l JOIN " + bairro + " b ON l.cod_bairro = b.cod_bairro JOIN " +
                                          local + " loc ON b.cod_localidade = loc.cod_localidade JOIN " + municipio +
                                          " m ON loc.cod_municipio = m.cod_municipio WHERE TRIM(l.nome_logradouro) <> '' "
                                          "AND m.cod_municipio IN (" + em + ") ORDER BY l.nome_logradouro",
                                      b)
                       : contas.query("SELECT DISTINCT nome_logradouro, cod_logradouro FROM " + logr +
                                      " WHERE TRIM(nome_logradouro) <> '' ORDER BY nome_logradouro")) {
            const QString texto = restringe ? r.text("nome_logradouro").trimmed() + " (" + r.text("nome_bairro").trimmed() +
                                                  " | " + r.text("nome_municipio").trimmed() + "-" +
                                                  r.text("uf").trimmed() + ")"
                                            : r.text("nome_logradouro").trimmed();
            (new QListWidgetItem(texto, LstLogradouro))->setData(Qt::UserRole, r.integer("cod_logradouro"));
        }
        cmbMunicipio->clear();
        for (const db::Row &r :
             restringe ? contas.query("SELECT * FROM " + municipio + " WHERE LENGTH(TRIM(nome_municipio)) > 0 AND "
                                                                      "cod_municipio IN (" + em + ") ORDER BY nome_municipio",
                                      b)
                       : contas.query("SELECT * FROM " + municipio +
                                      " WHERE LENGTH(TRIM(nome_municipio)) > 0 ORDER BY nome_municipio"))
            cmbMunicipio->addItem(r.text("nome_municipio").trimmed() + "-" + r.text("uf").trimmed(),
                                  r.integer("cod_municipio"));
        cmbMunicipio->setCurrentIndex(-1);
        CmbEquipe->clear();
        for (const db::Row &r : req.query("SELECT DISTINCT cod_equipe, descricao FROM " + tabReq(req, "EQUIPE") +
                                          " ORDER BY cod_equipe, descricao"))
            CmbEquipe->addItem(r.text("descricao").trimmed(), r.integer("cod_equipe"));
        CmbEquipe->setCurrentIndex(-1);
        CmbMembro->clear();
        for (const db::Row &r : req.query("SELECT * FROM " + tabReq(req, "equipe_membro") + " ORDER BY nome, cod_membro"))
            CmbMembro->addItem(r.text("nome").trimmed(), r.integer("cod_membro"));
        CmbMembro->setCurrentIndex(-1);
    });
}

// Opens or closes the nature filter according to the origin just chosen, by looking for a request
// type with the origin's code and tipo 1.
void FrmOs_Listagem::CmbOrigem_Click()
{
    if (CmbOrigem->currentText().trimmed().isEmpty())
        return;
    // Starts as false, so without a row found the nature filter is closed.
    bool ligacao = false;
    Protecao p;
    p([&] {
        ligacao = ConexaoRequerimento()
                      .scalar("SELECT 1 FROM " + tabReq(ConexaoRequerimento(), "Tipo_Requerimento") +
                                  " WHERE cod_requerimento = ? AND tipo = 1",
                              {CmbOrigem->currentData().toInt()})
                      .isValid();
    });
    if (ligacao) {
        chkPorNatureza->setEnabled(true);
        cb_natureza->setEnabled(true);
    } else {
        // Must be read before the box is unticked below; afterwards there would be no telling that
        // the nature filter had been in use.
        if (chkPorNatureza->isChecked())
            OptExecutadas->setChecked(true);
        chkPorNatureza->setChecked(false);
        chkPorNatureza->setEnabled(false);
        cb_natureza->setEnabled(false);
    }
    // The earlier nature is dropped either way, so a choice made for one origin doesn't carry over
    // to the next.
    cb_natureza->setCurrentIndex(-1);
}

void FrmOs_Listagem::CmdAdicionaVistorias_Click()
{
    caixa::Beep();
    caixa::MsgBox(u("Requerimentos que possuem vistorias com situações:\nEmitidas, Deferidas e Indeferidas serão "
                    "adicionadas ao relatório."),
                  caixa::Informacao, "Controle de dados");
}

// Checks one date and, if it is wrong, reports it, empties the field and puts the cursor back. A
// blank field passes, since whether a date is required is for verifica to decide. A typed
// 31/02/2024 is refused as no real date; with naoFutura set today still passes and tomorrow
// doesn't.
void FrmOs_Listagem::saiData(QLineEdit *caixa_, bool naoFutura)
{
    if (vaziaFL(caixa_))
        return;
    const QDate d = dataFL(caixa_);
    QString erro;
    if (!d.isValid())
        erro = u("Data inválida...!");
    else if (naoFutura && d > QDate::currentDate())
        erro = u("Data maior que atual...!");
    if (erro.isEmpty())
        return;
    caixa::Beep();
    caixa::MsgBox(erro, caixa::Critico, kDadosFL);
    caixa_->clear();
    caixa_->setFocus();
}

// Rewrites what was typed at a width of three places. A blank field is left alone, because
// toLongLong would turn it into 0 and the filter would then look filled in.
void FrmOs_Listagem::saiNumero(QLineEdit *caixa_)
{
    const QString d = digitosFL(caixa_->text());
    if (!d.isEmpty())
        caixa_->setText(zeros(d.toLongLong(), 3));
}

// Works as a switch: with nothing selected it selects the whole list, otherwise it clears it. With
// 3 of 10 rows selected the first call leaves none and the next one selects all 10.
void FrmOs_Listagem::selecionaTodas(QListWidget *lista)
{
    // Read once before the loop, since selecting the first row would already change the answer for
    // the others.
    const bool nenhuma = lista->selectedItems().isEmpty();
    for (int i = 0; i < lista->count(); ++i)
        lista->item(i)->setSelected(nenhuma);
    // Takes away the current row without touching the selection just made, which is what NoUpdate
    // is for.
    lista->setCurrentItem(nullptr, QItemSelectionModel::NoUpdate);
}

// Handles Ctrl+A for the district, street and request type lists. Returning true stops the key
// there, so the list's own select-all doesn't run on top of selecionaTodas.
bool FrmOs_Listagem::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_A && (k->modifiers() & Qt::ControlModifier) &&
            (o == LstBairro || o == LstLogradouro || o == LstTipoRequerimento)) {
            selecionaTodas(static_cast<QListWidget *>(o));
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

// Saves the request type option for the next opening and gives up the temporary table while the
// window still exists.
void FrmOs_Listagem::closeEvent(QCloseEvent *e)
{
    LeGrava_ControleTelas(true, estado().Sistema_Requerimento, "Listagem_OS", 1, chkExibirTipoReq->isChecked() ? "S" : "N");
    if (!vNomeTabelaTemp.isEmpty()) {
        Trata_TabelaTemp(false, false, vNomeTabelaTemp);
        // The emptied name tells the destructor that the table is already gone.
        vNomeTabelaTemp.clear();
    }
    QWidget::closeEvent(e);
    // Closed by its frame, the window is deleted later: the next opening
    // makes a new one.
    if (gListagemFL == this)
        gListagemFL = nullptr;
}

// Checks the form before a listing and stops at the first problem, with a message and mostly with
// the cursor on the field at fault. It also changes the form: some listing types and orders impose
// a situation, so it has to run before filtros reads the controls.
bool FrmOs_Listagem::verifica()
{
    // Returns false in every case, so a check can report and refuse in one return statement.
    const auto recusa = [&](const QString &texto, QWidget *foco, const char *titulo = nullptr) {
        caixa::Beep();
        caixa::MsgBox(texto, caixa::Critico, titulo ? titulo : kDadosFL);
        foco->setFocus();
        return false;
    };
    // Checks one date range; an unticked range passes unread. A start without an end is refused,
    // while an end without a start is accepted as "up to that date". For example, blank to
    // 31/01/2024 passes and 01/01/2024 to blank does not.
    const auto datas = [&](QCheckBox *chk, QLineEdit *i, QLineEdit *f, const char *qual, const char *finalNao) {
        if (!chk->isChecked())
            return true;
        // Pressed by its key, the button leaves the box unchecked.
        for (QLineEdit *c : {i, f})
            if (!vaziaFL(c) && !dataFL(c).isValid()) {
                // saiData shows the message and empties the field, so here it is enough to refuse.
                saiData(c, false);
                return false;
            }
        if (vaziaFL(i) && vaziaFL(f))
            return recusa(u(qual), i);
        if (!vaziaFL(i) && !vaziaFL(f) && dataFL(i) > dataFL(f))
            return recusa(u("Data inicial maior que a data final...!"), i);
        if (!vaziaFL(i) && vaziaFL(f))
            return recusa(u(finalNao), f);
        return true;
    };
    if (!datas(ChkPorDataEmissao, MskDtImp_Inic, MskDtImp_Final, "Data de emissão não informada...!",
               "Data final de emissão não informada...!") ||
        !datas(chkPorDataExecucao, mskDt_exec_inic, mskDt_exec_final, "Data de execução não informada...!",
               "Data final de execução não informada...!"))
        return false;
    // One row for each filter that needs a value. The test is a function, so it reads the control
    // when the loop reaches it, and a null titulo stands for the usual box title.
    struct Regra {
        QCheckBox *chk;
        std::function<bool()> vazio;
        const char *texto;
        QWidget *foco;
        const char *titulo;
    };
    // Counts on EncheCombo leaving its combos at -1; a combo left on its first row would pass as
    // chosen.
    const auto semLinha = [](QComboBox *c) { return [c] { return c->currentIndex() < 0; }; };
    const auto semSelecao = [](QListWidget *l) { return [l] { return l->selectedItems().isEmpty(); }; };
    const Regra regras[] = {
        {ChkPorSituacao, semLinha(CmbSituacao), "Por situação não informado...!", CmbSituacao, nullptr},
        {ChkPorRequerimento, semSelecao(LstTipoRequerimento), "Tipo de requerimento não informado...!",
         LstTipoRequerimento, nullptr},
        {chkOS_Classif, semSelecao(LstOS_Classif), "A Classificação da Ordem de Serviço não foi informada...!",
         LstOS_Classif, "Controle de dados"},
        {ChkPorGrupo, semLinha(CmbGrupo), "Grupo não informado...!", CmbGrupo, nullptr},
        {ChkPorSubGrupo, semLinha(CmbSubGrupo), "Subgrupo não informado...!", CmbSubGrupo, nullptr},
        {ChkPorGrupoBairro, semLinha(CmbGrupoBairro), "Grupo (bairro) não informado...!", CmbGrupoBairro, nullptr},
        {ChkPorOrigem, semLinha(CmbOrigem), "Origem não informada...!", CmbOrigem, nullptr},
        {ChkPorBairro, semSelecao(LstBairro), "Bairro não informado...!", LstBairro, nullptr},
        {ChkPorLogradouro, semSelecao(LstLogradouro), "Logradouro não informado...!", LstLogradouro, nullptr},
        {chkPorMunicipio, [this] { return cmbMunicipio->currentText().trimmed().isEmpty(); },
         "Município não informado...!", cmbMunicipio, nullptr},
        {ChkEquipe, semLinha(CmbEquipe), "Equipe não informada...!", CmbEquipe, nullptr},
        {ChkMembro, semLinha(CmbMembro), "Membro da equipe não informado...!", CmbMembro, nullptr},
        {ChkPorMacro, [this] { return vaziaFL(MskMacro); }, "Macro não informada...!", MskMacro, nullptr},
        {Chkporarquivo, [this] { return vaziaFL(MsknumarqOS); }, "Arquivo não informado...!", MsknumarqOS, nullptr},
    };
    // The order of the table decides which message comes first when several filters are
    // incomplete.
    for (const Regra &r : regras)
        if (r.chk->isChecked() && r.vazio())
            return recusa(u(r.texto), r.foco, r.titulo);
    // The listing type imposes its situation, visibly.
    if (OptAexecutar->isChecked()) {
        // Ticking the box by code also enables the combo through its rule, so the user sees the
        // imposed situation and finds it still set after the listing.
        ChkPorSituacao->setChecked(true);
        CmbSituacao->setCurrentIndex(CmbSituacao->findText(u("EM EXECUÇÃO")));
    } else if (OptData_execucao->isChecked() || OptResumoMateriais->isChecked() || OptMatDetOS->isChecked()) {
        // Ordering by execution date and both material listings work on executed orders. The
        // orders-to-execute type is tested first, so it keeps its own situation even when the
        // order is by execution date; that pair is then refused below.
        ChkPorSituacao->setChecked(true);
        CmbSituacao->setCurrentIndex(CmbSituacao->findText("DEFERIDO/EXECUTADO"));
    }
    // Orders still in execution can't be chosen by their execution date, so this combination is
    // refused instead of giving an empty listing.
    if (OptAexecutar->isChecked() && chkPorDataExecucao->isChecked()) {
        caixa::MsgBox(u("O tipo de listagem 'Análise das OS à executar' não pode possuir o filtro 'Por data execução'. "
                        "Verifique...!"),
                      caixa::Critico, kDadosFL);
        return false;
    }
    if (OptAexecutar->isChecked() && OptData_execucao->isChecked()) {
        caixa::MsgBox(u("O tipo de listagem 'Análise das OS à executar' não pode ser ordenado por 'Dt execução'. "
                        "Verifique...!"),
                      caixa::Critico, kDadosFL);
        return false;
    }
    return true;
}

// Copies the form into a plain structure, so that the fill and the report no longer depend on the
// controls. Values are copied for unticked filters too; the matching por flag says whether a value
// counts.
FiltrosListagemOS FrmOs_Listagem::filtros() const
{
    FiltrosListagemOS f;
    f.porDataEmissao = ChkPorDataEmissao->isChecked();
    // A blank field gives an invalid date. With the range ticked, verifica lets that happen for
    // the start alone.
    f.emissaoInicial = dataFL(MskDtImp_Inic);
    f.emissaoFinal = dataFL(MskDtImp_Final);
    f.porDataExecucao = chkPorDataExecucao->isChecked();
    f.execucaoInicial = dataFL(mskDt_exec_inic);
    f.execucaoFinal = dataFL(mskDt_exec_final);
    f.porSituacao = ChkPorSituacao->isChecked();
    f.situacao = CmbSituacao->currentText();
    f.porOrigem = ChkPorOrigem->isChecked();
    f.origem = escolhaFL(CmbOrigem);
    f.porNatureza = chkPorNatureza->isChecked();
    // Without a choice the index is -1 and becomes 0, the first row, so the value is a usable row
    // number in any case.
    f.natureza = std::max(0, cb_natureza->currentIndex());
    f.porGrupo = ChkPorGrupo->isChecked();
    f.grupo = escolhaFL(CmbGrupo);
    f.porSubGrupo = ChkPorSubGrupo->isChecked();
    f.subGrupo = escolhaFL(CmbSubGrupo);
    f.porGrupoBairro = ChkPorGrupoBairro->isChecked();
    f.grupoBairro = escolhaFL(CmbGrupoBairro);
    f.porMunicipio = chkPorMunicipio->isChecked();
    f.municipio = escolhaFL(cmbMunicipio);
    f.porBairro = ChkPorBairro->isChecked();
    f.bairros = escolhidasFL(LstBairro);
    f.porLogradouro = ChkPorLogradouro->isChecked();
    f.logradouros = escolhidasFL(LstLogradouro);
    f.porTipo = ChkPorRequerimento->isChecked();
    f.tipos = escolhidasFL(LstTipoRequerimento);
    f.porClassif = chkOS_Classif->isChecked();
    f.classifs = escolhidasFL(LstOS_Classif);
    f.porEquipe = ChkEquipe->isChecked();
    f.equipe = escolhaFL(CmbEquipe);
    f.porMembro = ChkMembro->isChecked();
    f.membro = escolhaFL(CmbMembro);
    f.porMacro = ChkPorMacro->isChecked();
    f.macro = MskMacro->text().trimmed();
    f.porArquivo = Chkporarquivo->isChecked();
    f.arquivo = MsknumarqOS->text().trimmed();
    f.somenteForaPrazo = chkImprimirSomenteForaPrazo->isChecked();
    f.quebrarMes = chkQuebrarMes->isChecked();
    f.apenasSupervisionadas = chkSupervisoes->isChecked();
    f.exibirSupervisoes = chkExibirSupervisoes->isChecked();
    f.exibirEquipe = chkExibirMembroEquipe->isChecked();
    f.exibirTipoReq = chkExibirTipoReq->isChecked();
    f.baseTempReq = ChkBaseTempReq->isChecked();
    f.adicionaVistorias = ChkAdicionaVistorias->isChecked();
    // The last branch is the default for each of the two option groups: the summary of orders here
    // and the order number below.
    f.tipo = OptAexecutar->isChecked()        ? TipoListagemOS::AExecutar
             : OptControle->isChecked()        ? TipoListagemOS::Controle
             : OptResumoMateriais->isChecked() ? TipoListagemOS::ResumoMateriais
             : OptMatDetOS->isChecked()        ? TipoListagemOS::MatDetOS
             : opt_addreq->isChecked()         ? TipoListagemOS::OutrosRequerentes
                                               : TipoListagemOS::Executadas;
    f.ordem = OptData_emissao->isChecked()    ? OrdemListagemOS::DataEmissao
              : OptData_execucao->isChecked() ? OrdemListagemOS::DataExecucao
              : OptNum_req->isChecked()       ? OrdemListagemOS::NumReq
              : OptData_req->isChecked()      ? OrdemListagemOS::DataReq
              : optLogradouro->isChecked()    ? OrdemListagemOS::Logradouro
              : optBairro->isChecked()        ? OrdemListagemOS::Bairro
                                              : OrdemListagemOS::NumOS;
    f.quantitativo = OptQuantitativo->isChecked();
    // The operator's restriction goes along with the filters, so the fill can apply it even when
    // no municipality was chosen on the form.
    f.restringeMunicipio = estado().RestringeMunicipio;
    f.municipiosOperador = municipiosFL(estado().MunicipiosOperador);
    return f;
}

void FrmOs_Listagem::cmdok_Click()
{
    if (!verifica())
        return;
    executa();
}

// Fills the temporary table, asks where to print, prints and records the run. Each stage ends the
// method if it fails, finds nothing or is cancelled, so the audit record is written just for a
// report that went through.
void FrmOs_Listagem::executa()
{
    // Taken once, so the fill, the report and the later test of the type see the same choices
    // whatever happens to the form meanwhile.
    const FiltrosListagemOS f = filtros();
    int linhas = 0;
    {
        Ampulheta ampulheta;
        // The title is read again at each run and serves as the base for the percentage, so the
        // texts don't pile up and a " (CAB)" ending is kept.
        tituloSalvo_ = windowTitle();
        prgBar->setValue(0);
        prgBar->show();
        Protecao p;
        QPointer<FrmOs_Listagem> eu(this);
        const bool feito = p([&] {
            linhas = PreencheListagemOS(ConexaoRequerimento(), vNomeTabelaTemp, f, QDateTime::currentDateTime(),
                                        [eu](int feito_, int total) {
                                            if (!eu)
                                                return;
                                            // The maximum goes first because QProgressBar ignores
                                            // a value outside its range.
                                            eu->prgBar->setMaximum(total);
                                            eu->prgBar->setValue(feito_);
                                            // With 50 of 200 done the title ends in " - 25.00%".
                                            // The lower limit of 1 keeps a total of zero from
                                            // causing a division by zero.
                                            eu->setWindowTitle(eu->tituloSalvo_ + " - " +
                                                               QString::number(100.0 * feito_ / std::max(1, total), 'f', 2) +
                                                               "%");
                                        });
        });
        // Bar and title are put back before the result is tested, so a failed fill doesn't leave a
        // stale percentage behind.
        prgBar->hide();
        prgBar->setValue(0);
        setWindowTitle(tituloSalvo_);
        if (!feito)
            return;
    }
    caixa::Beep();
    // An empty result ends here, before the print question and without an audit record.
    if (linhas == 0) {
        caixa::MsgBox(u("Nenhum registro encontrado...!"), caixa::Informacao, kDadosFL);
        return;
    }
    const int r = caixa::MsgBox(u("Deseja enviar o arquivo de impressão direto para a impressora?"),
                                caixa::Pergunta + 3, u("Controle de Impressão"));
    if (r == caixa::Cancel)
        return;
    // A destination already set to file is kept whatever the answer. Otherwise Yes sends the
    // report to the printer and the remaining answer opens it in a window.
    if (RptPrint.Destination() != rpt::Relatorio::Arquivo)
        RptPrint.setDestination(r == caixa::Yes ? rpt::Relatorio::Impressora : rpt::Relatorio::Janela);
    Protecao p;
    // The report is set up from the same table and filters as the fill; if setup or printing
    // fails, neither the audit record nor the closing message follows.
    if (!p([&] {
            ConfiguraRelatorioListagemOS(RptPrint, vNomeTabelaTemp, f);
            RptPrint.PrintReport();
        }))
        return;
    Grava_Auditoria("0", "314", " ", " ", " ", QDateTime::currentDateTime().toString("dd/MM/yyyy hh:mm:ss"), " ", "0",
                    "N", estado().DadosOperador.left(10),
                    QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName(), objectName());
    if (f.tipo == TipoListagemOS::MatDetOS &&
        caixa::MsgBox(u("Deseja imprimir um resumo somente dos materiais/serviços/taxas utilizados?"), caixa::SimNao,
                      kDadosFL) == caixa::Yes) {
        // The same filters again, for the general summary.
        OptResumoMateriais->setChecked(true);
        // Runs the whole path again, with its checks, a new fill and the print question. This time
        // the type is the general one, so the summary isn't offered again and the nesting stops at
        // one level. The form stays on the general listing afterwards.
        cmdok_Click();
        return;
    }
    caixa::MsgBox(u("Término da impressão."), caixa::Informacao, kDadosFL);
}

} // namespace rq::supervisao
