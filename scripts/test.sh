#!/usr/bin/env bash
# Sets up everything on a fresh Debian 12 machine, then builds and runs the whole
# test suite twice: the optimised build that ships (default) and a debug build with
# address and undefined-behaviour sanitizers (asan, clang), which also holds the
# libFuzzer targets. Each run gets a private D-Bus session, gnome-keyring and Xvfb.
#   scripts/test.sh                          both builds
#   TIKLO_PRESETS=default scripts/test.sh    just one
# Then the fuzz targets run briefly on their seeds (scripts/fuzz.sh --ci);
#   TIKLO_FUZZ=0 scripts/test.sh             skips that stage
# Compiles go through ccache (installed here), so a second run on the same machine,
# from any folder, rebuilds only what changed.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

stage() { echo "== $* ($(date +%T))"; }
ccache --zero-stats >/dev/null 2>&1 || true

presets=${TIKLO_PRESETS:-default asan}
for preset in $presets; do
  stage "$preset build"
  cmake --preset "$preset" >/dev/null
  # One job more than cores: moc, links and cache writes leave a core idle at times.
  cmake --build --preset "$preset" -j "$(($(nproc) + 1))"
  stage "$preset tests"
  scripts/test-session.sh ctest --preset "$preset" -j "$(nproc)"
done

if [ "${TIKLO_FUZZ:-1}" != 0 ]; then
  # The asan build has the fuzz targets already; without it, the fuzz preset's.
  case " $presets " in
    *" asan "*) export TIKLO_FUZZ_BUILD=build/asan ;;
    *) stage "fuzz build"; cmake --preset fuzz >/dev/null; cmake --build --preset fuzz -j "$(nproc)" ;;
  esac
  stage "fuzz targets on their seeds"
  scripts/fuzz.sh --ci
fi

stage "done"
ccache --show-stats 2>/dev/null | grep -E "Hits|Misses" || true
