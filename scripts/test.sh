#!/usr/bin/env bash
# Builds, then runs every test on SQLite and again on a throw-away PostgreSQL cluster.
set -euo pipefail
cd "$(dirname "$0")/.."
# The benchmarks too: each runs once, its data sets small, among the tests.
RQ_CMAKE_ARGS="-DRQ_BENCH=ON ${RQ_CMAKE_ARGS:-}" bash scripts/setup.sh
export QT_QPA_PLATFORM=offscreen
jobs="$(nproc)"

echo "== tests on SQLite"
(cd build && RQ_TEST_BACKEND=sqlite ctest -j"$jobs" --output-on-failure --timeout 600)

echo "== tests on PostgreSQL"
# The server at its default connection limit: a workstation costs it its two
# suite connections however many rows its windows hold. Its lock table is
# larger: each test makes and drops whole suite pairs (about 2,300 locks at
# the peak) and the default table holds about three of them side by side.
pg_virtualenv -t -o max_locks_per_transaction=512 bash -c "cd build && RQ_TEST_BACKEND=postgres ctest -j$jobs --output-on-failure --timeout 600"
