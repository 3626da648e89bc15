#!/usr/bin/env bash
# Makes docs/form1.png: the window on the bundled sample, under Xvfb; with
# --dark, docs/form1-dark.png: the same in GNOME's dark theme (Adwaita:dark
# through Qt's GTK platform theme, which needs qt6-gtk-platformtheme).
# Run it after any change a person would see. Needs xvfb, imagemagick and
# x11-utils, and a build in build/ (./scripts/dev.sh test makes one).
# Usage: screenshot.sh [--dark] [output.png]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/help.sh"

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
program="$root/build/app/ilustracije"
theme=()
default_output="$root/docs/form1.png"
if [ "${1:-}" = --dark ]; then
    theme=(QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark)
    default_output="$root/docs/form1-dark.png"
    shift
fi
output="${1:-$default_output}"
[ -x "$program" ] || { echo "no $program: build first" >&2; exit 1; }

display=":$((100 + RANDOM % 800))"
scratch="$(mktemp -d)"
Xvfb "$display" -screen 0 800x700x24 -nolisten tcp >/dev/null 2>&1 &
server=$!
trap 'kill "$program_pid" "$server" 2>/dev/null || true; rm -rf "$scratch"' EXIT
program_pid=
for _ in $(seq 100); do
    DISPLAY="$display" xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
done

mkdir -m 700 "$scratch/run"
env DISPLAY="$display" HOME="$scratch" XDG_RUNTIME_DIR="$scratch/run" \
    "${theme[@]}" WINEPREFIX="$root/sample/wine-prefix" "$program" &
program_pid=$!

window=
for _ in $(seq 100); do
    window="$(DISPLAY="$display" xwininfo -name Form1 2>/dev/null | awk '/Window id:/ {print $4}')" || true
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { echo "the window did not appear" >&2; exit 1; }
sleep 1 # let the first paint finish
DISPLAY="$display" import -window "$window" "$output"
echo "Wrote $output"
