#pragma once
// What the accounts steps of 5.0.01 on add to the shared step shorthands:
// a step whose probe is asked after its status text.

#include "schema/upgrade/etapas_contas_40_apoio.h"

namespace upgrade::contas50 {

// A step of the function shape whose probe (true: the work is there) is
// asked after the status text is shown.
Etapa etapaSondada(const Passo &p, contas40::Montador corpo, std::function<bool(Contexto &)> sondaDepois);

} // namespace upgrade::contas50
