#pragma once
// FrmSuporteTecnico01 "Backup restaurado do <accounts system>": opened by
// name from the support launcher. Lists the days requests were sent to the
// accounts database and hands the requests of the chosen day to the
// transfer engine again.

#include <QWidget>

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace rq::suporte {

class FrmSuporteTecnico01 : public QWidget {
    Q_OBJECT
public:
    FrmSuporteTecnico01();
    static FrmSuporteTecnico01 *Abre();

    QLabel *Panel;
    QGroupBox *Frame;
    QListWidget *LstDataEnvioCC;
    QPushButton *CmdAtualizar, *CmdFinalizar;

    // The list of transfer days, newest first.
    void Enche_List();

public slots:
    void CmdAtualizar_Click();
    void CmdFinalizar_Click();

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
};

} // namespace rq::suporte
