#pragma once
// Every box a script answers passes the watcher first, so the tests can see
// what the program holds while a clerk would be reading.

#include "common/caixa.h"

#include <functional>

namespace caixa {

void defineVigia(std::function<void(const Registro &)> vigia);

} // namespace caixa
