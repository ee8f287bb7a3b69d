#pragma once
// FrmSuporteTecnico07 "Cancelar requerimentos": opened by name from the
// support launcher; cancels every request of a period (optionally of one
// origin or of some request types) in one run, all or none.

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace rq::suporte {

class FrmSuporteTecnico07 : public QWidget {
    Q_OBJECT
public:
    FrmSuporteTecnico07();
    static FrmSuporteTecnico07 *Abre();

    QGroupBox *FramePeriodo, *FrameTipoReq, *FrameMotivo;
    QLineEdit *mskDataInicial, *mskDataFinal, *txtMotivo, *MskIntervalo;
    QLabel *Label2, *SSPanel1;
    QCheckBox *ChkPorOrigem, *ChkPorRequerimento, *chkDesconsiderarIndeferidas;
    QComboBox *CmbOrigem;
    QListWidget *lstTipoReq;
    QProgressBar *ProgressBar1;
    QPushButton *cmdConfirmaCancelamentoReq, *cmdSair, *CmdRenumerar;

    void Limpar_Variaveis();

public slots:
    void cmdConfirmaCancelamentoReq_Click();
    void cmdSair_Click();
    void ChkPorOrigem_Click();
    void ChkPorRequerimento_Click();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    // Leaving a date box: false when its text is not a date (refused there).
    bool saiData(QLineEdit *caixa);
    void carregaListas();
    bool refocando_ = false; // a refused box takes the focus back without being cleared
};

} // namespace rq::suporte
