"""What the AT-SPI checks share: the record of failed checks, polling the accessible tree,
finding the program on the bus, walking its tree and reading texts, keys through the X server,
and the main window with its focused object.

Imported once the check knows an X display and a D-Bus session exist (pyatspi needs them).
"""
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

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


def pump():
    """Handles the AT-SPI events that have arrived."""
    ctx = GLib.MainContext.default()
    while ctx.iteration(False):
        pass


def wait_pumped(predicate, what, deadline=20.0):
    """Polls the tree, handling AT-SPI events meanwhile."""
    return wait_for(predicate, what, deadline, between=pump)


def has(node, state):
    return node.getState().contains(state)


def key(*names, delay=40):
    """Key presses through the X server (xdotool), delay ms apart."""
    subprocess.run(["xdotool", "key", "--delay", str(delay)] + list(names), check=True)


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


class MainWindow:
    """The program's main window on the bus, with the pointer rested on it."""

    def __init__(self, proc):
        self.app = wait_pumped(lambda: application(proc.pid), "the program on the accessibility bus")
        self.frame = wait_pumped(
            lambda: next((c for c in self.app if c.getRole() == pyatspi.ROLE_FRAME
                          and has(c, pyatspi.STATE_SHOWING)), None), "the main window")
        # Keys go to the window under the pointer (no window manager): rest it on the window,
        # away from every control.
        win = wait_pumped(lambda: subprocess.run(
            ["xdotool", "search", "--all", "--onlyvisible", "--pid", str(proc.pid), "--name",
             "Titre"], capture_output=True, text=True).stdout.split(), "the window id")[0]
        subprocess.run(["xdotool", "mousemove", "--window", win, "1100", "660"], check=True)

    def focused(self):
        """The focused object: a control, or the board's marked piece when the board has it."""
        for node in walk(self.frame):
            if has(node, pyatspi.STATE_FOCUSED):
                if node.getRole() == pyatspi.ROLE_LIST and node.name == "bandes unité":
                    for child in node:
                        if child is not None and has(child, pyatspi.STATE_FOCUSED):
                            return child
                return node
        return None
