#pragma once
// FrmPedidoLigacao, " Pedido de ligação": the window in which a clerk enters
// a request for a new connection. Opened by the menu's one-type opener or
// the type chooser (registered by requests/registra), which copy the type's
// switches into the public variables below before the window loads; one
// window at a time, kept by the window registry under "FrmPedidoLigacao".
//
// The save button's caption is the window's mode: "I&nserir", "&Orçamento"
// or "A&tualizar". Field rules run when the clerk leaves a field: an event
// filter queues them after the focus change, and a rule that gives the
// focus back does not start the rule of the field the clerk went to.

#include "common/chavestipo.h"
#include "common/modelo_entradas.h"
#include "consult/aba_anexos.h"
#include "platform/db/dinheiro.h"
#include "platform/report/relatorio.h"
#include "requests/common/guias_requerimento.h"
#include "requests/connection/gravacao_pedido.h"
#include "requests/connection/pedidoligacao.h"

#include <QHash>
#include <QPointer>
#include <QVector>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTimer;

namespace db { class Reserva; class Row; class Transaction; }
namespace rq::ligacao { struct PedidoLido; struct DadosCliente; }

namespace rq {

class FrmPedidoLigacao : public QWidget {
    Q_OBJECT
public:
    // The window open now, or a new one (not yet loaded).
    static FrmPedidoLigacao *instancia();
    static FrmPedidoLigacao *aberta();
    ~FrmPedidoLigacao() override;

    // Copies a type's switches into the public variables (the openers).
    void DefineTipo(const ChavesTipo &t, bool comVerificaReqLograd);
    // Runs the load once (the first touch of the window).
    void Carrega();

    // Public variables, as the openers and the other windows use them.
    qint16 vCod_Requerimento = 0;
    QString vEmite_Protocolo, vEmite_Orcamento, vEmite_Requerimento, vEmite_Conta, vEmite_OS, vEmite_Vistoria,
        vInforma_Contas_e_Consumo, vUsoObrigDocRequerido, vUsoObrigCodLig;
    qint16 vTipoCobrPadrao = 0;
    bool vVerificaReqLograd = false;
    QString vCallCenter = "N";
    bool vCallcenter_Concluido = false;
    bool vLocEndCorr = false, vvExibirPelvora = false, vTipoLigacaoAguaEsgoto = false, OrcTipoLigAgua = false,
         OrcTipoLigEsgoto = false, vTelaAbertaPedido = false;

    // Window state shared with the Parts that fill it.
    bool vAlteraOrcamento = true, vAlteraParcelamento = true, vAlteraTipoLigacao = true;
    bool vRelogioAtivo = false, vCarregando = false, vCarregandoMacro = false, vErroOrcamento = false;
    bool vViaLink = false, vDestinoDefinido = false, vUploadSolicitacao = false;
    qint64 vValorPago = 0; // ten-thousandths
    qint32 vNumSolicitacaoLink = 0;
    QString vDataProc, vTipoMapa = "1", vPastaArquivos, vPastaTemporaria, vTipoCobrancaCadPadrao;
    int vManterDados = 0, vDecisaoSMS = 2, vDecisaoEmail = 2;
    qint64 vMascaraConta = 0;
    bool vCopiaEndRequerente = false, vUsaReservatorio = false, vExisteHidrometro = false, vUsaPelvora = false,
         vEnviaSMS = false, vEnviaEmail = false, vOrcamentoPorTipo = false, vDiaUtil = false;
    ligacao::ControlePedido controle;
    QString vIcmsPadrao = "N", vDivAtivaPadrao = "N";
    // What the saving and the loading hold while they work: the save's
    // transaction on the request database, and the held rows of a loaded
    // request and of its connection order. Fecha_Tab lets them all go (the
    // transaction rolls back), so a clearing never leaves one behind.
    std::unique_ptr<db::Transaction> vTransacao;
    std::unique_ptr<db::Reserva> rsRequerimento, rsPedido_ligacao;
    // The request's and the order's rows as loaded: an update writes only
    // what the clerk changed from them.
    std::optional<db::Row> carregadoReq_, carregadoPed_;
    int vSituacaoCarregada = 0; // Situacao of the loaded request

    // Public procedures.
    void Fecha_Tab();
    void Habilita_Opcoes(int vTipo);
    void Liga_Desliga_Relogio(bool vLiga, bool vDesliga);
    void Limpar_Variaveis(int vTipo, int vLimpaCampos);
    void Enche_combo();
    // The street register is read on the first use of a street list (its
    // focus, a click or key on it, a street chosen by code), not at the
    // opening: a utility's whole register is a long read the clerk who never
    // opens a list should not wait for.
    void garanteRuas();
    bool ehListaRuas(const QObject *obj) const;
    void fecharTela();
    void CancelarReq();
    // The routines of the save command that other issues supply; until then
    // the command says in the status bar that they are missing.
    std::function<void(FrmPedidoLigacao &)> Botao_Inserir, Botao_Atualizar;
    // Runs the leave-field rule of a control now (what leaving it does).
    void SaiDoCampo(QWidget *campo);
    // The typed characters of a masked box, without literals and prompts.
    static QString Digitado(const QLineEdit *caixa);
    // Puts typed characters back into a masked box (under another mask).
    static void PoeDigitado(QLineEdit *caixa, const QString &mascara, const QString &digitos);

    // Customer and address entry, and the macro-meter list
    // (frmpedidoligacao_cliente.cpp).
    bool vLocalizarPreparado = false;
    // The street line of a code put into a street list by vCombo (1
    // requester, 2 service, 3 right side, 4 left side, 5 correspondence);
    // with 6 only returned. "" but for 6.
    QString Busca_Logradouro(qint64 vCod_logradouro, int vCombo);
    void PreencheEndCorr(qint32 vCod_Lig);
    void inserirLigacaoMacroList(qint32 vvCodLigacao);
    // The customer search's hand-back to this window; false only when the
    // connection was refused as a debt-titling record.
    bool PreencheTela_PedidoLigacao(bool encontrado, const db::Row &usuario);
    // Registers the two hand-backs of the customer search ("FrmPedidoLigacao"
    // and "FrmPedidoLigacaoMacro").
    static void RegistraRetornos();
    // Positions the map window on the service address (or redraws it) while
    // the map is on and open for this window.
    void verificarPosicionamentoGEO();
    // The street code of a street list's choice; 0 for none.
    static qint64 CodigoRua(const QComboBox *lista);
    QPushButton *cmdCadastraLogradouro = nullptr, *cmdCadastraLogradouro_Corresp = nullptr,
                *cmdCadastraLogradouro_Servico = nullptr, *cmdCadastraLogradouro_Direito = nullptr,
                *cmdCadastraLogradouro_Esquerdo = nullptr;

    // Tabs and controls, under their names.
    QTabWidget *tabela, *TabUsuarioProp;
    QTimer *TimeOut;
    QPushButton *CmdDiversos, *CmdLimparTela, *CmdConsulta, *CmdLocalizar, *CmdLocalizarUsuario, *cmdCancelar,
        *CmdListagem, *CmdFinalizar, *cmdFuncoesPelvora;
    QCheckBox *ChkManterDados;
    // Tab 0 "Req".
    QLineEdit *TxtNum_Requerimento, *Txtnum_pedido, *MskData_Requerimento, *TxtTempoExecucao, *TxtNome_requerente,
        *MskEnd_num_requerente, *Txtend_compl_requerente, *txtArray_EndRequerente, *Txtdocumentos_apresentados,
        *mskCelRequerente, *txtEmailRequerente, *MskNum_Protocolo, *TxtCod_Ligacao, *TxtObservacaoReq,
        *Mskdeferimento_data, *MskDataAgendamentoOS;
    QComboBox *CmbEnd_requerente, *CmbPossuiLigacao, *CmbDeferimento, *CmbOSConfirmada;
    QListWidget *lstEndRequerente_Personalizado;
    QLabel *Label_7, *LblDataAgendamentoOS;
    QLineEdit *TxtNome_Usuario, *TxtDoc_RG, *MskDoc_CIC, *MskDoc_CNPJ, *MskTelefone, *MskTelefoneCelular,
        *MskTelefoneComercial, *txtEmail, *mskDataNascimento, *txtNomeMae, *txtNomePai;
    QLineEdit *TxtNome_Proprietario, *TxtDoc_RG_prop, *MskDoc_CIC_prop, *MskDoc_CNPJ_prop, *MskTelefone_prop,
        *MskTelefoneCelular_prop, *MskTelefoneComercial_prop, *txtEmail_prop, *mskDataNascimento_prop,
        *txtNomeMaePropr, *txtNomePaiProp;
    // Tab 1 "Loc lig".
    QComboBox *Cmbend_servico, *Cmbend_servico_lado_direito, *Cmbend_servico_lado_esquerdo;
    QLineEdit *Mskend_num_servico, *Txtend_compl_servico, *Txtquadrante_zona, *Msksub_quadrante_rota, *Msksetor,
        *Mskquadra, *Txtsub_quadra, *Msklote, *Txtsub_lote, *MskUnidade, *MskSequencia, *Txtobservacao;
    // Tab 2 "Dados cad I".
    QLineEdit *Mskeconomia_dom, *Mskeconomia_com, *Mskeconomia_ind, *Mskeconomia_pub, *Mskeconomia_out, *MskTipo_Dom,
        *MskTipo_Com, *MskTipo_Ind, *MskTipo_Pub, *MskTipo_Out, *txtsai_ordem_corte, *txtsujeita_multa,
        *TxtSujeita_ICMS, *TxtSujeita_DivAtiva, *MskVencimento, *MskMacro;
    QLabel *Lbl_ICMS;
    QComboBox *CmbTipo_cobrancaCad, *CmbVencimento_Ref, *cmbCondominio, *cmbTipoRateio, *CmbTipoEntregaConta,
        *cmbLigacaoMacro;
    QListWidget *LstLigacoesMacro;
    QPushButton *cmdAddRemoveMacros_0, *cmdAddRemoveMacros_1;
    // Tab 3 "Dados cad II".
    QComboBox *CmbEnd_Corr, *CmbInscricaoCad, *CmbConvenio, *cmbbanco_agencia, *cmbCobrarResiduo;
    QLineEdit *MskEnd_Num_Corr, *TxtEnd_Compl_corr, *txtArray_EndCorresp, *txtobs_conta, *txtobs_leitura, *MskCadLote,
        *txtContaCorrente, *txtDvContaCorrente, *TxtExtensao_terreno, *Txtarea_construida, *Mskreservatorio;
    QListWidget *lstEndCorresp_Personalizado;
    QLabel *Label_52, *lblCadLote, *LblInscricaoCad, *LblConvenio, *lblCadastroDco, *lblCc, *lblCobrarResiduo;
    QPushButton *cmdLocEndCorr, *CmdAdicionaInscricaoCad, *CmdConvenioAdd;
    // Tab 4 "Dados cad III".
    QComboBox *CmbPasseio, *CmbColetaLixo, *CmbLimpezaPub, *CmbTerrenoBaldio;
    QLineEdit *TxtTestada;
    // Tab 5 "Dados téc".
    QLineEdit *txtHidrometro;
    QComboBox *txtdiametro_hidr;
    QListWidget *lstservico_aux;
    QComboBox *CmbLado_Rede_Agua, *CmbLoc_Rede_Agua, *CmbCod_RedeMat_agua, *CmbLado_Ramal_Agua, *CmbRef_Ramal_Agua,
        *CmbCod_RamalMat_agua, *CmbLado_Rede_Esgoto, *CmbLoc_Rede_Esgo, *CmbCod_RedeMat_esgo, *CmbLado_Ramal_Esgoto,
        *CmbRef_Ramal_Esgoto, *CmbCod_RamalMat_esgo, *CmbConservacao_rede_agua, *CmbConservacao_ramal_agua,
        *CmbConservacao_rede_esgoto, *CmbConservacao_ramal_esgoto, *CmbPavimentacao_rede_agua,
        *CmbPavimentacao_ramal_agua, *CmbPavimentacao_rede_esgoto, *CmbPavimentacao_ramal_esgoto;
    QLineEdit *TxtExtensao_Rede_Agua, *TxtProfundidade_Rede_Agua, *TxtDiametro_Rede_Agua, *TxtExtensao_Ramal_Agua,
        *txtProfundidade_Ramal_Agua, *TxtDiametro_Ramal_Agua, *TxtExtensao_Rede_Esgoto, *TxtProfundidade_Rede_Esgoto,
        *TxtDiametro_Rede_Esgoto, *TxtExtensao_Ramal_Esgoto, *TxtProfundidade_Ramal_Esgoto, *TxtDiametro_Ramal_Esgoto;
    QPushButton *CmdAdicionarMatRamalAgua, *CmdAdicionarMatRedeAgua, *CmdAdicionarMatRamalEsgo,
        *CmdAdicionarMatRedeEsgo, *CmdAdicionarRefRedeAgua, *CmdAdicionarRefRedeEsgoto;
    // Tab 6 "Orç".
    QListWidget *LstTipo_de_ligacao, *LstServicos_e_Materiais;
    QPushButton *CmdAdicionar_Ligacao, *CmdRemover_ligacao, *CmdAdicionar_Orcamento, *CmdRemover_orcamento;
    QLineEdit *TxtValor, *Txtdesconto, *TxtValor_a_pagar;
    // Tab 7 "Pagto".
    QGroupBox *Frame_1;
    QComboBox *CmbTipo_cobranca;
    QLineEdit *MskDt_venc, *TxtValorEntrada, *TxtParcelas, *TxtVr_parcelas, *TxtObsConta;
    QPushButton *cmdPercentualEntrada;
    QSpinBox *SpbParcelas;

    // Budget tab (frmpedidoligacao_orcamento.cpp). The working values of
    // the current line, shared with the budget writers.
    db::Dinheiro vValor, vValor_Parcelado, vValor_PrimeiraParc, vQtde;
    qint16 vCod_servico_e_outros = 0, vCod_tipo_ligacao = 0;
    // False while Calcula_Parcelas writes the totals into the boxes.
    bool vTotaisEscritos = true;
    void AjustaExibe_Orcamento(const QString &vTipo, qint64 vCod_servico, db::Dinheiro vQtde,
                               db::Dinheiro vOrcamento_Valor, bool vAdicionar, bool vAdicionarExt,
                               db::Dinheiro vValor_Alterado, qint64 vcod_tipo_ligacao);
    void Define_Valor(db::Dinheiro vValor, db::Dinheiro &vValor_Parcelado, db::Dinheiro &vValor_PrimeiraParc,
                      db::Dinheiro vPorcentagem);
    void Calcula_Parcelas(bool mantemEntrada);
    void Valida_Parcelas();
    bool Verifica_ServicoAux();
    // Connection types (frmpedidoligacao_ligacao.cpp).
    void AtualizaTipo_Ligacao(qint64 vcod_tipo_ligacao, bool vAdicionar);

    // Record writer (frmpedidoligacao_gravacao.cpp): copies the screen into
    // one group of tables per call (1 request, 2 connection order, 3 budget,
    // 4 connection types, 5 protocol, 6 slip) on the connection that holds
    // the caller's transaction. A failure sets vErroOrcamento and keeps its
    // description in vFalhaGravacao; no box is shown while the caller holds
    // its transaction: it rolls back, then reports through Trata_Erro.
    qint32 vNum_Requerimento = 0; // the request on screen, set by the saving or the loading
    QString vData_ref_Requerimento;
    qint32 vNum_Pedido = 0;
    QString vFalhaGravacao;
    // The slip group (mode 6), which the saving supplies.
    std::function<void(FrmPedidoLigacao &, db::Connection &)> Grava_Conta;
    void Atualiza_campos(int vTipo, bool vExcluiReg);
    ligacao::DadosPedido DadosGravacao() const;
    // The characters typed in a masked box, position by position, blanks
    // where nothing was typed (the lot box is read by position).
    static QString PosicoesDigitadas(const QLineEdit *caixa);

    // Saving a new request (frmpedidoligacao_insercao.cpp). The checks
    // before any save; the debt block of a new request (true: refused, the
    // window cleared); the nearest connection's network data; the hand-over
    // to the transfer. Botao_Inserir is InsereNovo unless a test replaces it.
    bool Verificacao_inicial();
    bool VerificaBloqDebUsuario();
    void BuscaRedeProx();
    void AtualizaContaseConsumo(qint32 vNum_requerimento, const QString &vData_ref_requerimento);
    void InsereNovo();
    // Saving a loaded request over the stored one (frmpedidoligacao_atualizacao.cpp);
    // Botao_Atualizar is this unless a test replaces it.
    void AtualizaSalvo();
    // The last instalment's index the slip group continues from, and the
    // slips the last save or budget change wrote.
    int vUltimaParcela = 0;
    QVector<requests::GuiaRequerimento> vGuiasGravadas;

    // Loading a saved request (frmpedidoligacao_carga.cpp): the order typed
    // in Txtnum_pedido ("0000000.yyyy-d") with its request, held from here
    // until the update, a consultation, the time-out or a clearing.
    void Ve_se_existe();
    // The shown request again as stored now (its number kept).
    void Recarrega();
    // Registers this window's hand-back from the request search.
    static void RegistraBuscaRequerimento();

    // Printing after a save or an update (frmpedidoligacao_impressao.cpp):
    // the request form the type asks for, the installation contract and the
    // open slip, to the destination the clerk answers (or the link set).
    void Imprime_Req_Conta();
    rpt::Relatorio RptPrint;
    int vDestinoImpressao = rpt::Relatorio::Janela;

    // Tab 8 "Arquivos" (frmpedidoligacao_anexos.cpp): the shared attachments
    // tab over this window's request folder (the number shown) or its
    // staging folder. cmd_add_Click(999) takes the link's uploads.
    consulta::AbaAnexos abaAnexos;
    void tabela_Click(int aba);
    void cmd_add_Click(int indice);
    // The save's hand-over of the staged files to the request just saved
    // (its number text), then the link's uploads when the save came from it.
    void MoveAnexosSalvos(const QString &numeroTexto);

    // A solicitation of the self-service link saved by the hidden window
    // (frmpedidoligacao_link.cpp): filled from the customer's row and the
    // solicitation, then saved by the window's own save, every box shown as
    // usual. The request type is the solicitation's (by its description;
    // the first active connection type when none matches). True when a
    // request was saved.
    bool dispararRequerimentoLink(const db::Row &hhUsuario, const QString &vvTipo_Requerimento,
                                  qint16 vvTipo_Ligacao, qint16 vvParcelas, const QString &vvObservacao,
                                  int vDestination, bool vvUploadLink, qint32 vvNumSolicitacao);

    // The street model the five street lists share, read in full.
    ModeloEntradas *modeloLogradouros()
    {
        garanteRuas();
        return logradouros_;
    }
    bool carregada() const { return carregada_; }

signals:
    // A report was produced and sent to its destination.
    void relatorioImpresso(const QString &modelo);

public slots:
    void CmdDiversos_Click();
    void CmdLimparTela_Click();
    void CmdConsulta_Click();
    void CmdListagem_Click();
    void CmdFinalizar_Click();
    void cmdCancelar_Click();
    void ChkManterDados_Click();
    void TimeOut_Timer();
    void CmdAdicionar_Orcamento_Click();
    void CmdRemover_orcamento_Click();
    void CmbTipo_cobranca_Click();
    void cmdPercentualEntrada_Click();
    void CmdAdicionar_Ligacao_Click();
    void CmdRemover_ligacao_Click();
    void SpbParcelas_Mudou(int passo);
    void CmdLocalizarUsuario_Click();
    void cmdLocEndCorr_Click();
    void CmdLocalizar_Click();
    void cmdAddRemoveMacros_Click(int indice);
    void LstLigacoesMacro_DblClick();
    void cmdFuncoesPelvora_Click();

protected:
    bool eventFilter(QObject *obj, QEvent *ev) override;
    void closeEvent(QCloseEvent *e) override;

private:
    FrmPedidoLigacao();
    void monta();
    void montaAbaReq(QWidget *pagina);
    void montaAbaLocal(QWidget *pagina);
    void montaAbaCad1(QWidget *pagina);
    void montaAbaCad2(QWidget *pagina);
    void montaAbaCad3(QWidget *pagina);
    void montaAbaTecnica(QWidget *pagina);
    void montaAbaOrcamento(QWidget *pagina);
    void montaAbaPagamento(QWidget *pagina);
    void montaAbaArquivos(QWidget *pagina);
    void montaBotoes(QWidget *faixa);
    void limitaPeloEsquema();
    void instalaRegras();
    void Form_Unload();
    void abreOutraArea(const QString &nome, const QString &descricao);
    void devolveFoco(QWidget *campo, int aba, int abaInterna = -1);
    void entraNoCampo(QWidget *campo);
    void teclaSolta(QComboBox *combo, int tecla);
    void limpaCadastrais(bool cliente);
    void preencheTipoCobranca();
    void preencheOSConfirmada();
    // Leave-field rules.
    void regraTelefone(QLineEdit *caixa, int abaInterna, const QString &mensagem);
    void regraCelular(QLineEdit *caixa, int abaInterna, const QString &mensagem);
    void regraSN(QLineEdit *caixa);
    void regraEmailRequerente();
    void regraCopiaRequerente(QLineEdit *origem, QLineEdit *destino, bool complemento);
    void regraReservatorio();
    void regraSubCategoria(QLineEdit *caixa, const QString &categoria);
    void regraContaCorrente();
    void regraBanco(bool clique);
    void regraHidrometro();
    void cmbCondominio_Change();
    // Budget tab.
    void montaOrcamento();
    void fechaOrcamento();
    void regraDesconto();
    void regraEntrada();
    void regraExtensaoRamal(QLineEdit *caixa);
    void regraVencimento();
    void habilitaEntrada();
    // Customer and address entry (frmpedidoligacao_cliente.cpp).
    void instalaCliente();
    void abreBuscaUsuario(const QString &chave, bool inicializa);
    void regraPossuiLigacao();
    void regraEndRequerente();
    void regraNumServico();
    void regraLigacaoMacro();
    void cadastraLogradouro(QComboBox *destino, const QString &pergunta, const QString &tipoEndereco);
    void preencheInscricoes(qint32 codLigacao, bool pergunta);
    void referenciasServico(const QString &numero);
    // Map window (frmpedidoligacao_cliente.cpp).
    bool mapaServeEsta();
    void Exibe_Mapa();
    void abreMapa();
    // comNumero: leaving the number box (an empty number searches with mode 0).
    void posicionaMapa(bool comNumero);
    void mostraPedido(const ligacao::PedidoLido &l);
    void posicionaMapaCarga();
    void aplicaEstado();
    void auditaAnexo(const QString &operacao, const QString &texto);
    // The customer's register into the window (the search's hand-back and
    // the link): what both fill the same way.
    void preencheCadastroCliente(const db::Row &usr, const ligacao::DadosCliente &d, bool viaLink);
    void escolheCobrarResiduo(const std::optional<QString> &lixo, bool semInscricao);

    bool carregada_ = false;
    bool emRegra_ = false;
    QPointer<QWidget> devolvido_;
    ModeloEntradas *logradouros_ = nullptr;
    bool ruasLidas_ = false;
    QHash<QWidget *, std::function<void()>> regrasSaida_;
};

} // namespace rq
