#pragma once
// FrmSuporteTecnicoReq10 "Verifica número de OS duplicada": opened by name
// from the support launcher. Counts and lists the work orders sharing a
// number and year, optionally of one request reference, and gives one work
// order of each such number a new one.

#include "support/workorders/os_duplicada.h"

#include <QDateTime>
#include <QWidget>

#include <functional>

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace rq::suporte {

class FrmSuporteTecnicoReq10 : public QWidget {
    Q_OBJECT
public:
    FrmSuporteTecnicoReq10();
    static FrmSuporteTecnicoReq10 *Abre();

    QLineEdit *TxtTotalRegistros, *TxtQuantDuplicada, *txtDataRef;
    QTableWidget *Grid;
    QPushButton *cmdConsultarDnv, *CmdCorrigir, *CmdFinalizar;

    // Empty grid: five centred columns.
    void Monta_Grid();
    // The renumbering of the duplicated numbers of the filter; false when
    // nothing was changed.
    bool CorrigirOSDuplicada();

public slots:
    void cmdConsultarDnv_Click();
    void CmdCorrigir_Click();
    void CmdFinalizar_Click();

protected:
    void showEvent(QShowEvent *e) override;

private:
    // Counts and list of the filter (none: every work order).
    bool consulta(const QString &filtro);
    // The closing notice of a run that left numbers duplicated.
    static QString TextoRestantes(const Renumeracao &r);
};

namespace teste {
// Tests: the moment that names the log (empty: the clock's).
void defineAgoraReq10(std::function<QDateTime()> agora);
} // namespace teste

} // namespace rq::suporte
