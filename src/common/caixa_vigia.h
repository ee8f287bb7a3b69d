#pragma once
// Every box a script answers passes the watcher first, so the tests can see
// what the program holds while a clerk would be reading.

#include "common/caixa.h"

#include <functional>

namespace caixa {

void defineVigia(std::function<void(const Registro &)> vigia);

// Asked when a script has no answer left for a box: 0 keeps the box's
// default, anything else is the answer given instead.
void defineSemRoteiro(std::function<int(const Registro &)> semRoteiro);

} // namespace caixa
