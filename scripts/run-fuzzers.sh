#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a while each and says which held.
# Usage: run-fuzzers.sh BUILD_DIR [SECONDS]   (`make fuzz` builds BUILD_DIR and calls it)
# Each target grows its corpus in BUILD_DIR/fuzz-corpus/<target>, starting from fuzz/seeds/<target>;
# an input that breaks a property is kept as BUILD_DIR/fuzz-crashes/<target>/crash-*. The targets'
# own files go to a folder in /dev/shm when it is writable (saves sync their files), else in
# $TMPDIR, removed at the end.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: run-fuzzers.sh BUILD_DIR [SECONDS]}" && pwd)
seconds=${2:-30}
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    export TMPDIR=/dev/shm
fi
# libFuzzer ends a run without the targets' own clean-up, so their folders go with this one.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tarnwick-fuzz-run-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export TMPDIR=$scratch
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

failed=()
for target in "$build"/fuzz/fuzz_*; do
    [ -f "$target" ] && [ -x "$target" ] || continue
    name=$(basename "$target")
    corpus="$build/fuzz-corpus/$name"
    crashes="$build/fuzz-crashes/$name"
    mkdir -p "$corpus" "$crashes"
    seeds=()
    [ -d "$root/fuzz/seeds/$name" ] && seeds=("$root/fuzz/seeds/$name")
    log="$build/fuzz-crashes/$name.log"
    printf '%-28s ' "$name"
    if "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
        -artifact_prefix="$crashes/" "$corpus" "${seeds[@]}" >"$log" 2>&1; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
        units=$(ls "$corpus" | wc -l)
        echo "held: ${runs:-?} runs, corpus of $units inputs"
    else
        echo "BROKEN (see $log)"
        grep -m3 -E "property broken|ERROR: |runtime error" "$log" | sed 's/^/    /'
        failed+=("$name")
    fi
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzz targets that broke: ${failed[*]}"
    exit 1
fi
echo "every fuzz target held"
