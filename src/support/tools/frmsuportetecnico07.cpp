/*
 * Collects a period, a reason and optional filters from the clerk and cancels the matching
 * requests in one run. Dates are checked when a box loses the focus and again on confirming, both
 * through saiData. Entering the initial date box starts a new entry and clears the fields, so code
 * that puts the focus back must set refocando_ first if the text is to survive. The run itself is
 * in CancelaRequerimentosPeriodo; this window shows its progress, offers another attempt after a
 * failure and reports the count.
 */
#include "support/tools/frmsuportetecnico07.h"

#include "common/ampulheta.h"
#include "common/caixa.h"
#include "common/erros.h"
#include "common/erros_adiados.h"
#include "common/estado/estado.h"
#include "common/janelas.h"
#include "common/limites.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "support/convencoes.h"
#include "support/tools/cancela_periodo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace rq::suporte {

namespace {

const QString kTitulo07 = "Controle de Dados";

void informa07(const QString &texto) { caixa::MsgBox(texto, caixa::Informacao, kTitulo07); }
void recusa07(const QString &texto) { caixa::MsgBox(texto, caixa::Critico, kTitulo07); }

// A date box's eight digits "ddmmyyyy" as a real day of 1900 or later.
QDate dataDaCaixa07(const QLineEdit *caixa)
{
    // "31022024" is no real day and "01011899" is too early; both give a null date, as does an
    // empty box. Callers that accept an empty box must test for it separately.
    const QDate d = QDate::fromString(caixa->text().trimmed(), "ddMMyyyy");
    return d.isValid() && d.year() >= 1900 ? d : QDate();
}

} // namespace

FrmSuporteTecnico07::FrmSuporteTecnico07()
{
    setObjectName("FrmSuporteTecnico07");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Cancelar requerimentos");
    auto caixa = [this](const char *nome) {
        auto *c = new QLineEdit(this);
        c->setObjectName(nome);
        return c;
    };
    auto grupo = [this](const char *nome, const QString &titulo) {
        auto *g = new QGroupBox(titulo, this);
        g->setObjectName(nome);
        return g;
    };
    FramePeriodo = grupo("FramePeriodo", u("Período (Data do requerimento) "));
    mskDataInicial = caixa("mskDataInicial");
    mskDataFinal = caixa("mskDataFinal");
    for (QLineEdit *d : {mskDataInicial, mskDataFinal}) {
        limitaDigitos(d, 8);
        d->setPlaceholderText("ddmmaaaa");
        // The window filters the events of both date boxes; eventFilter clears them on entry and
        // checks them on leaving.
        d->installEventFilter(this);
    }
    mskDataInicial->setToolTip(u("Data inicial (ddmmaaaa)"));
    mskDataFinal->setToolTip(u("Data final (ddmmaaaa)"));
    Label2 = new QLabel(u("à"), this);
    Label2->setObjectName("Label2");
    SSPanel1 = new QLabel(u("OBS: Os requerimentos com OS baixada, enviados ao CC e inscritos em DA não serão "
                            "cancelados."),
                          this);
    SSPanel1->setObjectName("SSPanel1");
    SSPanel1->setWordWrap(true);
    FrameTipoReq = grupo("FrameTipoReq", "Tipo de requerimento");
    ChkPorOrigem = new QCheckBox("Por origem:", this);
    ChkPorOrigem->setObjectName("ChkPorOrigem");
    ChkPorRequerimento = new QCheckBox("Por tipo:", this);
    ChkPorRequerimento->setObjectName("ChkPorRequerimento");
    CmbOrigem = new QComboBox(this);
    CmbOrigem->setObjectName("CmbOrigem");
    CmbOrigem->setToolTip("Origem dos requerimentos");
    lstTipoReq = new QListWidget(this);
    lstTipoReq->setObjectName("lstTipoReq");
    lstTipoReq->setSelectionMode(QAbstractItemView::MultiSelection);
    lstTipoReq->setToolTip("Tipos de requerimento");
    // The lines of both lists are padded with blanks, so their codes line up under a fixed-width
    // font.
    const QFont fixa = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    lstTipoReq->setFont(fixa);
    CmbOrigem->setFont(fixa);
    chkDesconsiderarIndeferidas = new QCheckBox("Desconsiderar OS Indeferidas", this);
    chkDesconsiderarIndeferidas->setObjectName("chkDesconsiderarIndeferidas");
    chkDesconsiderarIndeferidas->setToolTip(u("Se a opção estiver marcada o programa não irá cancelar os "
                                              "requerimentos que tem Ordens de Serviço com situação de Indeferida"));
    FrameMotivo = grupo("FrameMotivo", "Motivo");
    txtMotivo = caixa("txtMotivo");
    txtMotivo->setToolTip("Motivo do cancelamento");
    // The reason is kept whole in the reversal rows.
    limitaPelaColuna(txtMotivo, schema::Banco::Requerim, "estorno", "motivo", "Motivo");
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName("ProgressBar1");
    // Hidden until a run starts, and hidden again once it ends.
    ProgressBar1->setVisible(false);
    cmdConfirmaCancelamentoReq = new QPushButton("&Executar", this);
    cmdConfirmaCancelamentoReq->setObjectName("cmdConfirmaCancelamentoReq");
    cmdSair = new QPushButton(u("Sai&r"), this);
    cmdSair->setObjectName("cmdSair");
    // Enabled only by the administrator's authorisation, which this window never opens.
    CmdRenumerar = new QPushButton("Renumerar", this);
    CmdRenumerar->setObjectName("CmdRenumerar");
    CmdRenumerar->setEnabled(false);
    MskIntervalo = caixa("MskIntervalo");
    MskIntervalo->setToolTip("Intervalo");
    limitaDigitos(MskIntervalo, 6);
    MskIntervalo->setEnabled(false);

    auto *periodo = new QHBoxLayout(FramePeriodo);
    periodo->addWidget(mskDataInicial);
    periodo->addWidget(Label2);
    periodo->addWidget(mskDataFinal);
    periodo->addStretch();
    auto *tipos = new QGridLayout(FrameTipoReq);
    tipos->addWidget(ChkPorOrigem, 0, 0);
    tipos->addWidget(CmbOrigem, 0, 1);
    tipos->addWidget(ChkPorRequerimento, 1, 0, Qt::AlignTop);
    tipos->addWidget(lstTipoReq, 1, 1);
    tipos->addWidget(chkDesconsiderarIndeferidas, 2, 0, 1, 2);
    auto *motivo = new QHBoxLayout(FrameMotivo);
    motivo->addWidget(txtMotivo);
    auto *botoes = new QHBoxLayout;
    botoes->addWidget(CmdRenumerar);
    botoes->addWidget(MskIntervalo);
    botoes->addStretch();
    botoes->addWidget(cmdConfirmaCancelamentoReq);
    botoes->addWidget(cmdSair);
    auto *v = new QVBoxLayout(this);
    v->addWidget(FramePeriodo);
    v->addWidget(SSPanel1);
    v->addWidget(FrameTipoReq);
    v->addWidget(FrameMotivo);
    v->addWidget(ProgressBar1);
    v->addLayout(botoes);
    connect(cmdConfirmaCancelamentoReq, &QPushButton::clicked, this,
            &FrmSuporteTecnico07::cmdConfirmaCancelamentoReq_Click);
    connect(cmdSair, &QPushButton::clicked, this, &FrmSuporteTecnico07::cmdSair_Click);
    // clicked is emitted for the user's clicks but not for setChecked, so the two handlers can
    // uncheck each other's box without calling each other in turn.
    connect(ChkPorOrigem, &QCheckBox::clicked, this, &FrmSuporteTecnico07::ChkPorOrigem_Click);
    connect(ChkPorRequerimento, &QCheckBox::clicked, this, &FrmSuporteTecnico07::ChkPorRequerimento_Click);
    // Comes last because it fills widgets created above.
    carregaListas();
}

FrmSuporteTecnico07 *FrmSuporteTecnico07::Abre()
{
    auto *f = new FrmSuporteTecnico07;
    mostraJanela(f);
    PosicionaFerramenta(f);
    return f;
}

void FrmSuporteTecnico07::carregaListas()
{
    // Origins: the name in 53 characters and the kind's two digits; the kind in item data.
    const struct {
        const char *nome;
        int tipo;
    } origens[] = {{"REQUERIMENTOS DIVERSOS", 2}, {"O.S. A REVELIA", 3}, {"PEDIDO DE LIGAÇÃO", 1},
                   {"ALTERAÇÃO CADASTRAL", 0}};
    // "O.S. A REVELIA" is padded to 53 characters and followed by "03". The kind is also stored as
    // item data, so it is not read back out of the text.
    for (const auto &o : origens)
        CmbOrigem->addItem(u(o.nome).leftJustified(53, ' ') + QString("%1").arg(o.tipo, 2, 10, QChar('0')), o.tipo);
    // No origin is preselected, so that the confirmation can tell a missing choice by the negative
    // index.
    CmbOrigem->setCurrentIndex(-1);
    QVector<TipoListado> tipos;
    Protecao p;
    // If the types cannot be read, the list stays empty but the window still opens, and a
    // cancellation by period or origin can still be set up.
    if (!p([&] { tipos = TiposParaCancelar(ConexaoRequerimento()); }))
        return;
    for (const TipoListado &t : tipos) {
        auto *item = new QListWidgetItem(t.linha, lstTipoReq);
        // The confirmation reads the code from here, so the layout of the line can change without
        // affecting the selection.
        item->setData(Qt::UserRole, t.codigo);
    }
}

// Unchecks the other filter, so a run is limited by origin or by type but not by both. With
// neither checked, the requests of the whole period are taken.
void FrmSuporteTecnico07::ChkPorOrigem_Click() { ChkPorRequerimento->setChecked(false); }

void FrmSuporteTecnico07::ChkPorRequerimento_Click() { ChkPorOrigem->setChecked(false); }

bool FrmSuporteTecnico07::eventFilter(QObject *o, QEvent *e)
{
    // Focus arriving in the initial date box clears both dates and the reason. The flag is set
    // while the window itself puts the focus back, so that this does not wipe what the clerk
    // should correct.
    if (e->type() == QEvent::FocusIn && !refocando_) {
        if (o == mskDataInicial) {
            mskDataInicial->clear();
            mskDataFinal->clear();
            txtMotivo->clear();
        } else if (o == mskDataFinal && mskDataInicial->text().trimmed().isEmpty()) {
            // Without an initial date, a final date or reason left over from before is dropped
            // too.
            mskDataFinal->clear();
            txtMotivo->clear();
        }
    } else if (e->type() == QEvent::FocusOut && (o == mskDataInicial || o == mskDataFinal)) {
        // A box or another window taking the focus is not the clerk leaving the field.
        const Qt::FocusReason motivo = static_cast<QFocusEvent *>(e)->reason();
        // The message box that saiData opens takes the focus itself; without this test, switching
        // windows would also bring up the date message.
        if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason)
            saiData(static_cast<QLineEdit *>(o));
    }
    return QWidget::eventFilter(o, e);
}

bool FrmSuporteTecnico07::saiData(QLineEdit *caixa)
{
    // An empty box passes, so the clerk can move through the fields freely;
    // cmdConfirmaCancelamentoReq_Click is what insists on both dates.
    if (caixa->text().trimmed().isEmpty() || dataDaCaixa07(caixa).isValid())
        return true;
    caixa::Beep();
    recusa07(u("Data inválida!"));
    // A wrong final date is erased, while a wrong initial date stays in its box to be corrected.
    if (caixa == mskDataFinal)
        caixa->clear();
    // Without the flag, the returning focus would make eventFilter clear the initial date just
    // kept, along with the final date and the reason.
    refocando_ = true;
    caixa->setFocus();
    refocando_ = false;
    return false;
}

// Empties the period and the reason for the next run but leaves the origin, type and work order
// choices as they are. The flag is set because the fields are already empty.
void FrmSuporteTecnico07::Limpar_Variaveis()
{
    mskDataInicial->clear();
    mskDataFinal->clear();
    txtMotivo->clear();
    refocando_ = true;
    mskDataInicial->setFocus();
    refocando_ = false;
}

void FrmSuporteTecnico07::cmdConfirmaCancelamentoReq_Click()
{
    // Changed in the box itself, so the clerk sees the reason as it will be stored; the blanks at
    // the ends are removed further down.
    txtMotivo->setText(txtMotivo->text().toUpper());
    if (mskDataInicial->text().trimmed().isEmpty() || mskDataFinal->text().trimmed().isEmpty()) {
        informa07(u("Período não informado...!"));
        mskDataInicial->setFocus();
        return;
    }
    // A box still holding an impossible day (never left) is refused as on leaving it.
    for (QLineEdit *d : {mskDataInicial, mskDataFinal})
        if (!saiData(d))
            return;
    SelecaoCancelamento s;
    // Both dates are valid here: empty boxes were refused above, and saiData has accepted the
    // rest.
    s.inicio = dataDaCaixa07(mskDataInicial);
    s.fim = dataDaCaixa07(mskDataFinal);
    // Equal dates are allowed and select a single day.
    if (s.inicio > s.fim) {
        informa07(u("Data inicial MAIOR que a final...!"));
        // refocando_ is not set here, so when the focus enters this box both dates and the reason
        // are cleared and the entry starts again.
        mskDataInicial->setFocus();
        return;
    }
    const QString motivo = txtMotivo->text().trimmed();
    if (motivo.isEmpty()) {
        informa07(u("Informe o motivo...!"));
        txtMotivo->setFocus();
        return;
    }
    if (ChkPorOrigem->isChecked()) {
        if (CmbOrigem->currentIndex() < 0) {
            recusa07(u("Origem não informada. Verifique...!"));
            CmbOrigem->setFocus();
            return;
        }
        // Kind 0 is a real origin, ALTERAÇÃO CADASTRAL, which is why the absence of a filter is an
        // unset optional and not a zero.
        s.origem = CmbOrigem->currentData().toInt();
    }
    if (ChkPorRequerimento->isChecked()) {
        for (const QListWidgetItem *i : lstTipoReq->selectedItems())
            s.tipos << i->data(Qt::UserRole).toInt();
        // Refused here because CancelaRequerimentosPeriodo takes an empty type list to mean any
        // type, which would cancel far more than the clerk asked for.
        if (s.tipos.isEmpty()) {
            recusa07(u("Tipo não informado. Verifique...!"));
            lstTipoReq->setFocus();
            return;
        }
    }
    s.desconsiderarIndeferidas = chkDesconsiderarIndeferidas->isChecked();

    // The bar moves while the run goes on; no click reaches the window meanwhile.
    auto progresso = [this](int feitos, int total) {
        // The maximum is set first, since QProgressBar ignores a value outside its range.
        ProgressBar1->setMaximum(total);
        ProgressBar1->setValue(feitos);
        // Called from inside the run, with its transaction open. Leaving user input out keeps the
        // clerk from starting a second run or closing the window in the middle of it.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    // -1 stands for a run that failed, as distinct from 0, which means that nothing matched.
    int cancelados = -1;
    {
        Ampulheta a;
        // Set back so that the bar does not open showing the end of an earlier run.
        ProgressBar1->setValue(0);
        ProgressBar1->setVisible(true);
        Protecao p;
        // No box while the run's transaction is open: a failure is told
        // once it is rolled back, and Retry runs it all again.
        for (;;) {
            // Created anew for each attempt, so errors held back in one do not carry over to the
            // next.
            ErrosAdiados adiados;
            try {
                cancelados = CancelaRequerimentosPeriodo(ConexaoRequerimento(), s, motivo, objectName(), progresso);
            } catch (const std::exception &e) {
                cancelados = -1;
                // By the time this handler runs, the exception has already left
                // CancelaRequerimentosPeriodo and its transaction object is gone.
                Trata_Erro(p.resposta, p.contador, DescricaoFalha(e));
            }
            // The loop ends on success or when relata returns false; a further attempt needs both
            // a failed run and a true answer. The same selection and reason are then used again.
            if (!adiados.relata(p.resposta, p.contador) || cancelados >= 0)
                break;
        }
        ProgressBar1->setVisible(false);
    }
    // After a failure the fields are left filled, so the clerk can confirm again without retyping.
    if (cancelados < 0)
        return;
    if (cancelados == 0)
        informa07(u("Nenhum registro encontrado no período informado...!"));
    else if (cancelados == 1)
        informa07(u("1 registro cancelado com sucesso...!"));
    else
        informa07(QString::number(cancelados) + u(" registros cancelados com sucesso...!"));
    // Reached after a run that found nothing as well, so the period is typed afresh in both cases.
    Limpar_Variaveis();
}

void FrmSuporteTecnico07::cmdSair_Click()
{
    caixa::Beep();
    FechaFerramenta(this);
}

} // namespace rq::suporte
