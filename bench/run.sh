#!/usr/bin/env bash
# Builds the benchmarks and runs them on SQLite, then on a throw-away
# PostgreSQL cluster. Extra arguments go to the benchmark program
# (e.g. --benchmark_filter=Nome).
set -euo pipefail
cd "$(dirname "$0")/.."
RQ_CMAKE_ARGS="-DRQ_BENCH=ON" bash scripts/setup.sh
# No arguments must stay none (an empty quoted one is an unknown flag).
args=""
if [ $# -gt 0 ]; then args=$(printf ' %q' "$@"); fi

echo "== SQLite"
RQ_BENCH_BACKEND=sqlite ./build/bench/bench_busca "$@"
RQ_BENCH_BACKEND=sqlite ./build/bench/bench_logradouro "$@"
RQ_BENCH_BACKEND=sqlite ./build/bench/bench_pedidoligacao "$@"
RQ_BENCH_BACKEND=sqlite ./build/bench/bench_baixa "$@"
RQ_BENCH_BACKEND=sqlite ./build/bench/bench_transf_cadastro "$@"

echo "== PostgreSQL"
pg_virtualenv bash -c "RQ_BENCH_BACKEND=postgres ./build/bench/bench_busca$args && RQ_BENCH_BACKEND=postgres ./build/bench/bench_logradouro$args && RQ_BENCH_BACKEND=postgres ./build/bench/bench_pedidoligacao$args && RQ_BENCH_BACKEND=postgres ./build/bench/bench_baixa$args && RQ_BENCH_BACKEND=postgres ./build/bench/bench_transf_cadastro$args"
