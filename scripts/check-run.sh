#!/usr/bin/env bash
# Checks the README's first command: on a machine without the input file's
# folder it must say so and keep the viewer running on the bundled sample.
# The viewer runs offscreen here and is stopped after a few seconds.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/help.sh"

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/run"

HOME="$home" XDG_RUNTIME_DIR="$home/run" QT_QPA_PLATFORM=offscreen \
    timeout --signal=TERM 20 "$root/scripts/dev.sh" run >"$home/run.log" 2>&1 </dev/null
status=$?

if [ "$status" -ne 124 ] || ! grep -q "showing the bundled sample" "$home/run.log"; then
    cat "$home/run.log"
    echo "./scripts/dev.sh run ended with status $status instead of running the viewer" >&2
    exit 1
fi
if [ -n "$(ls -A "$home" | grep -v -x -e run -e run.log)" ]; then
    echo "./scripts/dev.sh run wrote into the home folder:" >&2
    ls -A "$home" >&2
    exit 1
fi
echo "./scripts/dev.sh run started the viewer on the bundled sample."
