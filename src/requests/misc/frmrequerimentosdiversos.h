#pragma once
// FrmRequerimentosDiversos, "Requerimentos diversos": the window in which a
// clerk asks for one or more services on an existing connection. Opened by
// the menu entry "&Requerimentos Diversos" (registered by requests/registra)
// outside the call-centre mode; one window at a time, kept by the window
// registry under "FrmRequerimentosDiversos". Other windows fill its controls
// and call its public procedures; the values pop-up hands budget items back
// through requests::entregaValores(5, ...).
//
// The main button's caption is the mode: "I&nserir" (new request) or
// "A&tualizar" (a loaded request); after "&Consulta" or the edit time-out it
// is disabled and the screen only shows the request.

#include "common/modelo_entradas.h"
#include "common/relogioedicao.h"
#include "platform/report/relatorio.h"
#include "requests/misc/gravacao.h"

#include <QObject>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QAbstractSpinBox;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTimer;

namespace db { class Reserva; }

namespace rq::consulta { class AbaAnexos; }

namespace rq {

class FrmRequerimentosDiversos : public QWidget {
    Q_OBJECT
public:
    // The window open now, or a new one (opened).
    static FrmRequerimentosDiversos *instancia();
    static FrmRequerimentosDiversos *aberta();
    // The menu entry: outside the call centre, then shown.
    static FrmRequerimentosDiversos *AbreMenu();
    ~FrmRequerimentosDiversos() override;

    // Runs the opening once (the first showing).
    void Form_Load();

    // Public variables.
    qint16 vCod_Requerimento = 0;
    qint16 vCod_Requerimento_Orcamento = 0;
    QString vSituacaoUsuario;
    QString vCallCenter = "N";
    bool vCallcenter_Concluido = false;
    bool vvExibirPelvora = false;

    // Switches of the type taken.
    QString vEmiteProtocolo = "N", vEmiteRequerimento = "N", vEmiteConta = "N", vEmiteOS = "N",
            vInformaContasConsumo = "N", vCorteRelig = "N", vRequeridoPeloUsuario = "S",
            vUsoObrigDocRequerido = "NNNN", vUsoObrigCodLig = "N", vAutorizacaoSupervisor = "N";
    bool vVerificaReqLograd = false, vRevisaoConta = false;

    // Save and screen state.
    bool vPodeAlterarOrcamento = true, vPodeAlterarCobranca = true, vEdicaoAtiva = false, vCarregandoReq = false,
         vCalculoLiberado = true, vCorteForcado = false, vReligacaoForcada = false, vModoLink = false,
         vUploadLink = false, vLocalizarIniciado = false, vOrdemAutorizadaSupervisor = false, vOpcaoPelvora = false,
         vCopiaNumeroEndereco = false, vEnviaSMS = false, vEnviaEmail = false;
    qint32 vNumSolicitacaoLink = 0;
    int vSituacaoCarregada = 0; // Situacao of the loaded request
    QString vDataProc, vTipoRotaLeit = "1", vPastaArquivos, vPastaTemporaria;
    int vDiasVenc = 0, vNivelIntegSist = 0;
    // Budget values.
    db::Dinheiro vValorItem, vTotalServicos, vTotalMateriais, vValorPago, vTotalRevisao;

    // A self-service link solicitation saved through this (hidden) window:
    // filled from the customer's `usuario` row and the solicitation, then
    // saved without the print-destination question. Tells the link window
    // whether a request was saved, and its main number.
    struct ResultadoLink {
        bool salvo = false;
        qint32 numero = 0;
        QString dataRef;
    };
    ResultadoLink dispararRequerimentoLink(const db::Row &hhUsuario, const QString &vvTipo_Requerimento,
                                           qint16 vvTipo_Ligacao, qint16 vvParcelas, const QString &vvObservacao,
                                           int vDestination, bool vvUploadLink, qint32 vvNumSolicitacao);

    // Public procedures.
    void Limpar_Variaveis(int vTipo);
    void fecharTela();
    void Enche_combo();
    void Habilita_Opcoes(int vTipo);
    void Fecha_Tab();
    void Liga_Desliga_Relogio(bool vLiga, bool vDesliga);
    void Define_TipoCobranca(int vTipo);
    void EncheListRequerimentos();
    bool VerificaBloqDebUsuario();
    bool verificacoes(const QString &codLigacao);
    void AjustaExibe_Orcamento(const QString &vTipo, qint16 vCod_servico, db::Dinheiro &vQtde,
                               db::Dinheiro vOrcamento_Valor, bool vAdicionar, db::Dinheiro vValor_Alterado);
    void Valida_Parcelas();
    // The customer's open bills on the bill-review tab (types of kind "09").
    void Preenche_RevisaoConta();
    // The street line of a street: modes 1 to 4 show it in the requester,
    // service, right and left street boxes; 5 returns it.
    QString Busca_Logradouro(qint64 vCod_logradouro, int vCombo);
    // What the record writer takes of the screen for the request of the
    // requested service `indiceServico` (0: the first line), numbered
    // `numero` in `dataRef`.
    diversos::DadosRequerimento DadosGravacao(int indiceServico, qint32 numero, const QString &dataRef) const;
    // Runs the leave-field rule of a control now (what leaving it does).
    void SaiDoCampo(QWidget *campo);
    // The type of a loaded request (Define_TipoCobranca 2); set by the load.
    int vTipoCarregado = 0;

    // The customer and request searches' hand-backs to this window, and the
    // GIS window's closing, registered by requests::Registra.
    static void RegistraRetornos();
    // Loads the request of the number box (number.MMyyyy-d).
    void Ve_se_existe();
    // Cancels the request whose number is shown and clears the window,
    // whatever the cancellation's outcome.
    void CancelarReq();

    // The save: the main button's checks and dispatch, the screen check
    // (0 stops), the insertion of a new request, and the hold on the
    // shared print work table (a lease).
    void CmdDiversos_Click();
    int Verificacao_inicial();
    void Botao_Inserir();
    // The update of the loaded request (through its hold), then print and
    // hand-over as after an insertion.
    void Botao_Atualizar();
    // Whether the shown request is held for this window.
    bool seguraRequerimento() const;
    bool BloqTemporarioReq5(bool vvBloquear);
    // Hands a saved request to the transfer when nothing is pending.
    void AtualizaContaseConsumo(qint32 vNum_requerimento, const QString &vData_ref_requerimento);
    // Prints the form and the slip of the request vNum_Requerimento /
    // vData_Ref_Requerimento (saved and committed; the work table held).
    void Imprime_Req_Conta();
    rpt::Relatorio RptPrint;
    qint32 vNum_Requerimento = 0;
    QString vData_Ref_Requerimento;
    int vDestinoImpressao = rpt::Relatorio::Janela;
    int vSituacaoSMS = 2, vSituacaoEmail = 2;
    bool vGerarSMS = false, vGerarEmail = false, vDestinoImpressaoDefinido = false, vErroGravacao = false;
    QString vNatureza, vNumRequerimentoTexto;
    qint32 vNum_RequerimentoOrig = 0;
    QString vData_Ref_RequerimentoOrig;
    // Centres the GIS window on the service address while it serves this
    // window (setting CONTROLE 196).
    void verificarPosicionamentoGEO();

    // The street code of a street box's choice; 0 for none.
    static qint64 CodigoLogradouro(const QComboBox *caixa);
    // The street's name as its box shows it (the entry's first 20 characters).
    static QString NomeLogradouro(const QComboBox *caixa);
    ModeloEntradas *modeloLogradouros() const { return logradouros_; }
    const diversos::Orcamento &orcamento() const { return orcamento_; }

    // Controls under their names.
    QTabWidget *tabela;
    RelogioEdicao *TimeOut;
    QPushButton *CmdDiversos, *CmdLocalizarUsuario, *CmdLocalizar, *CmdLimparTela, *cmdconsulta, *CmdListagem,
        *cmdCancelar, *CmdFinalizar, *cmdFuncoesPelvora_0;
    QLineEdit *TxtNum_requerimento, *TxtSituacao, *TxtTempoExecucao, *TxtCod_Ligacao;
    QFrame *PnlCod_Ligacao;
    // Tab 0 "Requerente".
    QComboBox *CmbTipo_Requerimento, *CmbEnd_requerente;
    QLineEdit *TxtNome_requerente, *MskEnd_num_requerente, *Txtend_compl_requerente, *mskTelefone,
        *txtObs_conta_usuario, *mskCelRequerente, *TxtDoc_RG, *MskDoc_CIC, *MskDoc_CNPJ, *txtEmailRequerente,
        *Txtdocumentos_apresentados, *txtArray_EndRequerente;
    QListWidget *lstEndRequerente_Personalizado;
    QLabel *Label_7;
    // Tab 1 "Serviços".
    QListWidget *lstServicos, *lstServicosAdd;
    QPushButton *cmdAddServico, *cmdRemoveServico, *cmdUp, *cmdDown, *cmdAjudaSequencia, *cmdAjudaCobranca;
    QComboBox *cmbExecutarOrdem, *cmbCobranca_no_principal;
    QLabel *LabelExecutarOrdem, *LabelCobranca;
    // Tab 2 "Loc. serviço".
    QComboBox *Cmbend_servico, *Cmbend_servico_lado_direito, *Cmbend_servico_lado_esquerdo;
    QPushButton *cmdCadastraLogradouro_Req, *cmdCadastraLogradouro_Serv, *cmdCadastraLogradouro_Direito,
        *cmdCadastraLogradouro_Esquerdo;
    QPushButton *cmdCadastraLogradouro_direito_0, *cmdCadastraLogradouro_direito_1,
        *cmdCadastraLogradouro_esquerdo_0, *cmdCadastraLogradouro_esquerdo_1;
    QLineEdit *Mskend_num_servico, *Txtend_compl_servico, *txtArray_EndServico, *Txtquadrante_zona,
        *Msksub_quadrante_rota, *Msksetor, *Mskquadra, *Txtsub_quadra, *MskLote, *Txtsub_lote, *MskUnidade,
        *MskSequencia, *txtObservacao;
    QListWidget *lstEndServico_Personalizado;
    QLabel *Label_9;
    QCheckBox *ChkMapaCadastral;
    // Tab 3 "Dados req.".
    QComboBox *CmbOSConfirmada, *CmbPossuiLigacao, *CmbDeferimento;
    QLineEdit *MskData_Requerimento, *MskNum_Protocolo, *Mskdeferimento_data, *MskDataAgendamentoOS, *TxtobservacaoReq;
    QLabel *LblDataAgendamentoOS;
    // Tab 4 " Revisão de conta".
    QListWidget *LstRevisaoConta;
    QLineEdit *txtTotal;
    // Tab 5 "Orçamento".
    QListWidget *LstServicos_e_Materiais;
    QPushButton *CmdAdicionar_Orcamento, *CmdRemover_orcamento;
    QLineEdit *TxtValor, *Txtdesconto, *TxtValor_a_pagar;
    // Tab 6 "Pagto".
    QComboBox *CmbTipo_Cobranca;
    QGroupBox *Frame_1;
    QLineEdit *MskDt_venc, *TxtValorEntrada, *TxtParcelas, *TxtVr_parcelas, *TxtObsConta;
    QCheckBox *ChkManterVencto;
    QPushButton *cmdPercentualEntrada;
    QAbstractSpinBox *SpbParcelas;
    // Tab 7 "Arquivos": images (index 0) and documents (index 1).
    QLineEdit *TxtCamImg, *TxtNomeImg, *TxtCamDoc, *TxtNomeDoc;
    QListWidget *List1_0, *List1_1;
    QLabel *Image1;
    QPushButton *cmd_add_0, *cmd_add_1, *CmdbuscarImg, *CmdbuscarDoc, *cmdAddRemoveIMG, *cmdAddRemoveDOC;

    // The attachments of the shown request (its number text) or of the
    // window's temporary folder; 999 moves a link request's uploads into
    // the saved request's folder.
    void Tabela_Click(int aba);
    void Lista_Imagens();
    void Lista_Documentos();
    void Busca_Arquivo(int vTipo);
    void cmd_add_Click(int indice);
    void cmdAddRemove_Click(int indice);
    void List1_Click(int indice);
    void List1_DblClick(int indice);

public slots:
    void CmdLocalizarUsuario_Click();
    void CmdLocalizar_Click();
    void TxtCod_Ligacao_Change();
    void cmdCadastraLogradouro_Req_Click();
    void cmdCadastraLogradouro_Serv_Click();
    void cmdCadastraLogradouro_Direito_Click();
    void cmdCadastraLogradouro_Esquerdo_Click();
    void CmdLimparTela_Click();
    void cmdconsulta_Click();
    void CmdListagem_Click();
    void CmdFinalizar_Click();
    void TimeOut_Timer();
    void CmbTipo_Requerimento_LostFocus();
    void CmbTipo_Cobranca_Click();
    void CmbTipo_Cobranca_LostFocus();
    void cmdPercentualEntrada_Click();
    void TxtValorEntrada_LostFocus();
    void Txtdesconto_LostFocus();
    void TxtParcelas_LostFocus();
    void SpbParcelas_UpClick();
    void SpbParcelas_DownClick();
    void CmdAdicionar_Orcamento_Click();
    void CmdRemover_orcamento_Click();
    void lstServicos_DblClick();
    void lstServicosAdd_DblClick();
    void cmdUp_Click();
    void cmdDown_Click();
    void cmbExecutarOrdem_Click();
    void cmdAjudaCobranca_Click();
    void cmdAjudaSequencia_Click();
    void cmdFuncoesPelvora_Click();
    void Cmbend_servico_LostFocus();
    void Mskend_num_servico_LostFocus();
    void cmdCancelar_Click();

protected:
    bool eventFilter(QObject *obj, QEvent *ev) override;
    void closeEvent(QCloseEvent *e) override;

private:
    FrmRequerimentosDiversos();
    void monta();
    void montaRequerente(QWidget *p);
    void montaServicos(QWidget *p);
    void montaLocal(QWidget *p);
    void montaDadosReq(QWidget *p);
    void montaRevisao(QWidget *p);
    void montaOrcamento(QWidget *p);
    void montaPagamento(QWidget *p);
    void montaArquivos(QWidget *p);
    QString chaveAnexos() const;
    void auditaAnexo(const QString &texto);
    consulta::AbaAnexos abaAnexos();
    void montaBotoes(QWidget *faixa);
    void liga();
    void Form_Unload();
    void removePastaTemporaria();
    void abreOutraArea(const QString &nome, const QString &controle);
    void mostraOrcamento();
    void Calcula_Parcelas(bool vEntradaDigitada);
    void encheCobranca(const QStringList &itens);
    void fimTipo();
    void adicionaPreOrcamento(int codigo, bool adicionar);
    void recebeValor(const QString &mudanca, qint64 codigo, db::Dinheiro qtde);
    void devolveFoco(QWidget *campo, int aba = -1);
    void instalaRegras();
    void enderecoLivre(bool requerente);
    void novoLogradouro(QComboBox *destino);
    void regraCelular();
    void regraEmail();
    void regraData(QLineEdit *caixa, bool vaziaProibida, const QString &vazia);
    void copiaLogradouro();
    void copiaNumero();
    void Exibe_Mapa();
    bool mapaDeOutraJanela() const;
    void centraMapa(bool semNumeroPelaRua);

    bool carregada_ = false, fechada_ = false, emRegra_ = false;
    QHash<QObject *, std::function<void()>> regrasSaida_;
    diversos::Orcamento orcamento_;
    ModeloEntradas *logradouros_ = nullptr;
    std::unique_ptr<db::Reserva> bloqueioReq5_;
    // The shown request's row, held from its load until it is saved,
    // consulted, timed out, cleared or the window closes.
    std::unique_ptr<db::Reserva> reservaReq_;
    void mostraCarga(const db::Row &linha);
};

} // namespace rq
