#pragma once
// The core of quillbrook-eep: the output forms of its commands and the program itself.
//  - show: every setting in the editor's own words,
//  - check: everything that would make the editor refuse the image, ignore a value or silently
//    change something when it opens and saves it,
//  - diff: which settings two images hold differently,
//  - set: changes through the editor's own main window (helper/SetInEditor.h),
//  - apply: many images brought to one wanted state through it (helper/ApplyInEditor.h),
//  - names and help: the tool's own words.
// The folder has two halves. program/ is the program itself, Qt Core only: one file per command
// as it reads its command line (Show.cpp, Check.cpp, Diff.cpp, SetCommandLine.cpp,
// ApplyCommandLine.cpp, Names.cpp, Help.cpp), the dispatch in Tool.cpp, the reader in Image.cpp,
// the settings' names and values in Assignments.cpp, a wanted state in Settings.cpp. helper/ runs
// in the helper program quillbrook-eep-set and drives the editor's main window: EditorSession.cpp
// (the window and the user's hands), SetInEditor.cpp, ApplyInEditor.cpp. A new command's reading
// of its command line goes into program/; whatever needs the editor's window, into helper/.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/quillbrook_eep/program/Image.h"

namespace qb::eep {

// The settings, one per line, grouped under their page titles (show prints, before them, a
// comment line with the verdict of a file the editor refuses).
std::string ShowText(const Image& image);
// The same as JSON: {"file": ..., "refused": null or why, "pages": [{"title": ..., "settings":
// [{...}, ...]}, ...]}.
std::string ShowJson(const Image& image, std::string_view fileName);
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

// What apply lists for a file it writes: each setting that changes ("NAME: old -> new", marked
// "(made by the editor)" where SETTINGS does not name it), then each line whose bytes change for
// no setting, in check's words and marked the same ("FILE:LINE: [checksum] ... (made by the
// editor)").
std::vector<std::string> AppliedChanges(std::string_view before, std::string_view after, std::string_view fileName,
                                        const std::vector<std::string>& named);

struct SetRequest;
struct ApplyRequest;
// The commands that need the editor's main window, `set` and `apply`: the tool's executable
// supplies them (helper/SetInEditor.h, helper/ApplyInEditor.h); without them they are not available.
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
int Run(const std::vector<std::string>& args, std::string& out, std::string& err, const EditorCommands& editor = {});

// The text of --help.
std::string HelpText();
// The part of it about one command (help COMMAND, COMMAND --help).
std::string CommandHelpText(const std::string& command);
// The command's lines of the SYNOPSIS, without their indent ("quillbrook-eep show [--json] FILE").
std::string CommandSynopsis(const std::string& command);

}  // namespace qb::eep
