#!/usr/bin/python3
"""What a screen reader gets from the teacher's window, through AT-SPI.

Starts `fractions --classe` (first argument) with the accessibility modules on a copy of the
fixture class folder (second argument), reads the window's name, the buttons, the players'
table cell by cell, then selects a row through the table's own interface and reads the
history caption that follows. The players' table's columns are those the program's table of
them gives, in its order, as the third argument (classe_columns) prints them. Needs an X display and a D-Bus session (tools/with-xvfb.sh gives
both); exits 77 without them.
"""
import os
import shutil
import subprocess
import sys
import tempfile

if not os.environ.get("DISPLAY") or not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
    print("no display or no D-Bus session: skipped")
    sys.exit(77)

import pyatspi  # noqa: E402  (only once the session is known to exist)
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_support import application, check, report, stop, text_of, wait_for, walk  # noqa: E402


def main():
    program, fixture, columns_program = sys.argv[1], sys.argv[2], sys.argv[3]
    columns = subprocess.run([columns_program], check=True, capture_output=True,
                             text=True).stdout.splitlines()
    check(len(columns) > 1, "the program lists no columns: %r" % columns)
    with tempfile.TemporaryDirectory() as work:
        dossier = os.path.join(work, "classe")
        shutil.copytree(fixture, dossier, symlinks=True)
        env = dict(os.environ, GTK_MODULES="gail:atk-bridge")
        proc = subprocess.Popen([program, "--classe", "--dossier", dossier], cwd=work, env=env)
        try:
            run(proc, dossier + "/", columns)
        finally:
            stop(proc)
    report("accessible: window, buttons, every cell of the players' table, selection")


def run(proc, dossier, columns):
    app = wait_for(lambda: application(proc.pid), "the program on the accessibility bus")
    frame = wait_for(
        lambda: next((c for c in app if c.getRole() == pyatspi.ROLE_FRAME
                      and c.getState().contains(pyatspi.STATE_SHOWING)), None),
        "the teacher's window")
    check(frame.name == "Fractions : tableau de la classe", "window name %r" % frame.name)

    buttons = wait_for(
        lambda: {n.name for n in walk(frame) if n.getRole() == pyatspi.ROLE_PUSH_BUTTON},
        "the buttons")
    for caption in ["Rafraîchir", "Exporter…"]:
        check(caption in buttons, "no button named %r (found %s)" % (caption, sorted(buttons)))

    labels = {text_of(n) for n in walk(frame) if n.getRole() == pyatspi.ROLE_LABEL}
    check("Tableau de la classe" in labels, "no title label (found %s)" % sorted(labels))
    check("Dossier %s : 5 joueurs." % dossier in labels, "no folder line (found %s)" % sorted(labels))

    tables = wait_for(
        lambda: [n for n in walk(frame) if n.getRole() in (pyatspi.ROLE_TABLE,
                                                            pyatspi.ROLE_TREE_TABLE)],
        "the tables")
    check(len(tables) == 2, "%d tables, want the players' and the history" % len(tables))
    players = tables[0]
    table = players.queryTable()
    check(table.nRows == 5, "players' table has %d rows" % table.nRows)
    headers = [table.getColumnDescription(c) for c in range(table.nColumns)]
    check(headers == columns, "columns %s, want %s" % (headers, columns))

    def cell_text(cell):
        # A column of two renderers (the chart and its words) is a cell holding two cells.
        return cell.name or " ".join(child.name for child in cell if child is not None and
                                     child.name)

    def cells(row):
        return [cell_text(table.getAccessibleAt(row, c)) for c in range(table.nColumns)]

    rows = [cells(r) for r in range(table.nRows)]
    flat = [text for row in rows for text in row]
    for text in ["Anaïs", 'Bruno, "le grand"', "Chloé", "Yanis", "Zélie", "06/03/2011",
                 "3 résultats", "2 lignes abîmées", "Fichier illisible : le fichier ou son dossier n'existe plus"]:
        check(text in flat, "no cell reads %r" % text)
    check(rows[0][0] == "Anaïs" and "3" in rows[0], "first row reads %s" % rows[0])

    # Choosing Bruno's row as a screen reader's user would: the history follows.
    check(table.addRowSelection(1), "the table refused to select row 1")

    def detail():
        for n in walk(frame):
            if n.getRole() == pyatspi.ROLE_LABEL and text_of(n).startswith("Historique de"):
                return text_of(n)
        return None

    caption = wait_for(detail, "the history caption", deadline=10)
    check(caption == 'Historique de Bruno, "le grand" : niveau 7, 2 niveaux joués, 1 réussi, '
                  'moyenne 7,5 points.',
          "history caption %r" % caption)


if __name__ == "__main__":
    main()
