/*
 * Judges the image routines and the main window on arbitrary bytes: a check returns an empty
 * string when its rules hold and otherwise a text saying what broke. The line, hex and checksum
 * checks work out the expected result from the input, call the routine and stop at the first
 * difference. The window check writes the bytes to a file, drives a fresh window through open and
 * save with dialog answers queued beforehand, and gathers its findings as it goes. It relies on
 * one process-wide QApplication and one work folder kept between calls, so its calls must not
 * overlap. A table at the end makes the checks reachable by name.
 */
#include "checks.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>

#include "image/AppError.h"
#include "image/HexText.h"
#include "image/ImageFile.h"
#include "support/FormFixture.h"
#include "ui/U_Tavrin.h"

namespace qbfuzz {

namespace {

// The value of a hex digit (either case), -1 for any other byte. Written here again so that the
// checks do not take the routines under test as their own yardstick.
int Digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The value of the two digits at a position, so "1A" gives 1 * 16 + 10 = 26. It is -1 when either
// is no digit or fewer than two characters are left, which lets callers probe short input without
// a length test of their own.
int Pair(std::string_view s, std::size_t at) {
    if (at + 2 > s.size()) return -1;
    const int hi = Digit(s[at]);
    const int lo = Digit(s[at + 1]);
    return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}

// Only a to f are raised, as these are the only letters among hex digits; other bytes pass through
// unchanged.
std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::string Shown(std::string_view s) {
    std::string out;
    // The unsigned type matters: a byte from 0x80 up would be negative as a signed char, and the
    // shift below would then index outside the digit table. A line feed comes out as \x0A.
    for (unsigned char c : s) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            static const char digits[] = "0123456789ABCDEF";
            out += "\\x";
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

// Takes the wording from the program's own error class, so the comparisons test which text an
// error names and not how the message is phrased.
std::string ConversionText(std::string_view offending) {
    return qb::ConversionError(offending).message();
}

// --- the main window -------------------------------------------------------------------

void EnsureApplication() {
    if (QCoreApplication::instance()) return;
    // The platform must be chosen before QApplication is constructed; a value already set in the
    // environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps references to argc and argv for its whole life, so they are static like
    // the application itself.
    static int argc = 1;
    static char name[] = "qbfuzz";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
}

// The program's own error texts as its error box shows them: anything else (a library's
// exception text, for instance) means an error the program did not expect.
bool IsProgramError(const QString& text) {
    // Compiled once, as it is asked for every error box. The dot must also match line breaks,
    // because the quoted text can come from arbitrary input.
    static const QRegularExpression known(
        QStringLiteral("^(?:'.*' ist kein gültiger Integerwert\\."
                       "|Listenindex überschreitet das Maximum \\(\\d+\\)"
                       "|Datei .* kann nicht (?:geöffnet|erstellt) werden\\."
                       "|Zeile kann nicht eingefügt werden\\.)$"),
        QRegularExpression::DotMatchesEverythingOption);
    return known.match(text).hasMatch();
}

// Judges only boxes with the Stop icon; questions and other messages pass. The list is emptied
// afterwards, so the next call reports on its own step alone.
std::string StrangeErrors(qbtest::ScriptedPrompts& prompts, const char* when) {
    std::string broken;
    for (const MessageRequest& m : prompts.messages)
        if (m.icon == MsgIcon::Stop && !IsProgramError(m.text))
            broken += std::string(when) + ": error box with a text the program does not have: " +
                      m.text.toStdString() + "\n";
    prompts.messages.clear();
    return broken;
}

std::string ReadFile(const QString& path) { return qbtest::ReadBytes(path); }

void WriteFile(const QString& path, std::string_view bytes) {
    QFile f(path);
    // A failed write says nothing about the code being checked, so it ends the process instead of
    // being returned as a finding.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write %s", qPrintable(path));
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// A main window started in the given work folder with scripted dialogs and no About box.
struct Window {
    // Declared before the form, which is built on it: members are destroyed in reverse order, so
    // the prompts outlive the window.
    qbtest::ScriptedPrompts prompts;
    std::unique_ptr<TF_Tavrin> form;

    explicit Window(const QString& workFolder) {
        const QString old = QDir::currentPath();
        // The work folder is the current directory only while the window is built and shown; the
        // old one is then restored, so later windows and the caller are not affected.
        QDir::setCurrent(workFolder);
        form = std::make_unique<TF_Tavrin>(prompts);
        // Set before FormShow so that it is already in place during start-up. A window that wants
        // to close is recognised through IsClosing instead.
        form->SetQuitHandler([] {});
        form->FormShow();
        QDir::setCurrent(old);
    }
    // Handlers run through RunCommand and not directly, because that is the boundary which
    // CheckOpen expects no exception to leave.
    void Command(void (TF_Tavrin::*command)()) { form->RunCommand([&] { (form.get()->*command)(); }); }
};

}  // namespace

// --- the line reader -------------------------------------------------------------------

std::string CheckLines(std::string_view input) {
    const qb::Lines lines = qb::SplitImageText(input);
    std::string text;  // the input up to its first byte 0, without line breaks
    for (char c : input) {
        if (c == '\0') break;
        if (c != '\r' && c != '\n') text += c;
    }
    std::string joined;
    for (const std::string& line : lines) {
        // The explicit length 3 keeps the byte 0 in the search set; without it the view would end
        // in front of that byte.
        if (line.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
            return "a line holds a line break or a byte 0: " + Shown(line);
        joined += line;
    }
    // Compares characters only, not where the breaks fell: "A\r\nB" must yield lines that join to
    // "AB". Anything after the first byte 0 must be missing from the lines.
    if (joined != text) return "the lines do not hold exactly the text's characters";
    const std::string written = qb::JoinImageLines(lines);
    if (qb::SplitImageText(written) != lines) return "lines written and read again differ";
    if (qb::JoinImageLines(qb::SplitImageText(written)) != written) return "a second write differs from the first";
    return {};
}

// --- the hex routines ------------------------------------------------------------------

std::string CheckHex(std::string_view input) {
    try {
        // TextToHex: two upper-case digits per byte; HexToText undoes it.
        const std::string hex = qb::TextToHex(input);
        if (hex.size() != 2 * input.size()) return "TextToHex gives the wrong length";
        for (char c : hex)
            if (Digit(c) < 0 || (c >= 'a' && c <= 'f')) return "TextToHex writes a byte that is no upper-case digit";
        if (qb::HexToText(hex) != input) return "HexToText(TextToHex(x)) differs from x";

        // HexToText of anything: one byte per pair, or the conversion error of the first bad pair.
        std::string expected;
        std::string badPair;
        // Stops before an odd last character, which is expected to be ignored: "414" spells the
        // single byte 0x41. The first bad pair ends the loop, since the error must name that one,
        // as "$4G" for "4G".
        for (std::size_t i = 0; i + 1 < input.size(); i += 2) {
            const int v = Pair(input, i);
            if (v < 0) {
                badPair = "$" + std::string(input.substr(i, 2));
                break;
            }
            expected += static_cast<char>(v);
        }
        try {
            const std::string text = qb::HexToText(input);
            if (!badPair.empty()) return "HexToText reads a pair that is no hex number: " + Shown(badPair);
            if (text != expected) return "HexToText gives other bytes than the digits spell";
            // The input is cut to an even length first, as 5 / 2 * 2 = 4, because the ignored last
            // character cannot come back. Upper case is needed since input digits may have either
            // case.
            if (qb::TextToHex(text) != Upper(std::string(input.substr(0, input.size() / 2 * 2))))
                return "TextToHex(HexToText(x)) differs from x in upper case";
        } catch (const qb::AppError& e) {
            if (badPair.empty()) return "HexToText refuses good digits: " + e.message();
            if (e.message() != ConversionText(badPair)) return "HexToText names the wrong pair: " + e.message();
        }

        // HexTextToInt64: "$" and 1 to 16 digits, or the conversion error naming the text.
        std::string shown(input);
        // Rebuilds the text the error should name: "$" is put in front unless it is there already,
        // and an empty input stays empty.
        if (!shown.empty() && shown[0] != '$') shown.insert(0, "$");
        // The length counts the "$", so 2 to 17 means 1 to 16 digits. Sixteen digits fill exactly
        // 64 bits, so the sum below cannot overflow.
        bool good = shown.size() >= 2 && shown.size() <= 17;
        std::uint64_t value = 0;
        for (std::size_t i = 1; good && i < shown.size(); ++i) {
            const int d = Digit(shown[i]);
            good = d >= 0;
            value = value * 16 + static_cast<unsigned>(d < 0 ? 0 : d);
        }
        try {
            const std::int64_t v = qb::HexTextToInt64(input);
            if (!good) return "HexTextToInt64 reads a text that is no hex number: " + Shown(input);
            // Compared as unsigned because sixteen digits can set the sign bit: "FFFFFFFFFFFFFFFF"
            // is expected as -1.
            if (static_cast<std::uint64_t>(v) != value) return "HexTextToInt64 gives the wrong value for " + Shown(input);
        } catch (const qb::AppError& e) {
            if (good) return "HexTextToInt64 refuses " + Shown(input) + ": " + e.message();
            if (e.message() != ConversionText(shown)) return "HexTextToInt64 names the wrong text: " + e.message();
        }
        // HexPairValue agrees with the digits.
        if (qb::HexPairValue(input.substr(0, 2)) != (input.size() >= 2 ? Pair(input, 0) : -1))
            return "HexPairValue disagrees on " + Shown(input.substr(0, 2));
    } catch (const std::exception& e) {
        return std::string("unexpected exception: ") + e.what();
    }
    return {};
}

// --- the checksum ----------------------------------------------------------------------

std::string CheckChecksum(std::string_view input) {
    // What RecordWithChecksum must give: the 20 pairs at positions 2..41 all hex, or an error.
    bool good = true;
    unsigned sum = 0;
    for (std::size_t i = 0; i < 20 && good; ++i) {
        // Position 0 is skipped, so its byte has no influence on whether the line counts as good.
        // Pair gives -1 past the end, so input shorter than 41 characters counts as bad.
        const int v = Pair(input, 1 + 2 * i);
        good = v >= 0;
        sum += static_cast<unsigned>(v < 0 ? 0 : v);
    }
    // The value that brings the sum of all pairs to a multiple of 256: a sum of 16 gives 240, or
    // F0. The outer remainder turns 256 into 0 when the sum is already a multiple. After a bad
    // pair the sum is incomplete, and the uses below depend on good.
    const int checksum = static_cast<int>((256 - sum % 256) % 256);
    std::string line;
    try {
        line = qb::RecordWithChecksum(input);
        if (!good) return "RecordWithChecksum takes a line whose pairs are not all hex: " + Shown(input);
    } catch (const qb::AppError& e) {
        if (good) return "RecordWithChecksum refuses a good line: " + e.message();
    } catch (const std::exception& e) {
        return std::string("unexpected exception: ") + e.what();
    }
    if (good) {
        // The length comes first, as the comparisons below read fixed positions up to 42. Input
        // that is longer or has no checksum yet must still give exactly this length.
        if (line.size() != qb::kRecordLineLength) return "the rebuilt line is not 43 characters long";
        // The colon is required even if the input began with another byte, while the 40 digits
        // must keep their case.
        if (line[0] != ':' || line.compare(1, 40, input.substr(1, 40)) != 0)
            return "the rebuilt line changes positions 1 to 41";
        // Pair accepts both cases, so the upper-case rule for the two checksum digits needs the
        // second comparison.
        if (Pair(line, 41) != checksum || line.substr(41) != Upper(line.substr(41)))
            return "the rebuilt line's checksum is wrong or not upper case";
        if (!qb::IsCompleteRecordLine(line)) return "IsCompleteRecordLine refuses a rebuilt line";
    }
    // IsCompleteRecordLine: ":" + 21 hex pairs that add up to a multiple of 256.
    const bool complete = input.size() == qb::kRecordLineLength && input[0] == ':' && good &&
                          Pair(input, 41) == checksum;
    // A lower-case checksum counts as complete here, unlike in a rebuilt line, because the
    // expectation goes by the value of the pair.
    if (qb::IsCompleteRecordLine(input) != complete)
        return std::string("IsCompleteRecordLine says ") + (complete ? "no" : "yes") + " to " + Shown(input);
    return {};
}

// --- open, decode and save -------------------------------------------------------------

std::string CheckOpen(std::string_view input) {
    // The application must exist before a window can be built.
    EnsureApplication();
    static QTemporaryDir work;
    static const bool prepared = QDir(work.path()).mkpath(QStringLiteral("File"));
    if (!prepared) return "no work folder";
    const QString path = work.filePath(QStringLiteral("File/fuzz.eep"));
    WriteFile(path, input);
    const qb::Lines fileLines = qb::SplitImageText(input);

    Window w(work.path());
    TF_Tavrin& f = *w.form;
    std::string broken;
    try {
        // The answer is queued before the command runs, because the dialog takes it while the
        // command is still executing.
        w.prompts.openAnswers.push_back(path);
        w.Command(&TF_Tavrin::HEXDateiffnen1Click);
        broken += StrangeErrors(w.prompts, "open");
        // A fresh window's record store is empty: whatever is there now came from this open.
        for (int k = 0; k < 4; ++k) {
            const std::string& line = f.Image.StoreLine(k);
            // A line that is broken in the file may stand in the store unchanged, but only at its
            // own index; the size test covers files with fewer than four lines.
            const bool fromFile = static_cast<std::size_t>(k) < fileLines.size() && line == fileLines[static_cast<std::size_t>(k)];
            if (!line.empty() && !fromFile && !qb::IsCompleteRecordLine(line))
                broken += "record store line " + std::to_string(k) + " is neither the file's line nor complete: " +
                          Shown(line) + "\n";
        }

        // Save: the file keeps every line; a record line is the file's, its first 43 characters
        // (a record store line is written cut to 43), or a complete record line.
        if (!f.IsClosing() && f.HEXDateispeichern1->isEnabled()) {
            // Kept to tell whether the save wrote anything; if the bytes are the same afterwards
            // there is nothing to compare.
            const std::string before = ReadFile(path);
            // Accepts the overwrite question that the save asks.
            w.prompts.messageAnswers.push_back(true);
            w.Command(&TF_Tavrin::HEXDateispeichern1Click);
            broken += StrangeErrors(w.prompts, "save");
            const std::string after = ReadFile(path);
            if (after != before) {
                const qb::Lines saved = qb::SplitImageText(after);
                if (saved.size() != fileLines.size())
                    broken += "the saved file has " + std::to_string(saved.size()) + " lines, the file had " +
                              std::to_string(fileLines.size()) + "\n";
                // Runs over the lines both have, since a different count has been reported just
                // above.
                for (std::size_t i = 0; i < saved.size() && i < fileLines.size(); ++i) {
                    const std::string& was = fileLines[i];
                    const bool same = saved[i] == was;
                    // Only the first four lines may change. A line of 45 characters, for example,
                    // may come back as its first 43, while from index 4 on a line must be
                    // identical.
                    const bool record = i < 4 && (saved[i] == was.substr(0, qb::kRecordLineLength) ||
                                                  qb::IsCompleteRecordLine(saved[i]));
                    if (!same && !record)
                        broken += "saved line " + std::to_string(i) + " differs: " + Shown(saved[i]) + "\n";
                }
            }
        }

        // The program goes on: a good image opens afterwards, with no error, and unlocks.
        if (!f.IsClosing()) {
            const QString good = work.filePath(QStringLiteral("File/good.eep"));
            WriteFile(good, qb::JoinImageLines(qbtest::FormFixture::ImageLines()));
            w.prompts.openAnswers.push_back(good);
            w.Command(&TF_Tavrin::HEXDateiffnen1Click);
            // Stricter than StrangeErrors: here an error box counts even with one of the program's
            // own texts, since a good image gives no cause for one.
            for (const MessageRequest& m : w.prompts.messages)
                if (m.icon == MsgIcon::Stop) broken += "a good image after this one fails: " + m.text.toStdString() + "\n";
            w.prompts.messages.clear();
            // The save command being enabled is taken as the sign that the editor is unlocked.
            if (!f.HEXDateispeichern1->isEnabled()) broken += "a good image after this one leaves the editor locked\n";
            for (int k = 0; k < 4; ++k)
                if (!qb::IsCompleteRecordLine(f.Image.StoreLine(k)))
                    broken += "after a good image, record store line " + std::to_string(k) + " is not complete\n";
        }
    } catch (const std::exception& e) {
        // Added to what was found so far, so findings from the steps before the exception are
        // kept.
        broken += std::string("an exception left the command boundary: ") + e.what() + "\n";
    }
    return broken;
}

// --- the table of targets --------------------------------------------------------------

const std::vector<Target>& Targets() {
    // Built at the first call and kept until the process ends, so the returned reference stays
    // valid.
    static const std::vector<Target> targets{
        {"lines", CheckLines}, {"hex", CheckHex}, {"checksum", CheckChecksum}, {"open", CheckOpen}};
    return targets;
}

// The name must match exactly, including case. An unknown name gives a null pointer, which the
// caller has to test before calling it.
Check CheckNamed(std::string_view name) {
    for (const Target& t : Targets())
        if (name == t.name) return t.check;
    return nullptr;
}

}  // namespace qbfuzz
