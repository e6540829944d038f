/*
 * Checks NAME=VALUE arguments and answers what the settings are called, which values they take and
 * what they need first. One list of settings, built once from the record, CAN and warning tables,
 * serves every function, and an assignment holds a pointer into it, so the list must stay as
 * built. ParseAssignment splits the argument, finds the setting by name, lets its kind choose the
 * rule for the value and stores the value in the tables' spelling. Names, words and suggestions
 * are compared in one folded form. Failures come back as a status and a text in the result, not as
 * exceptions.
 */
#include "tools/quillbrook_eep/program/Assignments.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>

#include "image/QtText.h"
#include "records/CanLayout.h"
#include "records/Captions.h"
#include "records/Greeting.h"
#include "records/Record0Layout.h"
#include "records/SlotCodes.h"
#include "records/WarningTable.h"
#include "tools/quillbrook_eep/program/Files.h"
#include "tools/quillbrook_eep/program/Text.h"

namespace qb::eep {

namespace {

using std::string;

// The last number of each entry is its page, and the meaning of the index depends on the kind. The
// order of the pushes is the order that every walk over the list sees, suggestions included.
std::vector<Settable> BuildSettables() {
    using namespace record0;
    std::vector<Settable> settables;
    // The order of `show`: record 0's fields and its version marker, the greeting lines, the
    // CAN rows, the warning.
    for (const Field& field : kFields) {
        switch (field.kind) {
            case FieldKind::Switch:
            case FieldKind::Flag: settables.push_back({SettingKind::Switch, FieldName(field.id), field.id, 0}); break;
            case FieldKind::Level: settables.push_back({SettingKind::Level, FieldName(field.id), field.id, 0}); break;
            case FieldKind::StartBehaviour:
                settables.push_back({SettingKind::Start, FieldName(field.id), field.id, 0});
                break;
            case FieldKind::Slot:
                // Slots count from 1: the field kSlot1 gives 1 and the next field id gives 2.
                // Needs() relies on this to pick out slots 1 and 2.
                settables.push_back({SettingKind::Slot, FieldName(field.id), field.id - kSlot1 + 1, 0});
                break;
            case FieldKind::Reserved: break;
        }
    }
    // Both Fixed entries carry index 0, so ParseAssignment and ValuesInWords tell them apart by
    // name.
    settables.push_back({SettingKind::Fixed, string(kVersionName), 0, 0});
    for (std::size_t i = 0; i < greeting::kLines.size(); ++i)
        settables.push_back({SettingKind::GreetingLine, string(greeting::kLines[i].name), static_cast<int>(i), 1});
    // A CAN row is known by its data byte, not by its place in the table, unlike a greeting line,
    // whose index is its position.
    for (const can::CanRow& row : can::kRows) settables.push_back({SettingKind::CanRow, row.label, row.dataByte, 2});
    settables.push_back({SettingKind::WarningSwitch, string(warning::kWarningTitle), 0, 3});
    settables.push_back({SettingKind::Temperature, string(warning::kTemperatureName), 0, 3});
    settables.push_back({SettingKind::Fixed, string(warning::kRawValueName), 0, 3});
    return settables;
}

// A text as people may type it, in one form: composed (a "u" followed by a combining
// diaeresis, as some editors and file systems write it, is "ü").
QString Composed(const QString& text) { return text.normalized(QString::NormalizationForm_C); }

// A name or a value as it is compared: lower case, single blanks, umlauts and ß spelt out.
QString Folded(const QString& name) {
    // Composing comes first, so that a decomposed umlaut is one character when the replacements
    // look for it. Lower case comes before them too, so capital umlauts need no replacements of
    // their own: " Öltemperatur " becomes "oeltemperatur".
    QString folded = Composed(name).simplified().toLower();
    folded.replace(QChar(u'ä'), QLatin1String("ae"));
    folded.replace(QChar(u'ö'), QLatin1String("oe"));
    folded.replace(QChar(u'ü'), QLatin1String("ue"));
    folded.replace(QChar(u'ß'), QLatin1String("ss"));
    return folded;
}

// A word of the editor's (a caption, a value's name) as Folded() gives it, each folded once: a
// SETTINGS of a million lines asks for the same few words a million times.
const QString& FoldedWord(std::string_view word) {
    // Several threads may ask at once, so lookup and insertion share one lock. The caller reads
    // the returned reference after the lock is gone, which holds only as long as no entry is ever
    // erased or changed.
    static std::mutex mutex;
    static std::map<string, QString, std::less<>> words;  // a node stays where it is
    const std::lock_guard<std::mutex> lock(mutex);
    // The map's std::less<> lets find() take the string_view as it is; a string is built only for
    // a word not yet known.
    auto known = words.find(word);
    if (known == words.end()) known = words.emplace(string(word), Folded(ToQ(word))).first;
    return known->second;
}

// Whether a value, folded, is the word, however it is written (as a name is found).
bool SameWord(const QString& folded, std::string_view word) { return folded == FoldedWord(word); }

string Utf8(const QString& text) { return text.toStdString(); }

// Status 1 is for a setting that was recognised but that no control sets; wrong names and values
// get status 2.
ParsedAssignment Refused(const QString& argument, const string& why) {
    ParsedAssignment result;
    result.status = 1;
    result.error = ShownArgument(argument) + ": " + why;
    return result;
}

// A value that the setting never takes: a wrong command line or a wrong SETTINGS, told with the
// values it takes and the closest of them.
ParsedAssignment NoValue(const Settable& setting, const QString& value, const string& values) {
    // The suggestions come from Values(), so a level or a temperature, which has no list of
    // values, gets the explanation without "did you mean".
    ParsedAssignment result;
    result.status = 2;
    result.error = "\"" + ShownArgument(value, true) + "\" is no value of " + setting.name + ": " + values +
                   DidYouMean(ClosestValues(setting, Utf8(value)));
    return result;
}

// Only for a Level or a Temperature: Range() is empty for the other kinds, and it is dereferenced
// here without a test.
ParsedAssignment OutsideRange(const Settable& setting, const QString& value) {
    ParsedAssignment result;
    result.status = 2;
    const ValueRange range = *Range(setting);
    result.error = setting.name + " " + ShownArgument(value) + " is outside " + std::to_string(range.from) + " to " +
                   std::to_string(range.to) + (range.unit.empty() ? "" : " " + range.unit);
    return result;
}

}  // namespace

// Built on the first call; C++ makes that initialisation happen once even when threads race for
// it. Pointers to its elements stay valid because the vector is const.
const std::vector<Settable>& Settables() {
    static const std::vector<Settable> settables = BuildSettables();
    return settables;
}

const Settable* FindSetting(const QString& name) {
    // A name as show prints it is found as it stands; any other is folded, and compared with
    // the settings' names folded, which are folded once, when a name first needs them (a
    // SETTINGS of a million lines asks a million times).
    static const std::vector<QString> names = [] {
        std::vector<QString> all;
        for (const Settable& setting : Settables()) all.push_back(ToQ(setting.name));
        return all;
    }();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return &Settables()[i];
    static const std::vector<QString> folded = [] {
        std::vector<QString> all;
        for (const QString& shown : names) all.push_back(Folded(shown));
        return all;
    }();
    // Reached only when no name matched exactly, so the cost of folding is spared for names copied
    // from show.
    const QString wanted = Folded(name);
    for (std::size_t i = 0; i < folded.size(); ++i)
        if (folded[i] == wanted) return &Settables()[i];
    return nullptr;
}

// Only a greeting line differs from its stored form here; the other values already have the
// tables' spelling from ParseAssignment.
QString ShownValue(const Assignment& assignment) {
    if (assignment.setting->kind == SettingKind::GreetingLine) return greeting::UpperText(assignment.value);
    return assignment.value;
}

namespace {

// The number of single-character edits from one text to the other.
int EditDistance(const QString& a, const QString& b) {
    // One row is enough: before round i, row[j] is the distance from the first i - 1 characters of
    // a to the first j of b. It starts as 0, 1, 2 and so on, the insertions needed from an empty
    // text.
    std::vector<int> row(static_cast<std::size_t>(b.size()) + 1);
    for (std::size_t j = 0; j < row.size(); ++j) row[j] = static_cast<int>(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        // The value up and to the left would be overwritten by the time it is needed, so it is
        // carried along in a variable.
        int diagonal = row[0];
        row[0] = static_cast<int>(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int above = row[static_cast<std::size_t>(j)];
            // The cheapest of dropping a character of a, inserting one of b, or keeping or
            // replacing one. From "on" to "off" the result is 2: one replacement and one
            // insertion.
            row[static_cast<std::size_t>(j)] =
                std::min({above + 1, row[static_cast<std::size_t>(j - 1)] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row.back();
}

}  // namespace

std::vector<string> ClosestOf(const string& given, const std::vector<string>& candidates) {
    const QString wanted = Folded(QString::fromStdString(given));
    // Near enough: a third of the word may be wrong, at least two characters.
    const int limit = std::max<int>(2, static_cast<int>(wanted.size()) / 3);
    // One more than the limit, so the first candidate within the limit becomes the best so far.
    int best = limit + 1;
    std::vector<string> closest;
    for (const string& candidate : candidates) {
        const QString folded = Folded(QString::fromStdString(candidate));
        // A word that the given one starts or that starts it ("CAN ID 43" for "CAN ID 43A").
        const int distance = folded.startsWith(wanted) || wanted.startsWith(folded)
                                 ? std::min<int>(limit, static_cast<int>(std::abs(folded.size() - wanted.size())))
                                 : EditDistance(wanted, folded);
        if (distance > limit || distance > best) continue;
        // A closer candidate throws out those collected before; an equally close one joins them.
        if (distance < best) closest.clear();
        best = distance;
        closest.push_back(candidate);
    }
    // Of more than four equally close words, the first four in the candidates' order are kept.
    if (closest.size() > 4) closest.resize(4);
    return closest;
}

std::vector<string> ClosestNames(const string& given) {
    std::vector<string> names;
    for (const Settable& setting : Settables()) names.push_back(setting.name);
    return ClosestOf(given, names);
}

std::vector<string> ClosestValues(const Settable& setting, const string& given) {
    return ClosestOf(given, Values(setting));
}

string DidYouMean(const std::vector<string>& closest) {
    if (closest.empty()) return {};
    string out = "; did you mean ";
    // Three words come out as "A", "B" or "C"; two are joined by "or" alone.
    for (std::size_t i = 0; i < closest.size(); ++i)
        out += (i == 0 ? "" : i + 1 == closest.size() ? " or " : ", ") + ("\"" + closest[i] + "\"");
    return out + "?";
}

string UnknownSetting(const string& name) {
    return "unknown setting \"" + Escaped(name, true) + "\"" + DidYouMean(ClosestNames(name));
}

ParsedAssignment ParseAssignment(const QString& argument) {
    ParsedAssignment result;
    // Only the first equals sign separates, so later ones belong to the value. "=ON" passes this
    // test with an empty name and is left to the name lookup.
    const qsizetype equals = argument.indexOf(QLatin1Char('='));
    if (equals < 0) {
        result.status = 2;
        result.error = "\"" + ShownArgument(argument, true) + "\" is not NAME=VALUE";
        return result;
    }
    const QString name = argument.left(equals);
    const QString given = argument.mid(equals + 1);
    const Settable* setting = FindSetting(name);
    if (!setting) {
        result.status = 2;
        result.error = "unknown setting \"" + ShownArgument(name.trimmed(), true) + "\"" + DidYouMean(ClosestNames(Utf8(name.trimmed())));
        return result;
    }
    Assignment a;
    a.setting = setting;
    a.argument = argument;
    // Blanks around a value are dropped for every kind except the greeting line, which starts
    // again from the untrimmed text below.
    const QString value = Composed(given).trimmed();
    // The value as a word is compared, for the settings whose values are words.
    const bool words = setting->kind == SettingKind::Switch || setting->kind == SettingKind::CanRow ||
                       setting->kind == SettingKind::WarningSwitch || setting->kind == SettingKind::Slot;
    const QString folded = words ? Folded(value) : QString();
    switch (setting->kind) {
        case SettingKind::Switch:
        case SettingKind::CanRow:
        case SettingKind::WarningSwitch:
            if (SameWord(folded, kOnCaption))
                a.value = ToQ(kOnCaption);
            else if (SameWord(folded, kOffCaption))
                a.value = ToQ(kOffCaption);
            else
                return NoValue(*setting, value, setting->name + " is ON or OFF");
            break;
        case SettingKind::Start: {
            using record0::StartMode;
            // With the blanks taken out of both sides, "mod1" and "MOD 1" both meet the caption
            // "Mod 1". What is stored is the caption with its blank.
            const QString compact = Folded(QString(value).remove(QLatin1Char(' ')));
            for (StartMode mode : {StartMode::Off, StartMode::Mod1, StartMode::Mod2}) {
                string caption(record0::StartCaption(mode));
                caption.erase(std::remove(caption.begin(), caption.end(), ' '), caption.end());
                if (SameWord(compact, caption)) a.value = ToQ(record0::StartCaption(mode));
            }
            // An empty value is the sign that no caption matched.
            if (a.value.isEmpty()) return NoValue(*setting, value, setting->name + " is OFF, Mod 1 or Mod 2");
            break;
        }
        case SettingKind::Level: {
            bool ok = false;
            // The whole text must be a number: "5x" fails, and so does a number too large for int,
            // which is therefore told as no value rather than as outside the range. Writing the
            // number back below turns "05" into "5".
            a.number = value.toInt(&ok);
            if (!ok) return NoValue(*setting, value, setting->name + " is a level from 1 to 9");
            if (a.number < Range(*setting)->from || a.number > Range(*setting)->to) return OutsideRange(*setting, value);
            a.value = QString::number(a.number);
            break;
        }
        case SettingKind::Temperature: {
            // "95", "95°C" or "95 °C".
            QString number = value;
            // The unit is two characters long. "95 °C" loses them, then the blank before them, and
            // leaves "95"; DegreesText then gives every accepted spelling the same form.
            if (number.endsWith(QStringLiteral("°C"), Qt::CaseInsensitive)) number = number.chopped(2).trimmed();
            bool ok = false;
            a.number = number.toInt(&ok);
            if (!ok)
                return NoValue(*setting, value,
                               setting->name + " is a temperature from " + std::to_string(warning::kMinTemperature) +
                                   " to " + std::to_string(warning::kMaxTemperature) + " (°C)");
            if (a.number < Range(*setting)->from || a.number > Range(*setting)->to) return OutsideRange(*setting, value);
            a.value = ToQ(warning::DegreesText(a.number));
            break;
        }
        case SettingKind::Slot: {
            // The word for a switched-off slot is tested apart from the value names, and an empty
            // value afterwards means that neither matched.
            if (SameWord(folded, kDeaktiviert)) a.value = ToQ(kDeaktiviert);
            for (std::string_view name : kValueNames)
                if (SameWord(folded, name)) a.value = ToQ(name);
            if (a.value.isEmpty()) {
                string names = string(kDeaktiviert);
                for (std::string_view name : kValueNames) names += ", " + string(name);
                return NoValue(*setting, value, setting->name + " is one of " + names);
            }
            break;
        }
        case SettingKind::GreetingLine:
            // As typed; the double quotes that `show` puts around a line may enclose it (a
            // double quote is no character of a line).
            a.value = Composed(given);
            // The length test keeps a lone double quote from counting as both the opening and the
            // closing one. A pair with nothing between gives an empty line. Blanks inside the
            // quotes stay, and neither length nor characters are judged here.
            if (a.value.size() >= 2 && a.value.startsWith(QLatin1Char('"')) && a.value.endsWith(QLatin1Char('"')))
                a.value = a.value.mid(1, a.value.size() - 2);
            break;
        case SettingKind::Fixed:
            if (setting->name == record0::kVersionName)
                return Refused(argument, "the editor has no control for the version marker: it keeps the file's");
            return Refused(argument, "the editor takes " + setting->name + " from its threshold table: set " +
                                         string(warning::kTemperatureName) + " instead");
    }
    // Status stays 0 and the error empty, so the presence of the assignment marks success.
    result.assignment = std::move(a);
    return result;
}

// The same captions that ParseAssignment stores, so each value listed here is accepted there. An
// empty list means a range or a description in words applies instead.
std::vector<string> Values(const Settable& setting) {
    using record0::StartMode;
    switch (setting.kind) {
        case SettingKind::Switch:
        case SettingKind::CanRow:
        case SettingKind::WarningSwitch: return {string(kOnCaption), string(kOffCaption)};
        case SettingKind::Start:
            return {string(record0::StartCaption(StartMode::Off)), string(record0::StartCaption(StartMode::Mod1)),
                    string(record0::StartCaption(StartMode::Mod2))};
        case SettingKind::Slot: {
            std::vector<string> values{string(kDeaktiviert)};
            for (std::string_view name : kValueNames) values.emplace_back(name);
            return values;
        }
        case SettingKind::Level:
        case SettingKind::Temperature:
        case SettingKind::GreetingLine:
        case SettingKind::Fixed: break;
    }
    return {};
}

// ParseAssignment and OutsideRange both take their limits from here, and both ends are allowed
// values.
std::optional<ValueRange> Range(const Settable& setting) {
    if (setting.kind == SettingKind::Level) return ValueRange{record0::kMinLevel, record0::kMaxLevel, {}};
    if (setting.kind == SettingKind::Temperature)
        return ValueRange{warning::kMinTemperature, warning::kMaxTemperature, "°C"};
    return std::nullopt;
}

std::vector<string> Needs(const Settable& setting) {
    using namespace record0;
    // Builds one condition in the form that ParseAssignment reads, such as the switch's name
    // followed by "=" and the ON caption.
    const auto on = [](std::string_view name) { return string(name) + "=" + string(kOnCaption); };
    switch (setting.kind) {
        // A level's scroll bar shows while the switch in the field before it is ON.
        case SettingKind::Level: return {on(FieldName(static_cast<FieldId>(setting.index - 1)))};
        case SettingKind::Slot:
            // Slots 3 and up are free of conditions; only the first two depend on the start
            // behaviour, which must not be Mod 2.
            if (setting.index > 2) return {};
            return {FieldName(kStartBehaviour) + "=" + string(StartCaption(StartMode::Off)) + " or " +
                    string(StartCaption(StartMode::Mod1))};
        case SettingKind::GreetingLine: return {on(FieldName(kGreeting))};
        case SettingKind::CanRow: return {on(FieldName(kCanDongle))};
        case SettingKind::WarningSwitch: return {on(FieldName(kWarning))};
        // The temperature needs two switches: the one on page 1 and the warning's own, which in
        // turn needs the first. The list keeps that order.
        case SettingKind::Temperature: return {on(FieldName(kWarning)), on(warning::kWarningTitle)};
        case SettingKind::Switch:
        case SettingKind::Start:
        case SettingKind::Fixed: break;
    }
    return {};
}

string ValuesInWords(const Settable& setting) {
    if (setting.kind == SettingKind::GreetingLine) {
        string allowed;
        // Walks the single-byte codes from the blank upwards and asks the greeting rules about
        // each. The letters a to z are left out because the text says that they become capitals.
        // Each byte is turned into UTF-8, so an umlaut may take two bytes in the result.
        for (int code = 0x20; code <= 0xFF; ++code) {
            if (!greeting::IsAllowedCharacter(code) || (code >= 'a' && code <= 'z')) continue;
            allowed += Utf8(greeting::TextOfBytes(string(1, static_cast<char>(code))));
        }
        return "up to " + std::to_string(greeting::kLineLength) + " of \"" + allowed +
               "\" (small letters become capitals)";
    }
    if (setting.kind == SettingKind::Fixed) {
        if (setting.name == record0::kVersionName)
            return "no control: the editor keeps the file's \"" + string(record0::kVersionMarker) + "\"";
        return "no control: the editor takes it from its threshold table for " + string(warning::kTemperatureName);
    }
    // Empty for the kinds that Values() or Range() already describes.
    return {};
}

}  // namespace qb::eep
