#!/usr/bin/env bash
# Builds and starts the program on the embedded SQLite databases.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
exec ./build/src/requerimento "$@"
