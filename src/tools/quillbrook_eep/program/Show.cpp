// quillbrook-eep show: every setting of an image in the editor's own words, as text or JSON.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "records/Captions.h"
#include "records/Greeting.h"
#include "tools/quillbrook_eep/program/Commands.h"
#include "tools/quillbrook_eep/program/Files.h"
#include "tools/quillbrook_eep/program/Text.h"

namespace qb::eep {

using std::string;
using std::string_view;

string ShowText(const Image& image) {
    string out;
    for (int page = 0; page < kPageCount; ++page) {
        if (page > 0) out += '\n';
        out += kPageTitles[static_cast<std::size_t>(page)];
        out += '\n';
        for (const Setting& s : image.settings)
            if (s.page == page) out += "  " + s.name + ": " + s.Text() + "\n";
    }
    return out;
}

string ShowJson(const Image& image, string_view fileName) {
    auto q = [](string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); };
    QJsonArray pages;
    for (int page = 0; page < kPageCount; ++page) {
        QJsonArray settings;
        for (const Setting& s : image.settings) {
            if (s.page != page) continue;
            settings.append(QJsonObject{{"name", q(s.name)},
                                        {"value", q(s.value)},
                                        {"stored", greeting::TextOfBytes(s.stored)},
                                        {"note", s.note.empty() ? QJsonValue(QJsonValue::Null) : QJsonValue(q(s.note))},
                                        {"line", s.line}});
        }
        pages.append(QJsonObject{{"title", q(kPageTitles[static_cast<std::size_t>(page)])}, {"settings", settings}});
    }
    const std::vector<const Finding*> refusals = Refusals(image);
    const QJsonObject root{{"file", QString::fromUtf8(fileName.data(), static_cast<qsizetype>(fileName.size()))},
                           {"refused", refusals.empty() ? QJsonValue(QJsonValue::Null) : QJsonValue(q(refusals.front()->refusal))},
                           {"pages", pages}};
    return TerminalSafeJson(QJsonDocument(root).toJson(QJsonDocument::Indented).toStdString());
}

QList<QCommandLineOption> ShowOptions() { return {QCommandLineOption(QStringLiteral("json"))}; }

int ShowCommand(const QCommandLineParser& parser, string& out, string& err, const EditorCommands&) {
    const QStringList operands = parser.positionalArguments();
    auto utf8 = [](const QString& name) { return ShownName(name); };
    if (operands.size() != 1) return Usage(err, "show takes one FILE", "show");
    const ImageBytes file = ReadImageBytes(SystemName(operands[0]));
    if (!file.ok) {
        err += CannotOpen(ShownName(operands[0]), file.error);
        return 2;
    }
    const Image image = Analyse(file.bytes);
    const Verdict verdict = VerdictOf(image);
    if (parser.isSet(QStringLiteral("json"))) {
        out += ShowJson(image, utf8(operands[0]));
    } else {
        // A file the editor refuses says so first, as a comment line; of a file without its four
        // record lines there is nothing more to show.
        const std::vector<const Finding*> refusals = Refusals(image);
        if (!refusals.empty()) {
            out += "# " + ShownName(operands[0]) + ": refused: " + refusals.front()->refusal + "\n";
            if (refusals.front()->kind != FindingKind::Lines) out += ShowText(image);
        } else {
            out += ShowText(image);
        }
    }
    return ExitStatusOf(verdict) == 3 ? 3 : 0;
}

}  // namespace qb::eep
