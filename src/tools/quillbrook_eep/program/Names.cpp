// quillbrook-eep names: every setting that show prints, the values it takes and what the editor
// needs before its control can be reached, all from the tables the editor is built from.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "records/Captions.h"
#include "tools/quillbrook_eep/program/Assignments.h"
#include "tools/quillbrook_eep/program/Commands.h"
#include "tools/quillbrook_eep/program/Files.h"
#include "tools/quillbrook_eep/program/Text.h"

namespace qb::eep {

using std::string;

namespace {

QString Q(const string& utf8) { return QString::fromStdString(utf8); }

// An empty list becomes an empty array, not null, so "values" and "needs" are arrays in every
// entry of NamesJson().
QJsonArray Strings(const std::vector<string>& list) {
    QJsonArray array;
    for (const string& s : list) array.append(Q(s));
    return array;
}

// The separator goes in only once out holds text: "ON" and "OFF" with " | " give "ON | OFF". An
// empty string at the front therefore gets no separator behind it.
string Joined(const std::vector<string>& list, const string& separator) {
    string out;
    for (const string& s : list) out += (out.empty() ? "" : separator) + s;
    return out;
}

// The values in one line: "ON | OFF", "1 to 9", "80 to 125 °C", or words.
string ValuesLine(const Settable& s) {
    // A range wins over listed values. From 80, to 125 and unit "°C" give "80 to 125 °C"; an empty
    // unit adds no trailing blank.
    if (const auto range = Range(s))
        return std::to_string(range->from) + " to " + std::to_string(range->to) + (range->unit.empty() ? "" : " " + range->unit);
    const std::vector<string> values = Values(s);
    if (!values.empty()) return Joined(values, " | ");
    // Reached only by a setting with neither a range nor listed values.
    return ValuesInWords(s);
}

}  // namespace

// Goes through all settings once per page, so the grouping holds whatever order Settables() has;
// within a page that order stays. A setting whose page is outside 0 to kPageCount - 1 would not be
// listed.
string NamesText() {
    string out;
    for (int page = 0; page < kPageCount; ++page) {
        if (page > 0) out += '\n';
        out += string(kPageTitles[static_cast<std::size_t>(page)]) + "\n";
        for (const Settable& s : Settables()) {
            if (s.page != page) continue;
            out += "  " + s.name + ": " + ValuesLine(s);
            const std::vector<string> needs = Needs(s);
            if (!needs.empty()) out += " (needs " + Joined(needs, ", ") + ")";
            out += "\n";
        }
    }
    return out;
}

// One flat array in the order of Settables(), each entry carrying its page title. The page indexes
// kPageTitles unchecked here, so it must be a valid index.
string NamesJson() {
    QJsonArray settings;
    for (const Settable& s : Settables()) {
        QJsonObject entry{{"page", Q(string(kPageTitles[static_cast<std::size_t>(s.page)]))},
                          {"name", Q(s.name)},
                          {"control", s.kind != SettingKind::Fixed},
                          {"values", Strings(Values(s))},
                          {"needs", Strings(Needs(s))}};
        // The key is there for every setting, null without a range, so a reader need not test for
        // it. Unlike ValuesLine(), which picks one form, the entry gives values, range and
        // description side by side.
        if (const auto range = Range(s))
            entry.insert("range", QJsonObject{{"from", range->from}, {"to", range->to},
                                              {"unit", range->unit.empty() ? QJsonValue(QJsonValue::Null) : QJsonValue(Q(range->unit))}});
        else
            entry.insert("range", QJsonValue(QJsonValue::Null));
        const string words = ValuesInWords(s);
        entry.insert("description", words.empty() ? QJsonValue(QJsonValue::Null) : QJsonValue(Q(words)));
        settings.append(entry);
    }
    // The indented form ends with its own line break, so none is added.
    return TerminalSafeJson(QJsonDocument(QJsonObject{{"format", kJsonFormat}, {"settings", settings}}).toJson(QJsonDocument::Indented).toStdString());
}

QList<QCommandLineOption> NamesOptions() { return {QCommandLineOption(QStringLiteral("json"))}; }

int NamesCommand(const QCommandLineParser& parser, string& out, string& err, const EditorCommands&) {
    if (!parser.positionalArguments().isEmpty()) return Usage(err, "names takes no FILE", "names");
    // The option name must match the one in NamesOptions().
    out += parser.isSet(QStringLiteral("json")) ? NamesJson() : NamesText();
    return 0;
}

QList<QCommandLineOption> HelpOptions() { return {}; }

// help [COMMAND]: lives beside names, the other command about the tool itself.
int HelpCommand(const QCommandLineParser& parser, string& out, string& err, const EditorCommands&) {
    const QStringList operands = parser.positionalArguments();
    if (operands.isEmpty()) {
        out += HelpText();
        return 0;
    }
    if (operands.size() > 1) return Usage(err, "help takes one COMMAND", "help");
    std::vector<string> names;
    // One pass both looks for the command and collects the names; without a match the list is
    // complete for ClosestOf().
    for (const CommandSpec& spec : CommandSpecs()) {
        names.emplace_back(spec.name);
        if (operands[0] != QLatin1String(spec.name)) continue;
        out += CommandHelpText(spec.name);
        return 0;
    }
    const string name = operands[0].toStdString();
    const std::vector<string> closest = ClosestOf(name, names);
    // The typed word is quoted through ShownArgument(), while the comparison above used it raw.
    // Only the first of the closest names is suggested.
    return Usage(err, "help: unknown command '" + ShownArgument(operands[0]) + "'" +
                          (closest.empty() ? string() : "; did you mean '" + closest.front() + "'?"),
                 "help");
}

}  // namespace qb::eep
