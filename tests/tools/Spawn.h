#pragma once
// quillbrook-eep started as a process of its own, for the tests that act on a run while it goes
// on: its output and error output into files, extra environment variables, and its stops.
#ifndef _WIN32
#include <fcntl.h>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QString>
#include <QStringList>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/TempImage.h"

extern char** environ;

namespace qbtest {

// Starts the program in a process group of its own with its output and its error output in the
// files (the same file where `err` is empty) and `variables` ("NAME=value") added to the
// environment; through the wrapper where one is given (a command that runs the rest of its
// arguments). The process, or -1.
inline pid_t StartEep(const QStringList& arguments, const QString& out, const QString& err = QString(),
                      const QStringList& variables = {}, const QStringList& wrapper = {}) {
    std::vector<QByteArray> bytes;
    for (const QString& w : wrapper) bytes.push_back(w.toUtf8());
    bytes.push_back(QByteArray(QB_EEP_BINARY));
    for (const QString& a : arguments) bytes.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& b : bytes) argv.push_back(b.data());
    argv.push_back(nullptr);
    std::vector<QByteArray> environment;
    for (char** e = environ; *e; ++e) environment.emplace_back(*e);
    for (const QString& v : variables) environment.push_back(v.toUtf8());
    std::vector<char*> envp;
    for (QByteArray& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    const QByteArray outName = QFile::encodeName(out);
    const QByteArray errName = QFile::encodeName(err);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outName.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err.isEmpty())
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errName.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = -1;
    const int started = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return started == 0 ? pid : -1;
}

// The exit status, or 128 + the signal that ended it; -1 for no such child.
inline int WaitEep(pid_t pid) {
    int status = 0;
    if (pid <= 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Whether the process has stopped itself (SIGSTOP) within the time.
inline bool StoppedWithin(pid_t pid, std::chrono::milliseconds time = std::chrono::seconds(60)) {
    const auto deadline = std::chrono::steady_clock::now() + time;
    for (;;) {
        const std::string stat = ReadBytes(QStringLiteral("/proc/%1/stat").arg(pid));
        const std::size_t close = stat.rfind(')');
        if (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'T') return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Whether the child has ended within the time (its status in `status`, as WaitEep gives it).
inline bool EndedWithin(pid_t pid, std::chrono::milliseconds time, int& status) {
    const auto deadline = std::chrono::steady_clock::now() + time;
    for (;;) {
        int raw = 0;
        if (::waitpid(pid, &raw, WNOHANG) == pid) {
            status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Continues a run that stops itself again and again (once for each file) until it ends; its
// exit status. One that has not ended within a minute is killed (-1).
inline int ContinueToTheEnd(pid_t pid) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        ::kill(pid, SIGCONT);
        int status = -1;
        if (EndedWithin(pid, std::chrono::milliseconds(20), status)) return status;
    }
    ::kill(pid, SIGKILL);
    WaitEep(pid);
    return -1;
}

}  // namespace qbtest
#endif
