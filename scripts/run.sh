#!/usr/bin/env bash
# Sets up everything on a fresh Debian 12 machine, builds Tiklo against the
# Timebutler simulator on this machine, and runs both: no account needed.
#
# The build is a development build (identity app.tiklo.Tiklo.Devel: its own
# secret, options folder and bus name), so it runs beside a real Tiklo and never
# touches the real token or options. On a desktop it uses your session bus and
# display, so its icon appears in your tray; the simulator's one-off token is
# kept in your secret store under the development identity and removed on exit.
# Without a desktop (or with TIKLO_RUN_PRIVATE=1) it runs in a private session:
# its own D-Bus session bus, keyring and Xvfb. Stop with Ctrl+C.
#   scripts/run.sh [--no-token] [--scenario NAME]   (timebutler-sim --help lists scenarios;
#   --no-token starts as the first time, without a token, with the settings open)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

port="${TIKLO_SIM_PORT:-47800}"
build=build/sim
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTIKLO_BUILD_TESTS=OFF \
  -DTIKLO_SERVICE_URL="http://127.0.0.1:$port/api/v2" >/dev/null
cmake --build "$build" --target tiklo timebutler-sim -j "$(nproc)"

has_desktop() {
  [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || return 1
  [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || [ -S "${XDG_RUNTIME_DIR:-/nonexistent}/bus" ] || return 1
  # A secret store must answer there, or Tiklo could not read its token.
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
    string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true' ||
    dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.ListActivatableNames \
      2>/dev/null | grep -q '"org.freedesktop.secrets"'
}

if [ -z "${TIKLO_RUN_PRIVATE:-}" ] && has_desktop; then
  echo "run: on your desktop session (TIKLO_RUN_PRIVATE=1 for a private one)"
  exec scripts/run-with-sim.sh "$build" "$port" "$@"
fi
echo "run: in a private session (no desktop session bus with a secret store found)"
TIKLO_SESSION_DISPLAY=keep exec scripts/test-session.sh scripts/run-with-sim.sh "$build" "$port" "$@"
