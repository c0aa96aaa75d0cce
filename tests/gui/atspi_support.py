"""What the AT-SPI checks share: the record of failed checks, polling the accessible tree,
finding the program on the bus, walking its tree and reading texts.

Imported once the check knows an X display and a D-Bus session exist (pyatspi needs them).
"""
import subprocess
import sys
import time

import pyatspi

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)


def wait_for(predicate, what, deadline=30.0, between=None):
    """Polls until predicate() gives a true value; the program updates its tree on its own.
    between(), if given, runs before each try (to handle events meanwhile)."""
    end = time.monotonic() + deadline
    while time.monotonic() < end:
        if between:
            between()
        try:
            value = predicate()
        except Exception:  # the tree changes under our feet while the program works
            value = None
        if value:
            return value
        time.sleep(0.05)
    raise SystemExit("FAIL: timed out waiting for " + what)


def application(pid):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def walk(node):
    yield node
    for child in node:
        if child is not None:
            yield from walk(child)


def text_of(node):
    t = node.queryText()
    return t.getText(0, t.characterCount)


def stop(proc):
    """Ends a program started by the check, forcibly if it does not end in ten seconds."""
    proc.terminate()
    try:
        proc.wait(timeout=10)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


def report(passed):
    """Exits 1 naming how many checks failed, else prints what passed."""
    if failures:
        print("%d check(s) failed" % len(failures))
        sys.exit(1)
    print(passed)
