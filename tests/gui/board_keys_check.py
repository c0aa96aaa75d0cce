#!/usr/bin/python3
"""A learning-mode session done with keys alone, read back as a screen reader reads it.

Starts the program (first argument) with the accessibility modules, then with real key presses
through the X server (xdotool, no pointer clicks): "Mode apprentissage", three strips, Tab to
the board, Down to the second strip, Space, "Coupe en 7", two sevenths marked with Right and
Space, "Effacer la sélection". After each step the board's accessible children, their names,
descriptions and states are read through AT-SPI, and the summary is read from its text.

With --orca, the screen reader Orca runs in the same session, speaking through a private
speech server (no sound device needed), and its debug log must hold what it said of the pieces
as the mark moved.
Needs an X display and a D-Bus session (tools/with-xvfb.sh gives both); exits 77 without them
(and without Orca or the speech server for --orca).
"""
import contextlib
import os
import shutil
import subprocess
import sys
import tempfile
import time

ORCA = "--orca" in sys.argv
args = [a for a in sys.argv[1:] if a != "--orca"]

if not os.environ.get("DISPLAY") or not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
    print("no display or no D-Bus session: skipped")
    sys.exit(77)
if not shutil.which("xdotool"):
    print("no xdotool: skipped")
    sys.exit(77)
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
if ORCA:
    from speech_server import missing
    lacking = "orca" if not shutil.which("orca") else missing()
    if lacking:
        print("no %s: skipped" % lacking)
        sys.exit(77)

import pyatspi  # noqa: E402  (only once the session is known to exist)
from atspi_support import check, report, stop, text_of, walk  # noqa: E402
from atspi_support import MainWindow, has  # noqa: E402
from atspi_support import key  # noqa: E402
from atspi_support import wait_pumped as wait_for  # noqa: E402

events = []  # (event type, source role, source name) of the text changes heard


class Session(MainWindow):
    def tab_to(self, wanted, what, back=False):
        """Tab (or Shift+Tab) until the focused object satisfies wanted. After each press the
        focus is given time to move, so that a slow program is not tabbed past the target."""
        node = wait_for(self.focused, "a focused object", 5)
        for _ in range(60):
            if wanted(node):
                return node
            key("shift+Tab" if back else "Tab")
            before = node

            def moved():
                now = self.focused()
                return now if now is not None and now != before else None
            try:
                node = wait_for(moved, "the focus to move", 5)
            except SystemExit:
                node = wait_for(self.focused, "a focused object", 5)
        raise SystemExit("FAIL: Tab never reached " + what)

    def button(self, name, back=False):
        node = self.tab_to(lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == name,
                           repr(name), back)
        key("Return")
        return node

    def board(self):
        for node in walk(self.frame):
            if node.getRole() == pyatspi.ROLE_LIST and node.name == "bandes unité":
                return node
        return None

    def pieces(self):
        """(name, description, selected, focused) of each accessible child of the board."""
        board = self.board()
        out = []
        for child in board:
            out.append((child.name, child.description, has(child, pyatspi.STATE_SELECTED),
                        has(child, pyatspi.STATE_FOCUSED)))
        return out

    def expect_pieces(self, want, step):
        """Waits for the board's children to read as want, then checks their roles and places."""
        try:
            wait_for(lambda: self.pieces() == want, "the board after " + step, 10)
        except SystemExit:
            check(False, "after %s the board reads %r, want %r" % (step, self.pieces(), want))
            return
        board = self.board()
        bx, by, bw, bh = board.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        for child in board:
            check(child.getRole() == pyatspi.ROLE_LIST_ITEM,
                  "%s: a piece has role %s" % (step, child.getRoleName()))
            x, y, w, h = child.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            check(bx <= x and x + w <= bx + bw and by <= y and y + h <= by + bh and w > 0,
                  "%s: %s at %r lies outside the board %r" % (step, child.name, (x, y, w, h),
                                                              (bx, by, bw, bh)))


def unit(strip, selected=False, focused=False):
    return ("bande unité", "bande %d" % strip, selected, focused)


def sevenths(count, selected=(), focused=None):
    """The sevenths of strip 2, each with its place among them: "3 sur 7, bande 2"."""
    return [("un septième", "%d sur %d, bande 2" % (i, count), i in selected, i == focused)
            for i in range(1, count + 1)]


def session(s):
    pyatspi.Registry.registerEventListener(
        lambda e: events.append((e.type, e.source.getRole(), e.source.name)),
        "object:text-changed")
    s.button("Mode apprentissage")
    label1 = wait_for(lambda: next(n for n in walk(s.frame) if n.getRole() == pyatspi.ROLE_LABEL
                                   and text_of(n) == "Mode apprentissage."), "learning mode")

    # The strip count: the text field at the top of the window; Tab selects its text.
    def eunite(n):
        if n.getRole() != pyatspi.ROLE_TEXT or not has(n, pyatspi.STATE_EDITABLE):
            return False
        x, y, w, h = n.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
        return y < 150 and x > 900
    field = s.tab_to(eunite, "the strip count")
    # The program hears of a new listener through the registry, a moment later; a change made
    # before that is not sent. Type the count again until its change is heard.
    end = time.monotonic() + 20
    while not any(role == pyatspi.ROLE_TEXT for _, role, _ in events):
        if time.monotonic() > end:
            raise SystemExit("FAIL: no text-changed event from the strip count in 20 s")
        key("BackSpace", "3")
        wait_for(lambda: text_of(field) == "3", "3 in the strip count")
        try:
            wait_for(lambda: any(role == pyatspi.ROLE_TEXT for _, role, _ in events),
                     "the listener", 0.5)
        except SystemExit:
            pass
    s.button("Bande unité", back=True)
    wait_for(s.board, "the board")
    s.expect_pieces([unit(1), unit(2), unit(3)], "three strips")

    s.tab_to(lambda n: n.getRole() == pyatspi.ROLE_LIST_ITEM, "the board")
    s.expect_pieces([unit(1, focused=True), unit(2), unit(3)], "Tab to the board")
    key("Down")
    s.expect_pieces([unit(1), unit(2, focused=True), unit(3)], "Down")
    key("space")
    s.expect_pieces([unit(1), unit(2, True, True), unit(3)], "Space")

    wait_for(lambda: any(role == pyatspi.ROLE_LABEL for _, role, _ in events),
             "a text-changed event from the instruction line", 5)
    events.clear()
    s.button("Coupe en 7", back=True)
    s.expect_pieces([unit(1)] + sevenths(7) + [unit(3)], "Coupe en 7")

    # Back on the board the mark stands on the seventh under the strip's centre.
    s.tab_to(lambda n: n.getRole() == pyatspi.ROLE_LIST_ITEM, "the board")
    s.expect_pieces([unit(1)] + sevenths(7, focused=4) + [unit(3)], "Tab back to the board")
    key("Right", "space", "Right", "space")
    s.expect_pieces([unit(1)] + sevenths(7, selected=(5, 6), focused=6) + [unit(3)],
                    "two sevenths selected")
    s.button("Effacer la sélection", back=True)
    s.expect_pieces([unit(1)] + sevenths(5) + [unit(3)], "Effacer la sélection")

    def summary():
        for n in walk(s.frame):
            if n.getRole() == pyatspi.ROLE_TEXT and "Nombre de morceaux" in text_of(n):
                return n
        return None
    memo = wait_for(summary, "the summary")
    lines = text_of(memo).split("\n")
    check("Nombre de morceaux :7" in lines and "Fraction réduite : 19 sur 7" in lines,
          "the summary reads %r" % lines)
    wait_for(lambda: any(role == pyatspi.ROLE_TEXT for _, role, _ in events),
             "a text-changed event from the summary", 5)
    check(label1 is not None, "no instruction line")


def main():
    program = args[0]
    with tempfile.TemporaryDirectory() as cwd:
        env = dict(os.environ, GTK_MODULES="gail:atk-bridge")
        proc = subprocess.Popen([program], cwd=cwd, env=env)
        try:
            s = Session(proc)
            if ORCA:
                from orca_support import orca
                try:
                    # Ready once it has read the program's window: it follows its focus.
                    with orca(cwd, ready=lambda heard: "Fractions en bandes" in heard) as reader:
                        session(s)
                        # Orca speaks from its own queue: wait for the words, then check them.
                        # A seventh is told apart from the others of its strip by its place.
                        wanted = ["un septième", "bande unité", "4 sur 7"]

                        def said_all():
                            heard = reader.spoken()
                            return all(w in heard for w in wanted) and (
                                "selected" in heard or "sélectionné" in heard)
                        with contextlib.suppress(SystemExit):
                            wait_for(said_all, "Orca to say the pieces", 10)
                        heard = reader.spoken()
                        for words in wanted:
                            check(words in heard, "Orca never said %r; it said:\n%s"
                                  % (words, heard))
                        check("selected" in heard or "sélectionné" in heard,
                              "Orca never said the piece was selected; it said:\n%s" % heard)
                finally:
                    log = os.path.join(cwd, "orca.log")
                    if os.path.exists(log):
                        out = os.path.join(os.path.dirname(program), "test-output")
                        os.makedirs(out, exist_ok=True)
                        shutil.copy(log, os.path.join(out, "orca-board.log"))
            else:
                session(s)
        finally:
            stop(proc)
    report("the board by keys alone, read through AT-SPI" + (" and spoken by Orca" if ORCA else ""))


if __name__ == "__main__":
    main()
