#!/usr/bin/env python3
"""quillbrook-eep apply reading a large SETTINGS: the time per line of SETTINGS.

Writes one clean image and two SETTINGS files: the setting lines of tests/budgets/apply.settings
once, and the same lines over and over to LINES lines, as a SETTINGS gathered from many sources
repeats them. Then, REPEAT rounds, each program given runs

  quillbrook-eep apply --dry-run -q SETTINGS IMAGE

with each SETTINGS, the order rotating from round to round, and the figure is the difference of
the medians divided by the lines more: the reading of a line, without the program's start and
the one image. Wall time and the CPU time of the process (user and system). Several programs (a
build before a change and one after) are measured in the same run, so that they share the
machine's state.

    python3 bench/bench_eep_settings.py [--lines N] [--repeat R] BIN [BIN...]
"""
import argparse
import os
import resource
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bench_eep_check import write_clean_images  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))


def setting_lines():
    with open(os.path.join(HERE, "..", "tests", "budgets", "apply.settings"), encoding="utf-8") as f:
        return [line for line in f.read().splitlines() if ":" in line and not line.startswith("#")]


def timed(command):
    """Wall and CPU seconds of one run, which must succeed."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    proc = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if proc.returncode != 0:
        sys.exit(f"failed ({proc.returncode}): {' '.join(command)}\n{proc.stderr.decode(errors='replace')}")
    return wall, (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--lines", type=int, default=200000)
    parser.add_argument("--repeat", type=int, default=7)
    parser.add_argument("programs", nargs="+", metavar="BIN")
    args = parser.parse_args()
    lines = setting_lines()
    with tempfile.TemporaryDirectory() as work:
        image = write_clean_images(work, ["image.eep"])[0]
        files = {}
        for name, total in (("once", len(lines)), ("large", args.lines)):
            files[name] = os.path.join(work, f"{name}.settings")
            with open(files[name], "w", encoding="utf-8") as f:
                f.write("\n".join(lines[k % len(lines)] for k in range(total)) + "\n")
        runs = [(program, name) for program in args.programs for name in files]
        times = {run: [] for run in runs}
        for round_ in range(args.repeat):
            for k in range(len(runs)):
                program, name = runs[(k + round_) % len(runs)]
                times[(program, name)].append(timed([program, "apply", "--dry-run", "-q", files[name], image]))
        more = args.lines - len(lines)
        print(f"SETTINGS of {args.lines:,} lines against {len(lines)}, {args.repeat} rounds, "
              f"load average {os.getloadavg()[0]:.2f}")
        print("| program | wall, large | per line, wall | per line, CPU |")
        print("|---|---|---|---|")
        for program in args.programs:
            median = {name: [statistics.median(t[i] for t in times[(program, name)]) for i in (0, 1)] for name in files}
            wall = (median["large"][0] - median["once"][0]) / more * 1e6
            cpu = (median["large"][1] - median["once"][1]) / more * 1e6
            print(f"| {program} | {median['large'][0]:.2f} s | {wall:.2f} µs | {cpu:.2f} µs |")


if __name__ == "__main__":
    main()
