#!/usr/bin/env bash
# Fails when a source folder includes a header of a folder above it (or of a folder beside it on the
# same level), so that the folders depend one way only:
#   util, res < platform < settings < proxy < verify, sysproxy < download < app < ui, cli < main
# tests/, bench/, tools/ and fuzz/ sit above all of them.
# Usage: check-include-direction.sh [ROOT]   (default: this checkout)
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

declare -A level=(
    [util]=0 [res]=0 [platform]=1 [settings]=2 [proxy]=3 [verify]=4 [sysproxy]=4
    [download]=5 [app]=6 [ui]=7 [cli]=7 [main]=8 [fuzz]=9
)

status=0
while IFS= read -r file; do
    from=${file%%/*}
    [ -n "${level[$from]+set}" ] || continue
    while IFS= read -r line; do
        to=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^/"]+)\/.*/\1/' <<<"$line")
        [ "$to" = "$from" ] && continue
        [ -n "${level[$to]+set}" ] || continue
        if (( level[$to] >= level[$from] )); then
            echo "$file: $from/ must not include $to/ (${line#*#include })" >&2
            status=1
        fi
    done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^/"]+/' "$file" || true)
done < <(if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
             git ls-files --cached --others --exclude-standard "*.cpp" "*.h"
         else
             find . -type f \( -name '*.cpp' -o -name '*.h' \) | sed 's|^\./||'
         fi)

if (( status == 0 )); then
    echo "include direction: every folder includes only folders below it"
fi
exit $status
