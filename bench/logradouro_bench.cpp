// The street listing's work table: TEMPORARIO filled from 20,000 streets
// (alphabetical, numeric, and with the ctrl_temporario lock taken and
// given up around it), against one raw INSERT ... SELECT of the same rows,
// on the backend named by RQ_BENCH_BACKEND (sqlite|postgres).

#include "registers/listagens.h"
#include "schema/esquema.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>
#include <unistd.h>

using namespace rq::registers;

namespace {

constexpr int kRuas = 20000;
constexpr int kBairros = 200;

struct Ambiente {
    QTemporaryDir dir;
    db::Params p;
    std::unique_ptr<db::Connection> contas;

    Ambiente()
    {
        p.applicationTag = "BENCH";
        if (qEnvironmentVariable("RQ_BENCH_BACKEND") == "postgres") {
            p.backend = db::Backend::PostgreSQL;
            p.pgHost = qEnvironmentVariable("PGHOST", "localhost");
            p.pgPort = qEnvironmentVariable("PGPORT", "5432").toInt();
            p.pgUser = qEnvironmentVariable("PGUSER");
            p.pgPassword = qEnvironmentVariable("PGPASSWORD");
            p.pgDatabase = qEnvironmentVariable("PGDATABASE", "postgres");
            p.schemaSuffix = QString("_benchlog%1").arg(::getpid());
        } else {
            p.sqliteDir = dir.path();
        }
        schema::criaBancos(p);
        contas = std::make_unique<db::Connection>(p, "CONTAS", "REQUERIM");
        contas->open();
        db::Transaction t(*contas);
        for (int i = 1; i <= kBairros; ++i)
            contas->exec("INSERT INTO bairro (cod_bairro, nome_bairro, cod_localidade, situacao) VALUES (?, ?, 1, 'A')",
                         {i, QString("BAIRRO %1").arg(i)});
        // Names in an order unlike the codes', so the alphabetical listing sorts for real.
        for (int i = 1; i <= kRuas; ++i)
            contas->exec("INSERT INTO logradouro (cod_logradouro, nome_logradouro, tipo, cod_bairro, situacao) "
                         "VALUES (?, ?, 'RUA', ?, 'A')",
                         {i, QString::fromUtf8("RUA JOSÉ %1").arg((i * 7919) % kRuas, 5, 10, QChar('0')),
                          1 + i % kBairros});
        t.commit();
        contas->exec("ANALYZE");
    }

    ~Ambiente()
    {
        contas.reset();
        if (p.backend == db::Backend::PostgreSQL) {
            schema::apagaBanco(p, "CONTAS");
            schema::apagaBanco(p, "REQUERIM");
        }
    }
};

Ambiente *gAmbiente = nullptr;

void Preenche(benchmark::State &state, bool alfabetica, bool subdivide)
{
    OpcoesLogradouros o;
    o.alfabetica = alfabetica;
    o.subdivide = subdivide;
    int n = 0;
    for (auto _ : state)
        n = preencheTemporarioLogradouros(*gAmbiente->contas, o);
    state.counters["linhas"] = n;
}

void ComBloqueio(benchmark::State &state)
{
    OpcoesLogradouros o;
    db::Reserva r(*gAmbiente->contas);
    for (auto _ : state) {
        seguraTemporario(r);
        preencheTemporarioLogradouros(*gAmbiente->contas, o);
        r.libera();
    }
}

// The yardstick: the same rows copied by one plain statement (in
// alphabetical order when `ordenado`, as the listing reads them).
void Bruto(benchmark::State &state, bool ordenado)
{
    db::Connection &c = *gAmbiente->contas;
    const QString ordem = ordenado ? " ORDER BY " + c.dialect().binaryOrder(c.dialect().fold("logradouro.nome_logradouro"))
                                   : QString();
    int n = 0;
    for (auto _ : state) {
        db::Transaction t(c);
        c.exec("DELETE FROM TEMPORARIO");
        n = c.exec("INSERT INTO TEMPORARIO (Indice, valor11, Campo01) "
                   "SELECT " + c.dialect().castText("logradouro.cod_logradouro") + ", logradouro.cod_logradouro, '.' "
                   "FROM logradouro INNER JOIN bairro ON logradouro.cod_bairro = bairro.cod_bairro "
                   "WHERE logradouro.cod_logradouro > 0" + ordem);
        t.commit();
    }
    state.counters["linhas"] = n;
}

} // namespace

BENCHMARK_CAPTURE(Bruto, Simples, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Bruto, Ordenado, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Preenche, Numerica, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Preenche, Alfabetica, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Preenche, AlfabeticaPorBairro, true, true)->Unit(benchmark::kMillisecond);
BENCHMARK(ComBloqueio)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Ambiente a;
    gAmbiente = &a;
    benchmark::RunSpecifiedBenchmarks();
    gAmbiente = nullptr;
    benchmark::Shutdown();
    return 0;
}
