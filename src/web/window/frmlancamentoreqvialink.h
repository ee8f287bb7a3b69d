#pragma once
// FrmLancamentoReqViaLink: the solicitations downloaded from the
// self-service portal, one tab per model ("Requerimentos", "Parcelamento",
// "Faturamento"). Opened modeless by the menu entry mnuLancamentoReqViaLink.
// The request tab fills from the chosen file (rows keep Cod_ReqLink, the
// connection and cod_solicitacao as item data, never cut from the texts),
// cancels ticked rows with a reason and deletes their attachments. The
// instalment tab hands a customer's deal to the billing side's
// debt-instalment window; the billing tab shows a connection's last
// readings and issues advance bills through the single-bill window (both
// reached through the window registry, see cobranca_link.h). "Solicitar
// dados" fetches a new file.

#include "platform/report/relatorio.h"
#include "web/window/faturamento_link.h"
#include "web/window/lancamento_link.h"
#include "web/window/parcelamento_link.h"

#include <QWidget>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTableWidgetItem;

namespace rq::web {

class FrmLancamentoReqViaLink : public QWidget {
    Q_OBJECT
public:
    explicit FrmLancamentoReqViaLink(QWidget *parent = nullptr);
    ~FrmLancamentoReqViaLink() override;

    QTabWidget *SSTab;
    QComboBox *cmbArquivo, *cmbParcelamento, *cmbArquivo2;
    QPushButton *CmdLocalizarArq;
    QLineEdit *TxtArquivo, *Text1;
    QTableWidget *gridArquivo, *GridParcelamento, *gridArquivoFat;
    QCheckBox *chkSelecionarTudo, *chkSelecionarTudoP, *chkSelecionarTodosFat;
    QPushButton *cmdBuscarDadosNuvem, *cmdConfiguracao, *cmdAtualizar, *cmdExcluirRegistros, *cmdImprimir, *cmdFechar;
    QGroupBox *frm_ObsParcelamento;
    QPlainTextEdit *txtObsParcelamento;
    QPushButton *cmd_fecharFrameParcelamento, *Cmd_parcelamentoOK;
    QTableWidget *GridUltimasLeituras;
    QLabel *Label1_3;
    QLabel *lblStatus;
    QProgressBar *prgBar;
    rpt::Relatorio RptPrint;

    // Item data of a request-tab row (column 0's item).
    enum Papel {
        PapelCodReqLink = Qt::UserRole + 1,
        PapelCodLigacao,
        PapelCodSolicitacao,
        PapelTemLigacao,
        PapelObservacao, // the note as sent (instalment and billing tabs)
        PapelEmail       // the solicitation's e-mail (billing tab)
    };

    void Monta_Grids();
    void Inicializa_Tela();
    void Limpa_Tela();
    void Enche_Combos();
    void Enche_ComboParcelamento();
    void Oculta_Linhas(QTableWidget *grid);
    bool Todas_Marcadas() const;
    // Every visible row of `grid` ticked.
    bool Todas_Marcadas(const QTableWidget *grid) const;
    void Fecha_TelasAbertas();
    // The file code of the chosen request-tab entry; 0 with none.
    qint32 CodArquivoEscolhido() const;
    void PreencheGridRequerimentos();
    void AdicionaLinhaRequerimento(const LinhaSolicitacao &l);
    bool Cancela_Linhas(QTableWidget *grid, const QString &motivo, QVector<qint32> *cancelados,
                        QStringList *recusas = nullptr);
    void Carrega_ArquivoRetorno();
    bool marcada(const QTableWidget *grid, int linha) const;
    // Hands each ticked request-tab row to the request window of its type;
    // a row becomes 'B' only when its request was saved. False when the
    // clerk cancelled at the printing question or an error ended the run.
    bool ProcessaRequerimentos();
    // Rows of the last run left out because another workstation was handling them.
    int emOutraEstacao_ = 0;

    // The instalment tab.
    void PreencheGridParcelamento();
    // False (after "usuario não encontrado!") for a row without connection.
    bool AdicionaLinhaParcelamento(const LinhaCobranca &l);
    // Hands the ticked row's deal to the debt-instalment window; closes this
    // window when the customer has an open settlement guide.
    void ProcessaParcelamento();
    // The deal handed over is held (its state stays 'A') until it is
    // finished, another deal is handed over or the window is cleared.
    std::unique_ptr<db::Reserva> dealEntregue_;
    qint32 codDealEntregue_ = 0;
    void soltaDealEntregue();

    // The billing tab.
    void PreencheGridFaturamento();
    void AdicionaLinhaFaturamento(const LinhaCobranca &l);
    void Monta_Grid_UltLeit();
    void CarregaUltLeituras(qint32 codLigacao);
    // Issues an advance bill for each ticked row; stops at the first refusal.
    void Faturamento_Via_Requerimento();

public slots:
    void cmbArquivo_Click();
    void chkSelecionarTudo_Click();
    void gridArquivo_Click(int linha, int coluna);
    void gridArquivo_DblClick(int linha, int coluna);
    void Text1_LostFocus();
    void CmdAtualizar_Click();
    void cmdExcluirRegistros_Click();
    void CmdLocalizarArq_Click();
    void cmdBuscarDadosNuvem_Click();
    void cmdConfiguracao_Click();
    void CmdImprimir_Click();
    void SSTab_Click(int aba);
    void cmbParcelamento_Click();
    void GridParcelamento_Click(int linha, int coluna);
    void GridParcelamento_DblClick(int linha, int coluna);
    void cmd_fecharFrameParcelamento_Click();
    void Cmd_parcelamentoOK_Click();
    void cmbArquivo2_Click();
    void gridArquivoFat_Click(int linha, int coluna);
    void gridArquivoFat_DblClick(int linha, int coluna);
    void chkSelecionarTodosFat_Click();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void habilitaBotoes(bool sim);
    void status(const QString &t);
    QTableWidget *gradeDaAba() const;
    void marcaTodasFat();
    // Ticks (or unticks) every visible row.
    void marcaVisiveis(QTableWidget *grid, bool sim);
    // The first ticked row; -1 with none.
    int primeiraMarcada(const QTableWidget *grid) const;
    // Unticks every row but `linha`.
    void desmarcaOutras(QTableWidget *grid, int linha);
    // Adds each row through `adiciona` with the progress bar, or tells that
    // the file has none.
    // With `andamento`, the status line shows it with the percentage done.
    template <class L, class F> void enche(const QVector<L> &linhas, F adiciona, const QString &andamento = {});
    // Appends a row of cells to `grid` (names and notes left, the value
    // right); gives its key item (column 0).
    QTableWidgetItem *poeLinha(QTableWidget *grid, const QStringList &celulas);
    bool guarda_ = false;
    bool clicandoFat_ = false;
    // The request windows (by request-type Tipo) the current run opened.
    QList<int> abertas_;
    int linhaEditor_ = -1, colunaEditor_ = -1;
};

// frmCadControleLancamentoReqLink: the return file's sequence number and
// year (ControleTelas ARQUIVO_REQNET 1 and 2).
class frmCadControleLancamentoReqLink : public QWidget {
    Q_OBJECT
public:
    explicit frmCadControleLancamentoReqLink(QWidget *parent = nullptr);
    QLineEdit *txtNumArquivo, *txtAnoArquivo;
    QPushButton *cmdAtualizar, *cmdSair;
public slots:
    void cmdAtualizar_Click();
    void cmdSair_Click();
    void txtNumArquivo_LostFocus();
};

} // namespace rq::web
