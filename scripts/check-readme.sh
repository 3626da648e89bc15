#!/usr/bin/env bash
# Runs the README's steps for building by hand and for the Debian package as
# a newcomer would, line by line as they stand (but the line that starts the
# viewer, which would wait for a user), answering yes where apt asks, then
# checks that the package they made depends on Qt's libraries and is
# installed. Installs sudo first where
# it is missing, as the steps call it. Run it on a machine that may be set
# up by them: it installs packages and the package itself.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/help.sh"

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

# The first sh block after a heading of the README.
block_after() {
    awk -v heading="$1" '
        $0 == heading { found = 1; next }
        found && /^```sh$/ { inside = 1; next }
        inside && /^```$/ { exit }
        inside { print }' README.md
}

if ! command -v sudo >/dev/null; then
    [ "$(id -u)" -eq 0 ] || { echo "sudo is missing, and this is not root" >&2; exit 1; }
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends sudo >/dev/null
fi

steps="$(block_after "## Building by hand"; block_after "### The Debian package")"
[ -n "$steps" ] || { echo "the README has no steps under those headings" >&2; exit 1; }
while IFS= read -r step; do
    case "$step" in
    *build/app/ilustracije) echo "(not run: $step)" && continue ;;
    esac
    echo "+ $step"
    # apt asks before it installs: the newcomer says yes.
    DEBIAN_FRONTEND=noninteractive bash -euo pipefail -c "$step" < <(yes)
done <<<"$steps"

depends="$(dpkg-query -W -f='${Status} ${Depends}' ilustracije)"
echo "ilustracije: $depends"
case "$depends" in
"install ok installed"*libqt6widgets6*) ;;
*)
    echo "the package the README makes does not name Qt's libraries among its dependencies" >&2
    exit 1
    ;;
esac
echo "The README's steps built, tested, packaged and installed the program."
