#!/usr/bin/env bash
# Runs the same benchmark programs of two builds (e.g. a commit before a
# change and after it) in one throw-away PostgreSQL cluster, alternated per
# program and backend (old SQLite, new SQLite, old PostgreSQL, new
# PostgreSQL: the machine's load hits both alike), and prints each build's
# table (bench/tabela.py) with the load average of each run.
# Usage: bench/compara.sh OLD_BUILD_DIR NEW_BUILD_DIR [program...]
set -euo pipefail
cd "$(dirname "$0")/.."
antigo=$(realpath "$1")
novo=$(realpath "$2")
shift 2
progs=("$@")
if [ ${#progs[@]} -eq 0 ]; then
  progs=(impressao transf_cadastro transf_ligacao insercao_diversos insercao_pedido listagem_os altcad_gravacao importacao)
fi
out=$(mktemp -d)
mkdir -p "$out/antigo" "$out/novo"
pg_virtualenv -t -o max_connections=300 bash -c "set -e; for b in ${progs[*]}; do
  for be in sqlite postgres; do
    for v in antigo novo; do
      [ \$v = antigo ] && dir=$antigo || dir=$novo
      echo \"== \$b \$be \$v (load average: \$(cut -d' ' -f1-3 /proc/loadavg))\"
      RQ_BENCH_BACKEND=\$be \$dir/bench/bench_\$b --benchmark_out=$out/\$v/\$b.\$be.json --benchmark_out_format=json
    done
  done
done"
for v in antigo novo; do
  echo "== $v"
  python3 bench/tabela.py "$out/$v"
done
echo "== end (load average: $(cut -d' ' -f1-3 /proc/loadavg)); JSON in $out"
