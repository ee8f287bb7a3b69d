#pragma once
// FrmSuporteTecnico06 " Ajustar lote": opened by name from the support
// launcher (when the accounts system writes slips off); takes the count and
// value of slips lost with a restored backup off a batch cover of the
// accounts database, before they are entered again in a new batch.

#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace rq::suporte {

class FrmSuporteTecnico06 : public QWidget {
    Q_OBJECT
public:
    FrmSuporteTecnico06();
    static FrmSuporteTecnico06 *Abre();

    QLabel *SSPanel1;
    QGroupBox *SSFrame1;
    QLineEdit *MskDt_pagto_Atual, *MskCod_Banco_Atual, *MskCod_Agencia_Atual, *MskLote_atual;
    QLineEdit *MskQtdeGuias, *TxtValorGuias;
    QPushButton *CmdAtualizar, *CmdFinalizar;

public slots:
    void CmdAtualizar_Click();
    void CmdFinalizar_Click();
    void TxtValorGuias_LostFocus();

protected:
    void showEvent(QShowEvent *e) override;
};

} // namespace rq::suporte
