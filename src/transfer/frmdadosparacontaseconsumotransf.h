#pragma once
// The transfer engine's window: a progress bar and a status panel over one
// run of MotorTransf. The caller fills InicioTransf and shows the window;
// the run starts from its timer 2 ms later, or at once when the caller
// calls InicioAtualizacao() itself; either way only once. A screen run
// whose work-table lock is refused closes the window without a run. While
// the run lets events through, the clerk's input waits, so nothing can
// start a second run or close a window whose transaction the run uses; the
// window closes itself at the timer tick after the run.

#include "transfer/transferencia.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class QTimer;

namespace rq::transf {

class FrmDadosParaContaseConsumoTransf : public QWidget {
    Q_OBJECT
    // Read by the main window: leaving the program waits for the run.
    Q_PROPERTY(bool emExecucao READ emExecucao)
public:
    explicit FrmDadosParaContaseConsumoTransf(InicioTransf inicio, QWidget *parent = nullptr);
    ~FrmDadosParaContaseConsumoTransf() override;

    void InicioAtualizacao();
    MotorTransf &motor() { return motor_; }
    bool emExecucao() const { return motor_.emExecucao(); }

    QProgressBar *pgr01;
    QLabel *Panel;
    QTimer *Timer;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void Timer_Timer();
    void Form_Load();
    void fecha();

    MotorTransf motor_;
    bool carregou_ = false;
};

} // namespace rq::transf
