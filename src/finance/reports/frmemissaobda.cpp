/*
 * Lets the clerk choose a payment date or period, lists its banks, agencies or batches, and prints
 * one bulletin for each selected entry, plus optional total and previous-year ones. Row i of the
 * list stands for entradas_[i], so the widget and the vector are filled and emptied together. A
 * print run shares destino_, escreveu_ and interrompido_ among its bulletins: the first that needs
 * it asks the destination, and any failure or refusal stops the rest. Each bulletin passes through
 * gathering, locking, filling the work table and rendering, in that order. The five check boxes
 * are restored at opening and stored at closing.
 */
#include "finance/reports/frmemissaobda.h"

#include "common/ampulheta.h"
#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/erros.h"
#include "common/relatorio.h"
#include "common/sqltexto.h"
#include "common/trabalho.h"
#include "common/estado/estado.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace rq::bda {

namespace {
const QString kJanela = "FrmEmissaoBDA";
const QString kDados = "Controle de Dados";
// Key under which the check boxes are stored; the constructor and closeEvent must use the same
// one.
const QString kTela = "BDA";

void msg(const QString &texto, int estilo) { caixa::MsgBox(texto, estilo, kDados); }

// A text inside a formula's quotes.
QString literal(const QString &t) { return "'" + QString(t).replace("'", "''") + "'"; }

// Must read the same format dma writes, since dma fills the boxes. With nothing selected the text
// is empty and the date invalid.
QDate dataDe(const QComboBox *c) { return QDate::fromString(c->currentText().trimmed(), "dd/MM/yyyy"); }

QString dma(const QDate &d) { return d.toString("dd/MM/yyyy"); }
} // namespace

FrmEmissaoBDA::FrmEmissaoBDA()
{
    setObjectName(kJanela);
    setWindowTitle(QString::fromUtf8(" Emissão do BDA"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto nomeia = [](QWidget *w, const char *nome) {
        w->setObjectName(nome);
        return w;
    };
    OptPorData = new QRadioButton("Por data:", this);
    OptPorPeriodo = new QRadioButton(QString::fromUtf8("Por período:"), this);
    nomeia(OptPorData, "OptPorData");
    nomeia(OptPorPeriodo, "OptPorPeriodo");
    CmbDt_Pagto = new QComboBox(this);
    CmbDt_Inicial = new QComboBox(this);
    CmbDt_final = new QComboBox(this);
    nomeia(CmbDt_Pagto, "CmbDt_Pagto");
    nomeia(CmbDt_Inicial, "CmbDt_Inicial");
    nomeia(CmbDt_final, "CmbDt_final");
    CmbDt_Inicial->setToolTip("Data inicial");
    CmbDt_final->setToolTip("Data final");
    CmdAtualizar = new QPushButton("Atualizar lista", this);
    nomeia(CmdAtualizar, "CmdAtualizar");
    LblBancoAgencia = new QLabel(QString::fromUtf8("Banco/agência:"), this);
    nomeia(LblBancoAgencia, "LblBancoAgencia");
    LstBanco_Agencia = new QListWidget(this);
    nomeia(LstBanco_Agencia, "LstBanco_Agencia");
    LstBanco_Agencia->setSelectionMode(QAbstractItemView::MultiSelection);
    LstBanco_Agencia->setToolTip("Ckique 2 vezes para Selecionar/Limpar");
    QFont fixa("Courier New");
    fixa.setStyleHint(QFont::TypeWriter);
    LstBanco_Agencia->setFont(fixa);
    ChkGeral = new QCheckBox("Geral ", this);
    ChkPorCodContabil = new QCheckBox(QString::fromUtf8("Por cód. contábil"), this);
    ChkContaPagAnoAnt = new QCheckBox("Conta pag. ano anterior", this);
    ChkPorBanco = new QCheckBox("Por banco", this);
    ChkPorLote = new QCheckBox("Por lote", this);
    nomeia(ChkGeral, "ChkGeral");
    nomeia(ChkPorCodContabil, "ChkPorCodContabil");
    nomeia(ChkContaPagAnoAnt, "ChkContaPagAnoAnt");
    nomeia(ChkPorBanco, "ChkPorBanco");
    nomeia(ChkPorLote, "ChkPorLote");
    TxtCopias = new QLineEdit("1", this);
    nomeia(TxtCopias, "TxtCopias");
    TxtCopias->setReadOnly(true);
    SpbCopias_Menos = new QToolButton(this);
    SpbCopias_Menos->setArrowType(Qt::DownArrow);
    SpbCopias_Mais = new QToolButton(this);
    SpbCopias_Mais->setArrowType(Qt::UpArrow);
    nomeia(SpbCopias_Menos, "SpbCopias_0");
    nomeia(SpbCopias_Mais, "SpbCopias_1");
    cmdImprimir = new QPushButton("I&mprimir", this);
    cmdSair = new QPushButton("Sai&r", this);
    nomeia(cmdImprimir, "cmdImprimir");
    nomeia(cmdSair, "cmdSair");
    for (QPushButton *b : {CmdAtualizar, cmdImprimir, cmdSair})
        b->setAutoDefault(true);

    auto *grade = new QGridLayout;
    grade->addWidget(OptPorData, 0, 0);
    grade->addWidget(CmbDt_Pagto, 0, 1);
    grade->addWidget(OptPorPeriodo, 1, 0);
    grade->addWidget(CmbDt_Inicial, 1, 1);
    grade->addWidget(CmbDt_final, 1, 2);
    grade->addWidget(CmdAtualizar, 1, 3);
    grade->addWidget(LblBancoAgencia, 2, 0);
    grade->addWidget(ChkGeral, 2, 3);
    grade->addWidget(LstBanco_Agencia, 3, 0, 1, 4);
    auto *opcoes = new QHBoxLayout;
    for (QCheckBox *c : {ChkPorCodContabil, ChkContaPagAnoAnt, ChkPorBanco, ChkPorLote})
        opcoes->addWidget(c);
    grade->addLayout(opcoes, 4, 0, 1, 4);
    auto *rodape = new QHBoxLayout;
    rodape->addWidget(new QLabel(QString::fromUtf8("Cópias"), this));
    rodape->addWidget(TxtCopias);
    rodape->addWidget(SpbCopias_Menos);
    rodape->addWidget(SpbCopias_Mais);
    rodape->addStretch();
    rodape->addWidget(cmdImprimir);
    rodape->addWidget(cmdSair);
    auto *corpo = new QVBoxLayout(this);
    corpo->addLayout(grade);
    corpo->addLayout(rodape);
    resize(720, 520);

    // clicked and activated fire on the clerk's action and not on setChecked or setCurrentIndex,
    // so the code below can set up the window without filling the list or showing messages.
    connect(OptPorData, &QRadioButton::clicked, this, &FrmEmissaoBDA::OptPorData_Click);
    connect(OptPorPeriodo, &QRadioButton::clicked, this, &FrmEmissaoBDA::OptPorPeriodo_Click);
    connect(CmbDt_Pagto, qOverload<int>(&QComboBox::activated), this, &FrmEmissaoBDA::CmbDt_Pagto_Click);
    connect(CmdAtualizar, &QPushButton::clicked, this, &FrmEmissaoBDA::CmdAtualizar_Click);
    connect(ChkPorBanco, &QCheckBox::clicked, this, &FrmEmissaoBDA::ChkPorBanco_Click);
    connect(ChkPorLote, &QCheckBox::clicked, this, &FrmEmissaoBDA::ChkPorLote_Click);
    connect(ChkGeral, &QCheckBox::clicked, this, &FrmEmissaoBDA::ChkGeral_Click);
    connect(SpbCopias_Menos, &QToolButton::clicked, this, &FrmEmissaoBDA::SpbCopias_DownClick);
    connect(SpbCopias_Mais, &QToolButton::clicked, this, &FrmEmissaoBDA::SpbCopias_UpClick);
    connect(cmdImprimir, &QPushButton::clicked, this, &FrmEmissaoBDA::cmdImprimir_Click);
    connect(cmdSair, &QPushButton::clicked, this, &FrmEmissaoBDA::cmdSair_Click);
    connect(LstBanco_Agencia, &QListWidget::itemDoubleClicked, this,
            [](QListWidgetItem *i) { i->setSelected(!i->isSelected()); });
    // The three date boxes are watched for gaining the focus, which empties the list in
    // eventFilter.
    for (QComboBox *c : {CmbDt_Pagto, CmbDt_Inicial, CmbDt_final})
        c->installEventFilter(this);

    OptPorData->setChecked(true);
    Enche_combo();
    const QString sistema = estado().Sistema_Requerimento;
    // The position fixes the number each box is stored under: ChkPorCodContabil is 1 and ChkGeral
    // is 5. closeEvent keeps the same order; changing one alone would swap the clerk's settings.
    QCheckBox *caixas[] = {ChkPorCodContabil, ChkContaPagAnoAnt, ChkPorLote, ChkPorBanco, ChkGeral};
    Protecao p;
    p([&] {
        for (int i = 0; i < 5; ++i)
            caixas[i]->setChecked(LeGrava_ControleTelas(false, sistema, kTela, i + 1).trimmed() == "S");
    });
    // Bank and batch exclude each other. Should both be stored as "S", batch wins, as it does in
    // ChkPorLote_Click.
    if (ChkPorLote->isChecked())
        ChkPorBanco->setChecked(false);
    ChkPorBanco->setEnabled(!ChkPorLote->isChecked());
}

FrmEmissaoBDA::~FrmEmissaoBDA() = default;

void FrmEmissaoBDA::Enche_combo()
{
    QVector<QDate> datas;
    Protecao p;
    if (!p([&] { datas = DatasAtualizadas(*estado().Conexao_Requerimento); }))
        return;
    for (QComboBox *c : {CmbDt_Pagto, CmbDt_Inicial, CmbDt_final}) {
        c->clear();
        for (const QDate &d : datas)
            c->addItem(dma(d));
    }
    // The dates come newest first, so the last item is the oldest. The proposed period thus runs
    // from the oldest updated date to the newest. With no dates, count() - 1 is -1, which means no
    // selection.
    CmbDt_Inicial->setCurrentIndex(CmbDt_Inicial->count() - 1);
    CmbDt_final->setCurrentIndex(CmbDt_final->count() > 0 ? 0 : -1);
    // QComboBox selects the first item added to it by itself; this undoes that, so the clerk has
    // to choose the payment date.
    CmbDt_Pagto->setCurrentIndex(-1);
}

void FrmEmissaoBDA::esvaziaLista()
{
    // Both go together: entries kept after the rows were cleared would no longer match what the
    // clerk sees.
    LstBanco_Agencia->clear();
    entradas_.clear();
}

bool FrmEmissaoBDA::periodoValido(Periodo &p, bool avisa)
{
    if (OptPorData->isChecked()) {
        // A single date is a period whose two ends are the same day, so the queries need no
        // separate case.
        p.inicio = p.fim = dataDe(CmbDt_Pagto);
        if (p.inicio.isValid())
            return true;
        if (avisa) {
            caixa::Beep();
            msg(QString::fromUtf8("É necessário indicar a data de pagto...!"), caixa::Informacao);
        }
        return false;
    }
    p.inicio = dataDe(CmbDt_Inicial);
    p.fim = dataDe(CmbDt_final);
    QString erro;
    // The case of both dates missing has to come first, or it would be reported as a missing final
    // date. Equal dates are accepted as a one-day period.
    if (!p.inicio.isValid() && !p.fim.isValid())
        erro = QString::fromUtf8("Nenhuma data indicada. Verifique...!");
    else if (!p.fim.isValid())
        erro = QString::fromUtf8("Data final não informada. Verifique...!");
    else if (!p.inicio.isValid())
        erro = QString::fromUtf8("Data inicial não informada. Verifique...!");
    else if (p.inicio > p.fim)
        erro = QString::fromUtf8("Data inicial maior que data final. Verifique...!");
    if (erro.isEmpty())
        return true;
    caixa::Beep();
    msg(erro, caixa::Critico);
    return false;
}

void FrmEmissaoBDA::Enche_ListBancoAgencia()
{
    // Emptied before any check, so a refused period or a failed query leaves no entries of the
    // previous choice to be printed.
    esvaziaLista();
    LblBancoAgencia->setText(ChkPorBanco->isChecked() ? QString("Banco:") : QString::fromUtf8("Banco/agência:"));
    Periodo p;
    // Returns without a message: the option boxes also call this method, and they may be ticked
    // before a date has been chosen. Only the print button insists on the date.
    if (OptPorData->isChecked() && !dataDe(CmbDt_Pagto).isValid())
        return;
    if (!periodoValido(p, true))
        return;
    // Batch mode never meets a ticked ChkPorBanco, because the constructor and ChkPorLote_Click
    // clear it, so testing bank first does not hide it.
    const Agrupamento g = ChkPorBanco->isChecked() ? Agrupamento::Banco
                          : ChkPorLote->isChecked() ? Agrupamento::Lote
                                                    : Agrupamento::Agencia;
    Protecao pr;
    pr([&] {
        entradas_ = bda::Enche_ListBancoAgencia(*estado().Conexao_Requerimento, *estado().Conexao_Contas, p, g);
    });
    // Rows are added in the order of entradas_, which lets the print use a row number as an index
    // into it.
    for (const Entrada &e : entradas_)
        LstBanco_Agencia->addItem(e.texto);
}

void FrmEmissaoBDA::OptPorData_Click() { esvaziaLista(); }
void FrmEmissaoBDA::OptPorPeriodo_Click() { esvaziaLista(); }

void FrmEmissaoBDA::CmbDt_Pagto_Click()
{
    if (!OptPorData->isChecked())
        return;
    Enche_ListBancoAgencia();
    // The rows are new and unselected, so ChkGeral has to be applied to them again. The other
    // handlers that refill the list do the same.
    ChkGeral_Click();
}

void FrmEmissaoBDA::CmdAtualizar_Click()
{
    // By date, choosing in CmbDt_Pagto already fills the list, so this button serves periods only.
    if (OptPorData->isChecked()) {
        caixa::Beep();
        msg(QString::fromUtf8("É necessário indicar que é por período."), caixa::Informacao);
        return;
    }
    Enche_ListBancoAgencia();
    ChkGeral_Click();
}

void FrmEmissaoBDA::ChkPorBanco_Click()
{
    Enche_ListBancoAgencia();
    ChkGeral_Click();
}

void FrmEmissaoBDA::ChkPorLote_Click()
{
    // Unticking by code emits no clicked signal, so ChkPorBanco_Click does not run and the list is
    // filled once, below.
    if (ChkPorLote->isChecked())
        ChkPorBanco->setChecked(false);
    ChkPorBanco->setEnabled(!ChkPorLote->isChecked());
    Enche_ListBancoAgencia();
    ChkGeral_Click();
}

// Runs on a click and after each refill. Ticked, it selects every row; unticked, it clears the
// whole selection, including rows the clerk had picked by hand.
void FrmEmissaoBDA::ChkGeral_Click()
{
    const bool todos = ChkGeral->isChecked();
    for (int i = 0; i < LstBanco_Agencia->count(); ++i)
        LstBanco_Agencia->item(i)->setSelected(todos);
    // With everything selected the list is locked, so no single entry can be dropped from a
    // general print.
    LstBanco_Agencia->setEnabled(!todos);
    // NoUpdate moves the current row without touching the selection; the plain setCurrentRow would
    // change it.
    if (LstBanco_Agencia->count() > 0)
        LstBanco_Agencia->setCurrentRow(0, QItemSelectionModel::NoUpdate);
}

void FrmEmissaoBDA::SpbCopias_DownClick()
{
    // 3 becomes 2, and 1 stays 1.
    TxtCopias->setText(QString::number(qMax(1, TxtCopias->text().toInt() - 1)));
}

void FrmEmissaoBDA::SpbCopias_UpClick() { TxtCopias->setText(QString::number(TxtCopias->text().toInt() + 1)); }

QString FrmEmissaoBDA::textoData(const Periodo &p) const
{
    return OptPorData->isChecked() ? "DATA: " + dma(p.inicio)
                                   : QString::fromUtf8("PERÍODO: ") + dma(p.inicio) + " a " + dma(p.fim);
}

void FrmEmissaoBDA::audita(const Periodo &p, const QString &texto)
{
    // Gives, for example, "DATA: 05/03/2024, BANCO: " followed by the entry's text. By batch the
    // label is the agency one and the batch number comes within the text.
    const QString t = textoData(p) + (ChkPorBanco->isChecked() ? QString(", BANCO: ") : QString::fromUtf8(", AGÊNCIA: ")) +
                      texto;
    Grava_Auditoria("0", "309", " ", " ", " ", QDateTime::currentDateTime().toString("dd/MM/yyyy HH:mm:ss"), t, "0",
                    "N", operadorAuditoria(), estado().NomeExecutavel, kJanela);
}

void FrmEmissaoBDA::cmdImprimir_Click()
{
    caixa::Beep();
    impressos_.clear();
    // -2 means not asked yet. It must differ from the answers of 0 and above, which are real
    // destinations; a negative answer ends the run, so it is not asked for again.
    destino_ = -2;
    escreveu_ = false;
    interrompido_ = false;
    // The selected rows are collected first, so the loop below does not depend on the selection
    // while it moves the current row.
    QVector<int> escolhidas;
    for (int i = 0; i < LstBanco_Agencia->count(); ++i)
        if (LstBanco_Agencia->item(i)->isSelected())
            escolhidas << i;
    if (escolhidas.isEmpty()) {
        caixa::Beep();
        msg(QString::fromUtf8("É necessário indicar o banco/agência...!"), caixa::Informacao);
        return;
    }
    Periodo p;
    if (!periodoValido(p, true))
        return;
    Ampulheta ampulheta;
    int abertos = 0;
    Protecao pr;
    // The count covers the whole period and all banks, not just the selected entries, so one open
    // batch anywhere in it stops the run before anything is audited or printed.
    if (!pr([&] { abertos = LotesAbertos(*estado().Conexao_Requerimento, p); }))
        return;
    if (abertos > 0) {
        msg(QString::fromUtf8("Os lotes da data indicada não foram (TODOS) atualizados. Verifique...!"),
            caixa::Critico);
        return;
    }
    for (int linha : escolhidas) {
        LstBanco_Agencia->setCurrentRow(linha, QItemSelectionModel::NoUpdate);
        // Audited before the gathering, so the record exists even if the entry turns out to have
        // no lines or the run stops in it.
        audita(p, entradas_.value(linha).texto);
        // Outcomes come back through interrompido_ and escreveu_, not through a return value. An
        // entry without lines sets neither, and the loop goes on.
        PreparaArq_Imprime(Tipo::Entrada, p, linha);
        if (interrompido_)
            break;
    }
    if (!interrompido_) {
        LstBanco_Agencia->setCurrentRow(0, QItemSelectionModel::NoUpdate);
        // The total and previous-year bulletins filter by no entry, so the row number passed to
        // them has no effect.
        if (ChkGeral->isChecked())
            PreparaArq_Imprime(Tipo::Geral, p, 0);
    }
    if (!interrompido_ && ChkContaPagAnoAnt->isChecked())
        PreparaArq_Imprime(Tipo::AnoAnterior, p, 0);
    caixa::Beep();
    // An interruption takes precedence even if some bulletins were already printed; the last
    // message appears when no bulletin had a group.
    msg(interrompido_ ? QString::fromUtf8("Processo interrompido...!")
        : escreveu_   ? QString::fromUtf8("Final de impressão.")
                      : QString::fromUtf8("Nenhum registro encontrado para a impressão...!"),
        caixa::Informacao);
    if (ChkGeral->isChecked() && LstBanco_Agencia->count() > 0)
        LstBanco_Agencia->setCurrentRow(0, QItemSelectionModel::NoUpdate);
}

// Produces one bulletin. It may return early without printing; only a failure, a refused question
// or a cancelled destination sets interrompido_, which ends the whole run.
void FrmEmissaoBDA::PreparaArq_Imprime(Tipo tipo, const Periodo &p, int linha)
{
    db::Connection &req = *estado().Conexao_Requerimento;
    Filtro f;
    f.periodo = p;
    f.anoAnterior = tipo == Tipo::AnoAnterior;
    // value() gives a default entry when the row is out of range, where operator[] would not be
    // allowed.
    const Entrada e = entradas_.value(linha);
    const bool porLote = tipo == Tipo::Entrada && ChkPorLote->isChecked();
    // An agency entry for bank 1, agency 25 filters by both codes, and by batch the lot is added.
    // The other two types leave the codes unset and so take all banks.
    if (tipo == Tipo::Entrada) {
        f.banco = e.banco;
        // By bank, e.agencia is merely the agency of the bank's first row; filtering by it would
        // leave out the others.
        if (!ChkPorBanco->isChecked())
            f.agencia = e.agencia;
        if (porLote)
            f.lote = e.lote;
    }
    const bool porContabil = ChkPorCodContabil->isChecked();
    // Reune calls this for a missing accounting code while it is still gathering, before the lock
    // is taken, so no one waits for the work table while the clerk decides.
    auto pergunta = [](const QString &codigo) {
        return caixa::MsgBox(PerguntaCodigoNaoCadastrado(codigo), caixa::SimNao, kDados) == caixa::Yes;
    };
    Boletim b;
    Protecao pr;
    if (!pr([&] { b = Reune(req, f, porContabil, pergunta); }) || b.interrompido) {
        interrompido_ = true;
        return;
    }
    // Nothing was billed for this filter, so the work table is left alone and the run continues
    // with the next bulletin.
    if (!b.temLinhas)
        return;
    // Stays true for the rest of the run, so it says whether any bulletin so far had groups, not
    // whether this one has.
    if (!b.grupos.isEmpty())
        escreveu_ = true;
    if (tipo != Tipo::AnoAnterior)
        cabecalho01_ = "Listagem do BDA";
    else if (!b.grupos.isEmpty())
        cabecalho01_ = "Contas pagas no ano anterior";
    // Asked once, at the first bulletin with groups, and reused by the later ones. A run that
    // finds nothing never asks.
    if (escreveu_ && destino_ == -2) {
        destino_ = Pergunta_DestinoImpressao();
        if (destino_ < 0) {
            interrompido_ = true;
            return;
        }
    }
    qint64 guias = 0;
    // Read before the lock is taken, with the same filter as the amounts, so the total belongs to
    // this bulletin.
    if (!pr([&] { guias = TotalGuias(req, f); })) {
        interrompido_ = true;
        return;
    }
    std::unique_ptr<db::Reserva> trava;
    if (!pr([&] { trava = SeguraTabelaTrabalho(req, "ctrl_temporarioreq2"); })) {
        interrompido_ = true;
        return;
    }
    // Released on every way out, after the rendering.
    struct Solta {
        // A reference, so trava keeps owning the lock. trava is declared first and therefore
        // destroyed after solta, which keeps the reference valid here.
        std::unique_ptr<db::Reserva> &t;
        ~Solta()
        {
            // A destructor is noexcept by default, so an exception leaving it would end the
            // program; releasing the lock may fail and has to be caught here.
            try {
                t.reset();
            } catch (...) {
                // A lease left behind expires by itself.
            }
        }
    } solta{trava};
    // Must come after the lock and before the rendering, which reads the rows from the table.
    if (!pr([&] { Grava(req, b.grupos); })) {
        interrompido_ = true;
        return;
    }
    // No bulletin of this run has had a group yet, so there is nothing to render and no
    // destination has been asked. Leaving here also releases the lock.
    if (!escreveu_)
        return;
    const Estado &est = estado();
    // True for the previous-year bulletin as well; both cover all banks and share the "Total"
    // heading.
    const bool geral = tipo != Tipo::Entrada;
    const QString sufixo = porLote ? QString(" (Parcial - por Lote)") : QString();
    // By batch this reads "Por agência (Parcial - por Lote)", since ChkPorBanco is off in that
    // mode.
    const QString cab02 = geral ? QString("Total")
                                : (ChkPorBanco->isChecked() ? QString("Por banco") : QString::fromUtf8("Por agência")) +
                                      sufixo;
    const QString cab03 = geral ? CmbDt_Pagto->currentText().trimmed() : e.texto.trimmed();
    // One date prints as "05/03/2024", a period as "01/03/2024 à 31/03/2024".
    const QString cab04 = geral                     ? QString()
                          : OptPorData->isChecked() ? dma(p.inicio)
                                                    : dma(p.inicio) + QString::fromUtf8(" à ") + dma(p.fim);
    // With 152 guides the report shows "(Total de guias: 152)"; zero leaves the number blank.
    const QString total = guias == 0 ? QString() : QString::number(guias);
    if (!pr([&] {
            // The same RptPrint serves each bulletin, so settings of the one before are cleared
            // first.
            RptPrint.Reset();
            RptPrint.setReportFileName(est.DirExe_Requerimento + "/Bda.rpt");
            RptPrint.setSelectionFormula("");
            RptPrint.setFormula(1, "Cabecalho01 = " + literal(cabecalho01_));
            RptPrint.setFormula(2, "Cabecalho02 = " + literal(cab02));
            // This heading can carry bank and agency names from the register, so the quote
            // doubling in literal matters: Pau d'Alho becomes 'Pau d''Alho', where a single quote
            // would end the formula's text early.
            RptPrint.setFormula(3, "Cabecalho03 = " + literal(cab03));
            RptPrint.setFormula(4, "Cabecalho04 = " + literal(cab04));
            RptPrint.setFormula(5, "TotaldeReg = " + literal("(Total de guias: " + total + ")"));
            RptPrint.setDataFile(0, Monta_NomeTabela(est.NomeBancodeDados_Requerimento, "TEMPORARIOREQ2"));
            RptPrint.setDataFile(1, Monta_NomeTabela(est.NomeBancodeDados_Contas, "CONTROLEIMPRESSAO"));
            Conecta_Relatorio(RptPrint);
            RptPrint.setDestination(destino_);
            if (destino_ == rpt::Relatorio::Impressora)
                RptPrint.setCopiesToPrinter(qMax(1, TxtCopias->text().toInt()));
            RptPrint.PrintReport();
        })) {
        interrompido_ = true;
        return;
    }
    // Added only after the print succeeded, so the list holds one text per rendered bulletin, in
    // print order.
    impressos_ << RptPrint.ultimoDocumento().texto();
}

void FrmEmissaoBDA::cmdSair_Click()
{
    // Within the main window the surrounding QMdiSubWindow is closed, and it closes the form along
    // with it.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

bool FrmEmissaoBDA::eventFilter(QObject *o, QEvent *e)
{
    // Entering a date box empties the list, because the date may now change and the entries would
    // belong to the old one.
    if (e->type() == QEvent::FocusIn) {
        const auto r = static_cast<QFocusEvent *>(e)->reason();
        // Closing a drop-down gives the focus back with the popup reason. Without this test, the
        // list just filled after choosing a payment date could be emptied at once; coming back
        // from a message box would do the same.
        if (r != Qt::PopupFocusReason && r != Qt::ActiveWindowFocusReason &&
            (o == CmbDt_Pagto || o == CmbDt_Inicial || o == CmbDt_final))
            esvaziaLista();
    }
    return QWidget::eventFilter(o, e);
}

void FrmEmissaoBDA::closeEvent(QCloseEvent *e)
{
    // The flag makes the settings be stored once, even if the close event arrives again.
    if (!fechando_) {
        fechando_ = true;
        caixa::Beep();
        const QString sistema = estado().Sistema_Requerimento;
        // Same order as in the constructor, since the position is the number each box is stored
        // under.
        const QCheckBox *caixas[] = {ChkPorCodContabil, ChkContaPagAnoAnt, ChkPorLote, ChkPorBanco, ChkGeral};
        Protecao p;
        // The result is not looked at: if storing fails, the window still closes.
        p([&] {
            for (int i = 0; i < 5; ++i)
                LeGrava_ControleTelas(true, sistema, kTela, i + 1, caixas[i]->isChecked() ? "S" : "N");
        });
    }
    QWidget::closeEvent(e);
}

} // namespace rq::bda
