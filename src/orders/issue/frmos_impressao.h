#pragma once
// FrmOS_Impressao: first issue and printing of work orders. Opened from
// "Impr&essão" (mnuImpressaoOS); one window at a time, shown again when open.
// The closing window prints the next orders of a request through it: it
// selects OptNumRequerimento_Reimpressao, writes the request into
// MskNum_Requerimento, calls ChamaLostMaskNumRequerimento and then
// cmdImprimir_Click; a run so driven issues inside the closing window's open
// transaction (a savepoint), and the external mark lasts that one run.
//
// One run at a time: while a run is in progress Print (and the timer) start
// nothing; the window still processes events between requests.

#include "orders/issue/impressao_os.h"
#include "orders/issue/reimpressao_os.h"
#include "platform/db/reserva.h"
#include "platform/report/relatorio.h"

#include <QList>
#include <QPointer>
#include <QRadioButton>
#include <QWidget>
#include <memory>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTimer;
class QToolButton;

namespace rq {

class FrmOS_Impressao : public QWidget {
    Q_OBJECT
    // Read by the main window: leaving the program waits for the run.
    Q_PROPERTY(bool emExecucao MEMBER emExecucao)
public:
    // The window open now, or a new one; nullptr when the opening failed.
    static FrmOS_Impressao *Abre();
    static FrmOS_Impressao *aberta();
    ~FrmOS_Impressao() override;

    // ---- controls (objectName = the name used by the other windows) ----
    QGroupBox *FrameOpcoes;
    QRadioButton *OptImpressao, *OptImpressaoOSAgendada, *OptNumRequerimento_Reimpressao, *OptData_ref_Reimpressao,
        *OptData_Reimpressao, *OptNumOS_Reimpressao;
    QLineEdit *MskDataAgendamentoOS, *MskNum_Requerimento, *MskData_ref_Reimpressao, *MskData_Reimpressao,
        *MskOS_Inicial, *MskOS_Final;
    QPushButton *cmdLiberaOs;
    QListWidget *LstTipo, *LstOrigem_OS, *LstSubOrigem_OS, *LstOrigemBairro_OS;
    QGroupBox *FrameInformacoes;
    QLabel *lblQtdeOs;
    QCheckBox *chkImprimirGeo;
    QLineEdit *TxtCopias;
    QFrame *SpbCopias;
    QToolButton *SpbCopias_Up, *SpbCopias_Down;
    QPushButton *CmdImprimir, *CmdModoAutomatico, *CmdParar, *cmdReqRemoto, *CmdListagem, *cmdfinalizar;
    QFrame *PnlModoAutomatico;
    QLabel *PnlMensagem, *PnlOS_emitida;
    QProgressBar *ProgressBar;
    QTimer *Timer1;
    rpt::Relatorio RptPrint;

    // ---- window state ----
    QString vNomeTabelaTemp;
    ControleImpressaoOS controle; // vRefAtual, os_form_grande, OS_divide_natureza ...
    bool vGrupoPorOperador = false;
    int vOcorrenciaVirada = -1, vOcorrenciaInvertido = -1;
    bool vUsaSMS = false, vUsaEmail = false, vImprimeGeo = false, vvExibirPelvora = false;
    // The remote work-order system as set (and its queue and export installed).
    bool vUsaReqRemoto = false, vImprimirOS_reqRemoto = false;
    bool vChamadaExterna = false;
    QString vDescricaoProcesso;
    QString vTiposSel;
    // What the last run did (its numbers, print table, flags and messages).
    ExecucaoOS execucao;
    bool emExecucao = false;
    int vContadorTimer = 0;

    // ---- operations ----
    void cmdImprimir_Click();
    void ChamaLostMaskNumRequerimento();
    void cmdLiberaOs_Click();
    void Fecha_Tab();
    // Prints the run's orders; false when nothing was printed (cancelled or
    // failed; vInterrompido set).
    bool Imprime_OS();

    void OptImpressao_Click();
    void OptImpressaoOSAgendada_Click();
    void OptNumRequerimento_Reimpressao_Click();
    void OptData_ref_Reimpressao_Click();
    void OptData_Reimpressao_Click();
    void OptNumOS_Reimpressao_Click();
    void MskNum_Requerimento_LostFocus();
    void MskOS_LostFocus(QLineEdit *caixa);
    bool MskData_Reimpressao_LostFocus();
    bool MskData_ref_Reimpressao_LostFocus();
    bool MskDataAgendamentoOS_LostFocus();
    void SpbCopias_UpClick();
    void SpbCopias_DownClick();
    void CmdListagem_Click();
    void cmdfinalizar_Click();
    void CmdModoAutomatico_Click();
    // One tick of Timer1 (60 s in the automatic mode): a run on the first
    // tick and then on every third.
    void Timer1_Timer();
    void CmdParar_Click();
    // Prints the list of the orders sent to the remote system.
    void cmdReqRemoto_Click();
    void chkImprimirGeo_Click();
    // Opens the map window hidden for this window, which asks it for each
    // request's map image.
    void Abre_TelaPelvora();
    // "req" + mmyyyy of the closing before the processing month; empty without one.
    static QString BancoFechamentoOS(const QString &vRefAtual);

    // The selections as the issue filters by them.
    FiltroListasOS filtroListas() const;

    // Tests: where PDF output goes instead of the printer (empty: printer).
    static void definePdfTeste(const QString &arquivo);

protected:
    void closeEvent(QCloseEvent *ev) override;
    bool eventFilter(QObject *o, QEvent *ev) override;

private:
    FrmOS_Impressao();
    void montaJanela();
    void Form_Load();
    void Form_Unload();
    void Executa_Impressao();
    void preparaExecucao();
    void terminaExecucao();
    void executaPrimeiraEmissao(bool agendada);
    ResultadoReimpressaoOS executaReimpressao(ReimpressaoOS r);
    void restauraSelecoes();
    void gravaSelecoes();
    void limpaCaixas(QLineEdit *exceto);
    bool automatico() const;
    void auditaExecucao(const QString &texto);
    bool seguraTemporario3();
    // Inside the transaction open on `c`: whether Temporario3's lock is still
    // this window's (re-read through the hold, its lease renewed with `c`).
    bool mantemTemporario3(db::Connection &c);
    void avisaPerdaTemporario3(const QString &motivo);
    QList<QWidget *> travadosAutomatico() const;

    std::unique_ptr<db::Reserva> reservaTemp3_;
    bool perdaAvisada_ = false;
    bool descarregada_ = false;
    QPointer<QRadioButton> opcaoAntesAutomatico_; // restored when the automatic mode stops
};

// Registers "Impr&essão" (mnuImpressaoOS) and the closing window's hand-off
// "FrmOS_Impressao" (a request number with its month and year).
void RegistraImpressaoOS();

} // namespace rq
