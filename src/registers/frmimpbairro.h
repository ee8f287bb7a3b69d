#pragma once
// FrmImpBairro: the district listing (template Cadbairro), in alphabetical
// or numeric order, to the printer or a preview. Opened, not modal, by the
// district register's print button; one at a time.

#include "platform/report/relatorio.h"

#include <QWidget>

class QGroupBox;
class QPushButton;
class QRadioButton;

namespace rq::registers {

class FrmImpBairro : public QWidget {
    Q_OBJECT
public:
    static FrmImpBairro *Abre();
    static FrmImpBairro *aberta();

    QGroupBox *Frame;
    QRadioButton *OptAlfabetica, *OptNumerica;
    QPushButton *cmdok, *cmdsair;
    rpt::Relatorio RptPrint;

public slots:
    void cmdok_Click();
    void cmdsair_Click();

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    FrmImpBairro();
};

} // namespace rq::registers
