// Bill links of 10,000 connections with three open bills each (mode 2), on
// the backend named by RQ_BENCH_BACKEND (sqlite|postgres), against the bare
// select of the same bills. Links/Razao reports the ratio, which must stay
// within 2.

#include "common/controletelas.h"
#include "suite/consultas/links.h"

#include <QTemporaryDir>
#include "parametros.h"

#include <benchmark/benchmark.h>

namespace {

// Both sides walk the connections one by one, so the cost compared is that of one
// Monta_LinksContaEmail call against one parameterised select. They share the bills and settings
// that the environment stores once before the run. Each side is timed alone and then both are
// handed to razaoAlternada for the ratio.
const int kLigacoes = tamanhoBench(10000);

struct Ambiente {
    QTemporaryDir dir;
    db::Params p;

    Ambiente()
    {
        p = parametrosBench(dir.path(), "benchlinks");
        abreBancosBench(p);
        // Set before the two calls below, which pass it as their system argument.
        rq::estado().Sistema_Contas = "CONTAS";
        db::Connection &c = *rq::estado().Conexao_Contas;
        rq::LeGrava_ControleTelas(true, rq::estado().Sistema_Contas, "CONTROLE_LINK", 4, "12");
        rq::LeGrava_ControleTelas(true, rq::estado().Sistema_Contas, "INSTALACAO", 5, "https://agua.exemplo.gov.br");
        db::Transaction t(c);
        // Each connection gets four bills, of which 202404 has situacao 1 and the other three 0.
        // With 10,000 connections that makes 40,000 rows, 30,000 of them matching the yardstick's
        // filter; the fourth gives the filter something to leave out.
        for (int lig = 1; lig <= kLigacoes; ++lig)
            for (const char *ref : {"202401", "202402", "202403", "202404"})
                c.exec("INSERT INTO ESPELHO_CONTA (cod_ligacao, data_ref, situacao, valor_conta, dt_venc) "
                       "VALUES (?, ?, ?, 10, ?)",
                       {lig, ref, QString(ref) == "202404" ? "1" : "0", QDate(2024, 5, 10).startOfDay()});
        t.commit();
        analisaBench(c);
    }
    ~Ambiente() { fechaBancosBench(p); }
};

void bruto()
{
    db::Connection &c = *rq::estado().Conexao_Contas;
    // One query per connection, not one for all, to match the call pattern of links().
    for (int lig = 1; lig <= kLigacoes; ++lig)
        benchmark::DoNotOptimize(c.query("SELECT cod_ligacao, data_ref, valor_conta, dt_venc FROM ESPELHO_CONTA "
                                         "WHERE situacao = '0' AND cod_ligacao = ?",
                                         {lig}));
}

void links()
{
    db::Connection &c = *rq::estado().Conexao_Contas;
    for (int lig = 1; lig <= kLigacoes; ++lig)
        benchmark::DoNotOptimize(suite::Monta_LinksContaEmail(c, lig, "", 2));
}

void Bruto(benchmark::State &state)
{
    ContagemBench conta(state);
    for (auto _ : state)
        bruto();
}

void Links(benchmark::State &state)
{
    ContagemBench conta(state);
    for (auto _ : state)
        links();
}

// The yardstick goes first and the measured side second; 2.0 is the limit for their ratio.
void Razao(benchmark::State &state) { razaoAlternada(state, bruto, links, 2.0); }

} // namespace

BENCHMARK(Bruto)->Iterations(iteracoesBench(2))->Unit(benchmark::kMillisecond);
BENCHMARK(Links)->Iterations(iteracoesBench(2))->Unit(benchmark::kMillisecond);
BENCHMARK(Razao)->Name("Links/Razao")->Iterations(iteracoesBench(3))->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Built only after the arguments are accepted, so a mistyped flag ends the program before any
    // data is loaded.
    Ambiente a;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
