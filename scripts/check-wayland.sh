#!/usr/bin/env bash
# Starts the viewer on the bundled sample under a headless Wayland compositor
# (weston) with Qt's Wayland platform, waits until it waits for events, reads
# its window through the accessibility bus and checks what it shows, then ends
# it: it has to end on SIGTERM with nothing on standard error.
# Needs weston, qt6-wayland, at-spi2-core, dbus-daemon and python3-pyatspi
# (./scripts/dev.sh wayland installs them) and a build in build/.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/help.sh"

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
program="$root/build/app/ilustracije"
sample="$root/sample/wine-prefix"
[ -x "$program" ] || { echo "no $program: build first" >&2; exit 1; }

scratch="$(mktemp -d)"
export XDG_RUNTIME_DIR="$scratch/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"
socket=wayland-ilustracije
weston --backend=headless-backend.so --shell=kiosk-shell.so --socket="$socket" --idle-time=0 \
    >"$scratch/weston.log" 2>&1 &
compositor=$!
trap 'kill "$compositor" 2>/dev/null || true; wait "$compositor" 2>/dev/null || true; rm -rf "$scratch"' EXIT
for _ in $(seq 100); do
    [ -S "$XDG_RUNTIME_DIR/$socket" ] && break
    sleep 0.1
done
[ -S "$XDG_RUNTIME_DIR/$socket" ] || { cat "$scratch/weston.log"; echo "weston did not start" >&2; exit 1; }

# In a session bus of its own: the accessibility bus, the program, the reader.
export ROOT="$root" PROGRAM="$program" SAMPLE="$sample" SCRATCH="$scratch" SOCKET="$socket"
dbus-run-session -- bash -euo pipefail -c '
    # Asking for its address starts the accessibility bus.
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
        org.a11y.Bus.GetAddress >/dev/null
    env -u DISPLAY HOME="$SCRATCH" WAYLAND_DISPLAY="$SOCKET" QT_QPA_PLATFORM=wayland \
        QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 WINEPREFIX="$SAMPLE" \
        "$PROGRAM" 2>"$SCRATCH/program.stderr" &
    program=$!
    source "$ROOT/scripts/event-loop.sh"
    wait_for_event_loop "$program" ilustracije.txt || {
        cat "$SCRATCH/program.stderr" >&2
        echo "the program did not come up" >&2
        exit 1
    }
    "$ROOT/scripts/read-window.py" ilustracije >"$SCRATCH/window.json"
    kill -TERM "$program"
    status=0
    wait "$program" || status=$?
    [ "$status" -eq 143 ] || { echo "the program ended with status $status, not SIGTERM'"'"'s" >&2; exit 1; }
' >/dev/null 2> >(grep -v -e "^dbus-daemon\[" -e "^SpiRegistry daemon" >&2)

# What the window shows is the sample's text, its lines, and the count.
/usr/bin/python3 - "$sample/drive_c/proba/ilustracije.txt" "$scratch/window.json" <<'PY'
import json, sys
text = open(sys.argv[1], "rb").read().decode("cp1250")
shown = json.load(open(sys.argv[2], encoding="utf-8"))
lines = text.split("\r\n")
expected = {"text": "\n".join(lines), "items": lines,
            "labels": sorted(["Text box", "List box", f"Ukupno reci:{len(lines) - 1}"])}
shown["labels"] = sorted(shown["labels"])
for key in expected:
    if shown[key] != expected[key]:
        sys.exit(f"the window's {key} is {shown[key]!r}, not {expected[key]!r}")
PY

if [ -s "$scratch/program.stderr" ]; then
    echo "The program wrote to standard error under Wayland:" >&2
    cat "$scratch/program.stderr" >&2
    exit 1
fi
echo "Under Wayland the viewer showed the sample, was read through the accessibility bus, and ended silently."
