#pragma once
// With RQ_BENCH_PLANO set, the plan the backend chooses for a statement, on
// stderr (EXPLAIN QUERY PLAN on SQLite, EXPLAIN on PostgreSQL): the line
// that shows whether a path stays on its index.

#include "platform/db/banco.h"

#include <QSet>
#include <QString>
#include <cstdio>

// Once per name: a benchmark's function runs more than once.
inline void imprimePlanoBench(db::Connection &c, const char *nome, const QString &sql, const db::Binds &binds)
{
    static QSet<QString> vistos;
    if (!qEnvironmentVariableIsSet("RQ_BENCH_PLANO") || vistos.contains(nome))
        return;
    vistos.insert(nome);
    const bool sqlite = c.dialect().isSQLite();
    fprintf(stderr, "plano %s:\n", nome);
    for (const db::Row &r : c.query((sqlite ? "EXPLAIN QUERY PLAN " : "EXPLAIN ") + sql, binds))
        fprintf(stderr, "  %s\n", qPrintable(r.textAt(sqlite ? 3 : 0)));
}
