#pragma once
// With RQ_BENCH_PLANO set, the plan the backend chooses for a statement, on
// stderr (EXPLAIN QUERY PLAN on SQLite, EXPLAIN on PostgreSQL): the line
// that shows whether a path stays on its index. RQ_BENCH_PLANO=analyze runs
// it on PostgreSQL (EXPLAIN (ANALYZE, BUFFERS)): the rows and pages it read.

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
    const bool roda = qEnvironmentVariable("RQ_BENCH_PLANO") == "analyze";
    fprintf(stderr, "plano %s:\n", nome);
    const char *explain = sqlite ? "EXPLAIN QUERY PLAN " : roda ? "EXPLAIN (ANALYZE, BUFFERS) " : "EXPLAIN ";
    for (const db::Row &r : c.query(explain + sql, binds))
        fprintf(stderr, "  %s\n", qPrintable(r.textAt(sqlite ? 3 : 0)));
}
