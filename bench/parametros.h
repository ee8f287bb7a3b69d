#pragma once
// Where a benchmark keeps its databases: SQLite files in `pasta`, or a schema
// of its own on the PostgreSQL server of the environment (pg_virtualenv).

#include "common/estado/estado.h"
#include "common/regras.h"
#include "platform/db/banco.h"
#include "platform/db/memoria.h"
#include "schema/esquema.h"

#include "instrucoes.h"
#include "plano.h"

#include <QElapsedTimer>
#include <QString>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>

// Every benchmark runs with the heap limits the program sets at start.
inline const bool kLimitesMemoriaBench = (db::fixaLimitesMemoria(), true);
// And with the time zone it fixes there.
inline const bool kFusoHorarioBench = (rq::FixaFusoHorario(), true);

// The smoke run (bench/run.sh --smoke sets RQ_BENCH_ESCALA) builds each
// data set that many times smaller and runs a benchmark that fixes its
// iterations once: it shows that every program completes, not its speed.
inline int escalaBench()
{
    static const int e = qMax(1, qEnvironmentVariableIntValue("RQ_BENCH_ESCALA"));
    return e;
}
inline int tamanhoBench(int n)
{
    return qMax(1, n / escalaBench());
}

// RQ_BENCH_TAMANHO (default 1) makes a program's tables that many times
// larger, its own rows and the history a utility gathers over the years
// (historicoBench): the growth of one operation's time with the size of the
// utility. The number of operations an iteration does stays as it is.
inline int fatorBench()
{
    static const int f = qMax(1, qEnvironmentVariableIntValue("RQ_BENCH_TAMANHO"));
    return f;
}
// A table's size: `n` rows at the default size.
inline int dadosBench(int n)
{
    return qMax(1, int(qint64(n) * fatorBench() / escalaBench()));
}
// Printed at the head of the run and kept in its result file beside the
// times.
inline const bool kTamanhoNoContexto =
    (benchmark::AddCustomContext("tamanho", std::to_string(fatorBench())), true);
// A request type and a service as their registers hold them: a request's
// save refuses a type or a budget line's service it cannot find by its
// code and the name shown.
inline void registraTipoBench(db::Connection &req, int codigo, const QString &descricao)
{
    req.exec("INSERT INTO Tipo_Requerimento (Cod_requerimento, tipo, situacao, Descricao, emite_protocolo, emite_orcamento, "
             "emite_requerimento, emite_Conta, emite_os, emite_vistoria, Informa_Contas_e_Consumo, UsoObrigDocRequerido, "
             "UsoObrigCodLig, TipoCobrPadrao, TempoExecucao, verificaReqLograd) VALUES (?, 1, 'A', ?, 'N', 'N', 'N', 'S', "
             "'S', '00NNN', 'S', 'NNNNNN', 'N', 1, 'D005', 'S')",
             {codigo, descricao});
}
inline void registraServicoBench(db::Connection &req, int codigo, const QString &nome)
{
    req.exec("INSERT INTO Servico (cod_servico, nome_servico, tipo) VALUES (?, ?, 'S')", {codigo, nome});
}
inline int iteracoesBench(int n)
{
    return escalaBench() > 1 ? 1 : n;
}
inline double tempoMinimoBench(double segundos)
{
    return escalaBench() > 1 ? 0.001 : segundos;
}

// The machine's load average over the last minute, printed beside a ratio.
inline double cargaMaquina()
{
    double carga[1] = {0};
    return getloadavg(carga, 1) == 1 ? carga[0] : -1;
}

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

// Until no autovacuum worker runs on the server (a minute at most: a
// worker still busy by then is printed and the measure goes on).
inline void esperaAutovacuumBench(db::Connection &c)
{
    QElapsedTimer t;
    t.start();
    QString ativos;
    while (!(ativos = c.scalar("SELECT string_agg(coalesce(query, '?'), '; ') FROM pg_stat_activity "
                                "WHERE backend_type = 'autovacuum worker'")
                          .toString())
                .isEmpty()) {
        if (t.elapsed() > 60000) {
            qWarning("autovacuum still at work as the measure starts: %s", qPrintable(ativos));
            return;
        }
        usleep(100000);
    }
}

// Once a program has built its data: the planner's statistics of its
// tables, and on PostgreSQL those tables vacuumed too (outside any
// transaction), as autovacuum leaves a running installation's: the pages
// marked all-visible, so an index-only read need not visit the table, and
// the dead rows of the build gone. Both suite databases of the connection.
inline void analisaBench(db::Connection &c)
{
    if (c.dialect().isSQLite() || c.transactionDepth() > 0) {
        c.exec("ANALYZE");
        return;
    }
    const QString tabelas =
        c.scalar("SELECT string_agg(format('%I.%I', schemaname, tablename), ', ') FROM pg_tables "
                 "WHERE schemaname = ANY (current_schemas(false)) AND schemaname <> 'public'")
            .toString();
    // The build's row counts reach the server's statistics when the session
    // next flushes them, at times after this vacuum: autovacuum then takes
    // them for new changes and analyzes the tables again inside a timed loop.
    if (c.scalar("SELECT current_setting('server_version_num')::int >= 150000").toBool())
        c.scalar("SELECT pg_stat_force_next_flush()");
    c.exec(tabelas.isEmpty() ? QString("ANALYZE") : "VACUUM (ANALYZE) " + tabelas);
    // Creating and dropping a program's schemas (hundreds of tables each)
    // leaves the catalogs with dead rows past autovacuum's threshold: left
    // alone, a worker vacuums pg_attribute and pg_depend within its next
    // minute, inside some timed loop. Vacuumed here, and any worker already
    // at it let finish, the measure starts on a quiet server; autovacuum
    // stays on for what the timed part itself writes.
    if (c.scalar("SELECT rolsuper FROM pg_roles WHERE rolname = current_user").toBool()) {
        c.exec("VACUUM (ANALYZE) " +
               c.scalar("SELECT string_agg(format('%I.%I', schemaname, tablename), ', ') FROM pg_tables "
                        "WHERE schemaname = 'pg_catalog'")
                   .toString());
        esperaAutovacuumBench(c);
    }
    // A running server has checkpointed and keeps the WAL segments behind
    // the checkpoint for reuse; a fresh cluster under an hour's checkpoint
    // interval has none, and a timed commit now and then waits for a new
    // 16 MB segment to be zero-filled. The data build's become the reused.
    if (c.scalar("SELECT rolsuper OR EXISTS (SELECT 1 FROM pg_roles r WHERE r.rolname = 'pg_checkpoint' "
                 "AND pg_has_role(current_user, r.oid, 'MEMBER')) FROM pg_roles WHERE rolname = current_user")
            .toBool())
        c.exec("CHECKPOINT");
}

// Closes them and drops the PostgreSQL schemas.
inline void fechaBancosBench(const db::Params &p)
{
    listaPlanosGenericosBench({rq::estado().Conexao_Contas.get(), rq::estado().Conexao_Requerimento.get()});
    rq::resetEstado();
    if (p.backend == db::Backend::PostgreSQL) {
        schema::apagaBanco(p, "CONTAS");
        schema::apagaBanco(p, "REQUERIM");
    }
}

// Statements and round trips of the timed part, per iteration, printed
// beside the time (stmts, trips), with the rows read and the engine's work
// (SQLite: pages and machine steps; PostgreSQL: shared buffers, where the
// server tracks its statements): a regression shows as a number, which the
// machine's load does not move. Use its pausa()/retoma() in place of the
// state's PauseTiming()/ResumeTiming().
class ContagemBench {
public:
    explicit ContagemBench(benchmark::State &s) : s_(s)
    {
        db::setCounting(true);
        inicio_ = db::totalCounts();
        instrucoes::inicia();
    }
    ~ContagemBench()
    {
        instrucoes::termina(s_.iterations());
        if (!pausada_)
            soma();
        auto por = [&](const char *nome, quint64 n) {
            s_.counters[nome] = benchmark::Counter(double(n), benchmark::Counter::kAvgIterations);
        };
        por("stmts", instrucoes_);
        por("trips", idas_);
        por("rows", linhas_);
        if (passos_ > 0) {
            por("pages", paginas_);
            por("steps", passos_);
        }
        if (buffersSabidos_)
            por("buffers", buffers_);
        db::setCounting(false);
    }
    ContagemBench(const ContagemBench &) = delete;
    ContagemBench &operator=(const ContagemBench &) = delete;
    void pausa()
    {
        instrucoes::desliga();
        s_.PauseTiming();
        soma();
        pausada_ = true;
    }
    void retoma()
    {
        inicio_ = db::totalCounts();
        pausada_ = false;
        s_.ResumeTiming();
        instrucoes::liga();
    }

private:
    void soma()
    {
        const db::Counts c = db::totalCounts();
        instrucoes_ += c.statements - inicio_.statements;
        idas_ += c.roundTrips - inicio_.roundTrips;
        linhas_ += c.rows - inicio_.rows;
        paginas_ += c.pages - inicio_.pages;
        passos_ += c.steps - inicio_.steps;
        // A stretch whose buffers are not known (or lost some when the
        // server dropped statements) leaves the whole run's unknown.
        buffersSabidos_ = buffersSabidos_ && c.buffersKnown && inicio_.buffersKnown &&
                          c.buffersDropped == inicio_.buffersDropped;
        if (buffersSabidos_)
            buffers_ += c.buffers - inicio_.buffers;
        inicio_ = c;
    }
    benchmark::State &s_;
    db::Counts inicio_;
    quint64 instrucoes_ = 0, idas_ = 0, linhas_ = 0, paginas_ = 0, passos_ = 0, buffers_ = 0;
    bool buffersSabidos_ = true;
    bool pausada_ = false;
};

// The routine against its yardstick, alternated in each round so load on
// the machine hits them alike: the ratio of their times and its limit.
// `antes(false)` runs untimed before the yardstick, `antes(true)` before the
// routine (the data back to where each starts).
template <class Antes, class Bruto, class Rotina>
void razaoAlternada(benchmark::State &state, Antes &&antes, Bruto &&bruto, Rotina &&rotina, double limite)
{
    qint64 b = 0, r = 0;
    QElapsedTimer t;
    for (auto _ : state) {
        state.PauseTiming();
        antes(false);
        state.ResumeTiming();
        t.start();
        bruto();
        b += t.nsecsElapsed();
        state.PauseTiming();
        antes(true);
        state.ResumeTiming();
        t.start();
        rotina();
        r += t.nsecsElapsed();
    }
    state.counters["razao"] = b > 0 ? double(r) / double(b) : 0.0;
    state.counters["limite"] = limite;
    state.counters["carga"] = cargaMaquina();
}

template <class Bruto, class Rotina>
void razaoAlternada(benchmark::State &state, Bruto &&bruto, Rotina &&rotina, double limite)
{
    razaoAlternada(state, [](bool) {}, std::forward<Bruto>(bruto), std::forward<Rotina>(rotina), limite);
}
