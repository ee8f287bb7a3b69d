#pragma once

namespace rq::consulta {

// Registers the request consultation: the menu entry (mnuConsulta) and the
// hand-over of a number by other windows ("FrmRequerimentoConsulta").
// Called by the main window.
void Registra();

} // namespace rq::consulta
