#pragma once
// FrmLancamentoReqViaLink: the solicitations downloaded from the
// self-service portal, one tab per model ("Requerimentos", "Parcelamento",
// "Faturamento"). Opened modeless by the menu entry mnuLancamentoReqViaLink.
// The request tab fills from the chosen file (rows keep Cod_ReqLink, the
// connection and cod_solicitacao as item data, never cut from the texts),
// cancels ticked rows with a reason and deletes their attachments; the
// other tabs' fills and runs are seams filled later. "Solicitar dados"
// fetches a new file.

#include "platform/report/relatorio.h"
#include "web/window/lancamento_link.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableWidget;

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
    QLabel *lblStatus;
    QProgressBar *prgBar;
    rpt::Relatorio RptPrint;

    // Item data of a request-tab row (column 0's item).
    enum Papel { PapelCodReqLink = Qt::UserRole + 1, PapelCodLigacao, PapelCodSolicitacao, PapelTemLigacao };

    void Monta_Grids();
    void Inicializa_Tela();
    void Limpa_Tela();
    void Enche_Combos();
    void Enche_ComboParcelamento();
    void Oculta_Linhas(QTableWidget *grid);
    bool Todas_Marcadas() const;
    void Fecha_TelasAbertas();
    // The file code of the chosen request-tab entry; 0 with none.
    qint32 CodArquivoEscolhido() const;
    void PreencheGridRequerimentos();
    void AdicionaLinhaRequerimento(const LinhaSolicitacao &l);
    bool Cancela_Linhas(QTableWidget *grid, const QString &motivo, QVector<qint32> *cancelados);
    void Carrega_ArquivoRetorno();
    bool marcada(QTableWidget *grid, int linha) const;
    // Hands each ticked request-tab row to the request window of its type;
    // a row becomes 'B' only when its request was saved. False when the
    // clerk cancelled at the printing question or an error ended the run.
    bool ProcessaRequerimentos();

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

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void habilitaBotoes(bool sim);
    void status(const QString &t);
    QTableWidget *gradeDaAba() const;
    bool guarda_ = false;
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
