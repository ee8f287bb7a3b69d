#pragma once
// Where a benchmark keeps its databases: SQLite files in `pasta`, or a schema
// of its own on the PostgreSQL server of the environment (pg_virtualenv).

#include "common/estado/estado.h"
#include "platform/db/banco.h"
#include "schema/esquema.h"

#include <QString>
#include <memory>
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

// Creates the suite databases at `p` and opens them as the process-wide
// connections.
inline void abreBancosBench(const db::Params &p)
{
    schema::criaBancos(p);
    rq::Estado &e = rq::estado();
    e.Conexao_Contas = std::make_unique<db::Connection>(p, "CONTAS", "REQUERIM");
    e.Conexao_Contas->open();
    e.Conexao_Requerimento = std::make_unique<db::Connection>(p, "REQUERIM", "CONTAS");
    e.Conexao_Requerimento->open();
}

// Closes them and drops the PostgreSQL schemas.
inline void fechaBancosBench(const db::Params &p)
{
    rq::resetEstado();
    if (p.backend == db::Backend::PostgreSQL) {
        schema::apagaBanco(p, "CONTAS");
        schema::apagaBanco(p, "REQUERIM");
    }
}
