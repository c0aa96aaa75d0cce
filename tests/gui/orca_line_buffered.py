#!/usr/bin/python3
"""Runs Orca with its debug log written line by line: Orca opens the log with the default
buffering, so the last words it says before a quiet spell stay in its buffer, unseen by a check
that waits for them, until the next event fills it. Usage: as orca's own command line."""
import builtins
import ctypes
import runpy
import sys

ORCA = "/usr/bin/orca"
_open = builtins.open


def _line_buffered(file, mode="r", buffering=-1, *args, **kwargs):
    if "w" in mode and "b" not in mode and buffering == -1:
        buffering = 1
    return _open(file, mode, buffering, *args, **kwargs)


builtins.open = _line_buffered
# Named "orca" as Orca's own command is, so that a check for another running screen reader
# finds this one (PR_SET_NAME).
ctypes.CDLL(None).prctl(15, b"orca", 0, 0, 0)
sys.argv = [ORCA] + sys.argv[1:]
runpy.run_path(ORCA, run_name="__main__")
