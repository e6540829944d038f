#!/usr/bin/env python3
"""Summary of a CTest run (its JUnit report): the test programs that passed, were skipped or
failed, and every test case skipped inside a program, each with its reason.

Usage: summarize-tests.py REPORT.xml

The last line reads "wine: N passed, N failed, N skipped" (test programs); the exit status is 1
when any program failed or none ran.
"""
import re
import sys
import xml.etree.ElementTree as ET

QT_SKIP = re.compile(r"^SKIP\s*:\s*(\S+?)\((.*)\)\s(.*)$")
GTEST_RUN = re.compile(r"^\[ RUN      \] (\S+)")
GTEST_SKIPPED = re.compile(r"^\[  SKIPPED \] (\S+) \(")
PROGRAM_SKIP = re.compile(r"skipped on Windows: (.*)")


def skipped_cases(output):
    """(case, reason) of every case that a program skipped, Qt Test's data rows grouped."""
    found = {}
    lines = output.splitlines()
    current, message = None, []
    for i, line in enumerate(lines):
        m = QT_SKIP.match(line)
        if m:
            key = (m.group(1), m.group(3).strip())
            found.setdefault(key, []).append(m.group(2))
            continue
        m = GTEST_RUN.match(line)
        if m:
            current, message = m.group(1), []
            continue
        if current and line.endswith(": Skipped"):
            message = []
            for follow in lines[i + 1:]:
                if follow.startswith("["):
                    break
                message.append(follow.strip())
            continue
        m = GTEST_SKIPPED.match(line)
        if m:
            found.setdefault((m.group(1), " ".join(message).strip()), []).append("")
    result = []
    for (case, reason), rows in found.items():
        rows = [r for r in rows if r]
        label = f"{case} ({len(rows)} rows)" if len(rows) > 1 else (f"{case}({rows[0]})" if rows else case)
        result.append((label, reason or "no reason given"))
    return result


def outcome(case):
    """"passed", "failed" or "skipped": how one test program of a CTest JUnit report ended."""
    status = case.get("status")
    if case.find("failure") is not None or status == "fail":
        return "failed"
    if case.find("skipped") is not None or status in ("notrun", "disabled"):
        return "skipped"
    return "passed"


def main():
    root = ET.parse(sys.argv[1]).getroot()
    passed, failed, skipped = [], [], []
    case_skips = []
    for case in root.iter("testcase"):
        name = case.get("name")
        out = "".join(node.text or "" for node in case.iter("system-out"))
        ended = outcome(case)
        if ended == "failed":
            failed.append(name)
        elif ended == "skipped":
            m = PROGRAM_SKIP.search(out)
            skipped.append((name, m.group(1).strip() if m else "not run"))
        else:
            passed.append(name)
            case_skips += [(name, label, reason) for label, reason in skipped_cases(out)]
    for name, reason in skipped:
        print(f"  skipped {name}: {reason}")
    for name, label, reason in case_skips:
        print(f"  skipped in {name}: {label}: {reason}")
    for name in failed:
        print(f"  FAILED {name}")
    print(f"wine: {len(passed)} passed, {len(failed)} failed, {len(skipped)} skipped")
    return 1 if failed or not passed else 0


if __name__ == "__main__":
    sys.exit(main())
