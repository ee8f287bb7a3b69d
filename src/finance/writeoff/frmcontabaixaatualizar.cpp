/*
 * Shows the batch covers of one payment date and updates that whole date at once. Choosing a date
 * clears the form and loads the covers into mostrada_ and the grid. The update hands mostrada_
 * back to AtualizaData along with the date, so the outcome can tell that batches changed after
 * they were shown. A good outcome marks the rows and passes the paid requests on to the transfer;
 * a mismatch reloads the grid. Queries run inside a Protecao, whose false result ends the grid,
 * update and transfer steps. Focus on the combo drops the chosen date, which must then be picked
 * again.
 */
#include "finance/writeoff/frmcontabaixaatualizar.h"

#include "common/ampulheta.h"
#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/mensagens.h"
#include "common/regras.h"
#include "common/relatorio.h"
#include "common/sqltexto.h"
#include "common/utf8.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace rq::baixa {

namespace {

int aviso(const QString &texto, int estilo) { return caixa::MsgBox(texto, estilo, u(kTitulo)); }
int aviso(const char *texto, int estilo) { return aviso(u(texto), estilo); }

// Twips to pixels at the usual 15 twips a pixel.
int px(int twips) { return twips / 15; }

} // namespace

FrmContaBaixaAtualizar::FrmContaBaixaAtualizar(QWidget *parent) : QWidget(parent)
{
    setObjectName("FrmContaBaixaAtualizar");
    setWindowTitle(u(" Atualização na baixa da conta"));
    // Closing destroys the form, so it has to live on the heap, and no pointer to it may be used
    // after close().
    setAttribute(Qt::WA_DeleteOnClose);
    CmbDt_Pagto = new QComboBox(this);
    CmbDt_Pagto->setObjectName("CmbDt_Pagto");
    Grade = new QTableWidget(this);
    Grade->setObjectName("Grade");
    TxtTot_Guias = new QLineEdit(this);
    TxtTot_Guias->setObjectName("TxtTot_Guias");
    TxtTot_Valor = new QLineEdit(this);
    TxtTot_Valor->setObjectName("TxtTot_Valor");
    for (QLineEdit *e : {TxtTot_Guias, TxtTot_Valor}) {
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignRight);
    }
    PrgAtualizacao = new QProgressBar(this);
    PrgAtualizacao->setObjectName("PrgAtualizacao");
    PrgAtualizacao->setRange(0, 4);
    auto botao = [this](const char *nome, const char *texto) {
        auto *b = new QPushButton(u(texto), this);
        b->setObjectName(nome);
        return b;
    };
    CmdAtualizar = botao("CmdAtualizar", "A&tualizar");
    CmdImprimir = botao("CmdImprimir", "I&mp. capa lote");
    CmdFinalizar = botao("CmdFinalizar", "Sai&r");

    auto *v = new QVBoxLayout(this);
    auto *topo = new QHBoxLayout;
    topo->addWidget(new QLabel(u(" Data de pagto :")));
    topo->addWidget(CmbDt_Pagto, 1);
    v->addLayout(topo);
    v->addWidget(Grade, 1);
    auto *tot = new QHBoxLayout;
    tot->addWidget(new QLabel(u("Guias:")));
    tot->addWidget(TxtTot_Guias);
    tot->addWidget(new QLabel(u("Valor:")));
    tot->addWidget(TxtTot_Valor);
    v->addLayout(tot);
    v->addWidget(PrgAtualizacao);
    auto *botoes = new QHBoxLayout;
    for (QPushButton *b : {CmdAtualizar, CmdImprimir, CmdFinalizar})
        botoes->addWidget(b);
    v->addLayout(botoes);
    // The terms repeat the column widths of Config_Grade and have to change with them. They add up
    // to 6250 twips, which px() cuts to 416, so the window opens 476 pixels wide.
    resize(px(1500 + 700 + 1100 + 1400 + 1550) + 60, 360);

    CmbDt_Pagto->installEventFilter(this);
    // activated is emitted only for a choice made by the user, so the setCurrentIndex(-1) calls in
    // this form never start a query.
    connect(CmbDt_Pagto, &QComboBox::activated, this, &FrmContaBaixaAtualizar::CmbDt_Pagto_Click);
    connect(CmdAtualizar, &QPushButton::clicked, this, &FrmContaBaixaAtualizar::CmdAtualizar_Click);
    connect(CmdImprimir, &QPushButton::clicked, this, &FrmContaBaixaAtualizar::CmdImprimir_Click);
    connect(CmdFinalizar, &QPushButton::clicked, this, &FrmContaBaixaAtualizar::CmdFinalizar_Click);
    // Runs last because it fills the combo and changes the visibility of widgets that must already
    // exist.
    Form_Load();
}

void FrmContaBaixaAtualizar::Config_Grade()
{
    Grade->setColumnCount(5);
    Grade->setHorizontalHeaderLabels(
        {u("Banco/agência"), u("Lote"), u("Qtde guias"), u("Valor"), u("Situação")});
    // Widths in twips. The integer division drops the remainder: 1500 gives 100 pixels, 700 gives
    // 46 and 1550 gives 103.
    const int larguras[] = {1500, 700, 1100, 1400, 1550};
    for (int i = 0; i < 5; ++i)
        Grade->setColumnWidth(i, px(larguras[i]));
    Grade->horizontalHeader()->setFixedHeight(px(230) + 6);
    Grade->verticalHeader()->hide();
    Grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grade->setSelectionMode(QAbstractItemView::NoSelection);
}

void FrmContaBaixaAtualizar::Form_Load()
{
    Config_Grade();
    const Estado &e = estado();
    // Any database name other than the standard one counts as a closing copy. Only the name in use
    // is trimmed and put in upper case, so NomePadrao_Requerimento has to be held that way
    // already.
    copiaFechamento_ = e.NomeBancodeDados_Requerimento.trimmed().toUpper() != e.NomePadrao_Requerimento;
    QVector<QDate> datas;
    Protecao p;
    // If the query fails, datas stays empty and the form opens with no date to choose.
    p([&] { datas = DatasAbertas(ConexaoRequerimento()); });
    for (const QDate &d : datas)
        CmbDt_Pagto->addItem(d.toString("dd/MM/yyyy"), d);
    // The first item added to an empty combo becomes the current one; this undoes that, so no date
    // looks chosen on opening.
    CmbDt_Pagto->setCurrentIndex(-1);
    CmdAtualizar->setVisible(!copiaFechamento_);
    sms_ = LeGrava_ControleTelas(false, e.Sistema_Contas, kTelaSMSEmail, 1).trimmed() == "S";
    email_ = LeGrava_ControleTelas(false, e.Sistema_Contas, kTelaSMSEmail, 9).trimmed() == "S";
    Limpar_Variaveis();
}

// The date travels as item data, not as parsed text. With no item selected the data is empty and
// the result is an invalid QDate, which the callers test for.
QDate FrmContaBaixaAtualizar::dataEscolhida() const { return CmbDt_Pagto->currentData().toDate(); }

// Also enables the update button again, since Preenche_Grade may have disabled it for an earlier
// date. It therefore has to run before Preenche_Grade, not after it.
void FrmContaBaixaAtualizar::Limpar_Variaveis()
{
    TxtTot_Guias->clear();
    TxtTot_Valor->clear();
    Grade->setRowCount(0);
    mostrada_ = {};
    CmdAtualizar->setEnabled(!copiaFechamento_);
    PrgAtualizacao->setVisible(false);
}

void FrmContaBaixaAtualizar::CmbDt_Pagto_GotFocus()
{
    CmbDt_Pagto->setCurrentIndex(-1);
    Limpar_Variaveis();
}

void FrmContaBaixaAtualizar::CmbDt_Pagto_Click()
{
    Limpar_Variaveis();
    if (dataEscolhida().isValid())
        Preenche_Grade();
}

// Expects a form just cleared by Limpar_Variaveis: on a failed query it returns at once, leaving
// the grid empty and mostrada_ without covers.
void FrmContaBaixaAtualizar::Preenche_Grade()
{
    Ampulheta ampulheta;
    GradeCapas g;
    Protecao p;
    if (!p([&] { g = baixa::Preenche_Grade(ConexaoRequerimento(), dataEscolhida()); }))
        return;
    // Kept even when there are no covers, so that mostrada_ always belongs to the date last
    // loaded.
    mostrada_ = g;
    if (g.linhas.isEmpty()) {
        caixa::Beep();
        caixa::Beep();
        aviso("Não existe capa de lote com esta data de pagto. Verifique...!", caixa::Critico);
        return;
    }
    Grade->setRowCount(int(g.linhas.size()));
    for (int i = 0; i < g.linhas.size(); ++i) {
        const LinhaCapa &l = g.linhas[i];
        // Codes are padded with zeros: bank 1 and agency 23 show as 001/0023, batch 5 as 05 and 12
        // guides as 00012. The order of the cells is that of the headers in Config_Grade.
        const QStringList celulas{
            QString("%1/%2").arg(l.banco, 3, 10, QChar('0')).arg(l.agencia, 4, 10, QChar('0')),
            QString("%1").arg(l.lote, 2, 10, QChar('0')), QString("%1").arg(l.qtde, 5, 10, QChar('0')),
            FormataNumero(l.valor, 2, true), l.estado};
        for (int c = 0; c < 5; ++c) {
            auto *item = new QTableWidgetItem(celulas[c]);
            item->setTextAlignment(Qt::AlignCenter);
            Grade->setItem(i, c, item);
        }
    }
    // One divergent batch blocks the update of the whole date, while the rows and totals stay
    // visible for checking.
    if (g.divergente)
        CmdAtualizar->setEnabled(false);
    TxtTot_Guias->setText(QString::number(g.totQtde));
    TxtTot_Valor->setText(FormataNumero(g.totValor, 2, true));
}

void FrmContaBaixaAtualizar::CmdAtualizar_Click()
{
    const QDate d = dataEscolhida();
    if (!d.isValid()) {
        caixa::Beep();
        aviso("É necessário indicar a data de pagto. Verifique...!", caixa::Informacao);
        return;
    }
    // Declared outside the block below because the outcome is read after the hourglass and the
    // Protecao have been destroyed.
    Atualizacao a;
    {
        Ampulheta ampulheta;
        PrgAtualizacao->setVisible(true);
        PrgAtualizacao->setValue(1);
        Protecao p;
        const bool ok = p([&] { a = AtualizaData(ConexaoRequerimento(), d, mostrada_, sms_, email_); });
        PrgAtualizacao->setValue(4);
        if (!ok) {
            // Only these two answers to the error prompt announce an interruption; any other
            // failure ends without a further message here.
            if (p.resposta == caixa::Abort || p.resposta == caixa::Cancel) {
                caixa::Beep();
                aviso("Processo interrompido...!", caixa::Informacao);
            }
            return;
        }
    }
    switch (a.fim) {
    case Atualizacao::NenhumRegistro:
        caixa::Beep();
        aviso("Nenhum registro à ser atualizado. Verifique...!", caixa::Informacao);
        return;
    case Atualizacao::RequerimentoAusente:
        caixa::Beep();
        aviso("Requerimento não encontrado. Verifique...!", caixa::Critico);
        return;
    case Atualizacao::Divergente:
        caixa::Beep();
        aviso("Existe lote com diferença na baixa. Verifique...!", caixa::Critico);
        // Clearing enables the button and the reload disables it again if the divergence is still
        // there, so the grid and the button both follow the fresh figures.
        Limpar_Variaveis();
        Preenche_Grade();
        return;
    // Both cases mean another station got there first. They differ only in the text; the reload
    // replaces mostrada_, so the next attempt is compared with current data.
    case Atualizacao::AtualizadaFora:
    case Atualizacao::Alterada:
        caixa::Beep();
        aviso(a.fim == Atualizacao::AtualizadaFora
                  ? u("Os lotes desta data já foram atualizados em outra estação. Nada foi atualizado aqui e a "
                      "grade foi recarregada.")
                  : u("Os lotes desta data foram alterados em outra estação depois de mostrados aqui. Nada foi "
                      "atualizado e a grade foi recarregada: confira antes de atualizar."),
              caixa::Exclamacao);
        Limpar_Variaveis();
        Preenche_Grade();
        return;
    case Atualizacao::Ok:
        break;
    }
    // The rows are relabelled in place without a new query. The text compared must be exactly the
    // one the grid query gives to open batches, or the row keeps its old label.
    for (int i = 0; i < Grade->rowCount(); ++i) {
        QTableWidgetItem *item = Grade->item(i, 4);
        if (item && item->text() == "Desatualizado") {
            item->setText("Atualizado - Ok");
            Grade->viewport()->update();
        }
    }
    AtualizaContaseConsumo(a.pagos);
    caixa::Beep();
    aviso(u("Final de atualização."), caixa::Informacao);
}

// Runs after the update has ended with Ok, so a failure here only skips the transfer. Warnings are
// shown one by one first, and the transfer action is started only if some keys remain after the
// filter.
void FrmContaBaixaAtualizar::AtualizaContaseConsumo(const QStringList &pagos)
{
    Transferencia t;
    Protecao p;
    if (!p([&] { t = FiltraTransferencia(ConexaoRequerimento(), pagos); }))
        return;
    for (const QString &texto : t.avisos) {
        caixa::Beep();
        aviso(texto, caixa::Critico);
    }
    if (!t.chaves.isEmpty())
        executaAcaoValores("TransfereListaRequerimentos", t.chaves, this);
}

void FrmContaBaixaAtualizar::CmdImprimir_Click()
{
    const int destino = Pergunta_DestinoImpressao();
    // A negative destination means no printing, so it is tested before the report is touched.
    if (destino < 0)
        return;
    Ampulheta ampulheta;
    const Estado &e = estado();
    Protecao p;
    p([&] {
        // RptPrint is a member reused by each print, so it is reset before the file, tables and
        // destination are set.
        RptPrint.Reset();
        RptPrint.setReportFileName(e.DirExe_Requerimento + "/capalote.rpt");
        RptPrint.setDataFile(0, Monta_NomeTabela(e.NomeBancodeDados_Contas, "BANCO"));
        RptPrint.setDataFile(1, Monta_NomeTabela(e.NomeBancodeDados_Requerimento, "CAPA_LOTE"));
        Conecta_Relatorio(RptPrint);
        Define_SubRelatorioImpressao(RptPrint, "Cabec");
        RptPrint.setDestination(destino);
        RptPrint.PrintReport();
    });
}

void FrmContaBaixaAtualizar::CmdFinalizar_Click() { close(); }

void FrmContaBaixaAtualizar::closeEvent(QCloseEvent *e)
{
    caixa::Beep();
    QWidget::closeEvent(e);
}

// Watches the combo without consuming anything: the event goes on to the base filter, so the combo
// still handles its own focus and keys.
bool FrmContaBaixaAtualizar::eventFilter(QObject *o, QEvent *e)
{
    if (o == CmbDt_Pagto && e->type() == QEvent::FocusIn)
        CmbDt_Pagto_GotFocus();
    if (o == CmbDt_Pagto && e->type() == QEvent::KeyRelease) {
        const int k = static_cast<QKeyEvent *>(e)->key();
        // These keys work as a way to clear the choice, with the same effect as entering the combo
        // again.
        if (k == Qt::Key_Delete || k == Qt::Key_Backspace || k == Qt::Key_Escape)
            CmbDt_Pagto_GotFocus();
    }
    return QWidget::eventFilter(o, e);
}

} // namespace rq::baixa
