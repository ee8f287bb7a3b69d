/*
 * Runs the receivables report from two month boxes and a copy count. Leaving a month box checks
 * and normalises it; the print button reads both again, gathers the rows, and fills and renders
 * the shared work table under its lock. Each database or report step goes through Protecao, whose
 * false result makes the steps after it be skipped. The lock is given back before the closing
 * message, and a print that had rows is audited.
 */
#include "finance/reports/frmcontasareceberreq.h"

#include "common/ampulheta.h"
#include "common/caixa.h"
#include "common/controletelas.h"
#include "common/erros.h"
#include "common/relatorio.h"
#include "common/sqltexto.h"
#include "common/trabalho.h"
#include "common/validacao.h"
#include "common/estado/estado.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace rq::receber {

namespace {
const QString kJanela = "FrmContasAreceberReq";
const QString kDados = "Controle de Dados";

// The month a box holds ("mm/yyyy"), or an invalid date.
QDate mes(const QLineEdit *t)
{
    // Works on the digits alone, so the mask's slash does not matter: "03/2024" gives "01032024",
    // the first of March. Month 13 or an incomplete entry gives an invalid date.
    const QString d = Somente_Numeros(t->text());
    return d.size() == 6 ? QDate::fromString("01" + d, "ddMMyyyy") : QDate();
}
} // namespace

FrmContasAreceberReq::FrmContasAreceberReq()
{
    setObjectName(kJanela);
    setWindowTitle(" Contas a receber");
    // Qt deletes the form once it has closed, so it must be created with new and not used after
    // closing.
    setAttribute(Qt::WA_DeleteOnClose);
    auto caixa = [this](const char *nome) {
        auto *t = new QLineEdit(this);
        t->setObjectName(nome);
        // Month and year as digits; the mask places them.
        t->setInputMask("99/9999");
        // QLineEdit has no signal for losing focus that also tells the reason, so the form watches
        // the boxes through eventFilter.
        t->installEventFilter(this);
        return t;
    };
    mskdata_ref_Inic = caixa("mskdata_ref_Inic");
    mskdata_ref_final = caixa("mskdata_ref_final");
    mskdata_ref_Inic->setToolTip(QString::fromUtf8("Referência inicial (mm/aaaa)"));
    mskdata_ref_final->setToolTip(QString::fromUtf8("Referência final (mm/aaaa)"));
    TxtCopias = new QLineEdit("1", this);
    TxtCopias->setObjectName("TxtCopias");
    TxtCopias->setReadOnly(true);
    SpbCopias_Menos = new QToolButton(this);
    SpbCopias_Menos->setObjectName("SpbCopias_0");
    SpbCopias_Menos->setArrowType(Qt::DownArrow);
    SpbCopias_Mais = new QToolButton(this);
    SpbCopias_Mais->setObjectName("SpbCopias_1");
    SpbCopias_Mais->setArrowType(Qt::UpArrow);
    cmdimprimir = new QPushButton("I&mprimir", this);
    cmdimprimir->setObjectName("cmdimprimir");
    cmdfinalizar = new QPushButton("Sai&r", this);
    cmdfinalizar->setObjectName("cmdfinalizar");
    for (QPushButton *b : {cmdimprimir, cmdfinalizar})
        b->setAutoDefault(true);
    auto *ref = new QGroupBox(QString::fromUtf8(" Referência "), this);
    auto *hr = new QHBoxLayout(ref);
    hr->addWidget(mskdata_ref_Inic);
    hr->addWidget(new QLabel(QString::fromUtf8("à"), ref));
    hr->addWidget(mskdata_ref_final);
    auto *copias = new QGroupBox(QString::fromUtf8("Cópias"), this);
    auto *hc = new QHBoxLayout(copias);
    hc->addWidget(TxtCopias);
    hc->addWidget(SpbCopias_Menos);
    hc->addWidget(SpbCopias_Mais);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(cmdimprimir);
    botoes->addWidget(cmdfinalizar);
    auto *corpo = new QVBoxLayout(this);
    corpo->addWidget(ref);
    corpo->addWidget(copias);
    corpo->addLayout(botoes);
    connect(SpbCopias_Menos, &QToolButton::clicked, this, &FrmContasAreceberReq::SpbCopias_DownClick);
    connect(SpbCopias_Mais, &QToolButton::clicked, this, &FrmContasAreceberReq::SpbCopias_UpClick);
    connect(cmdimprimir, &QPushButton::clicked, this, &FrmContasAreceberReq::CmdImprimir_Click);
    connect(cmdfinalizar, &QPushButton::clicked, this, &FrmContasAreceberReq::CmdFinalizar_Click);

    const Estado &e = estado();
    // Any request database other than the standard one counts as a copy. Only the left name is
    // trimmed and upper-cased, so NomePadrao_Requerimento has to be in upper case already.
    const bool copia = e.NomeBancodeDados_Requerimento.trimmed().toUpper() != e.NomePadrao_Requerimento;
    QDate fim;
    Protecao p;
    p([&] { fim = MesFinalProposto(*e.Conexao_Contas, *e.Conexao_Requerimento, copia); });
    // If the lookup fails, fim stays invalid and the box is left empty for the operator to fill.
    if (fim.isValid())
        mskdata_ref_final->setText(MesAno(fim));
}

FrmContasAreceberReq::~FrmContasAreceberReq() = default;

void FrmContasAreceberReq::mskdata_ref_LostFocus(QLineEdit *caixaTexto)
{
    // With a mask, text() of an empty box still contains the slash, so emptiness has to be tested
    // on the digits.
    const QString d = Somente_Numeros(caixaTexto->text());
    if (d.isEmpty()) {
        caixaTexto->clear();
        return;
    }
    QString t = d;
    // Valida_Data is given the copy t, and the box is rewritten from d further down. The message
    // inside this branch covers only an entry without six digits.
    if (d.size() != 6 || !Valida_Data(t, false, true, true)) {
        if (d.size() != 6) {
            caixa::Beep();
            caixa::MsgBox(QString::fromUtf8("Data inválida...!"), caixa::Critico, "Controle de Data");
        }
        // The box is emptied before it takes the focus back, so leaving it again without typing
        // passes the empty test and does not trap the operator.
        caixaTexto->clear();
        caixaTexto->setFocus();
        return;
    }
    // "032024" is shown as "03/2024".
    caixaTexto->setText(d.left(2) + "/" + d.mid(2));
}

void FrmContasAreceberReq::SpbCopias_UpClick() { TxtCopias->setText(QString::number(TxtCopias->text().toInt() + 1)); }

void FrmContasAreceberReq::SpbCopias_DownClick()
{
    // The count stops at 1; there is no upper limit.
    if (TxtCopias->text().toInt() > 1)
        TxtCopias->setText(QString::number(TxtCopias->text().toInt() - 1));
}

void FrmContasAreceberReq::CmdImprimir_Click()
{
    impresso_.clear();
    Meses m;
    m.fim = mes(mskdata_ref_final);
    const QDate inicio = mes(mskdata_ref_Inic);
    // The order can be checked only when both months are valid. A missing final month falls
    // through to the next test, while a missing initial month is accepted.
    if (inicio.isValid() && m.fim.isValid() && inicio > m.fim) {
        caixa::MsgBox(QString::fromUtf8("Data inicial é maior que a data final. Verifique...!"), caixa::Critico, kDados);
        return;
    }
    if (!m.fim.isValid()) {
        caixa::Beep();
        caixa::MsgBox(QString::fromUtf8("É necessário informar a data final. Verifique...!"), caixa::Critico, kDados);
        mskdata_ref_final->setFocus();
        return;
    }
    // Without an initial month, m.inicio keeps the state Meses gave it, and the report is limited
    // by the final month.
    if (inicio.isValid())
        m.inicio = inicio;
    // Asked before anything is read or locked, so giving up here leaves the work table as it was.
    const int destino = Pergunta_DestinoImpressao();
    if (destino < 0)
        return;
    Ampulheta ampulheta;
    db::Connection &req = *estado().Conexao_Requerimento;
    QVector<financeiro::LinhaTrabalho> linhas;
    Protecao p;
    // The rows are gathered before the lock is requested, so other users of the work table do not
    // wait for this query.
    bool ok = p([&] { linhas = Reune(req, m); });
    // Declared outside the protected steps so that the lock outlives them and covers both the
    // filling and the rendering.
    std::unique_ptr<db::Reserva> trava;
    if (ok)
        ok = p([&] { trava = SeguraTabelaTrabalho(req, "ctrl_temporarioreq2"); });
    if (ok) {
        const Estado &e = estado();
        ok = p([&] {
            // The report reads TEMPORARIOREQ2 itself, so filling and printing share one lock;
            // releasing it in between would let another print replace the rows.
            financeiro::GravaTemporarioReq2(req, linhas);
            RptPrint.Reset();
            RptPrint.setReportFileName(e.DirExe_Requerimento + "/ContasAreceberReq.rpt");
            RptPrint.setFormula(1, FormulaDataLimite(m));
            RptPrint.setDataFile(0, Monta_NomeTabela(e.NomeBancodeDados_Requerimento, "TEMPORARIOREQ2"));
            RptPrint.setDataFile(1, Monta_NomeTabela(e.NomeBancodeDados_Contas, "CONTROLEIMPRESSAO"));
            Conecta_Relatorio(RptPrint);
            RptPrint.setDestination(destino);
            // The copy count applies to the printer alone; other destinations ignore the box.
            if (destino == rpt::Relatorio::Impressora)
                RptPrint.setCopiesToPrinter(qMax(1, TxtCopias->text().toInt()));
            RptPrint.PrintReport();
            // Set only after PrintReport returned, so after a failed print the text stays empty,
            // as cleared at the start.
            impresso_ = RptPrint.ultimoDocumento().texto();
        });
    }
    // Released before the message boxes below: they wait for the operator, and the lock would be
    // held all that time.
    try {
        trava.reset();
    } catch (...) {
        // A lease left behind expires by itself.
    }
    if (!ok) {
        caixa::MsgBox(QString::fromUtf8("Processo interrompido...!"), caixa::Critico, kDados);
        return;
    }
    // Returning here skips the audit record, so it is written only for a print that had rows.
    if (linhas.isEmpty()) {
        caixa::MsgBox(QString::fromUtf8("Nenhum registro à ser impresso...!"), caixa::Informacao, kDados);
        return;
    }
    Grava_Auditoria("0", "306", " ", " ", " ", QDateTime::currentDateTime().toString("dd/MM/yyyy HH:mm:ss"),
                    TextoAuditoria(m), "0", "N", operadorAuditoria(), estado().NomeExecutavel, kJanela);
    caixa::MsgBox(QString::fromUtf8("Final da impressão do Contas a receber."), caixa::Informacao, kDados);
}

void FrmContasAreceberReq::CmdFinalizar_Click()
{
    // Inside the main window the form sits in a QMdiSubWindow. Closing that frame also closes the
    // form, whereas closing only the form would not go through the frame.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

bool FrmContasAreceberReq::eventFilter(QObject *o, QEvent *e)
{
    // Once closing has begun the boxes are no longer checked; otherwise a half-typed month could
    // raise a message and pull the focus back.
    if (e->type() == QEvent::FocusOut && !fechando_) {
        const auto r = static_cast<QFocusEvent *>(e)->reason();
        // A popup menu or a switch to another window takes the focus without the operator leaving
        // the field, so neither starts the check.
        if (r != Qt::PopupFocusReason && r != Qt::ActiveWindowFocusReason &&
            (o == mskdata_ref_Inic || o == mskdata_ref_final))
            mskdata_ref_LostFocus(static_cast<QLineEdit *>(o));
    }
    // The event is passed on, so the box still does its own focus handling.
    return QWidget::eventFilter(o, e);
}

void FrmContasAreceberReq::closeEvent(QCloseEvent *e)
{
    if (!fechando_) {
        // Set before the base class runs, so eventFilter already sees it when closing moves the
        // focus. It also keeps the beep to one if the close event comes twice.
        fechando_ = true;
        caixa::Beep();
    }
    QWidget::closeEvent(e);
}

} // namespace rq::receber
