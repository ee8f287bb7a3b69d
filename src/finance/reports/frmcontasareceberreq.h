#pragma once
// FrmContasAreceberReq: the receivables report, opened from the menu entry
// mnuContasAreceber. The final month is proposed at opening (the month
// after the last closed one, or a closing copy's latest reference). The
// print gathers the rows first, asks the destination, then holds the lock
// row of TemporarioReq2 while the table is emptied and filled in one
// transaction and the report rendered; a failure rolls the table back and
// the lock is released on every way out. The rules live in receber.h.

#include "finance/reports/receber.h"
#include "platform/report/relatorio.h"

#include <QWidget>

class QLineEdit;
class QPushButton;
class QToolButton;

namespace rq::receber {

class FrmContasAreceberReq : public QWidget {
    Q_OBJECT
public:
    FrmContasAreceberReq();
    ~FrmContasAreceberReq() override;

    QLineEdit *mskdata_ref_Inic, *mskdata_ref_final, *TxtCopias;
    QToolButton *SpbCopias_Menos, *SpbCopias_Mais;
    QPushButton *cmdimprimir, *cmdfinalizar;
    rpt::Relatorio RptPrint;

    // The text dump of the last report printed (tests).
    const QString &impresso() const { return impresso_; }

public slots:
    void mskdata_ref_LostFocus(QLineEdit *caixa);
    void SpbCopias_UpClick();
    void SpbCopias_DownClick();
    void CmdImprimir_Click();
    void CmdFinalizar_Click();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    QString impresso_;
    bool fechando_ = false;
};

} // namespace rq::receber
