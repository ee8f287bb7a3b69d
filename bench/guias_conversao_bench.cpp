// Over a 10,000-row view of converted slips, on the backend named by
// RQ_BENCH_BACKEND (sqlite|postgres): the converted-slip print's work
// (TEMPORARIO emptied and filled with the grid's texts under its lock in one
// transaction), against one raw INSERT ... SELECT of the same rows from the
// view. Guias/Razao reports the ratio, which must
// stay within 2.

#include "platform/db/lote.h"
#include "support/slips/guias_conversao.h"
#include "schema/esquema.h"

#include <QTemporaryDir>
#include "parametros.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace rq::suporte;

namespace {

// Sets both the rows loaded and the upper bound passed to GravaTemporarioGuias, so the range
// 1..kGuias covers every loaded slip.
const int kGuias = tamanhoBench(10000);

// Member order matters: `dir` is declared first and so destroyed last, once the destructor body
// has closed `contas`.
struct Ambiente {
    QTemporaryDir dir;
    db::Params p;
    std::unique_ptr<db::Connection> contas;

    Ambiente()
    {
        p = parametrosBench(dir.path(), "benchguiasconv");
        // Must come before the connection below, which opens the databases created here.
        schema::criaBancos(p);
        contas = std::make_unique<db::Connection>(p, "CONTAS", "REQUERIM");
        contas->open();
        contas->exec("CREATE TABLE guia_antiga (num_guia INTEGER, ano INTEGER, num_requerimento INTEGER, "
                     "data_ref_requerimento VARCHAR(6), data_requerimento TIMESTAMP, cod_ligacao INTEGER, "
                     "nome_requerente VARCHAR(60), ObservacaoReq VARCHAR(200), valor NUMERIC(19,4), dt_venc TIMESTAMP, "
                     "dt_pagto TIMESTAMP, cod_banco INTEGER, cod_agencia INTEGER, situacao VARCHAR(20))");
        db::Transaction t(*contas);
        const QDateTime d(QDate(2019, 5, 10), QTime(0, 0));
        QVector<db::Binds> linhas;
        // Values follow the column list given to insertRows, position by position. Slip 7 belongs
        // to request 7 and connection 7, is named "REQUERENTE 7", falls due on 2019-06-09 and was
        // paid on 2019-05-30.
        for (int g = 1; g <= kGuias; ++g)
            linhas.push_back({g, 2019, g, "201905", d, g, QString("REQUERENTE %1").arg(g), "OBSERVACAO", "123.45",
                              d.addDays(30), d.addDays(20), 1, 2, "PAGA"});
        db::insertRows(*contas, "guia_antiga",
                       "num_guia, ano, num_requerimento, data_ref_requerimento, data_requerimento, cod_ligacao, "
                       "nome_requerente, ObservacaoReq, valor, dt_venc, dt_pagto, cod_banco, cod_agencia, situacao",
                       {}, linhas);
        t.commit();
        contas->exec("CREATE VIEW VW_BUSCA_GUIA_CONVERSAO AS SELECT * FROM guia_antiga");
        // Runs after the load, so the statistics describe the filled table and not an empty one.
        analisaBench(*contas);
    }

    // The plan listing needs the live connection, so it precedes the reset. The reset precedes the
    // drops because PostgreSQL refuses to drop a database that still has sessions.
    ~Ambiente()
    {
        listaPlanosGenericosBench({contas.get()});
        contas.reset();
        if (p.backend == db::Backend::PostgreSQL) {
            schema::apagaBanco(p, "CONTAS");
            schema::apagaBanco(p, "REQUERIM");
        }
    }
};

// Benchmark functions receive only their State, so they reach the environment through this
// pointer, which main sets before running them.
Ambiente *gAmbiente = nullptr;

// The yardstick: the same rows and columns in one statement.
void bruto(db::Connection &c)
{
    const db::Dialect &d = c.dialect();
    db::Transaction t(c);
    // Clears what the previous iteration or the other routine left, so repeated runs don't pile up
    // rows.
    c.exec("DELETE FROM TEMPORARIO");
    // Numbers and dates are turned into text by the database itself; slip 7 gets "7/2019" in
    // Campo01. Only `valor` and the columns that are already text go in unconverted.
    c.exec("INSERT INTO TEMPORARIO (Indice, Campo01, Campo02, campo03, campo04, campo05, memo01, valor01, Campo06, "
           "campo07, campo08, campo09, campo10) SELECT " +
           d.castText("num_guia") + ", " + d.castText("num_guia") + " || '/' || " + d.castText("ano") + ", " +
           d.castText("num_requerimento") + ", " + d.dateText("data_requerimento") + ", " + d.castText("cod_ligacao") +
           ", nome_requerente, ObservacaoReq, valor, " + d.dateText("dt_venc") + ", " + d.dateText("dt_pagto") + ", " +
           d.castText("cod_banco") + ", " + d.castText("cod_agencia") +
           ", situacao FROM VW_BUSCA_GUIA_CONVERSAO WHERE num_guia BETWEEN 1 AND 10000 AND ano = 2019");
    t.commit();
}

int guias(db::Connection &c)
{
    GravaTemporarioGuias(c, 1, kGuias, 2019);
    // The number of slips asked for, not a count read back from the table; it becomes the "linhas"
    // counter.
    return kGuias;
}

void Bruto(benchmark::State &state)
{
    for (auto _ : state)
        bruto(*gAmbiente->contas);
}

void Guias(benchmark::State &state)
{
    int n = 0;
    for (auto _ : state)
        n = guias(*gAmbiente->contas);
    state.counters["linhas"] = n;
}

void Razao(benchmark::State &state)
{
    db::Connection &c = *gAmbiente->contas;
    // Neither side needs a reset between runs, since each empties TEMPORARIO before filling it.
    razaoAlternada(state, [&] { bruto(c); }, [&] { guias(c); }, 2.0);
}

} // namespace

BENCHMARK(Bruto)->Unit(benchmark::kMillisecond);
BENCHMARK(Guias)->Unit(benchmark::kMillisecond);
// The iteration count is fixed here instead of being chosen by the library from elapsed time.
BENCHMARK(Razao)->Name("Guias/Razao")->Iterations(iteracoesBench(5))->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    // Checked before `Ambiente` is built, so a mistyped flag exits without creating any database.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Local to main, so it outlives every benchmark and its destructor cleans up on return.
    Ambiente a;
    gAmbiente = &a;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
