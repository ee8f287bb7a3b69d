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
};

VistaAbertura VistaDaAbertura(const Abertura &a);
// The choices the window leaves, as the next opening reads them back
// (no search mode chosen: "").
EscolhasBaixa EscolhasDaVista(std::optional<ModoBusca> modo, bool porEquipe, bool manterEquipe, bool osRelacionada);

} // namespace rq::baixa
