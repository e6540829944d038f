// quillbrook-eep show: every setting of an image in the editor's own words, as text or JSON.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "records/Captions.h"
#include "records/Greeting.h"
#include "tools/quillbrook_eep/program/Commands.h"
#include "tools/quillbrook_eep/program/Files.h"
#include "tools/quillbrook_eep/program/Image.h"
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

string ShowJson(const Image& image, string_view fileName, bool compact) {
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
    const QJsonObject root{{"format", kJsonFormat},
                           {"file", QString::fromUtf8(fileName.data(), static_cast<qsizetype>(fileName.size()))},
                           {"refused", refusals.empty() ? QJsonValue(QJsonValue::Null) : QJsonValue(q(refusals.front()->refusal))},
                           {"pages", pages}};
    return TerminalSafeJson(
        QJsonDocument(root).toJson(compact ? QJsonDocument::Compact : QJsonDocument::Indented).toStdString());
}

QList<QCommandLineOption> ShowOptions() { return {QCommandLineOption(QStringLiteral("json"))}; }

int ShowCommand(const QCommandLineParser& parser, string& out, string& err, const EditorCommands&) {
    const QStringList operands = parser.positionalArguments();
    if (operands.isEmpty()) return Usage(err, "show takes at least one FILE", "show");
    const bool json = parser.isSet(QStringLiteral("json"));
    // Of several files, each listing is named by a comment line before it (text), or each file
    // is one JSON document on a line of its own.
    const bool several = operands.size() > 1;
    int status = 0;
    for (qsizetype i = 0; i < operands.size(); ++i) {
        const string shown = ShownName(operands[i]);
        const ImageBytes file = ReadImageBytes(SystemName(operands[i]));
        if (!file.ok) {
            err += CannotOpen(shown, file.error);
            status = WorseStatus(status, 2);
            continue;
        }
        const Image image = Analyse(file.bytes);
        if (ExitStatusOf(VerdictOf(image)) == 3) status = WorseStatus(status, 3);
        if (json) {
            out += several ? ShowJson(image, shown, true) + "\n" : ShowJson(image, shown);
            continue;
        }
        if (several && !out.empty()) out += '\n';
        // A file the editor refuses says so first, as a comment line (which names it); of a file
        // without its four record lines there is nothing more to show.
        const std::vector<const Finding*> refusals = Refusals(image);
        if (!refusals.empty()) {
            out += "# " + shown + ": refused: " + refusals.front()->refusal + "\n";
            if (refusals.front()->kind != FindingKind::Lines) out += ShowText(image);
        } else {
            if (several) out += "# " + shown + "\n";
            out += ShowText(image);
        }
    }
    return status;
}

}  // namespace qb::eep
