// quillbrook-eep: shows, checks, compares and changes Quillbrook 4 settings images from the
// command line. It needs Qt Core only: set and apply drive the editor's settings model, which
// makes every byte as the editor's window does.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/quillbrook_eep/program/ApplyFiles.h"
#include "tools/quillbrook_eep/program/Assignments.h"
#include "tools/quillbrook_eep/program/Report.h"
#include "tools/quillbrook_eep/program/SetFile.h"
#include "tools/quillbrook_eep/program/Settings.h"

namespace {

// Writes all of the text and flushes it; false when the stream did not take it (a full disk, a
// closed pipe), so that a listing that did not arrive is never reported as done.
bool WriteAll(std::FILE* stream, const std::string& text) {
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), stream) != text.size()) return false;
    return std::fflush(stream) == 0 && !std::ferror(stream);
}

}  // namespace

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>

#include <QString>

namespace {

// Windows hands a program its arguments in the ANSI code page, which cannot hold every file
// name; the tool works in UTF-8, so it takes them from the wide command line.
std::vector<std::string> Utf8Arguments() {
    std::vector<std::string> args;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 1; wide && i < count; ++i) args.push_back(QString::fromWCharArray(wide[i]).toStdString());
    LocalFree(wide);
    return args;
}

}  // namespace
#endif

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
#ifdef _WIN32
    args = Utf8Arguments();
    // A console shows the UTF-8 output (umlauts) as it is meant; its own code page comes back
    // when the program ends, for the programs that use the console after it.
    struct ConsoleCodePage {
        UINT before = GetConsoleOutputCP();  // 0: no console
        ConsoleCodePage() {
            if (before != 0) SetConsoleOutputCP(CP_UTF8);
        }
        ~ConsoleCodePage() {
            if (before != 0) SetConsoleOutputCP(before);
        }
    } const utf8Console;
#endif
    // Each piece of output is written and flushed as the command emits it: a report written to
    // a file holds every file done, also when the run is stopped. Once the output is lost (a
    // write failed, or apply found its reader gone) nothing more is written to it.
#ifndef _WIN32
    qb::eep::WatchOutput(fileno(stdout));
#endif
    const qb::eep::OutputWriter writer = [](std::string_view out, std::string_view err) {
        if (qb::eep::OutputLost() == 0 && !WriteAll(stdout, std::string(out))) qb::eep::OutputFailed(errno);
        WriteAll(stderr, std::string(err));
    };
    std::string out;
    std::string err;
    // set and apply finish the file in progress when a stop signal or a closed output meets them
    // (Report.h); show, check and diff simply end.
    const qb::eep::EditorCommands commands{
        [](const qb::eep::SetRequest& request, std::string& o, std::string& e) {
            qb::eep::CatchStopSignals();
            return qb::eep::RunSet(request, o, e);
        },
        [](const qb::eep::ApplyRequest& request, std::string& o, std::string& e) {
            qb::eep::CatchStopSignals();
            return qb::eep::RunApply(request, o, e);
        }};
    int status = qb::eep::Run(args, out, err, commands, writer);
    if (const int lost = qb::eep::OutputLost(); lost != 0) {
        WriteAll(stderr, "quillbrook-eep: cannot write the output: " + std::string(std::strerror(lost)) + "\n");
        status = 2;
    }
    return status;
}
