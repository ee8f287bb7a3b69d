#pragma once

namespace rq::documentos {

// Registers what the documents area opens: the protocol register
// ("&Protocolo", mnuProtocolo, also the toolbar's "Protocolo"), the guide
// window ("&Tramitação de documentos", mnuTramitacao, and the
// consultation's call under "frmTramitacao_GuiadeRemessa" with a guide
// number) and the departments register (mnuTramitacaoDepartamento).
// Called by the main window.
void Registra();

} // namespace rq::documentos
