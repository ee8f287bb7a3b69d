#pragma once
// FrmImpRequerimentos: the request listing, opened by the listing button of
// the five request windows through the window registry (nothing handed
// over). A print checks the filters, gathers the rows, asks the
// destination, then holds the lock row of TemporarioReq while the table is
// emptied and filled in one transaction and the report rendered. The window
// unloads when another inner window becomes active. The rules live in
// listagem.h.

#include "finance/reports/listagem.h"
#include "platform/report/relatorio.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMdiSubWindow;
class QPushButton;

namespace rq::listagem {

class FrmImpRequerimentos : public QWidget {
    Q_OBJECT
public:
    FrmImpRequerimentos();
    ~FrmImpRequerimentos() override;

    QComboBox *CmbSituacao, *CmbOrdemImpressao, *CmbLogradouro, *CmbBairro, *cmbMunicipio, *cmbNatureza;
    QLineEdit *MskDtReq_inicial, *MskDtReq_final, *MskDtRef_Inicial, *MskDtRef_Final, *MskDtVenc_inicial,
        *MskDtVenc_Final, *MskDataAgOSInicial, *MskDataAgOSFinal;
    QLabel *LblDataAgendamentoOS;
    QListWidget *LstTipo_Requerimento;
    QCheckBox *chkDetalhar;
    QPushButton *CmdImprimir, *CmdFinalizar;
    rpt::Relatorio RptPrint;

    // The text dump of the last listing printed (tests).
    const QString &impresso() const { return impresso_; }
    // The filters as the controls hold them (dates already checked).
    Filtros filtros() const;

public slots:
    void CmdImprimir_Click();
    void CmdFinalizar_Click();
    void LstTipo_Requerimento_Click();
    void MskData_LostFocus(QLineEdit *caixa);

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void changeEvent(QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void EncheCombo_Lista();
    void outraAtiva(QMdiSubWindow *s);

    QString impresso_;
    bool fechando_ = false;
};

} // namespace rq::listagem
