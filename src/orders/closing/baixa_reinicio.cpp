#include "orders/closing/baixa_reinicio.h"
#include "orders/closing/baixa_textos.h"

namespace rq::baixa {

Reinicio ReinicioDaBaixa(bool mapaPorLote)
{
    Reinicio r;
    // Tab 0: execution, meter, map and the lists; the reservoir and the
    // economies; the paving lines; tab 6's economies; the follow-up frame.
    r.vazias = {"TxtNome", "TxtData_OS_Emissao", "TxtNum_hidrometro", "MskVeiculoKm", "txtLacreHD",
                "MskLeitura_hidrometro", "TxtDuracao", "txtObservacao", "Txtquadrante_zona", "Msksub_quadrante_rota",
                "Msksetor", "Mskquadra", "Txtsub_quadra", "Msklote", "Txtsub_lote", "MskSequencia", "mskHoraInicio",
                "mskHoraTermino", "MskLeitura_hidrometroAnt", "mskCodLigacao_HidromMestre", "LstServicos_e_Materiais",
                "LstOS_Classif",
                "Mskreservatorio", "MskEconomia_domiciliar", "MskTipo_Domiciliar", "MskEconomia_Comercial",
                "MskTipo_Comercial", "MskEconomia_Industria", "MskTipo_Industria", "MskEconomia_Publica",
                "MskTipo_Publica", "MskEconomia_Outros", "MskTipo_Outros", "LstDimensoes",
                "MskEconomia_dom2", "MskEconomia_com2", "MskEconomia_ind2", "MskEconomia_pub2", "MskEconomia_out2",
                "msktipo_dom", "msktipo_com", "msktipo_ind", "msktipo_pub", "msktipo_out",
                "txtObservacao_OS", "lstTipo_RequerimentoOS"};
    r.desmarcadas = {"txtdiametro_hidr", "CmbVeiculo", "CmbDeferimento", "Cmbimpedimentos",
                     "ChkAlt_Economias", "ChkAlt_TipoCobranca", "ChkAlt_Servico", "ChkAlt_Convenio",
                     "Cmb_AltTipo_Cobranca", "CmbServico", "cmbRequerimento", "CmbSolicitante"};
    r.textos = {{"PnlValorTotal", "0,00"}, {"PnlSituacao", TextoSituacao({}, 1)}};
    // The master connection and the map position show only for an order
    // that has them.
    r.escondidas = {"mskCodLigacao_HidromMestre", "CmdAddHidrom_Mestre", "Label1_50", "LblMapaCad",
                    "Txtquadrante_zona", "Msksub_quadrante_rota", "MskSequencia"};
    if (mapaPorLote)
        r.escondidas << "Msksetor" << "Mskquadra" << "Txtsub_quadra" << "Msklote" << "Txtsub_lote";
    // Tab 6's items open with their boxes; the follow-up frame is the
    // clerk's again.
    r.desabilitadas = {"CmbDeferimento", "MskEconomia_dom2", "MskEconomia_com2", "MskEconomia_ind2",
                       "MskEconomia_pub2", "MskEconomia_out2", "msktipo_dom", "msktipo_com", "msktipo_ind",
                       "msktipo_pub", "msktipo_out", "Cmb_AltTipo_Cobranca", "CmbServico"};
    r.habilitadas = {"txtdiametro_hidr", "lstTipo_RequerimentoOS", "cmdAdicionarRequerimento",
                     "cmdExcluirRequerimento", "CmbSolicitante", "txtObservacao_OS"};
    return r;
}

} // namespace rq::baixa
