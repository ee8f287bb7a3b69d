#pragma once

namespace rq::financeiro {

// Registers what the write-off entries open: "&Lançamento"
// (mnulancamentoConta) and "&Atualização" (mnuatualizacaoConta). Called by
// the main window.
void Registra();

} // namespace rq::financeiro
