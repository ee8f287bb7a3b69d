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

#include "orders/closing/baixa_adicionais.h"
#include "orders/closing/baixa_entrada.h"
#include "orders/closing/baixa_fechamento.h"
#include "orders/closing/baixa_hidrometro.h"
#include "orders/closing/baixa_listas.h"
#include "orders/closing/baixa_satelites.h"
#include "orders/closing/baixa_vistoria.h"
#include "orders/closing/baixa_estado.h"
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

class QAbstractItemModel;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QGridLayout;

namespace rpt {
class Relatorio;
}

namespace rq {

class FrmOS_RecebeArqManual; // collector tab
namespace retorno {
struct JanelaImportacao; // collector tab
struct ContadoresLote;
struct PartesRemotas; // remote run
struct ResultadosRemotos;
enum class ResultadoFechoRemoto;
}

namespace baixa {
// The reset's emptying of a box or a list's choice, skipped where there is
// nothing to empty (emptying an empty box still lays its text out again and
// signals).
void esvazia(QLineEdit *w);
void desmarca(QComboBox *c);
// Sets `mexida` on any change to the model (a cell, its look, a row or a
// column), so a reset knows a grid untouched since it blanked it without
// reading it cell by cell.
void vigia(QAbstractItemModel *m, QObject *contexto, bool &mexida);
} // namespace baixa

class FrmOS_Baixa : public QWidget, public EstadoBaixa {
    Q_OBJECT
public:
    // The window open now, or a new one in the given mode; nullptr when the
    // opening failed (the error translator has said why).
    static FrmOS_Baixa *Abre(bool eletronica);
    static FrmOS_Baixa *aberta();
    ~FrmOS_Baixa() override;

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

    // ---- controls (objectName = the name used by the other windows) ----
    QLabel *Label1_0, *Label1_3;
    QLineEdit *MskNum_OS;
    QFrame *PnlOpcoes, *SSPanel1, *SSPanel2;
    QRadioButton *OptPorOS, *OptPorReq, *OptPorOS_Antiga;
    QRadioButton *OptPorEquipe, *OptPorEquipeMembro;
    QCheckBox *ChkManterEquipeSel, *chkManterData;
    QLineEdit *TxtTipo_Requerimento, *TxtNome, *TxtData_OS_Emissao;
    QPushButton *CmdAlteraNat, *CmdLacreHd;
    QTabWidget *Tabela;
    QPushButton *CmdAtualizar, *cmdfinalizar, *cmdReqRemoto, *cmdManual_1;
    QLabel *pnlAviso;
    QLabel *PainelStatus;
    QProgressBar *PrgBaixaOSArq;

    // Tab 0
    QLineEdit *MskData_OS_Executado, *MskData_OS_Termino, *mskHoraInicio, *mskHoraTermino;
    QListWidget *LstEquipeExec;
    QComboBox *CmbVeiculo;
    QLineEdit *MskVeiculoKm, *TxtLacreHD, *TxtDuracao, *TxtObservacao;
    QComboBox *CmbDeferimento, *Cmbimpedimentos;
    QListWidget *LstOS_Classif;
    QLabel *PnlSituacao;
    QLineEdit *TxtNum_hidrometro;
    QComboBox *txtdiametro_hidr;
    QPushButton *CmdLiberaAlteracaoHD;
    QLineEdit *MskLeitura_hidrometro, *MskLeitura_hidrometroAnt;
    QLabel *Label1_50;
    QLineEdit *mskCodLigacao_HidromMestre;
    QPushButton *CmdAddHidrom_Mestre;
    QLabel *LblMapaCad;
    QLineEdit *Txtquadrante_zona, *Msksub_quadrante_rota, *Msksetor, *Mskquadra, *Txtsub_quadra, *Msklote, *Txtsub_lote,
        *MskSequencia;
    QLabel *Label_36, *Label_29, *Label_30, *Label_31, *Label_32, *Label_34, *Label_35;
    QLineEdit *Mskreservatorio, *MskEconomia_domiciliar, *MskTipo_Domiciliar, *MskEconomia_Comercial, *MskTipo_Comercial,
        *MskEconomia_Industria, *MskTipo_Industria, *MskEconomia_Publica, *MskTipo_Publica, *MskEconomia_Outros,
        *MskTipo_Outros;
    // Follow-up frame
    QFrame *FrameOS;
    QLabel *Label1_48, *Label1_55, *Label1_47;
    QComboBox *cmbRequerimento, *CmbSolicitante;
    QLineEdit *txtObservacao_OS;
    QPushButton *cmdAdicionarRequerimento, *cmdExcluirRequerimento, *cmdMaximizar, *cmdMinimizar;
    QListWidget *lstTipo_RequerimentoOS;
    QCheckBox *ChkHabilitarOSrelacionada;

    // Tab 1
    QListWidget *LstServicos_e_Materiais;
    QLabel *PnlValorTotal;
    QPushButton *CmdAdicionar, *CmdRemover;

    // Tab 2
    QComboBox *CmbHidrLacrado, *CmbHidrFunc, *CmbExisteFontProp, *CmbExisteRedeEsgo, *CmbImovelLigRedeEsgo,
        *CmbExisteCaixaAgua, *CmbTesteUtilizado, *CmbExisteVestigioVazAnt, *CmbUsuDeclConsertoVaz,
        *CmbConseguiuContatarVaz, *CmbHouveTrocaHidr;
    QLineEdit *MskEconomia_dom, *MskEconomia_Com, *MskEconomia_Ind, *MskEconomia_Pub, *MskEconomia_Out, *MskNumPessoas,
        *TxtTempoMoradia;

    // Tab 3
    QLineEdit *TxtVLc_LeituraInicial, *TxtVLc_LeituraFinal, *TxtVLp_LeituraInicial, *TxtVLp_LeituraFinal,
        *MskSegundoVazao, *TxtResultado;

    // Tab 4
    QComboBox *CmbLocal;
    QLineEdit *TxtTipoPiso, *TxtDimensao01, *TxtDimensao02, *TxtTotalRua, *TxtTotalCalcada;
    QListWidget *LstDimensoes;
    QPushButton *CmdAdicionarDim, *CmdRemoverDim;

    // Nature change panel
    QFrame *Painel_AlteraNatReq;
    QComboBox *CmbNaturezas;
    QPushButton *cmdConfAlteraNat, *CmdFecharPainelAltNat;

    // Tab 5: network and branch data
    QWidget *tabDadosTecnicos;
    QComboBox *CmbLado_Rede_Agua, *CmbLoc_Rede_Agua, *CmbCod_RedeMat_agua, *CmbConservacao_rede_agua,
        *CmbPavimentacao_rede_agua;
    QLineEdit *TxtExtensao_Rede_Agua, *TxtProfundidade_Rede_Agua, *TxtDiametro_Rede_Agua;
    QComboBox *CmbLado_Ramal_Agua, *CmbRef_Ramal_Agua, *CmbCod_RamalMat_agua, *CmbConservacao_ramal_agua,
        *CmbPavimentacao_ramal_agua;
    QLineEdit *TxtExtensao_Ramal_Agua, *txtProfundidade_Ramal_Agua, *TxtDiametro_Ramal_Agua;
    QComboBox *CmbLado_Rede_Esgoto, *CmbLoc_Rede_Esgo, *CmbCod_RedeMat_esgo, *CmbConservacao_rede_esgoto,
        *CmbPavimentacao_rede_esgoto;
    QLineEdit *TxtExtensao_Rede_Esgoto, *TxtProfundidade_Rede_Esgoto, *TxtDiametro_Rede_Esgoto;
    QComboBox *CmbLado_Ramal_Esgoto, *CmbRef_Ramal_Esgoto, *CmbCod_RamalMat_esgo, *CmbConservacao_ramal_esgoto,
        *CmbPavimentacao_ramal_esgoto;
    QLineEdit *TxtExtensao_Ramal_Esgoto, *TxtProfundidade_Ramal_Esgoto, *TxtDiametro_Ramal_Esgoto;
    QLineEdit *MskMacro;
    QPushButton *CmdAdicionarMatRamalAgua, *CmdAdicionarMatRedeAgua, *CmdAdicionarMatRamalEsgo,
        *CmdAdicionarMatRedeEsgo, *CmdAdicionarRefRedeAgua, *CmdAdicionarRefRedeEsgoto;

    // Tab 6
    QCheckBox *ChkAlt_Economias, *ChkAlt_TipoCobranca, *ChkAlt_Servico, *ChkAlt_Convenio;
    QLineEdit *MskEconomia_dom2, *MskEconomia_com2, *MskEconomia_ind2, *MskEconomia_pub2, *MskEconomia_out2,
        *msktipo_dom, *msktipo_com, *msktipo_ind, *msktipo_pub, *msktipo_out;
    QComboBox *Cmb_AltTipo_Cobranca, *CmbServico, *CmbConvenio;
    QPushButton *CmdAlt_convenioADD;

    // Tab 7
    QLineEdit *TxtQminimoInic, *TxtQminimoFinal, *TxtQminimoPerc, *TxtQtransicaoInic, *TxtQtransicaoFinal,
        *TxtQtransicaoPerc, *TxtQnominalInic, *TxtQnominalFinal, *TxtQnominalPerc, *TxtResultado2;

    // Tab 8
    QLineEdit *TxtCapacidadeReserv, *MskEconomia_dom3, *MskEconomia_com3, *MskEconomia_ind3, *MskEconomia_pub3,
        *MskEconomia_out3, *MskTipo_dom3, *MskTipo_com3, *MskTipo_ind3, *MskTipo_pub3, *MskTipo_out3,
        *TxtArea_construida, *TxtTestada2;
    QComboBox *CmbPasseio2;

    // Tab 9
    QComboBox *CmbPasseio, *CmbColetaLixo, *CmbLimpezaPub, *CmbTerrenoBaldio;
    QLineEdit *TxtTestada;

    // Tab 10
    QTableWidget *GradeVistoria;

    // Tabs 11 and 13 (filled by their own tabs)
    QWidget *tabDadosAdicionais, *tabHidrometro;

    // Tab 12
    QComboBox *cmbEquipe;
    QListWidget *lstArquivosOS;
    QCheckBox *chkEnvioCabo;
    QPushButton *CmdRecebeGrade;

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
    void encheEquipeExec(const QVector<baixa::ItemLista> &itens);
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
    QLabel *Label17_4;
    QComboBox *cmbNF, *cmbModeloHD, *cmbTipoInstalacao, *cmbSituacaoHD;
    QLineEdit *txtFabricante, *txtVazao, *txtDiametro, *mskDigitos;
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
    bool Grava_DadosHidrometro(db::Connection &c);
    // The exchanged meter's lower reading, asked with the closing rolled
    // back (thrown from inside it as PerguntaTrocaMenor); the answer is
    // kept in vProssegueTrocaMenor for the closing done again.
    using PerguntaTrocaMenor = baixa::PerguntaTrocaMenor;
    bool perguntaTrocaMenor();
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
    QTableWidget *MSFlexGrade = nullptr;
    QLineEdit *Text1;
    QComboBox *Combo2;
    QPlainTextEdit *txtMemorando;
    bool vIncluiDadosAdic = true;
    bool vDadosAdicMexidos = true; // changed since the reset last blanked its rows
    int vLinhaEdicao = 0, vLinhaMemorando = 0, vColunaMemorando = 0;
    bool vCelulaNumerica = false;
    int vTeclaInicial = 0;
    bool vFechaAoClicar = true, vTeclaViaKeyDown = false, vNaoAlternaSimNao = false, vNaoAbreLista = false,
         vEditando = false;
    void Ve_se_existe_DadosAdic();
    void limparTab_DadosAdic();
    // The grid as the clerk left it, for the closing's value.
    baixa::DadosAdicionais colheDadosAdicionais() const;
    baixa::DonoAdicionais donoAdicionais() const;
    // The commit's check (baixa::ValidaAdicionais), its problems box and
    // question; the cells left as stored. False stops the closing.
    bool Confere_DadosAdicionais(baixa::DadosAdicionais &d);
    void EditaCelulaDadosAdicionais();
    void Esconde_EditoresGrade();
    void Avanca_LinhaGrade(int linha);
    void Volta_LinhaGrade(int linha);
    static bool Verifica_TeclaDigitavel(int codigo);
    static QString Retira_Espacos(const QString &texto);
    void MSFlexGrade_Click();
    void MSFlexGrade_KeyDown(int tecla);
    void Text1_KeyDown(int tecla);
    void Text1_LostFocus();
    void Combo2_Click();
    void Combo2_KeyDown(int tecla);
    void txtMemorando_LostFocus();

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

    // Hidden by the program (a child not yet shown is not).
    static bool oculto(const QWidget *w);

    // The code kept in a list item with a hidden code (one routine for every list).
    static qint64 codigoItem(const QComboBox *lista, int indice, int largura = 3);
    static qint64 codigoItem(const QListWidgetItem *item, int largura = 3);

    // ---- collector tab (tab 12): open batches, counters, reception ----
    QLabel *Label7 = nullptr; // "Importação de O.S eletrônica"; a double click shows cmdManual_0
    QLineEdit *txt_osExe = nullptr, *txt_osCanc = nullptr, *Txt_OsEmExec = nullptr, *txt_osNaoExe = nullptr;
    QWidget *Frame_4 = nullptr; // the batch chooser of a team with several open batches
    QComboBox *cmbLoteEquipe = nullptr;
    QPushButton *cmdManual_0 = nullptr, *cmdManual_2 = nullptr, *cmdManual_3 = nullptr;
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
    void montaColetor(QWidget *aba);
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
    void montaJanela();
    void limitaCaixas();
    // Number boxes checked against their columns before a closing is written.
    QList<QLineEdit *> caixasNumericas_;
    QWidget *montaAba0();
    void montaAbasSatelites();
    void montaAbasCadastro();
    void montaAba12();
    void montaEntrada();
    void ligaSeguintes();
    void montaDadosTecnicos();
    void montaDadosAdicionais();
    void fimGradeDadosAdic();
    bool dadosAdicEvento(QObject *obj, QEvent *ev);
    bool tecnicosEvento(QObject *obj, QEvent *ev);
    bool entradaEvento(QObject *obj, QEvent *ev);
    // The meter, inspection and transfer tabs' own wiring (their work is
    // baixa_hidrometro's, baixa_vistoria's and baixa_transferencia's).
    void montaHidrometro();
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
    void Form_Load();
    // `avisa` false: the program is ending, nothing left to tell.
    void Form_Unload(bool avisa = true);
    void EncheCombo_list();
    void limpaComoEntrada();
    void escolheModo(QRadioButton *opcao);
    void buscaPorRequerimento();
    void buscaDigitada();
    void mostra(const baixa::Aviso &a);
    void recusa(const baixa::Aviso &a);

    // The load's own steps (frmos_baixa_carga.cpp).
    void carrega();
    void preenchePedidoLigacao(const baixa::CargaOS &k);
    void preencheEconomias(const baixa::CargaOS &k);
    void preencheTipo();
    void preencheEquipes(const baixa::CargaOS &k);
    void preencheExecucao();
    void preencheRequerimentosOS(const baixa::CargaOS &k);
    void preencheHidrometro(const baixa::CargaOS &k);
    void preencheVeiculoResultado(const baixa::CargaOS &k);
    void preencheMapa();
    void preencheClassificacoes(const baixa::CargaOS &k);
    // A tab's boxes as the load gives them; false when the tab has nothing to show.
    bool mostraAba(int aba, const baixa::CaixasAba &c);
    void mostraCaixas(const baixa::CaixasAba &c);
    void preencheAba6(const baixa::CargaOS &k);
    void preencheAba4(const db::Rows &linhas);
    void preencheAba9(const baixa::CargaOS &k);
    void preencheAba10(const QVector<baixa::PerguntaCarga> &linhas);
    void preencheDadosTecnicos();
    void aplicaPermissao();
    void preencheAdicionaisHidrometro();
    void fimCarga();
    void habilitaBotoes(bool atualizar, bool adicionar, bool remover, bool deferimento);

    // The commit's own steps (frmos_baixa_commit.cpp).
    baixa::Fechamento colheFechamento() const;
    bool validaCommit(baixa::Fechamento &f, baixa::Decisoes &d);
    void aposCommit(const baixa::Decisoes &d, bool criouSeguinte);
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
    LinhaCarregada lembraLinha(const QString &tabela, const QString &onde, const db::Binds &chave, const db::Row &linha,
                               const QVector<db::Alteracao> &tela, const QMap<QString, QString> &rotulos,
                               const QString &banco = {});
    QVector<db::Alteracao> valoresDadosTecnicos() const;
    // The technical tab as the load left it, keyed as its save finds the row.
    void lembraDadosTecnicos(const db::Binds &chave, const QString &onde);
    void gravaMudadas(db::Connection &c, const LinhaCarregada &l, const QVector<db::Alteracao> &novos);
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
