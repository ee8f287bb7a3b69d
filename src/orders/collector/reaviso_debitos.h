#pragma once
// Debt notices in the outgoing collector file (slot A17/A18): for each order
// of the send, the customer's open bills chosen by the panel's options become
// a carried-over bill (ContaArraste) with one guide row per bill and the
// notice fee on the next bill; the notice goes into the file as one A17 line
// and one A18 line per bill. Cut orders also carry the debts that motivate
// the cut as A18 lines. Everything is written through the send's connection,
// inside the send's one transaction: a send that fails keeps nothing.

#include "orders/collector/registros_coletor.h"

namespace rq::coletor {

// The writer of the debts slot.
void Gera_ReavisoDebitos(ContextoArquivo &ctx);

// The debt records of the cut orders of the send (each order's own flag).
void DebitosOrdensCorte(ContextoArquivo &ctx, int &numeroA18);

// Takes back the notices, guides and fees of the send of batch (numArq,
// dataProcArq) inside the failed-transmission undo's transaction.
void DesfazReavisosEnvio(db::Connection &c, int tipo, int numArq, const QString &dataProcArq);

// Puts the writer in its slot and its undo in the failed-transmission undo.
void RegistraEscritoresReaviso();

} // namespace rq::coletor
