#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Ballvane needs.
# Quick when everything is present: apt is only touched for missing packages.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  nlohmann-json3-dev libpcre2-dev libzip-dev libpugixml-dev libdeflate-dev
  libcurl4-openssl-dev libssl-dev libutf8proc-dev libsqlite3-dev sqlite3 libcli11-dev libnotify-dev
  qt6-base-dev qt6-charts-dev libqt6opengl6-dev libgl-dev libxkbcommon-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  python3 python3-openpyxl python3-xlsxwriter zip unzip valgrind
  fonts-liberation clang-format clang-tidy-14
  clang libclang-rt-14-dev
  lintian desktop-file-utils appstream man-db
  dbus dbus-x11 libnotify-bin xvfb openbox xdotool x11-utils
  python3-dbus python3-gi libglib2.0-bin
)

missing=()
for pkg in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
