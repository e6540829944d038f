#include "tools/quillbrook_eep/program/SetFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>

#include "image/ImageFile.h"
#include "tools/quillbrook_eep/program/Session.h"
#include "tools/quillbrook_eep/program/Files.h"
#include "tools/quillbrook_eep/program/Report.h"

namespace qb::eep {

namespace {

// set itself; report holds what --json tells of the file: the verdict and the changes (the
// messages go to err as they do without --json).
int SetFile(const SetRequest& request, string& out, string& err, FileReport& report) {
    const string fileShown = ShownName(request.file);
    const string prefix = string(kProgram) + ": " + fileShown + ": ";

    // FILE and OUT are the files the system opens for the names, wherever a name leads.
    const QString file = SystemName(request.file);
    const QString output = request.output.isEmpty() ? QString() : SystemName(request.output);
    // What the file holds now: what --dry-run compares with, and what an in-place Save that
    // would write the same bytes leaves alone. A file that cannot be read is told as show,
    // check and diff tell it, before the editor starts.
    const ImageBytes original = ReadImageBytes(file);
    if (!original.ok) {
        err += CannotOpen(fileShown, original.error);
        return 2;
    }
    // What the run would meet when it writes: checked before anything is done, so that a dry
    // run meets it too, in the same words.
    auto cannotWrite = [&](const QString& path, const QString& shown) -> std::optional<string> {
        const QString why = WriteProblem(path);
        if (why.isEmpty()) return std::nullopt;
        return prefix + "cannot write " + ShownName(shown) + ": " + Utf8(why) + "; nothing written\n";
    };
    if (!output.isEmpty()) {
        // FILE stays as it is with -o: an OUT that is FILE (by a link or a hard link) is refused.
        if (SameFile(file, output)) {
            err += prefix + "-o " + ShownName(request.output) + " names FILE itself, which stays as it is with -o; " +
                   "nothing written\n";
            return 2;
        }
        if (const auto problem = cannotWrite(output, request.output)) {
            err += *problem;
            return 2;
        }
    }

    // --dry-run works on a copy of the file in a scratch folder, and only there: the editor
    // never learns FILE's or OUT's name, so nothing it writes can reach them.
    std::unique_ptr<QTemporaryDir> scratch;
    QString opened = file;
    QString target = output;
    if (request.dryRun) {
        scratch = ScratchFolder();
        if (scratch) opened = scratch->filePath(QFileInfo(file).fileName());
        if (!scratch || !WriteScratchCopy(opened, original.bytes)) {
            err += prefix + "cannot make a scratch copy for --dry-run; nothing written\n";
            return 2;
        }
        if (!output.isEmpty()) target = scratch->filePath(QStringLiteral("out-") + QFileInfo(output).fileName());
    }

    MessagePrinter prompts(err, fileShown);
    prompts.ShowPathAs(opened, request.file);
    if (!target.isEmpty()) prompts.ShowPathAs(target, request.output);
    Session editor(prompts);
    if (!editor.Open(opened, original.bytes)) {
        err += prefix + "the editor refuses the file; nothing written\n";
        report.verdict = "refused";
        report.refusals.push_back({string(), "the editor refuses the file"});
        return ExitStatusOf(Verdict::Refused);
    }
    const std::vector<Assignment>& asked = request.assignments;
    for (std::size_t j = 0; j < asked.size(); ++j) {
        if (const auto refused = editor.Apply(asked[j])) {
            err += prefix + ShownArgument(asked[j].argument) + ": " + *refused + "; nothing written\n";
            report.verdict = "refused";
            report.refusals.push_back({asked[j].setting->name, ShownArgument(asked[j].argument) + ": " + *refused});
            return 1;
        }
        // Success means that the file holds everything asked: a change of another setting that
        // undoes an earlier one (Mod 2 fills slots 1 and 2) is a contradiction. A setting given
        // again is the user's own later word (a switch turned on to reach a row and off again).
        for (std::size_t i = 0; i < j; ++i) {
            const bool givenAgain = std::any_of(asked.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                                asked.end(),
                                                [&](const Assignment& later) { return later.setting == asked[i].setting; });
            if (givenAgain || !editor.Stored(asked[i])) continue;
            err += prefix + ShownArgument(asked[i].argument) + ": undone by " + ShownArgument(asked[j].argument) + " (" +
                   asked[i].setting->name + " is then " + editor.Shown(asked[i]) + "); nothing written\n";
            report.verdict = "refused";
            report.refusals.push_back({asked[i].setting->name, ShownArgument(asked[i].argument) + ": undone by " +
                                                                   ShownArgument(asked[j].argument) + " (" + asked[i].setting->name +
                                                                   " is then " + editor.Shown(asked[i]) + ")"});
            return 1;
        }
    }

    const string result = editor.BytesToSave();
    std::vector<string> askedNames;
    for (const Assignment& a : asked) askedNames.push_back(a.setting->name);
    // A signal that asked to stop before the file is written: nothing is.
    if (const int signal = StopSignal(); signal != 0) {
        err += prefix + "stopped by signal " + std::to_string(signal) + "; nothing written\n";
        report.verdict = "stopped";
        return 128 + signal;
    }
    if (target.isEmpty()) {
        // The same bytes need no write: the file stays as it is, with its time stamp.
        if (result == original.bytes) {
            report.verdict = "unchanged";
            return 0;
        }
        if (const auto problem = cannotWrite(file, request.file)) {
            err += *problem;
            return 2;
        }
        // The editor's Save (its bytes, its write), made only where FILE is still the file read
        // with the bytes read, right before the new file takes its place: another program's
        // change since the read is never overwritten.
        const FileAsRead read = original.AsRead();
        std::exception_ptr error;
        try {
            DurableBatch batch;
            batch.Stage(opened, result, request.dryRun ? nullptr : &read);
            StopBeforeCommitForTests();
            error = batch.Commit().front();
        } catch (...) {
            error = std::current_exception();
        }
        if (ChangedMeanwhile(error)) {
            err += prefix + string(kChangedMeanwhile) + "\n";
            report.verdict = "changed meanwhile";
            report.error = string(kChangedMeanwhile);
            return 2;
        }
        if (error) {
            editor.ShowError(error);
            err += prefix + "the editor cannot write it" + (prompts.cause.empty() ? "" : ": " + prompts.cause) +
                   "; it is left as it was\n";
            return 2;
        }
        target = opened;
    } else if (!editor.SaveAs(target)) {
        err += prefix + "the editor cannot write " + ShownName(request.output) +
               (prompts.cause.empty() ? "" : ": " + prompts.cause) + "; nothing written\n";
        return 2;
    }
    report.verdict = request.dryRun ? "would be written" : "written";
    if (request.json) report.changes = AppliedChanges(original.bytes, result, fileShown, askedNames);
    if (request.dryRun) {
        const ImageBytes written = ReadImageBytes(target);
        if (!written.ok) {
            err += prefix + "cannot read back the scratch copy: " + written.error + "\n";
            return 2;
        }
        if (!request.json) out += ChangesText(original.bytes, written.bytes, fileShown, askedNames);
    }
    return 0;
}

}  // namespace

int RunSet(const SetRequest& request, string& out, string& err) {
    FileReport report;
    report.file = ShownName(request.file);
    string told;
    int status = SetFile(request, out, told, report);
    err += told;
    if (request.json) {
        if (report.verdict.empty()) {
            // A file that cannot be read or written: the error output tells why (its last line),
            // and the JSON line names it too.
            string why = told;
            while (!why.empty() && why.back() == '\n') why.pop_back();
            why = why.substr(why.rfind('\n') == string::npos ? 0 : why.rfind('\n') + 1);
            const string prefix = string(kProgram) + ": " + report.file + ": ";
            if (why.rfind(prefix, 0) == 0) why = why.substr(prefix.size());
            report.verdict = why.rfind("cannot open", 0) == 0 ? "cannot open" : "cannot write";
            report.error = why;
        }
        string ignored;  // the error is on the error output already
        FileReportJson(report, false, out, ignored);
    }
    if (const int signal = StopSignal(); signal != 0) return 128 + signal;
    return status;
}

}  // namespace qb::eep
