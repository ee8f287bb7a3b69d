#pragma once
// The price of a request type from its pre-budget lines, without a request
// at hand: the web catalogue prices a type for one connection type, the
// remote export prices it over the lines of every connection type.
// Services and materials first, then the fees, whose percentages apply to
// the services (water) and materials (sewer) totals of the first pass.

#include "platform/db/banco.h"
#include "platform/db/dinheiro.h"

namespace rq::web {

struct TotaisOrcamento {
    db::Dinheiro servicos, materiais, taxas;
    db::Dinheiro total() const { return servicos + materiais + taxas; }
};

// The catalogue's rule: a line counts only with a unit price above 0; an
// hour service's quantity is hours.minutes.
TotaisOrcamento Atualiza_Orcamento(db::Connection &req, qint32 tipo, qint32 tipoLigacao);

// The remote export's variant of the same rule: every connection type's
// lines, a service or material valued whatever its unit price (an hour
// service still by hours and minutes), a fee's fixed part whenever it is not 0.
db::Dinheiro CalculaValorReqRemoto(db::Connection &req, qint32 tipo);

} // namespace rq::web
