#pragma once
// With RQ_BENCH_PLANO set, the plan the backend chooses for a statement, on
// stderr (EXPLAIN QUERY PLAN on SQLite, EXPLAIN on PostgreSQL): the line
// that shows whether a path stays on its index. RQ_BENCH_PLANO=analyze runs
// it on PostgreSQL (EXPLAIN (ANALYZE, BUFFERS)): the rows and pages it read.

#include "platform/db/banco.h"

#include <QSet>
#include <QString>
#include <cstdio>
#include <initializer_list>
#include <vector>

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

// With RQ_BENCH_PLANO=analyze on PostgreSQL, while one lives, every
// statement its connections run (those a routine builds and sends itself
// included) prints its plan with the rows and pages it read (auto_explain)
// on stderr: the whole of one operation, to read at each size.
class PlanosDaSessaoBench {
public:
    explicit PlanosDaSessaoBench(std::initializer_list<db::Connection *> conexoes)
    {
        if (qEnvironmentVariable("RQ_BENCH_PLANO") != "analyze")
            return;
        for (db::Connection *c : conexoes) {
            if (c->dialect().isSQLite())
                continue;
            c->exec("LOAD 'auto_explain'");
            for (const char *s : {"auto_explain.log_analyze = on", "auto_explain.log_buffers = on",
                                  "auto_explain.log_nested_statements = on", "auto_explain.log_level = notice",
                                  "client_min_messages = notice", "auto_explain.log_min_duration = 0"})
                c->exec(QString("SET ") + s);
            ligadas_.push_back(c);
        }
    }
    ~PlanosDaSessaoBench()
    {
        for (db::Connection *c : ligadas_)
            c->exec("SET auto_explain.log_min_duration = -1");
    }
    PlanosDaSessaoBench(const PlanosDaSessaoBench &) = delete;
    PlanosDaSessaoBench &operator=(const PlanosDaSessaoBench &) = delete;

private:
    std::vector<db::Connection *> ligadas_;
};
