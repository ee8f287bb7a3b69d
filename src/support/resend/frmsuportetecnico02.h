#pragma once
// FrmSuporteTecnico02 "Backup restaurado do <request system>": opened by
// name from the support launcher. Starts the redo-work mode for the rest of
// the run, after its own audit row (the run's last one).

#include <QWidget>

class QLabel;
class QPushButton;

namespace rq::suporte {

class FrmSuporteTecnico02 : public QWidget {
    Q_OBJECT
public:
    FrmSuporteTecnico02();
    static FrmSuporteTecnico02 *Abre();

    QLabel *Panel_1, *Panel_2;
    QPushButton *CmdIniciar, *CmdFinalizar;

public slots:
    void CmdIniciar_Click();
    void CmdFinalizar_Click();

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
};

} // namespace rq::suporte
