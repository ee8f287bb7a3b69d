#include "common/sqlformatos.h"

namespace rq {

QString ZerosSQL(const db::Dialect &d, const QString &numero, int largura)
{
    // SQLite's printf pads and keeps a wider number whole, in one call.
    if (d.isSQLite())
        return "printf('%0" + QString::number(largura) + "d', " + numero + ")";
    const QString limite = "1" + QString(largura, '0');
    return QString("CASE WHEN %1 < %2 THEN SUBSTR(%3, 2) ELSE %4 END")
        .arg(numero, limite, d.castText(limite + " + " + numero), d.castText(numero));
}

} // namespace rq
