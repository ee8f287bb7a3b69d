#pragma once
// FrmRelatorioContabil: the accounting maps of the reference month shown
// in the frame caption, opened from the menu entry mnuRelatorioContabil.
// A print checks the choices, asks the destination, gathers the rows of
// every ticked map, then holds the lock row of TemporarioReq2 while each
// pass empties and fills the table in one transaction and renders; a
// failure rolls the pass back and the lock is released on every way out.
// The rules live in mapas.h.

#include "finance/reports/mapas.h"
#include "platform/report/relatorio.h"

#include <QStringList>
#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace rq::mapas {

class FrmRelatorioContabil : public QWidget {
    Q_OBJECT
public:
    FrmRelatorioContabil();
    ~FrmRelatorioContabil() override;

    QCheckBox *ChkMapaDeFaturamento, *ChkMapaDeEstorno, *ChkMapaDeInclusao;
    QGroupBox *FraDataRef;
    QRadioButton *OptGeral, *OptPorData;
    QLineEdit *MskDataInicial, *MskDataFinal, *TxtCopias;
    QToolButton *SpbCopias_Menos, *SpbCopias_Mais;
    QPushButton *CmdImprimir, *cmdfinalizar;
    rpt::Relatorio RptPrint;

    // The text dumps of the last print's reports, in order (tests).
    const QStringList &impressos() const { return impressos_; }

public slots:
    void CmdImprimir_Click();
    void cmdfinalizar_Click();
    void SpbCopias_UpClick();
    void SpbCopias_DownClick();
    void MskData_LostFocus(QLineEdit *caixa);

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    QStringList impressos_;
    bool fechando_ = false;
};

} // namespace rq::mapas
