#!/usr/bin/env bash
# Inside a private session: makes a one-off token, gives it to the simulator
# (as a file) and to Tiklo (through the session's keyring), then runs both.
#   run-with-sim.sh BUILD_DIR PORT [simulator options]
set -euo pipefail
build="$1" port="$2"
shift 2

tokdir=$(mktemp -d)
trap 'rm -rf "$tokdir"; kill "${sim_pid:-}" 2>/dev/null || true' EXIT
umask 077
head -c 24 /dev/urandom | base64 | tr -d '/+=\n' >"$tokdir/token"

# The token travels on standard input, never as an argument.
secret-tool store --label="Tiklo" xdg:schema org.qt.keychain \
  server app.tiklo.Tiklo user timebutler-personal-token type plaintext <"$tokdir/token"

"$build/tools/timebutler-sim/timebutler-sim" --port "$port" --token-file "$tokdir/token" "$@" &
sim_pid=$!
sleep 0.5
"$build/src/tiklo"
