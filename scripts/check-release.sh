#!/usr/bin/env bash
# Builds the project and runs every test on another Debian release, in a
# minimal root of its own made with debootstrap from the same archive:
# `trixie` (Debian 13) or `sid` (Debian testing and unstable; what testing
# ships reaches sid first). The checkout, with its uncommitted changes, is
# copied into the root and `./scripts/dev.sh test` runs there as it would on
# a fresh machine of that release, installing what it needs itself; with
# ILUSTRACIJE_STRICT=1 a compiler warning fails the build there too.
#
# usage: check-release.sh [--prepare] RELEASE [FOLDER]
#   --prepare only makes the root and installs what the build needs there,
#   so that it can be done ahead, while other work runs.
#   FOLDER holds the roots and their logs (build-releases/ unless given).
#   Needs root (debootstrap, chroot); uses sudo otherwise.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/help.sh"

prepare=no
if [ "${1:-}" = --prepare ]; then
    prepare=yes
    shift
fi
case "${1:-}" in
trixie | sid) release="$1" ;;
*)
    echo "usage: $0 [--prepare] trixie|sid [FOLDER]" >&2
    exit 2
    ;;
esac

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
folder="${2:-$root/build-releases}"
mkdir -p "$folder"
folder="$(cd "$folder" && pwd)"
chroot_root="$folder/$release"
log="$folder/$release.log"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
archive="$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n 1)"
[ -n "$archive" ] || archive=http://deb.debian.org/debian

if [ ! -x "$chroot_root/usr/bin/apt-get" ]; then
    echo "$release: making a minimal root in $chroot_root"
    "${sudo[@]}" rm -rf "$chroot_root"
    "${sudo[@]}" debootstrap --variant=minbase "$release" "$chroot_root" "$archive" \
        >"$folder/$release-debootstrap.log" 2>&1 ||
        { tail -n 20 "$folder/$release-debootstrap.log"; exit 1; }
fi

# The root's /dev holds the device nodes debootstrap made; /proc is mounted,
# and /dev/shm so that the tests' X11-less platform can share memory.
unmount() {
    local point
    for point in "$chroot_root/dev/shm" "$chroot_root/proc"; do
        if mountpoint -q "$point"; then "${sudo[@]}" umount "$point"; fi
    done
}
trap unmount EXIT
"${sudo[@]}" mount -t proc proc "$chroot_root/proc"
"${sudo[@]}" mkdir -p "$chroot_root/dev/shm"
"${sudo[@]}" mount -t tmpfs -o mode=1777 tmpfs "$chroot_root/dev/shm"
"${sudo[@]}" cp /etc/resolv.conf "$chroot_root/etc/resolv.conf"
# A release in the making may carry a Release file past its date for a while.
echo 'Acquire::Check-Valid-Until "false";' |
    "${sudo[@]}" tee "$chroot_root/etc/apt/apt.conf.d/99ilustracije" >/dev/null

# The checkout as it stands, without its build folders.
"${sudo[@]}" rm -rf "$chroot_root/src"
"${sudo[@]}" mkdir -p "$chroot_root/src"
(cd "$root" && git ls-files -z --cached --others --exclude-standard |
    xargs -0 tar -c --ignore-failed-read 2>/dev/null) | "${sudo[@]}" tar -x -C "$chroot_root/src"

in_root() {
    "${sudo[@]}" chroot "$chroot_root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
        LANG=C.UTF-8 ILUSTRACIJE_STRICT="${ILUSTRACIJE_STRICT:-0}" bash -c "cd /src && $1" \
        </dev/null
}

if [ "$prepare" = yes ]; then
    echo "$release: installing what the build needs (log: $log)"
    in_root './scripts/dev.sh deps' >"$log" 2>&1 || { tail -n 20 "$log"; exit 1; }
    echo "$release: ready"
    exit 0
fi

echo "$release: building and testing (log: $log)"
status=0
in_root './scripts/dev.sh test' >"$log" 2>&1 || status=$?
# The package made there installs there: its dependencies are that release's.
if [ "$status" -eq 0 ]; then
    in_root 'export DEBIAN_FRONTEND=noninteractive
        apt-get install -y -q --no-install-recommends dpkg-dev file >/dev/null &&
        (cd build && cpack -G DEB >/dev/null) &&
        apt-get install -y -q --no-install-recommends ./build/ilustracije_*.deb &&
        dpkg-query -W -f="installed \${Package} \${Version}: Depends \${Depends}\n" ilustracije' \
        >>"$log" 2>&1 || status=$?
fi
qt="$("${sudo[@]}" chroot "$chroot_root" dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null || true)"
if [ "$status" -ne 0 ]; then
    grep -E -e 'error:|warning:|\*\*\*Failed|Failed  |FAIL!|^[0-9]+% tests passed' "$log" | tail -n 60
    echo "$release (Qt $qt): the build or a test failed; the whole log is $log" >&2
    exit 1
fi
grep -E -e '^[0-9]+% tests passed' -e '^installed ilustracije' "$log"
how=built
[ "${ILUSTRACIJE_STRICT:-0}" = 1 ] && how="built with warnings as errors"
echo "$release (Qt $qt): $how, every test passed, and the package installs."
