#pragma once

namespace rq::financeiro {

// Registers what the write-off entries open: "&Lançamento"
// (mnulancamentoConta). Called by the main window.
void Registra();

} // namespace rq::financeiro
