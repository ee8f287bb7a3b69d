#!/usr/bin/env bash
# Prints the figures a change must keep within budget: a clean build on N cores
# with a cold cache, the share of files a second CI build in another fresh
# clone compiles again, and each backend's test time.
#
#   bash tools/medidas.sh [cores]        (default 2)
#
# Measures the committed HEAD (fresh clones, as CI sees it), pinned to the
# first N cores this shell may use (RQ_CPUS="2,3" picks others). The compiler
# cache is a throw-away folder, so the developers' cache is neither used nor
# wiped. Wall time depends on what else the machine runs: the load average and
# the CPU time (user+sys) are printed beside it.
set -euo pipefail
cores="${1:-2}"
repo="$(cd "$(dirname "$0")/.." && pwd)"
if [ -z "${RQ_CPUS:-}" ]; then
  RQ_CPUS="$(taskset -cp $$ | sed 's/.*: //' | tr ',' '\n' |
             awk -F- '{ if (NF == 2) for (i = $1; i <= $2; i++) print i; else print $1 }' |
             head -n "$cores" | paste -sd,)"
fi
tmp="$(mktemp -d /tmp/rq-medidas.XXXXXX)"
trap 'rm -rf "$tmp"' EXIT
export CCACHE_DIR="$tmp/ccache"
export QT_QPA_PLATFORM=offscreen
pin=(taskset -c "$RQ_CPUS")

# Runs a command pinned to the chosen cores; prints "<label>: wall, CPU, load".
medido() {
  local label="$1"; shift
  local antes; antes="$(cut -d' ' -f1 /proc/loadavg)"
  /usr/bin/time -f "%e %U %S" -o "$tmp/tempo" "${pin[@]}" "$@" >"$tmp/saida" 2>&1 ||
    { tail -n 40 "$tmp/saida"; echo "$label: failed" >&2; exit 1; }
  read -r wall user sys <"$tmp/tempo"
  printf '%-34s wall %7.1f s   CPU %7.1f s   load %s -> %s\n' "$label:" "$wall" \
    "$(echo "$user + $sys" | bc)" "$antes" "$(cut -d' ' -f1 /proc/loadavg)"
}

# Compilations the cache answered and those it had to run, since the last zeroing.
contagem() {
  ccache --print-stats | awk '
    /^(direct|preprocessed)_cache_hit\t/ { hit += $2 }
    /^(cache_miss|could_not_use_precompiled_header|unsupported_[a-z_]*)\t/ { miss += $2 }
    END { print hit + 0, miss + 0 }'
}

echo "HEAD $(git -C "$repo" rev-parse --short HEAD), cores $RQ_CPUS, $(nproc --all) on the machine"
for c in a b; do git clone -q "$repo" "$tmp/$c"; done

ccache -z >/dev/null
medido "clean build, cold cache" bash "$tmp/a/scripts/setup.sh"
read -r hit miss < <(contagem)
echo "  compilations: $miss"

ccache -z >/dev/null
medido "second clone, cache of the first" bash "$tmp/b/scripts/setup.sh"
read -r hit miss < <(contagem)
echo "  compiled again: $miss of $((hit + miss)) ($(( (100 * miss + (hit + miss) / 2) / (hit + miss) )) %)"

cd "$tmp/b/build"
medido "tests on SQLite" env RQ_TEST_BACKEND=sqlite ctest -j"$cores" --timeout 600 --output-on-failure
medido "tests on PostgreSQL" pg_virtualenv -t -o max_connections=300 \
  bash -c "RQ_TEST_BACKEND=postgres ctest -j$cores --timeout 600 --output-on-failure"
