#pragma once
// A new inspection for a request whose inspection was not carried out,
// issued from the panel, free of widgets. One transaction on the requests
// connection: the counter held and drawn as the liberation draws it (taken
// numbers skipped), the subject's open work orders and the request read
// under that hold, the update step of the liberation, the audit row of the
// inspection issued and the counter written, then the commit.

#include "orders/panel/liberacao_os.h"
#include "platform/db/banco.h"

#include <QDateTime>
#include <QString>

namespace rq::painel {

enum class FimVistoria {
    Emitida,     // a new inspection work order was created
    Recusada,    // the subject still has a work order open, issued or executed
    NadaEmitido, // request not due, in another state, with an open bill...
    SemContador, // UltNum_OrdemServico has no row (a failure)
    SemFechamento, // no closed month: no year to number in (a failure)
    Falha,       // the update step refused (rolled back)
};

// The subject of an inspection nature ("VISTORIA nn/tt: subject").
QString AssuntoVistoria(const QString &natureza);

// Issues the next inspection of request `num`/`ref` (see the header).
// `municipios` (not empty): only a request on a street of those
// municipalities. Database failures are thrown after the rollback.
FimVistoria NovaVistoria(db::Connection &c, ContextoLiberacao &ctx, qint32 num, const QString &ref,
                         const QString &assunto, const QDateTime &agora, const QString &municipios);

} // namespace rq::painel
