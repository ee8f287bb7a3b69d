// Opening the window of work orders without request over 20,000 streets
// against the raw street query and its street lines.

#include "janela_ruas.h"
#include "orders/direct/frmos_revelia.h"

BENCHMARK(BrutoRuas)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(AbreJanelaRuas, rq::FrmOs_Revelia)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return RodaBenchRuas(argc, argv, "benchrev", [] {
        // The window keeps its copies under the systems' keys.
        rq::estado().Sistema_Contas = "CONTAS";
        rq::estado().Sistema_Requerimento = "REQUERIMENTO";
    });
}
