#pragma once
// FrmRelatorioTecnicoReq: the service-evaluation window, opened from the
// menu entry mnuRelatorioTecnico. It holds the options and filters of the
// technical report (counts of one month read from that month's closing
// copies) and of the daily attendance report, owns a per-workstation work
// table for its whole life, opens the month's databases at each print and
// runs the chosen report. Options and business hours are kept in the
// "RelatorioTec" settings. The rules live in avaliacao.h and tecnico.h.

#include "finance/reports/avaliacao.h"
#include "finance/reports/bases_relatorio.h"
#include "platform/report/relatorio.h"

#include <QDateTime>
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace rq::avaliacao {

class FrmRelatorioTecnicoReq : public QWidget {
    Q_OBJECT
public:
    FrmRelatorioTecnicoReq();
    ~FrmRelatorioTecnicoReq() override;

    // Technical report.
    QRadioButton *OptRelatorioTecnico;
    QLineEdit *mskData_Ref;
    QCheckBox *ChkEquipe, *ChkMembro, *chkPorLogradouro, *ChkPorBairro, *ChkPorMunicipio;
    QComboBox *CmbEquipe, *CmbMembro, *cmbLogradouro, *CmbBairro, *cmbMunicipio;
    QCheckBox *ChkDesmembrarAltCad, *ChkDesmembrarPedLig, *ChkExibirTotalReqfinalizados;
    // Daily attendance report.
    QRadioButton *OptRelDiarioAtend;
    QLineEdit *mskData_Ref2, *mskHoraInicial, *mskHoraFinal;
    QComboBox *CmbexibirPor;
    QCheckBox *Chkagrupaorigem, *ChkHorarioComercial;
    QCheckBox *chkporAtendente, *ChkPorRequerimento, *ChkPorgrupo, *ChkPorGrupoOS, *ChkPorSubGrupoOS,
        *ChkPorOrigemReq, *ChkPorLogradouro2, *ChkPorBairro2, *chkPorMunicipio2;
    QComboBox *CmbAtendente, *Cmbgruporeq, *CmbGrupoOS, *CmbSubGrupoOS, *CmbOrigemReq, *CmbLogradouro2,
        *CmbBairro2, *CmbMunicipio2;
    QListWidget *LstAtendentes, *LstTipoRequerimento;
    // Common.
    QPushButton *cmdimprimir, *cmdfinalizar;
    QLineEdit *TxtCopias;
    QToolButton *SpbCopias_Menos, *SpbCopias_Mais;
    QProgressBar *Pgrusuario;
    rpt::Relatorio RptPrint;

    // Window state shared with the reports.
    QString vTabelaTemp;
    QString vRefAtual; // "MMYYYY"
    QDateTime vDataImplantacao;
    QString vOperacoesExtras;
    bool vInterrompido = false;
    relatorio::Bases bases; // the databases of the last print

    bool Validatela();
    void Fecha_Tab();
    void Prepara_Relatorio_Tecnico();
    // The daily attendance report; runs with the same window state.
    void Prepara_Relatorio_Atendimentos();

    // The text dumps of the last run's reports, in order (tests).
    const QStringList &impressos() const { return impressos_; }

public slots:
    void cmdimprimir_Click();
    void cmdfinalizar_Click();
    void SpbCopias_UpClick();
    void SpbCopias_DownClick();
    void CmbexibirPor_Click();
    void mskData_LostFocus(QLineEdit *caixa);

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void carrega();
    void descarrega();
    void filtroClicado(QCheckBox *caixa, bool marcada);
    // Prints the report set up in RptPrint (copies from TxtCopias) and keeps its dump.
    void imprimePara(int destino);
    QStringList impressos_;
    bool descarregada_ = false;
};

} // namespace rq::avaliacao
