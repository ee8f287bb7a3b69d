#pragma once
// The appliers of a returned order's record lines: team (D15), follow-up
// request types (D90), classifications (D30), services and materials (D50)
// and the meter calibration test (D61). Each is one routine over the
// closing window's model and a line source (the return file or one web-API
// fetch); the web variant's differences are options of the source. They
// write through `c`, the connection of the dispatcher's transaction, and
// leave failures to the dispatcher, which rolls the whole return back.

#include "orders/closing/baixa_entrada.h"
#include "orders/closing/baixa_estado.h"
#include "orders/returns/linhas_retorno.h"

namespace db {
class Connection;
}

namespace rq::retorno {

// Replaces the order's team rows with the returned ones and marks the order
// "M" (team member by member). A repeated line is kept once; on the web a
// line naming a team and executing member already written updates that row.
void AtualizaD15(EstadoBaixa &e, db::Connection &c, const FonteLinhas &f);

// Adds the follow-up request types the agent asked for, once each; true when
// the order has any D90 line.
bool AtualizaD90(EstadoBaixa &e, db::Connection &c, const FonteLinhas &f);

// Leaves the order with exactly the returned classifications.
void AtualizaD30(EstadoBaixa &e, db::Connection &c, const FonteLinhas &f);

// Prices the returned services and materials and stores them as the order's
// budget rows of origin 0 (deleted first when the order has any D50 line).
// Returns the services list as the window shows it.
baixa::ListaServicos AtualizaD50(EstadoBaixa &e, db::Connection &c, const FonteLinhas &f);

// Writes the calibration values of every D61 line into the existing
// OS_Adicional06 row of its order.
void AtualizaD61(db::Connection &c, const FonteLinhas &f);

} // namespace rq::retorno
