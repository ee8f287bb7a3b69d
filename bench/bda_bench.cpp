// A period bulletin of the daily collection (BDA) grouped by accounting
// code: 200 updated batches over five days, 25,000 paid slips with two
// billing lines each (50,000 lines, 20 services on 5 accounting codes).
// Measured: gathering the groups and writing them into the work table,
// against one raw grouped SELECT of the same sums, on the backend named by
// RQ_BENCH_BACKEND (sqlite|postgres).

#include "common/estado/estado.h"
#include "finance/reports/bda.h"

#include <QTemporaryDir>
#include "parametros.h"

#include <benchmark/benchmark.h>

namespace {

// Fills a database once and then times two ways of getting the same sums per accounting code out
// of it. AmbienteBda opens the databases, loads batches, services, slips and billing lines in one
// transaction, and closes them when main ends. Both timed functions reach that data through the
// shared Conexao_Requerimento, so the environment has to exist before the benchmarks run. Boletim
// goes through the report's Reune and Grava, SqlDireto through a single statement. Each publishes
// its number of groups as a counter.
const int kGuias = tamanhoBench(25000), kLotes = 200, kDias = 5;
const QDate kInicio(2024, 3, 11);

struct AmbienteBda {
    QTemporaryDir dir;
    db::Params p;

    AmbienteBda()
    {
        p = parametrosBench(dir.path(), "benchbda");
        abreBancosBench(p);
        db::Connection &r = *rq::estado().Conexao_Requerimento;
        // Yields the integers 1 to %1 inclusive, so that one INSERT ... SELECT can load a whole
        // table; a limit below 1 would still give the row 1.
        const QString serie = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ";
        db::Transaction t(r);
        for (int c = 1; c <= 5; ++c)
            r.exec("INSERT INTO Cod_Contabil (Cod_contabil, Descricao) VALUES (?, ?)",
                   {QString("4.1.%1").arg(c), QString("RECEITA %1").arg(c)});
        r.exec(serie.arg(20) + "INSERT INTO Servico (cod_servico, nome_servico, cod_contabil) "
                               "SELECT i, 'SERVICO ' || i, '4.1.' || (1 + i % 5) FROM n");
        // Batch b is paid on day b % 5 at bank 1, agency 100 + b % 10.
        for (int b = 0; b < kLotes; ++b)
            r.exec("INSERT INTO capa_lote (dt_pagto, dt_credito, cod_banco, cod_agencia, lote, Qtde_guia, Valor_lote, "
                   "Situacao) VALUES (?, ?, 1, ?, ?, ?, 0, 1)",
                   {kInicio.addDays(b % kDias).startOfDay(), kInicio.addDays(b % kDias).startOfDay(), 100 + b % 10,
                    b, kGuias / kLotes});
        QString caso = "CASE i % 5";
        for (int d = 0; d < kDias; ++d)
            caso += QString(" WHEN %1 THEN '%2'").arg(d).arg(kInicio.addDays(d).toString("yyyy-MM-dd"));
        caso += " END";
        // SQLite keeps the date as text and gets the midnight time appended, while PostgreSQL
        // needs a real timestamp for the column.
        const QString data = r.backend() == db::Backend::PostgreSQL ? "CAST(" + caso + " AS TIMESTAMP)"
                                                                     : "(" + caso + " || ' 00:00:00')";
        // A slip must agree with its batch in day, agency and number, or the EXISTS in SqlDireto
        // drops it. Slip 1234 falls in batch 34, agency 104, day 4; batch 34 has the same agency
        // and day because kLotes is a multiple of both 10 and kDias.
        r.exec(serie.arg(kGuias) +
               "INSERT INTO espelho_conta (num_requerimento, data_ref_requerimento, tipo, indice, valor, situacao, "
               "dt_venc, dt_pagto, cod_banco, cod_agencia, lote) SELECT i, '202403', 5, 1, 10, 'B', " + data + ", " +
               data + ", 1, 100 + (i % " + QString::number(kLotes) + ") % 10, i % " + QString::number(kLotes) +
               " FROM n");
        // The offsets 0 and 7 give a slip two different services: slip 10 gets 11 and 18, on codes
        // 4.1.2 and 4.1.4.
        for (int s = 0; s < 2; ++s)
            r.exec(serie.arg(kGuias) +
                       "INSERT INTO Faturamento (num_requerimento, data_ref_requerimento, cod_servico, tipo, indice, "
                       "situacao, valor) SELECT i, '202403', 1 + (i + ?) % 20, 5, 1, 'B', 2.5 FROM n",
                   {s * 7});
        t.commit();
        analisaBench(r);
    }
    ~AmbienteBda() { fechaBancosBench(p); }
};

// The last day is part of the period here, whereas SqlDireto states the same five days with an
// exclusive upper bound.
rq::bda::Filtro periodo() { return {{kInicio, kInicio.addDays(kDias - 1)}, {}, {}, {}, false}; }

void Boletim(benchmark::State &state)
{
    db::Connection &r = *rq::estado().Conexao_Requerimento;
    for (auto _ : state) {
        const rq::bda::Boletim b = rq::bda::Reune(r, periodo(), true, [](const QString &) { return true; });
        rq::bda::Grava(r, b.grupos);
        state.counters["grupos"] = double(b.grupos.size());
    }
}

// The yardstick: the sums per accounting code in one statement.
void SqlDireto(benchmark::State &state)
{
    db::Connection &r = *rq::estado().Conexao_Requerimento;
    for (auto _ : state) {
        // EXISTS keeps a batch from multiplying the lines it matches, as a join could. At the
        // default size each code sums 10,000 lines of 2.5, that is 25,000.
        const db::Rows rows = r.query(
            "SELECT s.cod_contabil, SUM(f.valor) FROM espelho_conta e JOIN faturamento f ON f.num_requerimento = "
            "e.num_requerimento AND f.data_ref_requerimento = e.data_ref_requerimento AND f.tipo = e.tipo AND "
            "f.indice = e.indice JOIN servico s ON s.cod_servico = f.cod_servico WHERE f.situacao <> 'E' AND "
            "f.valor <> 0 AND e.dt_pagto >= ? AND e.dt_pagto < ? AND EXISTS (SELECT 1 FROM capa_lote c WHERE "
            "c.cod_banco = e.cod_banco AND c.cod_agencia = e.cod_agencia AND c.lote = e.lote AND c.dt_pagto = "
            "e.dt_pagto) GROUP BY s.cod_contabil ORDER BY s.cod_contabil",
            {kInicio.startOfDay(), kInicio.addDays(kDias).startOfDay()});
        state.counters["grupos"] = double(rows.size());
    }
}

} // namespace

// Real time is used because a PostgreSQL server works in another process, whose CPU time the
// benchmark would not see.
BENCHMARK(Boletim)->Unit(benchmark::kMillisecond)->MinTime(tempoMinimoBench(3))->UseRealTime();
BENCHMARK(SqlDireto)->Unit(benchmark::kMillisecond)->MinTime(tempoMinimoBench(3))->UseRealTime();

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    AmbienteBda ambiente;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
