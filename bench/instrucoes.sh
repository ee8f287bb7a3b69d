#!/usr/bin/env bash
# The client's instructions per operation under callgrind, at the default
# size and RQ_BENCH_TAMANHO (10) times larger, on SQLite and on a throw-away
# PostgreSQL cluster: exact counts where this machine's wall and CPU times
# move by up to 2x between rounds of one binary. Only the timed parts of the
# benchmarks that count through ContagemBench are collected
# (bench/instrucoes.h); a benchmark without it shows no row.
# PostgreSQL's server runs outside valgrind: its rows are the client's own
# work (the program, the driver, reading the results), never the engine's;
# the server's share is in its buffer counts, not here.
# RQ_BENCH_PROGS="busca painel" chooses the programs (default: a few
# keystroke paths). Google Benchmark 1.7 has no fixed iteration count on
# the command line: RQ_INSTR_TEMPO (0.5, in valgrind's CPU seconds) is the
# minimum time, the count grows from one iteration until a trial passes it,
# and the reported trial (the last) is what counts; its iterations are in
# the table. One repetition. Extra arguments go to the programs.
# RQ_BENCH_PG_OPCOES="name=value ..." as in bench/run.sh.
# Each program's seconds per size and backend (valgrind slows the data
# build as well, several times over) are kept in build/bench/instrucoes/tempos
# (RQ_INSTR_PASTA="build/bench/outra": another folder, for a second run
# beside the first: the counts do not mind the load).
set -euo pipefail
cd "$(dirname "$0")/.."
out=${RQ_INSTR_PASTA:-build/bench/instrucoes}
fator=${RQ_BENCH_TAMANHO:-10}
if [ "${1:-}" = --dentro ]; then
  # Inside the cluster's environment: every program at both sizes.
  shift
  read -r -a progs <<< "$RQ_INSTR_PROGS"
  for b in "${progs[@]}"; do
    for t in 1 "$fator"; do
      d=$out/${t}x
      mkdir -p "$d"
      for be in sqlite postgres; do
        s=$(date +%s)
        echo "== $b, ${t}x, $be (load average: $(cut -d' ' -f1-3 /proc/loadavg))"
        RQ_BENCH_TAMANHO=$t RQ_BENCH_BACKEND=$be valgrind -q --tool=callgrind --instr-atstart=no \
          --collect-atstart=no --callgrind-out-file="$d/$b.$be.cg.%p" ./build/bench/bench_"$b" \
          --benchmark_min_time="${RQ_INSTR_TEMPO:-0.5}" --benchmark_repetitions=1 --benchmark_color=false \
          --benchmark_out="$d/$b.$be.json" --benchmark_out_format=json "$@" > "$d/$b.$be.txt" \
          || echo "$b ($be, ${t}x): exit $?" >> "$out/falhas"
        python3 bench/instrucoes.py --resume "$d/$b.$be"
        echo "$b $be ${t}x: $(( $(date +%s) - s )) s" | tee -a "$out/tempos"
      done
    done
  done
  exit 0
fi
[ "$fator" -gt 1 ] 2>/dev/null || { echo "RQ_BENCH_TAMANHO must be above 1" >&2; exit 2; }
python3 bench/instrucoes.py --self-check
read -r -a progs <<< "${RQ_BENCH_PROGS:-busca logradouro consulta insercao_pedido transf_ligacao painel}"
opcoes=(-o wal_init_zero=off)
for o in ${RQ_BENCH_PG_OPCOES:-}; do
  [[ "$o" == [a-z]*=?* ]] || { echo "RQ_BENCH_PG_OPCOES: $o is not name=value" >&2; exit 2; }
  opcoes+=(-o "$o")
done
RQ_CMAKE_ARGS="-DRQ_BENCH=ON" bash scripts/setup.sh "${progs[@]/#/bench_}"
rm -rf "$out"
mkdir -p "$out"
RQ_INSTR_PROGS="${progs[*]}" pg_virtualenv -t "${opcoes[@]}" bash bench/instrucoes.sh --dentro "$@"
echo "== Instructions per operation (client only; $fator x = RQ_BENCH_TAMANHO)"
python3 bench/instrucoes.py --tabela "$out" "$fator"
if [ -s "$out/falhas" ]; then
  echo "== Failed:"
  cat "$out/falhas"
  exit 1
fi
