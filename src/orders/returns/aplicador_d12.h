#pragma once
// The services a field agent reports on a work order through the web API
// (D12 lines: service, date, start, end and duration), priced from the
// service register into budget rows of the order's request. Only the web
// API brings them; the dispatcher calls this after the team, classification
// and services appliers, through the connection of its transaction.

#include "orders/closing/baixa_estado.h"
#include "orders/returns/linhas_retorno.h"

#include <QString>

namespace db {
class Connection;
}

namespace rq::retorno {

// Adds one Orcamento row (origin 0) per D12 line of the order e.vNumOS in
// the source; a service the register lacks, or one the order already has a
// closing row of, adds nothing. Reads the request and order rows the checks
// left in `e`. A line whose numbers or times are not readable fails
// (CampoNaoNumerico, naming the line), as the other appliers do.
void AtualizaD12_WebAPI(EstadoBaixa &e, db::Connection &c, const FonteLinhas &f);

} // namespace rq::retorno
