#!/usr/bin/env bash
# Builds and starts the program on the embedded SQLite databases.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh requerimento
# Without a launcher, the hand-off names the administrator created on first run.
for a in "$@"; do
  case "$a" in --operador|--operador=*) exec ./build/src/requerimento "$@" ;; esac
done
exec ./build/src/requerimento --operador "$(printf '%-34s%-10s' 'Administrador do Sistema' 'ADMIN')" "$@"
