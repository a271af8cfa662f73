#!/usr/bin/env bash
# Sets up everything on a fresh Debian 12 machine, then builds and runs the whole
# test suite twice: a normal build and one with address and undefined-behaviour
# sanitizers. Each run gets a private D-Bus session, gnome-keyring and Xvfb.
#   scripts/test.sh              both builds
#   TIKLO_PRESETS=default scripts/test.sh   just one
# Then the fuzz targets run briefly on their seeds (scripts/fuzz.sh --ci);
#   TIKLO_FUZZ=0 scripts/test.sh             skips that stage
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

for preset in ${TIKLO_PRESETS:-default asan}; do
  echo "== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$(nproc)"
  echo "== $preset tests"
  scripts/test-session.sh ctest --preset "$preset" -j "$(nproc)"
done

if [ "${TIKLO_FUZZ:-1}" != 0 ]; then
  echo "== fuzz build"
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j "$(nproc)"
  echo "== fuzz targets on their seeds"
  scripts/fuzz.sh --ci
fi
