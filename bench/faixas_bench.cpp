// 100,000 consumptions priced by the progressive bands with the memo on, on
// the backend named by RQ_BENCH_BACKEND (sqlite|postgres), against the bound
// band query alone run as often. Faixas/Razao reports the ratio, which must
// stay within 2.

#include "common/estado/estado.h"
#include "suite/finance/faixas.h"

#include <QLocale>
#include <QTemporaryDir>
#include "parametros.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Prices a run of consumptions one by one and, as the yardstick, reads the bands of the same set
// with a direct query as many times. Both sides use the accounts connection that Ambiente opens
// and fills before the benchmarks start. The pricing also writes to the memo in rq::estado(),
// which faixas empties at the start of each pass.
const int kConsumos = tamanhoBench(100000);

struct Ambiente {
    QTemporaryDir dir;
    db::Params p;

    Ambiente()
    {
        p = parametrosBench(dir.path(), "benchfaixas");
        abreBancosBench(p);
        db::Connection &c = *rq::estado().Conexao_Contas;
        // One transaction for all 5 x 20 x 6 = 600 bands, of which the benchmarks ask for the six
        // of category A, subcategory 7.
        db::Transaction t(c);
        // Six bands of the set priced, among the other sets of the annex.
        for (int cat = 0; cat < 5; ++cat)
            for (int sub = 1; sub <= 20; ++sub)
                for (int lim : {10, 20, 30, 50, 100, 99999})
                    c.exec("INSERT INTO AnexoFaixa (Cod_tarifa, Tipo, Categ, Sub_categ, Origem, Faixa_cons, "
                           "Vl_atual, Vl_inclusao) VALUES (1, 'H', ?, ?, 'A', ?, ?, ?)",
                           {QString("ABCDO").mid(cat, 1), sub, lim, QString::number(1 + lim % 7) + ".25", "1"});
        t.commit();
        analisaBench(c);
    }
    ~Ambiente() { fechaBancosBench(p); }
};

Ambiente *gAmbiente = nullptr;

// Cycles through 0 to 119, so the consumptions fall on both sides of the limits 10 to 100: i = 125
// gives 5, i = 119 passes 100 and reaches the last band.
db::Dinheiro consumo(int i) { return db::Dinheiro::deInteiro(i % 120); }

void bruto()
{
    db::Connection &c = *rq::estado().Conexao_Contas;
    for (int i = 0; i < kConsumos; ++i)
        benchmark::DoNotOptimize(c.query("SELECT Faixa_cons, Vl_atual, Vl_inclusao, Categ FROM AnexoFaixa "
                                         "WHERE Tipo = ? AND Categ = ? AND Sub_categ = ? AND Origem = ? "
                                         "ORDER BY Faixa_cons",
                                         {"H", "A", 7, "A"}));
}

void faixas()
{
    db::Connection &c = *rq::estado().Conexao_Contas;
    // Without this the memo would go on growing from pass to pass, and memoria_kb would no longer
    // be the size of one pass.
    rq::estado().vMemoriaCalculo.clear();
    for (int i = 0; i < kConsumos; ++i) {
        // A new object each time, so no remaining consumption or total carries over from the one
        // before.
        suite::CalculoFaixas f;
        f.tipo = "H";
        f.categ = "A";
        f.sub_categ = 7;
        f.origem = "A";
        f.TipoCalculo = "C";
        f.OpcaoMemoria = "3";
        f.ConsumoRestante = consumo(i);
        suite::Calcula_ValorFaixas(c, f);
        benchmark::DoNotOptimize(f.ValorTotal);
    }
}

void Bruto(benchmark::State &state)
{
    ContagemBench conta(state);
    for (auto _ : state)
        bruto();
}

void Faixas(benchmark::State &state)
{
    ContagemBench conta(state);
    for (auto _ : state)
        faixas();
    // Counts two bytes for each unit of size(), so 512 units make one kilobyte: 51,200 give 100.
    state.counters["memoria_kb"] = double(rq::estado().vMemoriaCalculo.size()) / 512.0;
}

void Razao(benchmark::State &state) { razaoAlternada(state, bruto, faixas, 2.0); }

} // namespace

BENCHMARK(Bruto)->Iterations(iteracoesBench(1))->Unit(benchmark::kMillisecond);
BENCHMARK(Faixas)->Iterations(iteracoesBench(1))->Unit(benchmark::kMillisecond);
BENCHMARK(Razao)->Name("Faixas/Razao")->Iterations(iteracoesBench(2))->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // A default-constructed QLocale takes this one, so it is set before anything is priced.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Made after the arguments are checked, so a mistyped option ends the program before any
    // database is set up.
    Ambiente a;
    gAmbiente = &a;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
