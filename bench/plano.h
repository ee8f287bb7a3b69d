#pragma once
// With RQ_BENCH_PLANO set, the plan the backend chooses for a statement, on
// stderr (EXPLAIN QUERY PLAN on SQLite, EXPLAIN on PostgreSQL): the line
// that shows whether a path stays on its index. RQ_BENCH_PLANO=analyze runs
// it on PostgreSQL (EXPLAIN (ANALYZE, BUFFERS)): the rows and pages it read.
// RQ_BENCH_PLANO=genericos: listaPlanosGenericosBench below.

#include "platform/db/banco.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <cstdio>
#include <functional>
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

// With RQ_BENCH_PLANO=genericos on PostgreSQL, when a program's databases
// close: every statement its sessions keep prepared, with the plan the
// server would keep for it after a few runs (the generic one, made for no
// value in particular), and a flag on those that read a table of more than
// RQ_BENCH_PLANO_LINHAS rows (10000) sequentially or sort more rows than
// that: those whose real values may want a plan of their own, with how
// many of its runs so far the server gave the generic plan and how many a
// plan of their own. On stderr, once per statement text.
inline void listaPlanosGenericosBench(std::initializer_list<db::Connection *> conexoes)
{
    if (qEnvironmentVariable("RQ_BENCH_PLANO") != "genericos")
        return;
    static QSet<QString> vistos;
    const double limite = qEnvironmentVariableIsSet("RQ_BENCH_PLANO_LINHAS")
                              ? qEnvironmentVariable("RQ_BENCH_PLANO_LINHAS").toDouble()
                              : 10000;
    for (db::Connection *c : conexoes) {
        if (!c || !c->isOpen() || c->dialect().isSQLite())
            continue;
        // Typed nulls stand for the values: the plan kept is made for none.
        const db::Rows preparadas = c->query(
            "SELECT name, statement, (SELECT string_agg(format('CAST(NULL AS %s)', t), ', ' ORDER BY o) "
            "FROM unnest(parameter_types) WITH ORDINALITY AS u(t, o)), generic_plans, custom_plans "
            "FROM pg_prepared_statements "
            "WHERE name LIKE 'rq_p%' ORDER BY name");
        for (const db::Row &p : preparadas) {
            const QString texto = p.textAt(1);
            if (vistos.contains(texto))
                continue;
            vistos.insert(texto);
            QJsonArray plano;
            {
                db::Transaction t(*c); // rolled back: the setting goes with it
                c->exec("SET LOCAL plan_cache_mode = force_generic_plan");
                const QString valores = p.textAt(2).isEmpty() ? QString() : "(" + p.textAt(2) + ")";
                try {
                    plano = QJsonDocument::fromJson(
                                c->query("EXPLAIN (FORMAT JSON, VERBOSE) EXECUTE " + p.textAt(0) + valores)
                                    .front().textAt(0).toUtf8())
                                .array();
                } catch (const db::Error &e) {
                    if (e.nativeCode() == "42P01") // a work table dropped since
                        continue;
                    fprintf(stderr, "genericos: %s: %s\n", qPrintable(texto.left(160)), qPrintable(e.description()));
                    continue;
                }
            }
            QStringList achados;
            std::function<void(const QJsonObject &, bool)> olha = [&](const QJsonObject &n, bool limitado) {
                const QString tipo = n.value("Node Type").toString();
                if (tipo == "Seq Scan") {
                    const double linhas =
                        c->scalar("SELECT c.reltuples FROM pg_class c JOIN pg_namespace s ON s.oid = c.relnamespace "
                                  "WHERE s.nspname = ? AND c.relname = ?",
                                  {n.value("Schema").toString(), n.value("Relation Name").toString()})
                            .toDouble();
                    if (linhas > limite)
                        achados << QString("Seq Scan on %1 (%2 rows)").arg(n.value("Relation Name").toString()).arg(linhas, 0, 'f', 0);
                }
                const QJsonArray filhos = n.value("Plans").toArray();
                // Under a limit the sort keeps only the first rows, but still reads all.
                if (tipo == "Sort" && !filhos.isEmpty() && filhos.first().toObject().value("Plan Rows").toDouble() > limite)
                    achados << QString("Sort of %1 rows%2")
                                   .arg(filhos.first().toObject().value("Plan Rows").toDouble(), 0, 'f', 0)
                                   .arg(limitado ? " under a limit" : "");
                for (const QJsonValue &f : filhos)
                    olha(f.toObject(), tipo == "Limit");
            };
            if (!plano.isEmpty())
                olha(plano.first().toObject().value("Plan").toObject(), false);
            if (!achados.isEmpty())
                fprintf(stderr, "genericos: %s | runs on the generic plan %lld, on their own %lld | %s\n",
                        qPrintable(achados.join("; ")), p.integerAt(3), p.integerAt(4), qPrintable(texto.simplified()));
        }
    }
}
