#!/usr/bin/env bash
# Runs a command inside a private test session: its own D-Bus session bus, an
# unlocked gnome-keyring (secrets only) with its data in a temporary folder,
# and an Xvfb display. Nothing of the user's own session is touched.
#   scripts/test-session.sh COMMAND [ARGS...]
# With TIKLO_SESSION_DISPLAY=keep and DISPLAY set, windows go to that display
# instead of Xvfb (how scripts/run.sh shows Tiklo).
set -euo pipefail

if [ -z "${TIKLO_IN_TEST_SESSION:-}" ]; then
  export TIKLO_IN_TEST_SESSION=1
  exec dbus-run-session -- "$0" "$@"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/tiklo-session.XXXXXX")
xvfb_pid=""
keyring_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  [ -n "$keyring_pid" ] && kill "$keyring_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" \
       XDG_CACHE_HOME="$work/cache" XDG_STATE_HOME="$work/state" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# A throw-away password creates and unlocks the default "login" collection.
printf 'test-session' | gnome-keyring-daemon --foreground --unlock --components=secrets >"$work/keyring.env" 2>"$work/keyring.log" &
keyring_pid=$!
for _ in $(seq 1 100); do
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
    string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true' && break
  sleep 0.05
done

if [ "${TIKLO_SESSION_DISPLAY:-}" != keep ] || [ -z "${DISPLAY:-}" ]; then
  # Xvfb picks a free display and tells us which.
  exec {dfd}<> <(:)
  Xvfb -displayfd "$dfd" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  read -r -t 10 display <&"$dfd" || { echo "test-session: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
  export DISPLAY=":$display"
fi

"$@"
