#pragma once
// What a run costs SQLite itself, beside its time, per item: the pages its
// cache wrote to the files and had to read from them, the virtual machine's
// steps and the commits. These say whether a per-record writer stays bounded
// as the files grow; the wall time also moves with the machine's load.

#include "platform/db/banco.h"

#include <QSqlDriver>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <strings.h>
#include <vector>

class PaginasSqliteBench {
public:
    // Counts from here on what `cs` do on SQLite; nothing on a server. The
    // pages and steps are the database layer's own counts, so counting must
    // be on (a ContagemBench around it): the engine's counters start again
    // at each read, and two readers would take each other's share.
    explicit PaginasSqliteBench(std::initializer_list<db::Connection *> cs)
    {
        for (db::Connection *c : cs) {
            if (c->backend() != db::Backend::SQLite)
                continue;
            const QVariant h = c->qt().driver()->handle();
            sqlite3 *s = *static_cast<sqlite3 *const *>(h.data());
            if (!s)
                continue;
            sqlite3_trace_v2(s, SQLITE_TRACE_PROFILE, &PaginasSqliteBench::perfil, nullptr);
            bancos_.push_back({c, s, c->counts()});
        }
    }
    ~PaginasSqliteBench() { fim(); }
    PaginasSqliteBench(const PaginasSqliteBench &) = delete;
    PaginasSqliteBench &operator=(const PaginasSqliteBench &) = delete;

    // Stops counting (before the connections close).
    void fim()
    {
        for (const Banco &b : bancos_) {
            const db::Counts &agora = b.conexao->counts();
            total().escritas += double(agora.pagesWritten - b.inicio.pagesWritten);
            total().lidas += double(agora.pagesRead - b.inicio.pagesRead);
            total().passos += double(agora.steps - b.inicio.steps);
            sqlite3_trace_v2(b.s, 0, nullptr, nullptr);
        }
        bancos_.clear();
    }

    // The figures per item, over every iteration that counted.
    static void contadores(benchmark::State &state, double itens)
    {
        if (total().commits == 0)
            return;
        const double n = itens * double(state.iterations());
        state.counters["pag_escritas"] = total().escritas / n;
        state.counters["pag_lidas"] = total().lidas / n;
        state.counters["passos_vm"] = total().passos / n;
        state.counters["commits"] = total().commits / n;
        total() = {};
    }

private:
    struct Soma {
        double escritas = 0, lidas = 0, passos = 0, commits = 0;
    };
    static Soma &total()
    {
        static Soma s;
        return s;
    }
    static int perfil(unsigned, void *, void *p, void *)
    {
        const char *sql = sqlite3_sql(static_cast<sqlite3_stmt *>(p));
        if (sql && strncasecmp(sql, "COMMIT", 6) == 0)
            total().commits += 1;
        return 0;
    }
    struct Banco {
        db::Connection *conexao;
        sqlite3 *s;
        db::Counts inicio;
    };
    std::vector<Banco> bancos_;
};
