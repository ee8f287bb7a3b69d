#pragma once
// FrmOs_Revelia, " OS à revelia": the window in which an operator raises a
// work order the utility needs although no customer asked for it (request
// types of kind 3). Opened by the menu entry "&OS à Revelia" (registered by
// orders/registra) and by the web self-service launcher, which closes it
// with fecharTela; one window at a time, kept by the window registry under
// "FrmOs_Revelia". The customer search hands its customer back under the
// key "FrmOS_Revelia" (requests/retornousuario); the GIS window serves it
// under "FrmOs_Revelia".
//
// The main button's caption is the mode: "I&nserir" (a new order) or
// "A&tualizar" (a stored order shown, with the edit time-out running).
// Button places are kept in twips, as the old screens gave them (15 to a
// pixel), so the layout rules read as they were written.

#include "common/modelo_entradas.h"
#include "orders/gravacao_os.h"
#include "platform/db/banco.h"
#include "platform/db/dinheiro.h"
#include "platform/report/relatorio.h"
#include "common/relogioedicao.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QAbstractSpinBox;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace db {
class Reserva;
}

namespace rq {

namespace revelia {
struct DadosOSRevelia;
struct CargaOSRevelia;
}

class FrmOs_Revelia : public QWidget {
    Q_OBJECT
public:
    // The window open now, or a new one (loaded, not shown).
    static FrmOs_Revelia *instancia();
    static FrmOs_Revelia *aberta();
    // The menu entry: hourglass, outside the call centre, then shown.
    static FrmOs_Revelia *AbreMenu();
    // The customer search's hand-back, the GIS window's closing and the
    // menu entry, registered by orders::Registra.
    static void Registra();
    ~FrmOs_Revelia() override;

    // Runs the opening once.
    void Form_Load();
    void fecharTela();

    // Public variables.
    QString vSituacaoUsuario;
    QString vCallCenter = "N";
    bool vCallcenter_Concluido = false;
    QString vCodLigRpt;
    bool vvExibirPelvora = false;

    // Window state set at load.
    QString vRefMesAtual, os_form_grande = "N", Tipo_Rota_Leit = "1", vNomeTabelaTemp;
    int nivel_integ_sist = 0;
    qint64 vOcorrViradaHidr = -1, vOcorrHidrInvertido = -1;
    bool vEnviaSMS = false, vEnviaEmail = false, vUsaMapa = false, vCopiaEndServico = false, vModoLink = false,
         vRelogioAtivo = false, vRecalculoLiberado = true, vExibindoOS = false, vImprimeMapa = false;
    // The editable flags (a stored order's state sets them).
    bool vPodeAlterarReq = true, vPodeAlterarOrcamento = true;
    // Values of the type chosen (those of no type until one applies).
    int Cod_requerimento = 0;
    QString emite_protocolo = "N", emite_requerimento = "N", emite_Conta = "N", emite_os = "S",
            Informa_Contas_e_Consumo = "N", corte_relig = "N", emite_vistoria = "00N00", UsoObrigCodLig = "N";
    bool verificaReqLograd = false;
    int TipoCobrPadrao = 1;
    // The sheet switches of its tipo_os.
    SecoesOS vSecoes;
    // The request and order being written (set by the save or the lookup).
    qint32 vNumRequerimento = 0;
    QString vDataRefRequerimento;
    qint32 vNumOS = 0;
    qint16 vAnoOS = 0;
    // Running number of the print table's rows.
    qint32 vIndiceTemp = 0;

    // Public procedures.
    void Limpar_Variaveis(int vTipo);
    void Habilita_Opcoes(int vTipo);
    void Enche_combo();
    void Fecha_Tab();
    void Liga_Desliga_Relogio(bool vLiga, bool vDesliga);
    // The street text of a code: modes 1 to 4 put it in the requester,
    // service, right and left street boxes; 5 returns it.
    QString Busca_Logradouro(qint64 vCod_logradouro, int vCombo);
    // An open request of the type near the service address: "yyyymm number".
    QString Busca_ReqVizinho(int tipo, qint64 rua, const QString &numero, int intervalo);
    void verificarPosicionamentoGEO();
    void Exibe_Mapa();
    // ---- type, budget and instalments ----
    // Applies the chosen type (mode 3) or the stored request's type
    // `codigoArmazenado` (mode 2); false when the type is missing.
    bool Define_TipoCobranca(int vModo, qint64 codigoArmazenado = 0);
    void Atualiza_PreOrcamento(qint64 codRequerimento);
    // The values pop-up's call-back and the budget's own changes.
    void Atualiza_Orcamento(const QString &vOperacao, qint64 vCod_servico, db::Dinheiro &vQtde,
                            db::Dinheiro vValorArmazenado, bool vAdicionar, db::Dinheiro vValorDigitado);
    void Calcula_Parcelas(bool vEntradaDigitada);
    void Valida_Parcelas();
    // The screen as a plain record for the writer.
    revelia::DadosOSRevelia DadosTela() const;
    // Atualiza_campos: writes group `vTipo` on `c` (the connection holding
    // the caller's transaction). The result is the failure flag; the
    // failure's text is kept in vFalhaGravacao for the caller to show once
    // its transaction is rolled back.
    bool Atualiza_campos(db::Connection &c, int vTipo, bool vExcluiReg = false);
    QString vFalhaGravacao;

    // ---- the save ----
    // Decisions on the notices (2 queue, 1 go on without, 0 no template)
    // and the cut or reconnection the clerk accepted.
    int vDecisaoSMS = 2, vDecisaoEmail = 2;
    bool vCorteAceito = false, vReligacaoAceita = false;
    // The last save's confirmation text (empty when nothing was saved).
    QString vConfirmacao;
    qint16 Verificacao_inicial();
    // True when the request was refused for debts; none without a
    // connection code or a type.
    std::optional<bool> VerificaBloqDebUsuario();
    bool verificacoes(const QString &codLigacao);
    void Botao_Inserir();
    // ---- a stored order ----
    // Shows the order of the request whose number is in
    // TxtNum_requerimento, holding the request and its newest order until
    // it is saved, consulted, timed out, cleared or closed.
    void Ve_se_existe();
    void Botao_Atualizar();
    void CancelarReq();
    // The remote-request queue's lock: true takes it (vTravaReqRemoto
    // tells whether it was taken), false gives it up.
    void BloqTempReqRemoto(bool vvBloquear);
    bool vTravaReqRemoto = false;
    // The remote work-order system's settings, read on load.
    bool vUsaReqRemoto = false, vImprimirOS_reqRemoto = false;
    // After a save: queues a request of a remote-system type and tries the
    // queue's lock; with `envia` the waiting rows are sent under it. 0 not a
    // remote request, 1 queued with the lock free, 2 the lock held elsewhere
    // (logged and shown).
    int EnfileiraReqRemoto(qint32 numRequerimento, const QString &dataRef, bool envia);
    // Sends the queue when rows wait in it.
    void EnviaFilaReqRemoto();
    // Fills the window from the customer's register row and a web
    // solicitation's values, then saves it without questions. Returns the
    // request saved ("yyyymm" and number), none when nothing was saved.
    struct RequerimentoLink {
        qint32 numero = 0;
        QString dataRef;
    };
    std::optional<RequerimentoLink> dispararRequerimentoLink(const db::Row &hhUsuario, const QString &vvTipo_Requerimento,
                                                             qint16 vvTipo_Ligacao, qint16 vvParcelas,
                                                             const QString &vvObservacao, qint16 vDestination,
                                                             bool vvUploadLink, qint32 vvNumSolicitacao);
    bool vvUploadLink = false;
    qint32 vvNumSolicitacao = 0;
    // True while a stored order is held for a change.
    bool seguraOS() const;
    // Prints the order saved last on its form: to the printer with the
    // copies typed (`impressora`), else to a preview window; a destination
    // of a file set beforehand (the link caller, the tests) is kept.
    bool Imprime_OS(bool impressora);
    rpt::Relatorio RptPrint;
    // Whether the request's type lists the sheet code "23" (the form with
    // the customer's stub).
    void Busca_TipoOS(qint32 numRequerimento, const QString &dataRef);
    bool vTipoOS23 = false;
    // Runs the leave-field rule of a control now (what leaving it does).
    void SaiDoCampo(QWidget *campo);
    // The street code of a street box (0 for none).
    static qint64 CodigoLogradouro(const QComboBox *caixa);
    ModeloEntradas *modeloLogradouros() const { return logradouros_; }
    // Twips of the old window's width (9120; 9465 with the GIS option).
    int larguraTwips() const { return larguraTwips_; }
    // A control's top in twips.
    static int topoTwips(const QWidget *w);

    // Controls under their names.
    QTabWidget *tabela;
    RelogioEdicao *TimeOut;
    QPushButton *CmdDiversos, *CmdConsulta, *CmdLimparTela, *CmdLocalizar, *CmdListagem, *CmdLocalizarUsuario,
        *cmdCancelar, *CmdFinalizar, *cmdFuncoesPelvora_0;
    // Tab 0 "Requerimento".
    QLineEdit *TxtNum_requerimento, *TxtCod_Ligacao, *TxtSituacao, *TxtTempoExecucao;
    QComboBox *CmbTipo_OS, *CmbEnd_requerente;
    QLineEdit *TxtNome_requerente, *MskEnd_num_requerente, *Txtend_compl_requerente, *TxtDoc_RG, *MskDoc_CIC,
        *MskDoc_CNPJ, *mskTelefone, *mskCelRequerente, *txtEmailRequerente, *TxtNatureza, *txtObs_conta_usuario,
        *txtArray_EndRequerente;
    QListWidget *lstEndRequerente_Personalizado;
    QLabel *Label_7;
    QPushButton *cmdCadastraLogradouro_Req;
    // Tab 1 "Dados da OS".
    QLineEdit *TxtCopias, *TxtobservacaoReq, *txtObservacao, *Mskend_num_servico, *Txtend_compl_servico,
        *txtArray_EndServico, *Txtquadrante_zona, *Msksub_quadrante_rota, *Msksetor, *Mskquadra, *Txtsub_quadra,
        *MskLote, *Txtsub_lote, *MskUnidade, *MskSequencia, *MskNum_Protocolo, *MskData_Requerimento;
    QGroupBox *FrameLocalizacao;
    QComboBox *Cmbend_servico, *Cmbend_servico_lado_direito, *Cmbend_servico_lado_esquerdo;
    QListWidget *lstEndServico_Personalizado;
    QLabel *Label_9;
    QPushButton *cmdCadastraLogradouro_serv, *cmdCadastraLogradouro_direito_0, *cmdCadastraLogradouro_esquerdo_1;
    QCheckBox *ChkMapaCadastral;
    // Tab 2 "Orçamento".
    QListWidget *LstServicos_e_Materiais;
    QPushButton *CmdAdicionar_Orcamento, *CmdRemover_orcamento;
    QLineEdit *TxtValor, *Txtdesconto, *TxtValor_a_pagar;
    // Tab 3 "Pagto".
    QComboBox *CmbTipo_Cobranca;
    QLineEdit *TxtValorEntrada, *TxtParcelas, *TxtVr_parcelas;
    QPushButton *cmdPercentualEntrada;
    QAbstractSpinBox *SpbParcelas;

public slots:
    void CmdLocalizarUsuario_Click();
    void CmdConsulta_Click();
    void CmdLimparTela_Click();
    void CmdFinalizar_Click();
    void TimeOut_Timer();
    void cmdFuncoesPelvora_Click();
    void cmdCadastraLogradouro_Req_Click();
    void cmdCadastraLogradouro_serv_Click();
    void cmdCadastraLogradouro_direito_Click();
    void cmdCadastraLogradouro_esquerdo_Click();
    void CmbEnd_requerente_LostFocus();
    void Cmbend_servico_LostFocus();
    void Mskend_num_servico_LostFocus();
    void CmbTipo_OS_LostFocus();
    void CmbTipo_Cobranca_Click();
    void CmdAdicionar_Orcamento_Click();
    void CmdRemover_orcamento_Click();
    void TxtParcelas_LostFocus();
    void SpbParcelas_DownClick();
    void SpbParcelas_UpClick();
    void TxtValorEntrada_LostFocus();
    void cmdPercentualEntrada_Click();
    void Txtdesconto_LostFocus();
    void CmdDiversos_Click();
    void CmdLocalizar_Click();
    void cmdListagem_Click();
    void cmdCancelar_Click();
    void TxtCod_Ligacao_Change();

protected:
    bool eventFilter(QObject *obj, QEvent *ev) override;
    void closeEvent(QCloseEvent *e) override;

private:
    FrmOs_Revelia();
    void monta();
    QWidget *montaRequerimento(QWidget *p);
    void montaDadosOS(QWidget *p);
    void montaOrcamento(QWidget *p);
    void montaPagamento(QWidget *p);
    void montaBotoes(QWidget *faixa);
    void posicionaBotoes();
    void liga();
    void instalaRegras();
    void Form_Unload();
    void devolveFoco(QWidget *campo, int aba = -1);
    void regraCelular();
    void regraEmail();
    void regraData();
    void copiaNumero();
    void novoLogradouro(QComboBox *destino);
    void enderecoLivre(bool requerente);
    bool mapaDeOutraJanela() const;
    void centraMapa(const QString &numero, int modo);

    void ligaOrcamento();
    void encheCobranca(bool seleciona);
    void depoisDasSetas();
    // The SMS and e-mail questions of an event; false when the clerk stops.
    bool perguntaAvisos(int evento);
    bool mapaIncompleto() const;
    QString localServico() const;
    QStringList linhasOrcamento() const;
    void poeLinhasOrcamento(const QStringList &linhas);

    // The shown request and its newest order, held; the request row as read.
    std::unique_ptr<db::Reserva> reservaReq_, reservaOS_, travaRemota_;
    db::Row lido_;
    // The shown request's work orders, counted under its hold: the clerk
    // cancels it deciding from them.
    struct OrdensLidas {
        qint32 num = 0;
        QString ref;
        int ordens = -1;
    } ordensLidas_;
    std::optional<RequerimentoLink> salvoLink_;
    void mostraOS(const db::Row &r, const revelia::CargaOSRevelia &c);
    bool carregada_ = false, fechada_ = false, emRegra_ = false, avisandoCobranca_ = false;
    int larguraTwips_ = 9120;
    QHash<QObject *, std::function<void()>> regrasSaida_;
    ModeloEntradas *logradouros_ = nullptr;
};

} // namespace rq
