// quillbrook-eep: shows, checks, compares and changes Quillbrook 4 settings images from the
// command line.
//
// The program is built twice from this file. quillbrook-eep itself needs Qt Core only, so that
// show, check and diff start as fast as a Core program does; for set it runs its helper
// quillbrook-eep-set, which carries the editor's main window (Qt Widgets) and does the work.
#include <atomic>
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

#if !defined(QB_EEP_SET_HELPER) && !defined(_WIN32)
// SIGINT and SIGTERM that reach the program while it waits for its helper go on to the helper,
// which finishes the file in progress, reports and exits 130 or 143: a Ctrl+C in a terminal
// reaches both, a `kill PID` only the program. Installed before the helper starts; a signal that
// comes before its process id is known is sent on as soon as it is.
class StopSignalForwarding {
public:
    StopSignalForwarding() {
        helper_ = 0;
        pending_ = 0;
        struct sigaction action {};
        action.sa_handler = Forward;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGINT, &action, &previousInt_);
        sigaction(SIGTERM, &action, &previousTerm_);
    }
    ~StopSignalForwarding() {
        sigaction(SIGINT, &previousInt_, nullptr);
        sigaction(SIGTERM, &previousTerm_, nullptr);
        helper_ = 0;
    }
    StopSignalForwarding(const StopSignalForwarding&) = delete;
    StopSignalForwarding& operator=(const StopSignalForwarding&) = delete;

    // The helper that the signals go to from now on.
    void To(pid_t helper) {
        helper_ = helper;
        if (const int signal = pending_.exchange(0); signal != 0) ::kill(helper, signal);
    }

private:
    static void Forward(int signal) {
        if (const pid_t helper = helper_.load(); helper > 0)
            ::kill(helper, signal);
        else
            pending_ = signal;
    }
    static inline std::atomic<pid_t> helper_{0};
    static inline std::atomic<int> pending_{0};
    struct sigaction previousInt_ {};
    struct sigaction previousTerm_ {};
};
#endif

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
    StopSignalForwarding forwarding;
    const int started = posix_spawn(&pid, helperArgv[0], &actions, nullptr, helperArgv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (input) ::close(toHelper[0]);
    if (started == 0) forwarding.To(pid);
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
    // A helper that a stop signal ended before it could catch it has written nothing.
    if (WIFSIGNALED(status) && (WTERMSIG(status) == SIGINT || WTERMSIG(status) == SIGTERM)) return 128 + WTERMSIG(status);
    if (!WIFEXITED(status)) return failed("ended by signal " + std::to_string(WTERMSIG(status)));
    return WEXITSTATUS(status);
#endif
}

int RunSetInHelper(const qb::eep::SetRequest& request, std::string&, std::string& err) {
    QStringList arguments;
    if (request.dryRun) arguments << QStringLiteral("--dry-run");
    if (request.json) arguments << QStringLiteral("--json");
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
    if (request.json) arguments << QStringLiteral("--json");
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
    // Each piece of output is written and flushed as the command emits it: a report written to
    // a file holds every file done, also when the run is stopped.
    bool outputLost = false;
    int lostErrno = 0;
    const qb::eep::OutputWriter writer = [&](std::string_view out, std::string_view err) {
        if (!outputLost && !WriteAll(stdout, std::string(out))) {
            outputLost = true;
            lostErrno = errno;
        }
        WriteAll(stderr, std::string(err));
    };
    std::string out;
    std::string err;
#ifdef QB_EEP_SET_HELPER
    qb::eep::CatchStopSignals();
    int status = qb::eep::Run(args, out, err, {qb::eep::RunSet, qb::eep::RunApply}, writer);
#else
    int status = qb::eep::Run(args, out, err, {RunSetInHelper, RunApplyInHelper}, writer);
#endif
    if (outputLost) {
        WriteAll(stderr, "quillbrook-eep: cannot write the output: " + std::string(std::strerror(lostErrno)) + "\n");
        status = 2;
    }
    return status;
}
