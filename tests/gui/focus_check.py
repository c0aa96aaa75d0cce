#!/usr/bin/python3
"""No dead end for the keyboard, and what a screen reader is told, read through AT-SPI.

Starts the program (first argument) with the accessibility modules, in read-aloud mode with its
speech server stuck (a socket that takes the connection and never answers: the window must go
on answering), and drives it with real key presses through the X server (xdotool, no pointer):
registering a player (told; a refusal is its message box), choosing it, "Jouer" (focus on "Commencer"),
"Commencer" (focus on "Bande unité", the instruction told), F10 then "Changer de joueur" (focus
on the entry panel), "Mode apprentissage" (focus on "Bande unité"), "Bande unité" with the
board read by this client, Tab to the board, "Bande unité" again (the board rebuilt keeps the
focus: before the mend the sanitizer build aborted here), the summary's cursor at its start,
and from "Bande unité" F10 then "Changer de joueur" again, with Space pressed on the entry
panel building no board beneath it. After each step the focused object is read from the
objects' focused states, and the announcements from the notifications that show.
Needs an X display and a D-Bus session (tools/with-xvfb.sh gives both); exits 77 without them.
"""
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

if not os.environ.get("DISPLAY") or not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
    print("no display or no D-Bus session: skipped")
    sys.exit(77)
if not shutil.which("xdotool"):
    print("no xdotool: skipped")
    sys.exit(77)

import pyatspi  # noqa: E402  (only once the session is known to exist)
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_support import check, report, stop, text_of, walk  # noqa: E402
from atspi_support import MainWindow, has, pump  # noqa: E402
from atspi_support import key as press  # noqa: E402
from atspi_support import wait_pumped as wait_for  # noqa: E402

told = []  # names of the notifications that showed, in order


def key(*names):
    press(*names, delay=60)


def on_showing(event):
    if event.detail1 and event.source.getRole() == pyatspi.ROLE_NOTIFICATION:
        told.append(event.source.name)


def stuck_server(path):
    """A speech server that takes connections and never answers."""
    srv = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    srv.bind(path)
    srv.listen(4)
    held = []

    def serve():
        while True:
            try:
                conn, _ = srv.accept()
            except OSError:
                return
            held.append(conn)
    threading.Thread(target=serve, daemon=True).start()
    return srv, held


class Window(MainWindow):
    def expect_focus(self, wanted, what, step):
        """Waits for the focus to be on what wanted() accepts, showing; records a failure else."""
        try:
            node = wait_for(lambda: (lambda n: n if n and wanted(n) else None)(self.focused()),
                            what, 10)
        except SystemExit:
            try:
                node = self.focused()
            except Exception:  # the program is gone
                node = None
            check(False, "after %s the focus is on %s, want %s" % (
                step, describe(node), what))
            return None
        check(has(node, pyatspi.STATE_SHOWING),
              "after %s the focused %s is not showing" % (step, describe(node)))
        return node

    def board(self):
        for node in walk(self.frame):
            if node.getRole() == pyatspi.ROLE_LIST and node.name == "bandes unité":
                return node
        return None

    def tab_to(self, wanted, what, back=False):
        for _ in range(40):
            node = self.focused()
            if node is not None and wanted(node):
                return node
            key("shift+Tab" if back else "Tab")
            time.sleep(0.1)
        raise SystemExit("FAIL: Tab never reached " + what)


def describe(node):
    if node is None:
        return "nothing"
    return "%s %r" % (node.getRoleName(), node.name)


def button(name):
    return lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == name


def combo_entry(n):
    parent = n.parent
    return n.getRole() == pyatspi.ROLE_TEXT and parent is not None \
        and parent.getRole() == pyatspi.ROLE_COMBO_BOX


def expect_told(words, step):
    try:
        wait_for(lambda: any(words in t for t in told), "%r told" % words, 10)
    except SystemExit:
        check(False, "after %s never told %r; told %r" % (step, words, told))


def choose_menu(w, caption):
    """F10 opens the first menu, Down moves through its entries (passing the greyed ones),
    Return chooses: as many Downs as the entry's place among the entries that take them."""
    menu = wait_for(lambda: next((n for n in walk(w.app) if n.getRole() == pyatspi.ROLE_MENU
                                  and n.name == "Fichier"), None), "the menu Fichier")
    downs = 0
    for item in menu:
        if has(item, pyatspi.STATE_SENSITIVE):
            downs += 1
        if item.name == caption:
            break
    else:
        raise SystemExit("FAIL: no entry %r in the menu" % caption)
    key("F10")
    time.sleep(0.3)
    key(*(["Down"] * downs))
    time.sleep(0.2)
    key("Return")


def session(w):
    pyatspi.Registry.registerEventListener(on_showing, "object:state-changed:showing")
    end = time.monotonic() + 1.5  # the program hears of a new listener a moment later
    while time.monotonic() < end:
        pump()
        time.sleep(0.05)

    # Registration: a name typed into the field, then Alt+I; the same name again is refused.
    def new_player_field(n):
        return n.getRole() == pyatspi.ROLE_TEXT and has(n, pyatspi.STATE_EDITABLE) \
            and text_of(n) == "Inscrire nouveau joueur ici."
    w.tab_to(new_player_field, "the new player's field")
    key("ctrl+a")
    subprocess.run(["xdotool", "type", "--delay", "60", "Lea"], check=True)
    key("alt+i")
    expect_told("Lea est inscrit.", "Inscrire")
    # The same name again is refused by a message box (read as it opens), closed with Return.
    key("alt+i")
    wait_for(lambda: next((n for n in w.app if n.getRole() == pyatspi.ROLE_ALERT
                           and has(n, pyatspi.STATE_SHOWING)), None), "the refusal's box")
    key("Return")
    wait_for(lambda: not any(n.getRole() == pyatspi.ROLE_ALERT and has(n, pyatspi.STATE_SHOWING)
                             for n in w.app), "the refusal's box closed")
    check(told.count("Lea est inscrit.") == 1, "a refused registration was told: %r" % told)

    # The player chosen by typing the name into the roster's field, then "Jouer".
    w.tab_to(combo_entry, "the roster's field")
    key("ctrl+a")
    subprocess.run(["xdotool", "type", "--delay", "60", "Lea"], check=True)
    wait_for(lambda: next((n for n in walk(w.frame) if button("Jouer")(n)
                           and has(n, pyatspi.STATE_SENSITIVE)), None), "Jouer enabled")
    key("alt+j")
    w.expect_focus(button("Commencer"), "Commencer", "Jouer")
    expect_told("tu joues au niveau 1", "Jouer")
    key("alt+c")
    w.expect_focus(button("Bande unité"), "Bande unité", "Commencer")
    expect_told("morceaux identiques", "Commencer")

    choose_menu(w, "Changer de joueur")
    w.expect_focus(combo_entry, "the roster's field", "Changer de joueur during a run")
    expect_told("Qui joue ?", "Changer de joueur")

    key("alt+m")
    w.expect_focus(button("Bande unité"), "Bande unité", "Mode apprentissage")
    key("alt+b")
    board = wait_for(w.board, "the board")
    # Read as a screen reader reads it: every piece's name, role and states.
    wait_for(lambda: board.childCount == 1, "one strip")
    for piece in board:
        check(piece.name == "bande unité", "a piece reads %r" % piece.name)
        piece.getRole()
        piece.getState()
    w.tab_to(lambda n: n.getRole() == pyatspi.ROLE_LIST_ITEM, "the board")
    for i in range(2):
        key("alt+b")
        time.sleep(0.3)
        w.expect_focus(lambda n: n.getRole() == pyatspi.ROLE_LIST_ITEM
                       and n.name == "bande unité", "the rebuilt board's strip",
                       "Bande unité with the board focused (%d)" % (i + 1))
        # The new board, read again.
        board = wait_for(w.board, "the rebuilt board")
        names = [p.name for p in board]
        check(names == ["bande unité"], "the rebuilt board reads %r" % names)

    # The strip selected and cut in 2: the summary is written.
    key("space")
    key("alt+2")

    def summary():
        for n in walk(w.frame):
            if n.getRole() == pyatspi.ROLE_TEXT and "Nombre de morceaux" in text_of(n):
                return n
        return None
    memo = wait_for(summary, "the summary")
    caret = memo.queryText().caretOffset
    check(caret == 0, "the summary's cursor is at %d, want 0 (its start)" % caret)

    # From "Bande unité" to the entry panel: the focus goes onto the panel, and Space there
    # builds no board beneath it.
    w.tab_to(button("Bande unité"), "Bande unité", back=True)
    choose_menu(w, "Changer de joueur")
    w.expect_focus(combo_entry, "the roster's field", "Changer de joueur from learning mode")
    wait_for(lambda: w.board() is None, "the board gone")
    key("space")
    time.sleep(0.5)
    pump()
    check(w.board() is None, "Space on the entry panel built a board beneath it")


def main():
    program = sys.argv[1]
    with tempfile.TemporaryDirectory() as cwd:
        sock = os.path.join(cwd, "speechd.sock")
        srv, held = stuck_server(sock)
        env = dict(os.environ, GTK_MODULES="gail:atk-bridge",
                   SPEECHD_ADDRESS="unix_socket:" + sock)
        proc = subprocess.Popen([program, "--voix-haute"], cwd=cwd, env=env)
        try:
            session(Window(proc))
            check(proc.poll() is None, "the program ended (status %r)" % proc.poll())
            check(held, "read-aloud mode never reached the speech server")
        finally:
            stop(proc)
            srv.close()
            for c in held:
                c.close()
    report("focus after each command and announcements, read through AT-SPI")


if __name__ == "__main__":
    main()
