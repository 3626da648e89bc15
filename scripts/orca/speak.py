#!/usr/bin/python3
"""Drives the viewer with keys while the screen reader Orca listens, and takes
what Orca says from its debug log (each "SPEECH OUTPUT" line): after every
step, what it said until it fell quiet, and how long the first word took.

  speak.py LOG PROGRAM-COMMAND-FILE STEPS-FILE QUIET-SECONDS OUTPUT

The steps file has one step a line: "start" starts the program (its command
line is in PROGRAM-COMMAND-FILE, one argument a line), anything else is a
key for xdotool ("raw:KEY" leaves the modifiers and locks as they stand;
otherwise they are let go for the key). A step ends when Orca has said nothing for QUIET-SECONDS.
The output has a line a step: the step, a tab, the words said joined by
" | ", a tab, the milliseconds from the step to each word. Orca's own
"Screen reader on." and "off." are left out. Every wait is bounded; a step
Orca says nothing to waits its bound and goes on.
"""
import sys

if sys.argv[1:2] in (["-h"], ["--help"]):
    sys.exit(print(__doc__))

import os
import re
import subprocess
import time

# An utterance may run over several lines (flat review speaks a line of the
# window, which holds the text's line breaks); its voice follows it in braces,
# or in brackets when it has several.
SPEECH = re.compile(r"SPEECH OUTPUT: '(.*?)'\s*[\[{]", re.S)
# Seconds; SPEAK_BOUND in the environment raises a key's bound, for a
# measurement on a huge file.
FIRST_WORD_BOUND = {"start": 30.0}
KEY_BOUND = float(os.environ.get("SPEAK_BOUND", "10"))
STEP_BOUND = KEY_BOUND + 110
OWN = {"Screen reader on.", "Screen reader off."}


def said(log_path, offset):
    """The words in the log past `offset`, and the new offset."""
    with open(log_path, "rb") as log:
        log.seek(offset)
        data = log.read()
    # Only whole lines, and an utterance only once it has ended: the rest
    # waits for the next look.
    end = data.rfind(b"\n") + 1
    last = data.rfind(b"SPEECH OUTPUT: '", 0, end)
    if last >= 0 and not SPEECH.match(data[last:end].decode("utf-8", "replace")):
        end = last
    text = data[:end].decode("utf-8", "replace")
    words = [" ".join(m.group(1).split()) for m in SPEECH.finditer(text)]
    return [w for w in words if w and w not in OWN], offset + end


def main():
    log_path, command_path, steps_path, quiet, output_path = sys.argv[1:6]
    quiet = float(quiet)
    command = [line for line in open(command_path, encoding="utf-8").read().splitlines() if line]
    steps = [line.strip() for line in open(steps_path, encoding="utf-8") if line.strip()]
    program = None
    offset = 0
    with open(log_path, "rb") as log:
        offset = len(log.read())
    results = []
    try:
        for step in steps:
            _, offset = said(log_path, offset)  # what came before the step is no step's
            started = time.monotonic()
            if step == "start":
                program = subprocess.Popen(command, stderr=subprocess.DEVNULL)
            else:
                # "raw:" sends the key as the modifiers (and locks) stand.
                raw = step.startswith("raw:")
                key = step[4:] if raw else step
                subprocess.run(["xdotool", "key"] + ([] if raw else ["--clearmodifiers"]) + [key],
                               check=True)
            bound = FIRST_WORD_BOUND.get(step, KEY_BOUND)
            words = []
            times = []
            last_word = None
            while True:
                now = time.monotonic()
                new, offset = said(log_path, offset)
                if new:
                    words += new
                    times += [round((now - started) * 1000)] * len(new)
                    last_word = now
                if last_word is None and now - started > bound:
                    break
                if last_word is not None and now - last_word > quiet:
                    break
                if now - started > STEP_BOUND:
                    break
                time.sleep(0.02)
            results.append((step, words, times))
    finally:
        if program is not None:
            program.terminate()
            try:
                program.wait(timeout=10)
            except subprocess.TimeoutExpired:
                program.kill()
    with open(output_path, "w", encoding="utf-8") as output:
        for step, words, times in results:
            output.write(f"{step}\t{' | '.join(words)}\t{' '.join(map(str, times))}\n")


main()
