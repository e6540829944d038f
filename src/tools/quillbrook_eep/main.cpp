// quillbrook-eep: shows, checks, compares and changes Quillbrook 4 settings images from the
// command line.
//
// The program is built twice from this file. quillbrook-eep itself needs Qt Core only, so that
// show, check and diff start as fast as a Core program does; for set it runs its helper
// quillbrook-eep-set, which carries the editor's main window (Qt Widgets) and does the work.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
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
#include <QThread>
#include <algorithm>
#include <map>

#include "image/FileName.h"
#include "tools/quillbrook_eep/program/Files.h"
#include "tools/quillbrook_eep/program/Image.h"
#ifdef _WIN32
#include <QProcess>
#else
#include <csignal>
#include <fcntl.h>
#include <poll.h>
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
// The Core application, which knows where the program lies, for as long as helpers run.
class ProgramApplication {
public:
    ProgramApplication() : app_(argc_, argv_) {}

private:
    static inline char name_[] = "quillbrook-eep";
    static inline char* argv_[] = {name_, nullptr};
    static inline int argc_ = 1;
    QCoreApplication app_;
};

// The helper beside the program, or in the folder the installation puts it in; nothing (and
// why on err) when it is not installed. Asked while a ProgramApplication lives.
std::optional<QString> HelperPath(const char* command, std::string& err) {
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
        return std::nullopt;
    }
    return helper;
}

#ifndef _WIN32
// SIGINT, SIGTERM and SIGHUP that reach the program while its helpers run go on to them: each
// finishes the file in progress, reports and exits 130, 143 or 129. A Ctrl+C in a terminal
// reaches them all, a `kill PID` only the program. A helper whose program is gone (killed with
// SIGKILL) stops as well (CatchStopSignals).
// The workers that these signals received by the program are passed on to, while they run;
// the signal received last (0: none).
const std::vector<pid_t>* g_workers = nullptr;
volatile sig_atomic_t g_received = 0;

void PassOn(int signal) {
    g_received = signal;
    if (const std::vector<pid_t>* workers = g_workers)
        for (const pid_t pid : *workers)
            if (pid > 0) ::kill(pid, signal);
}

// Passes SIGINT, SIGTERM and SIGHUP on to every worker in the list (a pid of 0 or less is one
// not yet started) for as long as it lives; the program then ends when its workers have ended.
class SignalsPassedOn {
public:
    static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
    explicit SignalsPassedOn(const std::vector<pid_t>& workers) {
        g_received = 0;
        g_workers = &workers;
        struct sigaction action {};
        action.sa_handler = PassOn;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < std::size(kSignals); ++i) {
            ::sigaction(kSignals[i], &action, &before_[i]);
            // A signal that the program was started to ignore (a background job's SIGINT,
            // nohup's SIGHUP) stays ignored, for it and for its workers.
            if (before_[i].sa_handler == SIG_IGN) ::sigaction(kSignals[i], &before_[i], nullptr);
        }
    }
    ~SignalsPassedOn() {
        for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &before_[i], nullptr);
        g_workers = nullptr;
    }
    SignalsPassedOn(const SignalsPassedOn&) = delete;
    SignalsPassedOn& operator=(const SignalsPassedOn&) = delete;
    int Received() const { return g_received; }

private:
    struct sigaction before_[std::size(kSignals)] {};
};

// The environment of a helper: the program's, and the program's process id, so that the helper
// can stop when the program is gone.
class HelperEnvironment {
public:
    HelperEnvironment() : own_(std::string(qb::eep::kProgramPidVariable) + "=" + std::to_string(::getpid())) {
        const std::string prefix = std::string(qb::eep::kProgramPidVariable) + "=";
        for (char** variable = environ; *variable; ++variable)
            if (std::strncmp(*variable, prefix.c_str(), prefix.size()) != 0) variables_.push_back(*variable);
        variables_.push_back(own_.data());
        variables_.push_back(nullptr);
    }
    char* const* Envp() const { return variables_.data(); }

private:
    std::string own_;
    std::vector<char*> variables_;
};
#endif

#ifndef _WIN32
// Writes all of the bytes to the descriptor; false when it does not take them.
bool WriteAllTo(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// The helper's argument vector for posix_spawn: the arguments as their bytes, so that a file name
// that is no UTF-8 arrives as it was given (Qt's process class would send such bytes as U+FFFD).
class HelperArgv {
public:
    HelperArgv(const QString& helper, const char* command, const QStringList& arguments)
        : bytes_{qb::FileNameBytes(helper), QByteArray(command)} {
        for (const QString& argument : arguments) bytes_.push_back(qb::FileNameBytes(argument));
        for (QByteArray& argument : bytes_) argv_.push_back(argument.data());
        argv_.push_back(nullptr);
    }
    char* const* Argv() const { return argv_.data(); }

private:
    std::vector<QByteArray> bytes_;
    std::vector<char*> argv_;
};
#endif

int RunInHelper(const char* command, const QStringList& arguments, const std::optional<std::string>& input,
                std::string& err) {
    const ProgramApplication app;
    const std::optional<QString> found = HelperPath(command, err);
    if (!found) return 2;
    const QString& helper = *found;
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
    const auto failed = [&](const std::string& why) {
        err += std::string("quillbrook-eep: ") + command + ": " + qb::ShownFileName(helper) + " failed: " + why + "\n";
        return 2;
    };
    const HelperArgv helperArgv(helper, command, arguments);
    int toHelper[2] = {-1, -1};
    if (input && ::pipe2(toHelper, O_CLOEXEC) != 0) return failed(std::strerror(errno));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input) posix_spawn_file_actions_adddup2(&actions, toHelper[0], STDIN_FILENO);
    pid_t pid = -1;
    std::vector<pid_t> helpers{-1};
    const SignalsPassedOn passedOn(helpers);
    const HelperEnvironment environment;
    const int started = posix_spawn(&pid, helperArgv.Argv()[0], &actions, nullptr, helperArgv.Argv(), environment.Envp());
    posix_spawn_file_actions_destroy(&actions);
    if (input) ::close(toHelper[0]);
    if (started == 0) {
        helpers[0] = pid;
        if (passedOn.Received()) ::kill(pid, passedOn.Received());  // came while it started
    }
    if (started != 0) {
        if (input) ::close(toHelper[1]);
        return failed(std::strerror(started));
    }
    if (input) {
        // A helper that ends before it has read everything is no reason for this program to die.
        void (*const previous)(int) = std::signal(SIGPIPE, SIG_IGN);
        WriteAllTo(toHelper[1], input->data(), input->size());
        ::close(toHelper[1]);
        std::signal(SIGPIPE, previous);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return failed(std::strerror(errno));
    }
    // A helper that a stop signal ended before it could catch it has written nothing.
    if (WIFSIGNALED(status) && (WTERMSIG(status) == SIGINT || WTERMSIG(status) == SIGTERM || WTERMSIG(status) == SIGHUP))
        return 128 + WTERMSIG(status);
    if (!WIFEXITED(status)) return failed("ended by signal " + std::to_string(WTERMSIG(status)));
    return WEXITSTATUS(status);
#endif
}

#ifndef _WIN32
// Runs one helper per part of the arguments at once, each with the input on its standard input.
// The first part's output goes out as it comes; each later part's is held until every part
// before it is done, so that the whole reads as one helper's over all parts would. The exit
// status is the worst of the parts'.
int RunWorkers(const QString& helper, const char* command, const std::vector<QStringList>& parts,
               const std::string& input, std::string& err) {
    struct Worker {
        pid_t pid = -1;
        int fds[2] = {-1, -1};      // its standard output and error output, read here
        std::string held[2];        // what came while a part before it was still running
    };
    std::vector<Worker> workers(parts.size());
    std::vector<pid_t> pids(parts.size(), -1);
    const SignalsPassedOn passedOn(pids);
    int status = 0;
    const auto failed = [&](const std::string& why) {
        err += std::string("quillbrook-eep: ") + command + ": " + qb::ShownFileName(helper) + " failed: " + why + "\n";
        status = qb::eep::WorseStatus(status, 2);
    };
    // A helper that ends before it has read its input, or an output that is closed, is no reason
    // for this program to die while its workers run; the workers themselves start with SIGPIPE's
    // default action, as the program had it.
    void (*const previous)(int) = std::signal(SIGPIPE, SIG_IGN);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    if (previous != SIG_IGN) sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    const HelperEnvironment environment;
    for (std::size_t i = 0; i < parts.size() && !passedOn.Received(); ++i) {
        const HelperArgv helperArgv(helper, command, parts[i]);
        int in[2] = {-1, -1}, out[2] = {-1, -1}, errs[2] = {-1, -1};
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(errs, O_CLOEXEC) != 0) {
            failed(std::strerror(errno));
            for (int fd : {in[0], in[1], out[0], out[1], errs[0], errs[1]})
                if (fd >= 0) ::close(fd);
            break;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, errs[1], STDERR_FILENO);
        pid_t pid = -1;
        const int started = posix_spawn(&pid, helperArgv.Argv()[0], &actions, &attributes, helperArgv.Argv(), environment.Envp());
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        ::close(errs[1]);
        if (started != 0) {
            ::close(in[1]);
            ::close(out[0]);
            ::close(errs[0]);
            failed(std::strerror(started));
            break;
        }
        pids[i] = pid;
        if (passedOn.Received()) ::kill(pid, passedOn.Received());  // came while it started
        workers[i].pid = pid;
        workers[i].fds[0] = out[0];
        workers[i].fds[1] = errs[0];
        // The helper reads all of its input before it writes anything.
        WriteAllTo(in[1], input.data(), input.size());
        ::close(in[1]);
    }
    posix_spawnattr_destroy(&attributes);

    // The part whose output goes out as it comes: the first one not yet done.
    std::size_t current = 0;
    bool outputLost = false;
    const auto pass = [&](int stream, const char* data, std::size_t size) {
        if (stream == 0 && outputLost) return;
        if (!WriteAllTo(stream == 0 ? STDOUT_FILENO : STDERR_FILENO, data, size) && stream == 0) {
            // A closed output stops every worker as it stops one helper that writes there itself:
            // each finishes the file in progress and starts no other.
            outputLost = true;
            for (const Worker& w : workers)
                if (w.pid > 0) ::kill(w.pid, SIGPIPE);
        }
    };
    const auto done = [](const Worker& w) { return w.fds[0] < 0 && w.fds[1] < 0; };
    const auto advance = [&] {
        while (current < workers.size() && done(workers[current])) {
            if (++current < workers.size()) {
                for (int stream = 0; stream < 2; ++stream) {
                    std::string& held = workers[current].held[stream];
                    pass(stream, held.data(), held.size());
                    held.clear();
                }
            }
        }
    };
    advance();
    for (;;) {
        std::vector<pollfd> watched;
        std::vector<std::pair<std::size_t, int>> whose;
        for (std::size_t i = 0; i < workers.size(); ++i)
            for (int stream = 0; stream < 2; ++stream)
                if (workers[i].fds[stream] >= 0) {
                    watched.push_back({workers[i].fds[stream], POLLIN, 0});
                    whose.push_back({i, stream});
                }
        if (watched.empty()) break;
        if (::poll(watched.data(), watched.size(), -1) < 0) {
            if (errno == EINTR) continue;
            failed(std::strerror(errno));
            break;
        }
        for (std::size_t k = 0; k < watched.size(); ++k) {
            if (!(watched[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            Worker& w = workers[whose[k].first];
            const int stream = whose[k].second;
            char chunk[64 * 1024];
            const ssize_t got = ::read(w.fds[stream], chunk, sizeof chunk);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                ::close(w.fds[stream]);
                w.fds[stream] = -1;
                continue;
            }
            if (whose[k].first == current)
                pass(stream, chunk, static_cast<std::size_t>(got));
            else
                w.held[stream].append(chunk, static_cast<std::size_t>(got));
        }
        advance();
    }
    for (Worker& w : workers) {
        for (int& fd : w.fds)
            if (fd >= 0) ::close(fd);
        if (w.pid <= 0) continue;
        int ended = 0;
        while (::waitpid(w.pid, &ended, 0) < 0) {
            if (errno != EINTR) break;
        }
        if (WIFEXITED(ended)) {
            // A worker that the closed output stopped: the output's loss is told below.
            if (!(outputLost && WEXITSTATUS(ended) == 128 + SIGPIPE)) status = qb::eep::WorseStatus(status, WEXITSTATUS(ended));
        } else if (outputLost && WIFSIGNALED(ended) && WTERMSIG(ended) == SIGPIPE) {
            // The closed output reached it before it could catch it, when it had done nothing yet.
        } else if (WIFSIGNALED(ended) && WTERMSIG(ended) == passedOn.Received()) {
            status = qb::eep::WorseStatus(status, 128 + WTERMSIG(ended));  // as a shell tells it
        } else {
            failed("ended by signal " + std::to_string(WIFSIGNALED(ended) ? WTERMSIG(ended) : 0));
        }
    }
    std::signal(SIGPIPE, previous);
    // Parts that a signal kept from starting hold their files as they were.
    if (passedOn.Received()) status = qb::eep::WorseStatus(status, 128 + passedOn.Received());
    if (outputLost) {
        err += std::string("quillbrook-eep: cannot write the output: ") + std::strerror(EPIPE) + "\n";
        status = qb::eep::WorseStatus(status, 2);
    }
    return status;
}
#endif

int RunSetInHelper(const qb::eep::SetRequest& request, std::string&, std::string& err) {
    QStringList arguments;
    if (request.dryRun) arguments << QStringLiteral("--dry-run");
    if (request.json) arguments << QStringLiteral("--json");
    if (!request.output.isEmpty()) arguments << QStringLiteral("--output") << request.output;
    arguments << QStringLiteral("--") << request.file;
    for (const qb::eep::Assignment& a : request.assignments) arguments << a.argument;
    return RunInHelper("set", arguments, std::nullopt, err);
}

#ifndef _WIN32
// How many workers share apply's files: -j, else one per core, but only where each has enough
// files to pay for its start (about as much as 16 files' work). Never more than files.
int Workers(const qb::eep::ApplyRequest& request) {
    constexpr int kFilesPerWorker = 32;
    const int files = static_cast<int>(request.files.size());
    const int wanted =
        request.jobs > 0 ? request.jobs : std::clamp(files / kFilesPerWorker, 1, std::max(1, QThread::idealThreadCount()));
    return std::max(1, std::min(wanted, files));
}
#endif

// SETTINGS goes to the helper on its standard input, as read here (it may have been the
// standard input itself). With several workers each gets a contiguous part of FILE... (on
// Windows one helper does all).
int RunApplyInHelper(const qb::eep::ApplyRequest& request, std::string&, std::string& err) {
    QStringList options;
    if (request.dryRun) options << QStringLiteral("--dry-run");
    if (request.quiet) options << QStringLiteral("--quiet");
    if (request.json) options << QStringLiteral("--json");
    if (request.exitCode) options << QStringLiteral("--exit-code");
    options << QStringLiteral("--") << QStringLiteral("-");
#ifndef _WIN32
    const int workers = Workers(request);
    if (workers > 1) {
        // Contiguous parts of FILE..., but all names of one file (a link, a bind mount) in one
        // part: the parts that such names would split are one.
        const std::size_t files = request.files.size();
        std::vector<bool> starts(files, false);  // whether a part starts at the file
        for (int i = 0; i < workers; ++i) starts[files * i / workers] = true;
        std::map<QString, std::size_t> first;
        for (std::size_t n = 0; n < files; ++n) {
            const QString identity = qb::eep::FileKey(qb::eep::SystemName(request.files[n]));
            if (identity.isEmpty()) continue;
            const auto [at, isNew] = first.emplace(identity, n);
            if (!isNew) std::fill(starts.begin() + static_cast<std::ptrdiff_t>(at->second) + 1,
                                  starts.begin() + static_cast<std::ptrdiff_t>(n) + 1, false);
        }
        std::vector<QStringList> parts;
        for (std::size_t n = 0; n < files; ++n) {
            if (n == 0 || starts[n]) parts.push_back(options);
            parts.back() << request.files[n];
        }
        const ProgramApplication app;
        const std::optional<QString> helper = HelperPath("apply", err);
        if (!helper) return 2;
        return RunWorkers(*helper, "apply", parts, request.settingsBytes, err);
    }
#endif
    QStringList arguments = options;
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
