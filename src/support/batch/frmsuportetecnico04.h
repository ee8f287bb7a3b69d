#pragma once
// FrmSuporteTecnico04 " Altera capa de lote": opened by name from the
// support launcher (when the accounts system writes slips off); moves a
// batch entered with a wrong date, bank, agency or number to the right ones.

#include <QString>
#include <QWidget>

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace rq::suporte {

struct LoteBanco;

class FrmSuporteTecnico04 : public QWidget {
    Q_OBJECT
public:
    FrmSuporteTecnico04();
    static FrmSuporteTecnico04 *Abre();

    QGroupBox *SSFrame1, *SSFrame2;
    QLineEdit *MskDt_pagto_Atual, *MskCod_Banco_Atual, *MskCod_Agencia_Atual, *MskLote_atual;
    QLineEdit *MskDt_pagto, *MskCod_banco, *MskCod_agencia, *MskLote;
    QLineEdit *MskData_Ref;
    QPushButton *CmdAtualizar, *CmdFinalizar;

    // The move of the typed batch; false when it stopped (the interrupted flag).
    bool AlteraCapaLote(const LoteBanco &atual, const LoteBanco &novo);

public slots:
    void CmdAtualizar_Click();
    void CmdFinalizar_Click();

protected:
    void showEvent(QShowEvent *e) override;

private:
    QString mesProcessamento_; // "mmyyyy"
};

} // namespace rq::suporte
