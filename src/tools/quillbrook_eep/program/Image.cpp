// The image reader: an image file's bytes as the editor reads them, every setting in its words and
// everything it would refuse, ignore or change on open and save.
#include "tools/quillbrook_eep/program/Image.h"

#include <array>
#include <algorithm>
#include <optional>

#include "image/AppError.h"
#include "image/HexText.h"
#include "image/ImageFile.h"
#include "records/CanLayout.h"
#include "records/Captions.h"
#include "records/Greeting.h"
#include "records/Record0Layout.h"
#include "records/SlotCodes.h"
#include "records/WarningTable.h"
#include "tools/quillbrook_eep/program/Text.h"

namespace qb::eep {

namespace {

using std::string;
using std::string_view;

// The characters of a line from a 1-based position; fewer (or none) where the line ends.
string_view At(string_view line, int position, std::size_t width) {
    // Position 1 is index 0. A start at or past the end gives an empty view, since substr throws
    // when its start lies beyond the size; a width that runs past the end is cut by substr itself.
    const auto index = static_cast<std::size_t>(position - 1);
    if (index >= line.size()) return {};
    return line.substr(index, width);
}

// The end is inclusive, so position 14 with width 2 reads "positions 14-15". A width of 0 or 1
// names a single position.
string Positions(int position, std::size_t width) {
    if (width <= 1) return "position " + std::to_string(position);
    return "positions " + std::to_string(position) + "-" + std::to_string(position + static_cast<int>(width) - 1);
}

bool HasLowerHexDigit(string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'f'; });
}

// Bytes outside a to z pass through unchanged and no locale is consulted, so the result can be
// compared byte by byte with stored digits.
string UpperAscii(string_view text) {
    string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

// Bytes of a text shown as text where printable, for messages.
string Shown(string_view bytes) { return Quote(Utf8OfBytes(bytes)); }

// Hex digit pairs spaced out: "48 41 00".
string SpacedPairs(string_view digits) {
    string out;
    // An odd digit count leaves a single digit in the last group: "48410" becomes "48 41 0".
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
    // Walks the pairs from one position up to, but not including, another and returns the message
    // for the first that is not hex. A line that ends inside the range gives no error here,
    // because the walk stops at the first incomplete pair.
    auto firstBad = [&](int from, int to) -> std::optional<string> {
        for (int p = from; p < to; p += 2) {
            const string_view pair = At(line, p, 2);
            if (pair.size() < 2) break;
            if (HexPairValue(pair) < 0) return ConversionError("$" + string(pair)).message();
        }
        return std::nullopt;
    };
    // The greeting data is tried before the line head below, so when both hold bad pairs the
    // message returned is the one for the data.
    if (record == 1)
        if (auto error = firstBad(kDataPosition, kChecksumPosition)) return error;
    if (record == 3) {
        // The parsed number is dropped; only the exception matters here. Record3 parses the same
        // digits again to get the value.
        try {
            HexTextToInt64(warning::PairAt(line, warning::kTemperaturePosition));
        } catch (const AppError& e) {
            return e.message();
        }
    }
    bool rebuilt = true;
    // One row that reads as On or Off is enough to count record 2 as rebuilt. With none, a bad
    // pair in its head does not end the open, and RecordLine reports it as a rebuild problem
    // instead.
    if (record == 2) {
        rebuilt = false;
        for (const can::CanRow& row : can::kRows)
            if (can::ReadRow(line, row.dataByte) != can::RowValue::Other) rebuilt = true;
    }
    // Just the pairs before the data are checked here. Bad data pairs in records 0, 2 and 3 are
    // therefore listed by RecordLine without ending the open, apart from the temperature handled
    // above.
    if (rebuilt && line.size() == kRecordLineLength) return firstBad(kByteCountPosition, kDataPosition);
    return std::nullopt;
}

// What a line holds at a place, as it stands; "missing" where the line ends before it.
constexpr string_view kMissing = "missing";
constexpr string_view kUnknown = "unknown";

// A field's name in a listing (FieldName), made once: every image read names them all.
const string& FieldNameOf(record0::FieldId id) {
    // The array is filled on the first call by casting 0 to kFieldCount - 1 to FieldId, so the
    // enumerators have to stay contiguous from 0. A static local is initialised once even with
    // several threads.
    static const std::array<string, record0::kFieldCount> names = [] {
        std::array<string, record0::kFieldCount> all;
        for (int k = 0; k < record0::kFieldCount; ++k) all[static_cast<std::size_t>(k)] = record0::FieldName(static_cast<record0::FieldId>(k));
        return all;
    }();
    // An id outside the table throws here instead of reading past the array.
    return names.at(static_cast<std::size_t>(id));
}

class Reader {
public:
    explicit Reader(Image& image) : image_(image) {}

    void Read(string_view bytes);

private:
    // Findings are appended in the order they are met. A caller whose finding refuses the image
    // sets refusal on findings.back() directly after this call, before another finding can take
    // that place.
    void Find(int line, FindingKind kind, string text, int page = kNoSetting, string setting = {}) {
        image_.findings.push_back({line, kind, std::move(text), page, std::move(setting), {}});
    }
    // The reference points into image_.settings and may dangle once a later Add makes the vector
    // grow. Callers finish with one setting before they add the next.
    Setting& Add(int page, int line, string_view name, string_view stored) {
        Setting& s = image_.settings.emplace_back();
        s.page = page;
        s.line = line;
        s.name.assign(name);
        s.stored.assign(stored);
        return s;
    }
    // A value the editor does not act on: shown as it stands and marked.
    void MarkUnknown(Setting& s, string_view consequence) {
        // The bytes are shown even though the value is unknown. An empty field is marked missing
        // without a finding of its own, because the short or absent line that causes it is
        // reported already.
        s.value = Utf8OfBytes(s.stored);
        if (s.stored.empty()) {
            s.note = kMissing;
            return;
        }
        s.note = kUnknown;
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

const string kKeepsSwitch =
    "keeps the switch as it was (" + string(kOffCaption) + " in a freshly started editor)";

// The steps build on each other: the text is cut at the first 00, its line breaks are judged, then
// it is split and the record lines are read. Findings and settings are appended to the image, so a
// second call on the same one would add to the first.
void Reader::Read(string_view bytes) {
    image_.settings.reserve(48);  // every image lists the same settings, 46 of them
    // A byte 0 ends the text: nothing behind it is read, and saving does not write it back.
    const std::size_t nul = bytes.find('\0');
    // Without a 00 byte nul is npos, and substr(0, npos) takes the whole input.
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

    // The record methods work on views into these strings, so lines has to outlive the loop below.
    // Settings copy what they keep.
    const Lines lines = SplitImageText(text);
    if (lines.size() < 4) {
        Find(0, FindingKind::Lines,
             "only " + std::to_string(lines.size()) + " line(s): the editor needs the four record lines and " +
                 "refuses the image (\"" + ListIndexError(static_cast<long long>(lines.size())).message() + "\")",
             kAnySetting);
        image_.findings.back().refusal =
            "only " + std::to_string(lines.size()) + " line(s), the editor needs the four record lines";
    }
    // Lines beyond kPageCount are not read. An absent line skips RecordLine, which would otherwise
    // report a length of 0 for it, but its settings method still runs on an empty view.
    for (int k = 0; k < kPageCount; ++k) {
        const bool present = static_cast<std::size_t>(k) < lines.size();
        const string_view line = present ? string_view(lines[static_cast<std::size_t>(k)]) : string_view{};
        if (present) RecordLine(k, line);
        switch (k) {
            case 0: Record0(line, present); break;
            case 1: Record1(line); break;
            case 2: Record2(line); break;
            default: Record3(line); break;
        }
    }
    // Sorting has to come last, since the refusal texts are attached through findings.back(). It
    // is stable, so findings of one line keep the order in which they were met, and those for the
    // text as a whole fall in among the record findings.
    std::stable_sort(image_.findings.begin(), image_.findings.end(),
                     [](const Finding& a, const Finding& b) { return a.line < b.line; });
}

void Reader::LineBreaks(string_view text) {
    int line = 1;
    int firstLf = 0, lfCount = 0, firstCr = 0, crCount = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            // CR LF is a single break: skipping the LF keeps it from being counted again as a lone
            // one and from advancing the line number twice.
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            } else {
                if (crCount++ == 0) firstCr = line;
            }
            ++line;
        } else if (text[i] == '\n') {
            if (lfCount++ == 0) firstLf = line;
            ++line;
        }
    }
    // One finding covers all the breaks of a kind, with their count, so a file that uses LF
    // throughout does not yield one finding per line.
    auto report = [&](int first, int count, string_view kind) {
        if (count == 0) return;
        Find(first, FindingKind::LineBreak,
             std::to_string(count) + " line break(s) " + string(kind) +
                 ", the first behind this line: the editor writes CR LF");
    };
    report(firstLf, lfCount, "LF without CR");
    report(firstCr, crCount, "CR without LF");
    // Here line is one more than the number of breaks, which is the number of the unfinished last
    // line. Empty text has no last line and is left out.
    if (!text.empty() && text.back() != '\n' && text.back() != '\r')
        Find(line, FindingKind::LineBreak, "no line break behind the last line: the editor adds CR LF");
}

// Records count from 0 and findings count lines from 1, hence n. Findings here concern the line's
// form; what its fields mean is left to Record0 to Record3, which rely on bad pairs and short
// lines being reported here.
void Reader::RecordLine(int record, string_view line) {
    const int n = record + 1;
    const string rec = "record " + std::to_string(record);
    if (line.size() != kRecordLineLength) {
        string text = "the record line is " + std::to_string(line.size()) + " characters long, not " +
                      std::to_string(kRecordLineLength) + ": the editor never stores a change of " + rec;
        if (line.size() > kRecordLineLength)
            text += ", and saving cuts the line to " + std::to_string(kRecordLineLength) + " characters";
        Find(n, FindingKind::Length, std::move(text));
    }
    if (!line.empty() && line[0] != ':')
        Find(n, FindingKind::StartCode,
             "the line starts with " + Shown(line.substr(0, 1)) + ", not \":\": the editor writes \":\" when it " +
                 "rebuilds " + rec);

    // The 20 pairs that the checksum covers; the checksum pair itself is judged below when the
    // right checksum can be computed.
    bool covered = line.size() >= static_cast<std::size_t>(kChecksumPosition - 1);
    string bad;
    string headError;
    auto badPair = [&](int position, string_view pair) {
        if (!bad.empty()) bad += ", ";
        bad += Shown(pair) + " at " + Positions(position, 2);
    };
    for (int p = kByteCountPosition; p < kChecksumPosition; p += 2) {
        const string_view pair = At(line, p, 2);
        if (pair.size() < 2) {
            covered = false;
            break;
        }
        if (HexPairValue(pair) >= 0) continue;
        covered = false;
        badPair(p, pair);
        // Keeps the first bad pair of the line head apart from the rest, because a bad head stops
        // the record from being rebuilt while a bad data pair is merely listed.
        if (p < kDataPosition && headError.empty()) headError = ConversionError("$" + string(pair)).message();
    }
    const string_view checksum = At(line, kChecksumPosition, 2);
    // With the covered pairs intact, a checksum that is not hex is reported further down together
    // with the right value. It joins this list only when that value cannot be computed, so it is
    // never reported twice.
    if (!covered && checksum.size() == 2 && HexPairValue(checksum) < 0) badPair(kChecksumPosition, checksum);
    const std::optional<string> openError = OpenError(record, line);
    if (!bad.empty() || openError) {
        // The bad pairs that OpenError looks for are also met by the loop above. An open error
        // with an empty list therefore comes from the temperature.
        string text = bad.empty() ? "the temperature at " + Positions(warning::kTemperaturePosition, 2) + " is missing"
                                  : "not hex digits: " + bad;
        // The open error outranks the rebuild error, as an image that does not open is never
        // rebuilt. A head error without an open error arises in record 2 when no row reads as On
        // or Off, or in a line of the wrong length.
        if (openError)
            text += "; the editor stops opening the image (\"" + *openError + "\")";
        else if (!headError.empty())
            text += "; the editor cannot rebuild " + rec + " (\"" + headError + "\")";
        Find(n, FindingKind::Hex, std::move(text), openError ? kAnySetting : kNoSetting);
        if (openError)
            image_.findings.back().refusal =
                "conversion error in line " + std::to_string(n) + " (\"" + *openError + "\")";
    }

    // A pair that is not hex is in the list above already, so just a readable but different count
    // is judged. The number in the message is decimal: a count of "1F" is given as 31 data bytes.
    const string_view count = At(line, kByteCountPosition, 2);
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

    // A complete record line whose checksum is written in capitals is right as it stands.
    const auto isCapital = [](char c) { return c < 'a' || c > 'f'; };
    // isCapital lets digits through as well, so "07" and "3F" can pass while "3f" goes on to the
    // lower-case finding. The completeness test has to precede the indexing, because covered says
    // nothing about the checksum's own two characters.
    if (covered && IsCompleteRecordLine(line) && isCapital(checksum[0]) && isCapital(checksum[1])) return;
    if (covered && checksum.size() == 2) {
        string whole;
        // Needs covered, as the checksum is worked out from the pairs before it. The outcomes run
        // from mildest to worst: same text, same value in other letter case, another hex value, no
        // hex at all.
        RecordWithChecksumInto(line, whole);
        const string right = whole.substr(kChecksumPosition - 1, 2);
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

// The flag present tells an absent line from an empty one, which look alike in the view. It
// matters for the version marker at the end, where just a line that exists gets its own refusal.
void Reader::Record0(string_view line, bool present) {
    using namespace record0;
    const int n = 1;
    for (const Field& field : kFields) {
        const string_view stored = FieldText(line, field);
        if (field.kind == FieldKind::Reserved) {
            // Reserved digits that are cut short are left to the length finding. The comparison is
            // exact, so a difference in letter case counts too.
            if (stored.size() == field.fixed.size() && stored != field.fixed)
                Find(n, FindingKind::Reserved,
                     "reserved digits at " + Positions(field.position, field.fixed.size()) + ": " + Shown(stored) +
                         ", the editor writes " + string(field.fixed));
            // Reserved digits never become a setting; the Reserved case in the switch below is
            // there to name every kind and is not reached.
            continue;
        }
        Setting& s = Add(0, n, FieldNameOf(field.id), stored);
        switch (field.kind) {
            case FieldKind::Switch:
            case FieldKind::Flag:
                // Switches and flags share one reader and show the same On and Off captions. An
                // empty optional means the stored code is neither, and MarkUnknown then writes the
                // value and note instead.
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
                // The empty test protects stored[0] when the line ends before the slot. A missing
                // code and an unknown one both come out as empty text, and MarkUnknown tells them
                // apart.
                const string_view text = stored.empty() ? string_view{} : SlotText(stored[0]);
                if (text.empty()) {
                    MarkUnknown(s, "shows no value in the slot");
                    break;
                }
                s.value = text;
                // Reading a code and writing it back need not give the same code, since the code
                // written is looked up from the text. Such a slot keeps its meaning but changes
                // its byte on save, which is what the finding reports.
                const char written = SlotCodeOf(text);
                if (written != stored[0])
                    Find(n, FindingKind::RewrittenCode,
                         s.name + ": code " + string(stored) + " is shown as " + Shown(text) + " and written as " +
                             string(1, written),
                         0, s.name);
                break;
            }
            case FieldKind::Reserved: break;
        }
    }

    const string_view version = At(line, kVersionPosition, kVersionMarker.size());
    Setting& v = Add(0, n, kVersionName, version);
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
            // The marker has its own finding kind so that Refusals can put it ahead of a
            // conversion error.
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
        Setting& s = Add(1, n, at.name, digits);
        // Both positions are inclusive, hence the + 1: positions 10 to 25 would be 16 digits, or 8
        // bytes.
        const auto width = static_cast<std::size_t>(at.lastPosition - at.firstPosition + 1);
        // Zero digits count as even and pass the loop, so an empty line is tested for separately
        // below.
        bool hex = digits.size() % 2 == 0;
        for (std::size_t p = 0; hex && p < digits.size(); p += 2) hex = HexPairValue(string_view(digits).substr(p, 2)) >= 0;
        // A note is enough here and no finding is added, because RecordLine has reported the bad
        // pairs or the short line.
        if (!hex || digits.empty()) {
            s.value = Utf8OfBytes(digits);
            s.note = digits.empty() ? kMissing : "not hex digits";
            continue;
        }
        const string bytes = HexToText(digits);
        const string shown = greeting::DecodeLine(digits);
        s.value = Utf8OfBytes(shown);
        // Quotes make blanks at the ends of the greeting visible.
        s.quoted = true;
        if (digits.size() != width) continue;  // a short line is never rebuilt

        if (HasLowerHexDigit(digits))
            Find(n, FindingKind::LowerCase,
                 s.name + ": hex digits in lower case at " + Positions(at.firstPosition, width) +
                     ": the editor writes them in upper case",
                 kNoSetting, s.name);
        // Encodes the shown text again and compares it with what is stored. Both sides are upper
        // case, so a difference in digit case alone, reported above, does not count as a changed
        // greeting.
        if (greeting::TextToHexPadded(shown) == UpperAscii(digits)) continue;
        s.note = "stored: " + SpacedPairs(digits);
        // For the bytes 48 41 00 42 00 00 the first 00 is at index 2 and the last other byte at
        // index 3. The finding then names the pair 4 positions behind the first and lists 2 * (3 -
        // 2) = 2 digits from offset 6, "42". Padding of 00 bytes alone drops nothing and is not
        // reported.
        const std::size_t end = bytes.find('\0');
        if (end != string::npos && bytes.find_first_not_of('\0', end) != string::npos) {
            const int position = at.firstPosition + 2 * static_cast<int>(end);
            Find(n, FindingKind::Greeting,
                 s.name + ": the editor cuts the line at the 00 at " + Positions(position, 2) + " and drops " +
                     SpacedPairs(UpperAscii(string_view(digits).substr(
                         2 * end + 2, 2 * (bytes.find_last_not_of('\0') - end)))),
                 1, s.name);
        }
        // Letter case is judged only in the part before the first 00, since the rest is dropped
        // anyway. Without a 00 end is npos and the whole line is kept. One line can get both this
        // finding and the one above.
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
    for (const can::CanRow& row : can::kRows) {
        const int position = can::DataBytePosition(row.dataByte);
        Setting& s = Add(2, n, row.label, At(line, position, can::kOn.size()));
        // Any digits other than the codes for On and Off read as Other, including those of a line
        // that ends early; MarkUnknown then decides between unknown and missing.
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
    Setting& sw = Add(3, n, w::kWarningTitle, switchDigits);
    if (switchDigits == w::kSwitchOn)
        sw.value = kOnCaption;
    else if (switchDigits == w::kSwitchOff)
        sw.value = kOffCaption;
    else
        MarkUnknown(sw, kKeepsSwitch);

    // The temperature as the decoder reads it.
    const string_view temperatureDigits = w::PairAt(line, w::kTemperaturePosition);
    // Stays empty when the digits cannot be read. The exception is swallowed because RecordLine
    // has turned the same failure into a refusal through OpenError; the raw value below then has
    // nothing to be compared with.
    std::optional<long long> temperature;
    try {
        temperature = HexTextToInt64(temperatureDigits);
    } catch (const AppError&) {
    }
    {
        // The block ends the life of t before the next Add, which could move the settings.
        Setting& t = Add(3, n, w::kTemperatureName, temperatureDigits);
        if (!temperature) {
            t.value = Utf8OfBytes(temperatureDigits);
            t.note = temperatureDigits.empty() ? kMissing : "not hex digits";
        } else {
            t.value = w::DegreesText(*temperature);
            // Clamping leaves a value inside the range as it is, so any difference means the
            // stored temperature is out of range.
            const int used = w::ClampTemperature(*temperature);
            if (used != *temperature) {
                // The note has to be set before the finding, whose text includes it.
                t.note = "outside " + std::to_string(w::kMinTemperature) + " to " + std::to_string(w::kMaxTemperature);
                Find(n, FindingKind::Temperature,
                     t.name + ": " + string(temperatureDigits) + " (" + t.value + ") is " + t.note +
                         ": the editor uses " + w::DegreesText(used) + " and writes " +
                         ByteToHex(static_cast<unsigned>(used)),
                     3, t.name);
            } else if (HasLowerHexDigit(temperatureDigits)) {
                // Reached only for a temperature inside the range; outside it, the finding above
                // already tells which digits are written.
                Find(n, FindingKind::LowerCase,
                     t.name + ": " + string(temperatureDigits) + " in lower case: the editor writes " +
                         ByteToHex(static_cast<unsigned>(used)),
                     3, t.name);
            }
        }
    }

    // The width is taken from the first table entry, so the entries all have to be of one length.
    const string_view raw = At(line, w::kRawValuePosition, w::kThresholdTable.front().size());
    Setting& r = Add(3, n, w::kRawValueName, raw);
    r.value = Utf8OfBytes(raw);
    if (raw.empty()) r.note = kMissing;
    else if (raw.size() < w::kThresholdTable.front().size()) r.note = "incomplete";
    // The table is entered with the clamped temperature, the one the editor uses. A temperature
    // above the range is thus compared with the entry for kMaxTemperature.
    if (temperature && !raw.empty()) {
        const int used = w::ClampTemperature(*temperature);
        const string_view table = w::RawValueFor(used);
        if (raw != table) {
            // A difference in letter case alone means the same threshold, so it gets a finding but
            // no note beside the value.
            if (UpperAscii(raw) == table) {
                Find(n, FindingKind::LowerCase, r.name + ": " + string(raw) + " in lower case: the editor writes " + string(table),
                     3, r.name);
            } else {
                r.note = "table: " + string(table);
                Find(n, FindingKind::RawValue,
                     r.name + ": " + Shown(raw) + " differs from the threshold table's " + string(table) + " for " +
                         w::DegreesText(used) + ": the editor writes " + string(table),
                     3, r.name);
            }
        }
    }

    // A tail that is cut short is left to the length finding, as with the reserved digits of
    // record 0.
    const string_view tail = At(line, w::kZeroTailPosition, w::kZeroTail.size());
    if (tail.size() == w::kZeroTail.size() && tail != w::kZeroTail)
        Find(n, FindingKind::Reserved,
             Positions(w::kZeroTailPosition, w::kZeroTail.size()) + " are not all zero: the editor writes zeros");
}

}  // namespace

namespace {

// Whether a value written as it stands would be read back as another one, or with another note,
// from a listing ("NAME: VALUE (note)", blanks around it trimmed): one that starts with a double
// quote (a quoted value) or "(" (a note alone), has a blank at either end, or holds " (" (where
// a note starts).
bool NeedsQuotes(string_view value) {
    // Has to come first, because front() and back() need at least one character. An empty value
    // with a note is written as the note alone.
    if (value.empty()) return false;
    return value.front() == '"' || value.front() == '(' || value.front() == ' ' || value.back() == ' ' ||
           value.find(" (") != string_view::npos;
}

}  // namespace

string Setting::Text() const {
    // Greeting lines are quoted whatever they hold; other values only when a reader of the listing
    // could mistake them. A value "7F" with the note "unknown" gives 7F (unknown).
    const string text = quoted || NeedsQuotes(value) ? Quote(value) : Escaped(value, false);
    if (note.empty()) return text;
    if (text.empty()) return "(" + note + ")";
    return text + " (" + note + ")";
}

// The switch has no default, so a compiler can warn when a new kind lacks a name.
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
    Reader(image).Read(bytes);
    return image;
}

// The pointers lead into image.findings, so they hold only while the image lives and its findings
// are not changed.
std::vector<const Finding*> Refusals(const Image& image) {
    // The editor meets them in this order: too few lines end the open before anything is
    // decoded; the version message comes first in the decoding, which then goes on until a
    // conversion error ends it.
    const Finding* version = nullptr;
    const Finding* conversion = nullptr;
    // Findings are sorted by line, so the first conversion error kept is the one in the lowest
    // line.
    for (const Finding& f : image.findings) {
        if (f.refusal.empty()) continue;
        if (f.kind == FindingKind::Lines) return {&f};
        if (f.kind == FindingKind::Version)
            version = version ? version : &f;
        else
            conversion = conversion ? conversion : &f;
    }
    std::vector<const Finding*> met;
    // The version comes first even when a conversion error stands in the same line; a null pointer
    // means that refusal did not occur.
    for (const Finding* f : {version, conversion})
        if (f) met.push_back(f);
    return met;
}

Verdict VerdictOf(const Image& image) {
    // Refusals are tested first because each is also a finding and would otherwise count as a mere
    // change on save.
    if (!Refusals(image).empty()) return Verdict::Refused;
    return image.findings.empty() ? Verdict::Ok : Verdict::ChangedOnSave;
}

// The numbers grow with severity, which WorseStatus relies on when it takes the larger one.
int ExitStatusOf(Verdict verdict) {
    switch (verdict) {
        case Verdict::Ok: return 0;
        case Verdict::ChangedOnSave: return 1;
        case Verdict::Refused: return 3;
    }
    return 3;
}

// A linear search that returns the first setting of that name, or null. The pointer holds until
// the settings change.
const Setting* Image::Find(string_view name) const {
    for (const Setting& s : settings)
        if (s.name == name) return &s;
    return nullptr;
}

int WorseStatus(int a, int b) { return std::max(a, b); }

}  // namespace qb::eep
