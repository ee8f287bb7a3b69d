// Opening the miscellaneous request window over 20,000 streets against the
// raw street query and its street lines.

#include "janela_ruas.h"
#include "requests/misc/frmrequerimentosdiversos.h"

BENCHMARK(BrutoRuas)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(AbreJanelaRuas, rq::FrmRequerimentosDiversos)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) { return RodaBenchRuas(argc, argv, "benchdiv"); }
