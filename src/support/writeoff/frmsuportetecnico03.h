#pragma once
// FrmSuporteTecnico03 " Desfazer o processo de baixa": opened by name from
// the support launcher; undoes the write-off of one payment slip, in the
// current month or in a closed one.

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace rq::suporte {

class FrmSuporteTecnico03 : public QWidget {
    Q_OBJECT
public:
    FrmSuporteTecnico03();
    static FrmSuporteTecnico03 *Abre();

    QLineEdit *MskNum_Guia, *MskData_Ref;
    QPushButton *CmdAtualizar, *CmdFinalizar;

    // The undo of the typed slip; false when it stopped (the interrupted flag).
    bool DesfazBaixa();

public slots:
    void CmdAtualizar_Click();
    void CmdFinalizar_Click();

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    QString mesProcessamento_; // "mmyyyy"
};

} // namespace rq::suporte
