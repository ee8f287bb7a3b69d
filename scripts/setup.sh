#!/usr/bin/env bash
# Installs what the build needs (Debian packages), configures and builds
# (only the targets named as arguments, when there are any).
set -euo pipefail
cd "$(dirname "$0")/.."

PKGS=(cmake g++ make pkg-config ccache lld qt6-base-dev libqt6sql6-sqlite libqt6sql6-psql libpq-dev libsqlite3-dev
      libgl-dev googletest libgtest-dev libbenchmark-dev valgrind postgresql postgresql-common fonts-dejavu-core
      qt6-translations-l10n faketime)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo ${RQ_CMAKE_ARGS:-} >/dev/null
cmake --build build -j"${RQ_JOBS:-$(nproc)}" ${1:+--target "$@"}
