#!/usr/bin/env bash
# The location file `make run` makes for a new user: made in the data folder when there is none,
# found there by the program, never made over a file the user has (a link to one included) nor
# through a dangling link, and its failure never stops the start.
# Usage: check-first-location.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: check-first-location.sh BUILD_DIR}" && pwd)
script="$(dirname "$0")/../../scripts/first-location-file.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A user of its own: home, data, settings and runtime folders under $tmp/$1, and system-wide folders
# of its own, so that a location file installed on this machine never stands in for the one made.
as_user() {
    local home="$tmp/$1"; shift
    mkdir -p "$home/run" "$home/system-data" "$home/system-config" && chmod 700 "$home/run"
    env LANG=en_US.UTF-8 HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run" \
        XDG_DATA_DIRS="$home/system-data" XDG_CONFIG_DIRS="$home/system-config" "$@"
}

# A new user gets the file, and the program describes proxies from it.
as_user new XDG_DATA_HOME="$tmp/new/data" bash "$script" "$build" 2>"$tmp/err" || fail "the script failed"
made="$tmp/new/data/Tarnwick/wry.dll"
[ -s "$made" ] || fail "no location file was made: $(cat "$tmp/err")"
printf '8.8.8.8:3128@HTTP\n10.1.2.3:8080@HTTP\n127.0.0.1:1080@SOCKS5\n' >"$tmp/list.txt"
as_user new XDG_DATA_HOME="$tmp/new/data" "$build/tarnwick-cli" import "$tmp/list.txt" >/dev/null 2>&1
listed=$(as_user new XDG_DATA_HOME="$tmp/new/data" "$build/tarnwick-cli" list --format csv)
for place in 美国 局域网 本机地址; do
    grep -q "$place" <<<"$listed" || fail "the program does not describe a proxy as $place: $listed"
done

# A file already there, whatever it holds, is left as it is.
mkdir -p "$tmp/old/data/Tarnwick"
echo "the user's own file" >"$tmp/old/data/Tarnwick/wry.dll"
as_user old XDG_DATA_HOME="$tmp/old/data" bash "$script" "$build"
[ "$(cat "$tmp/old/data/Tarnwick/wry.dll")" = "the user's own file" ] || fail "an existing file was replaced"

# A link to a file is the user's file too: left as it is.
mkdir -p "$tmp/linked/data/Tarnwick"
echo "the user's linked file" >"$tmp/linked/own.dll"
ln -s "$tmp/linked/own.dll" "$tmp/linked/data/Tarnwick/wry.dll"
as_user linked XDG_DATA_HOME="$tmp/linked/data" bash "$script" "$build"
[ -L "$tmp/linked/data/Tarnwick/wry.dll" ] || fail "a link to the user's file was replaced"
[ "$(cat "$tmp/linked/own.dll")" = "the user's linked file" ] || fail "the file behind a link was changed"

# A dangling link is no location file: the file made takes the link's place, and nothing appears
# where the link points.
mkdir -p "$tmp/dangling/data/Tarnwick" "$tmp/dangling/elsewhere"
ln -s "$tmp/dangling/elsewhere/wry.dll" "$tmp/dangling/data/Tarnwick/wry.dll"
as_user dangling XDG_DATA_HOME="$tmp/dangling/data" bash "$script" "$build" 2>"$tmp/err" ||
    fail "the script failed over a dangling link"
made="$tmp/dangling/data/Tarnwick/wry.dll"
[ ! -L "$made" ] && [ -f "$made" ] && [ -s "$made" ] ||
    fail "the dangling link was not replaced by a location file: $(cat "$tmp/err")"
[ ! -e "$tmp/dangling/elsewhere/wry.dll" ] || fail "a file was made where the dangling link points"
[ -z "$(ls -A "$tmp/dangling/elsewhere")" ] || fail "something was made where the dangling link points"

# A relative XDG_DATA_HOME is ignored: the file goes to ~/.local/share.
as_user rel XDG_DATA_HOME="relative/data" bash "$script" "$build"
[ -s "$tmp/rel/.local/share/Tarnwick/wry.dll" ] || fail "a relative XDG_DATA_HOME was not ignored"
[ ! -e "$tmp/rel/relative" ] && [ ! -e relative ] || fail "a relative XDG_DATA_HOME was used"

# A data folder that cannot hold the file (its Tarnwick folder is a plain file, which stops root
# as well): a message, and the start goes on.
mkdir -p "$tmp/blocked/data"
echo "not a folder" >"$tmp/blocked/data/Tarnwick"
as_user blocked XDG_DATA_HOME="$tmp/blocked/data" bash "$script" "$build" 2>"$tmp/err" ||
    fail "a failure to make the file stopped the start"
grep -q "No location file was made" "$tmp/err" || fail "no message when the file could not be made"
[ "$(cat "$tmp/blocked/data/Tarnwick")" = "not a folder" ] || fail "the file in the way was changed"
echo "PASS"
