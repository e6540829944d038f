#!/usr/bin/env python3
"""Several `quillbrook-eep apply --json` runs at once over the same files, none of them paused:
no run's write is lost to another's, and no run says what is not so.

Usage: concurrent_applies.py TOOL EXAMPLES_DIR [--trials N] [--files N] [--runs 2|3] [--jobs N]

Each trial copies examples/typical.eep to FILES files and starts RUNS applies over all of them
at the same moment (each with -j JOBS), the last one in a PID namespace of its own where the
system allows it (as root: unshare --pid --fork). Run k wants one switch ON and the other
switches OFF, so every run's wanted state is its own, and the "old" values of its JSON report say
which state it read. Per file the reports must form one chain: the first run that wrote read the
copied image, each later one read exactly what the one before it wrote, and the file ends with
what the last one wrote. A run that reports "written" for a state that another write then took
the place of unseen (two writes that read the same state) breaks the chain. Besides, every
verdict is "written", "unchanged" or "changed meanwhile" (never "cannot write"), and every exit
status is 0 or 2 (2 exactly where a file was changed meanwhile).

Prints one line of figures and exits 1 on any broken promise.
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

SWITCHES = ["Oeltemperatur runden", "Ladedruck runden", "Ladelufttemperatur runden"]


def wanted_state(run):
    return {name: ("ON" if i == run else "OFF") for i, name in enumerate(SWITCHES)}


def settings_text(state):
    return "Page 1\n" + "".join(f"  {name}: {value}\n" for name, value in state.items())


def shown_states(tool, paths):
    """Each file's switches as one run of show lists them (a listing of several files begins each
    file's part with a comment line that names it)."""
    out = subprocess.run([tool, "show", "--"] + paths, capture_output=True, text=True, check=True).stdout
    states, state = {}, None
    for line in out.splitlines():
        if line.startswith("# ") and len(paths) > 1:
            state = states.setdefault(line[2:], {})
            continue
        if state is None:
            state = states.setdefault(paths[0], {})
        name, _, value = line.strip().partition(": ")
        if name in SWITCHES:
            state[name] = value
    return states


def key(state):
    return tuple(state[name] for name in SWITCHES)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("tool")
    parser.add_argument("examples")
    parser.add_argument("--trials", type=int, default=10)
    parser.add_argument("--files", type=int, default=300)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--jobs", type=int, default=2)
    args = parser.parse_args()

    namespace = os.geteuid() == 0 and shutil.which("unshare") and subprocess.run(
        ["unshare", "--pid", "--fork", "true"], capture_output=True).returncode == 0
    totals = {"written": 0, "unchanged": 0, "changed meanwhile": 0}
    chains_longer_than_one = 0
    broken = []
    for trial in range(args.trials):
        with tempfile.TemporaryDirectory(prefix="qb-concurrent-") as root:
            files = []
            for i in range(args.files):
                path = os.path.join(root, f"u{i:03}.eep")
                shutil.copyfile(os.path.join(args.examples, "typical.eep"), path)
                files.append(path)
            original = shown_states(args.tool, files[:1])[files[0]]
            runs = []
            for run in range(args.runs):
                settings = os.path.join(root, f"run{run}.settings")
                with open(settings, "w", encoding="utf-8") as f:
                    f.write(settings_text(wanted_state(run)))
                command = [args.tool, "apply", "--json", "-j", str(args.jobs), settings, "--"] + files
                if run == args.runs - 1 and namespace:
                    command = ["unshare", "--pid", "--fork"] + command
                runs.append(command)
            processes = [subprocess.Popen(c, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True) for c in runs]
            results = [(p.communicate(), p.returncode) for p in processes]

            writes = {f: [] for f in files}
            for run, ((out, err), status) in enumerate(results):
                changed_meanwhile = False
                for line in out.splitlines():
                    report = json.loads(line)
                    verdict = report["verdict"]
                    if verdict not in totals:
                        broken.append(f"trial {trial} run {run}: {report['file']}: {verdict} {report.get('error')}")
                        continue
                    totals[verdict] += 1
                    changed_meanwhile |= verdict == "changed meanwhile"
                    if verdict == "written":
                        read = dict(wanted_state(run))
                        for change in report["changes"]:
                            read[change["setting"]] = change["old"]
                        writes[report["file"]].append((key(read), key(wanted_state(run)), run))
                if status != (2 if changed_meanwhile else 0):
                    broken.append(f"trial {trial} run {run}: exit status {status}: {err.strip()[:300]}")
            finals = shown_states(args.tool, files)
            for f in files:
                state = key(original)
                left = list(writes[f])
                while True:
                    following = [w for w in left if w[0] == state]
                    if len(following) != 1:
                        break
                    left.remove(following[0])
                    state = following[0][1]
                final = key(finals[f])
                if left or state != final:
                    broken.append(f"trial {trial}: {os.path.basename(f)}: writes {writes[f]} do not lead from "
                                  f"{key(original)} to {final}")
                if len(writes[f]) > 1:
                    chains_longer_than_one += 1
    print(f"concurrent applies: {args.trials} trials, {args.runs} runs of -j {args.jobs} over {args.files} files"
          f"{' (the last in its own PID namespace)' if namespace else ''}: {totals['written']} written, "
          f"{totals['unchanged']} unchanged, {totals['changed meanwhile']} changed meanwhile; "
          f"{chains_longer_than_one} files written by more than one run; {len(broken)} broken promises")
    for line in broken[:20]:
        print("  " + line)
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main())
