#pragma once

namespace rq::suporte {

// Registers the support windows: "MnuRotinasDeSuporte" (the support menu),
// "FrmSuporteTecnico" (the launcher) and "FrmSuporteTecnico11" (request-state
// repair, which no menu opens). Called by the main window.
void Registra();

} // namespace rq::suporte
