#pragma once
// FrmImprimeDadosTecnicos, "Imprime dados Técnicos": prints the changes
// of connections' technical data made by work-order closings in a period.
// Opened by the support window through the window registry
// ("FrmImprimeDadosTecnicos"). The shared work tables it fills are held by
// their lock rows from the fill until the report is printed or shown, and
// only after its questions were answered.

#include "platform/report/relatorio.h"

#include <QWidget>
#include <memory>

class QLineEdit;
class QPushButton;

namespace db { class Reserva; }

namespace rq::supervisao {

class FrmImprimeDadosTecnicos : public QWidget {
    Q_OBJECT
public:
    static FrmImprimeDadosTecnicos *Abre();
    ~FrmImprimeDadosTecnicos() override;
    QLineEdit *mskPeriodo_DtInicial, *mskPeriodo_DtFinal;
    QPushButton *CmdImprimir, *CmdFinalizar;
    rpt::Relatorio RptPrint;

    bool BloqTemporarioReq2(bool vvBloquear);
    bool BloqTemporarioReq3(bool vvBloquear);
    void CmdImprimir_Click();
    void Fecha_Tab();
    // The leave-field check of a date box.
    void confereData(QLineEdit *caixa);

private:
    FrmImprimeDadosTecnicos();
    void imprime(int destino);
    std::unique_ptr<db::Reserva> req2_, req3_;
};

} // namespace rq::supervisao
