#!/usr/bin/env bash
# Installs every Debian 12 package that building, running and testing Tiklo needs.
# Safe to run again: packages already present are skipped.
set -euo pipefail

packages=(
  # toolchain
  g++ cmake ninja-build pkg-config clang-format
  # quick rebuilds: a compiler cache and a fast linker
  ccache mold
  # the fuzz targets (fuzz preset): clang with libFuzzer and the sanitizer runtimes
  clang-14 libclang-rt-14-dev
  # Qt 6 and QML modules
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
  qt6-serialport-dev qt6-svg-dev
  # translations: lupdate and lrelease, and Qt's own catalogues (qtbase_de.qm, …)
  qt6-l10n-tools qt6-translations-l10n
  qml6-module-qtquick qml6-module-qtquick-window qml6-module-qtquick-layouts
  qml6-module-qtquick-templates qml6-module-qtquick-controls qml6-module-qtquick-shapes
  qml6-module-qtqml-workerscript qml6-module-qt5compat-graphicaleffects qt6-5compat-dev
  # libraries
  qcoro-qt6-dev qtkeychain-qt6-dev libsodium-dev libarchive-dev libxcb1-dev libxcb-xtest0-dev
  # Wemba's type where Satoshi is not installed
  fonts-inter
  # test runtime: private bus, secret store, X server
  dbus dbus-x11 gnome-keyring libsecret-tools xvfb xauth xdotool
  # real trays for the tray tests: an XEmbed-only one and a StatusNotifier host, the
  # settings daemon the panel reads, and what GTK needs to draw our symbolic icons
  # (the SVG loader; hicolor's index, which lists symbolic/apps)
  trayer xfce4-panel xfconf librsvg2-common hicolor-icon-theme
  # screens plugged and unplugged at run time (Qt's offscreen platform, from its private API)
  qt6-base-private-dev
  # idle time: libwayland-client and the ext-idle-notify-v1 protocol (wayland-scanner),
  # the X server's SYNC alarms; Qt's Wayland platform for the test against a compositor
  libwayland-dev wayland-protocols libxcb-sync-dev qt6-wayland plasma-wayland-protocols
  # the floating timer as a layer surface: the wlr-layer-shell XML, which Debian ships
  # only with the Rust crate of the Wayland protocols
  librust-wayland-protocols-dev
  # real compositors for the idle-time tests: a headless GNOME (mutter) and KWin
  mutter kwin-wayland
  # GNOME's custom keyboard shortcuts: GSettings (gio), the media-keys schemas, and dconf
  # with its service for the tests against the real settings store; gsettings and
  # glib-compile-schemas for those tests
  libglib2.0-dev libglib2.0-bin gnome-settings-daemon-common dconf-service dconf-gsettings-backend
  # a whole GNOME Shell session for the surface tests (scripts/gnome-shell-session.sh):
  # the shell with Xwayland, the AppIndicator extension that hosts tray items, dconf to
  # enable it, gdbus for the script's readiness checks and xdpyinfo for Xwayland's
  gnome-shell gnome-shell-extension-appindicator xwayland dconf-cli x11-utils
  # packages and bundles: dpkg-shlibdeps for the .deb, checks of the launcher entry and the
  # AppStream data, zipinfo for the bundle zip
  dpkg-dev desktop-file-utils appstream unzip
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#packages[@]} packages present"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
