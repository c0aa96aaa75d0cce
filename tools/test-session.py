#!/usr/bin/python3
"""Runs a command in a private test session and checks that the session leaves nothing behind.

The session: an X server (Xvfb, 1920x1080, depth 24), a D-Bus session bus, the C.UTF-8 locale,
and a folder of its own holding the home, runtime and temporary folders the command sees
(HOME, XDG_RUNTIME_DIR, TMPDIR), so that no configuration or cache of the machine's users is
read and nothing is written beside them.

When the command ends, every process started inside the session that is still alive (found as
a descendant of this one, which adopts orphans as a child subreaper, or by the session's token
in its environment) is named, ended, and fails the run; so are the services of the session
bus that do not end with it, and whatever is left in the session's temporary folder. The bus's
own messages go to a log, shown when the bus does not start.

Usage: test-session.py COMMAND [ARG...]; exits with the command's status, or 1 for a leak.
"""
import ctypes
import os
import secrets
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

TOKEN_VAR = "FRAC_TEST_SESSION"
PR_SET_CHILD_SUBREAPER = 36


def say(*words):
    print("test session:", *words, file=sys.stderr, flush=True)


def read_line(fd, deadline, what, log):
    """The first line written on fd within deadline seconds."""
    data = b""
    end = time.monotonic() + deadline
    while not data.endswith(b"\n"):
        left = end - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            break
        chunk = os.read(fd, 256)
        if not chunk:
            break
        data += chunk
    os.close(fd)
    if not data.endswith(b"\n"):
        say("%s did not start:" % what)
        with open(log, errors="replace") as f:
            sys.stderr.write(f.read())
        sys.exit(1)
    return data.decode().strip()


class Procs:
    """The processes on the machine: parent, state and command line of each."""

    def __init__(self):
        self.parent, self.state, self.cmd = {}, {}, {}
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open("/proc/%s/stat" % entry) as f:
                    stat = f.read()
                with open("/proc/%s/cmdline" % entry, "rb") as f:
                    cmd = f.read().replace(b"\0", b" ").decode(errors="replace").strip()
            except OSError:  # ended meanwhile
                continue
            fields = stat[stat.rindex(")") + 2:].split()
            pid = int(entry)
            self.state[pid], self.parent[pid] = fields[0], int(fields[1])
            self.cmd[pid] = cmd or stat[stat.index("(") + 1:stat.rindex(")")]

    def descendants(self, root):
        children = {}
        for pid, ppid in self.parent.items():
            children.setdefault(ppid, []).append(pid)
        out, todo = set(), [root]
        while todo:
            for child in children.get(todo.pop(), []):
                if child not in out:
                    out.add(child)
                    todo.append(child)
        return out

    def marked(self, token):
        """The processes whose environment holds the session's token."""
        return self.marked_by(("%s=%s\0" % (TOKEN_VAR, token)).encode(), self.parent)

    @staticmethod
    def marked_by(prefix, pids):
        """Those of pids with an environment variable starting with prefix."""
        out = set()
        for pid in pids:
            try:
                with open("/proc/%d/environ" % pid, "rb") as f:
                    if (b"\0" + prefix) in b"\0" + f.read():
                        out.add(pid)
            except OSError:
                continue
        return out


def session_processes(token, leave_out=(), bus_side=True):
    """pid -> command line of the session's live processes, but this one and leave_out and their
    descendants; without bus_side, the services started by a bus are left out too (the bus
    marks them with DBUS_STARTER_ADDRESS). Zombies adopted by this process are reaped."""
    procs = Procs()
    me = os.getpid()
    found = (procs.descendants(me) | procs.marked(token)) - {me}
    for pid in leave_out:
        found -= {pid} | procs.descendants(pid)
    if not bus_side:
        found -= procs.marked_by(b"DBUS_STARTER_ADDRESS=", found)
    live = {}
    for pid in sorted(found):
        if procs.state.get(pid) == "Z":
            if procs.parent.get(pid) == me:
                try:
                    os.waitpid(pid, os.WNOHANG)
                except ChildProcessError:
                    pass
            continue
        live[pid] = procs.cmd[pid]
    return live


def end_all(pids, token, leave_out, deadline=5.0):
    """SIGTERM, then SIGKILL for those still there after deadline."""
    for sig in (signal.SIGTERM, signal.SIGKILL):
        for pid in pids:
            try:
                os.kill(pid, sig)
            except ProcessLookupError:
                pass
        end = time.monotonic() + deadline
        while time.monotonic() < end:
            pids = [p for p in pids if p in session_processes(token, leave_out)]
            if not pids:
                return
            time.sleep(0.05)


def report_leaks(what, live):
    say("%d process(es) %s:" % (len(live), what))
    for pid, cmd in live.items():
        say("  pid %d: %s" % (pid, cmd))


def stop(proc, deadline=10.0):
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(timeout=deadline)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def interrupted(signum, _frame):
    raise KeyboardInterrupt("signal %d" % signum)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__.strip().splitlines()[-1])
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
    signal.signal(signal.SIGTERM, interrupted)
    token = secrets.token_hex(8)
    folder = tempfile.mkdtemp(prefix="frac-session-")
    env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8", HOME=os.path.join(folder, "home"),
               XDG_RUNTIME_DIR=os.path.join(folder, "runtime"), TMPDIR=os.path.join(folder, "tmp"),
               **{TOKEN_VAR: token})
    for var in ["XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
                "DBUS_SESSION_BUS_ADDRESS", "DBUS_SESSION_BUS_PID", "AT_SPI_BUS_ADDRESS",
                "SPEECHD_ADDRESS", "WAYLAND_DISPLAY", "XAUTHORITY", "SESSION_MANAGER"]:
        env.pop(var, None)
    for sub in ["home", "runtime", "tmp"]:
        os.mkdir(os.path.join(folder, sub), 0o700)
    # The temporary folder is open to every account, as /tmp is (a test may run a child as
    # another user).
    os.chmod(folder, 0o711)
    os.chmod(os.path.join(folder, "tmp"), 0o1777)
    xvfb = bus = None
    status, leaked = 1, False
    try:
        xlog = os.path.join(folder, "xvfb.log")
        rfd, wfd = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(wfd), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
             "-noreset"], env=env, pass_fds=[wfd], stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=open(xlog, "w"))
        os.close(wfd)
        env["DISPLAY"] = ":" + read_line(rfd, 10, "Xvfb", xlog)
        if shutil.which("dbus-daemon"):
            blog = os.path.join(folder, "dbus.log")
            rfd, wfd = os.pipe()
            bus = subprocess.Popen(
                ["dbus-daemon", "--session", "--nofork", "--print-address=%d" % wfd], env=env,
                pass_fds=[wfd], stdin=subprocess.DEVNULL, stdout=open(blog, "w"),
                stderr=subprocess.STDOUT)
            os.close(wfd)
            env["DBUS_SESSION_BUS_ADDRESS"] = read_line(rfd, 10, "The session bus", blog)
        signal.signal(signal.SIGINT, signal.SIG_IGN)  # the command gets the terminal's Ctrl-C
        command = subprocess.Popen(sys.argv[1:], env=env)
        signal.signal(signal.SIGINT, interrupted)
        status = command.wait()
        if status < 0:  # ended by a signal: as a shell reports it
            status = 128 - status
        infrastructure = [p.pid for p in (xvfb, bus) if p]
        live = session_processes(token, infrastructure, bus_side=False)
        if live:
            report_leaks("of the session outlived the command; ending them", live)
            end_all(list(live), token, infrastructure)
            leaked = True
        if bus:
            # The services the bus started (the accessibility bus and registry) end with it.
            stop(bus)
            end = time.monotonic() + 10
            while time.monotonic() < end and session_processes(token, [xvfb.pid]):
                time.sleep(0.05)
            live = session_processes(token, [xvfb.pid])
            if live:
                report_leaks("started by the session bus outlived it; ending them", live)
                end_all(list(live), token, [xvfb.pid])
                leaked = True
        left = sorted(os.listdir(env["TMPDIR"]))
        if left:
            say("the temporary folder holds what the command left behind: %s" % ", ".join(left))
            leaked = True
    except KeyboardInterrupt:
        status = 130
        live = session_processes(token)
        end_all(list(live), token, [])
    finally:
        for proc in (bus, xvfb):
            if proc:
                stop(proc)
        shutil.rmtree(folder, ignore_errors=True)
    if leaked:
        say("failed: the session must end with nothing left behind")
        sys.exit(status or 1)
    sys.exit(status)


if __name__ == "__main__":
    main()
