/*
 * Turns the stored settings into plain values the window can apply, and its choices back into
 * settings, without touching a widget. VistaDaAbertura reads the codes that EscolhasDaVista
 * writes, so both must use the same texts. The functions work from their arguments alone and keep
 * no state between calls.
 */
#include "orders/closing/baixa_abertura.h"

#include "common/utf8.h"

namespace rq::baixa {

VistaModo VistaDoModo(ModoBusca m)
{
    switch (m) {
    case ModoBusca::PorOS: return {u("Número OS:"), "000000.0000-0;_", true};
    case ModoBusca::PorReq: return {u("Requerimento:"), "000000.000000-0;_", false};
    // Leaves the switch for the return below, whose nullopt keeps the seal button as it was.
    case ModoBusca::PorOSAntiga: break;
    }
    return {u("Número OS:"), {}, std::nullopt};
}

VistaAbertura VistaDaAbertura(const Abertura &a, const JanelaAbertura &j)
{
    VistaAbertura v;
    v.alteraNatureza = a.controle14 == "S";
    if (a.osBaixa1 == "OS")
        v.modos = {ModoBusca::PorOS};
    else if (a.osBaixa1 == "REQ")
        v.modos = {ModoBusca::PorReq};
    else if (a.osBaixa1 == "OSA")
        v.modos = {ModoBusca::PorOSAntiga};
    else
        v.modos = {ModoBusca::PorOS, ModoBusca::PorOSAntiga};
    v.porEquipe = a.osBaixa2 == "S";
    v.manterEquipe = a.osBaixa3 == "S";
    v.osRelacionada = a.osBaixa4 == "S";
    v.retornosEletronicos = a.controle138 == "SIM-OS" || a.controle138 == "SIM-TODOS";
    // With 138 at "SIM-OS" and 167 empty the box is checked; 167 at "SIM" or no electronic returns
    // leaves it unchecked.
    v.envioCaboMarcado = v.retornosEletronicos && a.controle167 != "SIM";
    v.envioCaboVisivel = a.webApi3 != "WEB";
    v.manterDatas = MantemDatas(a.controle26);
    v.mapaPorLote = j.tipoRotaLeit == "2";
    v.dicaZona = v.mapaPorLote ? u("Quadrante") : u("Zona");
    v.dicaRota = v.mapaPorLote ? u("Sub-Quadrante") : u("Roteiro");
    if (v.mapaPorLote)
        v.dicaSequencia = u("Unidade");
    v.reqRemoto = j.usaReqRemoto;
    v.convenios = j.paramControle007;
    v.osAntiga = a.existeNumOSConversao;
    if (j.operadorCAB)
        v.sufixoTitulo = " (CAB)";
    return v;
}

EscolhasBaixa EscolhasDaVista(std::optional<ModoBusca> modo, bool porEquipe, bool manterEquipe, bool osRelacionada)
{
    // No mode gives an empty text, which the next VistaDaAbertura treats as unknown: PorOS, then
    // PorOSAntiga.
    const QString m = !modo                           ? QString()
                      : *modo == ModoBusca::PorOS  ? QString("OS")
                      : *modo == ModoBusca::PorReq ? QString("REQ")
                                                   : QString("OSA");
    const auto sn = [](bool b) { return QString(b ? "S" : "N"); };
    return {m, sn(porEquipe), sn(manterEquipe), sn(osRelacionada)};
}

std::optional<ModoBusca> ModoDasOpcoes(bool porOS, bool porReq, bool porOSAntiga)
{
    // Tested in order, so the first true option wins.
    if (porOS)
        return ModoBusca::PorOS;
    if (porReq)
        return ModoBusca::PorReq;
    if (porOSAntiga)
        return ModoBusca::PorOSAntiga;
    return std::nullopt;
}

} // namespace rq::baixa
