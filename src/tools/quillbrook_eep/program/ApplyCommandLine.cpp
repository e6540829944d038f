// quillbrook-eep apply, as the program reads it: SETTINGS is read and understood, and every FILE
// named, before the editor starts (a misspelt name costs no editor); the editor's main window
// then brings each FILE to the wanted state (helper/ApplyInEditor.cpp).
#include <QFile>

#include "image/ImageFile.h"
#include "tools/quillbrook_eep/program/Commands.h"
#include "tools/quillbrook_eep/program/Files.h"
#include "tools/quillbrook_eep/program/Settings.h"

#include <cstdio>

namespace qb::eep {

using std::string;

QList<QCommandLineOption> ApplyOptions() {
    return {QCommandLineOption(QStringLiteral("dry-run")),
            QCommandLineOption(QStringList{QStringLiteral("q"), QStringLiteral("quiet")}),
            QCommandLineOption(QStringLiteral("json")),
            QCommandLineOption(QStringLiteral("exit-code")),
            QCommandLineOption(QStringList{QStringLiteral("j"), QStringLiteral("jobs")}, QString(), QStringLiteral("N"))};
}

namespace {

// SETTINGS' bytes: a file's (a regular one, as an image is read, or a pipe or a FIFO), or the
// standard input's for "-".
ImageBytes ReadSettings(const QString& name) {
    if (name != QLatin1String("-")) return ReadSettingsBytes(SystemName(name));
    ImageBytes in;
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly)) {
        in.error = input.errorString().toStdString();
        return in;
    }
    // Read to its end, as readAll() reads (a pipe's end is a failed read on Windows), but never
    // past the limit a SETTINGS file has: an endless pipe is refused once it brings one byte more,
    // instead of filling the memory.
    char chunk[64 * 1024];
    for (;;) {
        const qint64 got = input.read(chunk, sizeof chunk);
        if (got <= 0) break;
        if (static_cast<long long>(in.bytes.size()) + got > qb::kMaxImageFileSize) {
            in.bytes.clear();
            in.error = TooLargeWords();
            return in;
        }
        in.bytes.append(chunk, static_cast<std::size_t>(got));
    }
    in.ok = true;
    return in;
}

// An image as SETTINGS: what starts with a record line's ":" (after blanks and a byte-order
// mark) is an image file, as no line of show's text or JSON form does.
bool IsImage(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    const std::size_t first = bytes.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && bytes[first] == ':';
}

}  // namespace

int ApplyCommandLine(const QCommandLineParser& parser, string& out, string& err, const EditorCommands& editor) {
    QStringList operands = parser.positionalArguments();
    // apply SETTINGS FILE...
    if (operands.size() < 2) return Usage(err, "apply takes SETTINGS and at least one FILE", "apply");
    ApplyRequest request;
    request.settingsName = operands.takeFirst();
    for (const QString& file : operands) request.files.push_back(file);
    request.dryRun = parser.isSet(QStringLiteral("dry-run"));
    request.quiet = parser.isSet(QStringLiteral("quiet"));
    request.json = parser.isSet(QStringLiteral("json"));
    request.exitCode = parser.isSet(QStringLiteral("exit-code"));
    if (parser.isSet(QStringLiteral("jobs"))) {
        bool number = false;
        const int jobs = parser.value(QStringLiteral("jobs")).toInt(&number);
        if (!number || jobs < 1) return Usage(err, "-j takes the number of workers, 1 or more", "apply");
        request.jobs = jobs;
    }
    const string shownName = request.settingsName == QLatin1String("-") ? string("(standard input)")
                                                                         : ShownName(request.settingsName);
    ImageBytes settings = ReadSettings(request.settingsName);
    if (!settings.ok) {
        err += CannotOpen(shownName, settings.error);
        return 2;
    }
    // An image's settings as show prints them: the files are to be as the image is. One the
    // editor refuses has no settings to give.
    string settingsBytes = std::move(settings.bytes);
    if (IsImage(settingsBytes)) {
        const Image golden = Analyse(settingsBytes);
        if (const auto refusals = Refusals(golden); !refusals.empty()) {
            err += string(kProgram) + ": " + shownName + ": refused: " + refusals.front()->refusal +
                   "; an image as SETTINGS must be one the editor opens; nothing written\n";
            return 3;
        }
        settingsBytes = ShowText(golden);
    }
    const ParsedSettings parsed = ParseSettings(settingsBytes, shownName);
    if (!parsed.state) {
        for (const string& problem : parsed.errors) err += string(kProgram) + ": " + problem + "\n";
        err += string(kProgram) + ": nothing written\n";
        return 2;
    }
    // show's listing of an image the editor refuses, whether it lists the settings or not: as that
    // image given as SETTINGS (which it holds are the editor's to say, and it says none).
    if (!parsed.refused.empty()) {
        err += string(kProgram) + ": " + shownName + ": lists an image the editor refuses (" + parsed.refused +
               "), so there is nothing to apply; nothing written\n";
        return 3;
    }
    // A SETTINGS that names nothing would report every file as holding the wanted state: it is
    // mostly the empty output of a command that failed before apply in a pipe.
    if (parsed.state->settings.empty()) {
        err += string(kProgram) + ": " + shownName + ": names no setting, so there is nothing to apply" +
               (request.settingsName == QLatin1String("-")
                    ? " (if it comes from a pipe, the command before apply may have failed)"
                    : "") +
               "; nothing written\n";
        return 2;
    }
    request.state = *parsed.state;
    if (!editor.apply) {
        err += string(kProgram) + ": apply is not available in this build\n";
        return 2;
    }
    return editor.apply(request, out, err);
}

}  // namespace qb::eep
