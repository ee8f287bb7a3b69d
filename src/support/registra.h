#pragma once

namespace rq::suporte {

// Registers the support windows: "MnuRotinasDeSuporte" (the support menu)
// and "FrmSuporteTecnico" (the launcher). Called by the main window.
void Registra();

} // namespace rq::suporte
