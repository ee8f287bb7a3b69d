#!/usr/bin/env bash
# Builds the benchmarks and runs each program on SQLite and then at once on a
# throw-away PostgreSQL cluster (a shared machine's load changes by the
# minute: the pair run back to back is what the ratio compares), and prints a
# table of both backends side by side with the statements and round trips per
# operation where a benchmark counts them.
# RQ_BENCH_PROGS="impressao importacao" runs (and builds) only those programs.
# Extra arguments go to the benchmark programs (e.g. --benchmark_filter=Nome).
# --smoke (first argument): every program builds its data set
# RQ_BENCH_ESCALA (50) times smaller and runs each benchmark once, to see
# that every program still completes on both backends; its times mean
# nothing.
# --growth (first argument, or after --smoke): runs the programs twice, with
# their tables at the default size and RQ_BENCH_TAMANHO (10) times larger,
# and prints each benchmark's time at both sizes and the growth (time at the
# larger over time at the default) per backend, of the programs whose
# tables grow with it (RQ_BENCH_PROGS chooses among them). With --smoke it
# only shows that the larger data sets build and every program completes.
# RQ_BENCH_RONDAS=3 with --growth repeats it in rounds (each round runs
# every program at both sizes on both backends, its results in a folder of
# its own) and the table gives the median time at each size, the growth of
# the medians, the spread of one round's growth and the CPU growth: one idle
# run of the same code moves by up to 2.8x (the disk's commit waits), so a
# single round gives no verdict. Each benchmark runs three times in a
# program (--benchmark_repetitions=3, over the data set it built once,
# in the program's order; another count as an extra argument): a
# round's figure is the median of those, and with one round the table
# reads the repetitions as it reads rounds.
# RQ_BENCH_PG_OPCOES="shared_buffers=1GB wal_buffers=16MB" gives the
# throw-away cluster those server settings (each one -o to pg_virtualenv);
# without it the cluster keeps pg_virtualenv's defaults but one:
# wal_init_zero=off. A running server reuses the WAL segments behind its
# checkpoints; this cluster has only the few its one checkpoint after the
# data build keeps, and a commit that runs out of them would wait for a new
# 16 MB segment to be zero-filled (atualizacao_baixa: up to 22 commits over
# 25 ms a run with the checkpoint alone, none with this). The server also
# loads its statement statistics (pg_stat_statements, room for 50000
# statements), from which the benchmarks count the shared buffers their
# statements read (buffers); shared_preload_libraries= turns them off. A
# setting named in RQ_BENCH_PG_OPCOES comes after these and wins.
# Each program's seconds per size and backend are kept in
# build/bench/resultados/tempos.
# A program that fails (or a benchmark that reports an error) does not stop
# the others; the run exits non-zero naming the failures.
set -euo pipefail
cd "$(dirname "$0")/.."
curta=0
crescimento=0
if [ "${1:-}" = --smoke ]; then
  curta=1
  shift
  export RQ_BENCH_ESCALA=${RQ_BENCH_ESCALA:-50}
fi
if [ "${1:-}" = --growth ]; then
  crescimento=1
  shift
  fator=${RQ_BENCH_TAMANHO:-10}
  [ "$fator" -gt 1 ] 2>/dev/null || { echo "RQ_BENCH_TAMANHO must be above 1 with --growth" >&2; exit 2; }
fi
rondas=${RQ_BENCH_RONDAS:-1}
[ "$rondas" -ge 1 ] 2>/dev/null || { echo "RQ_BENCH_RONDAS must be 1 or more" >&2; exit 2; }
if [ "$rondas" -gt 1 ] && [ "$crescimento" = 0 ]; then
  echo "RQ_BENCH_RONDAS goes with --growth" >&2
  exit 2
fi
read -r -a pares_pg <<< "${RQ_BENCH_PG_OPCOES:-}"
opcoes=(-o wal_init_zero=off -o shared_preload_libraries=pg_stat_statements -o pg_stat_statements.max=50000)
for o in ${pares_pg[@]+"${pares_pg[@]}"}; do
  case "$o" in
    [a-z]*=?*) opcoes+=(-o "$o") ;;
    *) echo "RQ_BENCH_PG_OPCOES: $o is not name=value" >&2; exit 2 ;;
  esac
done
if [ "$curta" = 1 ]; then set -- --benchmark_min_time=0.001 "$@"; fi
# A growth figure is each benchmark's median of three repetitions: one
# repetition alone carries a moment's slowness into its growth. They run in
# the program's order, one after the other: a program's later benchmarks
# can rely on what an earlier one did (the search's without its indexes).
# An explicit --benchmark_repetitions wins.
if [ "$curta" = 0 ] && [ "$crescimento" = 1 ] && [[ " $* " != *" --benchmark_repetitions="* ]]; then
  set -- --benchmark_repetitions=3 "$@"
fi
progs=(busca logradouro pedidoligacao diversos baixa impressao transf_cadastro baixa_commit transf_ligacao painel insercao_diversos altcad coletor revelia painel_geracao altcad_usuario insercao_pedido insercao_revelia consulta fila supervisao carga_pedido listagem_os listagem_corresp reaviso)
progs+=(altcad_gravacao importacao atualizacao_baixa envio_remoto bda listagem_req protocolo remessa manobra)
progs+=(download_link lancamento_link ultimas_leituras)
progs+=(faixas grade links)
progs+=(desconto)
progs+=(manobra_listagem guias_conversao desfaz_baixa cancela_periodo)
progs+=(refis limpeza)
progs+=(recad recad_grupos)
progs+=(recad_combinado)
progs+=(reconstrucao validacao primeiro_registro colunas_codbarras)
progs+=(conversao)
progs+=(credito contaspagas)
progs+=(etapas_contas_40_leituras conversoes_2925)
progs+=(etapas_contas_50_leituras)
progs+=(etapas_contas_506_consumo)
progs+=(divisao_refis)
progs+=(bloco6031)
progs+=(tecnico atendimentos)
progs+=(identificacao)
progs+=(remessa_cnab240 remessa_baixa)
progs+=(partida)
# The programs whose tables RQ_BENCH_TAMANHO grows: --growth runs these
# unless RQ_BENCH_PROGS names others.
crescem=(busca logradouro consulta pedidoligacao insercao_pedido impressao painel baixa_commit baixa importacao)
crescem+=(transf_ligacao transf_cadastro atualizacao_baixa remessa remessa_baixa listagem_os listagem_req)
crescem+=(partida)
if [ "$crescimento" = 1 ]; then progs=("${crescem[@]}"); fi
if [ -n "${RQ_BENCH_PROGS:-}" ]; then read -r -a progs <<< "$RQ_BENCH_PROGS"; fi
RQ_CMAKE_ARGS="-DRQ_BENCH=ON" bash scripts/setup.sh "${progs[@]/#/bench_}"
out=build/bench/resultados
rm -rf "$out"
mkdir -p "$out"

# No arguments must stay none (an empty quoted one is an unknown flag).
args=""
if [ $# -gt 0 ]; then args=$(printf ' %q' "$@"); fi
inicio=$(date +%s)
# Each program at each size, SQLite then PostgreSQL; with --growth the
# default size first, each size's results in a folder of its own (under
# r<round>/ with more than one round).
if [ "$crescimento" = 1 ]; then tamanhos="1 $fator"; else tamanhos=${RQ_BENCH_TAMANHO:-1}; fi
pg_virtualenv -t "${opcoes[@]}" bash -c "for r in \$(seq $rondas); do
 for b in ${progs[*]}; do
  for t in $tamanhos; do
    d=$out; [ $rondas = 1 ] || d=$out/r\$r
    [ $crescimento = 0 ] || d=\$d/\${t}x
    mkdir -p \$d
    rodada=; [ $rondas = 1 ] || rodada=\", round \$r of $rondas\"
    echo \"== \$b, size \${t}x\$rodada (load average: \$(cut -d' ' -f1-3 /proc/loadavg))\"
    for be in sqlite postgres; do
      s=\$(date +%s)
      RQ_BENCH_TAMANHO=\$t RQ_BENCH_BACKEND=\$be ./build/bench/bench_\$b --benchmark_out=\$d/\$b.\$be.json \\
        --benchmark_out_format=json$args || echo \"\$b (\$be, \${t}x): exit \$?\" >> $out/falhas
      echo \"\$b \$be \${t}x round \$r: \$(( \$(date +%s) - s )) s\" >> $out/tempos
    done
  done
 done
done"
# A benchmark that skips with an error leaves its program's exit status 0.
python3 - "$out" >> "$out/falhas" <<'PY'
import json, pathlib, sys
for f in sorted(pathlib.Path(sys.argv[1]).rglob("*.json")):
    try:
        data = json.loads(f.read_text())
    except ValueError:
        print(f"{f.relative_to(sys.argv[1])}: unreadable results")
        continue
    for b in data.get("benchmarks", []):
        if b.get("error_occurred"):
            print(f"{f.relative_to(sys.argv[1])}: {b['name']}: {b.get('error_message', '')}")
PY

echo "== Both backends (load average: $(cut -d' ' -f1-3 /proc/loadavg); $(( $(date +%s) - inicio )) s)"
if [ "$curta" = 0 ] && [ "$crescimento" = 1 ] && [ "$rondas" = 1 ]; then
  python3 bench/tabela.py --growth "$out/1x" "$out/${fator}x"
elif [ "$curta" = 0 ] && [ "$crescimento" = 1 ]; then
  python3 bench/tabela.py --self-check
  pares=()
  for r in $(seq "$rondas"); do pares+=("$out/r$r/1x" "$out/r$r/${fator}x"); done
  python3 bench/tabela.py --growth "${pares[@]}"
elif [ "$curta" = 0 ]; then
  python3 bench/tabela.py "$out"
fi
if [ -s "$out/falhas" ]; then
  echo "== Failed:"
  cat "$out/falhas"
  exit 1
fi
