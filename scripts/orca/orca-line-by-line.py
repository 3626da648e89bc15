#!/usr/bin/python3
# Runs Orca with its debug log written a line at a time, so that what it says
# can be read as it says it (Orca writes the log through a buffer otherwise).
import builtins
import runpy
import sys

_open = builtins.open


def open_by_lines(file, mode="r", buffering=-1, *args, **kwargs):
    if "w" in mode and "b" not in mode and buffering == -1:
        buffering = 1
    return _open(file, mode, buffering, *args, **kwargs)


builtins.open = open_by_lines
sys.argv[0] = "/usr/bin/orca"
runpy.run_path("/usr/bin/orca", run_name="__main__")
