#pragma once
// frmSupervisao_OS, "Supervisão de Ordens de Serviço": the supervisor's desk
// for closed work orders whose request type asks for supervision. Opened
// from the menu entry `mnuSupervisaoOS` (one window at a time). The search
// fills `Grid`, whose model keeps each row's supervision state; the colours
// and the legend follow from that state. Choosing a row shows its data
// panel and recorded steps; a decision (forward, authorise follow-up orders,
// conclude) or the situation change runs through the supervision routines
// in one transaction and searches again. A concluded row waiting for its
// closing is handed to the closing window ("FrmOS_Baixa"); the listing
// ("FrmOs_Listagem"), the result print and the issue of a connection order
// from an inspection are hand-offs registered by their own windows.

#include "orders/supervision/busca_supervisao.h"
#include "orders/supervision/dados_os_supervisao.h"
#include "platform/report/relatorio.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QVector>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class QTableWidget;
class QTextEdit;
class QTimer;

namespace rq::supervisao {

// The colour a row shows for its state (the sixth for another supervisor's).
QColor CorSupervisao(const LinhaSupervisao &l);

// The rows of the search; the state is the data, the colour its view.
class ModeloSupervisao : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    int rowCount(const QModelIndex &pai = {}) const override;
    int columnCount(const QModelIndex &pai = {}) const override;
    QVariant data(const QModelIndex &i, int papel) const override;
    QVariant headerData(int secao, Qt::Orientation o, int papel) const override;
    void defineLinhas(QList<LinhaSupervisao> l);
    const QList<LinhaSupervisao> &linhas() const { return linhas_; }
    void defineEstado(int linha, EstadoSupervisao e);
    QString celula(int linha, int coluna) const;

private:
    QList<LinhaSupervisao> linhas_;
};

// The pending-supervision chart: one labelled bar per supervisor.
class GraficoSupervisao : public QWidget {
    Q_OBJECT
public:
    explicit GraficoSupervisao(QWidget *pai);
    void defineValores(const QList<PendentesSupervisor> &v);
    QString titulo() const;
    QString serie() const;
    QStringList rotulos() const;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QList<PendentesSupervisor> valores_;
};

class FrmSupervisao_OS : public QWidget {
    Q_OBJECT
public:
    static FrmSupervisao_OS *Abre();
    ~FrmSupervisao_OS() override;

    // One follow-up type row of GridOS.
    struct LinhaGridOS {
        int tipo = 0;
        QString descricao;
        QString supervisor = "-";
        bool pedidoCampo = false; // "C", else "S"
        bool marcado = false;
    };

    // Search.
    QListWidget *lstTipoRequerimento, *lstSupervisor;
    QLineEdit *MskCalendarioDtinicial, *MskCalendarioDtfinal, *mskPeriodoInicio, *mskPeriodoFinal, *MskNum_OS;
    QCheckBox *ChkOcultaIndeferidas;
    QPushButton *cmdPesquisar, *cmdFiltrar, *cmdExibeGrafico, *cmdListagem, *cmdResultadoOS, *cmdSair;
    QLabel *PanelSupervisor, *PanelHora, *Picture2;
    QTimer *hora;
    QTableView *Grid;
    ModeloSupervisao *modelo;
    QLineEdit *Text1, *Text2, *Text3, *Text4, *Text5, *Text6;
    QFrame *Frame_busca;
    QLineEdit *txtBusca_os, *txtBusca_endereco, *txtBusca_servico, *txtBusca_setor;
    QPushButton *cmd_fechapanel_filtro;
    GraficoSupervisao *Grafico;
    // Data panel.
    QGroupBox *FrameOS;
    QTextEdit *txtDadosOS;
    // Decision.
    QListWidget *lstSupervisoes;
    QPlainTextEdit *txtParecer;
    QCheckBox *chkPermanecer, *chkGerarPedidoLigacao;
    QRadioButton *optEncaminhar, *optConcluido;
    QComboBox *cmdSupervisores;
    QLineEdit *txtNomeEncaminhado;
    QPushButton *CmdAtualizar, *cmdExcluir, *cmdAddReq, *cmdLimpar;
    QTableWidget *GridOS;
    QListWidget *lstTipoRequerimentoAdd;
    QVector<LinhaGridOS> linhasGridOS;
    // Situation change.
    QFrame *PainelSitReqOS;
    QPushButton *CmdMudaSitOS;
    QGroupBox *Frame_alterarSitOS;
    QRadioButton *Option1, *Option2, *Option3;
    QPushButton *CmdAlterSit, *CmdfecharPanel;

    // Kept while open.
    int vCodSupervisor = 0; // the operator's member code; 0 the administrator
    bool vSupervisor = false;
    QString vDataRefContas, vDataRefRequerimento;
    int vUtilizaTabAdicional = 0;
    QString vDivideNatureza, vFormGrande, vTipoRotaLeit;
    QString vNomeTabelaTemp;
    rpt::Relatorio RptPrint; // the order forms issued here

    void Form_Load();
    void Monta_Grid();
    void cmdPesquisar_Click();
    void lstSupervisor_ItemCheck(int linha);
    void Picture2_DblClick();
    void cmd_fechapanel_filtro_Click();
    bool MskCalendarioDtinicial_LostFocus();
    bool MskCalendarioDtfinal_LostFocus();
    bool mskPeriodoInicio_LostFocus();
    bool mskPeriodoFinal_LostFocus();
    void MskNum_OS_LostFocus();
    void cmdExibeGrafico_Click();
    void ResumoOS();
    void hora_Timer();
    void cmdListagem_Click();
    void cmdResultadoOS_Click();
    void cmdSair_Click();

    void HabilitaCampos(bool vHabilita, int vTipo);
    void Limpa_campos();
    void Grid_Click(int linha);
    void Grid_DblClick(int linha);
    void lstSupervisoes_Click();
    void CmdAtualizar_Click();
    void cmdExcluir_Click();
    void cmdLimpar_Click();
    void txtParecer_LostFocus();
    void txtDadosOS_DblClick();

    void CarregaGridOS(qint32 numReq, const QString &ref);
    void cmdAddReq_Click();
    void GridOS_Click(int linha, int coluna);
    bool VerificaRequerimentoSolicitado(int vCod_Requerimento);
    // Issues the orders of the supervised inspection's request.
    void Emite_OSSupervisao(qint32 numReq, const QString &ref);

    void CmdMudaSitOS_Click();
    void CmdfecharPanel_Click();
    void CmdAlterSit_Click();

    // The selected grid row; -1 when none.
    int linhaAtual() const { return linhaAtual_; }
    bool panelGrande() const { return grande_; }

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    FrmSupervisao_OS();
    void montaTela();
    void liga();
    void mostraGridOS();
    void Form_Unload();
    bool validaDataSV(QLineEdit *caixa, const QString &mensagem);
    const LinhaSupervisao *linhaEscolhida() const;
    std::optional<PassoGravado> passoEscolhido_;
    bool carregando_ = false;
    bool grande_ = false;
    int linhaAtual_ = -1;
    db::Row os_;
};

} // namespace rq::supervisao
