#pragma once
// FrmImpLogradouro: the street listing (template Cadlogradouro). Ok takes
// the ctrl_temporario lock (a lease, db::Reserva), fills
// TEMPORARIO with the streets to list, asks for the destination and runs
// the report. Opened, not modal, by the street register's print button;
// it closes whenever another window becomes active, and closing releases
// the lock.

#include "platform/db/reserva.h"
#include "platform/report/relatorio.h"

#include <QWidget>
#include <memory>

class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace rq::registers {

class FrmImpLogradouro : public QWidget {
    Q_OBJECT
public:
    static FrmImpLogradouro *Abre();
    static FrmImpLogradouro *aberta();

    QGroupBox *Frame;
    QRadioButton *OptAlfabetica, *OptNumerica;
    QCheckBox *ChkSubDividir;
    QPushButton *cmdok, *cmdsair;
    rpt::Relatorio RptPrint;

    bool BloqTemporario(bool toma);
    void Fecha_Tab();
    bool bloqueado() const { return bloqueio_ && bloqueio_->ativa(); }

public slots:
    void cmdok_Click();
    void cmdsair_Click();

protected:
    void closeEvent(QCloseEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    FrmImpLogradouro();
    void Form_Deactivate();
    void posiciona();

    std::unique_ptr<db::Reserva> bloqueio_;
    bool fechando_ = false;
    bool ocupado_ = false; // inside Ok: its own boxes do not close the window
};

} // namespace rq::registers
