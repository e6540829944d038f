// What quillbrook-eep prints, for images damaged at random and for files with hostile names:
// every command's output is text a terminal shows and never obeys, and what show prints is
// SETTINGS that apply reads back.
#include <QtTest>
#include <random>

#include "tools/EepImages.h"
#include "tools/EepTool.h"

using namespace qbtest::eep;

namespace {

std::string Path(const QString& path) { return path.toStdString(); }

// Why the text would command a terminal (a C0 control other than newline and tab, DEL, a C1
// control, or bytes that are no UTF-8), with what stands around it; nothing when it is safe.
std::optional<std::string> Unsafe(const std::string& text) {
    const QByteArray bytes = QByteArray::fromStdString(text);
    if (!QUtf8StringView(bytes).isValidUtf8()) return "not valid UTF-8";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const bool c1 = c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0;
        if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F || c1) {
            const std::size_t from = text.rfind('\n', i) == std::string::npos ? 0 : text.rfind('\n', i) + 1;
            return "control byte " + std::to_string(c) + " in the line: " + QByteArray::fromStdString(text.substr(from, i - from + 8)).toPercentEncoding().toStdString();
        }
    }
    return std::nullopt;
}

#define QVERIFY_TERMINAL_SAFE(what, result)                                                                         \
    do {                                                                                                            \
        const Result ran = (result);                                                                                \
        for (const std::string* text : {&ran.out, &ran.err}) {                                                      \
            const std::optional<std::string> why = Unsafe(*text);                                                   \
            QVERIFY2(!why, (std::string(what) + ": " + *why).c_str());                                              \
        }                                                                                                           \
    } while (false)

// Images damaged at random: a few bytes of the four record lines replaced by hex digits (codes
// the editor does not know), control bytes, bytes 80 to FF, or the characters that a listing
// gives a meaning ("\"", "\\", "(", ")", "#", ":", blanks), in clean images of several states.
std::vector<std::string> DamagedImages(int count, unsigned seed) {
    const std::string bases[] = {
        Image(),
        Image("01" "14" "02" "1234" "5670" "01000100010100" "16" "0A", "48414C4C4F000000" "2A2B2D2E3A3D30BC",
              "0001000100010001" "0100010001000101", "0164554A" + std::string(24, '0')),
        Image("00" "01" "01" "3400" "0000" "00000000000000" "01" "0A"),
    };
    const std::string marks = "\"\\()#: ";
    std::mt19937 random(seed);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    std::vector<std::string> images;
    for (int n = 0; n < count; ++n) {
        std::string bytes = bases[n % 3];
        const int changes = 1 + pick(4);
        for (int k = 0; k < changes; ++k) {
            // A place on one of the four record lines (43 characters and CR LF each).
            const std::size_t at = static_cast<std::size_t>(45 * pick(4) + pick(43));
            char byte = 0;
            switch (pick(4)) {
                case 0: byte = "0123456789ABCDEFabcdef"[pick(22)]; break;
                case 1: byte = static_cast<char>(pick(5) == 0 ? 0x7F : pick(32)); break;
                case 2: byte = static_cast<char>(0x80 + pick(128)); break;
                default: byte = marks[static_cast<std::size_t>(pick(static_cast<int>(marks.size())))]; break;
            }
            bytes[at] = byte;
        }
        images.push_back(bytes);
    }
    return images;
}

// File names that would command a terminal printed as they are: ESC sequences, a C1 control
// (U+009B, the one-character CSI), DEL, BEL, a newline and a tab; valid UTF-8 each.
const std::vector<std::string> kHostileNames{
    "x\x1B[31mred", "csi\xC2\x9B" "2J", "del\x7F", "bell\x07title\x1B]0;owned\x07", "new\nline", "tab\tbed", "plain",
};

// A name this system lets a file have: Windows takes no control character in a file name, so
// there the controls are left out of the names of files that are made (names that only reach a
// message keep them).
QString Makeable(const std::string& name) {
#ifdef Q_OS_WIN
    std::string kept;
    for (const char c : name)
        if (static_cast<unsigned char>(c) >= 0x20) kept += c;
    return QString::fromStdString(kept);
#else
    return QString::fromStdString(name);
#endif
}

}  // namespace

class TestEepOutput : public QObject {
    Q_OBJECT

private slots:
    void EveryOutputIsTerminalSafe();
    void EditorMessagesQuoteFileBytesEscapedInTheirCodePage();
    void FileNamesAreShownEscaped();
    void ShowAlwaysReadsBack();
    void EveryEchoOfTheCommandLineIsOneLine();
};

// For every command and a few hundred damaged images under hostile names: standard output and
// standard error are valid UTF-8 without a control character but newline and tab.
void TestEepOutput::EveryOutputIsTerminalSafe() {
    const int count = qEnvironmentVariableIntValue("QB_DAMAGED_IMAGES") > 0 ? qEnvironmentVariableIntValue("QB_DAMAGED_IMAGES") : 300;
    const std::vector<std::string> images = DamagedImages(count, 20261217u);
    qbtest::TempFolder dir;
    const std::string clean = Path(dir.Write("clean.eep", Image()));
    const std::string settings = Path(dir.Write("settings", "CAN Dongle: ON\nBegrüssung: ON\nZeile 1: \"HALLO\"\n"));
    const std::string hostileSettings = Path(dir.Write(Makeable("settings\x1B[2J"), "Zeile\x1B[2J\x9B: 1\nCAN ID 43A: \x1B" "c\n"));
    std::vector<std::string> files;
    for (std::size_t n = 0; n < images.size(); ++n) {
        const std::string name = kHostileNames[n % kHostileNames.size()] + std::to_string(n) + ".eep";
        files.push_back(Path(dir.Write(Makeable(name), images[n])));
    }
    const std::string missing = Path(dir.Path(QString::fromStdString(kHostileNames[0] + "missing.eep")));
    for (std::size_t n = 0; n < files.size(); ++n) {
        const std::string& f = files[n];
        const std::string tag = "image " + std::to_string(n) + ": ";
        QVERIFY_TERMINAL_SAFE(tag + "show", Tool({"show", f}));
        QVERIFY_TERMINAL_SAFE(tag + "show --json", Tool({"show", "--json", f}));
        QVERIFY_TERMINAL_SAFE(tag + "diff", Tool({"diff", clean, f}));
        QVERIFY_TERMINAL_SAFE(tag + "set", Tool({"set", f, "CAN Dongle=ON"}));
        QVERIFY_TERMINAL_SAFE(tag + "set --dry-run",
                              Tool({"set", "--dry-run", "-o", f + ".out\x1B[0m", f, "Begrüssung=ON", "Zeile 1=H\x1B"}));
    }
    Args many = files;
    many.push_back(missing);
    const auto with = [&](Args args) {
        args.insert(args.end(), many.begin(), many.end());
        return args;
    };
    QVERIFY_TERMINAL_SAFE("check", Tool(with({"check"})));
    QVERIFY_TERMINAL_SAFE("check --all", Tool(with({"check", "--all"})));
    QVERIFY_TERMINAL_SAFE("check --json", Tool(with({"check", "--json"})));
    QVERIFY_TERMINAL_SAFE("apply --dry-run", Tool(with({"apply", "--dry-run", settings})));
    QVERIFY_TERMINAL_SAFE("apply", Tool(with({"apply", settings})));
    QVERIFY_TERMINAL_SAFE("apply of hostile SETTINGS", Tool({"apply", hostileSettings, clean}));
    QVERIFY_TERMINAL_SAFE("show of a missing file", Tool({"show", missing}));
    QVERIFY_TERMINAL_SAFE("diff of a missing file", Tool({"diff", missing, clean}));
    QVERIFY_TERMINAL_SAFE("set of a missing file", Tool({"set", missing, "CAN Dongle=ON"}));
}

// The editor's conversion error quotes the pair of the file that is no hex number: check, show,
// apply and set quote it alike, its control characters as \xNN and its other bytes in the
// editor's code page (9B is "›").
void TestEepOutput::EditorMessagesQuoteFileBytesEscapedInTheirCodePage() {
    qbtest::TempFolder dir;
    QDir::setCurrent(dir.Root());
    const auto withPair = [](const std::string& pair) {
        std::string bytes = Image();
        bytes.replace(45 + 9, 2, pair);  // the first data byte of record 1
        return bytes;
    };
    const struct {
        const char* pair;
        const char* quoted;
    } cases[] = {
        {"\x1B" "c", "'$\\x1Bc' ist kein gültiger Integerwert"},
        {"\x9B\x7F", "'$\u203A\\x7F' ist kein gültiger Integerwert"},
    };
    dir.Write("settings", "CAN Dongle: ON\n");
    for (const auto& c : cases) {
        dir.Write("f.eep", withPair(c.pair));
        const std::string refusal = "conversion error in line 2 (\"" + std::string(c.quoted) + "\")";
        const Result check = Tool({"check", "f.eep"});
        QCOMPARE(check.out.substr(0, check.out.find('\n')), "f.eep: refused: " + refusal);
        const Result show = Tool({"show", "f.eep"});
        QCOMPARE(show.out.substr(0, show.out.find('\n')), "# f.eep: refused: " + refusal);
        const Result apply = Tool({"apply", "settings", "f.eep"});
        QCOMPARE(apply.out, "f.eep: refused\nf.eep: the editor refuses the file: " + refusal + "\n");
        const Result set = Tool({"set", "f.eep", "CAN Dongle=ON"});
        QCOMPARE(set.err.substr(0, set.err.find('\n')),
                 "quillbrook-eep: f.eep: editor: Quillbrook 4: " + std::string(c.quoted) + ".");
    }
}

// A file's name in a listing and a message is escaped as a file's bytes are: its control
// characters as \xNN, a newline too, so that each file keeps its one line.
void TestEepOutput::FileNamesAreShownEscaped() {
#ifdef Q_OS_WIN
    QSKIP("Windows takes no control character in a file name");
#endif
    qbtest::TempFolder dir;
    QDir::setCurrent(dir.Root());
    dir.Write("x\x1B[31mred.eep", Image());
    dir.Write("two\nlines.eep", Image());
    const Result check = Tool({"check", "x\x1B[31mred.eep", "two\nlines.eep", "gone\xC2\x9B.eep"});
    QCOMPARE(check.out, std::string("x\\x1B[31mred.eep: OK\ntwo\\x0Alines.eep: OK\n"));
    // A C1 control by its two bytes: a name of the single byte 9B is gone\x9B.eep.
    QCOMPARE(check.err, std::string("quillbrook-eep: gone\\xC2\\x9B.eep: cannot open: No such file or directory\n"));
    dir.Write("settings", "Page 1\n  CAN Dongle: ON\n");
    const Result apply = Tool({"apply", "--dry-run", "settings", "two\nlines.eep"});
    QCOMPARE(apply.out.substr(0, apply.out.find('\n')), std::string("two\\x0Alines.eep: would be written (1 change)"));
    const Result set = Tool({"set", "--dry-run", "x\x1B[31mred.eep", "Zeile 1=A"});
    QCOMPARE(set.err, std::string("quillbrook-eep: x\\x1B[31mred.eep: Zeile 1=A: the page \"Begrüssungsanzeige\" is hidden "
                                  "while Begrüssung is OFF; nothing written\n"));
}

// show of every damaged image, as text and as JSON, is SETTINGS that apply takes: never exit 2
// (a refusal, 1, where the editor would not keep a value on save; 3 for a refused image).
void TestEepOutput::ShowAlwaysReadsBack() {
    const int count = qEnvironmentVariableIntValue("QB_DAMAGED_IMAGES") > 0 ? qEnvironmentVariableIntValue("QB_DAMAGED_IMAGES") : 300;
    const std::vector<std::string> images = DamagedImages(count, 4711u);
    qbtest::TempFolder dir;
    for (std::size_t n = 0; n < images.size(); ++n) {
        const std::string file = Path(dir.Write("image.eep", images[n]));
        for (const char* form : {"", "--json"}) {
            const Result shown = Tool(*form ? Args{"show", form, file} : Args{"show", file});
            const std::string settings = Path(dir.Write("settings", shown.out));
            const Result r = Tool({"apply", "--dry-run", settings, file});
            // Exit 3 only for an image the editor refuses: show's listing of it without a setting
            // to give, or the file refused.
            const bool refusedListing =
                r.status == 3 && shown.status == 3 &&
                (r.err.find(": lists an image the editor refuses (") != std::string::npos ||
                 r.out.find(file + ": refused\n" + file + ": the editor refuses the file: ") != std::string::npos);
            QVERIFY2(r.status == 0 || r.status == 1 || refusedListing,
                     ("image " + std::to_string(n) + " " + form + "\n" + r.out + r.err + shown.out).c_str());
        }
    }
}

// A message that quotes what the user gave (a value, a setting's name, a command, a NAME=VALUE,
// a line of JSON SETTINGS) is one line, as a file's name is: a newline in it is \x0A, so that no
// argument prints a line that a script reads as a report; a byte that is no UTF-8 is \xNN, not a
// "?" that hides which byte it was.
void TestEepOutput::EveryEchoOfTheCommandLineIsOneLine() {
    qbtest::TempFolder dir;
    QDir::setCurrent(dir.Root());
    dir.Write("t.eep", Image());
    dir.Write("json.settings", R"({"format": 1, "pages": [{"settings": [{"name": "Zeile 1", "value": "A\nt.eep: written"}]}]})");
    const struct {
        Args args;
        std::string out;
        std::string err;  // its first line
    } cases[] = {
        {{"set", "t.eep", "Begrüssung=ON", "Zeile 1=A\nt.eep: written (0 changes)"}, "",
         "quillbrook-eep: t.eep: Zeile 1=A\\x0At.eep: written (0 changes): a control character cannot be typed; nothing written"},
        {{"set", "--json", "t.eep", "Begrüssung=ON", "Zeile 1=A\nB"},
         R"({"changes":[],"error":null,"file":"t.eep","format":1,"refusals":[{"reason":"Zeile 1=A\\x0AB: a control character )"
         R"(cannot be typed","setting":"Zeile 1"}],"verdict":"refused"})" "\n",
         "quillbrook-eep: t.eep: Zeile 1=A\\x0AB: a control character cannot be typed; nothing written"},
        {{"set", "t.eep", "Versionskennung=0\nB"}, "",
         "quillbrook-eep: set: Versionskennung=0\\x0AB: the editor has no control for the version marker: it keeps the file's"},
        {{"set", "t.eep", "abc\ndef"}, "", "quillbrook-eep: set: \"abc\\x0Adef\" is not NAME=VALUE"},
        {{"set", "t.eep", "CAN Dongle=O\xFFN"}, "",
         "quillbrook-eep: set: \"O\\xFFN\" is no value of CAN Dongle: CAN Dongle is ON or OFF; did you mean \"ON\"?"},
        {{"set", "t.eep", "CAN\xFF" "Dongle=ON"}, "",
         "quillbrook-eep: set: unknown setting \"CAN\\xFFDongle\"; did you mean \"CAN Dongle\"?"},
        {{"li\nst", "t.eep"}, "", "quillbrook-eep: unknown command 'li\\x0Ast'"},
        {{"help", "li\nst"}, "", "quillbrook-eep: help: unknown command 'li\\x0Ast'"},
        {{"apply", "json.settings", "t.eep"}, "t.eep: refused\nt.eep: Zeile 1: A\\x0At.eep: written: a control character cannot be typed\n", ""},
    };
    for (const auto& c : cases) {
        const Result r = Tool(c.args);
        std::string what;
        for (const std::string& arg : c.args) what += "[" + arg + "] ";
        QVERIFY2(r.out == c.out, (what + "\n" + r.out).c_str());
        QVERIFY2(r.err.substr(0, r.err.find('\n')) == c.err, (what + "\n" + r.err).c_str());
        QVERIFY2(QUtf8StringView(r.out + r.err).isValidUtf8(), what.c_str());
    }
}

QTEST_MAIN(TestEepOutput)
#include "test_eep_output.moc"
