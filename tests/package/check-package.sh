#!/usr/bin/env bash
# Builds the Debian packages from a finished build and checks what a user gets: lintian finds no
# error and no warning; the control fields and the dependencies; the programs built with Debian's
# hardening flags; both packages installed with dpkg into a private root (with a private package
# database that knows the machine's packages), their files in their places, a valid desktop entry
# and AppStream metainfo, the icons, manual pages, bash completion, copyright files and changelogs;
# the installed program finding the installed location file (a proxy without a description gets
# its country, seen in the settings the program saves when SIGTERM ends it); and both packages
# removed again without a file left behind.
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

# The packages, built into a folder of their own so that they never meet another build's files.
if ! cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    fail "cpack failed"
fi
programs=("$work"/out/tarnwick_*.deb)
datas=("$work"/out/tarnwick-data_*.deb)
[ ${#programs[@]} -eq 1 ] && [ -f "${programs[0]}" ] || fail "expected one tarnwick .deb, found: ${programs[*]}"
[ ${#datas[@]} -eq 1 ] && [ -f "${datas[0]}" ] || fail "expected one tarnwick-data .deb, found: ${datas[*]}"
deb=${programs[0]}
data_deb=${datas[0]}
[ "$(find "$work/out" -maxdepth 1 -name '*.deb' | wc -l)" -eq 2 ] || fail "more packages than two: $(ls "$work/out")"

# lintian at its default level: no error, no warning.
if ! lintian --fail-on error,warning --tag-display-limit 0 "$deb" "$data_deb" >"$work/lintian.log" 2>&1; then
    cat "$work/lintian.log" >&2
    fail "lintian reports errors or warnings"
fi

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
version=$(dpkg-deb -f "$deb" Version)
[ "$(dpkg-deb -f "$deb" Package)" = tarnwick ] || fail "package name"
[ "$(dpkg-deb -f "$data_deb" Package)" = tarnwick-data ] || fail "data package name"
[ "$(dpkg-deb -f "$data_deb" Architecture)" = all ] || fail "tarnwick-data is not Architecture: all"
[ "$(dpkg-deb -f "$data_deb" Version)" = "$version" ] || fail "the two packages have different versions"
maintainer=$(dpkg-deb -f "$deb" Maintainer)
[ "$(dpkg-deb -f "$data_deb" Maintainer)" = "$maintainer" ] || fail "the two packages have different maintainers"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6core6 libqt6gui6 libqt6widgets6 libcurl4 libsodium23 libgeoip1 libc6; do
    name=$(release_name "$library")
    grep -Eq "(^|[ ,|])$name( |,|$)" <<<"$depends" || fail "Depends lacks $name: $depends"
done
grep -Eq "(^|, )tarnwick-data \(= $version\)(,|$)" <<<"$depends" ||
    fail "Depends lacks tarnwick-data in exactly version $version: $depends"
recommends=$(dpkg-deb -f "$deb" Recommends)
for package in fonts-arphic-uming qt6-translations-l10n qt6-wayland; do
    grep -q "\b$package\b" <<<"$recommends" || fail "Recommends lacks $package: $recommends"
done
for package in "$deb" "$data_deb"; do
    description=$(dpkg-deb -f "$package" Description)
    [[ "$description" != *";"* ]] || fail "the description has list separators in it: $description"
done

# The location file is in the data package alone, and that package holds nothing else of note.
program_files=$(dpkg-deb -c "$deb")
grep -q '/usr/share/Tarnwick/' <<<"$program_files" && fail "tarnwick holds the location file"
data_files=$(dpkg-deb -c "$data_deb" | awk '$1 !~ /^d/ { print $NF }' | sort | tr '\n' ' ')
[ "$data_files" = "./usr/share/Tarnwick/wry.dll ./usr/share/doc/tarnwick-data/changelog.gz ./usr/share/doc/tarnwick-data/copyright " ] ||
    fail "tarnwick-data holds: $data_files"

# Installed with dpkg into a private root. Its package database starts as a copy of the machine's
# (without its triggers), so that the dependencies are those of this machine's packages.
root=$work/system
admin=$root/var/lib/dpkg
mkdir -p "$admin/info" "$admin/updates"
cp /var/lib/dpkg/status "$admin/status"
dpkg-query -W -f='${binary:Package}\n' | while IFS= read -r known; do : >"$admin/info/$known.list"; done
private_dpkg() { dpkg --root="$root" --force-not-root --log=/dev/null "$@"; }
if private_dpkg -i "$deb" >"$work/dpkg-alone.log" 2>&1; then
    fail "tarnwick installed without tarnwick-data"
fi
grep -q 'tarnwick-data' "$work/dpkg-alone.log" || { cat "$work/dpkg-alone.log" >&2; fail "no word on the missing tarnwick-data"; }
private_dpkg -i "$data_deb" "$deb" >"$work/dpkg-install.log" 2>&1 || { cat "$work/dpkg-install.log" >&2; fail "dpkg -i failed"; }
for package in tarnwick tarnwick-data; do
    [ "$(dpkg-query --admindir="$admin" -W -f='${Status}' "$package")" = "install ok installed" ] ||
        fail "$package is not installed and configured"
done

for program in tarnwick tarnwick-cli tarnwick-mklocation tarnwick-sitecheck; do
    file=$root/usr/bin/$program
    [ -x "$file" ] || fail "usr/bin/$program missing or not executable"
    # Debian's hardening: a position-independent program, full RELRO with BIND_NOW, the stack
    # protector. (Each output is read whole: grep -q ending a pipe early would fail it.)
    header=$(readelf -h "$file")
    segments=$(readelf -l "$file")
    dynamic=$(readelf -d "$file")
    symbols=$(readelf --dyn-syms -W "$file")
    grep -q 'Type:.*DYN' <<<"$header" || fail "$program is not position independent"
    grep -q 'GNU_RELRO' <<<"$segments" || fail "$program has no RELRO segment"
    grep -Eq '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' <<<"$dynamic" || fail "$program is not linked with BIND_NOW"
    grep -q '__stack_chk_fail' <<<"$symbols" || fail "$program is built without the stack protector"
    # The version every program prints is the package's.
    printed=$("$file" --version </dev/null 2>&1) || fail "$program --version failed: $printed"
    [ "$printed" = "$program $version" ] || fail "$program --version prints \"$printed\", not \"$program $version\""
    page=$root/usr/share/man/man1/$program.1.gz
    [ -f "$page" ] || fail "no manual page for $program"
    gzip -t "$page" || fail "the manual page of $program is not gzip"
    page_text=$(zcat "$page")
    grep -q "^\.TH ${program^^} \"1\"" <<<"$page_text" || fail "the manual page of $program has no title line"
    # Made from the Chinese --help, as every program's page is.
    grep -q '用法' <<<"$page_text" || fail "the manual page of $program is not Chinese"
done
# The site check is what a user runs when every proxy fails: it must start from the package alone,
# in either language.
env -u LC_ALL -u LC_MESSAGES LANG=C.UTF-8 "$root/usr/bin/tarnwick-sitecheck" --help | grep -q '^用法：tarnwick-sitecheck' ||
    fail "the installed tarnwick-sitecheck does not start"
env -u LC_ALL -u LC_MESSAGES LANG=en_US.UTF-8 "$root/usr/bin/tarnwick-sitecheck" --help | grep -q '^usage: tarnwick-sitecheck' ||
    fail "the installed tarnwick-sitecheck does not answer in English"
# --help needs no display.
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/tarnwick" --help | grep -q '^用法：tarnwick' ||
    fail "the installed tarnwick --help does not answer without a display"

for file in usr/share/applications/tarnwick.desktop usr/share/metainfo/org.example.tarnwick.metainfo.xml \
    usr/share/icons/hicolor/scalable/apps/tarnwick.svg usr/share/Tarnwick/wry.dll; do
    [ -f "$root/$file" ] || fail "$file missing"
done
for size in 16 22 24 32 48 64 128 256; do
    icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/tarnwick.png
    [ -f "$icon" ] || fail "the ${size} px icon is missing"
    file "$icon" | grep -q "PNG image data, $size x $size," || fail "the ${size} px icon is $(file -b "$icon")"
done
completion=$root/usr/share/bash-completion/completions/tarnwick-cli
[ -f "$completion" ] || fail "the bash completion of tarnwick-cli is missing"
bash -n "$completion" || fail "the bash completion of tarnwick-cli is no bash"
unexpected=$(cd "$root" && find . -path ./var/lib/dpkg -prune -o -type f -print |
    grep -v -E '^\./usr/(bin|share/(applications|icons/hicolor|Tarnwick|doc|man/man1|metainfo|bash-completion/completions))/' || true)
[ -z "$unexpected" ] || fail "files outside the expected places: $unexpected"

# The copyright files in the machine-readable format, and one changelog entry per version, the
# newest of this version and signed by the maintainer of the control files.
for package in tarnwick tarnwick-data; do
    doc=$root/usr/share/doc/$package
    head -1 "$doc/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
        fail "$package: the copyright file is not in the machine-readable format"
    gzip -t "$doc/changelog.gz" || fail "$package: the changelog is not gzip"
    changelog=$(zcat "$doc/changelog.gz")
    head -1 <<<"$changelog" | grep -q "^tarnwick ($version) " ||
        fail "$package: the changelog's newest entry is not of version $version"
    grep -m1 '^ -- ' <<<"$changelog" | grep -qF " -- $maintainer  " ||
        fail "$package: the changelog's newest entry is not signed by $maintainer"
done
grep -q 'This product includes GeoLite data created by MaxMind' "$root/usr/share/doc/tarnwick-data/copyright" ||
    fail "tarnwick-data's copyright file lacks MaxMind's acknowledgement"

desktop=$root/usr/share/applications/tarnwick.desktop
desktop-file-validate "$desktop" || fail "desktop entry is not valid"
grep -qx 'Exec=tarnwick' "$desktop" || fail "desktop entry does not start the installed program"
grep -qx 'Icon=tarnwick' "$desktop" || fail "desktop entry does not name the installed icon"

# The AppStream metainfo, with its desktop entry and icons, as software centres and lintian read
# it: its ID is the reverse of the project's domain and names the file, and it launches the desktop
# entry.
metainfo=$root/usr/share/metainfo/org.example.tarnwick.metainfo.xml
if ! appstreamcli validate-tree --no-net --explain "$root" >"$work/appstream.log" 2>&1; then
    cat "$work/appstream.log" >&2
    fail "the AppStream metainfo is not valid"
fi
grep -q '<id>org.example.tarnwick</id>' "$metainfo" || fail "the metainfo's ID is not org.example.tarnwick"
grep -q '<launchable type="desktop-id">tarnwick.desktop</launchable>' "$metainfo" ||
    fail "the metainfo does not name the desktop entry"
newest=$(grep -m1 -o '<release version="[^"]*"' "$metainfo" | cut -d'"' -f2)
[ "$newest" = "$version" ] || fail "the metainfo's newest release is $newest, not $version"

# The installed program in a private session: its own home and XDG folders, the data folders of the
# private root only, and a proxy list with one line that has no description.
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

# Removed again: the data package cannot go while the program needs it; both go without a trace.
if private_dpkg -r tarnwick-data >"$work/dpkg-remove-data.log" 2>&1; then
    fail "tarnwick-data was removed while tarnwick depends on it"
fi
private_dpkg --purge tarnwick tarnwick-data >"$work/dpkg-purge.log" 2>&1 || { cat "$work/dpkg-purge.log" >&2; fail "dpkg --purge failed"; }
left=$(cd "$root" && find . -path ./var -prune -o ! -name . -print)
[ -z "$left" ] || fail "left behind after the purge: $left"
for package in tarnwick tarnwick-data; do
    left_status=$(dpkg-query --admindir="$admin" -W -f='${Status}' "$package" 2>/dev/null || true)
    [ -z "$left_status" ] || [[ "$left_status" == *" not-installed" ]] ||
        fail "$package is \"$left_status\" after the purge"
done

echo "package: $(basename "$deb") ($(stat -c %s "$deb") bytes) and $(basename "$data_deb")" \
    "($(stat -c %s "$data_deb") bytes) pass lintian, install, run and purge; Depends: $depends"
