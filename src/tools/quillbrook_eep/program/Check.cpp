// quillbrook-eep check: the verdict on each image, then what the editor would refuse, ignore or
// change on open and save, with line numbers.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

#include "tools/quillbrook_eep/program/Commands.h"
#include "tools/quillbrook_eep/program/Files.h"
#include "tools/quillbrook_eep/program/Text.h"

namespace qb::eep {

using std::string;
using std::string_view;

// The line number is written only when it is above 0; a finding without one speaks for the whole
// file. The text ends with a line break, which AppliedChanges takes off again.
string FindingLine(const Finding& f, string_view fileName) {
    string out(fileName);
    if (f.line > 0) out += ":" + std::to_string(f.line);
    return out + ": [" + string(KindName(f.kind)) + "] " + f.text + "\n";
}

// A refused image lists only the findings that refuse it, unless all are asked for. One that would
// merely be changed lists all its findings whatever the option says.
string CheckText(const Image& image, string_view fileName, bool all) {
    if (image.findings.empty()) return string(fileName) + ": OK\n";
    const std::vector<const Finding*> refusals = Refusals(image);
    string out(fileName);
    if (!refusals.empty()) {
        // The headline gives the first refusal's reason; the lines below give each finding's own
        // text.
        out += ": refused: " + refusals.front()->refusal + "\n";
        if (!all) {
            for (const Finding* f : refusals) out += FindingLine(*f, fileName);
            return out;
        }
    } else {
        const std::size_t n = image.findings.size();
        out += ": changed on save (" + std::to_string(n) + (n == 1 ? " finding)\n" : " findings)\n");
    }
    for (const Finding& f : image.findings) out += FindingLine(f, fileName);
    return out;
}

namespace {

QString Q(string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

const char* VerdictWord(Verdict verdict) {
    switch (verdict) {
        case Verdict::Ok: return "OK";
        case Verdict::ChangedOnSave: return "changed on save";
        case Verdict::Refused: return "refused";
    }
    // Reached only for a value outside the enum, which then counts as refused rather than as OK.
    return "refused";
}

}  // namespace

QJsonObject CheckJson(const Image& image, string_view fileName) {
    const Verdict verdict = VerdictOf(image);
    const std::vector<const Finding*> refusals = Refusals(image);
    QJsonArray findings;
    for (const Finding& f : image.findings) {
        // The addresses are compared, not the contents, so f must be a reference into
        // image.findings; a copy in the loop would never be found among the refusals.
        const bool refuses = std::find(refusals.begin(), refusals.end(), &f) != refusals.end();
        findings.append(QJsonObject{{"line", f.line > 0 ? QJsonValue(f.line) : QJsonValue(QJsonValue::Null)},
                                    {"kind", Q(KindName(f.kind))},
                                    {"message", Q(f.text)},
                                    {"refuses", refuses}});
    }
    return QJsonObject{{"file", Q(fileName)},
                       {"verdict", QLatin1String(VerdictWord(verdict))},
                       {"reason", refusals.empty() ? QJsonValue(QJsonValue::Null) : QJsonValue(Q(refusals.front()->refusal))},
                       {"status", ExitStatusOf(verdict)},
                       {"findings", findings}};
}

// CheckCommand asks for these options by the long names, so a renamed option must be changed in
// both places.
QList<QCommandLineOption> CheckOptions() {
    return {QCommandLineOption(QStringList{QStringLiteral("q"), QStringLiteral("quiet")}),
            QCommandLineOption(QStringLiteral("all")), QCommandLineOption(QStringLiteral("json"))};
}

int CheckCommand(const QCommandLineParser& parser, string& out, string& err, const EditorCommands&) {
    const QStringList operands = parser.positionalArguments();
    auto utf8 = [](const QString& name) { return ShownName(name); };
    if (operands.isEmpty()) return Usage(err, "check takes at least one FILE", "check");
    const bool json = parser.isSet(QStringLiteral("json"));
    const bool quiet = parser.isSet(QStringLiteral("quiet"));
    // The exit status is carried through all files by WorseStatus, so one good file does not hide
    // an earlier bad one.
    int status = 0;
    QJsonArray files;
    for (const QString& path : operands) {
        const ImageBytes file = ReadImageBytes(SystemName(path));
        // A file that cannot be read is told on err even with --quiet and does not stop the
        // others. In JSON it gets an entry with the same keys as an analysed file and an empty
        // list of findings, so a reader needs no special case.
        if (!file.ok) {
            err += CannotOpen(ShownName(path), file.error);
            status = WorseStatus(status, 2);
            files.append(QJsonObject{{"file", Q(utf8(path))},
                                     {"verdict", QStringLiteral("cannot open")},
                                     {"reason", Q(file.error)},
                                     {"status", 2},
                                     {"findings", QJsonArray()}});
            continue;
        }
        const Image image = Analyse(file.bytes);
        status = WorseStatus(status, ExitStatusOf(VerdictOf(image)));
        // The JSON entries are only collected here, since the document has to be written as a
        // whole with the final status; the plain text can be added file by file.
        if (json)
            files.append(CheckJson(image, utf8(path)));
        else if (!quiet)
            out += CheckText(image, ShownName(path), parser.isSet(QStringLiteral("all")));
    }
    // --quiet silences the JSON as well, leaving the exit status and the messages on err.
    if (json && !quiet)
        out += TerminalSafeJson(
            QJsonDocument(QJsonObject{{"format", kJsonFormat}, {"files", files}, {"status", status}}).toJson(QJsonDocument::Indented).toStdString());
    return status;
}

}  // namespace qb::eep
