/*
 * Supplies five fixed groups of control names and does nothing with them itself. Each group is a
 * static local, built on the first call and then shared, so the returned reference stays valid and
 * callers cannot alter it. Capitals and underscores vary from name to name, so an entry should be
 * copied exactly and not retyped by pattern.
 */
#include "requests/registration/altcad_limpeza.h"

namespace rq::altcadinteg {

const NomesCaixas &LiberadasNaLimpeza()
{
    static const NomesCaixas n{"MskDt_venc",   "CmdAdicionar_Orcamento", "CmdRemover_orcamento", "LstServicos_e_Materiais",
                               "CmbTipo_Cobranca", "Txtdesconto",        "TxtParcelas",          "SpbParcelas",
                               "CmbTipo_Alteracao", "CmbOSConfirmada",   "cmdCancelar"};
    return n;
}

const NomesCaixas &CaixasDoRequerente()
{
    // These differ from the names in CaixasDosItens by small endings: "TxtDoc_RG" is here,
    // "TxtDoc_RG_Alt" there.
    static const NomesCaixas n{"TxtCod_Ligacao", "TxtSituacao", "TxtNome_requerente", "MskEnd_num_requerente",
                               "Txtend_compl_requerente", "mskTelefone", "mskCelRequerente", "TxtDoc_RG", "MskDoc_CIC",
                               "MskDoc_CNPJ", "txtEmailRequerente", "Txtdocumentos_apresentados",
                               "txtArray_EndRequerente"};
    return n;
}

const NomesCaixas &CaixasDosItens()
{
    // Two parallel sets open the list, the second marked by "prop" or "Prop": "txtNomeMae" pairs
    // with "txtNomeMaeProp". The MskEconomia and msktipo names also come in five pairs, as many as
    // the groups LeEconomias returns.
    static const NomesCaixas n{
        "TxtAlt_Nome", "MskTelefone_Alt", "MskTelefoneCelular_Alt", "MskTelefoneComercial_Alt", "TxtDoc_RG_Alt",
        "MskDoc_CIC_Alt", "MskDoc_CNPJ_alt", "txtEmail", "txtNomeMae", "txtNomePai", "TxtAlt_Nome_Proprietario",
        "MskTelefone_Alt_prop", "MskTelefoneCelular_Alt_prop", "MskTelefoneComercial_Alt_prop", "TxtDoc_RG_Alt_prop",
        "MskDoc_CIC_Alt_prop", "MskDoc_CNPJ_alt_prop", "txtEmail_prop", "txtNomeMaeProp", "txtNomePaiProp",
        "MskNum_imo", "TxtCompl_imo", "MskNum_Corr", "TxtCompl_Corr", "txtArray_EndCorresp", "TxtObs_Conta",
        "MskEconomia_dom", "msktipo_dom", "MskEconomia_Com", "msktipo_com", "MskEconomia_Ind", "msktipo_ind",
        "MskEconomia_Pub", "msktipo_pub", "MskEconomia_Out", "msktipo_out", "MskVencimento_Dia", "TxtHidrometro",
        "TxtDiametro_Hidr", "TxtObs_Leitura", "MskAlt_PrazoCorte", "TxtAreaConstruida", "txtContaCorrente",
        "txtDvContaCorrente"};
    return n;
}

const NomesCaixas &ListasDosItens()
{
    // None of these names is repeated in CaixasDosItens, so covering the items takes both lists.
    static const NomesCaixas n{"CmbEnd_imo",           "CmbEnd_corr",         "CmbVencimento_Ref", "CmbServico",
                               "Cmb_AltTipo_Cobranca", "CmbTipoEntregaConta", "cmbBanco_Agencia",
                               "cmbMotivoCancelamentoDCO"};
    return n;
}

const NomesCaixas &CaixasDoCabecalho()
{
    // "TxtObsConta" here and "TxtObs_Conta" in CaixasDosItens are different names, one underscore
    // apart; likewise "Txtobservacao" and "TxtObservacaoReq" are separate entries.
    static const NomesCaixas n{"Txtquadrante_zona", "Msksub_quadrante_rota", "Msksetor", "Mskquadra", "Txtsub_quadra",
                               "Msklote", "Txtsub_lote", "MskUnidade", "MskSequencia", "Txtobservacao",
                               "Mskend_num_servico", "Txtend_compl_servico", "MskNum_Protocolo", "TxtObservacaoReq",
                               "TxtObsConta", "MskDataAgendamentoOS"};
    return n;
}

} // namespace rq::altcadinteg
