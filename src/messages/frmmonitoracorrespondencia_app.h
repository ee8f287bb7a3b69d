#pragma once
// frmMonitoraCorrespondencia_APP, "Painel de status de notificação do APP":
// the app notifications the queue sent and what the app said about each.
// Opened by the queue window's app button through the registry entry
// "frmMonitoraCorrespondencia_APP" (one window kept for reuse); its opening
// asks the support program (operation "6", "...+CONSULTA") for the latest
// statuses. The customer search hands a connection back under the same
// key. The grid shows LinhaApp values; the report goes through TEMPORARIO
// under the ctrl_temporario lock.

#include "messages/status_app.h"

#include "platform/report/relatorio.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace rq::mensagens {

class FrmMonitoraCorrespondencia_APP : public QWidget {
public:
    explicit FrmMonitoraCorrespondencia_APP(QWidget *parent = nullptr);
    ~FrmMonitoraCorrespondencia_APP() override;

    static QWidget *Abre();
    // Tests: the support program's run (it gives the exit code) and where
    // the report goes after the destination question.
    static void defineConsulta(std::function<int(const QString &operacao, const QString &parametro)> executa);
    static void defineSaida(std::function<void(rpt::Relatorio &)> saida);

    void Form_Load();
    void Carrega_Combo();
    void montaGridLegenda();
    void montaGrid(bool limpa);
    void cmdPesquisar_Click();
    void CmdLocalizarCod_Click();
    void CmdImprimir_Click();
    void GridNotifAPP_DblClick(int linha);
    void ordena(int coluna);
    bool DataValida(QLineEdit *caixa);

    const QVector<LinhaApp> &linhas() const { return linhas_; }
    // Sent, read, not registered, no answer.
    int contagem(const QString &status) const;

    QLineEdit *MskCalendarioDtinicial, *MskCalendarioDtfinal, *MskCod_Ligacao;
    QPushButton *CmdLocalizarCod, *cmdPesquisar, *CmdImprimir;
    QCheckBox *chkAssunto;
    QComboBox *cmbAssunto;
    QTableWidget *GridNotifAPP, *GridLegenda;
    QRadioButton *OptPorData, *optPorEnd, *OptPorBairro, *OptPorRota, *optPorStatus;
    QLabel *Label1_3, *lblAviso;
    QProgressBar *ProgressBar;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void ConsultaStatusAPP();
    void PreencheGridNotifAPP();
    void mostraLinhas();

    QVector<LinhaApp> linhas_;
    int enviados_ = 0, lidos_ = 0, naoCadastrados_ = 0, semRetorno_ = 0;
    int destino_ = -1; // chosen once for the window's life
};

} // namespace rq::mensagens
