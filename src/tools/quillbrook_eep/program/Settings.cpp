// Reading SETTINGS: show's text form or its JSON form, into a wanted state.
#include "tools/quillbrook_eep/program/Settings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

#include "records/Captions.h"
#include "tools/quillbrook_eep/program/Report.h"
#include "tools/quillbrook_eep/program/Text.h"

namespace qb::eep {

using std::string;
using std::string_view;

const Wanted* WantedState::Find(const Settable* setting) const {
    for (const Wanted& w : settings)
        if (w.setting == setting) return &w;
    return nullptr;
}

namespace {

string_view TrimmedView(string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

string Trimmed(string_view text) { return string(TrimmedView(text)); }

// A text as people may type it, in one form: composed (a "u" followed by a combining
// diaeresis is "ü"), as show writes it. ASCII is composed as it stands.
string Composed(const string& text) {
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) return text;
    return QString::fromStdString(text).normalized(QString::NormalizationForm_C).toStdString();
}

class Reader {
public:
    explicit Reader(string_view name) : name_(name) {}

    // show's verdict on the image it lists: why the editor refuses it (the first one told).
    void Refused(const string& why) {
        if (refused_.empty()) refused_ = why;
    }

    // One setting of SETTINGS: its name and the value with its note as show's reader tells them.
    void Add(int line, const string& name, const string& value, const string& note, const string& given) {
        const Settable* setting = FindSetting(QString::fromStdString(name));
        if (!setting) {
            Problem(line, UnknownSetting(name));
            return;
        }
        Wanted w;
        w.setting = setting;
        w.given = given;
        w.value = Composed(value);
        w.note = Composed(note);
        if (note.empty() && setting->kind != SettingKind::Fixed) {
            // A greeting line is the text as it stands: the assignment takes one pair of double
            // quotes around a line off, so the text goes in quoted (a line that begins and ends
            // with a double quote keeps them).
            const string assigned = setting->kind == SettingKind::GreetingLine ? "\"" + value + "\"" : value;
            ParsedAssignment parsed = ParseAssignment(QString::fromStdString(setting->name + "=" + assigned));
            if (!parsed.assignment) {
                // In the words of set for the same NAME=VALUE.
                Problem(line, parsed.error);
                return;
            }
            // The value as show's reader tells it: "on" is ON, a greeting line in capitals.
            w.value = ShownValue(*parsed.assignment).toStdString();
            w.change = std::move(parsed.assignment);
        }
        for (const Wanted& other : state_.settings) {
            if (other.setting != setting) continue;
            if (other.value != w.value || other.note != w.note)
                Problem(line, setting->name + " is wanted twice, differently: \"" + other.given + "\" and \"" + given + "\"");
            return;
        }
        state_.settings.push_back(std::move(w));
    }

    void Problem(int line, const string& text) {
        errors_.push_back(string(name_) + (line > 0 ? ":" + std::to_string(line) : string()) + ": " + text);
    }

    ParsedSettings Result() {
        ParsedSettings result;
        if (!errors_.empty()) {
            result.errors = errors_;
            return result;
        }
        // In show's order, whatever the order of SETTINGS.
        std::stable_sort(state_.settings.begin(), state_.settings.end(),
                         [](const Wanted& a, const Wanted& b) { return a.setting < b.setting; });
        result.state = std::move(state_);
        result.refused = refused_;
        return result;
    }

private:
    string_view name_;
    WantedState state_;
    std::vector<string> errors_;
    string refused_;
};

// What is wrong with a value that Unescaped() does not read: the backslash that starts no escape.
string NoEscape(string_view text) {
    const string bad = BadEscape(text);
    return (bad == "\\" ? string("a lone \\ at the end") : bad) +
           " is no escape: a backslash starts \\\\, \\\" or \\xNN (NN two hex digits)";
}

// The page titles as show prints them.
bool IsPageTitle(const string& text) {
    return std::any_of(kPageTitles.begin(), kPageTitles.end(), [&](string_view title) { return title == text; });
}

// show of several files lists one image after the other: the wanted state of which?
string SeveralImages(int count) {
    return "lists " + std::to_string(count) +
           " images, as show prints several files; SETTINGS is the settings of one image (show one FILE, or give "
           "the image itself as SETTINGS)";
}

void ReadText(Reader& reader, string_view bytes) {
    std::vector<string_view> lines;
    for (std::size_t start = 0; start <= bytes.size();) {
        std::size_t end = bytes.find('\n', start);
        if (end == string_view::npos) end = bytes.size();
        lines.push_back(TrimmedView(bytes.substr(start, end - start)));
        start = end + 1;
    }
    // show names each image's listing by a comment line at its head: the first line, or one
    // after an empty line, followed by the first page's title ("# FILE", or "# FILE: refused:
    // WHY" of a refused image whose settings it lists), or by an empty line or the end ("# FILE:
    // refused: WHY" of one without its four record lines). Several such heads are show's listing
    // of several files, told alone, as the settings in them are no mistake; any other comment is
    // a comment, and a page title may come twice.
    static constexpr string_view kRefused = ": refused: ";
    std::vector<std::size_t> heads;
    std::size_t first = 0;
    while (first < lines.size() && lines[first].empty()) ++first;
    for (std::size_t i = first; i < lines.size(); ++i) {
        if (lines[i].rfind("# ", 0) != 0 || (i > first && !lines[i - 1].empty())) continue;
        const bool listing = i + 1 < lines.size() && lines[i + 1] == kPageTitles.front();
        const bool alone = (i + 1 == lines.size() || lines[i + 1].empty()) && lines[i].find(kRefused) != string::npos;
        if (listing || alone) heads.push_back(i);
    }
    if (heads.size() > 1) {
        reader.Problem(0, SeveralImages(static_cast<int>(heads.size())));
        return;
    }
    // show's line for an image the editor refuses: "# FILE: refused: WHY" at the listing's head.
    if (heads.size() == 1) {
        const string_view head = lines[heads.front()];
        if (const std::size_t at = head.find(kRefused); at != string::npos) reader.Refused(string(head.substr(at + kRefused.size())));
    }
    int number = 0;
    std::size_t start = 0;
    while (start <= bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == string_view::npos) end = bytes.size();
        const string line = Trimmed(bytes.substr(start, end - start));
        start = end + 1;
        ++number;
        if (line.empty()) continue;
        if (line[0] == '#') continue;
        const std::size_t colon = line.find(':');
        if (colon == string::npos) {
            if (IsPageTitle(line)) continue;
            std::vector<string> titles(kPageTitles.begin(), kPageTitles.end());
            reader.Problem(number, "\"" + Escaped(line, true) + "\" is neither a page title nor NAME: VALUE" +
                                       DidYouMean(ClosestOf(line, titles)));
            continue;
        }
        const string name = Trimmed(line.substr(0, colon));
        string rest = Trimmed(line.substr(colon + 1));
        string value;
        string note;
        // A greeting line is quoted (its own characters escaped); any value may be followed by
        // " (note)".
        std::size_t after = 0;
        if (!rest.empty() && rest[0] == '"') {
            std::size_t close = 1;
            while (close < rest.size() && rest[close] != '"') close += rest[close] == '\\' ? 2 : 1;
            if (close >= rest.size()) {
                reader.Problem(number, name + ": the value's closing \" is missing");
                continue;
            }
            const auto text = Unescaped(string_view(rest).substr(1, close - 1));
            if (!text) {
                reader.Problem(number, name + ": " + NoEscape(string_view(rest).substr(1, close - 1)));
                continue;
            }
            value = *text;
            after = close + 1;
        } else {
            const bool noteOnly = !rest.empty() && rest[0] == '(' && rest.back() == ')';
            std::size_t cut = noteOnly ? 0 : rest.find(" (");
            if (cut == string::npos || rest.back() != ')') cut = rest.size();
            const auto text = Unescaped(string_view(rest).substr(0, cut));
            if (!text) {
                reader.Problem(number, name + ": " + NoEscape(string_view(rest).substr(0, cut)));
                continue;
            }
            value = *text;
            after = cut;
        }
        const string tail = Trimmed(string_view(rest).substr(after));
        if (!tail.empty()) {
            if (tail.front() != '(' || tail.back() != ')') {
                reader.Problem(number, name + ": \"" + Escaped(tail, true) + "\" after the value is no (note)");
                continue;
            }
            note = tail.substr(1, tail.size() - 2);
        }
        reader.Add(number, name, value, note, name + ": " + rest);
    }
}

void ReadJson(Reader& reader, string_view bytes) {
    QJsonParseError error{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())), &error);
    if (error.error == QJsonParseError::GarbageAtEnd) {
        // show --json of several files: one document a line.
        int documents = 0;
        for (std::size_t at = 0; at < bytes.size(); ++at)
            if (bytes[at] == '{' && (at == 0 || bytes[at - 1] == '\n')) ++documents;
        if (documents > 1) {
            reader.Problem(0, SeveralImages(documents));
            return;
        }
    }
    if (error.error != QJsonParseError::NoError) {
        reader.Problem(0, "not JSON as show --json prints it: " + error.errorString().toStdString() + " at offset " +
                              std::to_string(error.offset));
        return;
    }
    if (const QJsonValue refused = document.object().value(QStringLiteral("refused")); refused.isString())
        reader.Refused(Escaped(refused.toString().toStdString(), false));
    // A JSON form newer than this program's: its keys may mean what this program does not know.
    // Any other format than the number this program writes is no form of show --json.
    const QJsonValue format = document.object().value(QStringLiteral("format"));
    if (format.isDouble() && format.toDouble() == format.toInt() && format.toInt() > kJsonFormat) {
        reader.Problem(0, "show --json of format " + std::to_string(format.toInt()) + ", newer than this program's " +
                              std::to_string(kJsonFormat));
        return;
    }
    if (!format.isDouble() || format.toDouble() != kJsonFormat) {
        reader.Problem(0, "not JSON as show --json prints it: its \"format\" is not the number " + std::to_string(kJsonFormat));
        return;
    }
    const QJsonValue pages = document.object().value(QStringLiteral("pages"));
    if (!pages.isArray()) {
        reader.Problem(0, "not JSON as show --json prints it: it has no \"pages\" list");
        return;
    }
    for (const QJsonValue page : pages.toArray()) {
        for (const QJsonValue entry : page.toObject().value(QStringLiteral("settings")).toArray()) {
            const QJsonObject s = entry.toObject();
            const QJsonValue name = s.value(QStringLiteral("name"));
            const QJsonValue value = s.value(QStringLiteral("value"));
            const QJsonValue note = s.value(QStringLiteral("note"));
            if (!name.isString() || !value.isString() || !(note.isString() || note.isNull() || note.isUndefined())) {
                reader.Problem(0, "a setting without a \"name\" and a \"value\" string: " +
                                      QJsonDocument(s).toJson(QJsonDocument::Compact).toStdString());
                continue;
            }
            const string n = name.toString().toStdString();
            const string v = value.toString().toStdString();
            const string t = note.toString().toStdString();
            // As the messages quote it, on their one line (a JSON string may hold a newline).
            const string given = Escaped(n, false) + ": " + Escaped(v, false) + (t.empty() ? "" : " (" + Escaped(t, false) + ")");
            reader.Add(0, n, v, t, given);
        }
    }
}

}  // namespace

ParsedSettings ParseSettings(string_view bytes, string_view name) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);  // a byte-order mark
    Reader reader(name);
    const string start = Trimmed(bytes.substr(0, std::min<std::size_t>(bytes.size(), 64)));
    if (!start.empty() && start[0] == '{')
        ReadJson(reader, bytes);
    else
        ReadText(reader, bytes);
    return reader.Result();
}

}  // namespace qb::eep
