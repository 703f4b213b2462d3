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

# A file there, or a link to one, is the user's own and stays as it is. A link that leads nowhere is
# no location file: the tool puts the file it makes in the link's place and never writes where the
# link points (so neither does this script: it creates nothing at that path itself).
[ -e "$file" ] && exit 0
if [ -L "$file" ]; then
    echo "$file is a link to nothing; a new location file takes its place." >&2
fi
if ! { mkdir -p "$data/Tarnwick" && "$build_dir/tools/tarnwick-mklocation" --geoip "$file"; }; then
    echo "No location file was made; the program starts without one." >&2
fi
exit 0
