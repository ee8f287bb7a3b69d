#pragma once
// FrmSuporteTecnico08 "Consulta guias do sistema anterior (CONVERSÃO)":
// opened by name from the support menu. Lists the converted slips of a
// number range and year and prints them (listaguiaconversao.rpt).

#include "platform/report/relatorio.h"
#include "support/slips/guias_conversao.h"

#include <QStringList>
#include <QVector>
#include <QWidget>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace rq::suporte {

class FrmSuporteTecnico08 : public QWidget {
    Q_OBJECT
public:
    FrmSuporteTecnico08();
    static FrmSuporteTecnico08 *Abre();

    QGroupBox *Frame1;
    QLineEdit *mskNumInicio, *mskNumFinal, *mskAno;
    QTableWidget *Grid;
    QPushButton *cmdBuscar, *cmdImprimir, *cmdSair;
    rpt::Relatorio RptPrint;

    // Empty grid: columns, headers, widths and alignments.
    void Monta_Grid();

public slots:
    void cmdBuscar_Click();
    void cmdImprimir_Click();
    void cmdSair_Click();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    QVector<LinhaGuia> linhas_;
    // The search the grid shows, which the print writes again.
    qint64 inicio_ = 0, fim_ = 0;
    int ano_ = 0;
};

} // namespace rq::suporte
