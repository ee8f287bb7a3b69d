#pragma once
// The work-order listing window (FrmOs_Listagem): one modeless window opened
// from the menu entry mnuListagemOS or, by the opener name "FrmOs_Listagem",
// from the printing window and the supervisor screen. Nothing is handed to
// it. It owns a per-workstation work table for its lifetime and closes when
// another inner window is activated.

#include "orders/supervision/listagem_os.h"
#include "platform/report/relatorio.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace rq::supervisao {

class FrmOs_Listagem : public QWidget {
    Q_OBJECT
public:
    // Registers the menu entry and the opener name.
    static void Registra();
    static FrmOs_Listagem *Abre();
    static FrmOs_Listagem *aberta();
    ~FrmOs_Listagem() override;

    void EncheCombo();
    void cmdok_Click();
    void CmdAdicionaVistorias_Click();
    void CmbOrigem_Click();
    // Leaving a date box: an invalid (or, for emission, future) date is
    // refused and emptied.
    void saiData(QLineEdit *caixa, bool naoFutura);
    void saiNumero(QLineEdit *caixa);
    // Ctrl+A: every line when none is selected, else none.
    static void selecionaTodas(QListWidget *lista);
    // The filters as the controls show them.
    FiltrosListagemOS filtros() const;

    QCheckBox *chkImprimirSomenteForaPrazo, *chkQuebrarMes, *chkPorNatureza, *chkSupervisoes, *chkExibirSupervisoes,
        *chkExibirMembroEquipe, *chkExibirTipoReq, *ChkBaseTempReq, *ChkAdicionaVistorias;
    QComboBox *cb_natureza;
    QPushButton *CmdAdicionaVistorias;
    QRadioButton *optNum_os, *OptData_emissao, *OptData_execucao, *OptNum_req, *OptData_req, *optLogradouro,
        *optBairro;
    QRadioButton *OptExecutadas, *OptAexecutar, *OptControle, *OptResumoMateriais, *OptMatDetOS, *opt_addreq;
    QRadioButton *OptPadrao, *OptQuantitativo;
    QTabWidget *Tabela;
    QCheckBox *ChkPorDataEmissao, *chkPorDataExecucao, *ChkPorSituacao, *ChkPorOrigem, *ChkPorGrupo, *ChkPorSubGrupo,
        *ChkPorGrupoBairro, *chkPorMunicipio, *ChkPorBairro, *ChkPorLogradouro;
    QLineEdit *MskDtImp_Inic, *MskDtImp_Final, *mskDt_exec_inic, *mskDt_exec_final;
    QComboBox *CmbSituacao, *CmbOrigem, *CmbGrupo, *CmbSubGrupo, *CmbGrupoBairro, *cmbMunicipio;
    QListWidget *LstBairro, *LstLogradouro;
    QCheckBox *ChkPorRequerimento, *chkOS_Classif, *ChkEquipe, *ChkMembro, *ChkPorMacro, *Chkporarquivo;
    QListWidget *LstTipoRequerimento, *LstOS_Classif;
    QComboBox *CmbEquipe, *CmbMembro;
    QLineEdit *MskMacro, *MsknumarqOS;
    QPushButton *CmdOK, *cmdFinalizar;
    QProgressBar *prgBar;
    rpt::Relatorio RptPrint;

    QString vNomeTabelaTemp;
    bool vTemSupervisao = false;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    FrmOs_Listagem();
    void montaTela();
    void ligaRegras();
    void Form_Load();
    bool verifica();
    void executa();
    QString tituloSalvo_;
    bool cab_ = false;
};

} // namespace rq::supervisao
