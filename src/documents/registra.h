#pragma once

namespace rq::documentos {

// Registers what the documents area opens: the protocol register
// ("&Protocolo", mnuProtocolo, also the toolbar's "Protocolo"). Called by
// the main window.
void Registra();

} // namespace rq::documentos
