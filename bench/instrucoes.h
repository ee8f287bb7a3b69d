#pragma once
// The client's instructions in a benchmark's timed part, under callgrind
// (bench/instrucoes.sh runs the programs with --instr-atstart=no
// --collect-atstart=no): on this machine wall and CPU time move by up to 2x
// between rounds of one binary, an instruction count does not. The data
// build up to the first timed part runs uninstrumented; each benchmark's
// timed part is collected (outside its pauses), and at its end dumped with a label that carries its sequence number and
// iterations, the same line printed on stdout among the benchmark's own
// report lines so the script can tell which benchmark a dump belongs to.
// Outside valgrind every call is one test of RUNNING_ON_VALGRIND.

#include <benchmark/benchmark.h>
#include <iostream>
#include <string>
#include <valgrind/callgrind.h>

namespace instrucoes {

struct Estado {
    bool coletando = false;
    int despejos = 0;
};
inline Estado &estado()
{
    static Estado e;
    return e;
}

inline void liga()
{
    if (RUNNING_ON_VALGRIND && !estado().coletando) {
        CALLGRIND_TOGGLE_COLLECT;
        estado().coletando = true;
    }
}

inline void desliga()
{
    if (RUNNING_ON_VALGRIND && estado().coletando) {
        CALLGRIND_TOGGLE_COLLECT;
        estado().coletando = false;
    }
}

// The timed part begins: collected, and from the first one on instrumented
// (the data build before it runs at a fraction of the instrumented
// slowdown). Instrumentation stays on: stopping it between benchmarks
// leaves the next dumps' totals inconsistent (negative summaries).
inline void inicia()
{
    if (!RUNNING_ON_VALGRIND)
        return;
    CALLGRIND_START_INSTRUMENTATION;
    liga();
}

// The timed part ends: its count is dumped (and zeroed).
inline void termina(benchmark::IterationCount iteracoes)
{
    if (!RUNNING_ON_VALGRIND)
        return;
    desliga();
    const std::string rotulo = "rq-instrucoes " + std::to_string(++estado().despejos) + " " + std::to_string(iteracoes);
    CALLGRIND_DUMP_STATS_AT(rotulo.c_str());
    std::cout << "@@" << rotulo << std::endl;
}

} // namespace instrucoes
