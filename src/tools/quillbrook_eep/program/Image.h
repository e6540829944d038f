#pragma once
// The image reader of quillbrook-eep: reads an image file's bytes the way the editor does and
// tells every setting in the editor's own words and everything that would make the editor refuse
// the image, ignore a value or silently change something when it opens and saves it. Every
// position, code and text comes from the record layouts in src/records/ and the image routines
// in src/image/; nothing here knows a position of its own.
#include <string>
#include <string_view>
#include <vector>

namespace qb::eep {

// The page index of a setting: 0 "Page 1", 1 "Begrüssungsanzeige", 2 "CAN Dongle",
// 3 "Warneinstellungen" (the records 0 to 3).
inline constexpr int kPageCount = 4;

// One setting as the editor shows it.
struct Setting {
    int page = 0;
    std::string name;    // the editor's caption (UTF-8)
    std::string value;   // the editor's word for the value; the stored text where it has none
    std::string note;    // why the value is marked; empty when the editor takes it as it stands
    std::string stored;  // what the file holds for it, as it stands
    int line = 0;        // 1-based line number of its record line in the file
    bool quoted = false; // a text value (a greeting line): quoted and escaped in listings

    // The value as listed: quoted where it is text, or where it would otherwise read back as
    // something else (a value that starts with a double quote or "(", has a blank at either end
    // or holds " ("), followed by " (note)" where it is marked.
    std::string Text() const;
};

// The classes of findings of `check`.
enum class FindingKind {
    Lines,          // fewer than four lines: the editor cannot open the image
    NulByte,        // a 00 byte ends the text: the rest of the file is dropped
    LineBreak,      // line breaks other than CR LF: the editor writes CR LF
    Length,         // a record line that is not 43 characters long
    StartCode,      // no ":" at the start of a record line
    Hex,            // characters that are not hex digits
    ByteCount,      // byte count other than 10
    RecordType,     // record type other than 00
    Checksum,       // a wrong checksum
    LowerCase,      // hex digits in lower case that the editor writes in upper case
    Version,        // version marker other than "0A": the editor refuses the image
    UnknownCode,    // a code the editor does not know: it ignores it
    RewrittenCode,  // a code the editor reads but writes differently (slot code "F")
    Reserved,       // reserved digits that are not zero: the editor writes zeros
    Greeting,       // greeting bytes the editor cuts or changes
    RawValue,       // a raw value that differs from the threshold table
    Temperature,    // a threshold temperature outside 80 to 125
};
// The short name of a class, as `check` prints it in brackets ("checksum", "unknown-code").
std::string_view KindName(FindingKind kind);

// Which settings a finding may change when the editor opens and saves the image.
inline constexpr int kNoSetting = -1;  // none: the settings stay as they are
inline constexpr int kAnySetting = kPageCount;  // any: the image as a whole

struct Finding {
    int line = 0;  // 1-based line number; 0 for the file as a whole
    FindingKind kind = FindingKind::Lines;
    std::string text;  // UTF-8
    int page = kNoSetting;  // kNoSetting, kAnySetting, or the page whose settings may change
    std::string setting;    // with a page: the one setting that may change (empty: any of the page)
    // Why the editor refuses the image, when it does: the open ends with this message (fewer
    // than four lines, a conversion error) or the program ends (the version marker). Empty for a
    // finding that the editor lives with.
    std::string refusal;
};

// An image file as the editor reads it.
struct Image {
    std::vector<Setting> settings;  // in page order, within a page in record order
    std::vector<Finding> findings;  // sorted by line

    // The setting of that name; nothing for a name that show does not list.
    const Setting* Find(std::string_view name) const;
};

// Reads an image file's bytes.
Image Analyse(std::string_view bytes);

// The findings of the image that the editor meets when it opens the image and refuses it: the
// first of fewer than four lines, the version marker and the first conversion error; none for
// an image that the editor opens.
std::vector<const Finding*> Refusals(const Image& image);

// What the editor does with the image as a whole.
enum class Verdict {
    Ok,             // takes it as it is: saved unchanged, byte for byte
    ChangedOnSave,  // opens it, but ignores a value or changes something when it saves it
    Refused,        // does not open it
};
Verdict VerdictOf(const Image& image);
// The exit status of check and show for one file: 0 taken as it is, 1 changed on save,
// 3 refused (2 is a file that cannot be read, or a wrong command line). 3 is every command's
// status for an image that the editor refuses (diff, set and apply take it from here).
int ExitStatusOf(Verdict verdict);
// The status of a command over several files, from the status of each: the highest number
// among them (3 before 2 before 1 before 0), as the help's EXIT STATUS says. Every command that
// takes several files decides its status with it, one file after another.
int WorseStatus(int a, int b);
}  // namespace qb::eep
