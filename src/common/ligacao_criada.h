#pragma once
// After a work-order closing has transferred its request: the connection
// the transfer created is told to the clerk, and the request's temporary or
// provisional connection rows are linked to it.

#include "platform/db/banco.h"

#include <QString>

namespace rq {

// Nothing when no connection was created (estado().vCod_LigacaoCriado
// empty); otherwise the box "O código da ligação é ...", the request's
// active DadosAdicionaisUsuario17 rows get the code (audit 513, in one
// transaction on `c`), and the created code is forgotten.
void InformaLigacaoCriada(db::Connection &c, qint32 numRequerimento, const QString &dataRef);

} // namespace rq
