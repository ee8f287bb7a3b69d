/*
 * Runs one MotorTransf from the window's own events. showEvent loads the engine and arms the 2 ms
 * timer; that tick calls InicioAtualizacao, which re-arms the timer at 1 ms, and the next tick
 * closes the window. The interval is thus the state that tells the two ticks apart. The engine
 * reports back through the two callbacks placed in InicioTransf.
 */
#include "transfer/frmdadosparacontaseconsumotransf.h"

#include "common/ampulheta.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace rq::transf {

// The callbacks reach pgr01 and Panel through this, and the body below creates those widgets after
// motor_ is built, so they may be called only once construction is over.
FrmDadosParaContaseConsumoTransf::FrmDadosParaContaseConsumoTransf(InicioTransf inicio, QWidget *parent)
    : QWidget(parent), motor_([this](InicioTransf in) {
          in.progresso = [this](int valor, int maximo, const QString &painel) {
              pgr01->setVisible(maximo > 0);
              // A QProgressBar whose minimum and maximum are both 0 turns into a busy indicator,
              // hence at least 1.
              pgr01->setMaximum(qMax(1, maximo));
              pgr01->setValue(valor);
              Panel->setText(painel);
          };
          // Repaints and timers only: a click now must not start a second
          // run nor close a window whose transaction this run uses.
          in.eventos = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
          return in;
      }(std::move(inicio)))
{
    setObjectName("FrmDadosParaContaseConsumoTransf");
    setAttribute(Qt::WA_DeleteOnClose);
    pgr01 = new QProgressBar(this);
    pgr01->setObjectName("pgr01");
    pgr01->setVisible(false);
    Panel = new QLabel(QString::fromUtf8("Transferindo Dados...."), this);
    Panel->setObjectName("Panel");
    Timer = new QTimer(this);
    Timer->setObjectName("Timer");
    Timer->setSingleShot(true);
    Timer->setInterval(2);
    connect(Timer, &QTimer::timeout, this, &FrmDadosParaContaseConsumoTransf::Timer_Timer);
    auto *l = new QVBoxLayout(this);
    l->addWidget(pgr01);
    l->addWidget(Panel);
    resize(420, 80);
}

FrmDadosParaContaseConsumoTransf::~FrmDadosParaContaseConsumoTransf() { motor_.Fecha_Tab(); }

void FrmDadosParaContaseConsumoTransf::Form_Load()
{
    if (carregou_)
        return;
    // Set before Carrega, so a refused load is not tried again by a later show.
    carregou_ = true;
    Ampulheta espera;
    if (!motor_.Carrega()) {
        // No lock, no settings: the window goes without a run.
        Timer->stop();
        // Queued, because this can run inside showEvent, where closing at once would interrupt the
        // show.
        QTimer::singleShot(0, this, &FrmDadosParaContaseConsumoTransf::fecha);
        return;
    }
    Timer->start();
}

void FrmDadosParaContaseConsumoTransf::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    Form_Load();
}

void FrmDadosParaContaseConsumoTransf::InicioAtualizacao()
{
    Form_Load();
    Timer->stop();
    if (motor_.iniciada())
        return;
    {
        Ampulheta espera;
        motor_.InicioAtualizacao();
    }
    // The window goes at the next tick.
    Timer->setInterval(1);
    Timer->start();
}

void FrmDadosParaContaseConsumoTransf::Timer_Timer()
{
    if (Timer->interval() == 2) {
        InicioAtualizacao();
        return;
    }
    fecha();
}

void FrmDadosParaContaseConsumoTransf::fecha()
{
    // Inside the main window its frame goes with it.
    if (QWidget *p = parentWidget(); p && p->inherits("QMdiSubWindow"))
        p->close();
    else
        close();
}

void FrmDadosParaContaseConsumoTransf::closeEvent(QCloseEvent *e)
{
    if (motor_.emExecucao()) {
        e->ignore();
        return;
    }
    motor_.Fecha_Tab();
    QWidget::closeEvent(e);
}

} // namespace rq::transf
