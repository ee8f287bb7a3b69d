#pragma once
// What the closing window shows when it opens, decided from the settings
// it read (baixa::Abertura); the window only applies it.

#include "orders/closing/baixa_carga.h"

#include <QVector>
#include <optional>

namespace rq::baixa {

enum class ModoBusca { PorOS, PorReq, PorOSAntiga };

// The search box of a mode: its label, its mask ("": a free text, an old
// number) and the seal button (shown or hidden; none: left as it is).
struct VistaModo {
    QString rotulo, mascara;
    std::optional<bool> lacre;
};
VistaModo VistaDoModo(ModoBusca m);

struct VistaAbertura {
    bool alteraNatureza = false; // R "CONTROLE" 14: the nature-change button
    // The search modes chosen in turn: an unknown one ends with the
    // old-number search, as the first opening always did.
    QVector<ModoBusca> modos;
    bool porEquipe = false, manterEquipe = false, osRelacionada = false;
    // Electronic returns offered (R "CONTROLE" 138): their tab and progress
    // bar; the cable box checked unless 167 is "SIM"; shown unless web only.
    bool retornosEletronicos = false, envioCaboMarcado = false, envioCaboVisivel = true;
    bool manterDatas = false;
    // The map boxes by the kind of reading route: sector, block and lot only
    // for kind "2", whose zone and route are a quadrant and its part; the
    // sequence box's tip ("": left as it is).
    bool mapaPorLote = false;
    QString dicaZona, dicaRota, dicaSequencia;
    // The remote run's buttons, the agreement item of tab 6, the old-number
    // search; the title's suffix for an operator of the call centre.
    bool reqRemoto = false, convenios = false, osAntiga = false;
    QString sufixoTitulo;
};

// What the window knows when it opens besides the settings `a` holds.
struct JanelaAbertura {
    QString tipoRotaLeit;
    bool usaReqRemoto = false, paramControle007 = false, operadorCAB = false;
};

VistaAbertura VistaDaAbertura(const Abertura &a, const JanelaAbertura &j = {});
// The choices the window leaves, as the next opening reads them back
// (no search mode chosen: "").
EscolhasBaixa EscolhasDaVista(std::optional<ModoBusca> modo, bool porEquipe, bool manterEquipe, bool osRelacionada);
// The mode of the option ticked, in the options' order (none ticked: none).
std::optional<ModoBusca> ModoDasOpcoes(bool porOS, bool porReq, bool porOSAntiga);

} // namespace rq::baixa
