#pragma once

namespace rq::orders {

// Registers what the work-order entries open: "&Baixa" (mnubaixaOrdemServico),
// the closing button's electronic returns (FrmOS_Baixa_Eletronica), and the
// hand-off "FrmOS_Baixa" through which other windows open an order for
// closing by its number, the collector send "Gera_ArquivoOSColetor" the
// monitoring panel calls with itself as the caller, and the monitoring panel
// (mnumonitoramentoOS). Called by the main window.
void Registra();

} // namespace rq::orders
