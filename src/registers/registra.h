#pragma once

namespace rq::registers {

// Registers what the register menu entries open (mnucadmunicipio,
// mnucadlocalidade, mnucadbairro, mnucontrole) and the listing windows the registers
// print through (FrmImpBairro, FrmImpLogradouro). Called by the main window.
void Registra();

} // namespace rq::registers
