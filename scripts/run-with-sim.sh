#!/usr/bin/env bash
# Makes a one-off token, gives it to the simulator (as a file) and to Tiklo
# (through the session's secret store, under the development identity), runs
# both, and removes the token from the secret store when Tiklo ends.
# With --no-token Tiklo starts as on a first start, without a stored token, and
# opens its settings; the simulator's token is then in a file to paste from.
#   run-with-sim.sh BUILD_DIR PORT [--no-token] [simulator options]
set -euo pipefail
build="$1" port="$2"
shift 2
store_token=1
if [ "${1:-}" = "--no-token" ]; then
  store_token=0
  shift
fi
# The identity of a build against the simulator.
app_id=app.tiklo.Tiklo.Devel

tokdir=$(mktemp -d)
cleanup() {
  kill "${sim_pid:-}" 2>/dev/null || true
  secret-tool clear xdg:schema org.qt.keychain server "$app_id" user timebutler-personal-token \
    2>/dev/null || true
  rm -rf "$tokdir"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
umask 077
head -c 24 /dev/urandom | base64 | tr -d '/+=\n' >"$tokdir/token"

# The token travels on standard input, never as an argument.
if [ "$store_token" = 0 ]; then
  secret-tool clear xdg:schema org.qt.keychain server "$app_id" user timebutler-personal-token \
    2>/dev/null || true
  echo "run: no token stored; paste the simulator's token from $tokdir/token into the settings"
else
  secret-tool store --label="Tiklo (development)" xdg:schema org.qt.keychain \
    server "$app_id" user timebutler-personal-token type plaintext <"$tokdir/token"
fi

"$build/tools/timebutler-sim/timebutler-sim" --port "$port" --token-file "$tokdir/token" "$@" &
sim_pid=$!
sleep 0.5
"$build/src/tiklo"
