#pragma once

namespace rq::transf {

// Registers what the transfer entries open: "Enviar &Dados"
// (mnuDadosParaContaseConsumo), and the one-request transfer the request
// windows hand over ("frmDadosParaContaseConsumoTransf": origin, number,
// reference). Called by the main window.
void Registra();

} // namespace rq::transf
