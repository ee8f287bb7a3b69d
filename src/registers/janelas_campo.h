#pragma once
// The field-resource registers in the window registry: the menu entries
// mnuMembros, mnuEquipe, mnuCadVeiculo and mnuimpedimento, and the seal
// register under its own name (FrmCad_LacreHd), with or without a
// proposed seal number.

namespace rq {

void registraJanelasCampo();

} // namespace rq
