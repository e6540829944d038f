// The text of quillbrook-eep --help. docs/quillbrook-eep.1 is the same text as a manual page.
#include "tools/quillbrook_eep/Report.h"

namespace qb::eep {

// Returns the whole text at once; Run appends it to its output for --help and returns 0, before it
// rejects a missing or unknown command. The text repeats things that the code decides elsewhere,
// so the two have to be changed together: the class names and their order are those of KindName,
// the JSON keys those of ShowJson, the "FILE: OK" line that of CheckText, the limits 80 and 125
// those of the threshold range, and the exit statuses those that the commands return.
std::string HelpText() {
    // A raw string, so quotes, braces and line breaks stand as they are printed. The delimiter
    // HELP is needed: in "02 (unknown)" a closing parenthesis is directly followed by a quote,
    // which would end a raw string without a delimiter. NAME follows the opening parenthesis at
    // once, so the output has no blank line at the top, and the line break before the closing
    // parenthesis ends the last line. The indentation is part of the output and must not be moved
    // along with the code around it.
    return R"HELP(NAME
    quillbrook-eep - show, check and compare Quillbrook 4 settings images

SYNOPSIS
    quillbrook-eep show [--json] FILE
    quillbrook-eep check [-q] FILE...
    quillbrook-eep diff FILE1 FILE2
    quillbrook-eep --help | --version

DESCRIPTION
    A Quillbrook 4 settings image (.eep) is an Intel HEX text file whose first four lines are
    the device's settings records 0 to 3. quillbrook-eep reads an image the way the Quillbrook 4
    editor does and never writes it. Settings are named in the editor's own words, grouped by
    the editor's pages: "Page 1", "Begrüssungsanzeige", "CAN Dongle", "Warneinstellungen".

COMMANDS
    show FILE
        Prints every setting, one per line under its page: switches as ON/OFF, the levels,
        the start behaviour, the seven display slots, the greeting lines as the editor shows
        them, the sixteen CAN ids, the oil-temperature warning with its temperature and raw
        value, and the version marker. A value the editor does not act on is printed as the
        file holds it, followed by a note in parentheses, for example "02 (unknown)".
        --json  prints the same as JSON: {"file", "pages": [{"title", "settings": [{"name",
                "value", "stored", "note", "line"}]}]}; "note" is null for a value the editor
                takes as it stands.

    check FILE...
        Prints, per file and with line numbers ("FILE:LINE: [class] text"), everything that
        would make the editor refuse the image, ignore a value, or change something silently
        when it opens and saves the image; "FILE: OK" when there is nothing. The classes:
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
        -q, --quiet  prints no findings; only the exit status tells (a file that cannot be
                     read is still named on the standard error output).

    diff FILE1 FILE2
        Prints the settings that differ, one "name: old -> new" per line, in page order.

EXIT STATUS
    show   0 done; 2 a file cannot be read or the command line is wrong.
    check  0 the editor takes every file as it is; 1 it would refuse, ignore or change
           something in at least one; 2 a file cannot be read or the command line is wrong.
    diff   0 the settings are equal; 1 they differ; 2 a file cannot be read or the command
           line is wrong.

EXAMPLES
    quillbrook-eep show File/car.eep
    quillbrook-eep show --json File/car.eep
    quillbrook-eep check File/*.eep
    quillbrook-eep check -q File/car.eep && echo "the editor takes it as it is"
    quillbrook-eep diff before.eep after.eep
)HELP";
}

}  // namespace qb::eep
