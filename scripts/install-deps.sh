#!/usr/bin/env bash
# The one list of Debian packages that building, running and testing Tarnwick needs.
# Installs only what is missing: as root through apt-get, otherwise through sudo.
# With --fuzz it adds what the fuzz targets need (clang with libFuzzer and the sanitizers), which
# `make test` never needs.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config clang-format
    qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n
    libcurl4-openssl-dev libsodium-dev libglib2.0-dev libglib2.0-bin gsettings-desktop-schemas dconf-gsettings-backend dbus-daemon dbus-bin
    fonts-wqy-microhei fonts-arphic-uming desktop-file-utils
    libgeoip-dev geoip-database iso-codes
    dpkg-dev file
    tinyproxy microsocks dante-server python3 python3-pyftpdlib curl bsdutils
    libxcb1-dev libxcb-shape0-dev
    xvfb xauth openbox trayer x11-utils x11-xserver-utils xdotool imagemagick
)
if [ "${1:-}" = "--fuzz" ]; then
    packages+=(clang libclang-rt-dev)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

# One install at a time: several builds on one machine may find the same packages missing.
exec 9>"${TMPDIR:-/tmp}/tarnwick-install-deps.lock"
flock 9

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
    run=()
else
    run=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${run[@]}" apt-get update -q
"${run[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
