#!/usr/bin/env bash
# Fails when a source folder includes a header of a folder above it (or of a folder beside it on the
# same level), so that the folders depend one way only:
#   util, res < platform < settings < proxy < verify, sysproxy < download < app < ui, cli < main
# tests/, bench/, tools/ and fuzz/ sit above all of them.
# Every form of an include is resolved to the folder it reaches: "app/X.h" and <app/X.h> from the top
# of the tree, "../app/X.h" and "./X.h" from the including file's folder, and a bare "X.h" from that
# folder first and, where it is not there, from any folder that holds such a file.
# Usage: check-include-direction.sh [ROOT]   (default: this checkout)
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

declare -A level=(
    [util]=0 [res]=0 [platform]=1 [settings]=2 [proxy]=3 [verify]=4 [sysproxy]=4
    [download]=5 [app]=6 [ui]=7 [cli]=7 [main]=8 [fuzz]=9
)

files=$(if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
            git ls-files --cached --others --exclude-standard "*.cpp" "*.h"
        else
            find . -type f \( -name '*.cpp' -o -name '*.h' \) | sed 's|^\./||'
        fi)
declare -A present=() # every source file of the tree, by its path from the top
declare -A holders=() # the folders of the tree that hold a file of each name
while IFS= read -r file; do
    [ -n "$file" ] || continue
    present[$file]=1
    holders[${file##*/}]+="${file%%/*} "
done <<<"$files"

# The top-level folder an include reaches, or nothing when a bare name names no file of the tree.
included_folder() {
    local from_dir=$1 name=$2 path
    case "$name" in
    ./* | ../*)
        path=$(realpath -m --relative-to=. "$from_dir/$name")
        echo "${path%%/*}"
        return 0
        ;;
    */*)
        # A folder of the includer's own that holds the path wins, as it does for the compiler.
        if [ -z "${present[$name]+set}" ] && [ -n "${present[$from_dir/$name]+set}" ]; then
            echo "${from_dir%%/*}"
        else
            echo "${name%%/*}"
        fi
        return 0
        ;;
    esac
    if [ -n "${present[$from_dir/$name]+set}" ]; then
        echo "${from_dir%%/*}"
        return 0
    fi
    # A bare name found only elsewhere: the highest folder that holds it is the one it can reach.
    local folder highest=
    for folder in ${holders[$name]:-}; do
        [ -n "${level[$folder]+set}" ] || continue
        if [ -z "$highest" ] || ((level[$folder] > level[$highest])); then
            highest=$folder
        fi
    done
    [ -n "$highest" ] && echo "$highest"
    return 0
}

status=0
while IFS= read -r file; do
    [ -n "$file" ] || continue
    from=${file%%/*}
    [ -n "${level[$from]+set}" ] || continue
    from_dir=$(dirname "$file")
    while IFS= read -r line; do
        name=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]([^">]+)[">].*/\1/' <<<"$line")
        to=$(included_folder "$from_dir" "$name")
        [ -n "$to" ] && [ "$to" != "$from" ] || continue
        [ -n "${level[$to]+set}" ] || continue
        if ((level[$to] >= level[$from])); then
            echo "$file: $from/ must not include $to/ (${line#*#include })" >&2
            status=1
        fi
    done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]' "$file" || true)
done <<<"$files"

if ((status == 0)); then
    echo "include direction: every folder includes only folders below it"
fi
exit $status
