#pragma once
// frmTramitacao_GuiadeRemessa, "Tramitação de Documentos": gathers requests
// into a remittance guide and records its movements between departments.
// Opened by "&Tramitação de documentos" (mnuTramitacao); kept by the window
// registry, so the consultation's call (executaAcaoValor under the window's
// name, with a guide number) and the departments register reach the one
// open. Request keys and a movement's guide and moment travel in item data.

#include "platform/report/relatorio.h"

#include <QWidget>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;

namespace rq::search { class ComboSimples; }

namespace rq::documentos {

struct ChaveRequerimento;

class frmTramitacao_GuiadeRemessa : public QWidget {
    Q_OBJECT
public:
    frmTramitacao_GuiadeRemessa();
    // The window kept open now, if any.
    static frmTramitacao_GuiadeRemessa *aberta();

    QLineEdit *txtNum_remessa, *mskDataTramite, *txtOperador;
    QLabel *lbl_situacaoTit, *lbl_situacao;
    QPushButton *CmdNovaGuia, *CmdLocalizar, *CmdTramitar, *CmdArquivar, *CmdNovoDepartamento, *cmdImprime_Historico,
        *cmdSair;
    search::ComboSimples *CmbBusca;
    QRadioButton *OptNum_requerimento, *OptNome, *OptLista_em_aberto;
    QListWidget *List_Requerimentos, *lstTramites;
    QComboBox *cmbDepOrigem, *cmbDepDestino, *CmbStatus;
    rpt::Relatorio RptPrint;

    // The guide being worked on (0: none).
    qint32 guiaAtual() const { return vCodRemessa_; }

public slots:
    QString Verifica_Num_Remessa(const QString &numero);
    void Exibe_remessa(const QString &numero);
    void Enche_combo_listas();
    void PreecheTramitacoes();
    bool Verificacao_inicial();
    void Busca_requerimento(const QString &texto);
    void buscaNome_Requerimento(const QString &texto);

    void CmdNovaGuia_Click();
    void CmdLocalizar_Click();
    void CmdTramitar_Click();
    void CmdArquivar_Click();
    void CmdNovoDepartamento_Click();
    void cmdImprime_Historico_Click();
    void OptNome_Click();
    void OptLista_em_aberto_Click();
    void CmbBusca_Enter();
    void CmbBusca_DblClick();
    void lstTramites_Click(QListWidgetItem *item);
    void lstTramites_DblClick(QListWidgetItem *item);
    void mskDataTramite_LostFocus();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void Bloqueia_Tela();
    void Limpa_Selecao();
    void Enche_combo_EmAberto();
    void adicionaRequerimento(const ChaveRequerimento &k);
    void GravaGuiaRemessa();
    // Offers the guide report; false when the printer question was cancelled.
    bool Imprime_Guia();
    QChar statusEscolhido() const;
    QString operador() const;

    qint32 vCodRemessa_ = 0;
    // The header's state the screen shows ("A", "B", "C"): a movement,
    // archive or reopening acts only on that state.
    QString vSituacaoGuia_;
    // A guide moved elsewhere: the clerk told, its state shown as it is now.
    void recusaMudou(qint32 guia, const QString &texto);
    std::optional<QString> situacaoVista() const;
    // What the guide report receives.
    QString vNumRemessa_, vOperador_, vOrigem_, vDestino_;
};

} // namespace rq::documentos
