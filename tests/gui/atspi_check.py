#!/usr/bin/python3
"""What a screen reader gets from the main window, through AT-SPI.

Starts the program (first argument) with the accessibility modules in a fresh working
directory, reads the window's name, the buttons' captions and states and the instruction
line, then presses "Mode apprentissage" through its action and reads the effect.
Needs an X display and a D-Bus session (tools/with-xvfb.sh gives both); exits 77 without them.
"""
import contextlib
import os
import subprocess
import sys
import tempfile

if not os.environ.get("DISPLAY") or not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
    print("no display or no D-Bus session: skipped")
    sys.exit(77)

import pyatspi  # noqa: E402  (only once the session is known to exist)
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_support import application, check, report, stop, text_of, wait_for, walk  # noqa: E402


def states(node):
    return node.getState()


def main():
    program = sys.argv[1]
    with tempfile.TemporaryDirectory() as cwd:
        env = dict(os.environ, GTK_MODULES="gail:atk-bridge")
        proc = subprocess.Popen([program], cwd=cwd, env=env)
        try:
            run(proc)
        finally:
            stop(proc)
    report("accessible: window, captions, instruction line and the learning-mode action")


def run(proc):
    app = wait_for(lambda: application(proc.pid), "the program on the accessibility bus")
    frame = wait_for(
        lambda: next((c for c in app if c.getRole() == pyatspi.ROLE_FRAME
                      and states(c).contains(pyatspi.STATE_SHOWING)), None),
        "the main window")
    check(frame.name == "Fractions en bandes",
          "window name %r, want 'Fractions en bandes'" % frame.name)

    captions = ["Mode apprentissage", "Jouer", "Inscrire", "Bande unité", "Vérifier",
                "Coupe en 2", "Coupe en 3", "Coupe en 5", "Coupe en 7", "Coupe en 11",
                "Tout", "Aucun", "Effacer la sélection", "Effacer : ", "Commencer",
                "Continuer", "Autre joueur", "Quitter"]

    def buttons():
        found = {}
        for node in walk(frame):
            if node.getRole() == pyatspi.ROLE_PUSH_BUTTON and node.name:
                found[node.name] = node
        return found

    # The working area's widgets are made once the first frame is drawn, beneath the entry
    # panel: wait for every button rather than the entry panel's first one (a loaded machine
    # reads the tree in between).
    with contextlib.suppress(SystemExit):
        wait_for(lambda: all(c in buttons() for c in captions) or None, "every button")
    found = buttons()
    for caption in captions:
        check(caption in found, "no button named %r (found %s)" % (caption, sorted(found)))

    def enabled(name):
        return states(found[name]).contains(pyatspi.STATE_SENSITIVE)

    check(enabled("Mode apprentissage"), "'Mode apprentissage' is not enabled")
    check(enabled("Inscrire"), "'Inscrire' is not enabled")
    for greyed in ["Jouer", "Vérifier", "Bande unité"]:
        check(not enabled(greyed), "%r is enabled at start" % greyed)
    check(states(found["Mode apprentissage"]).contains(pyatspi.STATE_SHOWING),
          "'Mode apprentissage' is not showing")
    check(not states(found["Commencer"]).contains(pyatspi.STATE_SHOWING),
          "'Commencer' is showing at start")

    def label1():
        for node in walk(frame):
            if node.getRole() == pyatspi.ROLE_LABEL:
                text = text_of(node)
                if text.startswith("Travail sur") or text.startswith("Mode apprentissage"):
                    return node
        return None

    instruction = wait_for(label1, "Label1")
    check(text_of(instruction) == "Travail sur le fractionnement. La consigne : ...",
          "Label1 reads %r" % text_of(instruction))

    # The button's own action, as a screen reader's user would press it.
    learn = found["Mode apprentissage"].queryAction()
    names = [learn.getName(i) for i in range(learn.nActions)]
    check("click" in names, "'Mode apprentissage' offers %s, no click" % names)
    if "click" in names:
        learn.doAction(names.index("click"))
        wait_for(lambda: text_of(instruction) == "Mode apprentissage.",
                 "Label1 to read 'Mode apprentissage.'", deadline=10)
        wait_for(lambda: enabled("Bande unité"), "'Bande unité' to be enabled", deadline=10)


if __name__ == "__main__":
    main()
