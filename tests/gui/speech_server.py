"""A private speech server for tests that speak (a screen reader, a read-aloud mode).

speech_server() starts speech-dispatcher on a socket of its own, with its own configuration:
the espeak-ng module alone, playing into ALSA's "null" device, so that no sound card, sound
server or earlier configuration of the machine is needed, and stops it (with its module) on the
way out. Clients reach it through SPEECHD_ADDRESS (server.env), which both libspeechd and the
Python client read; neither then starts a server of its own.

Standard library only: usable before pyatspi is imported.
"""
import contextlib
import os
import shutil
import signal
import socket
import subprocess
import tempfile
import time

SERVER = "speech-dispatcher"
MODULE = "/usr/lib/speech-dispatcher-modules/sd_espeak-ng"

CONFIG = """\
LogLevel 4
LogDir "{logdir}"
Timeout 0
AudioOutputMethod "alsa"
AudioALSADevice "null"
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
DefaultModule espeak-ng
"""


class SpeechServer:
    def __init__(self, folder):
        self.socket = os.path.join(folder, "speechd.sock")
        self.address = "unix_socket:" + self.socket
        self.env = {"SPEECHD_ADDRESS": self.address}
        self.logdir = os.path.join(folder, "log")
        # The server's own log (what clients asked for); the module logs beside it.
        self.log = os.path.join(self.logdir, "speech-dispatcher.log")

    def log_text(self, lines=60):
        """The last lines of each log of the server and its module, for a failure message."""
        out = []
        for name in sorted(os.listdir(self.logdir)):
            with open(os.path.join(self.logdir, name), errors="replace") as f:
                out.append("== %s\n%s" % (name, "".join(f.readlines()[-lines:])))
        return "\n".join(out)


def missing():
    """What of the server and its module is not installed, or None."""
    if not shutil.which(SERVER):
        return SERVER
    return None if os.path.exists(MODULE) else MODULE


def _accepts(path):
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
        try:
            s.connect(path)
            return True
        except OSError:
            return False


def _end(proc, deadline=10):
    """Ends the server and whatever is left of its process group (its module)."""
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(timeout=deadline)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
    with contextlib.suppress(ProcessLookupError):
        os.killpg(proc.pid, signal.SIGKILL)


@contextlib.contextmanager
def speech_server(deadline=20.0):
    """Yields a running SpeechServer: .address, .env (to add to a client's environment), .log."""
    with tempfile.TemporaryDirectory(prefix="frac-speech-") as folder:
        server = SpeechServer(folder)
        config = os.path.join(folder, "config")
        os.makedirs(os.path.join(config, "modules"))
        os.makedirs(server.logdir)
        with open(os.path.join(config, "speechd.conf"), "w") as f:
            f.write(CONFIG.format(logdir=server.logdir))
        # The module's settings are its built-in ones; the file must exist all the same.
        open(os.path.join(config, "modules", "espeak-ng.conf"), "w").close()
        env = dict(os.environ)
        env.pop("SPEECHD_ADDRESS", None)
        proc = subprocess.Popen(
            [SERVER, "--run-single", "--communication-method", "unix_socket",
             "--socket-path", server.socket, "--config-dir", config, "--timeout", "0",
             "--pid-file", os.path.join(folder, "speechd.pid")],
            env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=open(os.path.join(server.logdir, "stderr.log"), "w"),
            start_new_session=True)
        try:
            end = time.monotonic() + deadline
            while not _accepts(server.socket):
                if proc.poll() is not None:
                    raise SystemExit("FAIL: the speech server ended at start (status %s):\n%s"
                                     % (proc.returncode, server.log_text()))
                if time.monotonic() > end:
                    raise SystemExit("FAIL: the speech server did not open its socket in %g s:\n%s"
                                     % (deadline, server.log_text()))
                time.sleep(0.05)
            yield server
        finally:
            _end(proc)
