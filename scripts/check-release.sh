#!/usr/bin/env bash
# Runs ./scripts/dev.sh commands on a Debian release, in a minimal root of
# its own made with debootstrap from the archive apt is set to use here:
# `bookworm` (Debian 12), `trixie` (Debian 13) or `sid` (Debian testing and
# unstable; what testing ships reaches sid first). The checkout, with its
# uncommitted changes, is copied into the root, and each COMMAND (test
# unless given) runs there in turn as it would on a fresh machine of that
# release, installing what it needs itself; each says how long it took.
# ILUSTRACIJE_STRICT, FUZZ_SECONDS, CMAKE_BUILD_PARALLEL_LEVEL and the Orca
# check's ORCA_FIXTURES and KEEP_ORCA are passed in.
#
# usage: check-release.sh [--prepare] [--folder FOLDER] RELEASE [COMMAND...]
#   --prepare only makes the root and installs what the build needs there,
#   so that it can be done ahead, while other work runs.
#   FOLDER holds the roots and their logs (build-releases/ unless given);
#   each command's log is FOLDER/RELEASE-COMMAND.log.
#   Needs root (debootstrap, chroot, mount); uses sudo otherwise.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/help.sh"
source "$(dirname "${BASH_SOURCE[0]}")/apt-archive.sh"

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
prepare=no folder="$root/build-releases"
while [ $# -gt 0 ]; do
    case "$1" in
    --prepare) prepare=yes ;;
    --folder) folder="$2" && shift ;;
    *) break ;;
    esac
    shift
done
case "${1:-}" in
bookworm | trixie | sid) release="$1" && shift ;;
*)
    echo "usage: $0 [--prepare] [--folder FOLDER] bookworm|trixie|sid [COMMAND...]" >&2
    exit 2
    ;;
esac
commands=("$@")
[ ${#commands[@]} -gt 0 ] || commands=(test)

mkdir -p "$folder"
folder="$(cd "$folder" && pwd)"
chroot_root="$folder/$release"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

if [ ! -x "$chroot_root/usr/bin/apt-get" ]; then
    archive="$(apt_archive)"
    echo "$release: making a minimal root in $chroot_root"
    "${sudo[@]}" rm -rf "$chroot_root"
    "${sudo[@]}" debootstrap --variant=minbase "$release" "$chroot_root" "$archive" \
        >"$folder/$release-debootstrap.log" 2>&1 ||
        { tail -n 20 "$folder/$release-debootstrap.log"; exit 1; }
fi

# The root's /dev holds the device nodes debootstrap made; /proc is mounted,
# and /dev/shm so that the tests' X11-less platform can share memory.
mounted=()
unmount() {
    local point
    for point in "${mounted[@]}"; do
        if mountpoint -q "$point"; then "${sudo[@]}" umount "$point"; fi
    done
}
trap unmount EXIT
mount_in_root() {
    local point="$chroot_root/$1"
    shift
    "${sudo[@]}" mkdir -p "$point"
    mountpoint -q "$point" && return
    "${sudo[@]}" mount "$@" "$point"
    mounted=("$point" "${mounted[@]}")
}
mount_in_root proc -t proc proc
mount_in_root dev/shm -t tmpfs -o mode=1777 tmpfs
"${sudo[@]}" cp /etc/resolv.conf "$chroot_root/etc/resolv.conf"
# A release in the making may carry a Release file past its date for a while.
echo 'Acquire::Check-Valid-Until "false";' |
    "${sudo[@]}" tee "$chroot_root/etc/apt/apt.conf.d/99ilustracije" >/dev/null

# The checkout as it stands, without its build folders; the root's own
# builds are kept, so that a second command builds only what changed.
"${sudo[@]}" mkdir -p "$chroot_root/src"
"${sudo[@]}" find "$chroot_root/src" -mindepth 1 -maxdepth 1 ! -name 'build*' -exec rm -rf {} +
(cd "$root" && git ls-files -z --cached --others --exclude-standard |
    xargs -0 tar -c --ignore-failed-read 2>/dev/null) | "${sudo[@]}" tar -x -C "$chroot_root/src"

lock=()
in_root() {
    "${lock[@]}" "${sudo[@]}" chroot "$chroot_root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
        LANG=C.UTF-8 ILUSTRACIJE_STRICT="${ILUSTRACIJE_STRICT:-0}" \
        FUZZ_SECONDS="${FUZZ_SECONDS:-60}" \
        ${CMAKE_BUILD_PARALLEL_LEVEL:+CMAKE_BUILD_PARALLEL_LEVEL="$CMAKE_BUILD_PARALLEL_LEVEL"} \
        ${ORCA_FIXTURES:+ORCA_FIXTURES="$ORCA_FIXTURES"} ${KEEP_ORCA:+KEEP_ORCA="$KEEP_ORCA"} \
        bash -c "cd /src && $1" </dev/null
}
qt_version() {
    "${sudo[@]}" chroot "$chroot_root" dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null || true
}

if [ "$prepare" = yes ]; then
    log="$folder/$release-deps.log"
    echo "$release: installing what the build needs (log: $log)"
    in_root './scripts/dev.sh deps' >"$log" 2>&1 || { tail -n 20 "$log"; exit 1; }
    echo "$release: ready"
    exit 0
fi

# The checks that start an X server take turns with those of this machine
# and of the other roots (see dev.sh).
display_lock="$root/build/display.lock"
mkdir -p "$(dirname "$display_lock")"

for command in "${commands[@]}"; do
    log="$folder/$release-$command.log"
    echo "$release: dev.sh $command (log: $log)"
    started=$SECONDS
    status=0
    lock=()
    case "$command" in x11 | orca) lock=(flock "$display_lock") ;; esac
    in_root "./scripts/dev.sh $command" >"$log" 2>&1 || status=$?
    took=$((SECONDS - started))
    if [ "$status" -ne 0 ]; then
        grep -E -e 'error:|warning:|\*\*\*Failed|Failed  |FAIL!|^[0-9]+% tests passed' "$log" |
            tail -n 60 || true
        tail -n 40 "$log"
        echo "$release (Qt $(qt_version)): dev.sh $command failed after ${took} s; the whole log is $log" >&2
        exit 1
    fi
    grep -E -e '^[0-9]+% tests passed' -e '^Totals:' -e 'clean$' -e '^Orca said' \
        -e '^The installed program' -e '^installed ilustracije' "$log" | tail -n 8 || true
    echo "$release (Qt $(qt_version)): dev.sh $command passed in ${took} s"
done
