#!/usr/bin/env python3
"""The summary at the end of the test command: every stage with its time, its outcome and, for
the stages that run tests, the test programs passed, failed and skipped (from the stage's CTest
JUnit report, read as scripts/windows/summarize-tests.py reads the Windows one).

Usage: test-summary.py STAGES TOTAL_SECONDS

STAGES holds one line per stage, its fields separated by tabs: name, seconds (empty when the
stage did not run), outcome ("passed", "failed" or why it did not run), JUnit report (may be
empty or missing).
"""
import importlib.util
import os
import sys
import xml.etree.ElementTree as ET

here = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location("summarize_tests", os.path.join(here, "windows", "summarize-tests.py"))
summarize_tests = importlib.util.module_from_spec(spec)
spec.loader.exec_module(summarize_tests)


def clock(seconds):
    seconds = int(seconds)
    h, rest = divmod(seconds, 3600)
    return f"{h}:{rest // 60:02d}:{rest % 60:02d}" if h else f"{rest // 60}:{rest % 60:02d}"


def counts(report):
    """(passed, failed, skipped) test programs of a JUnit report, or None without one."""
    if not report or not os.path.exists(report):
        return None
    try:
        cases = list(ET.parse(report).getroot().iter("testcase"))
    except ET.ParseError:
        return None
    ended = [summarize_tests.outcome(case) for case in cases]
    return tuple(ended.count(o) for o in ("passed", "failed", "skipped"))


def main():
    stages_file, total = sys.argv[1], float(sys.argv[2])
    rows = []
    for line in open(stages_file, encoding="utf-8"):
        name, seconds, result, report = (line.rstrip("\n").split("\t") + [""] * 4)[:4]
        rows.append((name, seconds, result, counts(report)))
    failed = [name for name, _, result, _ in rows if result == "failed"]
    verdict = f"FAILED: {', '.join(failed)}" if failed else "every stage that ran passed"
    print(f"\n== test.sh summary: {verdict}; {clock(total)} in all")
    width = max(len(name) for name, *_ in rows)
    print(f"  {'stage':<{width}}  {'time':>7}  {'outcome':<8}  tests passed / failed / skipped")
    for name, seconds, result, tally in rows:
        shown_time = clock(float(seconds)) if seconds else "-"
        tests = " / ".join(map(str, tally)) if tally else ""
        if result in ("passed", "failed"):
            print(f"  {name:<{width}}  {shown_time:>7}  {result:<8}  {tests}".rstrip())
        else:
            print(f"  {name:<{width}}  {shown_time:>7}  not run: {result}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
