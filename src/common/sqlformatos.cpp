/*
 * Leaves the padding to the dialect passed in, so each backend supplies its own SQL for it.
 */
#include "common/sqlformatos.h"

namespace rq {

QString ZerosSQL(const db::Dialect &d, const QString &numero, int largura)
{
    return d.zeroPad(numero, largura);
}

} // namespace rq
