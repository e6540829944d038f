#!/usr/bin/env python3
"""The program quillbrook-eep check beside srec_cat, one process per file.

Writes COUNT image files (nine in ten clean, the rest with one fault each: a wrong checksum, an
unknown code, a lower-case greeting, a temperature out of range, a short line) into a temporary
folder, then measures with the page cache warm, each figure as the median of REPEAT runs, on the
first SAMPLE files and scaled to COUNT:

  quillbrook-eep check -q FILE         against the floor  cat FILE >/dev/null
  srec_cat FILE -Intel -o /dev/null    against the same floor

and prints a Markdown table, the time of one run of quillbrook-eep check -q over all COUNT files
(the whole program, start included), and how many of the sample files each verifier rejects.
The in-process figure against reading the files is bench_eep_check.cpp's.

    python3 bench/bench_eep_check.py build/src/tools/quillbrook_eep/quillbrook-eep
"""
import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def record(address, digits, count="10", kind="00"):
    body = count + address + kind + digits
    total = sum(int(body[i:i + 2], 16) for i in range(0, len(body), 2))
    return ":" + body + "%02X" % ((256 - total % 256) % 256)


# The threshold table of the warning record, for 80 to 125 degrees.
TABLE = ("4C65 4CD1 4D46 4DB2 4E27 4E9C 4F08 4F7D 4FF2 505E 50D3 5148 51B4 5229 529E 5313 537F 53F4 "
         "5469 54DE 554A 55BF 5634 56A9 5715 578A 57FF 586B 58E0 5955 59C1 5A36 5AA2 5B17 5B8C 5BF8 "
         "5C64 5CD9 5D45 5DB1 5E26 5E92 5EFE 5F6A 5FD6 6042").split()


def image(rng, fault):
    on = lambda: rng.choice(["00", "01"])
    slots = "".join(rng.choice("01234567") for _ in range(7)) + "0"
    r0 = (on() + rng.choice("01") + rng.choice("123456789") + rng.choice(["00", "01", "02"]) + slots +
          "".join(on() for _ in range(6)) + "00" + rng.choice("01") + rng.choice("123456789") + "0A")
    letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 "
    r1 = ""
    for _ in range(2):
        n = rng.randint(0, 8)
        r1 += "".join("%02X" % ord(rng.choice(letters)) for _ in range(n)) + "00" * (8 - n)
    r2 = "".join(on() for _ in range(16))
    t = rng.randint(80, 125)
    r3 = on() + "%02X" % t + TABLE[t - 80] + "0" * 24
    if fault == "unknown":
        r0 = "02" + r0[2:]
    elif fault == "greeting":
        r1 = "6861" + r1[4:]
    elif fault == "temperature":
        r3 = r3[:2] + "20" + r3[4:]
    lines = [record("0000", r0), record("0010", r1), record("0020", r2), record("0030", r3), ":00000001FF"]
    if fault == "checksum":
        lines[2] = lines[2][:-2] + ("00" if lines[2][-2:] != "00" else "01")
    elif fault == "short":
        lines[3] = lines[3][:-1]
    return "\r\n".join(lines) + "\r\n"


def write_clean_images(folder, names, seed=20240601):
    """Clean images with random settings, one per name, into the folder; their paths in order."""
    rng = random.Random(seed)
    paths = []
    for name in names:
        paths.append(os.path.join(folder, name))
        with open(paths[-1], "w", newline="") as f:
            f.write(image(rng, None))
    return paths


def realtime_priority():
    """Runs this process and its children at real-time priority where the system lets it, as
    scripts/measure-startup.py does, to keep other work of the machine out of the figures; the
    words for the report."""
    try:
        os.sched_setscheduler(0, os.SCHED_RR, os.sched_param(10))
        return "real-time (SCHED_RR 10)"
    except (PermissionError, OSError, AttributeError):
        return "normal"


def median_seconds(command, repeat, stdout=subprocess.DEVNULL):
    times = []
    for _ in range(repeat):
        start = time.perf_counter()
        subprocess.run(command, stdout=stdout, stderr=subprocess.DEVNULL, check=False)
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def median_per_file(make_command, files, repeat):
    times = []
    for _ in range(repeat):
        start = time.perf_counter()
        for f in files:
            subprocess.run(make_command(f), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("tool", help="the built quillbrook-eep")
    parser.add_argument("--count", type=int, default=10000)
    parser.add_argument("--sample", type=int, default=200)
    parser.add_argument("--repeat", type=int, default=5)
    args = parser.parse_args()
    tool = os.path.abspath(args.tool)
    srec = shutil.which("srec_cat")
    if not srec:
        sys.exit("srec_cat is missing: bash scripts/setup.sh installs srecord")

    rng = random.Random(20240601)
    faults = ["checksum", "unknown", "greeting", "temperature", "short"]
    with tempfile.TemporaryDirectory(prefix="eep-bench-") as folder:
        files = []
        for i in range(args.count):
            fault = faults[i % len(faults)] if i % 10 == 9 else None
            path = os.path.join(folder, "img%05d.eep" % i)
            with open(path, "w", newline="") as f:
                f.write(image(rng, fault))
            files.append(path)
        sample = files[:args.sample]
        scale = args.count / len(sample)

        # Warm the page cache and the programs once.
        subprocess.run(["cat", *files], stdout=subprocess.DEVNULL, check=False)
        subprocess.run([tool, "check", "-q", *files], check=False)

        rows = []
        one_run = median_seconds([tool, "check", "-q", *files], args.repeat)
        per_floor = median_per_file(lambda f: ["cat", f], sample, args.repeat) * scale
        per_tool = median_per_file(lambda f: [tool, "check", "-q", f], sample, args.repeat) * scale
        per_srec = median_per_file(lambda f: [srec, f, "-Intel", "-o", "/dev/null"], sample, args.repeat) * scale
        rows.append(("`quillbrook-eep check -q FILE`", per_tool, per_floor))
        rows.append(("`srec_cat FILE -Intel -o /dev/null`", per_srec, per_floor))

        tool_rejects = sum(
            subprocess.run([tool, "check", "-q", f], check=False).returncode != 0 for f in sample)
        srec_rejects = sum(
            subprocess.run([srec, f, "-Intel", "-o", "/dev/null"], stderr=subprocess.DEVNULL,
                           check=False).returncode != 0 for f in sample)

    print(f"{args.count} images, one process per file, median of {args.repeat} runs, measured on "
          f"{len(sample)} files and scaled by {scale:g}")
    print()
    print("| command | time for all images | per image | floor: `cat FILE` | ratio |")
    print("|---|---|---|---|---|")
    for name, seconds, floor_seconds in rows:
        print(f"| {name} | {seconds * 1000:.0f} ms | {seconds / args.count * 1e6:.1f} µs | "
              f"{floor_seconds * 1000:.0f} ms | {seconds / floor_seconds:.2f} |")
    print()
    print(f"One run of `quillbrook-eep check -q` over all {args.count} files: {one_run * 1000:.0f} ms "
          f"({one_run / args.count * 1e6:.1f} µs per image, start included).")
    print(f"Of the {len(sample)} sample files (one in ten has a fault), quillbrook-eep check rejects "
          f"{tool_rejects} and srec_cat rejects {srec_rejects}.")


if __name__ == "__main__":
    main()
