#pragma once
// FrmOS_Baixa: closing of one work order at a time, or, in the electronic
// mode, the returns of the field collectors. Opened from "&Baixa"
// (mnubaixaOrdemServico) and from the closing button's electronic choice
// (FrmOS_Baixa_Eletronica); one window at a time, shown again when open.
//
// Other windows open an order here through the registry's value hand-off
// "FrmOS_Baixa" (the order's number): it writes the number into MskNum_OS
// with vvBaixaChamadaExterna set and runs the public MskNum_OS_LostFocus,
// as the batch returns do on the window object itself.
//
// The load only reads: the window holds no transaction and no row while an
// order is shown. The commit puts its own transaction and row holds into
// vTransacao and vReservas; Fecha_Tab ends those and nothing else, so a
// caller's transaction on the shared connections survives the reset (a
// caller rolls its own back through its guard).
//
// What later tabs add (technical data, flow test, additional-data grid,
// meter panel, split-nature check) comes in through Ganchos; until one is
// set its tab stays empty.

#include "orders/closing/baixa_abertura.h"
#include "orders/closing/baixa_adicionais.h"
#include "orders/closing/baixa_caixas.h"
#include "orders/closing/baixa_entrada.h"
#include "orders/closing/baixa_fechamento.h"
#include "orders/closing/baixa_hidrometro.h"
#include "orders/closing/baixa_listas.h"
#include "orders/closing/baixa_satelites.h"
#include "orders/closing/baixa_textos.h"
#include "orders/closing/baixa_vistoria.h"
#include "orders/closing/baixa_estado.h"
#include "orders/closing/frmos_baixa_form.h"
#include "platform/db/reserva.h"
#include "platform/db/retrato.h"

#include <QMap>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The controls' classes come with the form's header.
class QAbstractItemModel;
class QListWidgetItem;

namespace rpt {
class Relatorio;
}

namespace rq {

class EditorCelulas;          // tab 11's grid
class FrmOS_RecebeArqManual; // collector tab
namespace retorno {
struct JanelaImportacao; // collector tab
struct ContadoresLote;
struct PartesRemotas; // remote run
struct ResultadosRemotos;
struct RespostaRemota;
enum class ResultadoFechoRemoto;
}

namespace baixa {
struct CaixasTecnicas; // tab 5's boxes as a value
struct FechamentoCarregado; // the load as the closing's value
struct MantidoNaJanela;
} // namespace baixa

class FrmOS_Baixa : public QWidget, public FrmOS_Baixa_Form, public EstadoBaixa {
    Q_OBJECT
public:
    // The window open now, or a new one in the given mode; nullptr when the
    // opening failed (the error translator has said why).
    static FrmOS_Baixa *Abre(bool eletronica);
    static FrmOS_Baixa *aberta();
    ~FrmOS_Baixa() override;

    // The closing as the boxes give it now.
    baixa::Fechamento colheFechamento() const;

    // The values pop-up's vTipo of this window.
    static constexpr int kValoresBaixa = 4;

    // Operations of later tabs the load and the reset call when they are set.
    struct Ganchos {
        std::function<void()> BuscaDadosAdicionaisUsuario02; // fills tab 5 from rsDadosAdicionais02
        std::function<void()> Testar_AfericaoHidr2;
        std::function<void()> Ve_se_existe_DadosAdic;  // tab 11
        std::function<void()> limparTab_DadosAdic;
        std::function<void(const QString &)> CarregaHidrometro; // tab 13, the connection's meter
        std::function<bool()> VerificaDesmembramentoNatureza;   // split-nature check
        std::function<void()> LimpaDadosTecnicos;               // tab 5 fields
        std::function<void()> EncheList_TipoRequerimento;       // follow-up types
        std::function<void()> CarregaArquivosOS_List;           // collector lots
    };
    Ganchos ganchos;

    // The window's own transaction and row holds (the commit's).
    std::unique_ptr<db::Transaction> vTransacao;
    std::vector<std::unique_ptr<db::Reserva>> vReservas;


    // ---- operations ----
    void MskNum_OS_GotFocus();
    void MskNum_OS_LostFocus();
    void MskNum_OS_KeyUp(int tecla);
    void OptPorOS_Click();
    void OptPorReq_Click();
    void OptPorOS_Antiga_Click();
    QString vBuscaNumOS_NOVA();
    void Ve_se_existe();
    void Limpar_Variaveis();
    void Fecha_Tab();
    void Tabela_Click(int aba);
    // The frame around the collector tab (true) or the closing tabs.
    void mostraColetor(bool coletor);
    void cmdMaximizar_Click();
    void cmdMinimizar_Click();
    void CmdFinalizar_Click();
    void Recarrega_DadosAdic();
    static QString limparVirgula(const QString &vTexto, bool *tinha = nullptr) { return baixa::limparVirgula(vTexto, tinha); }

    // ---- execution data (tab 0) ----
    void MskData_OS_Executado_LostFocus();
    void MskData_OS_Termino_LostFocus();
    void mskHoraInicio_GotFocus();
    void mskHoraTermino_GotFocus();
    void mskHoraInicio_LostFocus();
    void mskHoraTermino_LostFocus();
    void OptPorEquipe_Click();
    void OptPorEquipeMembro_Click();
    void encheEquipeExec(const QString &rotulo, const QVector<baixa::ItemLista> &itens);
    void txtObservacao_LostFocus();
    void txtObservacao_OS_LostFocus();
    void Mskreservatorio_LostFocus();
    // The commit's time check; false stops the commit. `controle30` is
    // setting 30 as stored, when the caller read it already.
    bool Verifica_HorasOS();
    bool Verifica_HorasOS(const QString &controle30);
    // One audit row per changed column of the order: `novos` holds the
    // values the commit is about to write, `c` the connection of its
    // transaction. Returns the rows written.
    int Checa_Modificacoes(db::Connection &c, const QMap<QString, QVariant> &novos);

    // ---- the commit ----
    // Operations of other tabs and areas the save calls (baixa_fechamento.h).
    using GanchosCommit = baixa::GanchosFechamento;
    GanchosCommit ganchosCommit;

    // State of one commit besides EstadoBaixa's (the batch returns read it afterwards).
    QString vOSRemota;

    void cmdAtualizar_Click();
    // One line of the returns' critique in the window's work table.
    void inserirRelatorioCritica(const QString &os, const QString &texto, int grupo, const QString &tipoReq);
    bool modoRemoto() const { return vUsaReqRemoto && vBaixaReqRemoto; }

    // ---- services and materials (tab 1) ----
    // False when the entry was refused (a number too wide for its column).
    bool Atualiza_Valores(const QString &tipo, qint64 cod_servico, db::Dinheiro qtde, db::Dinheiro valor = {},
                          db::Dinheiro valor_parcelado = {}, db::Dinheiro valor_alterado = {});
    void CmdAdicionar_Click();
    void CmdRemover_Click();
    void CmbDeferimento_Click();
    void TxtArea_construida_LostFocus();

    // ---- map position and property boxes ----
    void BuscaPrevMapaCad();
    void CmdAlt_convenioADD_Click();
    // Digit boxes zero-padded, code boxes upper-cased, frontage boxes formatted.
    void caixaDigitos_LostFocus(QLineEdit *caixa);
    void caixaTexto_LostFocus(QLineEdit *caixa);
    void TxtTestada_LostFocus(QLineEdit *caixa);

    // ---- paving (tab 4) ----
    void CmdAdicionarDim_Click();
    void CmdRemoverDim_Click();
    void CmbLocal_GotFocus();
    void TxtTipoPiso_GotFocus();
    void TxtTipoPiso_LostFocus();
    void TxtDimensao_LostFocus(QLineEdit *caixa);

    // ---- meter (tabs 0 and 13), accuracy tests (tabs 3 and 7), seal ----
    // The rules, the panel's reads and the meter's writes are baixa_hidrometro's.
    QString vDiametroHidr;
    QString vResultadoAfericao;
    // The number, diameter and reading boxes of tab 0.
    void TxtNum_hidrometro_LostFocus();
    void TxtNum_hidrometro_KeyUp(int tecla);
    void CmdLiberaAlteracaoHD_Click();
    void CmdAddHidrom_Mestre_Click();
    void TxtDiametro_Hidr_KeyUp(int tecla);
    void TxtDiametro_Hidr_LostFocus();
    void MskLeitura_LostFocus(QLineEdit *caixa);
    // Tab 13: the panel of the meter typed.
    void Carrega_DadosHidrometro(const QString &numero);
    // The other tabs as the closing's value carries them, and what their
    // boxes show once the save stored them.
    baixa::Satelites colheSatelites() const;
    void mostraSatelitesGravados(const baixa::ResultadoSatelites &r);
    // Tab 13 as the register takes it (baixa::GravaDadosHidrometro).
    baixa::DadosHidrometro colheDadosHidrometro() const;
    // Format of the box left on tabs 3 and 7, then the verdict it feeds.
    void Afericao_LostFocus(QLineEdit *caixa);
    void Testar_AfericaoHidr1();
    void Testar_AfericaoHidr2();
    void txtLacreHD_Click();

    // ---- technical data (tab 5) ----
    void BuscaDadosAdicionaisUsuario02();
    // The audit of the model's technical data (baixa::Checa_ModificacoesDadosTecnicos).
    int Checa_ModificacoesDadosTecnicos(db::Connection &c, const QMap<QString, QVariant> &atribuidos);
    // Refills the six material and place lists; a bare description of
    // `tipo` (0 to 5) chooses that material in its list.
    void EncheCombo_MaterialRedeRamal(int tipo = -1, const QString &texto = {});
    void DadosTecnicos_KeyUp(QComboBox *lista, int tecla);
    void DadosTecnicos_LostFocus(QLineEdit *caixa);
    // The tab as the closing's satellites carry it.
    baixa::DadosTecnicos colheDadosTecnicos() const;

    // ---- configurable additional fields (tab 11) ----
    bool vIncluiDadosAdic = true;
    bool vDadosAdicMexidos = true; // changed since the reset last blanked its rows
    // The grid's cell editors (Text1, Combo2, txtMemorando).
    EditorCelulas *editorCelulas = nullptr;
    void Ve_se_existe_DadosAdic();
    void limparTab_DadosAdic();
    // The grid as the clerk left it, for the closing's value.
    baixa::DadosAdicionais colheDadosAdicionais() const;
    baixa::DonoAdicionais donoAdicionais() const;
    // The commit's check (baixa::ValidaAdicionais), its problems box and
    // question; the cells left as stored. False stops the closing.
    bool Confere_DadosAdicionais(baixa::DadosAdicionais &d);
    static bool Verifica_TeclaDigitavel(int codigo) { return baixa::TeclaDigitavel(codigo); }
    static QString Retira_Espacos(const QString &texto) { return QString(texto).remove(' '); }
    void MSFlexGrade_Click();
    void MSFlexGrade_KeyDown(int tecla);
    void Text1_KeyDown(int tecla);
    void Combo2_Click();

    // ---- inspection answers (tab 10; stored by baixa_vistoria) ----
    void Config_Grade();
    // The reset's blank grid: six rows, the heading row, nothing below it.
    void limpaGradeVistoria();
    bool gradeVistoriaEmBranco() const;
    bool vVistoriaMexida = true; // changed since the reset last blanked it
    void GradeVistoria_Click(int linha, int coluna);
    // `tecla` is the character typed, "\b" for Backspace.
    void GradeVistoria_KeyPress(int linha, int coluna, const QString &tecla);
    // The grid's answers as the commit stores them (baixa::GravaRespostasVistoria).
    baixa::RespostasVistoria colheVistoria() const;
    void poeRespostasRemotas(const QVector<retorno::RespostaRemota> &respostas);

    // ---- follow-up requests ----
    void EncheList_TipoRequerimento();
    // The reset leaves the type list to be read again when the clerk next
    // reaches it (or ticks the frame on), not on every closing.
    bool vTiposSeguintesLidos = false;
    void tiposSeguintesEmDia();
    void seguintesEvento(QObject *obj, QEvent *ev);
    void ChkHabilitarOSrelacionada_Click();
    // What the box's click does to the frame, without storing the setting.
    void aplicaOSrelacionada();
    void cmdAdicionarRequerimento_Click();
    void cmdExcluirRequerimento_Click();
    void lstTipo_RequerimentoOS_DblClick();
    // A follow-up line's request type, whole: kept with the item, else all
    // the digits after its "@".
    static qint64 tipoSeguinte(const QListWidgetItem *item);

    // ---- automatic transfer after closing (the rules are baixa_transferencia's) ----
    bool vTransfereContas = false;
    // True when a split-nature request still has an open inspection order and an open work order.
    bool Verifica_OSAbertasVistoria(const db::Row &req);
    // Transfers the request when its type does so at closing and it is ready
    // (inside the caller's transaction when vEmTransacao), undoes the
    // closing's charge marks when it did not go, then checks reconnections.
    void AtualizaContaseConsumo(qint32 num, const QString &ref);
    void subVerificaReligacao();

    // ---- nature change ----
    void CmdAlteraNat_Click();
    void cmdConfAlteraNat_Click();
    void CmdFecharPainelAltNat_Click();
    // A split-nature request refuses the change, and says so.
    bool naturezaDividida();

    // Hidden by the program (a child not yet shown is not).
    static bool oculto(const QWidget *w);

    // The code kept in a list item with a hidden code (one routine for every list).
    static qint64 codigoItem(const QComboBox *lista, int indice, int largura = 3);
    static qint64 codigoItem(const QListWidgetItem *item, int largura = 3);

    // ---- collector tab (tab 12): open batches, counters, reception ----
    QString dataprocarq;      // month of the batch being received
    QString vNumArqEscolhido; // batch chosen in cmbLoteEquipe
    bool vLoteEscolhido = false, vCarregandoLote = false;
    // The reception of a batch's return file, from this tab (vBaixaArqManual
    // false) or from the manual reception window, which reads its ticked line
    // back; the end step follows in every case.
    void RecebeArqOS();
    // The critique lines' work table, made by the first run of returns that
    // needs it: opening and closing the window make no table.
    void criaTabelaCritica();
    QPointer<FrmOS_RecebeArqManual> vRecebeManual; // the manual reception opened from here
    // What the return dispatchers borrow of this window.
    retorno::JanelaImportacao janelaImportacao();
    void ligaColetor();
    void CarregaArquivosOS_List();
    void lstArquivosOS_Click();
    void cmbEquipe_Click();
    void mostraContadores(const std::optional<retorno::ContadoresLote> &k);
    bool Carrega_LotesEquipe();
    void CmdRecebeGrade_Click();
    void cmdManual_Click(int indice);
    void Label7_DblClick();
    // The team chosen in cmbEquipe (its first three characters); 0 for none.
    qint32 equipeEscolhida() const;
    // ---- remote work-order returns (frmos_baixa_reqremoto_run.cpp) ----
    // Reads back the finished rows of the remote work-order database and
    // closes each order with this window's own closing.
    void cmdReqRemoto_Click();
    // Lets pending events through, then enables or disables the four buttons.
    void HabilitaBotoesBaixa(bool habilita);
    // Chooses the remote description in the list of kind `tipo` (0 to 5),
    // storing a new one; false when the description is blank.
    bool VerificaMaterialRedeRamal(int tipo, const QString &descricao);
    // One paving line ("RUA" or "CALÇADA") and its area in the total.
    void AdicionaDimensaoPavimento(const QString &tipo, const QString &tipoPiso, db::Dinheiro comprimento,
                                   db::Dinheiro largura);
    // Where the run prints its critique (made on first use).
    rpt::Relatorio &RptReqRemoto();

protected:
    void closeEvent(QCloseEvent *ev) override;
    void mouseMoveEvent(QMouseEvent *ev) override;
    bool eventFilter(QObject *obj, QEvent *ev) override;

private:
    explicit FrmOS_Baixa(bool eletronica);
    // The controls' connections to the window (monta() built them).
    void ligaJanela();
    QList<QComboBox *> listasEsvaziadas_;
    QList<QLineEdit *> caixasEsvaziadas_;
    baixa::CaixasPorNome caixasPorNome_{this};
    void ligaEntrada();
    void ligaSeguintes();
    void ligaDadosTecnicos();
    void ligaDadosAdicionais();
    bool dadosAdicEvento(QObject *obj, QEvent *ev);
    bool tecnicosEvento(QObject *obj, QEvent *ev);
    bool entradaEvento(QObject *obj, QEvent *ev);
    // The meter, inspection and transfer tabs' own wiring (their work is
    // baixa_hidrometro's, baixa_vistoria's and baixa_transferencia's).
    void ligaHidrometro();
    bool hidrometroEvento(QObject *obj, QEvent *ev);
    void ligaVistoria();
    bool vistoriaEvento(QObject *obj, QEvent *ev);
    void ligaTransferencia();
    // The reconnection warning held back until the closing's transaction ends.
    void avisaReligacao();
    bool vAvisoReligacao = false;
    void teclaEnter(QWidget *de);
    void mostraServicos(const baixa::ListaServicos &l);
    baixa::ListaServicos listaServicos() const;
    void recusaCampo(const baixa::Aviso &a, QLineEdit *caixa);
    // A date or hour box as its check left it; false when refused or empty.
    bool mostraData(QLineEdit *caixa, const baixa::DataConferida &r);
    bool mostraHora(QLineEdit *caixa);
    void Form_Load();
    // `avisa` false: the program is ending, nothing left to tell.
    void Form_Unload(bool avisa = true);
    void EncheCombo_list();
    void limpaComoEntrada();
    void escolheModo(QRadioButton *opcao);
    void mostraModo(baixa::ModoBusca m, QRadioButton *opcao);
    // The follow-up frame's list and boxes, in twips.
    void tamanhoSeguintes(int altura, int largura, int larguraObs);
    void buscaPorRequerimento();
    void buscaDigitada();
    void mostra(const baixa::Aviso &a);
    void recusa(const baixa::Aviso &a);

    // The load's own steps (frmos_baixa_carga.cpp).
    void carrega();
    void preenchePedidoLigacao(const baixa::CargaOS &k);
    void preencheEconomias(const baixa::CargaOS &k);
    void preencheTipo();
    baixa::MantidoNaJanela mantidoNaJanela() const;
    void preencheEquipes(const baixa::FechamentoCarregado &v);
    void preencheExecucao();
    void preencheRequerimentosOS(const baixa::CargaOS &k);
    void preencheHidrometro(const baixa::CargaOS &k, const baixa::FechamentoCarregado &v);
    void preencheVeiculoResultado(const baixa::CargaOS &k, const baixa::FechamentoCarregado &v);
    void preencheMapa(const baixa::FechamentoCarregado &v);
    void preencheClassificacoes(const baixa::FechamentoCarregado &v);
    // A tab's boxes as the load gives them; false when the tab has nothing to show.
    bool mostraAba(int aba, const baixa::CaixasAba &c);
    void mostraCaixas(const baixa::CaixasAba &c);
    void preencheAba6(const baixa::CargaOS &k, const baixa::Fechamento &f);
    void preencheAba4(const db::Rows &linhas);
    void preencheAba9(const baixa::CargaOS &k);
    void preencheAba10(const QVector<baixa::PerguntaCarga> &linhas);
    void preencheDadosTecnicos();
    void aplicaPermissao();
    void preencheAdicionaisHidrometro();
    void fimCarga();
    void habilitaBotoes(bool atualizar, bool adicionar, bool remover, bool deferimento);

    // The commit's own steps (frmos_baixa_commit.cpp).
    bool validaCommit(baixa::Fechamento &f, baixa::Decisoes &d);
    baixa::Conversa conversaCommit();
    // A refusal shown; `foco` takes the focus in place of the box it names.
    void mostraRecusa(const baixa::Recusa &r, QWidget *foco = nullptr);
    // Read by the commit for the steps after it, for the rest of the click
    // only: setting 26 for the reset (with the hours setting), and the
    // closed request's type's transfer mode for the transfer check.
    std::optional<QString> vControle26Commit, vInformaContasCommit;
    void recusaCommit(const QString &critica, const QString &texto, int aba, QWidget *foco, bool beep = true,
                      const QString &osCritica = {});
    // The reads the save sent ahead (baixa::LidoComOS).
    static constexpr const char *kExisteAdicional02 = baixa::kExisteAdicional02;
    static constexpr const char *kExisteAdicional07 = baixa::kExisteAdicional07;
    static constexpr const char *kPedidoLigacaoCommit = baixa::kPedidoLigacaoCommit;
    db::Rows lidoComOS(db::Connection &c, const QString &sql, const db::Binds &binds);

    // The request-side rows the closing writes, as the load found them: the
    // stored row and, per column the save writes, the value its boxes gave
    // then. The save writes only the columns whose boxes changed since; one
    // changed elsewhere too refuses it (db::Desatualizado naming the field).
    // Without a load (vCargaFeita false) the boxes are written as they are.
    using LinhaCarregada = baixa::LinhaCarregada;
    bool vCargaFeita = false;
    std::optional<LinhaCarregada> vCargaPedidoLigacao, vCargaAdic07, vCargaTecnicos, vCargaDadosAdic;
    QMap<int, LinhaCarregada> vCargaAltCad; // by Tipo_AltCad
    // The map position as stored at the load, and the text its boxes gave
    // then (none: the boxes showed a proposal, which is the clerk's to save).
    std::optional<std::pair<QVariant, std::optional<QVariant>>> vCargaMapa;
    void esqueceCarga();
    baixa::CaixasTecnicas caixasTecnicas() const;
    QVector<db::Alteracao> valoresDadosTecnicos() const;
    // The technical tab as the load left it, keyed as its save finds the row.
    void lembraDadosTecnicos(const db::Binds &chave, bool porPedido);
    QVector<db::Alteracao> valoresPedidoLigacao() const;
    QVector<db::Alteracao> valoresAdic07() const;
    // The value of a registration-change item as the boxes give it.
    QString valorAltCad(int tipo) const;
    QVariant mapaDasCaixas() const;

    // Remote work-order returns.
    void ligaReqRemoto();
    bool carregaOSRemota(const QString &chave, retorno::PartesRemotas &partes);
    retorno::ResultadoFechoRemoto fechaOSRemota(const retorno::ResultadosRemotos &r);
    bool copiaResultadosRemotos(const retorno::ResultadosRemotos &r);
    std::shared_ptr<rpt::Relatorio> vRptReqRemoto;

    // The choices the opening read, so the closing writes only what changed.
    std::array<QString, 4> vEscolhasLidas;
    bool fechado_ = false;
    bool buscando_ = false;
    bool ativoAntes_[4] = {false, false, false, false};
};

} // namespace rq
