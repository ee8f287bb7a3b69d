#pragma once
// FrmCadManobra_Listagem, "Cadastro de manobra - Listagem": opened from the
// menu entry mnuManobraListagem, one window kept for reuse. Prints the
// manoeuvres of a planned period, an executed period, a situation and the
// affected places (Manobra_listagem.rpt) through the shared work table
// TEMPORARIOREQ6, whose lock row CTRL_TemporarioReq6 one workstation holds
// from before emptying the table until after the print.

#include "network/manoeuvres/listagem_manobras.h"
#include "platform/report/relatorio.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QProgressDialog;
class QPushButton;

namespace rq::manobras {

class PainelLocais;

class FrmCadManobra_Listagem : public QWidget {
    Q_OBJECT
public:
    // The window open now, or a new one; shown.
    static FrmCadManobra_Listagem *Abre();
    static FrmCadManobra_Listagem *aberta();
    ~FrmCadManobra_Listagem() override;

    QCheckBox *chkPorDataPrevisto, *chkPorDataExec, *chkPorSituacao;
    QLineEdit *MskDataInicial, *MskDataFinal, *mskDataInicialExec, *mskDataFinalExec;
    QComboBox *cmbSituacao;
    PainelLocais *locais;
    QProgressDialog *ProgressBar1;
    QPushButton *cmdImprimir, *cmdSair;
    rpt::Relatorio RptPrint;

    FiltrosListagem filtros() const;
    // The refusal shown and its box emptied and focused; false then.
    bool Valida_FiltrosListagem();
    // Takes (true) or gives up (false) the work table's lock row; false when
    // it could not be taken.
    bool BloqTemporarioReq6(bool bloquear);
    // The print to `destino` and its audit row; false when nothing was
    // printed. The clerk was asked before the lock was taken.
    bool Imprime_ListagemManobras(const QString &descricao, int destino);

public slots:
    void CmdImprimir_Click();
    void cmdSair_Click();
    void chkPorDataPrevisto_Click();
    void chkPorDataExec_Click();
    void chkPorSituacao_Click();

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    FrmCadManobra_Listagem();
    void Form_Load();
    void mostraProgresso(int feitos, int total);
    Autor autor() const;

    std::unique_ptr<db::Reserva> trava_;
};

} // namespace rq::manobras
