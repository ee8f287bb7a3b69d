#pragma once
// FrmContaBaixaAtualizar: the update of a payment date's write-off batches.
// Opened from the menu entry mnuatualizacaoConta (kept for reuse). Lists the
// date's covers with the check of each open batch, updates the whole date
// in one transaction (finance/writeoff/atualizacao), hands the paid requests
// of automatically transferred types to the transfer, and prints the covers.
// On a month-closing copy there is no update.

#include "finance/writeoff/atualizacao.h"
#include "platform/report/relatorio.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace rq::baixa {

class FrmContaBaixaAtualizar : public QWidget {
    Q_OBJECT
public:
    explicit FrmContaBaixaAtualizar(QWidget *parent = nullptr);

    QComboBox *CmbDt_Pagto;
    QTableWidget *Grade;
    QLineEdit *TxtTot_Guias, *TxtTot_Valor;
    QProgressBar *PrgAtualizacao;
    QPushButton *CmdAtualizar, *CmdImprimir, *CmdFinalizar;
    rpt::Relatorio RptPrint;

    bool usaSMS() const { return sms_; }
    bool usaEmail() const { return email_; }

public slots:
    void CmbDt_Pagto_GotFocus();
    void CmbDt_Pagto_Click();
    void CmdAtualizar_Click();
    void CmdImprimir_Click();
    void CmdFinalizar_Click();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void Form_Load();
    void Config_Grade();
    void Limpar_Variaveis();
    void Preenche_Grade();
    void AtualizaContaseConsumo(const QStringList &pagos);
    QDate dataEscolhida() const;

    bool sms_ = false, email_ = false;
    bool copiaFechamento_ = false;
    GradeCapas mostrada_; // the grid as shown, what an update pays
};

} // namespace rq::baixa
