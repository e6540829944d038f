"""A private desktop for one run: its own X server (Xvfb), its own D-Bus session bus with the
accessibility bus behind it, and a temporary work folder. Everything it starts is ended again,
by process id, when the run finishes, whether it passed or failed."""
import ctypes
import os
import select
import shutil
import signal
import subprocess
import tempfile
import time

from . import StepFailed

PR_SET_CHILD_SUBREAPER = 36


def _become_subreaper():
    # Services started by D-Bus activation (the accessibility bus launcher, the registry) leave
    # their parent; as a subreaper this process inherits them and can end and reap them.
    try:
        ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
    except (OSError, AttributeError):
        pass


def _children_of(pid):
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as f:
            return [int(p) for p in f.read().split()]
    except OSError:
        return []


def _descendants(pid):
    found, todo = [], [pid]
    while todo:
        for child in _children_of(todo.pop()):
            found.append(child)
            todo.append(child)
    return found


def _reap():
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            return


class VirtualDesktop:
    def __init__(self, keep_workdir=False):
        self.keep_workdir = keep_workdir
        self.tmp = tempfile.mkdtemp(prefix="qb-e2e-")
        self.display = None
        self.env = None
        self._xvfb = None
        self._dbus = None

    # --- start
    def start(self):
        _become_subreaper()
        self._start_xvfb()
        self._start_dbus()
        return self

    def _start_xvfb(self):
        read_end, write_end = os.pipe()
        # -displayfd: the server takes the first free display number and tells it on the pipe.
        # -noreset: without it the server resets whenever its last client leaves (the
        # accessibility bus launcher is an X client too), and a program connecting just then is
        # turned away.
        self._xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1920x1440x24", "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL,
            stderr=open(os.path.join(self.tmp, "xvfb.log"), "w"))
        os.close(write_end)
        # The number comes as digits and a line break, maybe in two writes: read up to the line
        # break before closing the pipe, or the server fails writing the rest.
        received = b""
        deadline = time.monotonic() + 20
        while b"\n" not in received and time.monotonic() < deadline:
            ready, _, _ = select.select([read_end], [], [], max(0.0, deadline - time.monotonic()))
            chunk = os.read(read_end, 64) if ready else b""
            if not chunk:
                break
            received += chunk
        os.close(read_end)
        number = received.decode().strip() if received.endswith(b"\n") else ""
        if not number:
            raise StepFailed("start Xvfb: the X server reported no display number within 20 s")
        self.display = ":" + number

    def _start_dbus(self):
        runtime = os.path.join(self.tmp, "runtime")
        os.makedirs(runtime, mode=0o700)
        env = dict(os.environ)
        # The widget tests run offscreen; the program here must use the X server.
        env.pop("QT_QPA_PLATFORM", None)
        env.update(DISPLAY=self.display, XDG_RUNTIME_DIR=runtime)
        self._dbus = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--print-address=1"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env, text=True)
        ready, _, _ = select.select([self._dbus.stdout], [], [], 20)
        address = self._dbus.stdout.readline().strip() if ready else ""
        if not address:
            raise StepFailed("start D-Bus: the session bus reported no address within 20 s")
        env["DBUS_SESSION_BUS_ADDRESS"] = address
        self.env = env
        # The accessibility client library of this process must talk to this desktop's buses.
        os.environ.update(DISPLAY=self.display, XDG_RUNTIME_DIR=runtime, DBUS_SESSION_BUS_ADDRESS=address)
        os.environ.pop("QT_QPA_PLATFORM", None)

    def program_env(self):
        env = dict(self.env)
        env.update(QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1",
                   LANG="C.UTF-8", LC_ALL="C.UTF-8")
        return env

    def work_folder(self, name="work"):
        path = os.path.join(self.tmp, name)
        os.makedirs(os.path.join(path, "File"), exist_ok=True)
        return path

    # --- stop
    def stop(self):
        """Ends every process this run started (the program, the D-Bus services, the X server)."""
        me = os.getpid()
        for sig in (signal.SIGTERM, signal.SIGKILL):
            pids = _descendants(me)
            if not pids:
                break
            for pid in pids:
                try:
                    os.kill(pid, sig)
                except ProcessLookupError:
                    pass
            deadline = time.monotonic() + 3
            while time.monotonic() < deadline and _descendants(me):
                _reap()
                time.sleep(0.05)
        _reap()
        if not self.keep_workdir:
            shutil.rmtree(self.tmp, ignore_errors=True)
