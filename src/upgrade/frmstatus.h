#pragma once
// "Form1": the small panel that shows which upgrade step runs. One window
// for the whole run, made on first use; the driver closes it at the end.

#include <QWidget>

class QLabel;

namespace rq {

class FrmStatus : public QWidget {
    Q_OBJECT
public:
    explicit FrmStatus(QWidget *parent = nullptr);
    QLabel *PnlStatus;
    void fecharJanela();
protected:
    void showEvent(QShowEvent *ev) override;
};

// The run's status window (made when first asked for).
FrmStatus &janelaStatus();
// Shown and closed by the upgrade drivers; nothing without a screen.
void mostraJanelaStatus();
void fechaJanelaStatus();

} // namespace rq
