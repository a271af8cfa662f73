#!/usr/bin/env bash
# Sets up everything on a fresh Debian 12 machine, builds Tiklo against the
# Timebutler simulator on this machine, and runs both: no account needed.
#
# Tiklo runs in a private session (its own D-Bus session bus, keyring and
# settings folder), so this never touches your real token or options. The
# simulator prints every request it gets. Stop with Ctrl+C.
#   scripts/run.sh [--scenario NAME]      (timebutler-sim --help lists scenarios)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

port="${TIKLO_SIM_PORT:-47800}"
build=build/sim
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTIKLO_BUILD_TESTS=OFF \
  -DTIKLO_SERVICE_URL="http://127.0.0.1:$port/api/v2" >/dev/null
cmake --build "$build" --target tiklo timebutler-sim -j "$(nproc)"

TIKLO_SESSION_DISPLAY=keep exec scripts/test-session.sh scripts/run-with-sim.sh "$build" "$port" "$@"
