#pragma once
// Cancelling from the monitoring panel, free of widgets: one marked row at a
// time, the request as a whole through the common cancellation when it has
// at most one work order, otherwise the row's own work order. A work order
// is cancelled in one transaction on the connection given (its update, the
// request's note and the audit row commit together), keyed by number and
// year. The result is the row's line of the summary the panel shows.

#include "platform/db/banco.h"

#include <QString>

namespace rq::painel {

// A marked row as the clerk confirmed it: column 11 ("nnnnnn.mmyyyy") and
// column 5 ("nnnnnn.yyyy-d", empty without a work order).
struct LinhaCancelamento {
    QString requerimento;
    QString ordem;
};

// Cancels the row with the reason (trimmed, upper case); database failures
// are thrown (work already committed stays). Cancela_Requerimento may ask
// about open instalments; the row counts only when the request is cancelled.
// An order found closed or cancelled (it or the request's only one) is left
// as it is, its line saying what it is now; `mudou` tells the caller, who
// counts them.
QString CancelaLinhaPainel(db::Connection &c, const LinhaCancelamento &linha, const QString &motivo,
                           bool *mudou = nullptr);

} // namespace rq::painel
