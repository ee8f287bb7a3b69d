#pragma once
// Questions put to the database server itself: is another workstation
// connected (the rest lives below the areas, which ask it too).

#include "common/bancos_servidor.h"

namespace rq {

// Another workstation is connected to one of the official databases. A
// failure to ask says yes: during a closing it keeps the workstation out.
bool Verifica_OutrasConexoes();

} // namespace rq
