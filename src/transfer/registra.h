#pragma once

namespace rq::transf {

// Registers what the transfer entries open: "Enviar &Dados"
// (mnuDadosParaContaseConsumo). Called by the main window.
void Registra();

} // namespace rq::transf
