#pragma once
// FrmProtocolo_Imprimir, " Listagem dos protocolos": prints the protocols,
// all of them or those received in a range of months or of days, in the
// summary or the complete layout. Opened by the protocol register's
// "Li&stagem"; a listing that reached the report engine is audited (317).

#include "platform/report/relatorio.h"

#include <QWidget>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace rq::documentos {

struct PeriodoListagem;

class FrmProtocolo_Imprimir : public QWidget {
    Q_OBJECT
public:
    FrmProtocolo_Imprimir();

    QRadioButton *OptResumida, *OptCompleta, *OptGeral, *OptData_ref, *OptData_Recebimento;
    QLineEdit *mskdata_ref_Inic, *mskdata_ref_final, *MskData_Recebimento_Inic, *MskData_Recebimento_Final;
    QPushButton *CmdImprimir, *CmdFinalizar;
    rpt::Relatorio RptPrint;

public slots:
    void CmdImprimir_Click();
    void CmdFinalizar_Click();
    void Imprime_Geral();
    void Imprime_Data_ref();
    void Imprime_Data_Recebimento();
    void Mes_LostFocus(QLineEdit *caixa);
    void Dia_LostFocus(QLineEdit *caixa);

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void Imprimir_Protocolo(const PeriodoListagem &p);
    void imprimeSeHa(const PeriodoListagem &p);
    bool vImpresso_ = false;
};

} // namespace rq::documentos
