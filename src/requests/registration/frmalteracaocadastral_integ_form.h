#pragma once
// FrmAlteracaoCadastral_Integ_Form: the controls of the integrated
// registration change window and their layout, built the way a uic form
// is: setupUi creates every control under its spec name as a child of the
// window, lays the pages out, and sets each box's length and mask. No
// behaviour lives here; the window inherits the form, connects the controls
// and fills them.

#include <QList>
#include <QMap>

class QAbstractSpinBox;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QWidget;

namespace rq {

class FrmAlteracaoCadastral_Integ_Form {
public:
    // Builds the controls as children of `janela`.
    void setupUi(QWidget *janela);

    // Controls under their names.
    QTabWidget *tabela, *TabUsuarioProp, *tabelaAltCad;
    QPushButton *CmdDiversos, *CmdLocalizar, *CmdLocalizarUsuario, *CmdLimparTela, *CmdConsulta, *CmdListagem,
        *cmdCancelar, *CmdFinalizar;
    QLineEdit *Txtnum_Requerimento, *TxtSituacao, *TxtTempoExecucao, *TxtCod_Ligacao;
    QGroupBox *Frame_1;
    // Page 0 "Requerente ".
    QComboBox *CmbTipo_Alteracao, *CmbEnd_requerente, *CmbOSConfirmada;
    QLineEdit *TxtNome_requerente, *MskEnd_num_requerente, *Txtend_compl_requerente, *mskTelefone, *mskCelRequerente,
        *TxtDoc_RG, *MskDoc_CIC, *MskDoc_CNPJ, *txtEmailRequerente, *Txtdocumentos_apresentados, *txtArray_EndRequerente,
        *TxtObservacaoReq, *MskDataAgendamentoOS;
    QListWidget *lstEndRequerente_Personalizado;
    QPushButton *cmdCadastraLogradouro;
    // Page 1 "Alt. cad. I": the customer's and the owner's identity.
    QCheckBox *ChkAlt_Nome, *ChkAlt_Telefone, *ChkAlt_Telefone_Celular, *ChkAlt_Telefone_Comercial, *ChkAlt_Doc_RG,
        *ChkAlt_Doc_CIC, *ChkAlt_Doc_CNPJ, *ChkAlt_Email, *chkNomeMae, *chkNomePai;
    QLineEdit *TxtAlt_Nome, *MskTelefone_Alt, *MskTelefoneCelular_Alt, *MskTelefoneComercial_Alt, *TxtDoc_RG_Alt,
        *MskDoc_CIC_Alt, *MskDoc_CNPJ_alt, *txtEmail, *txtNomeMae, *txtNomePai;
    QCheckBox *ChkAlt_Nome_Proprietario, *ChkAlt_Telefone_prop, *ChkAlt_Telefone_Celular_prop,
        *ChkAlt_Telefone_Comercial_prop, *ChkAlt_Doc_RG_prop, *ChkAlt_Doc_CIC_prop, *ChkAlt_Doc_CNPJ_prop,
        *ChkAlt_Email_prop, *chkNomeMaeProp, *chkNomePaiProp;
    QLineEdit *TxtAlt_Nome_Proprietario, *MskTelefone_Alt_prop, *MskTelefoneCelular_Alt_prop,
        *MskTelefoneComercial_Alt_prop, *TxtDoc_RG_Alt_prop, *MskDoc_CIC_Alt_prop, *MskDoc_CNPJ_alt_prop,
        *txtEmail_prop, *txtNomeMaeProp, *txtNomePaiProp;
    // Page 2 "Alt. cad. II": property, meter and billing.
    QCheckBox *ChkAlt_EndImo, *ChkAlt_EndCorr, *ChkAlt_ObsConta, *ChkAlt_Economias, *ChkAlt_Vencimento,
        *ChkAlt_Hidrometro, *ChkAlt_Servico, *ChkAlt_TipoCobranca, *ChkAlt_ObsLeitura, *ChkAlt_Convenio,
        *ChkAlt_PrazoCorte, *ChkAlt_TipoEntregaConta, *ChkAlt_InscricaoCad, *ChkConsumoFixo, *ChkAlt_AreaConstruida,
        *ChkCobrarResiduo, *ChkAlt_Ligacao;
    QComboBox *CmbEnd_imo, *CmbEnd_corr, *CmbVencimento_Ref, *CmbServico, *Cmb_AltTipo_Cobranca, *CmbAlt_Convenio,
        *CmbTipoEntregaConta, *CmbAlt_InscricaoCad, *CmbCobrarResiduo, *CmbLigacao;
    QLineEdit *MskNum_imo, *TxtCompl_imo, *MskNum_Corr, *TxtCompl_Corr, *txtArray_EndCorresp, *TxtObs_Conta,
        *MskEconomia_dom, *msktipo_dom, *MskEconomia_Com, *msktipo_com, *MskEconomia_Ind, *msktipo_ind,
        *MskEconomia_Pub, *msktipo_pub, *MskEconomia_Out, *msktipo_out, *MskVencimento_Dia, *TxtHidrometro,
        *TxtDiametro_Hidr, *TxtObs_Leitura, *MskAlt_PrazoCorte, *TxtPrazoCorte, *txtConsumoFixo, *TxtAreaConstruida,
        *MskDataExpiracao;
    QListWidget *lstEndCorresp_Personalizado;
    QPushButton *cmdCadastraLogradouro_imo_0, *cmdCadastraLogradouro_corr_1, *cmdLocEndCorr, *cmdHelpVencimento_0,
        *CmdAlt_convenioADD, *CmdAltPrazoCorte, *CmdAlt_InscricaoCadADD, *CmdConsumoFixo;
    QLabel *Label_3, *Label_4, *Label_5, *Label_9, *Label_10, *Label_11, *Label_14, *Label_15, *Label_16, *Label_17,
        *lblTipoLigacao, *lblDataExpiracao, *lblDataAgendamentoOS;
    // Page 3 "Alt. cad. III": auxiliary services, direct debit, additional data.
    QCheckBox *ChkAlt_ServicoAux, *ChkAlt_DCO;
    QListWidget *lstservico_aux;
    QRadioButton *ChkCad_DCO, *ChkCancela_DCO;
    QLabel *lblBa, *lblCc, *lblMotivo;
    QComboBox *cmbBanco_Agencia, *cmbMotivoCancelamentoDCO;
    QLineEdit *txtContaCorrente, *txtDvContaCorrente;
    QTableWidget *gradeDadosAdicionais;
    QLineEdit *Text1;
    QComboBox *Combo2;
    QPlainTextEdit *txtMemorando;
    // Page 4 "Recadastr.".
    QTableWidget *gridRecad;
    QPushButton *cmdGerarDadosRecad;
    QComboBox *cmbRecad;
    // Page 5 "Loc.serviço": service address and the request's header.
    QCheckBox *ChkMapaCadastral;
    QLineEdit *Txtquadrante_zona, *Msksub_quadrante_rota, *Msksetor, *Mskquadra, *Txtsub_quadra, *Msklote,
        *Txtsub_lote, *MskUnidade, *MskSequencia, *Txtobservacao, *Mskend_num_servico, *Txtend_compl_servico;
    QComboBox *Cmbend_servico, *CmbDeferimento;
    QPushButton *cmdCadastraLogradouro_servico;
    QLineEdit *MskNum_Protocolo, *MskData_Requerimento, *Mskdeferimento_data;
    // Page 6 "Orçamento".
    QListWidget *LstServicos_e_Materiais;
    QPushButton *CmdAdicionar_Orcamento, *CmdRemover_orcamento;
    QLineEdit *TxtValor, *Txtdesconto, *TxtValor_a_pagar;
    // Page 7 "Pagto".
    QComboBox *CmbTipo_Cobranca;
    QLineEdit *MskDt_venc, *TxtValorEntrada, *TxtParcelas, *TxtVr_parcelas, *TxtObsConta;
    QPushButton *cmdPercentualEntrada;
    QAbstractSpinBox *SpbParcelas;
    // Page 8 "Arq.".
    QLabel *Image1;
    QListWidget *ListImg_0, *ListImg_1;
    QLineEdit *TxtCamDoc, *TxtCamImg, *Txt_nomeImg, *TxtNomeDoc;
    QPushButton *CmdBuscarImg, *CmdBuscarArq, *cmd_add_0, *cmd_add_1, *cmdAddRemoveIMG, *cmdAddRemoveDOC;
    QCheckBox *chkImg, *chk_doc;

protected:
    // The controls a permission code makes available.
    QMap<int, QList<QWidget *>> controlesItem_;
    // The property page's grid and the agreement item's row in it (the
    // inscription item takes that row when agreements are off).
    QGridLayout *gradeImovel_ = nullptr;
    int linhaConvenio_ = 0;

private:
    QWidget *janela_ = nullptr;
    void montaRequerente(QWidget *p);
    void montaIdentidade(QWidget *p);
    void montaImovel(QWidget *p);
    void montaServicos(QWidget *p);
    void montaRecad(QWidget *p);
    void montaLocal(QWidget *p);
    void montaOrcamento(QWidget *p);
    void montaPagamento(QWidget *p);
    void montaArquivos(QWidget *p);
    void montaBotoes(QWidget *faixa);
    void montaPermissoes();
    void limitaPelasColunas();
};

} // namespace rq
