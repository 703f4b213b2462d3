#!/usr/bin/env bash
# Makes the location file in the user's data folder from the country database when there is none
# yet, so that a new user sees each proxy's country at once. Never fails: the program starts without
# a location file too.
# Usage: first-location-file.sh BUILD_DIR
build_dir=${1:?usage: first-location-file.sh BUILD_DIR}

# A relative XDG_DATA_HOME is to be ignored, as the program itself does.
data=${XDG_DATA_HOME:-}
case "$data" in /*) ;; *) data="$HOME/.local/share" ;; esac
file="$data/Tarnwick/wry.dll"

[ -e "$file" ] && exit 0
if ! { mkdir -p "$data/Tarnwick" && "$build_dir/tools/tarnwick-mklocation" --geoip "$file"; }; then
    echo "No location file was made; the program starts without one." >&2
fi
exit 0
