// Over 20,000 reading routes, 2,000 neighbourhoods and 10,000 streets, on the
// backend named by RQ_BENCH_BACKEND (sqlite|postgres): the manoeuvre place
// lists filled at level QUADRA, against the three raw SELECTs read into
// memory. Locais/Razao reports the ratio, which must stay within 2.

#include "network/manoeuvres/locais.h"
#include "schema/esquema.h"

#include <QTemporaryDir>
#include "parametros.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace rq::manobras;

namespace {

// One data set is built once, then three benchmarks share it through a global pointer and one
// connection. Bruto and Locais time each side alone, while Razao runs both in turn within every
// round. main must build the data before the run starts, and the data is dropped as main returns.
// A smoke run cuts the zones, neighbourhoods and streets but leaves 100 routes in each zone.
const int kZonas = tamanhoBench(200), kRotasPorZona = 100;
const int kBairros = tamanhoBench(2000), kRuas = tamanhoBench(10000);

struct Ambiente {
    QTemporaryDir dir;
    db::Params p;
    std::unique_ptr<db::Connection> contas;

    Ambiente()
    {
        p = parametrosBench(dir.path(), "benchmanobra");
        schema::criaBancos(p);
        contas = std::make_unique<db::Connection>(p, "CONTAS", "REQUERIM");
        contas->open();
        db::Transaction t(*contas);
        // 7919 shares no factor with 2,000, so at full size the names are all different yet out of
        // code order: code 1 gets BAIRRO 1919, code 2 gets BAIRRO 1838. The zero padding makes
        // text order equal number order.
        for (int i = 1; i <= kBairros; ++i)
            contas->exec("INSERT INTO bairro (cod_bairro, nome_bairro, cod_localidade) VALUES (?, ?, 1)",
                         {i, QString("BAIRRO %1").arg((i * 7919) % kBairros, 4, 10, QChar('0'))});
        for (int i = 1; i <= kRuas; ++i)
            contas->exec("INSERT INTO logradouro (cod_logradouro, nome_logradouro, tipo, cod_bairro) VALUES (?, ?, 'RUA', ?)",
                         {i, QString::fromUtf8("JOSÉ %1").arg((i * 7919) % kRuas, 5, 10, QChar('0')), 1 + i % kBairros});
        for (int z = 1; z <= kZonas; ++z)
            for (int r = 1; r <= kRotasPorZona; ++r)
                contas->exec("INSERT INTO Rota_Leitura (quadrante_zona, sub_quadrante_rota, setor, quadra) "
                             "VALUES (?, ?, ?, ?)",
                             {QString::number(z), r, r % 10, r % 7});
        // Committed before analisaBench, which skips its PostgreSQL VACUUM while a transaction is
        // open.
        t.commit();
        analisaBench(*contas);
    }

    ~Ambiente()
    {
        listaPlanosGenericosBench({contas.get()});
        // Closed after the plan listing, which takes the connection, and before the schemas it
        // uses are dropped. SQLite files go with dir.
        contas.reset();
        if (p.backend == db::Backend::PostgreSQL) {
            schema::apagaBanco(p, "CONTAS");
            schema::apagaBanco(p, "REQUERIM");
        }
    }
};

Ambiente *gAmbiente = nullptr;

// The yardstick: the three queries, every row read into memory.
int bruto(db::Connection &c)
{
    // At full size this adds up to 2,000 + 10,000 + 20,000 = 32,000 rows.
    return int(c.query("SELECT cod_bairro, nome_bairro FROM Bairro ORDER BY nome_bairro").size() +
               c.query("SELECT cod_logradouro, tipo, nome_logradouro FROM Logradouro ORDER BY nome_logradouro").size() +
               c.query("SELECT quadrante_zona, sub_quadrante_rota, setor, quadra FROM Rota_Leitura "
                       "ORDER BY quadrante_zona, sub_quadrante_rota, setor, quadra")
                   .size());
}

int locais(db::Connection &c)
{
    const ListasLocais l = CarregaLocais(c, 2, kNivelQuadra, false, {});
    return int(l.zonas.size() + l.rotas.size() + l.bairros.size() + l.logradouros.size());
}

void Bruto(benchmark::State &state)
{
    int n = 0;
    for (auto _ : state)
        n = bruto(*gAmbiente->contas);
    state.counters["linhas"] = n;
}

void Locais(benchmark::State &state)
{
    int n = 0;
    for (auto _ : state)
        n = locais(*gAmbiente->contas);
    state.counters["linhas"] = n;
}

void Razao(benchmark::State &state)
{
    db::Connection &c = *gAmbiente->contas;
    // Times are summed per side over the rounds: 300 ms raw against 450 ms for the lists gives a
    // razao of 1.5. The 2.0 is reported beside it as limite and stops nothing.
    razaoAlternada(state, [&] { bruto(c); }, [&] { locais(c); }, 2.0);
}

} // namespace

BENCHMARK(Bruto)->Unit(benchmark::kMillisecond);
BENCHMARK(Locais)->Unit(benchmark::kMillisecond);
BENCHMARK(Razao)->Name("Locais/Razao")->Iterations(iteracoesBench(10))->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Ambiente a;
    gAmbiente = &a;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
