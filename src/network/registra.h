#pragma once

namespace rq::network {

// Registers the GIS windows for the other areas (called by the main window):
//  - the printed forms' map image (common/pontes_os.h);
//  - "FrmExibePelvora" {opener, status, connection, left, top, shown "1"/"0"};
//    "FrmExibePelvora.exibirLigacaoPelvora_Req" {request number text, street,
//    house number, mode}; "FrmExibePelvora.atualizarPosicaoReq" {number,
//    reference}; "FrmExibePelvora.recompose"; "FrmExibePelvora.fecharJanela";
//  - "FrmMapaPelvora" {opener's width in twips, opener, number, reference,
//    work order, its year, service text}; "FrmMapaPelvora.fecharTelaMapa";
//  - the manoeuvre register "mnuCadManobra", and "FrmCadManobra.vvCodManobra"
//    {number}: shows that manoeuvre in the register; "FrmCadManobra_localizar",
//    the manoeuvre search the register's "Localizar" opens.
void Registra();

} // namespace rq::network
