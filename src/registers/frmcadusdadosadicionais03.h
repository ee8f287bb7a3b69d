#pragma once
// FrmcadusDadosAdicionais03: the agreements (with their final deadlines) of
// the window that opened it: the registration-change window (vTelaReq 0,
// list CmbAlt_Convenio), the connection-request window (1, CmbConvenio) or
// the work-order closing window (2, cmbConvenio), which passes itself as
// the caller. It writes no table: Inserir, Alterar and Excluir edit the
// caller's list, whose entries come from common/entradas_adicionais.h.
// Closing (Sair, or another window becoming active) puts the focus on that
// list, showing its first entry.

#include <QPointer>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace rq::registers {

class FrmcadusDadosAdicionais03 : public QWidget {
    Q_OBJECT
public:
    static FrmcadusDadosAdicionais03 *Abre(int vTelaReq, QWidget *chamador);

    int vTelaReq = 0;
    bool vSystemaContas = false;
    QComboBox *CmbConvenio;
    QLineEdit *MskPrazo;
    QPushButton *CmdInserir, *CmdAlterar, *CmdExcluir, *CmdSair;

    void Ve_se_existe();
    void Limpar_Variaveis();

public slots:
    void CmbConvenio_GotFocus();
    void CmbConvenio_LostFocus();
    void MskPrazo_LostFocus();
    void CmdInserir_Click();
    void CmdAlterar_Click();
    void CmdExcluir_Click();
    void CmdSair_Click();

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;
    void closeEvent(QCloseEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    FrmcadusDadosAdicionais03(int telaReq, QWidget *chamador);
    void Form_Deactivate();
    // The caller's agreement list; none when the caller is gone.
    QComboBox *listaChamador() const;
    // The index of the caller's first entry of the chosen agreement, or -1.
    int indiceNoChamador() const;
    bool prazoEmBranco() const;
    QString novaEntrada() const;

    QPointer<QWidget> chamador_;
    bool fechando_ = false;
};

} // namespace rq::registers
