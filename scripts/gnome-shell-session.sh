#!/usr/bin/env bash
# Runs a command inside a private GNOME Shell 43 session: gnome-shell --headless
# --wayland with one 1280x800 virtual monitor and Xwayland, on a D-Bus session bus
# and a system bus of its own, with its runtime, config, data and cache folders in a
# temporary folder. The AppIndicator extension and our test probe extension
# (tests/support/gnome-shell) are enabled through dconf before the shell starts.
# logind is a stand-in (tiklo-test-logind) on the private system bus; nothing else of
# the machine's desktop is used.
#   scripts/gnome-shell-session.sh [--build DIR] -- COMMAND [ARGS...]
# COMMAND gets WAYLAND_DISPLAY, DISPLAY and XAUTHORITY (Xwayland's), DBUS_SESSION_BUS_ADDRESS,
# DBUS_SYSTEM_BUS_ADDRESS, XDG_RUNTIME_DIR, XDG_CURRENT_DESKTOP=GNOME,
# XDG_SESSION_TYPE=wayland, GNOME_SHELL_PROBE (the probe's command-line form) and
# GNOME_SHELL_LOG (the shell's log). The script returns COMMAND's exit status.
# DIR is the build folder holding the helpers (default $TIKLO_BUILD_DIR, else
# build/default); GNOME_SHELL_SESSION_TIMEOUT (seconds, default 60) bounds the start;
# GNOME_SHELL_KEEP_LOG=FILE keeps a copy of the shell's log after the session.
# Screenshot tools call "$GNOME_SHELL_PROBE" screenshot FILE (or GnomeShellProbe). Once a
# key or click was sent, the shell shows RemoteDesktop's indicator in the top bar.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
build=${TIKLO_BUILD_DIR:-$repo/build/default}
usage() { echo "usage: $0 [--build DIR] -- COMMAND [ARGS...]" >&2; exit 2; }
while [ $# -gt 0 ]; do
  case "$1" in
    --build) [ $# -ge 2 ] || usage; build=$2; shift 2 ;;
    --) shift; break ;;
    *) usage ;;
  esac
done
[ $# -gt 0 ] || usage

logind_bin="$build/tests/support/gnome-shell/tiklo-test-logind"
probe_bin="$build/tests/support/gnome-shell/gnome-shell-probe"
extension_src="$repo/tests/support/gnome-shell/tiklo-test@tiklo.app"
for f in "$logind_bin" "$probe_bin"; do
  [ -x "$f" ] || { echo "gnome-shell-session: $f is not built (targets tiklo-test-logind, gnome-shell-probe)" >&2; exit 1; }
done
command -v gnome-shell >/dev/null || { echo "gnome-shell-session: gnome-shell is not installed (scripts/install-deps.sh)" >&2; exit 1; }

limit=${GNOME_SHELL_SESSION_TIMEOUT:-60}
work=$(mktemp -d "${TMPDIR:-/tmp}/tiklo-gnome.XXXXXX")
shell_log="$work/shell.log"
session_bus_pid="" system_bus_pid="" logind_pid="" keyring_pid="" shell_pid="" xwayland_pid=""

alive() { [ -n "$1" ] && kill -0 "$1" 2>/dev/null; }
# Ends one process of ours: TERM, then KILL if it has not gone within five seconds.
stop_pid() {
  local pid=$1 i
  alive "$pid" || return 0
  kill -TERM "$pid" 2>/dev/null || return 0
  for i in $(seq 1 50); do alive "$pid" || break; sleep 0.1; done
  alive "$pid" && kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null || true
}
# Services our session bus started (dconf-service and the like): its children.
activated_pids() {
  [ -n "$session_bus_pid" ] && ps -o pid= --ppid "$session_bus_pid" 2>/dev/null || true
}
cleanup() {
  local leftovers
  leftovers=$(activated_pids)
  stop_pid "$shell_pid"
  stop_pid "$xwayland_pid"
  stop_pid "$keyring_pid"
  stop_pid "$logind_pid"
  for pid in $leftovers; do stop_pid "$pid"; done
  stop_pid "$session_bus_pid"
  stop_pid "$system_bus_pid"
  if [ -n "${GNOME_SHELL_KEEP_LOG:-}" ] && [ -f "$shell_log" ]; then
    cp "$shell_log" "$GNOME_SHELL_KEEP_LOG" || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

fail() {
  echo "gnome-shell-session: $*" >&2
  if [ -s "$shell_log" ]; then
    echo "---- gnome-shell log ----" >&2
    tail -n 80 "$shell_log" >&2
  fi
  exit 1
}
deadline=$((SECONDS + limit))
# Waits for a condition (a command), while the shell lives, until the deadline.
wait_for() {
  local what=$1; shift
  until "$@" >/dev/null 2>&1; do
    [ -z "$shell_pid" ] || alive "$shell_pid" || fail "gnome-shell exited while waiting for $what"
    [ "$SECONDS" -lt "$deadline" ] || fail "timed out after ${limit}s waiting for $what"
    sleep 0.1
  done
}

# Everything the session writes stays in the temporary folder; the buses start after
# this, so what they activate writes there too.
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/config" \
       XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" XDG_STATE_HOME="$work/state"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" \
         "$XDG_STATE_HOME" "$work/services"
chmod 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY XAUTHORITY DBUS_SESSION_BUS_ADDRESS DBUS_SYSTEM_BUS_ADDRESS
export XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_TYPE=wayland XDG_SESSION_DESKTOP=gnome \
       XDG_SESSION_ID=tiklo

# The session bus activates only dconf; the shell serves the rest itself or warns.
ln -s /usr/share/dbus-1/services/ca.desrt.dconf.service "$work/services/"
bus_config() { # TYPE SOCKET [SERVICEDIR]
  cat <<XML
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>$1</type>
  <listen>unix:path=$2</listen>
  <auth>EXTERNAL</auth>
  ${3:+<servicedir>$3</servicedir>}
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
XML
}
bus_config session "$XDG_RUNTIME_DIR/bus" "$work/services" >"$work/session.conf"
bus_config system "$work/system_bus_socket" >"$work/system.conf"
dbus-daemon --config-file="$work/session.conf" --nofork --print-address=1 >"$work/session.addr" 2>"$work/session-bus.log" &
session_bus_pid=$!
dbus-daemon --config-file="$work/system.conf" --nofork --print-address=1 >"$work/system.addr" 2>"$work/system-bus.log" &
system_bus_pid=$!
wait_for "the session bus" test -s "$work/session.addr"
wait_for "the system bus" test -s "$work/system.addr"
export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/session.addr")
export DBUS_SYSTEM_BUS_ADDRESS=$(head -n1 "$work/system.addr")

has_name() { # BUS NAME
  gdbus call "--$1" --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.NameHasOwner "$2" 2>/dev/null | grep -q true
}

"$logind_bin" 2>"$work/logind.log" &
logind_pid=$!
wait_for "logind's stand-in" has_name system org.freedesktop.login1

# The secret store, unlocked with a throw-away password, for apps that keep secrets.
printf 'gnome-shell-session' | gnome-keyring-daemon --foreground --unlock --components=secrets \
  >"$work/keyring.env" 2>"$work/keyring.log" &
keyring_pid=$!

# Extensions on, no lock screen or welcome tour to get in the way, and no animations:
# a window is shown (and gone) the moment the shell says so, for screenshots and clicks.
# Notifications go to the list without a banner (as root the shell posts one at start).
mkdir -p "$XDG_DATA_HOME/gnome-shell/extensions"
# Without a display manager the shell has no lock screen and says so once, in a banner
# over the top of the screen; the file it keeps for "said" makes it quiet.
touch "$XDG_DATA_HOME/gnome-shell/lock-warning-shown"
cp -r "$extension_src" "$XDG_DATA_HOME/gnome-shell/extensions/"
dconf load / <<'INI'
[org/gnome/shell]
enabled-extensions=['ubuntu-appindicators@ubuntu.com', 'tiklo-test@tiklo.app']
disable-user-extensions=false
welcome-dialog-last-shown-version='99'

[org/gnome/desktop/interface]
enable-animations=false

[org/gnome/desktop/notifications]
show-banners=false

[org/gnome/desktop/session]
idle-delay=uint32 0

[org/gnome/desktop/screensaver]
lock-enabled=false
idle-activation-enabled=false
INI

gnome-shell --headless --wayland --virtual-monitor 1280x800 >"$shell_log" 2>&1 &
shell_pid=$!

probe_call() { # METHOD
  gdbus call --session --dest app.tiklo.Test.Shell --object-path /app/tiklo/Test/Shell \
    --method "app.tiklo.Test.Shell.$1" 2>/dev/null
}
info_field() { probe_call Info | grep -o "\"$1\":[^,}]*" | head -n1 | cut -d: -f2- | tr -d '"'; }

for name in org.gnome.Shell org.gnome.Mutter.RemoteDesktop org.gnome.Shell.Screenshot \
            org.kde.StatusNotifierWatcher app.tiklo.Test.Shell; do
  wait_for "$name on the session bus" has_name session "$name"
done
wait_for "the keyring" has_name session org.freedesktop.secrets

display=$(probe_call Info | grep -o '"display":"[^"]*"' | cut -d'"' -f4)
[ -n "$display" ] || fail "the shell has no Xwayland display"
wayland=$(probe_call Info | grep -o '"waylandDisplay":"[^"]*"' | cut -d'"' -f4)
xauth=$(probe_call Info | grep -o '"xauthority":"[^"]*"' | cut -d'"' -f4)
export DISPLAY=$display WAYLAND_DISPLAY=${wayland:-wayland-0}
[ -n "$xauth" ] && export XAUTHORITY=$xauth
wait_for "Xwayland on $DISPLAY" xdpyinfo
wait_for "the Wayland socket" test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY"
xwayland_pid=$(ps -o pid= --ppid "$shell_pid" -o comm= | awk '$2 == "Xwayland" { print $1 }' | head -n1)

# A session starts in the overview; users and tests want the desktop.
gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
  --method org.freedesktop.DBus.Properties.Set org.gnome.Shell OverviewActive '<false>' >/dev/null
overview_closed() { [ "$(info_field overview)" = false ]; }
wait_for "the overview to close" overview_closed

export GNOME_SHELL_PROBE="$probe_bin" GNOME_SHELL_LOG="$shell_log"
set +e
"$@"
status=$?
set -e
exit "$status"
