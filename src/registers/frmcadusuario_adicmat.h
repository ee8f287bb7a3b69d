#pragma once
// Frmcadusuario_AdicMat: the descriptions of one kind of network and branch
// data (vTipo 0 to 5). Opened, not modal, by an add button beside the six
// network and branch combos of the connection-request window (vSysContas 1)
// or of the work-order closing window (vSysContas 2), which passes itself
// as the caller. Every closing (Sair, or another window becoming active)
// refills the caller's six combos and chooses again what each showed.

#include <QPointer>
#include <QWidget>

class QListWidget;
class QPushButton;

namespace rq::registers {

class Frmcadusuario_AdicMat : public QWidget {
    Q_OBJECT
public:
    static Frmcadusuario_AdicMat *Abre(int vTipo, int vSysContas, QWidget *chamador);

    int vTipo = 0;
    int vSysContas = 0;
    QListWidget *LstDescricao;
    QPushButton *CmdInserir, *CmdAlterar, *CmdExcluir, *CmdSair;

    void AtualizaCombo();

public slots:
    void CmdInserir_Click();
    void CmdAlterar_Click();
    void CmdExcluir_Click();
    void CmdSair_Click();

protected:
    void closeEvent(QCloseEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    Frmcadusuario_AdicMat(int tipo, int sysContas, QWidget *chamador);
    void Form_Deactivate();
    // Refills the caller's six combos.
    void atualizaChamador();
    QString selecionada() const;

    QPointer<QWidget> chamador_;
    bool fechando_ = false;
};

} // namespace rq::registers
