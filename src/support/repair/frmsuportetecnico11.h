#pragma once
// FrmSuporteTecnico11 "Retornar situação de requerimentos": sets one
// request's situation by hand and prints its transfer log. Registered by
// name ("FrmSuporteTecnico11"); no menu opens it. It owns a per-workstation
// print work table from loading to closing.

#include "platform/report/relatorio.h"
#include "support/repair/retorna_situacao.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace rq::suporte {

class FrmSuporteTecnico11 : public QWidget {
    Q_OBJECT
public:
    FrmSuporteTecnico11();
    ~FrmSuporteTecnico11() override;
    static FrmSuporteTecnico11 *Abre();

    QLineEdit *MskNum_Requerimento, *txtNomeRequerente, *txtEnderecoReq, *txtDataReq, *txtTipoReq, *txtSituacaoReq,
        *txtDvReq;
    QLabel *SSPanel1;
    QRadioButton *optSuporte01, *optSuporte02;
    QComboBox *cmbSituacao;
    QPushButton *cmdHelp_0, *cmdHelp_1, *CmdAtualizar, *cmdImprimirLog, *CmdFinalizar;
    rpt::Relatorio RptPrint;

    const QString &tabelaTrabalho() const { return tabela_; }

    void Limpa();
    void MskNum_Requerimento_LostFocus();
    void optSuporte01_Click();
    void optSuporte02_Click();
    void CmdAtualizar_Click();
    void cmdImprimirLog_Click();
    void CmdFinalizar_Click();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    std::optional<ChaveRequerimento> chave() const;
    void voltaAoNumero();
    // The refusal of the situation the request has now, shown in its box too.
    void recusaMesmaSituacao(int situacao);
    // A request changed elsewhere since the look-up: the clerk is told what
    // it is now, and the window shows it, to decide again over that.
    void recusaMudou(const ChaveRequerimento &k, const QString &texto);
    // The situation the look-up showed: what a repair overrides.
    std::optional<int> vista_;

    QString tabela_;
};

} // namespace rq::suporte
