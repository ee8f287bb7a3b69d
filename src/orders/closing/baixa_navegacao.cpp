/*
 * Answers from box names alone where the focus goes, keeping no state and touching no widget.
 * ProximoDoEnter first settles the boxes whose successor depends on what is hidden or enabled,
 * then looks the others up in a fixed table. FocoDaAba maps a tab's index to its candidate boxes.
 */
#include "orders/closing/baixa_navegacao.h"

#include <utility>

namespace rq::baixa {

QString ProximoDoEnter(const QString &de, const std::function<bool(const QString &)> &oculto, bool impedimentos)
{
    // Only the first box is tested. The one taken in its place is returned without asking whether
    // it is hidden too.
    const auto ouSenao = [&oculto](const char *caixa, const char *outra) {
        return QString(oculto(caixa) ? outra : caixa);
    };
    // With the reason list enabled the path is Cmbimpedimentos and then, by the table,
    // LstOS_Classif. Without it the path goes straight to LstOS_Classif.
    const QString depoisMapa = impedimentos ? "Cmbimpedimentos" : "LstOS_Classif";
    if (de == "txtLacreHD")
        return ouSenao("Mskreservatorio", "TxtDuracao");
    if (de == "LstOS_Classif")
        return ouSenao("MskEconomia_domiciliar", "CmdAtualizar");
    // Txtquadrante_zona answers for the three map boxes: when it is hidden all of them are skipped
    // together.
    if (de == "CmbDeferimento")
        return oculto("Txtquadrante_zona") ? depoisMapa : QString("Txtquadrante_zona");
    if (de == "MskSequencia")
        return depoisMapa;
    // Each box and the one Enter moves to.
    static const std::pair<const char *, const char *> cadeia[] = {
        {"MskData_OS_Executado", "mskHoraInicio"},
        {"mskHoraInicio", "MskData_OS_Termino"},
        {"MskData_OS_Termino", "mskHoraTermino"},
        {"mskHoraTermino", "LstEquipeExec"},
        {"LstEquipeExec", "TxtNum_hidrometro"},
        {"Mskreservatorio", "TxtDuracao"},
        {"TxtDuracao", "CmbVeiculo"},
        {"CmbVeiculo", "MskVeiculoKm"},
        {"MskVeiculoKm", "txtObservacao"},
        {"txtObservacao", "CmbDeferimento"},
        {"Cmbimpedimentos", "LstOS_Classif"},
        {"Txtquadrante_zona", "Msksub_quadrante_rota"},
        {"Msksub_quadrante_rota", "MskSequencia"},
        {"MskEconomia_domiciliar", "MskTipo_Domiciliar"},
        {"MskTipo_Domiciliar", "MskEconomia_Comercial"},
        {"MskEconomia_Comercial", "MskTipo_Comercial"},
        {"MskTipo_Comercial", "MskEconomia_Industria"},
        {"MskEconomia_Industria", "MskTipo_Industria"},
        {"MskTipo_Industria", "MskEconomia_Publica"},
        {"MskEconomia_Publica", "MskTipo_Publica"},
        {"MskTipo_Publica", "MskEconomia_Outros"},
        {"MskEconomia_Outros", "MskTipo_Outros"},
        {"MskTipo_Outros", "CmdAtualizar"},
    };
    // A box with no row here, such as TxtNum_hidrometro, falls through to the empty answer and
    // Enter stays.
    for (const auto &[daqui, para] : cadeia)
        if (de == daqui)
            return para;
    return {};
}

QStringList FocoDaAba(int aba)
{
    switch (aba) {
    case 2: return {"CmbHidrLacrado"};
    case 3: return {"TxtVLc_LeituraInicial"};
    case 4: return {"CmbLocal"};
    case 5: return {"CmbLado_Rede_Agua"};
    case 6: return {"MskEconomia_dom2", "Cmb_AltTipo_Cobranca", "CmbServico"};
    case 7: return {"TxtQminimoInic"};
    case 8: return {"TxtCapacidadeReserv"};
    case 9: return {"CmbPasseio"};
    default: return {};
    }
}

} // namespace rq::baixa
