#pragma once
// FrmCadUsuario_FatFixo: the fixed consumption of a connection for the
// registration-change window. Gravar hands the values back through the
// process state and the caller's dadosConsumoFixo; it writes no table.

#include <QPointer>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace rq::registers {

class FrmCadUsuario_FatFixo : public QWidget {
    Q_OBJECT
public:
    static FrmCadUsuario_FatFixo *Abre(qint32 codLigacao, int dvLigacao, const QString &nomeUsuario,
                                       QWidget *chamador);

    bool vSystemaContas = false;
    qint32 vCod_Ligacao = 0;
    int vDvLigacao = 0;
    QString vNomeUsuario;
    QLabel *pnlNomeUsuario;
    QLineEdit *mskDtCadastro, *mskDtTermino, *txtConsumo;
    QComboBox *CmbCod_ocorrencia, *cmbSituacao;
    QPushButton *cmdGravar, *cmdFechar;

public slots:
    void mskDtCadastro_LostFocus();
    void mskDtTermino_LostFocus();
    void txtConsumo_LostFocus();
    void cmdGravar_Click();
    void cmdFechar_Click();
    void Form_Deactivate();

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    FrmCadUsuario_FatFixo(qint32 codLigacao, int dvLigacao, const QString &nomeUsuario, QWidget *chamador);
    void mostraOcorrencia(qint64 codigo);

    QPointer<QWidget> chamador_;
    bool fechando_ = false;
};

} // namespace rq::registers
