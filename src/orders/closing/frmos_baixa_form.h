#pragma once
// The closing window's controls and their layout, apart from what the
// window does with them (uic's "multiple inheritance" form): FrmOS_Baixa
// inherits this class, so every control is a member of the window under
// the name the other windows and the tests use. monta() builds every tab,
// layout and control, captions, sizes and the boxes' limits; the window
// connects them to its slots afterwards.

#include <QLabel>
#include <QList>
#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;

namespace rq {

// Twips of the old layout to pixels.
inline int bxPx(int twips) { return twips / 15; }

// A label whose double click runs an action (Label7 shows "&Manual").
class BxRotulo : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> aoDuploClique;

protected:
    void mouseDoubleClickEvent(QMouseEvent *ev) override;
};

class FrmOS_Baixa_Form {
public:
    // Builds the window's controls into `janela` (the window itself).
    void monta(QWidget *janela);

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

    // Tab 13: the meter panel
    QLabel *Label17_4;
    QComboBox *cmbNF, *cmbModeloHD, *cmbTipoInstalacao, *cmbSituacaoHD;
    QLineEdit *txtFabricante, *txtVazao, *txtDiametro, *mskDigitos;

    // Tab 11: the additional fields grid and its cell editors
    QTableWidget *MSFlexGrade = nullptr;
    QLineEdit *Text1;
    QComboBox *Combo2;
    QPlainTextEdit *txtMemorando;

    // Tab 12: the collector tab's batches, counters and reception
    BxRotulo *Label7 = nullptr; // "Importação de O.S eletrônica"; a double click shows cmdManual_0
    QLineEdit *txt_osExe = nullptr, *txt_osCanc = nullptr, *Txt_OsEmExec = nullptr, *txt_osNaoExe = nullptr;
    QWidget *Frame_4 = nullptr; // the batch chooser of a team with several open batches
    QComboBox *cmbLoteEquipe = nullptr;
    QPushButton *cmdManual_0 = nullptr, *cmdManual_2 = nullptr, *cmdManual_3 = nullptr;

protected:
    // Number boxes checked against their columns before a closing is written.
    QList<QLineEdit *> caixasNumericas_;

private:
    QWidget *montaAba0();
    void montaAbasSatelites();
    void montaAbasCadastro();
    void montaAba12();
    void montaColetor(QWidget *aba);
    void montaEntrada(QWidget *janela);
    void montaHidrometro();
    void montaDadosTecnicos();
    void montaDadosAdicionais();
    void encheListasFixas();
    void limitaCaixas();
};

} // namespace rq
