"""The screen reader Orca in a test session: its own settings, home and speech server, its
speech read back from its debug log.

Orca refuses to start while another Orca of the same user runs anywhere on the machine. Checks
of this project running at once (several test sessions on one machine) take turns through a
lock that goes with the process holding it; any other Orca that does not end within a minute
is named in a failure message.
"""
import contextlib
import os
import socket
import subprocess
import sys
import time

from atspi_support import stop, wait_for
from speech_server import speech_server

HERE = os.path.dirname(os.path.abspath(__file__))

SAID = "SPEECH OUTPUT: "
OTHERS_DEADLINE = 60.0


def other_orcas():
    """(pid, command line) of every Orca of this user but ours."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/comm" % entry) as f:
                if f.read().strip() != "orca":
                    continue
            if os.stat("/proc/" + entry).st_uid != os.getuid():
                continue
            with open("/proc/%s/cmdline" % entry, "rb") as f:
                cmd = f.read().replace(b"\0", b" ").decode(errors="replace").strip()
        except OSError:  # it ended meanwhile
            continue
        found.append((int(entry), cmd))
    return found


@contextlib.contextmanager
def screen_reader_turn(deadline=240.0):
    """Waits for this user's other checks that run Orca to finish (they hold the lock)."""
    lock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    name = "\0fractions-test-screen-reader-%d" % os.getuid()
    end = time.monotonic() + deadline
    while True:
        try:
            lock.bind(name)
            break
        except OSError:
            if time.monotonic() > end:
                raise SystemExit("FAIL: another test session kept the screen reader for %g s"
                                 % deadline)
            time.sleep(0.2)
    try:
        yield
    finally:
        lock.close()


class Orca:
    def __init__(self, log):
        self.log = log

    def spoken(self):
        """Everything Orca has said so far, one utterance a line."""
        try:
            with open(self.log, errors="replace") as f:
                return "\n".join(line.split(SAID, 1)[1].rstrip("\n") for line in f
                                 if SAID in line)
        except FileNotFoundError:
            return ""


@contextlib.contextmanager
def orca(folder, ready=bool, deadline=60.0):
    """Starts Orca with its settings, home and debug log in folder, speaking through a private
    speech server; yields once what it has said satisfies ready (by default: once it has said
    anything). Orca's own output goes to this check's output."""
    with screen_reader_turn():
        # Another program's check may be ending its own Orca: give it a moment.
        end = time.monotonic() + OTHERS_DEADLINE
        while other_orcas() and time.monotonic() < end:
            time.sleep(0.2)
        others = other_orcas()
        if others:
            raise SystemExit(
                "FAIL: another screen reader of this user is running, and Orca starts only "
                "when it is alone: %s. It did not end in %g s: end it (or run the tests as "
                "another user)." % ("; ".join("pid %d: %s" % o for o in others),
                                    OTHERS_DEADLINE))
        with speech_server() as speech:
            home = os.path.join(folder, "home")
            os.makedirs(home, exist_ok=True)
            log = os.path.join(folder, "orca.log")
            env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                       XDG_DATA_HOME=os.path.join(home, ".local/share"),
                       XDG_CACHE_HOME=os.path.join(home, ".cache"), GSETTINGS_BACKEND="memory",
                       **speech.env)
            proc = subprocess.Popen(
                [sys.executable, os.path.join(HERE, "orca_line_buffered.py"), "-u",
                 os.path.join(folder, "prefs"), "--debug-file", log],
                env=env, stdin=subprocess.DEVNULL)
            reader = Orca(log)
            try:
                def started():
                    if proc.poll() is not None:
                        raise SystemExit("FAIL: Orca ended at start (status %s); see its output "
                                         "above" % proc.returncode)
                    return ready(reader.spoken())
                wait_for(started, "Orca to speak", deadline)
                yield reader
            except SystemExit:
                print("The speech server's logs:\n" + speech.log_text())
                raise
            finally:
                stop(proc)
