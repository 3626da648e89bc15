#!/usr/bin/env bash
# Starts the screen reader Orca in an X server of its own (Xvfb) with a D-Bus
# session, the accessibility bus and a small window manager, takes its debug
# log as its speech, starts the viewer on the bundled Serbian sample and on a
# file of 5000 lines, presses the keys of scripts/orca/keys.steps (in the
# list End after Down, then Home, Page Down and End, each of which must be
# spoken however many items Orca asked for before), and compares what Orca
# said after each key with scripts/orca/*.expected. Flat review (KP_Up, then
# KP_Subtract to leave it) reads the window from the text box and from the
# list. A third file of 100 000 lines goes through scripts/orca/long.steps:
# entering the list, End, Home, Page Down and flat review, each of which must
# be said whole within LONG_BOUND_MS (2000 unless told), as a list that Orca
# walked item by item would not be. What Orca says differs from one of its
# versions to the next: FIXTURE.orcaN.expected, where there is one, holds
# what Orca N says, FIXTURE.expected what Orca 43 says. A run that differs
# is tried once more, then fails with what was said and the log. Prints when
# Orca said each word after each key.
#
# On the sample, the same keys also go to the same window with Qt's own
# text box and list in place of ours (the test program qt_widgets_form1),
# and ours must not be silent at a step where Orca says something of Qt's,
# but for the steps scripts/orca/quieter-than-qt.orcaN lists with why; both
# are printed side by side. (On the longer files Orca is slow enough on Qt's
# list that what it says of a step comes after the next.)
#
#   check-orca.sh measure FILE STEPS QUIET-SECONDS
#
# instead runs the steps once on FILE (the viewer's input), with QUIET-SECONDS
# of silence ending each step, and prints what Orca said and when, for
# measuring on huge files (SPEAK_BOUND raises how long a key may wait for
# Orca's first word).
# ORCA_FIXTURES names the files to run (sample lines long unless told).
# Needs a build in build/ and the packages ./scripts/dev.sh orca installs.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/help.sh"

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
program="$root/build/app/ilustracije"
qt_program="$root/build/tests/orca/qt_widgets_form1"
[ -x "$program" ] && [ -x "$qt_program" ] || { echo "no $program or $qt_program: build first" >&2; exit 1; }
orca_major="$(orca --version 2>/dev/null | grep -o -E '[0-9]+' | head -n 1 || true)"

scratch="$(mktemp -d)"
trap '[ -n "${KEEP_ORCA:-}" ] || rm -rf "$scratch"' EXIT
mkdir -p "$scratch/lines/drive_c/proba" "$scratch/long/drive_c/proba"
# 5000 and 100 000 lines in Windows-1250 with CR LF, as the file the viewer reads.
/usr/bin/python3 - "$scratch/lines/drive_c/proba/ilustracije.txt" 5000 \
    "$scratch/long/drive_c/proba/ilustracije.txt" 100000 <<'PY'
import sys
for path, count in zip(sys.argv[1::2], sys.argv[2::2]):
    lines = [f"Red broj {n}: \u0161uma, \u010dasa i \u017eaba" for n in range(int(count))]
    open(path, "wb").write("\r\n".join(lines).encode("cp1250"))
PY

export ROOT="$root" SCRATCH="$scratch"
# One fixture: a name, the prefix the viewer reads its file from, the seconds
# of quiet that end a step, an attempt's number, and the program (ours
# unless given).
session() {
    # shellcheck disable=SC2016 # expanded in the session's shell
    xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- bash -euo pipefail -c '
        # A home and a runtime folder of its own, for Orca and the speech
        # server it starts (which will not start while another one has
        # left its traces there).
        export HOME="$SCRATCH/home-$1-$4" XDG_RUNTIME_DIR="$SCRATCH/run-$1-$4"
        mkdir -p "$HOME"
        mkdir -m 700 "$XDG_RUNTIME_DIR"
        dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
            org.a11y.Bus.GetAddress >/dev/null
        matchbox-window-manager -use_titlebar no >/dev/null 2>&1 &
        log="$SCRATCH/orca-$1.log"
        : >"$log"
        # Orca waits for any other Orca to end before it starts.
        for _ in $(seq 100); do
            pgrep -x orca >/dev/null || break
            sleep 0.2
        done
        "$ROOT/scripts/orca/orca-line-by-line.py" -d braille -u "$SCRATCH/prefs" --debug-file="$log" >/dev/null 2>&1 &
        orca=$!
        ready=0
        for _ in $(seq 300); do
            grep -q "SPEECH OUTPUT: .Screen reader on" "$log" 2>/dev/null && { ready=1; break; }
            sleep 0.1
        done
        if [ "$ready" = 0 ]; then
            echo "Orca did not come up within 30 s" >&2
            kill -KILL "$orca" 2>/dev/null || true
            : >"$SCRATCH/said-$1.tsv"
            exit 1
        fi
        printf "%s\n" env "WINEPREFIX=$2" "$5" >"$SCRATCH/command"
        status=0
        "$ROOT/scripts/orca/speak.py" "$log" "$SCRATCH/command" "$STEPS" \
            "$3" "$SCRATCH/said-$1.tsv" || status=$?
        # Orca ends on SIGTERM, or is made to.
        kill "$orca" 2>/dev/null || true
        for _ in $(seq 50); do
            kill -0 "$orca" 2>/dev/null || break
            sleep 0.2
        done
        kill -KILL "$orca" 2>/dev/null || true
        speech="$XDG_RUNTIME_DIR/speech-dispatcher/pid/speech-dispatcher.pid"
        [ -f "$speech" ] && kill "$(cat "$speech")" 2>/dev/null || true
        exit "$status"
    ' _ "$1" "$2" "$3" "$4" "${5:-$program}" 2> >(grep -v -e "^dbus-daemon\[" -e "^SpiRegistry daemon" >&2)
}

if [ "${1:-}" = measure ]; then
    mkdir -p "$scratch/measured/drive_c/proba"
    ln -s "$(realpath "$2")" "$scratch/measured/drive_c/proba/ilustracije.txt"
    cp "$3" "$scratch/measured.steps"
    export STEPS="$scratch/measured.steps"
    session measured "$scratch/measured" "$4" 1 || true
    sed 's/^/  /' "$scratch/said-measured.tsv"
    exit 0
fi

# compare_with_qts FIXTURE OURS QTS KNOWN: prints ours and Qt's step by
# step; fails where Orca said nothing of ours and something of Qt's, but at
# the steps KNOWN lists.
compare_with_qts() {
    /usr/bin/python3 - "$@" <<'PY'
import os
import sys
fixture, ours_path, qts_path, known_path = sys.argv[1:5]
def steps(path):
    return [line.rstrip("\n").split("\t") + ["", ""] for line in open(path, encoding="utf-8")]
known = set()
if os.path.exists(known_path):
    for line in open(known_path, encoding="utf-8"):
        if line.strip() and not line.startswith("#"):
            name, number = line.split("\t")[:2]
            if name == fixture:
                known.add(int(number))
ours, qts = steps(ours_path), steps(qts_path)
print("Orca on ours (>) and on Qt's widgets (<), step by step:")
silent = []
for number, ((step, said, *_), (_, qt_said, *_)) in enumerate(zip(ours, qts), 1):
    print(f"  {number} {step}\n    > {said}\n    < {qt_said}")
    if qt_said and not said:
        if number in known:
            print(f"    (a step where ours is known to be quieter: {known_path})")
        else:
            silent.append(f"{number} {step}")
if len(ours) != len(qts):
    sys.exit("Orca's runs on ours and on Qt's widgets took different steps")
if silent:
    sys.exit("Orca said nothing of ours where it spoke of Qt's widgets, at: " + ", ".join(silent))
PY
}

# What Orca said, without how it cut it into utterances: when Orca is busy
# it says two utterances as one, and the full stop that ends one goes with
# it. The words and their order stay.
words_alone() {
    sed -e 's/\.\( | \|$\)/\1/g' -e 's/ | / /g' "$1"
}

failed=0
bound="${LONG_BOUND_MS:-2000}"
for fixture in ${ORCA_FIXTURES:-sample lines long}; do
    prefix="$root/sample/wine-prefix" quiet=1.5 steps=keys.steps
    [ "$fixture" = lines ] && prefix="$scratch/lines" quiet=3
    [ "$fixture" = long ] && prefix="$scratch/long" quiet=3 steps=long.steps
    export STEPS="$root/scripts/orca/$steps"
    expected="$root/scripts/orca/$fixture.expected"
    [ -f "$root/scripts/orca/$fixture.orca$orca_major.expected" ] &&
        expected="$root/scripts/orca/$fixture.orca$orca_major.expected"
    for attempt in 1 2; do
        session "$fixture" "$prefix" "$quiet" "$attempt" || true
        cut -f1,2 "$scratch/said-$fixture.tsv" >"$scratch/words-$fixture"
        if diff -u <(words_alone "$expected") <(words_alone "$scratch/words-$fixture") \
            >"$scratch/diff-$fixture"; then
            break
        fi
        if [ "$attempt" = 2 ]; then
            echo "Orca said otherwise than $expected:" >&2
            cat "$scratch/diff-$fixture" >&2
            echo "Orca's log:" >&2
            tail -n 400 "$scratch/orca-$fixture.log" >&2
            failed=1
        fi
    done
    echo "Orca on the $fixture file: each step, what it said, and when (ms after the key):"
    sed 's/^/  /' "$scratch/said-$fixture.tsv"
    if [ "$fixture" = sample ]; then
        session "$fixture-qt" "$prefix" "$quiet" 1 "$qt_program" || true
        if ! compare_with_qts "$fixture" "$scratch/said-$fixture.tsv" \
            "$scratch/said-$fixture-qt.tsv" "$root/scripts/orca/quieter-than-qt.orca$orca_major"; then
            failed=1
        fi
    fi
    if [ "$fixture" = long ]; then
        # Every word of every key's answer within the bound.
        late="$(awk -F'\t' -v bound="$bound" '$1 != "start" {
            n = split($3, times, " ")
            for (i = 1; i <= n; i++) if (times[i] + 0 > bound) { print $1 ": " times[i] " ms"; break }
        }' "$scratch/said-$fixture.tsv")"
        if [ -n "$late" ]; then
            echo "On 100 000 lines Orca spoke later than $bound ms after:" >&2
            echo "$late" >&2
            failed=1
        fi
    fi
done
[ "$failed" = 0 ] || exit 1
echo "Orca said what was expected on the three files, in time on the long one."
