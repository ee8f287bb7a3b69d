#pragma once
// The customer additional-data pickers in the window registry, each opened
// with its values and the calling window it writes into:
// FrmcadusDadosAdicionais03 (vTelaReq), FrmcadusDadosAdicionais09 (the
// street code of the work order's service address) and
// Frmcadusuario_AdicMat (vTipo, vSysContas).

namespace rq {

void registraJanelasAdicionais();

} // namespace rq
