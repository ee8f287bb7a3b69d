#pragma once
// FrmTelaMonitoramento, "Painel de monitoramento das ordens de serviço": the
// supervisors' panel. Opened from "Monitoramento OS" (mnumonitoramentoOS);
// one window per run, reached by Abre/aberta. Its grid GradeMonitOS lists
// the requests and work orders of a period with their states; the loading
// itself is carga_painel.h, the window gathers the filter controls, shows
// the rows and counts them in the legend.
//
// The collector exchange shares the window: its buttons and frames are
// members here, shown or hidden by the mode read at opening; their handlers
// live with the collector exchange and call AtivarObjetos, ClonaGrid,
// Carrega_CombosFiltro and the collector start check (a hook it installs).

#include "common/estado/opcoes_reaviso.h"
#include "orders/issue/impressao_os.h"
#include "orders/issue/tabela_impressao_os.h"
#include "orders/panel/cancelamento_painel.h"
#include "orders/panel/carga_painel.h"
#include "orders/panel/liberacao_os.h"
#include "orders/panel/modelo_painel.h"
#include "platform/report/relatorio.h"

#include <QIcon>
#include <QPointer>
#include <QStringList>
#include <QVector>
#include <QWidget>
#include <functional>
#include <optional>

class QAbstractItemView;
class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;
class QTableWidget;
class QTimer;

namespace rq::painel {

class FrmTelaMonitoramento : public QWidget {
    Q_OBJECT
public:
    static constexpr const char *kNome = "FrmTelaMonitoramento";
    // The window open now, or a new one (shown); nullptr when opening failed.
    static FrmTelaMonitoramento *Abre();
    static FrmTelaMonitoramento *aberta();
    ~FrmTelaMonitoramento() override;

    // The collector start check of the collector exchange, run at opening in
    // collector mode; nothing while none is installed.
    static void InstalaVerificacaoInicialColetor(std::function<void(FrmTelaMonitoramento &)> verifica);

    // ---- controls (objectName = the name used by the other windows) ----
    QLineEdit *MskCalendarioDtinicial, *MskCalendarioDtfinal;
    QPushButton *CmdAtualizar;
    QListWidget *LstOrigem_OS, *LstSubOrigem_OS;
    QCheckBox *ChkPorGrupoBairro;
    QComboBox *CmbGrupoOSBairro;
    QCheckBox *ChkAtualizacaoAutomatica;
    QRadioButton *OptSomenteOSmonitoradas, *OptTodasOS;
    QFrame *SSPanel5;
    QComboBox *CmbEquipeFiltro, *CmbTipoReq;
    QTabWidget *Tabela;
    QTableView *GradeMonitOS;
    ModeloPainel *modeloGrade;          // the rows GradeMonitOS shows
    ModeloPainel *GradeMonitOS_Clone;   // the snapshot of the loaded rows
    QTableWidget *GridProg, *GridEquipeOS;
    QCheckBox *chkSomenteVistorias, *ChkOcultaIndeferidas, *chkOSAgendadas, *chkOSProrrogadas, *chkSomenteEmExecucao,
        *ChkOcultaApenasReq, *ChkSelecionaTodoGrid, *chkGoogleMaps, *chkEnvioCabo;
    QGroupBox *FrameOrdem;
    QRadioButton *OptOrdenaPorData, *OptOrdenaEndereco, *OptOrdenaNatureza, *OptOrdenaSituacao, *OptOrdenaNumOS,
        *OptOrdenaBairro;
    QFrame *SSPanel1;
    // Legend boxes Text1 to Text8 (index 0 unused) and their labels.
    QVector<QLabel *> Text;
    QLabel *lblAguardandoPagto, *lblAguardandoGeracaoOS, *lblOSliberadas, *lblOsforadoprazo, *lblOsIndeferida,
        *lblOSarquivo, *lblOSAgendada, *lblOSProrrogada;
    QLabel *Paneltotal, *PanelHora, *pnlStatusGeo;
    QPushButton *CmdParar, *CmdGeraOS, *CmdImprimeOS, *cmdProgramarOS, *cmdColetor, *cmdImprimirListagem,
        *cmdCancelarOS, *cmdLiberarVistoria, *CmdSair;
    // Collector exchange.
    QPushButton *CmdGeraArquivoColetor, *CmdEnviaOSOnline, *cmdAtualizaMonitoramento, *cmdAtualizaMonitoramento_WebApi;
    QFrame *SSEnviaArquivo;
    QLabel *ssAtualizacao; // status of a monitoring refresh
    QLabel *lblEnviaArquivo, *Lblstatusarquivo;
    QProgressBar *Prg;
    QFrame *PanelColetor, *panelReaviso;
    QCheckBox *chkReavisoDebitos; // debt notices go with the collector file
    QComboBox *CmbTipo_Reaviso;
    QLineEdit *mskdata_ref;
    // Debt-notice options of panelReaviso (reaviso_painel.cpp).
    QLabel *LblTipoReaviso, *lblValidadeReaviso;
    QCheckBox *ChkPorPeriodo, *ChkPorDataRef, *ChkPorDiasAtraso, *ChkPorDividaAtivaAtraso, *ChkImpDAindicada,
        *ChkDiasUteis;
    QLineEdit *MskPeriodoInicial, *MskPeriodoFinal, *MskData_ref2, *MskNumContas01, *MskDiasAtraso, *MskNumContas02,
        *MskData_RefinicDA, *MskData_ReffinalDA, *txtDiasReaviso, *mskValidadeReaviso;
    QRadioButton *OptReavisoDias, *OptReavisoData;
    QVector<QPushButton *> cmdHelp; // cmdHelp_0, cmdHelp_1
    // Scheduling frame.
    QGroupBox *FrameEquipe;
    QFrame *PanelAgendamento, *PanelCalendario;
    QComboBox *cmbEquipe;
    QLineEdit *mskDataAgendamento;
    QPushButton *cmdCalendario, *cmdEquipeGravar, *cmdEquipeSair;
    QComboBox *cmbMes, *cmbAno;
    QCalendarWidget *Calendario;
    QTimer *CarregaGrid, *hora;
    QVector<QIcon> ImageList; // images 0 to 10
    // Filter-row editors, shown over the cell being edited.
    QComboBox *cmbCombo;
    QLineEdit *txtPesquisa, *txtPesquisaOS;
    int vLinhaFiltro = 0, vColunaFiltro = 0;

    // ---- window state shared by the panel's procedures ----
    bool vCarregandoTela = false, vCargaCompleta = true, vProcessando = false, vParar = false;
    qint32 vUltNumRequerimento = 0;
    QString vTabelaTemporaria, vTabelaTemporariaCC2, vTabelaTemporariaCC4;
    Contadores contadores;
    int vTotalRegistros = 0;
    ConfigPainel cfg;
    bool vColetorOnLine = false, vBuscaCoordenadasColetor = false, vReavisoDebitos = false, vEnviaSMS = false,
         vEnviaEmail = false, vvExibirPelvora = false, vvTelaMapaAberto = false, vImprimeLocalizacao = false;
    bool vFalhaProcesso = false;
    // Controle row values kept for printing and the collector exchange.
    QString os_form_grande, Tipo_Rota_Leit, Cidade, tipo_reaviso = "3", tipo_autarquia, ident_empresa, vRefContas;
    int SubDiasUltLoteAtualiz = 0;
    QString vValorReaviso = "0,00";
    QDate vDataBaseReaviso;
    qint16 vTipoReaviso = 0, vCodServicoReaviso = 0;
    db::Dinheiro vValorTaxaReaviso;
    int vControle17 = 2, vControle181 = 0, vControle187 = 0;
    bool vControle192 = false;
    // The clock the loads read deadlines and schedules by (tests fix it).
    std::function<QDateTime()> relogio;

    // Liberation and printing of rows. The report control's destination is
    // set by whoever asks for a print.
    rpt::Relatorio RptPrint;
    TabelaImpressaoOS impressao;         // the work table's print state; vIndice is vIndiceTemp
    bool vModoColetor = false, vImprimeAposGerar = false, vContaAberta = false;
    bool vPerguntouOSIndeferida = false, vImprimeOSIndeferida = false;
    QString vNumRequerimentoFmt;
    qint32 vNumeroOS = 0;
    qint16 vAnoDaOS = 0;
    int vDigitoOS = 0;
    int vQtdeOSArquivo = 0;
    // The generation, print and send run (GeraeImpOS).
    bool vModoImpressao = false, vModoOnline = false, vEnviaOSExistentes = false, vGeracaoProgramacao = false,
         vArquivoGerado = false, vInterrompeEnvio = false;
    int vTipoEnvioColetor = 0;
    QString vOSGeradas;
    QString vConfirmaOS; // the OSconfirmada mark the next liberation writes with it

    // ---- procedures ----
    void Form_Load();
    void montaGrid(bool vLimpaTudo);
    void EncheList();
    void Carrega_CombosFiltro();
    void DefineCoresLegenda();
    void Ajusta_PainelAgendamento();
    void Preenche_Grid();
    void AtivarObjetos(bool ativa);
    void ClonaGrid(const ModeloPainel &origem, ModeloPainel &destino);
    void MarcaDesmarcaLinha();
    void Fecha_Tab();
    // The grid's current row and column, as the routines number them.
    int linhaAtual() const;
    void defineAtual(int linha, int coluna);
    // Number of marked rows, and the caption that shows it.
    int contaMarcadas() const;
    // The filter controls as the load reads them.
    FiltroPainel filtro() const;
    // Prints one work order (numOS, anoOS) or every open work order of the
    // request "nnnnnn.mmyyyy"; false when nothing was printed.
    bool Imprime_UmaOS(const QString &numRequerimento, bool reimpressao, qint32 numOS, qint16 anoOS);
    // Liberates the request of the grid's current row (see numeracao_painel.h).
    void Libera_NumeraOS();
    void CriarNova_OS();
    // The collector work list in the window's work table.
    void Limpa_TabelaTemporaria();
    void PreencheTemporario();
    void Marca_OSOnline();
    // Generates (true), or prints or sends as the modes say, the marked rows.
    void GeraeImpOS(bool gera);
    // Cancels the marked rows (those confirmed, when an administrator had
    // to release the cancellation first), after asking for the reason.
    void subCancelaReqOS();
    // The active teams in cmbEquipe ("005 - DESCRIPTION"), none chosen.
    void Carrega_ComboEquipe();
    // The collector tab: its columns, and the teams out with their orders.
    void MontaGrid_Equipe();
    void Carrega_EquipesOS();
    // Debt-notice options: the frame's handlers and what the notice writers read.
    void DesabilitaOpcoesReaviso();
    // The notice types tipo_reaviso offers; the first is chosen.
    void CarregaTiposReaviso();
    // The date, or the next day neither a weekend nor a holiday when
    // ChkDiasUteis is ticked; "ddmmyyyy".
    QString CalculaDiaUtil(const QDate &data);
    OpcoesReaviso opcoesReaviso() const;

public slots:
    void CmdAtualizar_Click();
    void ChkAtualizacaoAutomatica_Click();
    void CarregaGrid_Timer();
    void hora_Timer();
    void CmdParar_Click();
    void cmdSair_Click();
    void cmdProgramarOS_Click();
    void CmdGeraOS_Click();
    void CmdImprimeOS_Click();
    void cmdCancelarOS_Click();
    // The scheduling grid (tab 1): layout, load and icon clicks.
    void MontaGridProg(bool &vLimpa);
    void Carrega_ProgOS();
    void Tabela_Click(int aba);
    void GridProg_Click(int linha, int coluna);
    // The scheduling frame.
    void cmdEquipeGravar_Click();
    void cmdEquipeSair_Click();
    void cmdCalendario_Click();
    void cmbMes_Click();
    void cmbAno_Click();
    void Calendario_Click(const QDate &dia);
    void mskDataAgendamento_GotFocus();
    // False (after the message) when the day box holds no day.
    bool mskDataAgendamento_LostFocus();
    void cmdLiberarVistoria_Click();
    // The filter rows of both grids.
    void ExibeEditorFiltro(QAbstractItemView *grade, QComboBox *combo, QLineEdit *texto);
    void CarregaComboFiltro(int coluna);
    void GravaFiltroCombo();
    // Removes the data rows whose cell in `coluna` is filled and does not
    // contain `texto` (case aside); on tab 1 the separators are tidied.
    void FiltraGrid(QTableWidget *grade, const QString &texto, int coluna);
    void FiltraGrid(ModeloPainel *grade, const QString &texto, int coluna);
    void FiltraGridOS();
    void cmbCombo_Click();
    void cmbCombo_LostFocus();
    void txtPesquisa_LostFocus();
    void txtPesquisaOS_LostFocus();
    // The listing of the tab shown.
    void cmdImprimirListagem_Click();
    // The collector buttons (their work is the collector exchange's).
    void cmdColetor_Click();
    void CmdGeraArquivoColetor_Click();
    void CmdEnviaOSOnline_Click();
    void GradeMonitOS_Click();
    void ChkSelecionaTodoGrid_Click();
    // Filters and ordering.
    void LstOrigem_OS_Click();
    void LstSubOrigem_OS_Click();
    void CmbTipoReq_Click();
    void CmbEquipeFiltro_Click();
    void CmbGrupoOSBairro_Click();
    void ChkPorGrupoBairro_Click();
    void OptSomenteOSmonitoradas_Click();
    void OptTodasOS_Click();
    void chkOSAgendadas_Click();
    void chkOSProrrogadas_Click();
    void chkSomenteEmExecucao_Click();
    void chkSomenteVistorias_Click();
    void OptOrdena_Click(int opcao);
    bool MskCalendario_LostFocus(QLineEdit *caixa);
    void chkReavisoDebitos_Click();
    void CmbTipo_Reaviso_Click();
    void OptReavisoDias_Click();
    void OptReavisoData_Click();
    void txtDiasReaviso_LostFocus();
    void mskValidadeReaviso_LostFocus();
    void ChkDiasUteis_Click();
    void cmdHelp_Click(int indice);
    void ChkPorDividaAtivaAtraso_Click();
    // The collector tab: cancelling from the team grid and the refreshes.
    void GridEquipeOS_DblClick(int linha, int coluna);
    void cmdAtualizaMonitoramento_Click();
    void cmdAtualizaMonitoramento_WebApi_Click();

protected:
    bool eventFilter(QObject *alvo, QEvent *ev) override;
    void closeEvent(QCloseEvent *ev) override;

private:
    FrmTelaMonitoramento();
    void montaJanela();
    void montaReaviso();
    void recarregaCompleta();
    void filtroLista();
    void caixaSomente(QCheckBox *clicada, const QVector<QCheckBox *> &desmarca);
    void mostraContadores();
    void mostraTotal(bool final);
    int opcaoOrdem() const;
    void ordenaGrade();
    void atualizaTitulo(int marcadas, bool maiuscula = false);
    bool podeMarcar(int linha) const;
    bool GradeMonitOS_KeyDown(int tecla);
    void descarrega();
    QString celulaProg(int linha, int coluna) const;
    // Rows of GridProg's team-day group from row r down.
    QList<int> grupoProg(int r) const;
    // Merges equal neighbouring cells of GridProg's day, team and service columns.
    void mesclaProg();
    // Reloads GridProg keeping its filter row and applies every filter of it.
    void aplicaFiltrosProg();
    bool aplicandoFiltro_ = false;
    // The icon actions of GridProg's data row r.
    void acaoProg(int r, int c);
    void imprimeProg(int r, const QString &os);
    void cancelaProg(int r, const QString &os);
    // The liberation's selections and settings, for grid row r.
    ContextoLiberacao contextoLiberacao(int r) const;
    bool imprimeUmaOS(const QString &numRequerimento, bool reimpressao, qint32 numOS, qint16 anoOS);
    bool descarregada_ = false;
    // Prints asked for by a liberation inside a print wait for it to end.
    int profundidadeImpressao_ = 0;
    // The counter as this run's last liberation left it (GeraeImpOS resets it).
    MemoriaNumeroOS memoriaNumeracao_;
    // The reads of the run in progress (GeraeImpOS); none outside a run.
    LidosLiberacao *lidosLote_ = nullptr;
    QStringList impressoesPendentes_;
    // The rows confirmed for cancellation while the release is awaited.
    std::optional<QList<LinhaCancelamento>> linhasCancelar_;
};

// "Data do último fechamento não cadastrado": at load, and when an order
// would be numbered without a closed month.
void AvisaSemFechamentoPainel();
// The hand-off value of the dossier, closing and map icons for a grid row.
QString NumeroConsulta(const QString &textoRequerimento);
QString NumeroBaixa(const QString &textoOS);
// A day as typed in a period box ("ddmmyyyy", with or without "/"); an
// invalid date when it is not one. Blank gives a null date.
QDate LeDataPeriodo(const QString &texto, bool *valida);

} // namespace rq::painel
