#!/usr/bin/python3
"""Orca for a test program that drives its window itself (in its own process, on a virtual
clock): starts the screen reader with its private speech server (orca_support), prints the path
of Orca's debug log once Orca has spoken, and stops both when its standard input closes.

Usage: orca_session.py FOLDER (Orca's settings, home and log go there).
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from orca_support import orca  # noqa: E402

with orca(sys.argv[1]) as reader:
    print(reader.log, flush=True)
    sys.stdin.read()
