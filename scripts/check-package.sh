#!/usr/bin/env bash
# Validates the desktop entry and the AppStream metainfo, has lintian check
# the Debian package from BUILD (made there by `cpack -G DEB`), installs it
# with apt into a clean root of this machine's Debian release (made with
# debootstrap from the archive apt uses here), and starts the installed program
# there: it has to come up on a fixture file and end on SIGTERM with nothing
# on standard error.
# Needs root (debootstrap, chroot); uses sudo otherwise.
# usage: check-package.sh BUILD
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/help.sh"
source "$(dirname "${BASH_SOURCE[0]}")/apt-archive.sh"

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:?usage: $0 BUILD}"
suite="$(this_suite)"
clean_root="$build/package-root-$suite"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

desktop-file-validate "$root/app/desktop/org.ilustracije.Viewer.desktop"
appstreamcli validate --no-net --pedantic "$build/app/org.ilustracije.Viewer.metainfo.xml"

package="$(ls "$build"/ilustracije_*_*.deb)"
echo "Package: $package"
# Debian's own checks of a package, its pedantic ones included: any tag fails.
lintian --pedantic --display-info --fail-on error,warning,info,pedantic --tag-display-limit 0 \
    "$package" 2> >(grep -v 'root privileges' >&2)

if [ ! -x "$clean_root/usr/bin/apt-get" ]; then
    archive="$(apt_archive)"
    echo "Making a clean $suite root in $clean_root"
    "${sudo[@]}" debootstrap --variant=minbase "$suite" "$clean_root" "$archive" \
        >"$build/debootstrap.log" 2>&1 ||
        { tail -n 20 "$build/debootstrap.log"; exit 1; }
fi

# The root's /dev holds the device nodes debootstrap made; only /proc is mounted.
unmount() {
    if mountpoint -q "$clean_root/proc"; then "${sudo[@]}" umount "$clean_root/proc"; fi
}
trap unmount EXIT
"${sudo[@]}" mount -t proc proc "$clean_root/proc"
"${sudo[@]}" cp /etc/resolv.conf "$clean_root/etc/resolv.conf"
# A release in the making may carry a Release file past its date for a while.
echo 'Acquire::Check-Valid-Until "false";' |
    "${sudo[@]}" tee "$clean_root/etc/apt/apt.conf.d/99ilustracije" >/dev/null

"${sudo[@]}" cp "$package" "$clean_root/tmp/ilustracije.deb"
"${sudo[@]}" chroot "$clean_root" apt-get update -q
"${sudo[@]}" chroot "$clean_root" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -q --no-install-recommends /tmp/ilustracije.deb

home="$clean_root/tmp/home"
"${sudo[@]}" rm -rf "$home" "$clean_root/tmp/run"
"${sudo[@]}" mkdir -p "$home/.wine/drive_c/proba" "$clean_root/tmp/run"
"${sudo[@]}" chmod 700 "$clean_root/tmp/run"
"${sudo[@]}" cp "$root/sample/wine-prefix/drive_c/proba/ilustracije.txt" "$home/.wine/drive_c/proba/"
fixture="$home/.wine/drive_c/proba/ilustracije.txt"
errors="$build/installed-program.stderr"

# In a UTF-8 locale, as a desktop session has (C.UTF-8 is in every root).
"${sudo[@]}" chroot "$clean_root" env -i HOME=/tmp/home XDG_RUNTIME_DIR=/tmp/run LANG=C.UTF-8 \
    QT_QPA_PLATFORM=offscreen PATH=/usr/bin:/bin /usr/bin/ilustracije 2>"$errors" &
program=$!

# Up: the file has been read and closed, and the program waits in its event loop.
source "$root/scripts/event-loop.sh"
up=no
wait_for_event_loop "$program" "$(basename "$fixture")" && up=yes

kill -TERM "$program" 2>/dev/null || true
status=0
wait "$program" || status=$?

failed=0
[ "$up" = yes ] || { echo "The installed program did not come up"; failed=1; }
[ "$status" -eq 143 ] || { echo "The installed program ended with status $status, not SIGTERM's"; failed=1; }
if [ -s "$errors" ]; then
    echo "The installed program wrote to standard error:"
    cat "$errors"
    failed=1
fi
[ "$failed" -eq 0 ] && echo "The installed program came up and ended on SIGTERM, silently."
exit "$failed"
