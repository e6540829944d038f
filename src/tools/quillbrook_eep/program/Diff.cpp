// quillbrook-eep diff: the settings that two images hold differently; and what a save changes in
// an image, line by line, for set's dry run.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

#include "image/ImageFile.h"
#include "tools/quillbrook_eep/program/Commands.h"
#include "tools/quillbrook_eep/program/Files.h"
#include "tools/quillbrook_eep/program/Text.h"

namespace qb::eep {

using std::string;
using std::string_view;

// Gives one line per differing setting, such as "NAME: ON -> OFF", in the order of the first
// image. Settings are paired by position, not by name.
std::vector<string> DiffLines(const Image& a, const Image& b) {
    std::vector<string> lines;
    // Both images list the same settings in the same order; only their values differ.
    const std::size_t n = std::min(a.settings.size(), b.settings.size());
    for (std::size_t i = 0; i < n; ++i) {
        const string before = a.settings[i].Text();
        const string after = b.settings[i].Text();
        if (before != after) lines.push_back(a.settings[i].name + ": " + before + " -> " + after);
    }
    return lines;
}

// First come the settings whose values differ, then for each changed line the reasons: what the
// user asked for, what check found there, or that the editor rewrote it.
string ChangesText(string_view beforeBytes, string_view afterBytes, string_view fileName,
                   const std::vector<string>& asked) {
    const Image before = Analyse(beforeBytes);
    const Image after = Analyse(afterBytes);
    string out;
    for (const string& line : DiffLines(before, after)) out += line + "\n";
    // With equal bytes nothing was saved differently, so the findings of the image are not offered
    // as reasons.
    if (beforeBytes == afterBytes) return out;

    // The number is there for sorting at the end; the listing already holds it as text.
    std::vector<std::pair<int, string>> why;  // line number, listing
    auto at = [&](int line, string_view kind, const string& text) {
        why.push_back({line, string(fileName) + ":" + std::to_string(line) + ": [" + string(kind) + "] " + text + "\n"});
    };
    const Lines a = SplitImageText(beforeBytes);
    const Lines b = SplitImageText(afterBytes);
    for (std::size_t k = 0; k < std::min(a.size(), b.size()); ++k) {
        if (a[k] == b[k]) continue;
        const int line = static_cast<int>(k) + 1;
        // Remembered so that the end of the round can tell whether this line was given any reason.
        const std::size_t listed = why.size();
        string names;
        const std::size_t n = std::min(before.settings.size(), after.settings.size());
        for (std::size_t i = 0; i < n; ++i) {
            const Setting& s = before.settings[i];
            // A setting counts as asked for only if it lies on this line, really changed, and is
            // in the caller's list. A value that was asked for but already held is not named.
            if (s.line != line || s.Text() == after.settings[i].Text()) continue;
            if (std::find(asked.begin(), asked.end(), s.name) == asked.end()) continue;
            names += (names.empty() ? "" : ", ") + s.name;
        }
        if (!names.empty()) at(line, "asked", names);
        for (const Finding& f : before.findings) {
            // Byte count and record type are kept; line breaks and a 00 byte are the whole file's.
            if (f.line != line || f.kind == FindingKind::ByteCount || f.kind == FindingKind::RecordType ||
                f.kind == FindingKind::LineBreak || f.kind == FindingKind::NulByte)
                continue;
            why.push_back({line, FindingLine(f, fileName)});
        }
        // Nothing was added for this line, so neither a request nor a finding explains the change.
        if (why.size() == listed) at(line, "rewritten", "the editor writes this line anew");
    }
    // These findings were skipped in the loop above because they concern the whole file. They are
    // added once here, whether or not the line they name differs.
    for (const Finding& f : before.findings)
        if (f.kind == FindingKind::LineBreak || f.kind == FindingKind::NulByte) why.push_back({f.line, FindingLine(f, fileName)});
    // Brings the whole-file findings to their place by line number. The sort must be stable, so
    // that within a line the request stays ahead of the findings.
    std::stable_sort(why.begin(), why.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    for (const auto& [line, text] : why) out += text;
    return out;
}

// Tells the same comparison as ChangesText, but as entries: first one for each changed setting,
// then one for each reason a line's bytes changed. Only the second sort carries a line number and
// a reason.
std::vector<AppliedChange> AppliedChanges(string_view beforeBytes, string_view afterBytes, string_view fileName,
                                          const std::vector<string>& named) {
    const Image before = Analyse(beforeBytes);
    const Image after = Analyse(afterBytes);
    std::vector<AppliedChange> changes;
    // Filled in the first loop and read in the second, so the settings have to be compared before
    // the lines.
    std::vector<int> settingLines;  // the lines whose changes a setting explains
    const std::size_t n = std::min(before.settings.size(), after.settings.size());
    for (std::size_t i = 0; i < n; ++i) {
        const Setting& s = before.settings[i];
        if (s.Text() == after.settings[i].Text()) continue;
        AppliedChange change;
        change.setting = s.name;
        change.from = s.Text();
        change.to = after.settings[i].Text();
        change.fromValue = s.value;
        change.fromNote = s.note;
        change.toValue = after.settings[i].value;
        change.toNote = after.settings[i].note;
        // True when the setting changed without being among the named ones, so the save itself
        // brought the change about.
        change.byEditor = std::find(named.begin(), named.end(), s.name) == named.end();
        changes.push_back(std::move(change));
        settingLines.push_back(s.line);
    }
    const Lines a = SplitImageText(beforeBytes);
    const Lines b = SplitImageText(afterBytes);
    // A line's change: its text before and after, and why in check's words.
    const auto lineChange = [&](int line, string why) {
        AppliedChange change;
        change.line = line;
        // FindingLine ends with a line break, which does not belong in an entry; the text for a
        // rewritten line has none to remove.
        if (!why.empty() && why.back() == '\n') why.pop_back();
        change.why = std::move(why);
        const auto k = static_cast<std::size_t>(line - 1);
        if (line > 0 && k < a.size()) change.from = Utf8OfBytes(a[k]);
        if (line > 0 && k < b.size()) change.to = Utf8OfBytes(b[k]);
        change.byEditor = true;
        changes.push_back(std::move(change));
    };
    for (std::size_t k = 0; k < std::min(a.size(), b.size()); ++k) {
        const int line = static_cast<int>(k) + 1;
        if (a[k] == b[k]) continue;
        const bool bySetting = std::find(settingLines.begin(), settingLines.end(), line) != settingLines.end();
        // A changed setting already accounts for its line, so such a line never gets the
        // "rewritten" entry.
        bool told = bySetting;
        for (const Finding& f : before.findings) {
            if (f.line != line) continue;
            // What the file as a whole shows is told once, below; a changed setting tells itself.
            const bool bytesOnly = f.kind == FindingKind::Checksum || f.kind == FindingKind::LowerCase ||
                                   f.kind == FindingKind::Reserved || f.kind == FindingKind::Length ||
                                   f.kind == FindingKind::StartCode || f.kind == FindingKind::Hex;
            if (f.kind == FindingKind::LineBreak || f.kind == FindingKind::NulByte || (bySetting && !bytesOnly)) continue;
            lineChange(line, FindingLine(f, fileName));
            told = true;
        }
        // Also reached when the line's only findings are of the whole-file kinds, since those were
        // skipped without setting told.
        if (!told)
            lineChange(line, string(fileName) + ":" + std::to_string(line) + ": [rewritten] the editor writes this line anew");
    }
    // As in ChangesText, whole-file findings count as reasons only when the save changed some
    // byte, and each is told once.
    if (beforeBytes != afterBytes) {
        for (const Finding& f : before.findings) {
            if (f.kind != FindingKind::LineBreak && f.kind != FindingKind::NulByte) continue;
            lineChange(f.line, FindingLine(f, fileName));
        }
    }
    return changes;
}

QList<QCommandLineOption> DiffOptions() { return {QCommandLineOption(QStringLiteral("json"))}; }

// Returns 0 when the settings agree and 1 when some differ; a wrong command line, an unreadable
// file or a refused image is reported through err with its own status.
int DiffCommand(const QCommandLineParser& parser, string& out, string& err, const EditorCommands&) {
    const QStringList operands = parser.positionalArguments();
    if (operands.size() != 2) return Usage(err, "diff takes two FILEs", "diff");
    // Both files are read and each one's problem told; an image that the editor refuses has no
    // settings to compare (of one without its four record lines, every setting is missing).
    Image images[2];
    int status = 0;
    for (int i = 0; i < 2; ++i) {
        const ImageBytes file = ReadImageBytes(SystemName(operands[i]));
        if (!file.ok) {
            err += CannotOpen(ShownName(operands[i]), file.error);
            status = WorseStatus(status, 2);
            // The image stays empty here, but it is never compared: any status other than 0 ends
            // the command after the loop. Going on lets the second file's problem be told in the
            // same run.
            continue;
        }
        images[i] = Analyse(file.bytes);
        if (const std::vector<const Finding*> refusals = Refusals(images[i]); !refusals.empty()) {
            err += string(kProgram) + ": " + ShownName(operands[i]) + ": refused: " + refusals.front()->refusal +
                   "; nothing compared\n";
            status = WorseStatus(status, ExitStatusOf(Verdict::Refused));
        }
    }
    // Past this point both files were read and neither was refused.
    if (status != 0) return status;
    // Needed in JSON mode too, because the exit status is taken from it.
    const std::vector<string> lines = DiffLines(images[0], images[1]);
    if (parser.isSet(QStringLiteral("json"))) {
        // {"format", "files": [FILE1, FILE2], "differences": [{"setting", "old", "new", "old_note",
        // "new_note"}]}: each value and note as show --json gives them.
        const auto q = [](string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); };
        // An empty note becomes null, so a reader can tell "no note" from a text.
        const auto note = [&](const string& text) { return text.empty() ? QJsonValue(QJsonValue::Null) : QJsonValue(q(text)); };
        QJsonArray differences;
        const std::size_t n = std::min(images[0].settings.size(), images[1].settings.size());
        for (std::size_t i = 0; i < n; ++i) {
            const Setting& a = images[0].settings[i];
            const Setting& b = images[1].settings[i];
            // The same test and pairing as in DiffLines, so the list of differences is empty
            // exactly when the exit status is 0.
            if (a.Text() != b.Text())
                differences.append(QJsonObject{{"setting", q(a.name)},
                                               {"old", q(a.value)},
                                               {"new", q(b.value)},
                                               {"old_note", note(a.note)},
                                               {"new_note", note(b.note)}});
        }
        const QJsonObject root{{"format", kJsonFormat},
                               {"files", QJsonArray{q(ShownName(operands[0])), q(ShownName(operands[1]))}},
                               {"differences", differences}};
        out += TerminalSafeJson(QJsonDocument(root).toJson(QJsonDocument::Indented).toStdString());
    } else {
        for (const string& line : lines) out += line + "\n";
    }
    return lines.empty() ? 0 : 1;
}

}  // namespace qb::eep
