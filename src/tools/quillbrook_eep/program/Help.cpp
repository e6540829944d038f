// The text of quillbrook-eep --help. docs/quillbrook-eep.1 is the same text as a manual page.
#include "tools/quillbrook_eep/program/Report.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace qb::eep {

// Returns the whole help text, which is also the data that CommandSynopsis() and CommandHelpText()
// cut their parts from. Its layout is therefore a contract: a section title starts in the first
// column, an entry has exactly four spaces before it, and whatever belongs to the entry is
// indented deeper. A title moved in by one space would be read as a line of the section before it,
// and a detail line moved out to four spaces would end its entry.
std::string HelpText() {
    // The delimiter HELP is needed because the text itself holds a parenthesis followed by a
    // double quote, as in "(made by the editor)", which would end a plain raw string. Backslashes
    // stand for themselves, so \xNN is printed as written. The text begins right after the opening
    // parenthesis: a line break there would put an empty line before NAME.
    return R"HELP(NAME
    quillbrook-eep - show, check, compare and change Quillbrook 4 settings images

SYNOPSIS
    quillbrook-eep show [--json] FILE...
    quillbrook-eep check [-q] [--all] [--json] FILE...
    quillbrook-eep diff [--json] FILE1 FILE2
    quillbrook-eep set [--dry-run] [--json] [-o OUT] FILE NAME=VALUE...
    quillbrook-eep apply [--dry-run] [--exit-code] [-q] [--json] [-j N] SETTINGS FILE...
    quillbrook-eep names [--json]
    quillbrook-eep help [COMMAND] | COMMAND --help | --help | --version

DESCRIPTION
    A Quillbrook 4 settings image (.eep) is an Intel HEX text file whose first four lines are
    the device's settings records 0 to 3. quillbrook-eep reads an image the way the Quillbrook 4
    editor does; show, check and diff never write it, and set changes it with the editor itself.
    Settings are named in the editor's own words, grouped by the editor's pages: "Page 1",
    "Begrüssungsanzeige", "CAN Dongle", "Warneinstellungen".
    A file name means the file that the system opens for it, as for every other program: a
    relative name starts in the current folder, and "link/../x.eep" goes through the link
    first; a name that is not UTF-8 opens its file as well. Nothing the program prints
    commands the terminal, and all of it is valid UTF-8: bytes of a file that are control
    characters are shown as \xNN, a backslash as \\, and a value that would otherwise read
    back as another one (one that starts with a double quote, for example) is shown in double
    quotes, as "\"" (unknown); the editor's own messages that quote a file's bytes show them in
    the editor's code page (Windows-1252) with control characters as \xNN; and the bytes of a
    file name that are not UTF-8 or are control characters, newline and tab among them, are
    shown as \xNN too (a C1 control, U+0080 to U+009F, as its two bytes \xC2\xNN), and a
    backslash in a name as \\, so that two different names never look alike. A message that
    quotes the command line (a value, a setting's name, NAME=VALUE, a command, an option) or
    JSON SETTINGS keeps to its one line alike: control characters, newline among them, as
    \xNN, a backslash as \\, and a byte that is not UTF-8 as \xNN. A name as shown
    gives back its bytes: \\ is a backslash, \xNN the byte NN, and every other character its
    UTF-8 bytes (JSON writes names in the same form, as JSON strings). On Windows, where a
    backslash separates folders and no name holds a control character, a name keeps its
    backslashes.
    An argument that begins with "-" is an option of the command, or else a wrong command
    line that names it whole; -h and --help ask for help only standing alone. "--" ends the
    options of every command: name a file that begins with "-" as ./-x.eep, or put "--"
    before the files, as in "quillbrook-eep check -- *.eep".
    A wrong command line is told on the standard error output with the synopsis of the
    command used and the hint at "quillbrook-eep help COMMAND" (exit status 2).
    Every JSON document the tool prints holds "format": 1, the version of its JSON forms;
    it grows only when a key changes its meaning or goes away (new keys may come without).

COMMANDS
    show FILE...
        Prints every setting, one per line under its page: switches as ON/OFF, the levels,
        the start behaviour, the seven display slots, the greeting lines as the editor shows
        them, the sixteen CAN ids, the oil-temperature warning with its temperature and raw
        value, and the version marker. A value the editor does not act on is printed as the
        file holds it, followed by a note in parentheses, for example "02 (unknown)".
        Of a file that the editor refuses (see check), the first line is the verdict as a
        comment, "# FILE: refused: REASON", and the exit status is 3; a file without its four
        record lines shows nothing else.
        Of several files, each listing begins with a comment line that names its file,
        "# FILE" (or the verdict's "# FILE: refused: REASON"), with an empty line between
        the listings; a file that cannot be read is named on the standard error output and
        the others are shown all the same. Such a listing of several images is no SETTINGS
        for apply (exit status 2): SETTINGS is the settings of one image.
        --json  prints the same as JSON: {"format", "file", "refused", "pages": [{"title",
                "settings": [{"name", "value", "stored", "note", "line"}]}]}; "refused" is
                why the editor refuses the file, or null; "note" is null for a value the
                editor takes as it stands. Of several files, one document per file, each
                on one line (JSON Lines).

    check FILE...
        Prints for each file first its verdict:
          FILE: OK                         the editor takes the image as it is
          FILE: changed on save (N findings)
                                           the editor opens it, but ignores a value or
                                           changes something silently when it saves it
          FILE: refused: REASON            the editor does not open it: fewer than four
                                           lines, a version marker other than "0A"
                                           (probably not an image of this device), or a
                                           conversion error
        then the findings, with line numbers ("FILE:LINE: [class] text"). Of a refused image
        only the findings that refuse it are listed. The classes:
          lines           fewer than four lines: the editor refuses the image
          nul-byte        a 00 byte ends the text: the editor drops the rest of the file
          line-break      line breaks other than CR LF, or none at the end
          length          a record line that is not 43 characters long
          start-code      a record line that does not start with ":"
          hex             characters that are not hex digits
          byte-count      a byte count other than 10
          record-type     a record type other than 00
          checksum        a wrong checksum (the right one is named)
          lower-case      hex digits in lower case that the editor writes in upper case
          version         a version marker other than "0A": the editor refuses the image
          unknown-code    a code the editor does not know, so it ignores it
          rewritten-code  a code the editor reads but writes differently (slot code F)
          reserved        reserved digits that are not zero
          greeting        greeting bytes the editor cuts (after a 00) or changes (lower case)
          raw-value       a raw value that differs from the threshold table
          temperature     a warning temperature outside 80 to 125 °C
        What the editor does with an unknown value depends on what it showed before;
        check describes a freshly started editor.
        -q, --quiet  prints nothing; only the exit status tells (a file that cannot be read
                     is still named on the standard error output).
        --all        lists every finding of a refused image as well.
        --json       prints the same as one JSON document: {"format", "status", "files":
                     [{"file", "verdict" ("OK", "changed on save", "refused", "cannot
                     open"), "reason" (why refused or not opened, or null), "status",
                     "findings": [{"line" (null for the whole file), "kind", "message",
                     "refuses"}]}]}, every finding of every file.

    diff FILE1 FILE2
        Prints the settings that differ, one "name: old -> new" per line, in page order.
        An image that the editor refuses (see check) has no settings to compare: diff names
        it on the standard error output with why ("FILE: refused: REASON; nothing
        compared"), compares nothing and exits with 3.
        --json  prints the same as JSON: {"format", "files": [FILE1, FILE2], "differences":
                [{"setting", "old", "new", "old_note", "new_note"}]}; "old" and "new" are
                the values as show --json gives them ("value"), "old_note" and "new_note"
                their notes, or null.

    set FILE NAME=VALUE...
        Changes settings as the editor does: a freshly started Quillbrook 4 editor (without a
        window) opens FILE, makes the changes through its controls in the order given, and
        saves with "Datei speichern". Every byte written is the editor's own. NAME and VALUE
        are the words of show; names and the words among the values are found whatever
        their letter case, with ä, ö, ü, ß written as ae, oe, ue, ss or the other way round
        ("Öltemperatur" is Oeltemperatur), and with an umlaut composed or decomposed. A NAME
        that is none, or a VALUE that the setting never takes (a word not listed here, a level
        or temperature outside its range), is a wrong command line, told in the words apply
        uses for SETTINGS, with the closest names or values ("did you mean"):
          CAN Dongle, Multifunktionslenkrad, Warneinstellungen, Begrüssung and the five
            "... runden" switches                         ON or OFF
          Multifunktionslenkrad Stufe, Begrüssung Stufe   1 to 9
          Startverhalten                                  OFF, Mod 1 or Mod 2
          Anzeigeplatz 1 to Anzeigeplatz 7                Deaktiviert, Wassertemperatur,
            Oeltemperatur, Ladelufttemperatur, Ladedruck, Batterie, Abgastemperatur,
            Geschwindigkeit
          Zeile 1, Zeile 2     up to eight characters: A-Z, 0-9, blank, * + - . : = and ¼;
                               small letters become capitals, as in the editor
          CAN ID 261 ... CAN ID 6C5, Öltemperatur Warnung  ON or OFF
          Temperatur           80 to 125, with or without "°C"
        What a user of the editor could not do is refused and nothing is written: a
        character that the greeting line refuses, more than eight characters, a value that
        another slot shows, slot 1 or 2 while
        Startverhalten is Mod 2, and whatever lies on a hidden page or behind a hidden or
        disabled control (a CAN row while CAN Dongle is OFF, a greeting line while Begrüssung
        is OFF, the warning while Warneinstellungen is OFF, Temperatur while Öltemperatur
        Warnung is OFF, a level while its switch is OFF), unless an earlier NAME=VALUE of the
        same command turns the switch on. A message box that the editor shows is printed on
        the standard error output. A file that the editor refuses (see check) is not changed
        (exit status 3).
        set succeeds only when the file holds every value asked for: a change that undoes an
        earlier one (Startverhalten=Mod 2 puts its own values into slots 1 and 2) is refused,
        naming both; of a setting given twice, the later value counts. When the editor
        would write the bytes that FILE holds, FILE is left alone; otherwise the new FILE
        replaces the old one in one piece and keeps its permissions, owner, group, ACL,
        extended attributes and chattr flags A, d and S (a hard link to it then leads to the
        old content); where the user may not give the new file that owner or group, nothing
        is written (exit status 2, also with --dry-run), and neither where it cannot get an
        ACL or an attribute. Where another program changed, replaced or removed FILE after
        set read it, FILE is left as that program left it ("changed by another program while
        it was read; left as it is", exit status 2). set needs no display: it makes the
        editor's bytes without the editor's window.
        -o OUT, --output=OUT
                   saves with "Datei speichern unter ..." to OUT instead, FILE stays as it is
                   (an OUT that is FILE itself, also through a link, is refused).
        --dry-run  writes nothing, ever, and meets what the real run meets (a file that
                   cannot be read, an OUT that cannot be written, every refusal) with the
                   same words and exit status. It prints the settings that would change, as
                   diff does, then every line of the file that the save would change, with
                   why, in check's words: "FILE:LINE: [asked] NAME, ..." for the settings
                   asked for, check's findings for what the editor changes by itself (a
                   repaired checksum, a code it rewrites).
        --json     prints the outcome as one JSON line, in the form of apply --json: the
                   "verdict" ("written", "would be written", "unchanged", "refused",
                   "cannot open", "cannot write", "changed meanwhile", or "stopped" by a
                   signal before the file was written), the "changes" and the "refusals";
                   the messages stay on the standard error output.
        SIGINT, SIGTERM and SIGHUP (Ctrl+C, kill, a closed terminal): where they come before
        FILE is written, nothing is written; a save that has begun is finished. set then
        exits 130, 143 or 129.

    apply SETTINGS FILE...
        Brings every FILE to the wanted state that SETTINGS describes, with the editor itself
        (as set does), in one run: one editor, brought back to its just-started state before
        each file, so the result for a file never depends on the files before it.
        SETTINGS is a file, a pipe or a FIFO, or "-" for the standard input (at most 64 MiB
        from each), in the form show
        prints: its text form (page headings and "NAME: VALUE" lines, any subset of them, lines
        starting with "#" are comments) or its --json form. In a value of the text form, \\ is
        a backslash, \" a double quote and \xNN the character of byte NN in the editor's code
        page (\x41 is "A", \xC4 "Ä"); names and values are found as set finds them. What show
        prints for an image is always valid SETTINGS; the order of its lines does not matter.
        SETTINGS may be an image as well (what starts with a record line's ":"): its
        settings as show prints them, so that "apply golden.eep FILE..." makes every FILE
        hold what golden.eep holds; an image that the editor refuses gives none (exit status
        3), and neither does show's listing of such an image, whether it lists its settings
        or not (exit status 3 as well). Only show's listing of several files, each headed by
        its comment line "# FILE", is a listing of several images (exit status 2); the JSON
        form must hold "format": 1, the number. Otherwise SETTINGS must name at least one
        setting: an empty one, or one of only comments and page titles, is wrong and
        nothing is written (from the standard input it is mostly the output of a command
        before apply in a pipe that failed, as "show nosuch.eep | apply - -- *.eep"). A
        command that fails after it has printed part of SETTINGS cannot be told from one
        that prints a shorter SETTINGS: apply takes what arrived. Only the shell sees that
        failure; with "set -o pipefail" the pipe's status is the failed command's.
        Afterwards every setting that SETTINGS names holds in each FILE, and every setting it
        does not name is as the file had it, apart from what the editor itself changes on
        save. apply works out the order of the changes: it turns on what must be on to reach
        a control (CAN Dongle for a CAN row, Begrüssung for a greeting line, ...), sets the
        values behind it, then sets each switch as wanted; a switch it turned on only to
        reach a control goes back to what the file had. A setting that already holds needs
        no control. Versionskennung and Rohwert, which no control sets, hold only where the
        file already has them (Rohwert: where it is what Temperatur gives); a value that
        show prints with a note, which the editor never makes, holds only where the file
        has it and keeps it on save.
        Every refusal of a file is reported at once, each with why (a value the editor
        refuses, two slots with one value, slot 1 or 2 with Startverhalten=Mod 2, a file the
        editor refuses); a refused file is not written, the others are. For each FILE apply
        prints one of
          FILE: written (N changes)        followed by the changes, as diff words them;
                                           those that SETTINGS did not ask for are marked
                                           "(made by the editor)": a code it rewrites, a
                                           repaired checksum ("FILE:LINE: [class] ...", as
                                           check words it)
          FILE: unchanged                  it holds the wanted state already; not written
          FILE: refused                    followed by the refusals, one per line
        Every line begins with "FILE: ", the changes and refusals too ("FILE: NAME: old ->
        new"), so that grep FILE finds all of a file's lines; each file's lines are written
        (and flushed) when that file is done, before the next one is started. A FILE that
        cannot be read or written is named on the standard error output, with the system's
        reason where there is one ("No space left on device"), and the other files are done
        all the same. A file named more than once (again, or through a symbolic link or a
        bind mount: the same device and inode) is one file: it is written once, and its
        later names find it unchanged (a hard link goes on naming the old file once the
        first name is replaced, and is written as well). A written FILE replaces the old one
        in one piece and keeps its permissions, owner, group, ACL, extended attributes and
        flags, as with set (a FILE whose owner, group, ACL or attributes could not be kept
        is not written), and only where it is still the file apply read, with the bytes it
        read: one that another program changed, replaced or removed meanwhile is left as it
        is and told ("FILE: changed by another program while it was read; left as it is" on
        the standard error output, exit status 2). Its new bytes are on the disk before it
        replaces the old file, so that after a crash or a kill each FILE holds its old or its
        new bytes; apply makes many files durable at one wait for the disk, and reports a
        file as written once it holds its new bytes.
        -q, --quiet  prints only refusals and errors.
        -j, --jobs N shares the files among N workers (threads of the program, each with
                     an editor of its own) that run at once, each with a contiguous part of
                     FILE...: the same bytes as with one worker, the report in the order of
                     FILE..., the exit status the highest of theirs; all names of one file
                     go to one worker; SIGINT, SIGTERM and SIGHUP stop every worker. By
                     default one worker per core, but one per 32 files at most. Fewer work
                     where the limits of open files and memory (ulimit -n, -v) hold no
                     more, and where the system starts fewer threads (said on the standard
                     error output).
        --dry-run    writes nothing, ever, and prints the same, with "would be written" for
                     "written"; it meets what the real run meets (a file that cannot be
                     read or written, every refusal) with the same words and exit status.
        --exit-code  tells drift by the exit status alone, as "git diff --exit-code" does:
                     1 where a FILE is written (with --dry-run: would be written) and the
                     status would otherwise be 0; a refusal or an error keeps its status.
        --json       prints the report as JSON Lines: one object per FILE on a line of its
                     own, written when that file is done: {"format", "file", "verdict"
                     ("written", "would be written", "unchanged", "refused", "cannot
                     open", "cannot write", "changed meanwhile"), "changes": [{"setting",
                     "old", "new", "old_note", "new_note" (the values and notes as show
                     --json gives them), or "line", "why", "old", "new" (the line's text)
                     for a line that changes for no setting, "by" ("asked" or "editor")}],
                     "refusals": [{"setting" (null for the whole file),
                     "reason"}], "error" (why a file could not be read or written, or
                     null)}. A file that cannot be read or written has its line too (and
                     its message on the standard error output); with -q, only those and
                     refused files have one.
        SIGINT, SIGTERM and SIGHUP (Ctrl+C, kill, a closed terminal; a signal the run was
        started to ignore, as nohup's SIGHUP, stays ignored) stop apply after the file in
        progress: that file is finished (a save is never cut off half-way, and no temporary
        file is left), no further file is started, the report names exactly the files done,
        and apply exits 130 (SIGINT), 143 (SIGTERM) or 129 (SIGHUP). A run stopped so can be
        started again as it was:
        the files done are then unchanged. On Windows, Ctrl+C in a console ends the
        program at once, as it does any console program: a file is never left half-written
        (each is replaced in one piece), but the file in progress may be missing from the
        report and its temporary file may be left beside it.
        A closed output (the reader of apply's output has ended, as in "apply ... | head
        -1") stops apply in the same way, with one worker or many: every worker notices it
        before its next file, also one whose report waits for an earlier worker's, the file
        in progress is finished, no further file is started, and apply says "cannot write
        the output: Broken pipe" on the standard error output and exits 2.
        Fleets: apply works file by file and the same run twice gives the same files, so
        a fleet is shared out with any job runner (xargs -P, GNU parallel, a cluster's job
        array), each part with its own --json report; the parts' lines together are one
        report. Over many machines, an Ansible task or GNU parallel --sshlogin runs it on
        each (README, section "Fleets"; examples/fleet.yml).

    names
        Prints every NAME that show prints, by page, with the values it takes and what the
        editor needs before its control can be reached, for example
          Temperatur: 80 to 125 °C (needs Warneinstellungen=ON, Öltemperatur Warnung=ON)
        --json  prints the same as JSON: {"format", "settings": [{"page", "name", "control"
                (false for Versionskennung and Rohwert, which no control sets), "values",
                "range" ({"from", "to", "unit"} or null), "description", "needs"}]}.

    help [COMMAND]
        Prints the part of this text that is about COMMAND (as COMMAND --help does): its
        synopsis, its description, its exit status and its examples; without COMMAND, the
        whole text (as --help does).

EXIT STATUS
    Every command follows one table; what a difference or a refusal (1) is, each command
    says below.
      0    success: done, equal, holds
      1    a difference, or a refusal of a change asked for
      2    a wrong command line, a file that cannot be read or written, a wrong SETTINGS
      3    an image that the editor refuses
      129  ended by SIGHUP (set and apply)
      130  ended by SIGINT (set and apply)
      143  ended by SIGTERM (set and apply)
    A command given several files exits with the highest status among them: 3 before 2
    before 1 before 0; every file is done all the same.
    show   0 done; 3 the editor refuses the file; 2 it cannot be read, or the command line is
           wrong.
    check  0 the editor takes every file as it is; 1 it would ignore or change something on
           save in at least one; 3 it refuses at least one; 2 a file cannot be read, or the
           command line is wrong.
    diff   0 the settings are equal; 1 they differ; 3 the editor refuses either file; 2 a
           file cannot be read, or the command line is wrong.
    names  0 done; 2 the command line is wrong.
    help   0 done; 2 an unknown COMMAND.
    set    0 written (or nothing to change); 1 a setting refused, or undone by a later one;
           3 the editor refuses the file; 2 the file cannot be read, used or written, or the
           command line is wrong (an unknown NAME, or a VALUE the setting never takes, names
           the closest ones: "did you mean").
    apply  0 every FILE holds the wanted state (written or unchanged); 1 at least one FILE
           refused a setting, or with --exit-code at least one FILE written (with --dry-run:
           would be written); 3 the editor refuses a FILE, or SETTINGS is an image that it
           refuses, or show's listing of one; 2 a FILE cannot be read
           or written, or SETTINGS or the command line is wrong (an unknown name or value
           names the closest ones: "did you mean"; SETTINGS names no setting).

EXAMPLES
    # The files examples/... are those of the folder "examples" of the source repository:
    # the examples run as written from its top folder.
    quillbrook-eep show examples/typical.eep
    quillbrook-eep show --json examples/typical.eep
    quillbrook-eep check -- examples/*.eep
    quillbrook-eep check -q examples/typical.eep && echo "the editor takes it as it is"
    quillbrook-eep check --json -- examples/*.eep
    quillbrook-eep diff examples/typical.eep examples/changed-on-save.eep
    quillbrook-eep show examples/typical.eep examples/changed-on-save.eep
    quillbrook-eep names --json
    cp examples/typical.eep van.eep && quillbrook-eep set van.eep "CAN Dongle=ON" \
        "CAN ID 43A=ON" "Begrüssung=ON" "Zeile 1=Hallo"
    quillbrook-eep set --dry-run van.eep "Anzeigeplatz 4=Batterie"
    quillbrook-eep set -o warm.eep examples/typical.eep "Warneinstellungen=ON" \
        "Öltemperatur Warnung=ON" "Temperatur=95°C"
    for f in *.eep; do quillbrook-eep set -- "$f" "Oeltemperatur runden=ON"; done
    quillbrook-eep apply --dry-run --exit-code -q examples/wanted.settings van.eep || \
        echo "van.eep is not as wanted"
    quillbrook-eep apply --dry-run examples/wanted.settings van.eep warm.eep
    quillbrook-eep apply examples/wanted.settings van.eep warm.eep
    quillbrook-eep show van.eep | quillbrook-eep apply -q - -- *.eep
    quillbrook-eep apply van.eep -- *.eep
    quillbrook-eep apply --json examples/wanted.settings van.eep warm.eep > report.jsonl
)HELP";
}

namespace {

// Gives the lines without their line breaks and keeps blank ones as empty strings, since the
// callers tell blank lines from titles and entries. "a\n\nb\n" gives "a", "" and "b"; an empty
// text gives no line.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // A line break at the very end starts no further line: for "a\n" the break is at 1, start
    // becomes 2, which is the size, and the loop ends with one line.
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        // Without another line break, end is npos and the length asked for is far too large;
        // substr() cuts it at the end of the text, so a last line without a break is still taken
        // whole.
        lines.push_back(text.substr(start, end - start));
        // This must come before start is moved on: npos + 1 wraps round to 0, and the loop would
        // begin again at the first line and never end.
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

// Searching backwards from position 0 tries that one position only, so the rest of a long line is
// not scanned. A text shorter than the prefix gives false, an empty prefix gives true.
bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

// Finds the usage lines of one command by walking the whole help text, remembering the section it
// is in and taking matching lines of SYNOPSIS. For "diff" it gives "quillbrook-eep diff [--json]
// FILE1 FILE2" and a line break. A name that has no usage line gives an empty string, so a caller
// can't count on a line being there.
std::string CommandSynopsis(const std::string& command) {
    std::string synopsis;
    std::string section;
    for (const std::string& line : SplitLines(HelpText())) {
        // The name is compared together with the blank after it, or with the end of the line, so
        // that a command is not found by the first letters of a longer one: "se" does not match
        // the line of set. The four spaces of the indentation are part of the comparison and are
        // cut off when the line is added.
        if (!line.empty() && line[0] != ' ') section = line;
        else if (section == "SYNOPSIS" && (StartsWith(line, "    quillbrook-eep " + command + " ") ||
                                           line == "    quillbrook-eep " + command))
            synopsis += line.substr(4) + "\n";
    }
    return synopsis;
}

// The parts of the whole text that are about one command: its synopsis line, its block under
// COMMANDS (from "    NAME" to the next block), the table of EXIT STATUS that every command
// follows and the command's own lines there, and its examples.
std::string CommandHelpText(const std::string& command) {
    // Goes through the lines once and sorts them into four parts, which are put together at the
    // end. The order of the sections in the text matters: the command names are gathered in
    // SYNOPSIS and needed in EXIT STATUS, so SYNOPSIS has to come first. Lines of NAME and
    // DESCRIPTION match no section asked for below and are passed over.
    const std::vector<std::string> lines = SplitLines(HelpText());
    // Each part is gathered without its title, so that a part that stays empty can be left out
    // together with the title at the end.
    std::string synopsis, block, status, examples;
    std::string section;
    std::vector<std::string> commands;  // as the synopsis names them, before EXIT STATUS
    // The first three flags say that the current entry is the command's own; they are set at the
    // line that begins an entry and hold for the lines after it. commandEntries is different: it
    // turns true at the first command's line in EXIT STATUS and is not reset, since it marks the
    // end of the table that is shown for each command.
    bool inBlock = false, inStatus = false, inExample = false, commandEntries = false;
    for (const std::string& line : lines) {
        // The test for an empty line is not just a guard: line[0] of an empty string is a null
        // character, which is no blank, so without the test a blank line would count as a title
        // and end the section. In COMMANDS that would lose every block after the first blank line.
        if (!line.empty() && line[0] != ' ') {
            section = line;
            // An entry ends with its section at the latest. The title line itself is not copied,
            // because the result is given titles of its own: the block from COMMANDS, for example,
            // is printed under DESCRIPTION.
            inBlock = inStatus = inExample = false;
            continue;
        }
        // True for a line with something right after the four spaces, which is where an entry
        // begins. "    show FILE..." has its "s" at index 4; the rows of the status table, with
        // six spaces, and detail lines, with eight, have a blank there. The size test comes first,
        // so a blank line is no heading and index 4 is there to be read.
        const bool heading = line.size() > 4 && line[4] != ' ';
        // 19 is the length of "    quillbrook-eep ": four spaces, fourteen characters and a blank.
        // In "    quillbrook-eep show [--json] FILE..." the next blank is at 23, so 23 - 19 = 4
        // characters are taken, "show". Where no blank follows, the length becomes very large and
        // the name runs to the end of the line. A changed program name or indentation needs a
        // changed 19.
        if (section == "SYNOPSIS" && StartsWith(line, "    quillbrook-eep "))
            commands.push_back(line.substr(19, line.find(' ', 19) - 19));
        // The line keeps its indentation here, since it is printed under a title;
        // CommandSynopsis() cuts the four spaces off.
        if (section == "SYNOPSIS" && StartsWith(line, "    quillbrook-eep " + command + " ")) synopsis += line + "\n";
        // This is the form of a command that takes nothing after its name. A line that equals this
        // text can't also begin with it and a further blank, so no line is added twice.
        if (section == "SYNOPSIS" && line == "    quillbrook-eep " + command) synopsis += line + "\n";
        if (section == "COMMANDS") {
            // Only a heading changes the flag, so the detail lines and the blank lines inside a
            // block stay with the heading before them, and the next command's heading ends the
            // block. Both forms are needed: "    names" stands alone, while "    show FILE..."
            // goes on after the name. The blank in the second form keeps a name from matching a
            // longer one.
            if (heading) inBlock = line == "    " + command || StartsWith(line, "    " + command + " ");
            // Blank lines are kept, as they separate the paragraphs of a block; the one before the
            // next heading or title comes along too and is taken off at the end.
            if (inBlock) block += line + "\n";
        }
        if (section == "EXIT STATUS") {
            // The table comes before the first command's lines ("    show   0 done; ..."), which
            // begin with a command's name: a line of a sentence may begin with a word and a
            // number too ("    before 1 before 0; ...").
            const std::size_t word = line.find_first_not_of("abcdefghijklmnopqrstuvwxyz", 4);
            // An entry is a heading made of a known command, blanks and a digit. "    before 1
            // before 0; ..." has that form but "before" is not among the commands. The order of
            // the tests matters: heading and the comparison with npos come before line[word], and
            // the second search is compared with npos before its result is used as an index. The
            // cast is needed because isdigit() is undefined for negative values, and the text
            // holds bytes above 127.
            const bool entry = heading && word != std::string::npos && word > 4 && line[word] == ' ' &&
                               line.find_first_not_of(' ', word) != std::string::npos &&
                               std::isdigit(static_cast<unsigned char>(line[line.find_first_not_of(' ', word)])) &&
                               std::find(commands.begin(), commands.end(), line.substr(4, word - 4)) != commands.end();
            // A command with lines here but no usage line in SYNOPSIS would not be known as an
            // entry: its lines would be printed as part of the command before it. A new command
            // therefore needs its usage line as well as its block and its exit status.
            if (entry) {
                commandEntries = true;
                // Set anew at each entry, so the lines of one command end where the next one's
                // begin. One blank after the name is enough to compare: "    check  0 ..." has two
                // and "    show   0 ..." three, to line up the numbers.
                inStatus = StartsWith(line, "    " + command + " ");
            }
            // Until the first entry, the lines go into the result whatever the command is: that is
            // the common table with the sentences around it. After that only the command's own
            // entry and its deeper lines are taken. For "names" this gives the table and then "
            // names  0 done; 2 the command line is wrong." Blank lines are dropped, since the
            // parts are set apart when they are joined.
            if ((inStatus || !commandEntries) && !line.empty()) status += line + "\n";
        }
        if (section == "EXAMPLES") {
            // The command is looked for anywhere in the line, because an example may begin with
            // something else: "cp ... && quillbrook-eep set van.eep ..." belongs to set, and
            // "quillbrook-eep show van.eep | quillbrook-eep apply ..." is shown for both show and
            // apply. The remark lines that begin with "#" are headings too, but they name no
            // command in this form, so they go with none.
            if (heading) inExample = StartsWith(line, "    quillbrook-eep " + command + " ") ||
                                     line.find("quillbrook-eep " + command + " ") != std::string::npos;
            // Lines indented deeper carry on the example above them: the second line of an example
            // that ends in a backslash comes along with the first, so that the command can be
            // copied whole.
            if (inExample && !line.empty()) examples += line + "\n";
        }
    }
    // These two titles are written even where nothing was found. For a name that is no command,
    // the result is both titles with nothing under them and the common status table, so whether a
    // command exists has to be found out elsewhere.
    std::string out = "SYNOPSIS\n" + synopsis + "\nDESCRIPTION\n" + block;
    // A block ends with the blank line that stood before the next heading, so it ends in two line
    // breaks, and the next title brings a line break of its own. Taking one off leaves a single
    // blank line between them instead of two. At this point out still ends with block, so the
    // character removed is the block's last; this has to stay before the two lines that follow.
    if (!block.empty() && block.back() == '\n' && block.size() > 1 && block[block.size() - 2] == '\n') out.pop_back();
    // The title begins with a line break, which makes the blank line between the parts. The common
    // table is enough to fill status, even where the command has no lines of its own.
    if (!status.empty()) out += "\nEXIT STATUS\n" + status;
    // A command without an example gets no title for one: for "help", which no line of EXAMPLES
    // runs, the text ends with its exit status.
    if (!examples.empty()) out += "\nEXAMPLES\n" + examples;
    return out;
}

}  // namespace qb::eep
