#!/usr/bin/env python3
"""quillbrook-eep apply against a loop of quillbrook-eep set, and against the editor's own open and
Save of an image.

All in one run, so that the ratios share the machine's state. Writes COUNT image files (clean
ones with random settings, as bench_eep_check.py makes them) and a SETTINGS file: what `show`
prints for the first of them, with other display slots, start behaviour and warning temperature
(and without its Rohwert line, which the editor derives from the temperature), so that nearly
every file has something to change. Then, REPEAT rounds, the order rotating from round to round,
each on fresh copies of the COUNT files (copying is not timed):

  apply     quillbrook-eep apply -j 1 SETTINGS FILE...     one worker over all COUNT files
  apply -j2 quillbrook-eep apply -j 2 SETTINGS FILE...     two workers, each over half of them
  apply1    quillbrook-eep apply SETTINGS FILE              one process, one file (ONE_REPEAT
                                                            times): the start that apply pays once
  set loop  for f in FILES; do quillbrook-eep set "$f" NAME=VALUE...; done
            over the first SET_COUNT files, scaled to COUNT; the NAME=VALUE arguments are the
            same for every file and reach SETTINGS' state from any image (the switches that
            reach a control turned on, the slots emptied and then given their values, the values,
            then every switch as wanted), as a shell script over the files would give them
  editor    bench/bench_editor BM_OpenSave (open of an image through the real main window,
            then a Save; Google Benchmark, several repetitions), with BM_OpenFullImage and
            BM_Save
  floor     bench/durable_floor each, batch and range over the COUNT files: read each file,
            write the same bytes to a temporary file, make it durable (one fdatasync per file, one
            syncfs for all, or apply's way: writeback started for 32 files, then fdatasync each),
            rename it over the file: the least a durable rewrite can cost

Checks that apply exits with 0 having written every file, and that the set loop leaves each of its
files with the same bytes as apply. Also times one set process with the whole argument list
against one with a single argument (ONE_REPEAT times each), to show what of a set is its start.
Prints medians (wall, and the CPU time of the processes), the ratios, and the goals.

    python3 bench/bench_eep_apply.py build-perf [COUNT] [SET_COUNT] [REPEAT]
"""
import json
import os
import re
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bench_eep_check import realtime_priority, write_clean_images  # noqa: E402

ONE_REPEAT = 11
EDITOR_REPEAT = 5  # repetitions of the editor's benchmarks per round

# The display slots wanted, 1 to 7. Wassertemperatur and Oeltemperatur are left out: an image
# with "Mod 2" whose slots 1 and 2 hold other values than the two that Mod 2 puts there (the
# generator makes such images, the editor never writes them) opens with both gone from the choice
# list, so that neither set nor apply can give them to a slot; the benchmark wants every file
# written.
SLOTS = ["Ladedruck", "Geschwindigkeit", "Batterie", "Deaktiviert", "Ladelufttemperatur", "Abgastemperatur",
         "Deaktiviert"]
START = "Mod 1"
TEMPERATURE = "105°C"


def timed(command, stdout=subprocess.DEVNULL):
    """Wall and CPU seconds of one process, its exit status and its standard output."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    proc = subprocess.run(command, stdout=stdout, stderr=subprocess.PIPE, text=True)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime + after.ru_stime) - (before.ru_utime + before.ru_stime)
    return wall, cpu, proc


def must(command, proc):
    if proc.returncode != 0:
        raise SystemExit(f"{' '.join(command[:4])} ...: exit status {proc.returncode}\n{proc.stderr}")


def settings_text(shown):
    """show's text of an image with the wanted changes."""
    text = re.sub(r"(?m)^  Startverhalten: .*$", "  Startverhalten: " + START, shown)
    for k, value in enumerate(SLOTS, start=1):
        text = re.sub(rf"(?m)^  Anzeigeplatz {k}: .*$", f"  Anzeigeplatz {k}: {value}", text)
    text = re.sub(r"(?m)^  Temperatur: .*$", "  Temperatur: " + TEMPERATURE, text)
    return re.sub(r"(?m)^  Rohwert: .*\n", "", text)


def set_arguments(text):
    """NAME=VALUE arguments for set that reach the state of the SETTINGS text from any image."""
    wanted = {}
    for line in text.splitlines():
        m = re.match(r"^  (.+?): (.*)$", line)
        if m:
            wanted[m.group(1)] = m.group(2)
    page1_switches = ["CAN Dongle", "Multifunktionslenkrad", "Wassertemperatur runden", "Oeltemperatur runden",
                      "Ladedruck runden", "Ladelufttemperatur runden", "Abgastemperatur runden", "Warneinstellungen",
                      "Begrüssung"]
    args = [f"{name}=ON" for name in ("CAN Dongle", "Multifunktionslenkrad", "Begrüssung", "Warneinstellungen",
                                       "Öltemperatur Warnung")]
    slots = [f"Anzeigeplatz {k}" for k in range(1, 8)]
    if wanted["Startverhalten"] != "Mod 2":  # slots 1 and 2 take values only outside Mod 2
        args.append("Startverhalten=" + wanted["Startverhalten"])
    args += [f"{slot}=Deaktiviert" for slot in slots]
    if wanted["Startverhalten"] == "Mod 2":
        args.append("Startverhalten=Mod 2")
        slots = slots[2:]
    args += [f"{slot}={wanted[slot]}" for slot in slots]
    for name in ("Multifunktionslenkrad Stufe", "Begrüssung Stufe"):
        args.append(f"{name}={wanted[name]}")
    for name in ("Zeile 1", "Zeile 2"):
        args.append(f"{name}={wanted[name][1:-1]}")  # show quotes a greeting line
    args += [f"{name}={value}" for name, value in wanted.items() if name.startswith("CAN ID ")]
    args.append("Temperatur=" + wanted["Temperatur"])
    args.append("Öltemperatur Warnung=" + wanted["Öltemperatur Warnung"])
    args += [f"{name}={wanted[name]}" for name in page1_switches]
    return args


def editor_figures(bench_editor):
    """Per-repetition (wall, CPU) seconds of the editor's open + Save, open and Save."""
    with tempfile.NamedTemporaryFile(suffix=".json") as report:
        command = [bench_editor, "--benchmark_filter=^BM_(OpenSave|OpenFullImage|Save)$",
                   f"--benchmark_repetitions={EDITOR_REPEAT}", "--benchmark_out_format=json",
                   "--benchmark_out=" + report.name]
        proc = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        must(command, proc)
        benchmarks = json.load(open(report.name))["benchmarks"]
    out = {}
    for b in benchmarks:
        if b.get("run_type") != "iteration" or b.get("error_occurred"):
            continue
        scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3}[b["time_unit"]]
        out.setdefault(b["run_name"], []).append((b["real_time"] * scale, b["cpu_time"] * scale))
    return out


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build-perf")
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
    set_count = int(sys.argv[3]) if len(sys.argv) > 3 else 100
    repeat = int(sys.argv[4]) if len(sys.argv) > 4 else 3
    tool = os.path.join(build, "src", "tools", "quillbrook_eep", "quillbrook-eep")
    bench_editor = os.path.join(build, "bench", "bench_editor")
    floor = os.path.join(build, "bench", "durable_floor")
    for path in (tool, bench_editor, floor):
        if not os.access(path, os.X_OK):
            raise SystemExit(f"{path} is missing: build everything first")
    priority = realtime_priority()
    load_before = os.getloadavg()

    with tempfile.TemporaryDirectory(prefix="eep-apply-bench-") as folder:
        originals = os.path.join(folder, "originals")
        work = os.path.join(folder, "work")
        os.mkdir(originals)
        os.mkdir(work)
        names = ["img%04d.eep" % i for i in range(count)]
        write_clean_images(originals, names)
        files = [os.path.join(work, name) for name in names]

        def fresh(which=names):
            for name in which:
                shutil.copyfile(os.path.join(originals, name), os.path.join(work, name))

        shown = subprocess.run([tool, "show", os.path.join(originals, names[0])], stdout=subprocess.PIPE,
                               text=True, check=True).stdout
        settings = os.path.join(folder, "settings.txt")
        with open(settings, "w") as f:
            f.write(settings_text(shown))
        set_args = set_arguments(settings_text(shown))

        def run_apply(jobs=1):
            fresh()
            command = [tool, "apply", "-j", str(jobs), settings, *files]
            wall, cpu, proc = timed(command, stdout=subprocess.PIPE)
            must(command, proc)
            written = sum(1 for line in proc.stdout.splitlines() if re.search(r": written \(\d+ changes?\)$", line))
            if written != count:
                raise SystemExit(f"apply wrote {written} of {count} files")
            return wall, cpu

        def run_set_loop():
            fresh(names[:set_count])
            wall = cpu = 0.0
            for f in files[:set_count]:
                command = [tool, "set", f, *set_args]
                w, c, proc = timed(command)
                must(command, proc)
                wall, cpu = wall + w, cpu + c
            return wall, cpu

        def run_apply_one():
            walls, cpus = [], []
            for _ in range(ONE_REPEAT):
                fresh(names[:1])
                command = [tool, "apply", "-j", "1", settings, files[0]]
                w, c, proc = timed(command)
                must(command, proc)
                walls.append(w)
                cpus.append(c)
            return statistics.median(walls), statistics.median(cpus)

        def run_floor(mode):
            fresh()
            command = [floor, mode, *files]
            proc = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
            must(command, proc)
            m = re.search(r"wall ([0-9.]+) s, cpu ([0-9.]+) s,", proc.stdout)
            return float(m.group(1)), float(m.group(2))

        # Warm-up (page cache, font cache), and the check that both ways reach the same bytes.
        run_apply()
        by_apply = {f: open(f, "rb").read() for f in files[:set_count]}
        run_set_loop()
        differ = [f for f in files[:set_count] if open(f, "rb").read() != by_apply[f]]
        if differ:
            raise SystemExit(f"set and apply differ on {len(differ)} files, e.g. {differ[0]}")
        run_apply_one()

        measures = {"apply": run_apply, "apply -j2": lambda: run_apply(2), "apply1": run_apply_one,
                    "set loop": run_set_loop, "editor": lambda: editor_figures(bench_editor),
                    "floor each": lambda: run_floor("each"), "floor batch": lambda: run_floor("batch"),
                    "floor range": lambda: run_floor("range")}
        results = {name: [] for name in measures}
        order = list(measures)
        for i in range(repeat):
            shift = i % len(order)
            for name in order[shift:] + order[:shift]:
                results[name].append(measures[name]())

        # What of a set is its start: the whole argument list against a single change.
        full_set, one_set = [], []
        for i in range(ONE_REPEAT):
            fresh(names[:1])
            full_set.append(timed([tool, "set", files[0], *set_args])[:2])
            one_set.append(timed([tool, "set", files[0], "Oeltemperatur runden=" + ("ON" if i % 2 else "OFF")])[:2])
    load_after = os.getloadavg()

    med = lambda values, k: statistics.median(v[k] for v in values)
    apply_wall, apply_cpu = med(results["apply"], 0), med(results["apply"], 1)
    apply2_wall, apply2_cpu = med(results["apply -j2"], 0), med(results["apply -j2"], 1)
    one_wall, one_cpu = med(results["apply1"], 0), med(results["apply1"], 1)
    scale = count / set_count
    loop_wall, loop_cpu = med(results["set loop"], 0) * scale, med(results["set loop"], 1) * scale
    editor = {}
    for round_figures in results["editor"]:
        for name, values in round_figures.items():
            editor.setdefault(name, []).extend(values)
    open_save_wall, open_save_cpu = med(editor["BM_OpenSave"], 0), med(editor["BM_OpenSave"], 1)
    each_wall, each_cpu = med(results["floor each"], 0), med(results["floor each"], 1)
    batch_wall, batch_cpu = med(results["floor batch"], 0), med(results["floor batch"], 1)
    range_wall, range_cpu = med(results["floor range"], 0), med(results["floor range"], 1)
    marginal_wall = (apply_wall - one_wall) / (count - 1)
    marginal_cpu = (apply_cpu - one_cpu) / (count - 1)

    print(f"{count} images, {len(set_args)} arguments per set, {repeat} rounds (rotating order), "
          f"priority {priority}; load average {load_before[0]:.2f} before, {load_after[0]:.2f} after")
    print(f"every file written by apply; the set loop leaves its {set_count} files with the same bytes as apply")
    print()
    print("| figure | wall | CPU | wall per image | CPU per image |")
    print("|---|---|---|---|---|")
    ms = lambda s: f"{s * 1000:.0f} ms" if s >= 1 else f"{s * 1000:.1f} ms"
    per = lambda s: f"{s * 1000:.2f} ms"
    print(f"| `apply -j 1 SETTINGS FILE...`, one worker, {count} files | {ms(apply_wall)} | {ms(apply_cpu)} | "
          f"{per(apply_wall / count)} | {per(apply_cpu / count)} |")
    print(f"| `apply -j 2 SETTINGS FILE...`, two workers, {count} files | {ms(apply2_wall)} | {ms(apply2_cpu)} | "
          f"{per(apply2_wall / count)} | {per(apply2_cpu / count)} |")
    print(f"| `apply -j 1 SETTINGS FILE`, one process, one file | {ms(one_wall)} | {ms(one_cpu)} | | |")
    print(f"| apply, each file beyond the first ((all - one) / {count - 1}) | | | {per(marginal_wall)} | "
          f"{per(marginal_cpu)} |")
    print(f"| loop of `set FILE NAME=VALUE...`, {set_count} files measured, scaled to {count} | {ms(loop_wall)} | "
          f"{ms(loop_cpu)} | {per(loop_wall / count)} | {per(loop_cpu / count)} |")
    for name in ("BM_OpenSave", "BM_OpenFullImage", "BM_Save"):
        print(f"| editor `{name}` (bench_editor, {len(editor[name])} repetitions) | | | {per(med(editor[name], 0))} | "
              f"{per(med(editor[name], 1))} |")
    print(f"| durable floor, one sync per file (`durable_floor each`), {count} files | {ms(each_wall)} | "
          f"{ms(each_cpu)} | {per(each_wall / count)} | {per(each_cpu / count)} |")
    print(f"| durable floor, one sync per batch (`durable_floor batch`), {count} files | {ms(batch_wall)} | "
          f"{ms(batch_cpu)} | {per(batch_wall / count)} | {per(batch_cpu / count)} |")
    print(f"| durable floor, apply's sync per 32 files (`durable_floor range`), {count} files | {ms(range_wall)} | "
          f"{ms(range_cpu)} | {per(range_wall / count)} | {per(range_cpu / count)} |")
    print(f"| one `set` process, all {len(set_args)} arguments | {ms(med(full_set, 0))} | {ms(med(full_set, 1))} | | |")
    print(f"| one `set` process, one argument | {ms(med(one_set, 0))} | {ms(med(one_set, 1))} | | |")
    print()
    print(f"set loop / apply: one worker: wall {loop_wall / apply_wall:.1f}, CPU {loop_cpu / apply_cpu:.1f}; "
          f"two workers: wall {loop_wall / apply2_wall:.1f}, CPU {loop_cpu / apply2_cpu:.1f} (goal: at least 25)")
    print(f"apply per image / editor open + Save: wall {apply_wall / count / open_save_wall:.2f}, "
          f"CPU {apply_cpu / count / open_save_cpu:.2f}; each file beyond the first: wall "
          f"{marginal_wall / open_save_wall:.2f}, CPU {marginal_cpu / open_save_cpu:.2f} (goal: at most 2)")
    print(f"apply per image / durable floor, one sync per batch: one worker: wall {apply_wall / batch_wall:.1f}, "
          f"two workers: wall {apply2_wall / batch_wall:.1f} (goal: at most 4); one sync per file: one worker: wall "
          f"{apply_wall / each_wall:.2f}, two workers: wall {apply2_wall / each_wall:.2f}; apply's sync per 32 files: "
          f"one worker: wall {apply_wall / range_wall:.1f}, two workers: wall {apply2_wall / range_wall:.1f} "
          f"(goal: two workers at most 2)")
    print(f"two workers against one: wall {apply_wall / apply2_wall:.2f} times as fast (goal: at least 1.7 on two cores)")


if __name__ == "__main__":
    main()
