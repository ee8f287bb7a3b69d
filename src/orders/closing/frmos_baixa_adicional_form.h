#pragma once
// The seal pop-up's controls and their layout (uic's "multiple
// inheritance" form): FrmOS_Baixa_Adicional inherits this class and wires
// the controls after monta() built them.

class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace rq {

class FrmOS_Baixa_Adicional_Form {
public:
    QLineEdit *MskNum_OS_lacre, *TxtNumLacreOS, *txtObsViolacaoLacre, *MskDataInstalacaoLacre, *MskDataViolacaoLacre;
    QComboBox *CmbTipoLacreOS;
    QPushButton *BtnAdicionarLacre, *CmdGravarLacreOS, *CmdSairLacreOS;

protected:
    void monta(QWidget *janela);
};

} // namespace rq
