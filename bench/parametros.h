#pragma once
// Where a benchmark keeps its databases: SQLite files in `pasta`, or a schema
// of its own on the PostgreSQL server of the environment (pg_virtualenv).

#include "platform/db/banco.h"

#include <QString>
#include <unistd.h>

inline db::Params parametrosBench(const QString &pasta, const QString &nome)
{
    db::Params p;
    p.applicationTag = "BENCH";
    if (qEnvironmentVariable("RQ_BENCH_BACKEND") == "postgres") {
        p.backend = db::Backend::PostgreSQL;
        p.pgHost = qEnvironmentVariable("PGHOST", "localhost");
        p.pgPort = qEnvironmentVariable("PGPORT", "5432").toInt();
        p.pgUser = qEnvironmentVariable("PGUSER");
        p.pgPassword = qEnvironmentVariable("PGPASSWORD");
        p.pgDatabase = qEnvironmentVariable("PGDATABASE", "postgres");
        p.schemaSuffix = QString("_%1%2").arg(nome).arg(::getpid());
    } else {
        p.sqliteDir = pasta;
    }
    return p;
}
