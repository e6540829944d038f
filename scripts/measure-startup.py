#!/usr/bin/env python3
"""Start-up time and peak memory of the editor against a minimal Qt Widgets program.

Starts a private Xvfb, then runs each program several times in turn: the time from starting the
process until its first window is mapped (seen by bench/map_watch through X events) and the peak
resident memory (VmHWM) once that window is up. Prints medians and ratios.

Usage: scripts/measure-startup.py [BUILD_DIR] [RUNS]
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 9
programs = {
    "editor": os.path.join(build, "quillbrook4"),
    "minimal Qt": os.path.join(build, "bench", "minimal_window"),
}
watch = os.path.join(build, "bench", "map_watch")


def free_display():
    for n in range(90, 200):
        if not os.path.exists(f"/tmp/.X{n}-lock"):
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
        time.sleep(0.3)  # let the first paint finish before reading the peak
        memory = peak_kib(proc.pid)
    finally:
        proc.kill()
        proc.wait()
        watcher.kill()
        watcher.wait()
    return (mapped - start) * 1000.0, memory


def main():
    display = free_display()
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        for _ in range(100):
            if os.path.exists(f"/tmp/.X11-unix/X{display[1:]}"):
                break
            time.sleep(0.05)
        env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb")
        env.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)
        results = {name: ([], []) for name in programs}
        with tempfile.TemporaryDirectory() as workdir:
            for name, program in programs.items():  # one warm-up run each (disk cache, fonts)
                one_run(program, env, workdir)
            for _ in range(runs):
                for name, program in programs.items():
                    ms, kib = one_run(program, env, workdir)
                    results[name][0].append(ms)
                    results[name][1].append(kib)
        med = {name: (statistics.median(t), statistics.median(m)) for name, (t, m) in results.items()}
        print(f"{runs} runs each, medians:")
        for name, (ms, kib) in med.items():
            print(f"  {name:12s} first window {ms:7.1f} ms   peak memory {kib / 1024:6.1f} MiB")
        e, m = med["editor"], med["minimal Qt"]
        print(f"  ratio        time {e[0] / m[0]:.2f}          memory {e[1] / m[1]:.2f}")
    finally:
        xvfb.kill()
        xvfb.wait()


if __name__ == "__main__":
    main()
