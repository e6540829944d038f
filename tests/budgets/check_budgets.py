#!/usr/bin/env python3
"""Instruction budgets: fixed workloads counted under callgrind, each against its budget.

Each workload's user-space instructions are counted with valgrind --tool=callgrind (the same on
every run of the same build, unlike time), only the workload's own part:

  start   the editor's start until its main form is built   budget_workloads start
  open    an open of an image                                budget_workloads open
  edit    an edit (one click, until the record is stored)    budget_workloads edit
  save    a Save                                             budget_workloads save
  check   quillbrook-eep check, per image                    (1 + N files) - (1 file), / N
  set     quillbrook-eep set of one setting                  the whole of main()
  apply   quillbrook-eep apply, per image of a run           (1 + N files) - (1 file), / N
  settings  quillbrook-eep apply --dry-run, per line of a    (SETTINGS of L lines) - (SETTINGS
            SETTINGS of L lines                              of its lines once), / the lines more

budget_workloads switches collection on around its workload itself; the tool's programs are
counted from main() on (--toggle-collect=main), so that dynamic linking and the environment are
left out. The programs run with a fixed environment (locale, Qt's hash seed, the offscreen
platform, cache and runtime folders in the work folder), from a fixed folder, on files with fixed
names of a fixed length, so nothing of the machine or the run enters the counts.

The budgets are in budgets.txt beside this script. A workload more than 10 % over its budget fails
the test, which prints the figure and the budget of every workload.

    check_budgets.py --workloads BIN --eep BIN --work DIR [WORKLOAD...]

Exit status 0 when every workload is within its budget, 1 when one is not, 2 on a workload that
did not run as it should, 77 (skipped) without valgrind.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "bench"))
from bench_eep_check import write_clean_images  # noqa: E402

TOLERANCE = 1.10
# Images per run of check and apply beyond the first.
MORE_FILES = 10
# Setting lines of the large SETTINGS of the settings workload: apply.settings' lines over and
# over, as a SETTINGS gathered from many sources repeats them.
SETTINGS_LINES = 20000


def read_budgets(path):
    """{workload: (budget, figure it was set from)} from budgets.txt: lines "NAME BUDGET FIGURE WHY"."""
    budgets = {}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            fields = line.split(None, 3)
            if len(fields) < 4:
                sys.exit(f"{path}:{number}: want NAME BUDGET FIGURE WHY")
            budgets[fields[0]] = (int(fields[1].replace("_", "")), int(fields[2].replace("_", "")))
    return budgets


class Runner:
    def __init__(self, args):
        self.args = args
        self.work = os.path.abspath(args.work)
        shutil.rmtree(self.work, ignore_errors=True)
        self.files = os.path.join(self.work, "files")
        cache = os.path.join(self.work, "cache")
        runtime = os.path.join(self.work, "runtime")
        for folder in (self.files, cache, runtime):
            os.makedirs(folder)
        os.chmod(runtime, 0o700)
        self.env = {
            "PATH": "/usr/bin:/bin",
            "HOME": self.work,
            "LANG": "C.UTF-8",
            "QT_QPA_PLATFORM": "offscreen",
            "QT_HASH_SEED": "0",
            "XDG_CACHE_HOME": cache,
            "XDG_CONFIG_HOME": os.path.join(self.work, "config"),
            "XDG_RUNTIME_DIR": runtime,
        }
        self.count = 0

    def run(self, command, check=True):
        proc = subprocess.run(command, cwd=self.work, env=self.env, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, text=True)
        if check and proc.returncode != 0:
            print(f"failed ({proc.returncode}): {' '.join(command)}\n{proc.stdout}{proc.stderr}")
            sys.exit(2)
        return proc

    def callgrind(self, command, *options):
        """Instructions counted in the command, and its standard output."""
        self.count += 1
        out = os.path.join(self.work, f"callgrind.{self.count}")
        proc = self.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out, *options, *command])
        with open(out, encoding="utf-8", errors="replace") as f:
            for line in f:
                m = re.match(r"(?:summary|totals): (\d+)", line)
                if m:
                    return int(m.group(1)), proc.stdout
        print(f"no count in {out}")
        sys.exit(2)

    def images(self, prefix, count):
        return write_clean_images(self.files, [f"{prefix}{k:03d}.eep" for k in range(count)])

    # The workloads: each returns the instructions of one repetition.

    def editor(self, workload):
        # Once natively first: a font cache that the system lacks is written now, not counted.
        self.run([self.args.workloads, workload])
        total, out = self.callgrind([self.args.workloads, workload], "--collect-atstart=no")
        repetitions = int(re.search(r"repetitions (\d+)", out).group(1))
        return total // repetitions

    def per_image(self, command, prefix):
        """(count over 1 + MORE_FILES images - count over the first alone) / MORE_FILES."""
        one, _ = self.callgrind(command + self.images(prefix + "a", 1), "--toggle-collect=main")
        many, _ = self.callgrind(command + self.images(prefix + "b", 1 + MORE_FILES), "--toggle-collect=main")
        return (many - one) // MORE_FILES

    def check(self):
        return self.per_image([self.args.eep, "check", "-q", "--"], "check")

    def set(self):
        self.run([self.args.eep, "set", "--", self.images("warm", 1)[0], "Oeltemperatur runden=ON"])
        total, _ = self.callgrind([self.args.eep, "set", "--", self.images("set", 1)[0],
                                   "Oeltemperatur runden=ON"], "--toggle-collect=main")
        return total

    def apply(self):
        settings = os.path.join(HERE, "apply.settings")
        return self.per_image([self.args.eep, "apply", "-q", "--", settings], "apply")

    def settings(self):
        """(apply --dry-run with SETTINGS_LINES lines - with apply.settings' lines once) / the lines more."""
        with open(os.path.join(HERE, "apply.settings"), encoding="utf-8") as f:
            lines = [line for line in f.read().splitlines() if line and not line.startswith("#")]
        counts = {}
        for name, total in (("small", len(lines)), ("large", SETTINGS_LINES)):
            path = os.path.join(self.files, f"{name}.settings")
            with open(path, "w", encoding="utf-8") as f:
                f.write("\n".join(lines[k % len(lines)] for k in range(total)) + "\n")
            image = self.images(f"settings{name[0]}", 1)
            counts[name], _ = self.callgrind([self.args.eep, "apply", "--dry-run", "-q", "--", path] + image,
                                             "--toggle-collect=main")
        return (counts["large"] - counts["small"]) // (SETTINGS_LINES - len(lines))


WORKLOADS = {
    "start": lambda r: r.editor("start"),
    "open": lambda r: r.editor("open"),
    "edit": lambda r: r.editor("edit"),
    "save": lambda r: r.editor("save"),
    "check": Runner.check,
    "set": Runner.set,
    "apply": Runner.apply,
    "settings": Runner.settings,
}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for option in ("--workloads", "--eep", "--work"):
        parser.add_argument(option, required=True)
    parser.add_argument("names", nargs="*", metavar="WORKLOAD")
    args = parser.parse_args()
    for option in ("workloads", "eep"):
        setattr(args, option, os.path.abspath(getattr(args, option)))
    if not shutil.which("valgrind"):
        print("instruction budgets skipped: valgrind is not installed")
        return 77
    budgets = read_budgets(os.path.join(HERE, "budgets.txt"))
    names = args.names or list(WORKLOADS)
    for name in names:
        if name not in WORKLOADS or name not in budgets:
            sys.exit(f"unknown workload or no budget: {name}")
    runner = Runner(args)
    over = []
    print(f"{'workload':<8} {'instructions':>13} {'budget':>13} {'ratio':>6}")
    for name in names:
        figure = WORKLOADS[name](runner)
        budget = budgets[name][0]
        ratio = figure / budget
        verdict = "" if ratio <= TOLERANCE else f"  OVER BUDGET by more than {TOLERANCE - 1:.0%}"
        print(f"{name:<8} {figure:>13,} {budget:>13,} {ratio:>6.3f}{verdict}", flush=True)
        if verdict:
            over.append(name)
    if over:
        print(f"over budget: {', '.join(over)} (the budgets and why: {os.path.join(HERE, 'budgets.txt')})")
        return 1
    shutil.rmtree(runner.work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
