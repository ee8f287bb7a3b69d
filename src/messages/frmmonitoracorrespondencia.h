#pragma once
// The customer message queue window. The menu entry mnuEnviarSmsEmail opens
// it in request mode (queued messages of existing requests). A caller may
// instead set vAcessoOrdemCorte (cut notices, PreencheComunicadoCorte) or
// leave both flags false (plain work-table mode) before calling Carrega().
// The grid shows a model of LinhaFila values; columns 11 to 16 are hidden
// data. The correspondence listing and the app-status panel are opened
// through the window registry ("frmLstMonitoraCorresp",
// "frmMonitoraCorrespondencia_APP").

#include "messages/envio.h"
#include "messages/fila.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QWidget>
#include <functional>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableView;

namespace rq::mensagens {

class ModeloFila : public QAbstractTableModel {
public:
    explicit ModeloFila(QObject *parent = nullptr);
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

    void defineLinhas(QVector<LinhaFila> linhas, Modo modo);
    const QVector<LinhaFila> &linhas() const { return linhas_; }
    void marca(int linha, bool marcada);
    void marcaAte(int n, bool marcada);
    static QColor corDoTipo(int tipoMensagem);

private:
    QVector<LinhaFila> linhas_;
    Modo modo_ = ModoRequerimento;
    QIcon icone_;
};

class FrmMonitoraCorrespondencia : public QWidget {
public:
    explicit FrmMonitoraCorrespondencia(QWidget *parent = nullptr);
    ~FrmMonitoraCorrespondencia() override;

    // Opening from the menu: request mode, loaded.
    static FrmMonitoraCorrespondencia *AbreMenu();

    // Public variables a caller sets before Carrega().
    bool vAcessoRequerimento = false;
    bool vAcessoOrdemCorte = false;
    int vOrigem = 0;
    int vTipoCorrespondencia = 3;
    bool vUtilizaSMS = false, vUtilizaEmail = false, vUtilizaApp = false;
    bool vEnviaSMSCorte = false, vEnviaEmailCorte = false;
    QString vAssunto;
    QString Parametros;

    // Form_Load: settings, caption, layout, first load.
    void Carrega();
    void ConfiguraTela(int tipo);
    void ConfiguraGrid(int tipo);
    // Fills the work table with the cut notices of tbTempOrdemCorte and
    // loads the window; false when the filling was given up.
    bool PreencheComunicadoCorte(bool sms, bool email);
    void MarcaGrid(int linha);

    void MsGrid_Click(int linha, int coluna);
    void chkSelecionarTudo_Click();
    void cmdEnviar_Click();
    void cmdExcluir_Click();
    void cmdListagem_Click();
    void cmdColetor_Click();
    void cmdSair_Click();

    Modo modo() const;
    int marcadas() const { return marcadas_; }
    const ModeloFila &modelo() const { return *modelo_; }
    const ResultadoEnvio &ultimoEnvio() const { return envio_; }

    // The caller's printing of printed work-table rows; none: refused.
    static void defineImpressaoCorrespondencia(std::function<bool(const QStringList &)> imprime);
    // The peers of the send run (tests); none: the real ones.
    static void defineCanais(std::function<std::unique_ptr<Canais>()> cria);
    // Where the unsent listing goes (tests); none: the destination question.
    static void defineSaidaListagem(std::function<void(rpt::Relatorio &)> saida);

    QTableView *MsGrid;
    QCheckBox *ChkSelecionarTudo;
    QGroupBox *Panel1;
    QRadioButton *OptImpressa, *OptSms, *OptEmail, *OptGeral, *OptApp;
    QWidget *Panel2;
    QLabel *lblInfo;
    QLineEdit *txtMostraImpressa, *txtMostraSMS, *txtMostraEmail, *txtNaoPossuiSMS, *txtNaoPossuiEmail;
    QLabel *Picture1;
    QProgressBar *PgrBarEmail;
    QPushButton *cmdEnviar, *cmdExcluir, *cmdListagem, *cmdColetor, *cmdSair;

private:
    void opcaoClicada(int tipo);
    void marcaSelecionarTudo(bool ticado);
    int opcaoAtual() const;
    QString legendaCaption() const;

    ModeloFila *modelo_;
    int marcadas_ = 0;
    bool tratarSelecao_ = true;
    bool guardaOpcao_ = false;
    QString mesProcessamento_;
    ResultadoEnvio envio_;
};

} // namespace rq::mensagens
