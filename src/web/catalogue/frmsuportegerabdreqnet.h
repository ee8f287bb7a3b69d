#pragma once
// FrmSuporteGeraBDreqNet: builds the web portal's catalogue of request types
// (ReqNet.db) on one button. Opened modeless by the support tools window,
// through the window registry under its own name.

#include <QWidget>

class QPushButton;

namespace rq::web {

class FrmSuporteGeraBDreqNet : public QWidget {
    Q_OBJECT
public:
    explicit FrmSuporteGeraBDreqNet(QWidget *parent = nullptr);

    QPushButton *CmdGerarBD, *CmdFinalizar;

public slots:
    void CmdGerarBD_Click();
    void CmdFinalizar_Click();

protected:
    void showEvent(QShowEvent *e) override;
};

} // namespace rq::web
