#pragma once
// FrmAlteracaoCadastral_Integ, "Alteração cadastral": the window in which a
// clerk registers a registration-change request on a customer connection
// (request types of family 0). Opened by the menu entry when the parameter
// row's integration level is not 0 (registered by requests/registra under
// "FrmAlteracaoCadastral_Integ"), one window at a time; the opener sets
// vCallCenter ("S" runs the call-centre variant) before showing it.
//
// The save button's caption is the mode: "I&nserir" (new request) or
// "A&tualizar" (a saved request loaded). Consultation ("&Consulta", or the
// idle time-out while a saved request is open) leaves the values on screen
// with the save disabled until a clear. Each ticked item becomes one change
// row (requests/registration/altcad.h); the street register, the address
// dialogs and the hand-over lists of Estado write into its controls by name.

#include "common/modelo_entradas.h"
#include "platform/db/banco.h"
#include "platform/report/relatorio.h"
#include "requests/common/falhas_adiadas.h"
#include "requests/common/guias_requerimento.h"
#include "requests/misc/frmrequerimentosdiversos.h"
#include "requests/registration/altcad_anexos.h"
#include "requests/registration/altcad_configuracao.h"
#include "requests/registration/altcad_grade_dados.h"
#include "requests/registration/altcad_grade_recad.h"
#include "requests/registration/frmalteracaocadastral_integ_form.h"
#include "requests/registration/orcamento_altcad.h"
#include "requests/registration/gravacao_altcad.h"
#include "requests/registration/salva_altcad.h"
#include "requests/registration/verificacao_altcad.h"

#include <QDate>
#include <QHash>
#include <QMap>
#include <functional>
#include <QPointer>
#include <QVector>
#include <QWidget>
#include <memory>
#include <optional>

class QAbstractButton;

namespace db { class Reserva; class Transaction; }

namespace rq {

class FrmAlteracaoCadastral_Integ : public QWidget, public FrmAlteracaoCadastral_Integ_Form {
    Q_OBJECT
public:
    static FrmAlteracaoCadastral_Integ *instancia();
    static FrmAlteracaoCadastral_Integ *aberta();
    // The menu entry: outside the call centre, loaded and shown.
    static FrmAlteracaoCadastral_Integ *AbreMenu();
    ~FrmAlteracaoCadastral_Integ() override;

    // Runs the opening once.
    void Form_Load();

    // Public variables.
    QString vCallCenter = "N";
    bool vCallcenter_Concluido = false;
    bool vLocEndCorr = false;

    // Window state.
    // The chosen request type's switches (empty until a type is chosen:
    // every charge type is offered then).
    diversos::TipoDiversos tipoReq = altcadinteg::TipoNaoEscolhido();
    // What the window read when it opened.
    altcadinteg::ConfiguracaoTela config;
    qint32 vNumRequerimento = 0, vNumProtocolo = 0;
    QString vRefRequerimento;
    qint16 vDvRequerimento = 0;
    db::Dinheiro vValorPago;
    QString vMesReferencia;
    bool vAlteraOrcamento = true, vAlteraParcelas = true, vErroGravacao = false, vRelogioArmado = false,
         vBuscaPreparada = false, vRecadAlterado = false;
    qint16 vEstadoSMS = 0, vEstadoEmail = 0;
    bool vEnviaSMS = false, vEnviaEmail = false;
    QDate vDataCorteDebito;
    QString vNumeroCallCenter;
    qint16 vTamanhoContaCorrente = 0;
    // Situacao of the saved request open now.
    int vSituacaoAberta = 0;

    // Procedures.
    void Abre_Comando();
    void Fecha_Tab();
    void Enche_combo();
    void Limpar_Variaveis(int vTipo);
    void Habilita_Opcoes(int vTipo);
    void Liga_Desliga_Relogio(bool vLiga, bool vDesliga);
    // Makes the items of a permission list available; vvTipo 1 drops the
    // ticks of a former type (a new request), 0 keeps those a load set.
    void Habilita_Permissoes(int vvTipo, const QString &vvAltCad_permissao);
    // Writes one change row of the current request through the connection
    // that holds the save's transaction; false (and the error flag) on a
    // row already there.
    bool Atualiza_Requerimento_AltCad(db::Connection &c, int tipo, const QString &novo, const QString &anterior);
    // The re-registration grid and the additional-data grid are built by
    // their own routines; these prepare and fill them.
    void MontaGrid_Recad();
    void PreencheGrid_Recad();
    // Re-registration page: the grid (its record and the field being
    // typed), the last generation and the changed fields (each list ends
    // with an empty entry).
    altcad::GradeRecad gradeRecad;
    bool &vRecadNumerico = gradeRecad.numerico;
    QString vDataHoraRecad;
    QStringList vRecadCampos, vRecadTitulos, vRecadValores, vRecadTextos;
    bool Checa_AlteracaoRecad();
    void GeraDadosRecadastramento(const QString &codLigacao);
    // The change text of item 40 from the changed fields.
    QString TextoRecadastro() const;
    // Additional-data page: the grid and its editors.
    altcad::GradeDadosAdicionais gradeDados;
    void PreencheGradeDadosAdicionais();
    void EditaCelulaDadosAdicionais();
    bool ValidaDadoAdicional(int linha);
    // The change text of item 90 from the marked rows.
    QString TextoDadosAdicionais() const;
    // Attachments page.
    QString pegatipo(const QString &arquivo) const;
    void DeleteFile(const QString &caminho);
    void Lista_Imagens();
    void Lista_Documentos();
    // Customer pick: the previous values the load keeps for the change
    // rows (slots 0 to 11; the reset keeps them) and the kept texts.
    QVector<QString> vDadosAnteriores = QVector<QString>(12);
    QString vCodLigacaoDv, vNomeAnterior, vEmailAnterior, vEmailPropAnterior, vHidrometroAnterior;
    // Reads the connection of TxtCod_Ligacao into every item's controls.
    void Busca_DadosUsuario();
    // Shows a street in the list of `vTipo` (1 requester, 2 property,
    // 3 correspondence, 4 service); other kinds or codes change nothing.
    void Busca_Logradouro(qint64 vCod_logradouro, int vTipo);
    // The property address of another connection as correspondence address.
    void PreencheEndCorr(qint32 vCod_Lig);
    QString Busca_DescricaoOcorrencia(int codigo);
    // The customer search's hand-back under this window's key.
    static void RegistraRetornos();
    // 1 the register options of the direct debit, other values the cancel.
    void HabilitaCamposDCO(int vTipo);
    void cmbBanco_Agencia_Click();
    // Charge type and budget. 1 resets the type's switches, 2 applies the
    // type of the reopened request (vTipoRequerimentoAberto), 3 the chosen one.
    void Define_TipoCobranca(int vTipo);
    qint64 vTipoRequerimentoAberto = 0;
    void AjustaExibe_Orcamento(const QString &vTipo, qint16 vCod_servico, db::Dinheiro &vQtde,
                               db::Dinheiro vOrcamento_Valor, bool vAdicionar, db::Dinheiro vValor_Alterado);
    // One line's later-instalment and first-instalment shares; callers set
    // both to 0 first and call it only with instalments above 0.
    void Define_Valor(db::Dinheiro vValor, db::Dinheiro &vValor_Parcelado, db::Dinheiro &vValor_PrimeiraParc,
                      db::Dinheiro vPorcentagem);
    void Calcula_Parcelas(bool vEntradaDigitada);
    // The check before a save: true when the request may be saved. It
    // leaves unchanged items unticked and blank numbers filled with zeros;
    // database failures reach the caller.
    bool Verificacao_inicial();
    // Writes one group of the current request's rows through `c` (the
    // connection holding the save's transaction and reaching both
    // databases): 1 the request row (added when missing) and the
    // requester's free address, 2 the budget rows, 3 the protocol row,
    // 4 the slips with their bill lines and codes, 5 the change rows
    // (number and reference of a saved request guard one already sent),
    // 6 the marks of the pending re-registration data (number and
    // reference of the request). Failures set vErroGravacao; the caller's
    // transaction decides the rows' fate.
    void Atualiza_campos(db::Connection &c, int vTipo, qint32 numero, const QString &referencia);
    // Slips of the save: the last index used (0 for a new request, the
    // highest in use before a budget update) and the slips mode 4 wrote.
    // The integration database is not in the save's transaction: the save
    // sends the last slip there after its commit.
    int vIndiceGuia = 0;
    QVector<requests::GuiaRequerimento> vGuiasGravadas;
    // What failed inside the save's open transaction (the writer groups
    // above keep it there): shown by relata() once it is rolled back, so no
    // box waits while the transaction holds its locks.
    requests::FalhasAdiadas falhas_;
    // Reopens the request whose number Txtnum_Requerimento shows; the row
    // stays held (seguraRequerimento) until the save, the consultation, the
    // time-out, a reset or another load. A row another workstation holds is
    // the translator's box; Cancel resets the window. A hold found lost is
    // told at once and the request shown again as stored.
    void Ve_se_existe();
    bool seguraRequerimento() const;
    // Inside the update's transaction, after the request row is written
    // through `c`: one audit row (operation 6, one time stamp) per column
    // that differs from the row as loaded.
    void Checa_Modificacoes(db::Connection &c);
    // Cancels the request shown (the administrator's release calls it too).
    void CancelarReq();
    // True (after its message and a reset) when the customer shown has
    // debts and the chosen type refuses such customers.
    bool VerificaBloqDebUsuario();
    bool Verifica_bloqueio(qint16 codigo);
    // Before the save's transaction: asks whether to go on when the new
    // CPF belongs to a customer with overdue bills (No sets vErroGravacao);
    // the save writes the audit of a Yes inside its transaction.
    void VerificaDebitosCPF();
    // What a save reads beyond the request's value (that audit among it).
    altcadinteg::ContextoInsercao contextoInsercao();
    // The save: the button's questions, then the insert or the update by
    // its caption. Each save writes in one transaction on the connection
    // reaching both databases (an update on the hold's) and ends in a reset.
    void Botao_Inserir();
    void Botao_Atualizar();
    // The print work table's lock: true takes it (false when the clerk gave
    // up at the translator), false releases it.
    bool BloqTemporarioReq5(bool vvBloquear);
    // Prints the saved request's form and its slip (the caller holds the
    // print work table's lock).
    void Imprime_Req_Conta();
    // The text of the ticked changes the form prints.
    QString DescricaoAlteracao() const;
    rpt::Relatorio RptPrint;
    int vDestinoImpressao = rpt::Relatorio::Janela;
    bool vDestinoImpressaoDefinido = false;
    // Inside the update's transaction, through `c` (the hold's
    // connection): the stored budget rows brought in line with the list,
    // and when a line or the charge type changed, the live slip lines
    // reversed, the open slips emptied and new slips written after the
    // highest index; then the slips with a value re-dated from MskDt_venc
    // when their first due date differs. Failures set vErroGravacao.
    void Atualiza_Orcamento(db::Connection &c);
    // The groups the last update drew (0 when none).
    int vGrupoEstorno = 0, vGrupoInclusao = 0;
    // Hands a saved request to the transfer when nothing is pending.
    void AtualizaContaseConsumo(qint32 numero, const QString &referencia);
    // The connection an update of the loaded request writes through (the
    // hold's); the request connection when nothing is held.
    db::Connection &conexaoDaCarga();
    // Keeps what an update wrote through that connection and gives the
    // row up (Fecha_Tab gives it up undoing them).
    void confirmaCarga();
    altcad::Subtotais subtotais() const { return subtotais_; }
    // Runs the leave-field rule of a control now.
    void SaiDoCampo(QWidget *campo);
    // The street lists' shared model.
    ModeloEntradas *modeloLogradouros() const { return logradouros_; }
    // Controls a permission code makes available.
    QList<QWidget *> controlesDoItem(int codigo) const { return controlesItem_.value(codigo); }
    // Selects the auxiliary services `codigos` name; their names.
    QStringList selecionaServicosAux(const QStringList &codigos);
    // The economies' boxes, each number then its type (dom, com, ind, pub, out).
    QVector<QLineEdit *> economiasVerif() const;
    // Every tick box of the change items.
    QList<QCheckBox *> caixasDosItens() const;
    // The window's own transaction on the request connection (the save's).
    std::unique_ptr<db::Transaction> transacao;
    // The idle time-out of a saved request on screen (the controls are the
    // form's).
    RelogioEdicao *TimeOut;

public slots:
    void CmdDiversos_Click();
    void cmdCancelar_Click();
    void CmdLimparTela_Click();
    void CmdFinalizar_Click();
    void cmdListagem_Click();
    void cmdconsulta_Click();
    void cmdHelpVencimento_Click();
    void CmdLocalizar_Click();
    void TimeOut_Timer();
    void Tabela_Click();
    void MskNum_Protocolo_LostFocus();
    void MskData_Requerimento_LostFocus();
    void Mskdeferimento_data_LostFocus();
    void CmbDeferimento_LostFocus();
    // Called by the cut-off-term and fixed-consumption dialogs and by the
    // street and correspondence-address registers.
    void busca_dadosPrazoCorte();
    void dadosConsumoFixo();
    void AlteraTipoEntregaConta();
    void CmdLocalizarUsuario_Click();
    void cmdLocEndCorr_Click();
    void cmdCadastraLogradouro_imo_Click();
    void cmdCadastraLogradouro_corr_Click();
    void cmdCadastraLogradouro_Click();
    void cmdCadastraLogradouro_servico_Click();
    void CmdAlt_convenioADD_Click();
    void CmdAlt_InscricaoCadADD_Click();
    void CmdConsumoFixo_Click();
    void CmdAltPrazoCorte_Click();
    void cmdGerarDadosRecad_Click();
    void CmdAdicionar_Orcamento_Click();
    void CmdRemover_orcamento_Click();
    void CmbTipo_Cobranca_Click();
    void TxtParcelas_LostFocus();
    void SpbParcelas_UpClick();
    void SpbParcelas_DownClick();
    void Txtdesconto_LostFocus();
    void cmdPercentualEntrada_Click();
    void TxtValorEntrada_LostFocus();
    void MskDt_venc_LostFocus();
    void gridRecad_Click(int linha, int coluna);
    // A typed character; '\b' is Backspace.
    void gridRecad_KeyPress(QChar tecla);
    void cmbRecad_LostFocus();
    void gradeDadosAdicionais_Click();
    void gradeDadosAdicionais_KeyDown();
    // Enter, Up and Down commit, Esc drops the text.
    void Text1_KeyPress(int tecla);
    void Text1_LostFocus();
    void Combo2_Click();
    void Combo2_LostFocus();
    void txtMemorando_LostFocus();
    void cmd_add_Click(int indice);
    void cmdAddRemoveIMG_Click();
    void cmdAddRemoveDOC_Click();
    void CmdbuscarImg_Click();
    void CmdBuscarArq_Click();
    void ListImg_Click(int indice);
    void ListImg_DblClick(int indice);

protected:
    bool eventFilter(QObject *obj, QEvent *ev) override;
    void closeEvent(QCloseEvent *e) override;

private:
    FrmAlteracaoCadastral_Integ();
    void liga();
    // Each button's click to its slot.
    void ligaBotoes(std::initializer_list<std::pair<QAbstractButton *, void (FrmAlteracaoCadastral_Integ::*)()>> botoes);
    void Form_Unload();
    void leControle();
    void desabilitaItens();
    void soltaOpcoesDCO();
    void limpaItens();
    // The charge types the request type offers, the line `indice` current,
    // or the type's default `padrao` when listed.
    void encheCobranca(bool parcelasSoComS = false, int indice = 0, int padrao = -1);
    void fecharTela();
    void ligaGrades();
    void ligaUsuario();
    void ligaOrcamento();
    void aplicaTipo(const db::Row &tipo);
    void regraObsConta();
    void depoisDaSeta(int parcelas);
    void instalaEditores();
    void instalaEditoresImovel();
    void instalaEditoresLigacao();
    void SaiHidrometro();
    void SaiPrazoCorte();
    bool filtraEditores(QObject *obj, QEvent *ev);
    // Shows the page holding a box and gives it the focus.
    void mostraCampo(QWidget *campo);
    void SaiEmail(QLineEdit *caixa);
    void copiaEnderecoServico();
    void copiaNumeroServico();
    void carregaDadosAdicionais(qint64 codLigacao);
    void marcaSimNaoDA(int linha, const QString &glifo);
    bool filtraGrades(QObject *obj, QEvent *ev);
    altcad::AbaAnexosLigacao anexos_;
    bool auditaAnexo(bool imagem, bool adicionado, const QString &nome);
    // The writer's value gathered from the boxes.
    altcadinteg::PedidoIntegrado pedidoGravado() const;
    void mostraRequerimento(const db::Row &req, const db::Row &tipo);
    void mostraAlteracao(int codigo, const QVariant &valor, qint64 codLigacao);
    // One item-90 entry into the additional-data grid.
    void CarregaDadoAdicional(const QString &entrada);
    std::unique_ptr<db::Reserva> reservaReq_;
    bool repassaTransferencia(qint32 numero, const QString &referencia);
    QString auditoriaCPF_;
    // What the insert drew, shown on the window.
    void mostraInserido(const altcadinteg::Inserido &feito);
    // Shows the street register with `destino` as the list it adds to.
    void abreCadastroLogradouro(QComboBox *destino);
    // The check's value gathered from the boxes, the tidied value written
    // back, and a refusal shown.
    QVector<std::pair<altcadinteg::Marca, QAbstractButton *>> marcasVerif() const;
    altcadinteg::TelaVerif telaVerif() const;
    void devolveVerif(const altcadinteg::TelaVerif &antes, const altcadinteg::TelaVerif &t);
    void mostraRecusa(const altcadinteg::Recusa &r);

    bool carregada_ = false, fechada_ = false;
    // The save button's run: a hold lost meanwhile is left to the save's
    // own re-read rather than reloading the screen under it, and told after
    // it when the save left the request on screen.
    bool salvando_ = false;
    void avisaPerda(const QString &motivo);
    // A saved request being shown: its connection was accepted when it was
    // saved, so the debt block does not reset the window under the load.
    bool mostrandoSalvo_ = false;
    // The save button found changed re-registration data: the save audits
    // it (operation 500) in its transaction, naming the request written.
    bool auditaRecad_ = false;
    std::unique_ptr<db::Reserva> bloqueioReq5_;
    bool situacaoCobrada() const;
    mutable QList<QCheckBox *> caixasItens_;
    // Additional-data fields (upper case) and whether the table has them.
    QHash<QString, bool> colunasDA_;
    ModeloEntradas *logradouros_ = nullptr;
    altcad::Subtotais subtotais_;
    // What a box does when the clerk leaves it or enters it.
    QHash<QWidget *, std::function<void()>> saidas_, entradas_;
};

} // namespace rq
