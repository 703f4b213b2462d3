#!/usr/bin/env bash
# The tests are sealed off from the machine: a location file and an autostart entry installed in the
# system-wide XDG folders (as the package installs the one, and an administrator may the other)
# change no test's result, and no test changes them.
# Usage: check-sealed-from-machine.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: check-sealed-from-machine.sh BUILD_DIR}" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A location file that gives every IPv4 address a place, and an autostart entry of the program.
system="$tmp/system"
mkdir -p "$system/share/Tarnwick" "$system/xdg/autostart"
printf '0.0.0.0,255.255.255.255,系统文件,漏进来了\n' >"$tmp/ranges.csv"
"$build/tools/tarnwick-mklocation" "$tmp/ranges.csv" "$system/share/Tarnwick/wry.dll" >/dev/null
cp "$(dirname "$0")/../../res/tarnwick.desktop" "$system/xdg/autostart/Tarnwick.desktop"
before=$(cd "$system" && find . -type f -exec sha256sum {} + | sort)

# The areas that read the location file or the autostart folder, or start programs of ours that do.
areas=(app cli listfile proxy sysproxy ui)
pids=()
for area in "${areas[@]}"; do
    env XDG_DATA_DIRS="$system/share" XDG_CONFIG_DIRS="$system/xdg" QT_QPA_PLATFORM=offscreen \
        "$build/tests/tst_$area" -silent >"$tmp/$area.log" 2>&1 &
    pids+=($!)
done
failed=()
for i in "${!areas[@]}"; do
    wait "${pids[$i]}" || failed+=("${areas[$i]}")
done
for area in "${failed[@]}"; do
    echo "--- tst_$area:" >&2
    grep -E '^(FAIL|QFATAL)' -A3 "$tmp/$area.log" | head -20 >&2 || true
done
[ ${#failed[@]} -eq 0 ] || fail "with files in the system-wide folders these areas fail: ${failed[*]}"

after=$(cd "$system" && find . -type f -exec sha256sum {} + | sort)
[ "$before" = "$after" ] || fail "a test changed the system-wide folders"
echo "sealed: ${areas[*]} pass with a location file and an autostart entry in the system-wide folders"
