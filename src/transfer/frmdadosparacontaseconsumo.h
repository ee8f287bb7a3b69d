#pragma once
// FrmDadosParaContaseConsumo: " Enviar dados para o setor 'Ruvado v
// Eroriza'", opened from "Enviar &Dados" (mnuDadosParaContaseConsumo); one
// window at a time, shown again when open. Its tab "Transferir dados"
// starts the transfer engine for every pending request or one typed
// request; its tab "Imprimir" prints or reprints the transfer report
// (ImpressaoTransf). Without integration the transfer tab is hidden; with
// a month-closing copy open only reprints remain.
//
// A run started here calls back into this window when it ends: the problem
// list (setImpTransfProbl) and, when a request was accepted without being
// written, the print of the requests not yet printed.

#include "transfer/relatoriotransf.h"

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace rq::transf {

class FrmDadosParaContaseConsumoTransf;

class FrmDadosParaContaseConsumo : public QWidget {
    Q_OBJECT
public:
    // The window open now, or a new one.
    static FrmDadosParaContaseConsumo *Abre();
    static FrmDadosParaContaseConsumo *aberta();
    ~FrmDadosParaContaseConsumo() override;

    QTabWidget *Tabela;
    QRadioButton *OptGeral, *OptPorRequerimento;
    QLineEdit *MskNum_Requerimento;
    QPushButton *CmdTransfDados;
    QCheckBox *ChkDesconsiderarCritica, *ChkDesconsiderarPedLigacao;
    QGroupBox *FrameOpcoes;
    QRadioButton *OptImpressao, *OptReimpressaoGeral, *OptReimpressaoPorData, *OptReimpressaoPorDataRef;
    QLineEdit *MskData_Reimpressao, *MskData_ref_Reimpressao;
    QCheckBox *ChkPedLigacao, *ChkReqDiversos, *ChkAltCadastral, *ChkOSRevelia;
    QPushButton *CmdImprimir, *CmdFinalizar;
    // Why the transfer tab is hidden, shown only while it is.
    QLabel *lblSemTransferencia;

    // True while the engine started the print after a run.
    bool vImprAtravesEnviaDados = false;
    QString vTipo_Rota_Leit = "1";
    int vNivel_Integ_Sist = 0;
    QString vOS_Divide_Natureza = "N";
    // The printing routines and the printing state; RptPrint is its report.
    ImpressaoTransf impressao;

    void CmdTransfDados_Click();
    void CmdImprimir_Click();
    void CmdFinalizar_Click();
    void MskNum_Requerimento_LostFocus();
    void MskData_Reimpressao_LostFocus();
    void MskData_ref_Reimpressao_LostFocus();
    void OptImpressao_Click();
    void OptPorRequerimento_Click();
    void OptReimpressaoPorData_Click();
    void OptReimpressaoPorDataRef_Click();
    void Tabela_Click();
    void setImpTransfProbl();
    void Fecha_Tab();

    // The engine window of the last run started here (tests, the caller).
    FrmDadosParaContaseConsumoTransf *janelaTransf() const;

protected:
    void closeEvent(QCloseEvent *ev) override;
    bool eventFilter(QObject *o, QEvent *ev) override;

private:
    FrmDadosParaContaseConsumo();
    void montaJanela();
    void Form_Load();
    void Form_Unload();
    // The request box's 13 digits, or empty.
    QString digitosRequerimento() const;

    QPointer<FrmDadosParaContaseConsumoTransf> transf_;
    bool descarregada_ = false;
};

// The "Geral" click's selection: the requests the screen's run can move.
QString SelecaoGeralTransf(bool desconsiderarPedLigacao);

} // namespace rq::transf
