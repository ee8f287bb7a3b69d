#pragma once
// FrmSuporteTecnico09 "Voltar Arquivo para status inicial (OS online)":
// opened by name from the support launcher; puts one on-line collector
// work-order file back to its initial state.

#include <QWidget>

class QLineEdit;
class QPushButton;

namespace rq::suporte {

class FrmSuporteTecnico09 : public QWidget {
    Q_OBJECT
public:
    FrmSuporteTecnico09();
    static FrmSuporteTecnico09 *Abre();

    QLineEdit *tx_numarq, *tx_dataprocarq;
    QPushButton *cmdExecutar, *cmd_sair;

public slots:
    void cmdExecutar_Click();
    void cmd_sair_Click();
};

} // namespace rq::suporte
