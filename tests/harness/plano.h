#pragma once
// A statement's plan as the backend gives it, one node a line. By default
// on PostgreSQL with sequential scans priced out, since the server would
// rather read a test's small tables whole: whether an index can serve the
// statement is what a caller asks. `Livre`: the server's own choice, for a
// caller that asks whether it reads a table whole.

#include "platform/db/banco.h"

#include <QStringList>

namespace rqtest {

enum class LeituraInteira { Evitada, Livre };

inline QString planoDe(db::Connection &c, const QString &sql, const db::Binds &binds = {},
                       LeituraInteira inteira = LeituraInteira::Evitada)
{
    const bool lite = c.backend() == db::Backend::SQLite;
    const bool evita = !lite && inteira == LeituraInteira::Evitada;
    if (evita)
        c.exec("SET enable_seqscan = off");
    QStringList plano;
    for (const db::Row &r : c.query((lite ? "EXPLAIN QUERY PLAN " : "EXPLAIN ") + sql, binds))
        plano << r.textAt(lite ? 3 : 0);
    if (evita)
        c.exec("RESET enable_seqscan");
    return plano.join('\n');
}

} // namespace rqtest
