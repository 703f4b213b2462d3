#!/usr/bin/env bash
# The one list of Debian packages that building, running and testing Tarnwick needs, on Debian 12
# (bookworm), Debian 13 (trixie) and the releases built on them.
# Installs only what is missing: as root through apt-get, otherwise through sudo. Another apt at
# work (an update manager, a second build) is waited for, not taken as a failure.
# With --fuzz it adds what the fuzz targets need (clang with libFuzzer and the sanitizers), which
# `make test` never needs.
set -euo pipefail

# How long to wait for another apt or dpkg to let go of its lock.
lock_timeout=${TARNWICK_APT_LOCK_TIMEOUT:-600}

packages=(
    build-essential cmake ninja-build pkg-config clang-format-19 git
    qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n qt6-l10n-tools qt6-tools-dev
    libcurl4-openssl-dev libssl-dev libsodium-dev libsecret-1-dev libglib2.0-dev libglib2.0-bin gsettings-desktop-schemas dconf-gsettings-backend dbus-daemon dbus-bin
    fonts-wqy-microhei fonts-arphic-uming desktop-file-utils
    libgeoip-dev geoip-database iso-codes libmaxminddb-dev libmaxmind-db-writer-perl
    dpkg-dev file lintian help2man librsvg2-bin appstream
    gnome-keyring libsecret-tools
    tinyproxy stunnel4 microsocks openssh-server openssh-client python3 python3-pyftpdlib curl bash-completion bsdutils openssl ca-certificates
    libxcb1-dev libxcb-shape0-dev
    xvfb xauth openbox trayer x11-utils x11-xserver-utils xdotool imagemagick
    libwayland-dev libwayland-bin qt6-wayland weston xwayland kwin-wayland sway foot grim
    haskell-status-notifier-item-utils haskell-gtk-sni-tray-utils dunst
)

# The packages whose names differ between the releases: KDE's configuration tools (read back by the
# tests of the KDE switch) are those of KDE Frameworks 5 on Debian 12 and 6 on Debian 13; the
# description of wlroots' foreign-toplevel protocol (the browser rule on sway and its kin) comes
# with the sources of the Rust bindings to the wlroots protocols, one crate on Debian 12 and a crate
# of their own on Debian 13.
release=$( (. /etc/os-release && echo "${VERSION_CODENAME:-}") 2>/dev/null || true)
case "$release" in
bookworm | jammy) packages+=(libkf5config-bin librust-wayland-protocols-dev) ;;
*) packages+=(libkf6config-bin librust-wayland-protocols-wlr-dev) ;;
esac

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
apt_options=(-q -o "DPkg::Lock::Timeout=$lock_timeout")

# apt-get waits for the dpkg lock on its own, but not for the lock of the package lists, which an
# update elsewhere holds: try the update again while that lock is taken.
update_lists() {
    local deadline=$((SECONDS + lock_timeout)) log told=
    log=$(mktemp)
    trap 'rm -f "$log"' RETURN
    until "${run[@]}" apt-get "${apt_options[@]}" update 2>"$log"; do
        if ! grep -q 'Could not get lock\|Unable to lock' "$log" || [ $SECONDS -ge $deadline ]; then
            cat "$log" >&2
            return 1
        fi
        [ -n "$told" ] || echo "Another apt holds the package lists; waiting for it." >&2
        told=1
        sleep 5
    done
    cat "$log" >&2
}

update_lists
"${run[@]}" apt-get "${apt_options[@]}" install -y --no-install-recommends "${missing[@]}"
