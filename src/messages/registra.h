#pragma once

namespace rq::mensagens {

// Registers the message queue window under its menu entry
// (mnuEnviarSmsEmail). Called by the main window.
void Registra();

} // namespace rq::mensagens
