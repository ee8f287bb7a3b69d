#!/bin/sh
# Draws every window of the registry to a PNG, offscreen, on the embedded
# SQLite default: build/galeria/<menu entry>_<window>.png. Builds the shell's
# test program first when it is missing or stale.
set -e
raiz=$(cd "$(dirname "$0")/.." && pwd)
cd "$raiz"
RQ_JOBS=${RQ_JOBS:-2} bash scripts/setup.sh test_shell >/dev/null
pasta="$raiz/build/galeria"
rm -rf "$pasta"
QT_QPA_PLATFORM=offscreen RQ_TEST_BACKEND=sqlite RQ_SOURCE_DIR="$raiz" RQ_GALERIA="$pasta" \
    build/tests/test_shell --gtest_filter='LegibilidadeJanelas.EveryRegisteredWindowIsDrawnToTheGalleryFolder'
echo "gallery: $pasta"
