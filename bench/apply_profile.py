#!/usr/bin/env python3
"""Where the time of quillbrook-eep apply goes, per file, by component.

Makes the images and the SETTINGS of bench_eep_apply.py, then runs apply over them
(quillbrook-eep apply -q -j 1 SETTINGS FILE...) twice:

  - under perf record (call graphs by DWARF unwinding), COUNT files: each sample is given to the
    first component in the list below whose function is on its stack, and the shares of the
    samples are printed (time; system calls whose user stack perf cannot unwind stay apart);
  - under callgrind, CALLGRIND_COUNT files: instructions and calls of the same components, per
    file.

A component's figure includes the components called inside it, except that perf's shares give
each sample to one component only, in this order: the read-back of the lines (show's reader, qb::eep::Analyse),
the editor's open, the write, the reset to the start-up state, the changes through the controls
(greeting lines typed, display slots, the rest), the rest of apply.

    python3 bench/apply_profile.py build-perf [COUNT] [CALLGRIND_COUNT]
"""
import collections
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bench_eep_apply import settings_text  # noqa: E402
from bench_eep_check import write_clean_images  # noqa: E402

# (component, functions that mark it on a stack), in the order a sample is given to them.
COMPONENTS = [
    ("read-back of the lines (show's reader)", ["qb::eep::Analyse"]),
    ("editor: open", ["qb::TSettingsModel::Open"]),
    ("write (staged and committed in batches)", ["qb::DurableBatch::Stage", "qb::DurableBatch::Commit"]),
    ("reset to the start-up state", ["qb::eep::Session::Reset"]),
    ("changes: greeting lines typed", ["Session::DriveGreeting"]),
    ("changes: display slots", ["Session::DriveSlot"]),
    ("changes: the other controls", ["Session::Change"]),
    ("rest of apply (reading FILE, checks, report)", ["qb::eep::RunApply"]),
    ("process start and end", ["main", "_dl_start", "exit"]),
]

# callgrind: (component, function as callgrind names it); calls and inclusive instructions.
CALLGRIND = [
    ("apply in all (RunApply)", "qb::eep::RunApply("),
    ("read-back of the lines (qb::eep::Analyse)", "qb::eep::Analyse("),
    ("editor: open (TSettingsModel::Open)", "qb::TSettingsModel::Open("),
    ("reset to the start-up state (Session::Reset)", "qb::eep::Session::Reset("),
    ("changes through the controls (Session::Change)", "qb::eep::Session::Change("),
    ("  of which greeting lines typed (DriveGreeting)", "qb::eep::Session::DriveGreeting("),
    ("  of which display slots (DriveSlot)", "qb::eep::Session::DriveSlot("),
    ("record rebuilds (RecordImage::Rebuild, in the open and the changes)", "qb::RecordImage::Rebuild("),
    ("writes (DurableBatch::Stage)", "qb::DurableBatch::Stage("),
]


def perf_shares(tool, settings, files, folder):
    data = os.path.join(folder, "perf.data")
    subprocess.run(["perf", "record", "-q", "-F", "499", "--call-graph", "dwarf,65528", "-o", data,
                    tool, "apply", "-q", "-j", "1", settings, *files], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    script = subprocess.run(["perf", "script", "-i", data, "-F", "ip,sym"], stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True, check=True).stdout
    counts = collections.Counter()
    total = 0
    for sample in script.split("\n\n"):
        frames = [line.strip().split(" ", 1)[-1] for line in sample.splitlines() if line.strip()]
        if not frames:
            continue
        total += 1
        for component, marks in COMPONENTS:
            if any(mark in frame for frame in frames for mark in marks):
                counts[component] += 1
                break
        else:
            counts["system calls perf could not unwind"] += 1
    return counts, total


def callgrind_components(tool, settings, files, folder):
    out = os.path.join(folder, "callgrind.out")
    subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out, "--toggle-collect=qb::eep::RunApply*",
                    tool, "apply", "-q", "-j", "1", settings, *files], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    tree = subprocess.run(["callgrind_annotate", "--inclusive=yes", "--tree=caller", "--auto=no", "--threshold=100", out],
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, check=True).stdout
    found = {}
    for block in tree.split("\n\n"):
        calls = 0
        for line in block.splitlines():
            m = re.match(r"\s*([\d,]+) \(.*?\)\s+<\s.*\((\d[\d,]*)x\)", line)
            if m:
                calls += int(m.group(2).replace(",", ""))
                continue
            m = re.match(r"\s*([\d,]+) \(.*?\)\s+\*\s+(.*)$", line)
            if m:
                instructions = int(m.group(1).replace(",", ""))
                for component, name in CALLGRIND:
                    if name in m.group(2) and instructions > found.get(component, (0, 0))[0]:
                        found[component] = (instructions, calls)
    return found


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build-perf")
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 300
    callgrind_count = int(sys.argv[3]) if len(sys.argv) > 3 else 30
    tool = os.path.join(build, "src", "tools", "quillbrook_eep", "quillbrook-eep")
    tool = os.path.join(build, "src", "tools", "quillbrook_eep", "quillbrook-eep")
    for program in ("perf", "valgrind", "callgrind_annotate"):
        if not shutil.which(program):
            raise SystemExit(f"{program} is missing")
    with tempfile.TemporaryDirectory(prefix="eep-apply-profile-") as folder:
        originals = write_clean_images(folder, ["orig%04d.eep" % i for i in range(count)])
        shown = subprocess.run([tool, "show", originals[0]], stdout=subprocess.PIPE, text=True, check=True).stdout
        settings = os.path.join(folder, "settings.txt")
        with open(settings, "w") as f:
            f.write(settings_text(shown))

        def fresh(n):
            files = []
            for i, original in enumerate(originals[:n]):
                files.append(os.path.join(folder, "img%04d.eep" % i))
                shutil.copyfile(original, files[-1])
            return files

        counts, total = perf_shares(tool, settings, fresh(count), folder)
        found = callgrind_components(tool, settings, fresh(callgrind_count), folder)

    print(f"perf, {count} files, {total} samples: share of the samples (time)")
    print()
    print("| component | share |")
    print("|---|---|")
    for component in [p for p, _ in COMPONENTS] + ["system calls perf could not unwind"]:
        print(f"| {component} | {counts[component] * 100 / total:.1f} % |")
    print()
    per_file = found["apply in all (RunApply)"][0] / callgrind_count
    print(f"callgrind, {callgrind_count} files: {per_file / 1e6:.2f} M instructions per file")
    print()
    print("| component | calls per file | instructions per file | share |")
    print("|---|---|---|---|")
    for component, _ in CALLGRIND[1:]:
        instructions, calls = found.get(component, (0, 0))
        print(f"| {component} | {calls / callgrind_count:.1f} | {instructions / callgrind_count / 1e6:.2f} M | "
              f"{instructions / callgrind_count / per_file * 100:.0f} % |")


if __name__ == "__main__":
    main()
