#pragma once
// The core of quillbrook-eep: the output forms of its commands and the program itself.
//  - show: every setting in the editor's own words,
//  - check: everything that would make the editor refuse the image, ignore a value or silently
//    change something when it opens and saves it,
//  - diff: which settings two images hold differently,
//  - set: changes through the editor's settings model (SetFile.h),
//  - apply: many images brought to one wanted state through it (ApplyFiles.h),
//  - names and help: the tool's own words.
// program/ is the program, Qt Core only: one file per command as it reads its command line
// (Show.cpp, Check.cpp, Diff.cpp, SetCommandLine.cpp, ApplyCommandLine.cpp, Names.cpp, Help.cpp),
// the dispatch in Tool.cpp, the reader in Image.cpp, the settings' names and values in
// Assignments.cpp, a wanted state in Settings.cpp, how output leaves the program (file by file,
// text or JSON Lines) and the stop signals in Output.cpp; the editor's settings model and the
// user's hands on it in Session.cpp, and set and apply on it in SetFile.cpp and ApplyFiles.cpp.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/quillbrook_eep/program/Image.h"

namespace qb::eep {

// The settings, one per line, grouped under their page titles (show prints, before them, a
// comment line with the verdict of a file the editor refuses).
std::string ShowText(const Image& image);
// The same as JSON: {"format": 1, "file": ..., "refused": null or why, "pages": [{"title": ...,
// "settings": [{...}, ...]}, ...]}; compact: on one line, without its line break.
std::string ShowJson(const Image& image, std::string_view fileName, bool compact = false);
// One finding as check lists it: "FILE:LINE: [class] text", a line.
std::string FindingLine(const Finding& f, std::string_view fileName);
// The verdict on one file as its first line ("FILE: OK", "FILE: changed on save (N findings)",
// "FILE: refused: reason"), then the findings, one per line ("FILE:LINE: [class] text"). A
// refused file lists only the findings that refuse it, unless all is set.
std::string CheckText(const Image& image, std::string_view fileName, bool all = false);
// The settings that differ, one "name: old -> new" each, in page order.
std::vector<std::string> DiffLines(const Image& a, const Image& b);
// Everything a save changes in an image: the settings that differ, as DiffLines, then each line
// whose bytes change, with why, in check's words ("FILE:LINE: [class] text"): "[asked] NAME,
// ..." for the settings asked for, check's findings for what the editor changes by itself.
std::string ChangesText(std::string_view before, std::string_view after, std::string_view fileName,
                        const std::vector<std::string>& asked);

// One change a save makes in a file: a setting's value, or the bytes of a line that no
// setting's change explains.
struct AppliedChange {
    std::string setting;  // the setting's name; empty for a line
    int line = 0;         // for a line: its number
    std::string from;     // the setting's value as show writes it, or the line's text before
    std::string to;       // ... after
    // A setting's value and note before and after as show --json gives them ("value", "note"):
    // the one form of a value in every JSON document.
    std::string fromValue, fromNote;
    std::string toValue, toNote;
    std::string why;      // for a line: check's words, "FILE:LINE: [checksum] ..."
    bool byEditor = false;  // not asked for (SETTINGS does not name the setting)
    // "NAME: old -> new" or check's line, " (made by the editor)" behind where byEditor.
    std::string Text() const;
};
// What apply lists for a file it writes: each setting that changes, then each line whose bytes
// change for no setting, in check's words; those that were not asked for are made by the editor.
std::vector<AppliedChange> AppliedChanges(std::string_view before, std::string_view after, std::string_view fileName,
                                          const std::vector<std::string>& named);

// What apply (and set --json) reports of one file, as a value: made while the file is worked
// on, turned into text or JSON by one function and emitted by one call when the file is done,
// apart from the work, so that a report goes out only for what has happened to the file.
struct FileReport {
    std::string file;     // as ShownName() shows it
    std::string verdict;  // "written", "would be written", "unchanged", "refused", "cannot open", "cannot write"
    std::vector<AppliedChange> changes;
    struct Refusal {
        std::string setting;  // the setting's name; empty where the editor refuses the whole file
        std::string reason;   // as the text form tells it ("NAME: VALUE: why")
    };
    std::vector<Refusal> refusals;
    std::string error;  // cannot open, cannot write: the whole message, "quillbrook-eep: FILE: ...\n"
};
// The report in apply's text form, for the standard output and the error output: every line
// begins with "FILE: " ("FILE: written (2 changes)", "FILE: NAME: old -> new", "FILE: refused",
// "FILE: REASON"); the error goes to the error output as the message it is. quiet leaves out
// files that were written or hold the state already.
void FileReportText(const FileReport& report, bool quiet, std::string& out, std::string& err);
// The same as one JSON object on one line (JSON Lines): {"format", "file", "verdict", "changes":
// [{"setting", "old", "new", "old_note", "new_note" (a setting's value and note as show --json
// gives them), or "line", "old", "new", "why" (a line's text), "by": "editor" or "asked"}],
// "refusals": [{"setting", "reason"}], "error"}; the error goes to the error output as well.
void FileReportJson(const FileReport& report, bool quiet, std::string& out, std::string& err);
// A file's report in the form asked for, emitted at once (Emit()): the one call that sends it out,
// after the file is done.
void EmitFileReport(const FileReport& report, bool json, bool quiet, std::string& out, std::string& err);

// The version of the JSON forms of the tool: every JSON document it writes holds it as
// "format", and it grows only when a key changes its meaning or goes away.
inline constexpr int kJsonFormat = 1;

struct SetRequest;
struct ApplyRequest;
// The commands that change files through the editor, `set` and `apply`: the tool's executable
// supplies them (SetFile.h, ApplyFiles.h); without them they are not available.
struct EditorCommands {
    std::function<int(const SetRequest& request, std::string& out, std::string& err)> set;
    std::function<int(const ApplyRequest& request, std::string& out, std::string& err)> apply;
};

// Every setting's name, values and what its control needs, by page (names); the same as JSON.
std::string NamesText();
std::string NamesJson();

// The program: the arguments behind the program's name, in UTF-8 (as main() hands them on every
// system); what it prints goes to out and err, in UTF-8, through TerminalText() (Text.h): no
// byte of a file, a name or SETTINGS that a message quotes commands the terminal. Returns the
// exit status.
// Where the program writes: each emitted piece, through TerminalText(), at once to the
// standard output and the error output, flushed. Without one (the tests' in-process runs), the
// program's whole output is collected in out and err.
using OutputWriter = std::function<void(std::string_view out, std::string_view err)>;
int Run(const std::vector<std::string>& args, std::string& out, std::string& err, const EditorCommands& editor = {},
        const OutputWriter& writer = {});
// Hands what a command's out and err hold so far to the writer of the running Run() and empties
// them: a command that works file by file calls it when a file is done, so that its report is
// out before the next file starts, and stays out if the run ends there. Without a writer the
// text stays where it is.
void Emit(std::string& out, std::string& err);
// Run() names its writer and the command's buffers for Emit() while the command runs.
class OutputScope {
public:
    OutputScope(const OutputWriter& writer, const std::string& out, const std::string& err);
    ~OutputScope();
    OutputScope(const OutputScope&) = delete;
    OutputScope& operator=(const OutputScope&) = delete;
};

// SIGINT, SIGTERM and SIGHUP ask apply and set to stop: the file in progress is finished (a save
// is never cut off half-way), what is staged is committed, and no further file is started.
// SIGPIPE, a closed output, stops them the same way; the program then says that it cannot write
// the output and exits 2. CatchStopSignals() installs the handlers (POSIX; on Windows the
// console's Ctrl+C stays as it is; SIGINT, SIGTERM or SIGHUP that the run was started to ignore
// stays ignored); StopSignal() is the signal that asked, 0 while none has. A run that stops so
// exits with 128 + the signal (130, 143, 129).
void CatchStopSignals();
int StopSignal();

// The standard output closed under a run: its reader has gone (the other end of a pipe closed,
// as "| head -1" closes it), or a write to it failed (a full disk). apply asks OutputClosed()
// before each file, in every worker, and stops as for a stop signal where it is: so a closed
// output stops every worker at once, also one whose report lines wait for an earlier part's and
// so are not written yet. main() names the handle it writes the output to (WatchOutput()), whose
// reader OutputClosed() looks for without writing (POSIX: poll), and tells a write that failed
// (OutputFailed(), with the system's error). OutputLost() is the error found so far, without a
// look: EPIPE for a reader that has gone; 0 while none is.
void WatchOutput(int handle);
void OutputFailed(int error);
int OutputClosed();
int OutputLost();

// The text of --help.
std::string HelpText();
// The part of it about one command (help COMMAND, COMMAND --help).
std::string CommandHelpText(const std::string& command);
// The command's lines of the SYNOPSIS, without their indent ("quillbrook-eep show [--json] FILE").
std::string CommandSynopsis(const std::string& command);

}  // namespace qb::eep
