#pragma once
// What the closing window shows when it opens, decided from the settings
// it read (baixa::Abertura); the window only applies it.

#include "orders/closing/baixa_carga.h"

#include <QVector>

namespace rq::baixa {

enum class ModoBusca { PorOS, PorReq, PorOSAntiga };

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

} // namespace rq::baixa
