#!/usr/bin/env python3
"""quillbrook-eep set against check on the same image and against starting the editor.

One process per command, process start included, all in one run so that the ratios share the
machine's state. Writes COUNT image files (clean ones with random settings, as
bench_eep_check.py makes them) into a temporary folder and measures, in turn (the order rotates
from round to round) and REPEAT times each:

  set       quillbrook-eep set FILE "Oeltemperatur runden=ON" (then =OFF: every run writes)
  check     quillbrook-eep check -q FILE
  editor    the editor quillbrook4 until its first window is mapped (a private Xvfb, as
            scripts/measure-startup.py does; bench/map_watch sees the window)

and then the loops over all COUNT files, one process per file, as a shell script would run them:

  for f in FILES; do quillbrook-eep set "$f" "Oeltemperatur runden=ON"; done   (then =OFF, =ON)
  for f in FILES; do quillbrook-eep check -q "$f"; done

Prints medians (wall time and the CPU time of the process), quartiles and the ratios.

    python3 bench/bench_eep_set.py build [REPEAT] [COUNT]
"""
import os
import resource
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bench_eep_check import realtime_priority, write_clean_images  # noqa: E402


def free_display():
    for n in range(90, 200):
        if not os.path.exists(f"/tmp/.X{n}-lock") and not os.path.exists(f"/tmp/.X11-unix/X{n}"):
            return f":{n}"
    raise SystemExit("no free X display number")


def timed(command, env=None):
    """Wall and CPU seconds of one process."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    status = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env).returncode
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if status != 0:
        raise SystemExit(f"{' '.join(command)}: exit status {status}")
    return wall, (after.ru_utime + after.ru_stime) - (before.ru_utime + before.ru_stime)


def editor_start(editor, watch, env, workdir):
    """Wall seconds from starting the editor until its first window is mapped."""
    watcher = subprocess.Popen([watch], stdout=subprocess.PIPE, text=True, env=env)
    if watcher.stdout.readline().strip() != "ready":
        raise SystemExit("map_watch did not start")
    start = time.monotonic()
    proc = subprocess.Popen([editor], cwd=workdir, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        line = watcher.stdout.readline().strip()
        if not line:
            raise SystemExit("the editor mapped no window")
        return float(line) - start
    finally:
        proc.kill()
        proc.wait()
        watcher.kill()
        watcher.wait()


def quartiles(values):
    q = statistics.quantiles(values, n=4)
    return q[0], q[2]


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    repeat = int(sys.argv[2]) if len(sys.argv) > 2 else 21
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 100
    tool = os.path.join(build, "src", "tools", "quillbrook_eep", "quillbrook-eep")
    editor = os.path.join(build, "quillbrook4")
    watch = os.path.join(build, "bench", "map_watch")
    for path in (tool, editor, watch):
        if not os.access(path, os.X_OK):
            raise SystemExit(f"{path} is missing: build everything first")
    priority = realtime_priority()

    display = free_display()
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    bus = None
    try:
        for _ in range(100):
            if os.path.exists(f"/tmp/.X11-unix/X{display[1:]}"):
                break
            time.sleep(0.05)
        xenv = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb")
        xenv.pop("DBUS_SESSION_BUS_ADDRESS", None)
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                               stdout=subprocess.PIPE, text=True, env=xenv)
        xenv["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()

        with tempfile.TemporaryDirectory(prefix="eep-set-bench-") as folder:
            files = write_clean_images(folder, ["img%03d.eep" % i for i in range(count)])
            one = files[0]
            flip = [0]

            def set_args():
                flip[0] ^= 1
                return [one, "Oeltemperatur runden=" + ("ON" if flip[0] else "OFF")]

            measures = {
                "set": lambda: timed([tool, "set", *set_args()]),
                "check": lambda: timed([tool, "check", "-q", one]),
                "editor": lambda: (editor_start(editor, watch, xenv, folder), float("nan")),
            }
            for measure in measures.values():  # warm-up: page cache, font cache
                measure()
                measure()
            results = {name: ([], []) for name in measures}
            names = list(measures)
            for i in range(repeat):
                shift = i % len(names)
                for name in names[shift:] + names[:shift]:
                    wall, cpu = measures[name]()
                    results[name][0].append(wall * 1000)
                    results[name][1].append(cpu * 1000)

            loops = {"set": [], "check": []}
            for i in range(3):
                for name in (["set", "check"] if i % 2 == 0 else ["check", "set"]):
                    start = time.perf_counter()
                    for f in files:
                        if name == "set":
                            subprocess.run([tool, "set", f, "Oeltemperatur runden=" + ("OFF" if i % 2 else "ON")],
                                           check=True)
                        else:
                            subprocess.run([tool, "check", "-q", f], check=True)
                    loops[name].append(time.perf_counter() - start)
    finally:
        if bus:
            bus.kill()
            bus.wait()
        xvfb.kill()
        xvfb.wait()

    print(f"{repeat} runs each, rotating order, priority {priority}; median [quartiles]")
    print()
    print("| command (one process, start included) | wall | CPU |")
    print("|---|---|---|")
    med = {}
    for name, (walls, cpus) in results.items():
        med[name] = statistics.median(walls)
        lo, hi = quartiles(walls)
        cpu = "" if name == "editor" else f"{statistics.median(cpus):.1f} ms"
        print(f"| {name} | {med[name]:.1f} ms [{lo:.1f}-{hi:.1f}] | {cpu} |")
    print()
    print(f"set / check: {med['set'] / med['check']:.2f}   set / editor start: {med['set'] / med['editor']:.2f}")
    s, c = statistics.median(loops["set"]), statistics.median(loops["check"])
    print(f"loop over {count} images (median of 3): set {s * 1000:.0f} ms ({s / count * 1000:.1f} ms per image), "
          f"check -q {c * 1000:.0f} ms ({c / count * 1000:.1f} ms per image); ratio {s / c:.2f}")


if __name__ == "__main__":
    main()
