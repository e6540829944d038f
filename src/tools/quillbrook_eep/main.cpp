// quillbrook-eep: shows, checks, compares and changes Quillbrook 4 settings images from the
// command line.
//
// The program is built twice from this file. quillbrook-eep itself needs Qt Core only, so that
// show, check and diff start as fast as a Core program does; for set it runs its helper
// quillbrook-eep-set, which carries the editor's main window (Qt Widgets) and does the work.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "tools/quillbrook_eep/program/Assignments.h"
#include "tools/quillbrook_eep/program/Report.h"
#include "tools/quillbrook_eep/program/Settings.h"

#ifdef QB_EEP_SET_HELPER
#include "tools/quillbrook_eep/helper/ApplyInEditor.h"
#include "tools/quillbrook_eep/helper/SetInEditor.h"
#else
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "image/FileName.h"
#ifdef _WIN32
#include <QProcess>
#else
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif
#endif

namespace {

// Writes all of the text and flushes it; false when the stream did not take it (a full disk, a
// closed pipe), so that a listing that did not arrive is never reported as done.
bool WriteAll(std::FILE* stream, const std::string& text) {
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), stream) != text.size()) return false;
    return std::fflush(stream) == 0 && !std::ferror(stream);
}

#ifndef QB_EEP_SET_HELPER
// set and apply, run by the helper beside the program (or in the folder the installation puts
// it in), on the same outputs; its exit status is the program's. The helper gets the standard
// input, or, given, the bytes to read there instead (apply's SETTINGS, read once already).
int RunInHelper(const char* command, const QStringList& arguments, const std::optional<std::string>& input,
                std::string& err) {
    static char name[] = "quillbrook-eep";
    static char* argv[] = {name, nullptr};
    static int argc = 1;
    const QCoreApplication app(argc, argv);  // knows where the program lies
#ifdef Q_OS_WIN
    const QString helperName = QStringLiteral("quillbrook-eep-set.exe");
#else
    const QString helperName = QStringLiteral("quillbrook-eep-set");
#endif
    const QDir here(QCoreApplication::applicationDirPath());
    QString helper = here.filePath(helperName);
    if (!QFileInfo(helper).isExecutable()) helper = QDir(here.filePath(QStringLiteral(QB_EEP_HELPER_DIR))).filePath(helperName);
    if (!QFileInfo(helper).isExecutable()) {
        err += std::string("quillbrook-eep: ") + command + " needs its helper " + helperName.toStdString() +
               ", which is not installed\n";
        return 2;
    }
#ifdef _WIN32
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    if (!input) process.setInputChannelMode(QProcess::ForwardedInputChannel);
    process.start(helper, QStringList{QString::fromLatin1(command)} + arguments);
    if (input && process.waitForStarted(-1)) {
        process.write(input->data(), static_cast<qint64>(input->size()));
        process.closeWriteChannel();
    }
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit) {
        err += std::string("quillbrook-eep: ") + command + ": " + helper.toStdString() + " failed: " +
               process.errorString().toStdString() + "\n";
        return 2;
    }
    return process.exitCode();
#else
    // The arguments reach the helper as their bytes, so that a file name that is no UTF-8 arrives
    // as it was given (Qt's process class would send such bytes as U+FFFD).
    const auto failed = [&](const std::string& why) {
        err += std::string("quillbrook-eep: ") + command + ": " + qb::ShownFileName(helper) + " failed: " + why + "\n";
        return 2;
    };
    std::vector<QByteArray> bytes{qb::FileNameBytes(helper), QByteArray(command)};
    for (const QString& argument : arguments) bytes.push_back(qb::FileNameBytes(argument));
    std::vector<char*> helperArgv;
    for (QByteArray& argument : bytes) helperArgv.push_back(argument.data());
    helperArgv.push_back(nullptr);
    int toHelper[2] = {-1, -1};
    if (input && ::pipe2(toHelper, O_CLOEXEC) != 0) return failed(std::strerror(errno));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input) posix_spawn_file_actions_adddup2(&actions, toHelper[0], STDIN_FILENO);
    pid_t pid = -1;
    const int started = posix_spawn(&pid, helperArgv[0], &actions, nullptr, helperArgv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (input) ::close(toHelper[0]);
    if (started != 0) {
        if (input) ::close(toHelper[1]);
        return failed(std::strerror(started));
    }
    if (input) {
        // A helper that ends before it has read everything is no reason for this program to die.
        void (*const previous)(int) = std::signal(SIGPIPE, SIG_IGN);
        const char* data = input->data();
        std::size_t left = input->size();
        while (left > 0) {
            const ssize_t written = ::write(toHelper[1], data, left);
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) break;
            data += written;
            left -= static_cast<std::size_t>(written);
        }
        ::close(toHelper[1]);
        std::signal(SIGPIPE, previous);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return failed(std::strerror(errno));
    }
    if (!WIFEXITED(status)) return failed("ended by signal " + std::to_string(WTERMSIG(status)));
    return WEXITSTATUS(status);
#endif
}

int RunSetInHelper(const qb::eep::SetRequest& request, std::string&, std::string& err) {
    QStringList arguments;
    if (request.dryRun) arguments << QStringLiteral("--dry-run");
    if (!request.output.isEmpty()) arguments << QStringLiteral("--output") << request.output;
    arguments << QStringLiteral("--") << request.file;
    for (const qb::eep::Assignment& a : request.assignments) arguments << a.argument;
    return RunInHelper("set", arguments, std::nullopt, err);
}

// SETTINGS goes to the helper on its standard input, as read here (it may have been the
// standard input itself).
int RunApplyInHelper(const qb::eep::ApplyRequest& request, std::string&, std::string& err) {
    QStringList arguments;
    if (request.dryRun) arguments << QStringLiteral("--dry-run");
    if (request.quiet) arguments << QStringLiteral("--quiet");
    if (request.exitCode) arguments << QStringLiteral("--exit-code");
    arguments << QStringLiteral("--") << QStringLiteral("-");
    for (const QString& file : request.files) arguments << file;
    return RunInHelper("apply", arguments, request.settingsBytes, err);
}
#endif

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
    std::string out;
    std::string err;
#ifdef QB_EEP_SET_HELPER
    int status = qb::eep::Run(args, out, err, {qb::eep::RunSet, qb::eep::RunApply});
#else
    int status = qb::eep::Run(args, out, err, {RunSetInHelper, RunApplyInHelper});
#endif
    if (!WriteAll(stdout, out)) {
        err += "quillbrook-eep: cannot write the output: " + std::string(std::strerror(errno)) + "\n";
        status = 2;
    }
    WriteAll(stderr, err);
    return status;
}
