/*
 * Reads the bytes of a settings image as the editor would and reports on them. Analyse runs a
 * Reader over the text, which fills an Image with settings in page order and findings in line
 * order; the listings, the JSON, the diff and the account of changes are made from that Image. Run
 * sits on top: it picks the command out of the arguments, checks the options, reads the files,
 * appends to out and err and returns the exit status. Since each image lists the same settings in
 * the same order, two images can be compared index by index.
 */
#include "tools/quillbrook_eep/Report.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <optional>

#include "Version.h"
#include "image/AppError.h"
#include "image/HexText.h"
#include "image/ImageFile.h"
#include "records/CanLayout.h"
#include "records/Captions.h"
#include "records/Greeting.h"
#include "records/Record0Layout.h"
#include "records/SlotCodes.h"
#include "records/WarningTable.h"
#include "tools/quillbrook_eep/Assignments.h"
#include "tools/quillbrook_eep/Files.h"

namespace qb::eep {

namespace {

using std::string;
using std::string_view;

// The characters of a line from a 1-based position; fewer (or none) where the line ends.
string_view At(string_view line, int position, std::size_t width) {
    const auto index = static_cast<std::size_t>(position - 1);
    // A start behind the end has to be caught, as substr would throw; a width running past the end
    // is merely cut. On a line of 42 characters, position 42 with width 2 gives one character.
    if (index >= line.size()) return {};
    return line.substr(index, width);
}

string Positions(int position, std::size_t width) {
    if (width <= 1) return "position " + std::to_string(position);
    // Both ends count, hence the - 1: width 2 at position 12 gives "positions 12-13".
    return "positions " + std::to_string(position) + "-" + std::to_string(position + static_cast<int>(width) - 1);
}

bool HasLowerHexDigit(string_view text) {
    // Looking for a to f is enough, because callers ask this about digits that have already been
    // read as hex.
    return std::any_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'f'; });
}

string UpperAscii(string_view text) {
    string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

// Code-page bytes as UTF-8 text, by the editor's code page.
string Utf8OfBytes(string_view bytes) { return greeting::TextOfBytes(bytes).toStdString(); }

// A text as the terminal is to show it: control characters (C0, DEL and C1, the code page's
// undefined bytes) as \xNN and '\' behind a backslash, so that a byte of a file never commands
// the terminal and every listing stays valid UTF-8; in double quotes also '"' behind a backslash.
string Escaped(string_view utf8, bool quoted) {
    string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        // 0x100 lies above every byte value and stands for "no control character". In UTF-8 the C1
        // controls are C2 followed by 80 to 9F, which the mask E0 picks out: C2 85 is written as
        // \x85, while C2 B0, the degree sign, fails the test and passes through.
        unsigned control = 0x100;
        if (c < 0x20 || c == 0x7F) control = c;
        // U+0080..U+009F: the code page's undefined bytes, which stand for themselves.
        if (c == 0xC2 && i + 1 < utf8.size() && (static_cast<unsigned char>(utf8[i + 1]) & 0xE0) == 0x80)
            control = static_cast<unsigned char>(utf8[++i]);
        if (control < 0x100) {
            out += "\\x" + ByteToHex(control);
        } else {
            // The backslash is escaped outside quotes too, so the four characters \x85 in a file
            // cannot be mistaken for an escaped control byte.
            if ((quoted && c == '"') || c == '\\') out += '\\';
            out += static_cast<char>(c);
        }
    }
    return out;
}

string Quote(string_view utf8) { return "\"" + Escaped(utf8, true) + "\""; }

// JSON as Qt writes it escapes the C0 control characters in strings, but not DEL and the C1
// controls (U+0080 to U+009F), which some terminals obey: they are written as \u00XX too.
string TerminalSafeJson(string_view json) {
    string out;
    out.reserve(json.size());
    for (std::size_t i = 0; i < json.size(); ++i) {
        const auto c = static_cast<unsigned char>(json[i]);
        unsigned control = 0x100;
        if (c == 0x7F) control = c;
        if (c == 0xC2 && i + 1 < json.size() && (static_cast<unsigned char>(json[i + 1]) & 0xE0) == 0x80)
            control = static_cast<unsigned char>(json[++i]);
        if (control < 0x100)
            out += "\\u00" + ByteToHex(control);
        else
            out += static_cast<char>(c);
    }
    return out;
}

// Bytes of a text shown as text where printable, for messages.
string Shown(string_view bytes) { return Quote(Utf8OfBytes(bytes)); }

// Hex digit pairs spaced out: "48 41 00".
string SpacedPairs(string_view digits) {
    string out;
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        if (!out.empty()) out += ' ';
        out.append(digits.substr(i, 2));
    }
    return out;
}

// The conversion error that ends the editor's open of an image in this record line, if any.
// The open reads the greeting lines and the temperature as hex numbers, and every record that
// it rebuilds has its line head read as hex for the checksum: records 0, 1 and 3 always, record
// 2 when a row changes, which in a freshly started editor is when any row holds 00 or 01. A
// line that is not 43 characters long is never rebuilt.
std::optional<string> OpenError(int record, string_view line) {
    // Returns the message for the first pair that is not hex, from one position up to but not
    // including another. The scan ends at a short pair, so a line that merely stops early gives no
    // error here.
    auto firstBad = [&](int from, int to) -> std::optional<string> {
        for (int p = from; p < to; p += 2) {
            const string_view pair = At(line, p, 2);
            if (pair.size() < 2) break;
            if (HexPairValue(pair) < 0) return ConversionError("$" + string(pair)).message();
        }
        return std::nullopt;
    };
    if (record == 1)
        if (auto error = firstBad(kDataPosition, kChecksumPosition)) return error;
    if (record == 3) {
        try {
            // The value is dropped; the call is here for the exception it throws on text that
            // cannot be converted.
            HexTextToInt64(warning::PairAt(line, warning::kTemperaturePosition));
        } catch (const AppError& e) {
            return e.message();
        }
    }
    bool rebuilt = true;
    if (record == 2) {
        rebuilt = false;
        for (const can::CanRow& row : can::kRows)
            if (can::ReadRow(line, row.dataByte) != can::RowValue::Other) rebuilt = true;
    }
    // Just the line head is checked. A bad digit among the data of record 0 or 2 therefore gives
    // no open error, and in record 3 only one in the temperature does.
    if (rebuilt && line.size() == kRecordLineLength) return firstBad(kByteCountPosition, kDataPosition);
    return std::nullopt;
}

// What a line holds at a place, as it stands; "missing" where the line ends before it.
constexpr string_view kMissing = "missing";
constexpr string_view kUnknown = "unknown";

// Builds one Image from one text. Read makes the file-wide checks and then takes each record in
// turn: RecordLine judges the line as Intel HEX, and the Record methods add the settings and the
// findings about their values. Defects of the line itself, such as its length, are reported by
// RecordLine, so the Record methods mark missing values without reporting them again.
class Reader {
public:
    // Keeps a reference, so the Image must outlive the Reader.
    explicit Reader(Image& image) : image_(image) {}

    void Read(string_view bytes);

private:
    // The new finding starts with an empty refusal. Callers that set one do so through
    // image_.findings.back() straight after this call, before another finding can follow.
    void Find(int line, FindingKind kind, string text, int page = kNoSetting, string setting = {}) {
        image_.findings.push_back({line, kind, std::move(text), page, std::move(setting), {}});
    }
    // The reference points into a growing vector: the next Add may move the settings, so each one
    // has to be completed before another is added.
    Setting& Add(int page, int line, string name, string_view stored) {
        Setting s;
        s.page = page;
        s.line = line;
        s.name = std::move(name);
        s.stored = string(stored);
        image_.settings.push_back(std::move(s));
        return image_.settings.back();
    }
    // A value the editor does not act on: shown as it stands and marked.
    void MarkUnknown(Setting& s, string_view consequence) {
        s.value = Utf8OfBytes(s.stored);
        // An absent value gets no finding of its own, because the short or absent line behind it
        // is reported already.
        if (s.stored.empty()) {
            s.note = kMissing;
            return;
        }
        s.note = kUnknown;
        // The consequence completes the sentence, as in "ignores it and keeps the level as it
        // was".
        Find(s.line, FindingKind::UnknownCode,
             s.name + ": unknown value " + Shown(s.stored) + "; the editor ignores it and " + string(consequence),
             s.page, s.name);
    }

    void LineBreaks(string_view text);
    void RecordLine(int record, string_view line);
    void Record0(string_view line, bool present);
    void Record1(string_view line);
    void Record2(string_view line);
    void Record3(string_view line);

    Image& image_;
};

// Used for record 0's switches and flags and for the warning switch of record 3.
const string kKeepsSwitch =
    "keeps the switch as it was (" + string(kOffCaption) + " in a freshly started editor)";

// Cuts the text at a 00 byte, checks the line breaks, splits the text into lines and takes the
// records one after another. The file-wide findings are made first, whatever their line, so a sort
// at the end brings all of them into line order.
void Reader::Read(string_view bytes) {
    // A byte 0 ends the text: nothing behind it is read, and saving does not write it back.
    const std::size_t nul = bytes.find('\0');
    const string_view text = bytes.substr(0, nul);
    if (nul != string_view::npos) {
        const Lines before = SplitImageText(text);
        const bool atLineStart = text.empty() || text.back() == '\n' || text.back() == '\r';
        const int line = static_cast<int>(before.size()) + (atLineStart ? 1 : 0);
        Find(line, FindingKind::NulByte,
             "a 00 byte at offset " + std::to_string(nul) + " ends the text: the editor ignores the " +
                 std::to_string(bytes.size() - nul) + " bytes from there on and does not write them back",
             kAnySetting);
    }
    LineBreaks(text);

    const Lines lines = SplitImageText(text);
    if (lines.size() < 4) {
        Find(0, FindingKind::Lines,
             "only " + std::to_string(lines.size()) + " line(s): the editor needs the four record lines and " +
                 "refuses the image (\"" + ListIndexError(static_cast<long long>(lines.size())).message() + "\")",
             kAnySetting);
        image_.findings.back().refusal =
            "only " + std::to_string(lines.size()) + " line(s), the editor needs the four record lines";
    }
    // Absent records are still read, as empty lines, so that each image yields the same settings
    // in the same order; DiffLines and ChangesText pair them by index.
    for (int k = 0; k < kPageCount; ++k) {
        const bool present = static_cast<std::size_t>(k) < lines.size();
        const string_view line = present ? string_view(lines[static_cast<std::size_t>(k)]) : string_view{};
        // An absent line is covered by the finding about the number of lines, so its length is not
        // reported as well.
        if (present) RecordLine(k, line);
        switch (k) {
            case 0: Record0(line, present); break;
            case 1: Record1(line); break;
            case 2: Record2(line); break;
            default: Record3(line); break;
        }
    }
    // Stable, so the findings of one line keep the order in which they were made.
    std::stable_sort(image_.findings.begin(), image_.findings.end(),
                     [](const Finding& a, const Finding& b) { return a.line < b.line; });
}

void Reader::LineBreaks(string_view text) {
    int line = 1;
    int firstLf = 0, lfCount = 0, firstCr = 0, crCount = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                // Skips the LF of the pair, which would otherwise count as an LF without CR.
                ++i;
            } else {
                if (crCount++ == 0) firstCr = line;
            }
            ++line;
        } else if (text[i] == '\n') {
            // The old count is tested, so the line is noted at the first such break and later ones
            // just add to the count.
            if (lfCount++ == 0) firstLf = line;
            ++line;
        }
    }
    auto report = [&](int first, int count, string_view kind) {
        if (count == 0) return;
        Find(first, FindingKind::LineBreak,
             std::to_string(count) + " line break(s) " + string(kind) +
                 ", the first behind this line: the editor writes CR LF");
    };
    report(firstLf, lfCount, "LF without CR");
    report(firstCr, crCount, "CR without LF");
    // back() needs a text that is not empty. Each break has moved line on by one, so here it is
    // the number of the unfinished last line.
    if (!text.empty() && text.back() != '\n' && text.back() != '\r')
        Find(line, FindingKind::LineBreak, "no line break behind the last line: the editor adds CR LF");
}

void Reader::RecordLine(int record, string_view line) {
    const int n = record + 1;
    const string rec = "record " + std::to_string(record);
    // A wrong length does not end the checks: the pairs that the line does have are still examined
    // below.
    if (line.size() != kRecordLineLength) {
        string text = "the record line is " + std::to_string(line.size()) + " characters long, not " +
                      std::to_string(kRecordLineLength) + ": the editor never stores a change of " + rec;
        if (line.size() > kRecordLineLength)
            text += ", and saving cuts the line to " + std::to_string(kRecordLineLength) + " characters";
        Find(n, FindingKind::Length, std::move(text));
    }
    // An empty line has no first character to judge; its length is reported above.
    if (!line.empty() && line[0] != ':')
        Find(n, FindingKind::StartCode,
             "the line starts with " + Shown(line.substr(0, 1)) + ", not \":\": the editor writes \":\" when it " +
                 "rebuilds " + rec);

    // The 20 pairs that the checksum covers; the checksum pair itself is judged below when the
    // right checksum can be computed.
    bool covered = line.size() >= static_cast<std::size_t>(kChecksumPosition - 1);
    // bad collects the pairs that are not hex digits, in line order. headError keeps the message
    // for the first one in the line head, where it prevents a rebuild of the record.
    string bad;
    string headError;
    auto badPair = [&](int position, string_view pair) {
        if (!bad.empty()) bad += ", ";
        bad += Shown(pair) + " at " + Positions(position, 2);
    };
    for (int p = kByteCountPosition; p < kChecksumPosition; p += 2) {
        const string_view pair = At(line, p, 2);
        // A line that ends early lacks pairs for the sum, so its checksum cannot be judged.
        if (pair.size() < 2) {
            covered = false;
            break;
        }
        // One bad pair is enough to make the checksum impossible to compute, but the loop goes on
        // so that all of them end up in one finding.
        if (HexPairValue(pair) >= 0) continue;
        covered = false;
        badPair(p, pair);
        if (p < kDataPosition && headError.empty()) headError = ConversionError("$" + string(pair)).message();
    }
    const string_view checksum = At(line, kChecksumPosition, 2);
    // Without a computable checksum the comparison further down is skipped, so a checksum that is
    // not hex is listed here instead.
    if (!covered && checksum.size() == 2 && HexPairValue(checksum) < 0) badPair(kChecksumPosition, checksum);
    const std::optional<string> openError = OpenError(record, line);
    if (!bad.empty() || openError) {
        // Open errors of the other records rest on a bad pair, so an empty list means that record
        // 3's temperature is cut off.
        string text = bad.empty() ? "the temperature at " + Positions(warning::kTemperaturePosition, 2) + " is missing"
                                  : "not hex digits: " + bad;
        // The graver effect goes first: an open that stops outweighs a record that can no longer
        // be rebuilt. Other bad data digits are listed without a consequence.
        if (openError)
            text += "; the editor stops opening the image (\"" + *openError + "\")";
        else if (!headError.empty())
            text += "; the editor cannot rebuild " + rec + " (\"" + headError + "\")";
        Find(n, FindingKind::Hex, std::move(text), openError ? kAnySetting : kNoSetting);
        if (openError)
            image_.findings.back().refusal =
                "conversion error in line " + std::to_string(n) + " (\"" + *openError + "\")";
    }

    const string_view count = At(line, kByteCountPosition, 2);
    // A count that is not hex is already in the finding above. The number is given in decimal:
    // "11" is read as 17 data bytes.
    if (HexPairValue(count) >= 0 && count != kDataByteCount)
        Find(n, FindingKind::ByteCount,
             "byte count " + string(count) + ", not " + string(kDataByteCount) +
                 ": the editor keeps it, but other Intel HEX tools read " + std::to_string(HexPairValue(count)) +
                 " data bytes from this line");
    const string_view type = At(line, kRecordTypePosition, 2);
    if (HexPairValue(type) >= 0 && type != kDataRecordType)
        Find(n, FindingKind::RecordType,
             "record type " + string(type) + ", not " + string(kDataRecordType) +
                 " (data): the editor keeps it, but other Intel HEX tools do not read this line as data");

    // Reached with a full set of valid pairs. A checksum that has the right value but another
    // spelling differs in case alone, as a5 does from A5; a wrong value and a pair that is not hex
    // each get their own wording.
    if (covered && checksum.size() == 2) {
        const string right = RecordWithChecksum(line).substr(kChecksumPosition - 1, 2);
        if (checksum == right) return;
        if (HexPairValue(checksum) == HexPairValue(right))
            Find(n, FindingKind::LowerCase,
                 "checksum " + string(checksum) + " in lower case: the editor writes " + right);
        else if (HexPairValue(checksum) >= 0)
            Find(n, FindingKind::Checksum, "wrong checksum " + string(checksum) + ", the right one is " + right);
        else
            Find(n, FindingKind::Checksum,
                 "checksum " + Shown(checksum) + " is not hex digits, the right one is " + right);
    }
}

void Reader::Record0(string_view line, bool present) {
    using namespace record0;
    const int n = 1;
    // The order of kFields is the order in which these settings are listed.
    for (const Field& field : kFields) {
        const string_view stored = FieldText(line, field);
        if (field.kind == FieldKind::Reserved) {
            // Reserved digits are no setting and give at most a finding. A piece cut short by the
            // end of the line is not compared, since its length is reported already.
            if (stored.size() == field.fixed.size() && stored != field.fixed)
                Find(n, FindingKind::Reserved,
                     "reserved digits at " + Positions(field.position, field.fixed.size()) + ": " + Shown(stored) +
                         ", the editor writes " + string(field.fixed));
            continue;
        }
        Setting& s = Add(0, n, FieldName(field.id), stored);
        switch (field.kind) {
            case FieldKind::Switch:
            case FieldKind::Flag:
                // An empty result means that the digits are neither on nor off, or absent;
                // MarkUnknown tells the two apart.
                if (const auto on = ReadSwitch(line, field.id))
                    s.value = *on ? kOnCaption : kOffCaption;
                else
                    MarkUnknown(s, kKeepsSwitch);
                break;
            case FieldKind::Level:
                if (const auto level = ReadLevel(line, field.id))
                    s.value = std::to_string(*level);
                else
                    MarkUnknown(s, "keeps the level as it was");
                break;
            case FieldKind::StartBehaviour:
                if (const auto mode = ReadStart(line))
                    s.value = StartCaption(*mode);
                else
                    MarkUnknown(s, "keeps the start behaviour as it was (" + string(StartCaption(StartMode::Off)) +
                                       " in a freshly started editor)");
                break;
            case FieldKind::Slot: {
                // SlotText gives an empty text for a code it does not know, so unknown and absent
                // codes take the same way from here.
                const string_view text = stored.empty() ? string_view{} : SlotText(stored[0]);
                if (text.empty()) {
                    MarkUnknown(s, "shows no value in the slot");
                    break;
                }
                s.value = text;
                // Looks the text up again to see what a save would write. Code 'F' is shown as
                // "Deaktiviert", and the first entry with that text has '0', so the two differ;
                // every other code in the table comes back as itself.
                const char written = SlotCodeOf(text);
                if (written != stored[0])
                    Find(n, FindingKind::RewrittenCode,
                         s.name + ": code " + string(stored) + " is shown as " + Shown(text) + " and written as " +
                             string(1, written),
                         0, s.name);
                break;
            }
            // Reserved fields have left the loop body above, so nothing remains to be done for
            // them.
            case FieldKind::Reserved: break;
        }
    }

    const string_view version = At(line, kVersionPosition, kVersionMarker.size());
    // Added behind the fields, so the marker is the last setting of its page.
    Setting& v = Add(0, n, string(kVersionName), version);
    v.value = Utf8OfBytes(version);
    if (!HasVersionMarker(line)) {
        v.note = version.empty() ? string(kMissing) : "the editor refuses the image";
        // Without a line 0 the image is refused for its missing lines already.
        if (present) {
            const string marker = version.empty() ? string("missing") : Shown(version);
            Find(n, FindingKind::Version,
                 "version marker " + marker + " at " + Positions(kVersionPosition, kVersionMarker.size()) +
                     ", not \"" + string(kVersionMarker) + "\": the editor shows \"" + string(kVersionMessage) +
                     "\" and ends",
                 kAnySetting);
            // Goes into the finding just made; CheckText puts this shorter reason into its
            // heading.
            image_.findings.back().refusal = "version marker " + marker + ", not \"" + string(kVersionMarker) +
                                             "\": probably not an image of this device";
        }
    }
}

void Reader::Record1(string_view line) {
    const int n = 2;
    for (std::size_t i = 0; i < greeting::kLines.size(); ++i) {
        const greeting::LineLayout& at = greeting::kLines[i];
        const string digits = greeting::LineDigits(line, static_cast<int>(i));
        Setting& s = Add(1, n, string(at.name), digits);
        const auto width = static_cast<std::size_t>(at.lastPosition - at.firstPosition + 1);
        // Hex needs whole pairs, so an odd number of digits fails at once, and the loop stops at
        // the first bad pair.
        bool hex = digits.size() % 2 == 0;
        for (std::size_t p = 0; hex && p < digits.size(); p += 2) hex = HexPairValue(string_view(digits).substr(p, 2)) >= 0;
        // No finding is made here, as RecordLine reports bad pairs and short lines. The digits are
        // shown as the file holds them.
        if (!hex || digits.empty()) {
            s.value = Utf8OfBytes(digits);
            s.note = digits.empty() ? kMissing : "not hex digits";
            continue;
        }
        // bytes is the stored line with its 00 bytes, shown the text that the editor makes of it.
        const string bytes = HexToText(digits);
        const string shown = greeting::DecodeLine(digits);
        s.value = Utf8OfBytes(shown);
        // The quotes make blanks at either end of the greeting visible.
        s.quoted = true;
        if (digits.size() != width) continue;  // a short line is never rebuilt

        if (HasLowerHexDigit(digits))
            Find(n, FindingKind::LowerCase,
                 s.name + ": hex digits in lower case at " + Positions(at.firstPosition, width) +
                     ": the editor writes them in upper case",
                 kNoSetting, s.name);
        // Encodes the shown text as a save would and compares it with the stored digits, leaving
        // out the case of the digits, which is handled above. When both agree, the editor keeps
        // the text and the rest is skipped.
        if (greeting::TextToHexPadded(shown) == UpperAscii(digits)) continue;
        s.note = "stored: " + SpacedPairs(digits);
        const std::size_t end = bytes.find('\0');
        // 00 bytes up to the end are mere padding; another byte behind the first 00 is text that
        // gets lost.
        if (end != string::npos && bytes.find_first_not_of('\0', end) != string::npos) {
            // Traced for 48 00 49 00: end is 1, so the 00 stands 2 positions behind the start of
            // the line. The dropped part begins at digit 2 * 1 + 2 = 4 and has 2 * (2 - 1) = 2
            // digits, which gives 49 without the padding.
            const int position = at.firstPosition + 2 * static_cast<int>(end);
            Find(n, FindingKind::Greeting,
                 s.name + ": the editor cuts the line at the 00 at " + Positions(position, 2) + " and drops " +
                     SpacedPairs(UpperAscii(string_view(digits).substr(
                         2 * end + 2, 2 * (bytes.find_last_not_of('\0') - end)))),
                 1, s.name);
        }
        // Just the part before the first 00 is tested for lower case, since the rest is dropped
        // anyway. A line can get this finding in addition to the one about the cut.
        const string kept = bytes.substr(0, end);
        if (greeting::UpperBytes(kept) != kept)
            Find(n, FindingKind::Greeting,
                 s.name + ": lower-case letters: the editor shows and writes " + Shown(kept) + " as " +
                     Shown(greeting::UpperBytes(kept)),
                 1, s.name);
    }
}

void Reader::Record2(string_view line) {
    const int n = 3;
    // Each row names its own data byte, so the order of kRows sets the order of the listing and
    // not the place in the line.
    for (const can::CanRow& row : can::kRows) {
        const int position = can::DataBytePosition(row.dataByte);
        Setting& s = Add(2, n, row.label, At(line, position, can::kOn.size()));
        switch (can::ReadRow(line, row.dataByte)) {
            case can::RowValue::On: s.value = kOnCaption; break;
            case can::RowValue::Off: s.value = kOffCaption; break;
            case can::RowValue::Other:
                MarkUnknown(s, "keeps the row as it was (" + string(kOffCaption) + " in a freshly started editor)");
                break;
        }
    }
}

void Reader::Record3(string_view line) {
    namespace w = warning;
    const int n = 4;
    const string_view switchDigits = w::PairAt(line, w::kSwitchPosition);
    Setting& sw = Add(3, n, string(w::kWarningTitle), switchDigits);
    if (switchDigits == w::kSwitchOn)
        sw.value = kOnCaption;
    else if (switchDigits == w::kSwitchOff)
        sw.value = kOffCaption;
    else
        MarkUnknown(sw, kKeepsSwitch);

    // The temperature as the decoder reads it.
    const string_view temperatureDigits = w::PairAt(line, w::kTemperaturePosition);
    std::optional<long long> temperature;
    // For a line that exists, RecordLine has already reported the failed conversion, so an empty
    // optional is all that is kept.
    try {
        temperature = HexTextToInt64(temperatureDigits);
    } catch (const AppError&) {
    }
    {
        Setting& t = Add(3, n, string(w::kTemperatureName), temperatureDigits);
        if (!temperature) {
            t.value = Utf8OfBytes(temperatureDigits);
            t.note = temperatureDigits.empty() ? kMissing : "not hex digits";
        } else {
            t.value = w::DegreesText(*temperature);
            // Digits 4F are 79: the value shows 79°C with the note "outside 80 to 125", and the
            // finding says that 80 is used and 50 is written.
            const int used = w::ClampTemperature(*temperature);
            if (used != *temperature) {
                t.note = "outside " + std::to_string(w::kMinTemperature) + " to " + std::to_string(w::kMaxTemperature);
                Find(n, FindingKind::Temperature,
                     t.name + ": " + string(temperatureDigits) + " (" + t.value + ") is " + t.note +
                         ": the editor uses " + w::DegreesText(used) + " and writes " +
                         ByteToHex(static_cast<unsigned>(used)),
                     3, t.name);
            } else if (HasLowerHexDigit(temperatureDigits)) {
                // Looked at just for temperatures in range, because one outside is replaced in any
                // case.
                Find(n, FindingKind::LowerCase,
                     t.name + ": " + string(temperatureDigits) + " in lower case: the editor writes " +
                         ByteToHex(static_cast<unsigned>(used)),
                     3, t.name);
            }
        }
    }

    // The width is that of a table entry, so the digits can be compared with the table as a whole.
    const string_view raw = At(line, w::kRawValuePosition, w::kThresholdTable.front().size());
    Setting& r = Add(3, n, string(w::kRawValueName), raw);
    r.value = Utf8OfBytes(raw);
    if (raw.empty()) r.note = kMissing;
    else if (raw.size() < w::kThresholdTable.front().size()) r.note = "incomplete";
    // The raw value depends on the temperature, so without one there is nothing to compare it
    // with.
    if (temperature && !raw.empty()) {
        // Limited first, as RawValueFor throws outside the table: a stored 79 is compared with the
        // entry for 80, 4C65.
        const int used = w::ClampTemperature(*temperature);
        const string_view table = w::RawValueFor(used);
        if (raw != table) {
            if (UpperAscii(raw) == table) {
                Find(n, FindingKind::LowerCase, r.name + ": " + string(raw) + " in lower case: the editor writes " + string(table),
                     3, r.name);
            } else {
                // Takes the place of "incomplete", since digits cut short differ from the table as
                // well.
                r.note = "table: " + string(table);
                Find(n, FindingKind::RawValue,
                     r.name + ": " + Shown(raw) + " differs from the threshold table's " + string(table) + " for " +
                         w::DegreesText(used) + ": the editor writes " + string(table),
                     3, r.name);
            }
        }
    }

    const string_view tail = At(line, w::kZeroTailPosition, w::kZeroTail.size());
    // Compared at full length only; a tail cut off by the end of the line is a matter of its
    // length.
    if (tail.size() == w::kZeroTail.size() && tail != w::kZeroTail)
        Find(n, FindingKind::Reserved,
             Positions(w::kZeroTailPosition, w::kZeroTail.size()) + " are not all zero: the editor writes zeros");
}

// --- the program

int Usage(string& err, const string& problem) {
    err += string(kProgram) + ": " + problem + "\n";
    err += "Usage: " + string(kProgram) +
           " show [--json] FILE | check [-q] [--all] FILE... | diff FILE1 FILE2 |\n"
           "       set [--dry-run] [-o OUT] FILE NAME=VALUE...\n";
    err += "Try '" + string(kProgram) + " --help' for more information.\n";
    // The exit status for a wrong command line, handed back so that callers can return it
    // directly.
    return 2;
}

}  // namespace

string Setting::Text() const {
    // Control characters are escaped when the text is made. value itself keeps them, because
    // ShowJson needs it unescaped.
    const string text = quoted ? Quote(value) : Escaped(value, false);
    if (note.empty()) return text;
    // Leaves out the blank in front of the note, so an absent value reads "(missing)".
    if (text.empty()) return "(" + note + ")";
    return text + " (" + note + ")";
}

// These names are printed and also listed by --help, so a change here needs the same change there.
string_view KindName(FindingKind kind) {
    switch (kind) {
        case FindingKind::Lines: return "lines";
        case FindingKind::NulByte: return "nul-byte";
        case FindingKind::LineBreak: return "line-break";
        case FindingKind::Length: return "length";
        case FindingKind::StartCode: return "start-code";
        case FindingKind::Hex: return "hex";
        case FindingKind::ByteCount: return "byte-count";
        case FindingKind::RecordType: return "record-type";
        case FindingKind::Checksum: return "checksum";
        case FindingKind::LowerCase: return "lower-case";
        case FindingKind::Version: return "version";
        case FindingKind::UnknownCode: return "unknown-code";
        case FindingKind::RewrittenCode: return "rewritten-code";
        case FindingKind::Reserved: return "reserved";
        case FindingKind::Greeting: return "greeting";
        case FindingKind::RawValue: return "raw-value";
        case FindingKind::Temperature: return "temperature";
    }
    return "?";
}

Image Analyse(string_view bytes) {
    Image image;
    // The Reader lives for this statement alone; what it found stays in image.
    Reader(image).Read(bytes);
    return image;
}

string ShowText(const Image& image) {
    string out;
    for (int page = 0; page < kPageCount; ++page) {
        if (page > 0) out += '\n';
        out += kPageTitles[static_cast<std::size_t>(page)];
        out += '\n';
        // Filtering all settings once per page keeps their order within the page.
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
            // QJsonObject keeps its keys sorted, so the output goes by key name and not by the
            // order written here. value and note are UTF-8 already, while stored holds raw bytes
            // of the file and has to go through the code page.
            settings.append(QJsonObject{{"name", q(s.name)},
                                        {"value", q(s.value)},
                                        {"stored", greeting::TextOfBytes(s.stored)},
                                        {"note", s.note.empty() ? QJsonValue(QJsonValue::Null) : QJsonValue(q(s.note))},
                                        {"line", s.line}});
        }
        pages.append(QJsonObject{{"title", q(kPageTitles[static_cast<std::size_t>(page)])}, {"settings", settings}});
    }
    const QJsonObject root{{"file", QString::fromUtf8(fileName.data(), static_cast<qsizetype>(fileName.size()))},
                           {"pages", pages}};
    // Applied to the finished text, as Qt would escape the backslash of an escape put into a value
    // beforehand.
    return TerminalSafeJson(QJsonDocument(root).toJson(QJsonDocument::Indented).toStdString());
}

// The pointers refer to image.findings, so the image must outlive the result and its findings must
// stay unchanged.
std::vector<const Finding*> Refusals(const Image& image) {
    // The editor meets them in this order: too few lines end the open before anything is
    // decoded; the version message comes first in the decoding, which then goes on until a
    // conversion error ends it.
    const Finding* version = nullptr;
    const Finding* conversion = nullptr;
    // The findings are in line order, so the conversion error that is kept is the one in the
    // earliest record.
    for (const Finding& f : image.findings) {
        if (f.refusal.empty()) continue;
        if (f.kind == FindingKind::Lines) return {&f};
        if (f.kind == FindingKind::Version)
            version = version ? version : &f;
        else
            conversion = conversion ? conversion : &f;
    }
    std::vector<const Finding*> met;
    for (const Finding* f : {version, conversion})
        if (f) met.push_back(f);
    return met;
}

namespace {

string Listed(const Finding& f, string_view fileName) {
    string out(fileName);
    if (f.line > 0) out += ":" + std::to_string(f.line);
    return out + ": [" + string(KindName(f.kind)) + "] " + f.text + "\n";
}

}  // namespace

string CheckText(const Image& image, string_view fileName, bool all) {
    if (image.findings.empty()) return string(fileName) + ": OK\n";
    const std::vector<const Finding*> refusals = Refusals(image);
    string out(fileName);
    if (!refusals.empty()) {
        out += ": refused: " + refusals.front()->refusal + "\n";
        // A refused file is not saved, so findings about changes on save are listed just when all
        // is set.
        if (!all) {
            for (const Finding* f : refusals) out += Listed(*f, fileName);
            return out;
        }
    } else {
        const std::size_t n = image.findings.size();
        out += ": changed on save (" + std::to_string(n) + (n == 1 ? " finding)\n" : " findings)\n");
    }
    for (const Finding& f : image.findings) out += Listed(f, fileName);
    return out;
}

std::vector<string> DiffLines(const Image& a, const Image& b) {
    std::vector<string> lines;
    // Both images list the same settings in the same order; only their values differ.
    const std::size_t n = std::min(a.settings.size(), b.settings.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Text includes the note, so equal values differ when just one of them is marked. Stored
        // codes do not count: slot codes 0 and F both read Deaktiviert and give no line.
        const string before = a.settings[i].Text();
        const string after = b.settings[i].Text();
        if (before != after) lines.push_back(a.settings[i].name + ": " + before + " -> " + after);
    }
    return lines;
}

string ChangesText(string_view beforeBytes, string_view afterBytes, string_view fileName,
                   const std::vector<string>& asked) {
    // Lists the settings that differ, then the reasons for each changed line: a setting that was
    // asked for, a finding that the line had before, or else a plain note that it was written
    // anew.
    const Image before = Analyse(beforeBytes);
    const Image after = Analyse(afterBytes);
    string out;
    for (const string& line : DiffLines(before, after)) out += line + "\n";
    if (beforeBytes == afterBytes) return out;

    std::vector<std::pair<int, string>> why;  // line number, listing
    auto at = [&](int line, string_view kind, const string& text) {
        why.push_back({line, string(fileName) + ":" + std::to_string(line) + ": [" + string(kind) + "] " + text + "\n"});
    };
    const Lines a = SplitImageText(beforeBytes);
    const Lines b = SplitImageText(afterBytes);
    for (std::size_t k = 0; k < std::min(a.size(), b.size()); ++k) {
        if (a[k] == b[k]) continue;
        const int line = static_cast<int>(k) + 1;
        // Remembers the count, to see below whether this line was given a reason at all.
        const std::size_t listed = why.size();
        string names;
        const std::size_t n = std::min(before.settings.size(), after.settings.size());
        for (std::size_t i = 0; i < n; ++i) {
            const Setting& s = before.settings[i];
            // A setting counts as asked for when it is on this line, its text changed and its name
            // is among those asked.
            if (s.line != line || s.Text() == after.settings[i].Text()) continue;
            if (std::find(asked.begin(), asked.end(), s.name) == asked.end()) continue;
            names += (names.empty() ? "" : ", ") + s.name;
        }
        if (!names.empty()) at(line, "asked", names);
        // Taken from the earlier image, since its findings describe what was there for the editor
        // to change.
        for (const Finding& f : before.findings) {
            // Byte count and record type are kept; line breaks and a 00 byte are the whole file's.
            if (f.line != line || f.kind == FindingKind::ByteCount || f.kind == FindingKind::RecordType ||
                f.kind == FindingKind::LineBreak || f.kind == FindingKind::NulByte)
                continue;
            why.push_back({line, Listed(f, fileName)});
        }
        if (why.size() == listed) at(line, "rewritten", "the editor writes this line anew");
    }
    // Added once for the file, behind the line loop, and put in place by the sort.
    for (const Finding& f : before.findings)
        if (f.kind == FindingKind::LineBreak || f.kind == FindingKind::NulByte) why.push_back({f.line, Listed(f, fileName)});
    // Stable, so that on each line the settings asked for stay in front of the findings.
    std::stable_sort(why.begin(), why.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    for (const auto& [line, text] : why) out += text;
    return out;
}

// Prints nothing itself: output is appended to out and err, and the exit status is returned.
// Problems are told in a fixed order: help and version come first, then a missing or unknown
// command, then bad options, then the operands.
int Run(const std::vector<string>& args, string& out, string& err, const SetRunner& set) {
    // The command is the first argument that is no option (nor the value of -o).
    QStringList arguments{QString::fromLatin1(kProgram)};
    // The parser skips the first entry as the program name, so kProgram stands in front of the
    // arguments.
    for (const string& arg : args) arguments << QString::fromUtf8(arg.data(), static_cast<qsizetype>(arg.size()));
    QString command;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        // Behind "--" the next argument is the command even if it starts with a dash. The "--"
        // itself stays, so the parser takes what follows as operands.
        if (arg == QLatin1String("--")) {
            if (i + 1 < arguments.size()) {
                command = arguments[i + 1];
                arguments.removeAt(i + 1);
            }
            break;
        }
        // The value is passed over as well: in "-o out.eep set car.eep" the command is set, not
        // out.eep. The form --output=out.eep is a single argument and falls to the dash test
        // below.
        if (arg == QLatin1String("-o") || arg == QLatin1String("--output")) {
            ++i;
            continue;
        }
        if (arg.size() > 1 && arg.startsWith(QLatin1Char('-'))) continue;
        // Copied before the removal, since arg refers into the list. With the command gone, the
        // positional arguments are the operands alone.
        command = arg;
        arguments.removeAt(i);
        break;
    }

    // One parser per command; each knows --help and --version as well.
    QCommandLineParser parser;
    // A word behind a single dash is read as separate letters, so -json is not taken for --json.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    const QCommandLineOption help(QStringList{"h", "help"});
    const QCommandLineOption version("version");
    const QCommandLineOption json("json");
    const QCommandLineOption quiet(QStringList{"q", "quiet"});
    const QCommandLineOption all("all");
    const QCommandLineOption dryRun("dry-run");
    const QCommandLineOption output(QStringList{"o", "output"}, QString(), QStringLiteral("OUT"));
    parser.addOptions({help, version});
    // Options are registered for their own command, so "show -q" has an unknown option. The
    // branches below ask just for options registered here.
    if (command == QLatin1String("show")) parser.addOption(json);
    if (command == QLatin1String("check")) parser.addOptions({quiet, all});
    if (command == QLatin1String("set")) parser.addOptions({dryRun, output});
    // parse leaves errors to the code below, where process would print them and end the program
    // itself.
    const bool parsed = parser.parse(arguments);
    // Looked at before the result of parsing, so that --help works without a command.
    if (parser.isSet(help)) {
        out += HelpText();
        return 0;
    }
    if (parser.isSet(version)) {
        out += string(kProgram) + " " + qb::kVersion + "\n";
        return 0;
    }
    if (command.isEmpty()) {
        // "quillbrook-eep -v": the option is what is wrong, not a missing command.
        if (!parsed && !parser.unknownOptionNames().isEmpty()) {
            const QString& option = parser.unknownOptionNames().constFirst();
            return Usage(err, "unknown option '" + string(option.size() == 1 ? "-" : "--") + option.toStdString() + "'");
        }
        return Usage(err, "missing command");
    }
    const string name = command.toStdString();
    // Tested before the options: an unknown command has none registered, and its options would be
    // blamed instead of its name.
    if (command != QLatin1String("show") && command != QLatin1String("check") && command != QLatin1String("diff") &&
        command != QLatin1String("set"))
        return Usage(err, "unknown command '" + name + "'");
    if (!parsed) {
        const QStringList unknown = parser.unknownOptionNames();
        if (unknown.isEmpty()) {
            // Qt's sentence ("Missing value after '-o'.") as the rest of the line.
            QString problem = parser.errorText();
            if (problem.endsWith(QLatin1Char('.'))) problem.chop(1);
            if (!problem.isEmpty()) problem[0] = problem[0].toLower();
            return Usage(err, name + ": " + problem.toStdString());
        }
        const QString& option = unknown.constFirst();
        return Usage(err, name + ": unknown option '" + (option.size() == 1 ? "-" : "--") + option.toStdString() + "'");
    }
    QStringList operands = parser.positionalArguments();
    auto utf8 = [](const QString& text) { return text.toStdString(); };

    if (command == QLatin1String("show")) {
        if (operands.size() != 1) return Usage(err, "show takes one FILE");
        const ImageBytes file = ReadImageBytes(SystemName(operands[0]));
        if (!file.ok) {
            err += CannotOpen(utf8(operands[0]), file.error);
            return 2;
        }
        const Image image = Analyse(file.bytes);
        out += parser.isSet(json) ? ShowJson(image, utf8(operands[0])) : ShowText(image);
        // show does not judge; an image with findings ends with 0 as well.
        return 0;
    }
    if (command == QLatin1String("check")) {
        if (operands.isEmpty()) return Usage(err, "check takes at least one FILE");
        int status = 0;
        for (const QString& path : operands) {
            const ImageBytes file = ReadImageBytes(SystemName(path));
            if (!file.ok) {
                err += CannotOpen(utf8(path), file.error);
                status = 2;
                continue;
            }
            const Image image = Analyse(file.bytes);
            // An unreadable file does not end the loop, and std::max lets its 2 stand when a later
            // file has findings.
            if (!image.findings.empty()) status = std::max(status, 1);
            if (!parser.isSet(quiet)) out += CheckText(image, utf8(path), parser.isSet(all));
        }
        return status;
    }
    if (command == QLatin1String("diff")) {
        if (operands.size() != 2) return Usage(err, "diff takes two FILEs");
        Image images[2];
        for (int i = 0; i < 2; ++i) {
            const ImageBytes file = ReadImageBytes(SystemName(operands[i]));
            if (!file.ok) {
                err += CannotOpen(utf8(operands[i]), file.error);
                // With one side absent there is nothing to compare, so the first unreadable file
                // ends the command.
                return 2;
            }
            images[i] = Analyse(file.bytes);
        }
        const std::vector<string> lines = DiffLines(images[0], images[1]);
        for (const string& line : lines) out += line + "\n";
        return lines.empty() ? 0 : 1;
    }

    // set FILE NAME=VALUE...
    if (operands.size() < 2) return Usage(err, "set takes FILE and at least one NAME=VALUE");
    // Without -o the output in the request is empty, so an empty name given with -o could not be
    // told from that.
    if (parser.isSet(output) && parser.value(output).isEmpty()) return Usage(err, "set: -o needs a file name");
    SetRequest request;
    request.file = operands.takeFirst();
    request.output = parser.value(output);
    request.dryRun = parser.isSet(dryRun);
    // Every NAME=VALUE is read before the file is opened: a misspelt name costs no editor.
    for (const QString& argument : operands) {
        ParsedAssignment parsedAssignment = ParseAssignment(argument);
        if (!parsedAssignment.assignment) {
            // Status 2, the one Usage returns, brings the usage lines; another status goes back as
            // it is, with the message alone.
            if (parsedAssignment.status == 2) return Usage(err, "set: " + parsedAssignment.error);
            err += string(kProgram) + ": set: " + parsedAssignment.error + "\n";
            return parsedAssignment.status;
        }
        request.assignments.push_back(std::move(*parsedAssignment.assignment));
    }
    // The runner may be empty, so it is tested before the call. As this comes behind the reading
    // of the assignments, wrong ones are reported even where set is not available.
    if (!set) {
        err += string(kProgram) + ": set is not available in this build\n";
        return 2;
    }
    return set(request, out, err);
}

}  // namespace qb::eep
