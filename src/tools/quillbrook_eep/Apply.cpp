// quillbrook-eep apply, as the program reads it: SETTINGS is read and understood, and every FILE
// named, before the editor starts (a misspelt name costs no editor); the editor's main window
// then brings each FILE to the wanted state (ApplyCommand.cpp, in the helper program).
#include <QFile>

#include "tools/quillbrook_eep/Commands.h"
#include "tools/quillbrook_eep/Files.h"
#include "tools/quillbrook_eep/Settings.h"

#include <cstdio>

namespace qb::eep {

using std::string;

QList<QCommandLineOption> ApplyOptions() {
    return {QCommandLineOption(QStringLiteral("dry-run")),
            QCommandLineOption(QStringList{QStringLiteral("q"), QStringLiteral("quiet")})};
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
    const QByteArray bytes = input.readAll();
    in.ok = true;
    in.bytes.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return in;
}

}  // namespace

int ApplyCommandLine(const QCommandLineParser& parser, string& out, string& err, const EditorCommands& editor) {
    QStringList operands = parser.positionalArguments();
    // apply SETTINGS FILE...
    if (operands.size() < 2) return Usage(err, "apply takes SETTINGS and at least one FILE");
    ApplyRequest request;
    request.settingsName = operands.takeFirst();
    for (const QString& file : operands) request.files.push_back(file);
    request.dryRun = parser.isSet(QStringLiteral("dry-run"));
    request.quiet = parser.isSet(QStringLiteral("quiet"));
    const string shownName = request.settingsName == QLatin1String("-") ? string("(standard input)")
                                                                         : ShownName(request.settingsName);
    const ImageBytes settings = ReadSettings(request.settingsName);
    if (!settings.ok) {
        err += CannotOpen(shownName, settings.error);
        return 2;
    }
    const ParsedSettings parsed = ParseSettings(settings.bytes, shownName);
    if (!parsed.state) {
        for (const string& problem : parsed.errors) err += string(kProgram) + ": " + problem + "\n";
        err += string(kProgram) + ": nothing written\n";
        return 2;
    }
    request.settingsBytes = settings.bytes;
    if (!editor.apply) {
        err += string(kProgram) + ": apply is not available in this build\n";
        return 2;
    }
    return editor.apply(request, out, err);
}

}  // namespace qb::eep
