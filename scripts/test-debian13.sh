#!/usr/bin/env bash
# Runs `make test` in a Debian 13 (trixie) root, as a new user on that release would:
#   1. builds the root with mmdebstrap into BUILD_DIR/debian13-root (about 500 MB downloaded once;
#      kept and reused while it exists),
#   2. copies this working tree (tracked and untracked-but-not-ignored files) into a fresh folder
#      of the root,
#   3. installs the project's packages there with scripts/install-deps.sh over the machine's network,
#   4. runs `make test` there in a network namespace of its own with loopback only, so that the
#      root's X displays and loopback ports never meet the machine's.
# The exit code is that of `make test`. Needs root (it asks sudo for it otherwise).
#   test-debian13.sh            BUILD_DIR and JOBS from the environment (default build, nproc)
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-build}
[[ "$build_dir" = /* ]] || build_dir=$source_dir/$build_dir
jobs=${JOBS:-$(nproc)}

if [ "$(id -u)" -ne 0 ]; then
    echo "test-debian13: building and entering the root needs root; asking sudo." >&2
    exec sudo env BUILD_DIR="$build_dir" JOBS="$jobs" \
        TARNWICK_APT_LOCK_TIMEOUT="${TARNWICK_APT_LOCK_TIMEOUT:-600}" bash "$0" "$@"
fi

lock_timeout=${TARNWICK_APT_LOCK_TIMEOUT:-600}
root=$build_dir/debian13-root
partial=$build_dir/debian13-root.partial
tree=/srv/tarnwick # where the copy lives inside the root
mirror=http://deb.debian.org/debian
security_mirror=http://deb.debian.org/debian-security
path=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin

mkdir -p "$build_dir"
# One run at a time per root: a second one waits instead of sharing the mounts and the copy.
exec 8>"$build_dir/debian13-root.lock"
flock 8

say() { echo "test-debian13: $*"; }
now() { date +%s; }
elapsed() { # seconds since $1, as "2 min 18 s"
    local s=$(($(now) - $1))
    if ((s >= 60)); then echo "$((s / 60)) min $((s % 60)) s"; else echo "$s s"; fi
}

# Mounts are made in this order and taken away in the reverse one, also on failure or Ctrl-C.
mounted=()
mount_in_root() { # TARGET (below the root) then mount's arguments
    local target=$root$1
    shift
    mkdir -p "$target"
    mount "$@" "$target"
    mounted+=("$target")
}

# Processes left running inside the root would keep its mounts busy: end each one by its id.
end_processes_in_root() {
    local link pid real
    real=$(readlink -f "$root")
    for link in /proc/[0-9]*/root; do
        pid=${link#/proc/}
        pid=${pid%/root}
        [ "$(readlink "$link" 2>/dev/null)" = "$real" ] || continue
        kill -KILL "$pid" 2>/dev/null || true
    done
}

cleanup() {
    local i
    ((${#mounted[@]} > 0)) || return 0
    end_processes_in_root
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        umount "${mounted[$i]}" 2>/dev/null || umount --lazy "${mounted[$i]}" ||
            echo "test-debian13: could not unmount ${mounted[$i]}" >&2
    done
    mounted=()
}
# What an earlier run that was killed outright left mounted in the root, deepest first.
unmount_leftovers() {
    local real target
    real=$(readlink -f "$root")
    awk -v root="$real" '$5 == root || index($5, root "/") == 1 { print $5 }' /proc/self/mountinfo |
        sort -r | while IFS= read -r target; do
            umount "$target" 2>/dev/null || umount --lazy "$target"
        done
}
trap cleanup EXIT
trap 'cleanup; exit 130' INT
trap 'cleanup; exit 143' TERM

ensure_mmdebstrap() {
    command -v mmdebstrap >/dev/null && return 0
    say "installing mmdebstrap"
    DEBIAN_FRONTEND=noninteractive apt-get -q -o "DPkg::Lock::Timeout=$lock_timeout" update
    DEBIAN_FRONTEND=noninteractive apt-get -q -o "DPkg::Lock::Timeout=$lock_timeout" \
        install -y --no-install-recommends mmdebstrap
}

# The root is built under another name and renamed once complete, so that a root that was cut
# off half-way is never taken for a finished one.
build_root() {
    if [ -d "$root" ]; then
        say "reusing the Debian 13 root $root"
        reused=" (reused)"
        return 0
    fi
    ensure_mmdebstrap
    rm -rf --one-file-system "$partial"
    say "building the Debian 13 root (a download of a few hundred MB)"
    mmdebstrap --variant=apt --include=ca-certificates,git,make,locales-all trixie "$partial" \
        "deb $mirror trixie main" \
        "deb $mirror trixie-updates main" \
        "deb $security_mirror trixie-security main"
    # Packages installed into the root do not start their services there (tinyproxy, sshd): the
    # tests start their own, on ports of their own.
    printf '#!/bin/sh\nexit 101\n' >"$partial/usr/sbin/policy-rc.d"
    chmod 0755 "$partial/usr/sbin/policy-rc.d"
    mv "$partial" "$root"
}

# The working tree as git lists it (tracked files still present, untracked files not ignored),
# never the build folders, into a fresh folder of the root made a git checkout of its own: the
# format check lists the sources through git.
copy_tree() {
    local target=$root$tree list
    rm -rf --one-file-system "$target"
    mkdir -p "$target"
    list=$(mktemp)
    git -c safe.directory="$source_dir" -C "$source_dir" ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' file; do
            [ -e "$source_dir/$file" ] || [ -L "$source_dir/$file" ] || continue # deleted, not yet committed
            case "$source_dir/$file" in "$build_dir"/*) continue ;; esac
            printf '%s\0' "$file"
        done >"$list"
    # Owned by root in the root, whoever owns the working tree: git refuses a checkout of another user.
    tar -C "$source_dir" --null --verbatim-files-from -T "$list" -cf - |
        tar -C "$target" --no-same-owner -xf -
    say "copied $(tr -cd '\0' <"$list" | wc -c) files of the working tree into $tree"
    rm -f "$list"
    in_root sh -c "cd $tree && git init -q && git add -A"
}

mount_root() {
    mount_in_root /proc -t proc proc
    mount_in_root /dev --bind /dev
    # A bind shares the propagation of /dev: made private, nothing mounted below it reaches the
    # machine's /dev.
    mount --make-private "$root/dev"
    mount_in_root /dev/pts -t devpts -o newinstance,ptmxmode=0666,mode=0620,gid=5 devpts
    mount_in_root /sys -t sysfs sysfs
    mount_in_root /dev/shm -t tmpfs -o mode=1777 tmpfs
}

# A command in the root with a clean environment: nothing of this machine's session goes in.
clean_environment=(env -i PATH="$path" HOME=/root LANG=C.UTF-8 TERM="${TERM:-dumb}"
    TARNWICK_APT_LOCK_TIMEOUT="$lock_timeout")
in_root() {
    chroot "$root" "${clean_environment[@]}" "$@"
}

start=$(now)
reused=
build_root
root_time=$(elapsed "$start")$reused

unmount_leftovers
copy_tree
mount_root
cp -L /etc/resolv.conf "$root/etc/resolv.conf"

start=$(now)
say "installing the project's packages in the root (scripts/install-deps.sh)"
in_root bash -c "cd $tree && bash scripts/install-deps.sh"
deps_time=$(elapsed "$start")

start=$(now)
say "running make test in the root, in a network namespace with loopback only"
status=0
unshare --net -- sh -c 'ip link set lo up && exec "$@"' sh \
    chroot "$root" "${clean_environment[@]}" sh -c "cd $tree && make test JOBS=$jobs" || status=$?
test_time=$(elapsed "$start")

say "root: $root_time, deps: $deps_time, build+test: $test_time; make test ended with $status"
exit "$status"
