// Opening the integrated registration-change window over 20,000 streets
// against the raw street query and its street lines.

#include "janela_ruas.h"
#include "requests/registration/frmalteracaocadastral_integ.h"

BENCHMARK(BrutoRuas)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(AbreJanelaRuas, rq::FrmAlteracaoCadastral_Integ)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) { return RodaBenchRuas(argc, argv, "benchaltcad"); }
