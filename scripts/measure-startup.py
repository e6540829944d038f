#!/usr/bin/env python3
"""Start-up time and peak memory of the editor against a minimal Qt Widgets program.

Starts a private Xvfb, then runs the two programs in turn (ABBA order, so that a drift of the
machine's load falls on both alike), several times each:
  - time to first window: from starting the process until its first top-level window is mapped
    (seen by bench/map_watch through X events; for the editor that window is the About box);
  - peak memory: the peak resident set (VmHWM) 0.3 s after that window is mapped, when its first
    paint is done.
Prints medians, quartiles and the ratios editor / minimal of the medians.

Like a desktop session, the run has a session message bus of its own (a private dbus-daemon):
without one, Qt's accessibility bridge starts dbus-launch to create a bus when it first asks for
it, which is a cost of the headless machine, not of a desktop. --no-session-bus measures that
case instead (the bridge's first question comes before the first window in the editor, whose
main form sets texts while it is built, and after it in the minimal program).

The programs run at a raised scheduling priority when the script may raise it (as root), so that
other work on the machine (builds, fuzzers) disturbs the figures less; both programs and the X
server run alike.

Usage: scripts/measure-startup.py [BUILD_DIR] [RUNS] [--no-priority] [--no-session-bus]
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

args = [a for a in sys.argv[1:] if not a.startswith("--")]
build = os.path.abspath(args[0] if args else "build")
runs = int(args[1]) if len(args) > 1 else 15
raise_priority = "--no-priority" not in sys.argv
session_bus = "--no-session-bus" not in sys.argv
programs = {
    "editor": os.path.join(build, "quillbrook4"),
    "minimal Qt": os.path.join(build, "bench", "minimal_window"),
}
watch = os.path.join(build, "bench", "map_watch")
SETTLE_S = 0.3  # after the map, before the peak is read


def free_display():
    for n in range(90, 200):
        if not os.path.exists(f"/tmp/.X{n}-lock") and not os.path.exists(f"/tmp/.X11-unix/X{n}"):
            return f":{n}"
    raise SystemExit("no free X display number")


def peak_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def one_run(program, env, workdir):
    watcher = subprocess.Popen([watch], stdout=subprocess.PIPE, text=True, env=env)
    if watcher.stdout.readline().strip() != "ready":
        raise SystemExit("map_watch did not start")
    start = time.monotonic()
    proc = subprocess.Popen([program], cwd=workdir, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        line = watcher.stdout.readline().strip()
        if not line:
            raise SystemExit(f"{program}: no window was mapped")
        mapped = float(line)
        time.sleep(SETTLE_S)
        memory = peak_kib(proc.pid)
    finally:
        proc.kill()
        proc.wait()
        watcher.kill()
        watcher.wait()
    return (mapped - start) * 1000.0, memory


def quartiles(values):
    q = statistics.quantiles(values, n=4) if len(values) > 1 else [values[0]] * 3
    return q[0], q[2]


def main():
    for path in [watch, *programs.values()]:
        if not os.access(path, os.X_OK):
            raise SystemExit(f"{path} is missing: build the program and the bench/ targets first")
    priority = "normal"
    if raise_priority:
        # Inherited by Xvfb, the bus, the watcher and both programs. Real-time round-robin keeps
        # builds and other jobs of the machine from cutting into the runs; the kernel's real-time
        # throttling still leaves the rest of the machine its share.
        try:
            os.sched_setscheduler(0, os.SCHED_RR, os.sched_param(10))
            priority = "real-time (SCHED_RR 10)"
        except (PermissionError, OSError):
            try:
                os.nice(-10)
                priority = "raised (nice -10)"
            except PermissionError:
                pass
    display = free_display()
    bus = None
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        for _ in range(100):
            if os.path.exists(f"/tmp/.X11-unix/X{display[1:]}"):
                break
            time.sleep(0.05)
        env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb")
        env.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        if session_bus:
            bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                   stdout=subprocess.PIPE, text=True, env=env)
            env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()
        results = {name: ([], []) for name in programs}
        names = list(programs)
        with tempfile.TemporaryDirectory() as workdir:
            for _ in range(2):  # warm-up runs (disk cache, font cache)
                for name, program in programs.items():
                    one_run(program, env, workdir)
            for i in range(runs):
                order = names if i % 2 == 0 else list(reversed(names))
                for name in order:
                    ms, kib = one_run(programs[name], env, workdir)
                    results[name][0].append(ms)
                    results[name][1].append(kib)
        bus_text = "own session bus" if session_bus else "no session bus (dbus-launch)"
        print(f"{runs} runs each, priority {priority}, {bus_text}; median [quartiles]:")
        med = {}
        for name, (times, mems) in results.items():
            t, m = statistics.median(times), statistics.median(mems)
            med[name] = (t, m)
            tq, mq = quartiles(times), quartiles(mems)
            print(f"  {name:12s} first window {t:7.1f} ms [{tq[0]:.0f}-{tq[1]:.0f}]"
                  f"   peak memory {m / 1024:6.1f} MiB [{mq[0] / 1024:.1f}-{mq[1] / 1024:.1f}]")
        e, m = med["editor"], med["minimal Qt"]
        print(f"  ratio        time {e[0] / m[0]:.2f} (target 1.15)   memory {e[1] / m[1]:.2f} (target 1.25)")
    finally:
        if bus:
            bus.kill()
            bus.wait()
        xvfb.kill()
        xvfb.wait()


if __name__ == "__main__":
    main()
