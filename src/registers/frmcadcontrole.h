#pragma once
// FrmCadControle: the system parameters window, opened from the main menu
// entry "mnucontrole" (one window at a time; opening it again brings it
// forward). It shows the parameter row and the request system's switches;
// "A&tualizar" saves everything shown, "I&mprimir" lists the stored
// parameters. It hands nothing back: after a save, register windows opened
// afterwards take the new time-out and the main window re-applies its menus.
// A save writes what the clerk changed since the load; a value another
// workstation changed too is refused by name and the window reloads.

#include "common/erros.h"
#include "platform/report/relatorio.h"
#include "registers/frmcadcontrole_dados.h"

#include <QPointer>
#include <QVector>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace rq {

class FrmCadControle : public QWidget {
    Q_OBJECT
public:
    // Opens the window (or brings the open one forward); nothing when its
    // load fails (the error translator has told the operator).
    static FrmCadControle *Abre();
    static FrmCadControle *aberta();

    QTabWidget *SSTab1;
    // Parameter row.
    QLineEdit *mskdata_ult_fech_Requerimento, *mskdata_proc_Requerimento, *MskData_Implant_Requerimento,
        *MskDias_venc, *txtTimeOut, *txttipo_autarquia, *txtident_empresa, *txttipo_rota_leit, *TxtNivel_Integ_Sist,
        *txtobs_PedidoLig, *TxtObs_PedidoLig_Conta;
    QComboBox *CmbSugestaoMapaCad, *CmbOpcAuto_OS, *cmbImp_Cod_barra, *CmbOS_divide_natureza, *CmbOS_form_grande;
    // Remote work-order database.
    QGroupBox *fraReqRemoto;
    QComboBox *cmbReqRemoto, *CmbTrusted_conn;
    QLineEdit *txtServidor_reqRemoto, *txtNomeBase_ReqRemoto, *txtUID_reqRemoto, *txtPWD_ReqRemoto,
        *txtConfirmePWD_ReqManual;
    QCheckBox *chkImprimirOS;
    // Colour legend (hidden page).
    QVector<QComboBox *> cmbCorLegenda;
    QVector<QLineEdit *> TextCor;
    QVector<QPushButton *> cmdHelp;
    QPushButton *CmdAtualizar, *CmdImprimir, *CmdFinalizar;

    // A switch's list by its control name.
    QComboBox *lista(const QString &nome) const;

    // Fills the fixed item lists of every list but the legend's.
    void Enche_combo();
    void Enche_comboCores();
    // Reads everything again; false when the load failed.
    bool Carrega();

    rpt::Relatorio RptPrint;

public slots:
    void CmdAtualizar_Click();
    void CmdImprimir_Click();
    void CmdFinalizar_Click();
    void cmbReqRemoto_Click();
    void cmbCorLegenda_Click(int i);
    void mskdata_ult_fech_Requerimento_LostFocus();
    void mskdata_proc_Requerimento_LostFocus();
    void MskData_Implant_Requerimento_LostFocus();
    void MskDias_venc_LostFocus();
    void txtTimeOut_LostFocus();
    void txtident_empresa_LostFocus();
    void txttipo_autarquia_LostFocus();
    void txttipo_rota_leit_LostFocus();
    void TxtNivel_Integ_Sist_LostFocus();
    void CmbOS_divide_natureza_LostFocus();

protected:
    void closeEvent(QCloseEvent *ev) override;

private:
    FrmCadControle();
    void monta();
    QWidget *controle(const QString &nome) const;
    QString texto(const QString &nome) const;
    void mostra(const QString &nome, const QString &texto);
    void dataLostFocus(QLineEdit *caixa, bool mesAno);
    void ajuda(QPushButton *b);
    // The caption beside a control, for the messages.
    QString rotulo(const QString &nome) const;

    Protecao erro_; // the window's error answer and retry count
    controle::Carga carga_; // what the last load showed
};

} // namespace rq
