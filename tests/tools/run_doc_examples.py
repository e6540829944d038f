#!/usr/bin/env python3
"""Runs every example of quillbrook-eep's documentation as it is written.

Usage: run_doc_examples.py TOOL SOURCE_DIR

TOOL is the built quillbrook-eep; its folder comes first on PATH, so that the examples find it by
its name. SOURCE_DIR is the repository: its README.md, docs/quillbrook-eep.1 and examples/.

The examples come from three places:
  - the EXAMPLES of `quillbrook-eep --help`: one block, run line by line in one folder, as a user
    would type them one after another;
  - the manual page's EXAMPLES: its .nf blocks the same way; the commands of the blocks without
    output must be those of the help, and a block of "$ COMMAND" lines followed by their output
    is run like a README block;
  - README.md: every code block of "$ COMMAND" lines, each in a folder of its own, and every
    inline `quillbrook-eep ...` of the text. A code block that calls quillbrook-eep without "$ ",
    and any code block of the section "Command-line tool" that is not such a block, is a failure:
    an example that this test cannot run must not go unnoticed.

Each block runs with /bin/sh in a fresh folder that holds a copy of the repository's examples/,
so that "examples/..." names resolve and what the examples write stays there. A command passes
when its exit status is one that the help's EXIT STATUS gives for the last quillbrook-eep command
of its line and:
  - where the documentation shows its output, the standard output and error together are exactly
    the lines shown (a line "..." stands for one or more lines left out);
  - where it shows none, the exit status is not 2 (a wrong command line or a file that cannot be
    read is no example) and nothing is written on the standard error output.
Last, the repository's examples/ must be as it was before.
"""
import difflib
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
from dataclasses import dataclass, field

TIMEOUT = 120


@dataclass
class Command:
    where: str  # "README.md:273"
    text: str  # as written, a continued line with its backslash and line break
    shown: list | None = None  # the output shown after it, or None where the text shows none


@dataclass
class Block:
    where: str
    commands: list = field(default_factory=list)
    lines: list = field(default_factory=list)  # as written, for the blocks that show no output


class Failure(Exception):
    pass


# --- Reading the examples --------------------------------------------------------------------------


def session(where_of, lines):
    """The commands of "$ COMMAND" lines and the output lines after each."""
    commands = []
    i = 0
    while i < len(lines):
        line = lines[i]
        if not line.startswith("$ "):
            if not commands:
                raise Failure(f"{where_of(i)}: output before the first \"$ \" line")
            commands[-1].shown.append(line)
            i += 1
            continue
        start = i
        text = line[2:]
        while text.endswith("\\") and i + 1 < len(lines):
            i += 1
            text += "\n" + lines[i]
        commands.append(Command(where_of(start), text, []))
        i += 1
    return commands


def command_lines(where_of, lines):
    """Lines that are all commands or comments; a line ending in a backslash goes on in the next."""
    commands = []
    i = 0
    while i < len(lines):
        if not lines[i].strip() or lines[i].startswith("#"):
            i += 1
            continue
        start = i
        text = lines[i]
        while text.endswith("\\") and i + 1 < len(lines):
            i += 1
            text += "\n" + lines[i]
        commands.append(Command(where_of(start), text))
        i += 1
    return commands


def help_text(tool):
    run = subprocess.run([tool, "--help"], capture_output=True, text=True, timeout=TIMEOUT)
    if run.returncode != 0:
        raise Failure(f"quillbrook-eep --help: exit status {run.returncode}: {run.stderr}")
    return run.stdout


def help_section(text, title):
    """The lines of one section of the help, without their first four blanks."""
    lines = text.split("\n")
    if title not in lines:
        raise Failure(f"quillbrook-eep --help has no {title} section")
    out = []
    for line in lines[lines.index(title) + 1:]:
        if line and not line.startswith(" "):
            break
        out.append(line[4:])
    while out and not out[-1]:
        out.pop()
    return out


def help_block(text):
    lines = help_section(text, "EXAMPLES")
    return Block("quillbrook-eep --help", command_lines(lambda i: f"--help EXAMPLES, line {i + 1}", lines), lines)


def exit_statuses(text):
    """Command name -> the exit statuses that the help's EXIT STATUS gives for it: the lines of
    each command ("show   0 done; 3 ..."), after the table that every command follows."""
    entries = {}
    name = None
    for line in help_section(text, "EXIT STATUS"):
        if line and not line.startswith(" "):
            entry = re.match(r"([a-z]+) +(\d.*)", line)
            name = entry.group(1) if entry else None
            if not entry:
                continue
            line = entry.group(2)
            entries[name] = ""
        if name:
            entries[name] += " " + line.strip()
    return {name: {int(n) for n in re.findall(r"(?:^|;)\s*(\d+) ", entry.strip())} for name, entry in entries.items()}


ROFF_ESCAPES = {"-": "-", "e": "\\", "&": "", "(:a": "ä", "(:o": "ö", "(:u": "ü", "(:A": "Ä", "(:O": "Ö",
                "(:U": "Ü", "(ss": "ß", "(de": "°", "(14": "¼", "(dq": '"'}


def deroff(line, where):
    def replace(match):
        if match.group(1) not in ROFF_ESCAPES:
            raise Failure(f"{where}: the escape \\{match.group(1)} is not known to this test")
        return ROFF_ESCAPES[match.group(1)]

    return re.sub(r"\\(\(..|.)", replace, line)


def manual_blocks(path):
    lines = open(path, encoding="utf-8").read().split("\n")
    try:
        start = lines.index(".SH EXAMPLES") + 1
    except ValueError:
        raise Failure(f"{path} has no EXAMPLES section")
    blocks = []
    i = start
    while i < len(lines) and not lines[i].startswith(".SH "):
        if lines[i] != ".nf":
            i += 1
            continue
        first = i + 1
        body = []
        i += 1
        while lines[i] != ".fi":
            where = f"quillbrook-eep.1:{i + 1}"
            if lines[i].startswith("."):
                raise Failure(f"{where}: a request inside an example block")
            body.append(deroff(lines[i], where))
            i += 1
        where_of = lambda k, first=first: f"quillbrook-eep.1:{first + k + 1}"
        if any(line.startswith("$ ") for line in body):
            blocks.append(Block(where_of(0), session(where_of, body)))
        else:
            blocks.append(Block(where_of(0), command_lines(where_of, body), body))
        i += 1
    return blocks


CALLS_TOOL = re.compile(r"(^|[\s;&|(`])quillbrook-eep\s")


def readme_blocks(path):
    """The README's code blocks that are examples, and its inline `quillbrook-eep ...` commands."""
    lines = open(path, encoding="utf-8").read().split("\n")
    blocks = []
    section = ""
    tool_section_seen = False
    i = 0
    while i < len(lines):
        line = lines[i]
        if line.startswith("## "):
            section = line[3:].strip()
            tool_section_seen |= section == "Command-line tool"
        code = None
        if line.startswith("```"):
            first = i + 1
            i += 1
            code = []
            while i < len(lines) and not lines[i].startswith("```"):
                code.append(lines[i])
                i += 1
        elif line.startswith("    ") and line.strip() and (i == 0 or not lines[i - 1].strip()):
            indent = len(line) - len(line.lstrip(" "))
            first = i
            code = []
            while i < len(lines):
                if lines[i].strip() and not lines[i].startswith(" " * indent):
                    break
                if not lines[i].strip():  # a blank line inside the block, or its end
                    rest = next((l for l in lines[i + 1:] if l.strip()), "")
                    if not rest.startswith(" " * indent):
                        break
                code.append(lines[i][indent:])
                i += 1
            i -= 1
        else:
            for match in re.finditer(r"`(quillbrook-eep [^`]+)`", line):
                blocks.append(Block(f"README.md:{i + 1}", [Command(f"README.md:{i + 1}", match.group(1))]))
        i += 1
        if code is None:
            continue
        where = f"README.md:{first + 1}"
        if code and code[0].startswith("$ "):
            blocks.append(Block(where, session(lambda k, first=first: f"README.md:{first + k + 1}", code)))
        elif any(CALLS_TOOL.search(l) for l in code):
            raise Failure(f"{where}: a block that calls quillbrook-eep without \"$ \" before each command")
        elif section == "Command-line tool":
            raise Failure(f"{where}: a block of the section \"Command-line tool\" that is no \"$ COMMAND\" example")
    if not tool_section_seen:
        raise Failure("README.md has no section \"Command-line tool\"")
    return blocks


# --- Running them --------------------------------------------------------------------------------

TOOL_COMMAND = re.compile(r"quillbrook-eep(?:\s+-\S+)*(?:\s+([a-z]+))?")


def allowed_statuses(text, statuses):
    """The exit statuses that the help gives for the last quillbrook-eep command of the line."""
    calls = list(TOOL_COMMAND.finditer(text))
    if not calls:
        return {0}
    name = calls[-1].group(1) or "help"  # "quillbrook-eep --help", "--version"
    if name not in statuses:
        raise Failure(f"  the help's EXIT STATUS says nothing of {name}")
    return statuses[name]


def shown_pattern(shown):
    parts = []
    for line in shown:
        parts.append(r"(?:[^\n]*\n)+" if line.strip() == "..." else re.escape(line) + r"\n")
    return "".join(parts)


def run_block(block, examples, env, statuses, results):
    scratch = tempfile.mkdtemp(prefix="qb-examples-")
    try:
        shutil.copytree(examples, os.path.join(scratch, "examples"))
        for command in block.commands:
            try:
                run_command(command, scratch, env, statuses)
                print(f"PASS {command.where}: {command.text}")
                results["passed"] += 1
            except Failure as failure:
                print(f"FAIL {command.where}: {command.text}\n{failure}")
                results["failed"] += 1
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def run_command(command, scratch, env, statuses):
    allowed = allowed_statuses(command.text, statuses)
    shows_output = command.shown is not None
    try:
        run = subprocess.run(["/bin/sh", "-c", command.text], cwd=scratch, env=env, stdin=subprocess.DEVNULL,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT if shows_output else subprocess.PIPE,
                             timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        raise Failure(f"  still running after {TIMEOUT} s")
    out = run.stdout.decode("utf-8", errors="replace")
    err = run.stderr.decode("utf-8", errors="replace") if run.stderr is not None else ""
    if not shows_output:
        allowed = allowed - {2}
    problems = []
    if run.returncode not in allowed:
        problems.append(f"  exit status {run.returncode}, the documentation allows {sorted(allowed)}")
    if shows_output and not re.fullmatch(shown_pattern(command.shown), out):
        expected = [l + "\n" for l in command.shown]
        actual = out.splitlines(keepends=True)
        problems.append("  the output differs from what is shown (- shown, + printed):\n" +
                        "".join("    " + l if l.endswith("\n") else "    " + l + "\n"
                                for l in difflib.unified_diff(expected, actual, n=2)))
    if not shows_output and err:
        problems.append("  standard error output:\n" + "".join("    " + l + "\n" for l in err.splitlines()))
    if problems:
        if not shows_output and out and run.returncode not in allowed:
            problems.append("  standard output:\n" + "".join("    " + l + "\n" for l in out.splitlines()[:20]))
        raise Failure("\n".join(problems))


def digest(folder):
    h = hashlib.sha256()
    for root, dirs, files in sorted(os.walk(folder)):
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(root, name)
            h.update(os.path.relpath(path, folder).encode() + b"\0" + open(path, "rb").read() + b"\0")
    return h.hexdigest()


def main():
    if len(sys.argv) != 3:
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    tool, source = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    examples = os.path.join(source, "examples")
    env = dict(os.environ, PATH=os.path.dirname(tool) + os.pathsep + os.environ.get("PATH", ""))
    before = digest(examples)
    results = {"passed": 0, "failed": 0}
    try:
        text = help_text(tool)
        statuses = exit_statuses(text)
        help = help_block(text)
        manual = manual_blocks(os.path.join(source, "docs", "quillbrook-eep.1"))
        readme = readme_blocks(os.path.join(source, "README.md"))
    except Failure as failure:
        print(f"FAIL {failure}")
        print("0 passed, 1 failed")
        return 1

    # The manual page's examples are the help's.
    listed = [line for block in manual for line in block.lines]
    helped = help.lines
    if listed != helped:
        print("FAIL the manual page's examples are not the help's (- help, + manual page):")
        print("".join("    " + l + "\n" for l in difflib.unified_diff(helped, listed, lineterm="")))
        results["failed"] += 1
    for source_name, blocks in (("help", [help]), ("manual page", manual), ("README.md", readme)):
        if not any(b.commands for b in blocks):
            print(f"FAIL no examples found in the {source_name}")
            results["failed"] += 1

    for block in [help] + manual + readme:
        run_block(block, examples, env, statuses, results)
    if digest(examples) != before:
        print(f"FAIL the examples changed the repository's {examples}")
        results["failed"] += 1
    print(f"{results['passed']} passed, {results['failed']} failed")
    return 1 if results["failed"] else 0


if __name__ == "__main__":
    sys.exit(main())
