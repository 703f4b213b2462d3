#!/usr/bin/env bash
# Builds the Debian package from a finished build, unpacks it into a temporary root and checks what
# a user gets: the files in their places, the dependencies, a valid desktop entry, and the installed
# program finding the installed location file (a proxy without a description gets its country,
# seen in the settings the program saves when SIGTERM ends it).
#   check-package.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
pid=
cleanup() {
    [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "package: $*" >&2
    exit 1
}

# The package, built into a folder of its own so that it never meets another build's files.
if ! cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    fail "cpack failed"
fi
debs=("$work"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one .deb, found: ${debs[*]}"
deb=${debs[0]}

# The name this release gives a library's package: Debian 13 renamed many with a t64 suffix (64-bit
# time), libqt6core6t64 for libqt6core6; the one installed here is the one dpkg-shlibdeps names.
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
release_name() {
    if installed "$1"; then
        echo "$1"
    elif installed "${1}t64"; then
        echo "${1}t64"
    else
        fail "neither $1 nor ${1}t64 is installed"
    fi
}
depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6core6 libqt6gui6 libqt6widgets6 libcurl4 libsodium23 libgeoip1 libc6; do
    name=$(release_name "$library")
    grep -Eq "(^|[ ,|])$name( |,|$)" <<<"$depends" || fail "Depends lacks $name: $depends"
done
[ "$(dpkg-deb -f "$deb" Package)" = tarnwick ] || fail "package name"
recommends=$(dpkg-deb -f "$deb" Recommends)
for package in fonts-arphic-uming qt6-translations-l10n; do
    grep -q "\b$package\b" <<<"$recommends" || fail "Recommends lacks $package: $recommends"
done
description=$(dpkg-deb -f "$deb" Description)
[[ "$description" != *";"* ]] || fail "the description has list separators in it: $description"

root=$work/root
dpkg -x "$deb" "$root"
for file in usr/bin/tarnwick usr/bin/tarnwick-cli usr/bin/tarnwick-mklocation usr/bin/tarnwick-sitecheck; do
    [ -x "$root/$file" ] || fail "$file missing or not executable"
done
# The site check is what a user runs when every proxy fails: it must start from the package alone.
"$root/usr/bin/tarnwick-sitecheck" --help | grep -q '^usage: tarnwick-sitecheck' ||
    fail "the installed tarnwick-sitecheck does not start"
for file in usr/share/applications/tarnwick.desktop \
    usr/share/icons/hicolor/32x32/apps/tarnwick.png \
    usr/share/icons/hicolor/64x64/apps/tarnwick.png \
    usr/share/Tarnwick/wry.dll; do
    [ -f "$root/$file" ] || fail "$file missing"
done
file "$root/usr/share/icons/hicolor/32x32/apps/tarnwick.png" | grep -q '32 x 32' || fail "32x32 icon has another size"
file "$root/usr/share/icons/hicolor/64x64/apps/tarnwick.png" | grep -q '64 x 64' || fail "64x64 icon has another size"
unexpected=$(cd "$root" && find . -type f | grep -v -E '^\./usr/(bin|share/(applications|icons/hicolor|Tarnwick|doc))/' || true)
[ -z "$unexpected" ] || fail "files outside the expected places: $unexpected"

desktop=$root/usr/share/applications/tarnwick.desktop
desktop-file-validate "$desktop" || fail "desktop entry is not valid"
grep -qx 'Exec=tarnwick' "$desktop" || fail "desktop entry does not start the installed program"
grep -qx 'Icon=tarnwick' "$desktop" || fail "desktop entry does not name the installed icon"

# The installed program in a private session: its own home and XDG folders, the data folders of the
# temporary root only, and a proxy list with one line that has no description.
home=$work/home
config=$home/.config
mkdir -p "$config/Quillmoor/Tarnwick" "$home/.local/share" "$home/.cache" "$home/run" "$home/Desktop"
chmod 0700 "$home/run" "$config/Quillmoor" "$config/Quillmoor/Tarnwick"
cat >"$config/Quillmoor/Tarnwick/registry.reg" <<'REG'
Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\Software\Quillmoor\Tarnwick\Proxy List]
"UnfavoriteProxy"=dword:00000001
"UnfavoriteProxy_000"="8.8.8.8:3128@HTTP"

; end of registry
REG
chmod 0600 "$config/Quillmoor/Tarnwick/registry.reg"

env -i PATH=/usr/bin:/bin HOME="$home" LANG=C.UTF-8 \
    XDG_CONFIG_HOME="$config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" \
    XDG_RUNTIME_DIR="$home/run" XDG_DESKTOP_DIR="$home/Desktop" XDG_DATA_DIRS="$root/usr/share" \
    XDG_CONFIG_DIRS="$root/etc/xdg" \
    QT_QPA_PLATFORM=offscreen GSETTINGS_BACKEND=memory \
    "$root/usr/bin/tarnwick" >"$work/program.log" 2>&1 &
pid=$!

# The program takes SIGTERM as the session's end once it has started; until then the signal would
# end it unsaved. Wait until it catches the signal (bit 15 of SigCgt).
ready=
for _ in $(seq 1 300); do
    kill -0 "$pid" 2>/dev/null || { cat "$work/program.log" >&2; fail "the installed program ended at start"; }
    caught=$(awk '/^SigCgt:/ { print $2 }' "/proc/$pid/status" 2>/dev/null || echo 0)
    if (( (16#${caught:-0} >> 14) & 1 )); then
        ready=1
        break
    fi
    sleep 0.1
done
[ -n "$ready" ] || fail "the installed program did not start within 30 s"
kill -TERM "$pid"
for _ in $(seq 1 300); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the installed program did not end within 30 s of SIGTERM"
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "the installed program ended with status $status"

saved=$config/Quillmoor/Tarnwick/registry.reg
grep -q '"UnfavoriteProxy_000"="8.8.8.8:3128@HTTP ;美国' "$saved" || {
    cat "$work/program.log" >&2
    cat "$saved" >&2
    fail "the installed program did not give the proxy its country from the installed location file"
}
echo "package: $(basename "$deb") ($(stat -c %s "$deb") bytes) installs and runs; Depends: $depends"
