#include "orders/closing/baixa_abertura.h"

namespace rq::baixa {

VistaAbertura VistaDaAbertura(const Abertura &a)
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
    v.envioCaboMarcado = v.retornosEletronicos && a.controle167 != "SIM";
    v.envioCaboVisivel = a.webApi3 != "WEB";
    v.manterDatas = MantemDatas(a.controle26);
    return v;
}

} // namespace rq::baixa
