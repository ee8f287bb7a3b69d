#pragma once

namespace rq::requests {

// Registers what the request menu entries open: "mnupedidodeligacao" (the
// only active connection-request type) and "FrmPedidoLigacao_Tipo" (the
// chooser). Called by the main window.
void Registra();

// The one-type opener of the menu entry: the active connection-request
// type's switches into the window, then the window shown.
void AbrePedidoLigacaoUnico();

} // namespace rq::requests
