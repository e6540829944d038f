// How quillbrook-eep's output leaves the program: emitted piece by piece where a command works
// file by file, each file's report as text or as a JSON line; and the signals that ask apply
// and set to stop after the file in progress.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <atomic>

#include "tools/quillbrook_eep/program/Files.h"
#include "tools/quillbrook_eep/program/Report.h"
#include "tools/quillbrook_eep/program/Text.h"

#include <cerrno>

#ifndef _WIN32
#include <poll.h>

#include <csignal>
#endif

namespace qb::eep {

using std::string;
using std::string_view;

namespace {

QString Q(string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

}  // namespace

string AppliedChange::Text() const {
    const string mark = byEditor ? " (made by the editor)" : "";
    if (setting.empty()) return why + mark;
    return setting + ": " + from + " -> " + to + mark;
}

void FileReportText(const FileReport& report, bool quiet, string& out, string& err) {
    const string file = report.file + ": ";
    if (!report.error.empty()) {
        err += string(kProgram) + ": " + file + report.error + "\n";
        return;
    }
    if (report.verdict == "refused") {
        out += file + "refused\n";
        for (const FileReport::Refusal& r : report.refusals) out += file + r.reason + "\n";
        return;
    }
    if (quiet) return;
    if (report.changes.empty()) {
        out += file + report.verdict + "\n";
        return;
    }
    const std::size_t n = report.changes.size();
    out += file + report.verdict + " (" + std::to_string(n) + (n == 1 ? " change)\n" : " changes)\n");
    for (const AppliedChange& c : report.changes) out += file + c.Text() + "\n";
}

void FileReportJson(const FileReport& report, bool quiet, string& out, string& err) {
    if (!report.error.empty()) err += string(kProgram) + ": " + report.file + ": " + report.error + "\n";
    if (quiet && report.error.empty() && report.verdict != "refused") return;
    QJsonArray changes;
    for (const AppliedChange& c : report.changes) {
        QJsonObject change;
        if (c.setting.empty()) {
            change.insert("line", c.line);
            change.insert("why", Q(c.why));
            change.insert("old", Q(c.from));
            change.insert("new", Q(c.to));
        } else {
            // The value in show --json's form, its note apart (null where it has none).
            const auto note = [](const string& text) { return text.empty() ? QJsonValue(QJsonValue::Null) : QJsonValue(Q(text)); };
            change.insert("setting", Q(c.setting));
            change.insert("old", Q(c.fromValue));
            change.insert("new", Q(c.toValue));
            change.insert("old_note", note(c.fromNote));
            change.insert("new_note", note(c.toNote));
        }
        change.insert("by", c.byEditor ? "editor" : "asked");
        changes.append(change);
    }
    QJsonArray refusals;
    for (const FileReport::Refusal& r : report.refusals)
        refusals.append(QJsonObject{{"setting", r.setting.empty() ? QJsonValue(QJsonValue::Null) : QJsonValue(Q(r.setting))},
                                    {"reason", Q(r.reason)}});
    const QJsonObject line{{"format", kJsonFormat},
                           {"file", Q(report.file)},
                           {"verdict", Q(report.verdict)},
                           {"changes", changes},
                           {"refusals", refusals},
                           {"error", report.error.empty() ? QJsonValue(QJsonValue::Null) : QJsonValue(Q(report.error))}};
    out += TerminalSafeJson(QJsonDocument(line).toJson(QJsonDocument::Compact).toStdString()) + "\n";
}

void EmitFileReport(const FileReport& report, bool json, bool quiet, string& out, string& err) {
    if (json)
        FileReportJson(report, quiet, out, err);
    else
        FileReportText(report, quiet, out, err);
    Emit(out, err);
}

namespace {

// Where the running Run() writes, and the buffers it gave the command.
struct Emitting {
    const OutputWriter* writer = nullptr;
    const string* out = nullptr;
    const string* err = nullptr;
};
thread_local Emitting current;

}  // namespace

OutputScope::OutputScope(const OutputWriter& writer, const string& out, const string& err) {
    current = writer ? Emitting{&writer, &out, &err} : Emitting{};
}

OutputScope::~OutputScope() { current = Emitting{}; }

void Emit(string& out, string& err) {
    if (!current.writer || current.out != &out || current.err != &err) return;
    if (out.empty() && err.empty()) return;
    (*current.writer)(TerminalText(out), TerminalText(err));
    out.clear();
    err.clear();
}

namespace {

std::atomic<int> stopSignal{0};

#ifndef _WIN32
extern "C" void OnStopSignal(int signal) {
    int none = 0;
    stopSignal.compare_exchange_strong(none, signal);
}
#endif

}  // namespace

void CatchStopSignals() {
#ifndef _WIN32
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // Every system call that the signal meets goes on: the file in progress is finished.
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction before {};
        sigaction(signal, &action, &before);
        // One that the run was started to ignore (nohup's SIGHUP) stays ignored.
        if (before.sa_handler == SIG_IGN) sigaction(signal, &before, nullptr);
    }
    // A closed output (the reader of a pipe has gone, as "| head -1") stops the run as well,
    // with or without workers: the write that met it fails and the report is no longer read.
    sigaction(SIGPIPE, &action, nullptr);
#endif
}

int StopSignal() { return stopSignal.load(); }

namespace {

std::atomic<int> watchedOutput{-1};
std::atomic<int> outputLost{0};

}  // namespace

void WatchOutput(int handle) { watchedOutput = handle; }

void OutputFailed(int error) {
    int none = 0;
    outputLost.compare_exchange_strong(none, error != 0 ? error : EIO);
}

int OutputClosed() {
#ifndef _WIN32
    // Asked without waiting and without writing: a pipe whose reader has gone reports an error
    // on its writing end (POLLERR), a handle that is not open POLLNVAL.
    if (const int handle = watchedOutput.load(); handle >= 0 && outputLost.load() == 0) {
        struct pollfd output {handle, 0, 0};
        if (::poll(&output, 1, 0) == 1 && (output.revents & (POLLERR | POLLNVAL)))
            OutputFailed((output.revents & POLLNVAL) ? EBADF : EPIPE);
    }
#endif
    return outputLost.load();
}

int OutputLost() { return outputLost.load(); }

}  // namespace qb::eep
