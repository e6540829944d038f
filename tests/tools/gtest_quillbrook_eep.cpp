// quillbrook-eep on a table of image files: the whole output and the exit status of each
// command, one image per class of finding of `check`.
#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QProcess>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#endif

#include "image/HexText.h"
#include "records/CanLayout.h"
#include "support/Deadline.h"
#include "support/TempImage.h"
#include "tools/quillbrook_eep/program/Assignments.h"
#include "tools/quillbrook_eep/program/Report.h"
#include "tools/quillbrook_eep/program/Settings.h"

using qbtest::RecordLine;

namespace {

// Record 0 of the undamaged image. Cases change it by slicing: the first two digits are the CAN
// Dongle switch, so "02" + kR0.substr(2) alters that alone, and the last two are the version
// marker, so kR0.substr(0, 30) + "0B" makes an image the editor refuses.
const std::string kR0 = qbtest::kRecord0Digits;
const std::string kZeros(32, '0');
const std::string kR3 = qbtest::kRecord3Digits;

// The lines stay apart here so that a case can damage one before it joins them: index 0 to 3 are
// records 0 to 3, index 4 the end-of-file line. In a line of 43 characters the digits start at
// index 9 and the checksum at index 41, while the findings count positions from 1, so index 9 is
// position 10.
std::vector<std::string> Lines(const std::string& r0 = kR0, const std::string& r1 = kZeros,
                               const std::string& r2 = kZeros, const std::string& r3 = kR3) {
    return {RecordLine("0000", r0), RecordLine("0010", r1), RecordLine("0020", r2), RecordLine("0030", r3),
            ":00000001FF"};
}

// The bytes of a whole file. Each record line takes 43 characters and CR LF, 45 bytes, so the
// end-of-file line starts at offset 180. With no arguments this is the image that check calls OK,
// so a case shows just the findings of what it changed.
std::string Image(const std::string& r0 = kR0, const std::string& r1 = kZeros, const std::string& r2 = kZeros,
                  const std::string& r3 = kR3) {
    return qbtest::CrLf(Lines(r0, r1, r2, r3));
}

// The search goes on behind the inserted text, so a replacement that holds the searched text, as
// "\r\n" holds "\n", is not replaced again and the loop ends. The searched text must not be empty:
// it would be found at every step and the text would grow without end.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// What one run leaves behind. Output and error text are kept apart because several tests require
// one of them to be empty while the other is compared whole.
struct Result {
    int status;
    std::string out;
    std::string err;
};

// Runs the commands inside the test process, through the same call with arguments and two output
// strings. Googletest makes a new fixture for each test, so each test starts with a temporary
// folder of its own.
class EepTool : public ::testing::Test {
protected:
    qbtest::TempFolder dir;

    // Returns the path in the form that Run takes. A test that needs several images at the same
    // time must name them, since the default name is the same at each call.
    std::string File(const std::string& bytes, const std::string& name = "x.eep") {
        return dir.Write(QString::fromStdString(name), bytes).toStdString();
    }
    // Nothing is printed to the terminal and no process is started: the status is the return value
    // and the texts come back in the strings. The built program itself is tried in the last test.
    static Result Run(std::vector<std::string> args) {
        Result r;
        r.status = qb::eep::Run(args, r.out, r.err);
        return r;
    }
};

// --- check: one image per class of finding

struct CheckCase {
    // Shown by SCOPED_TRACE when a case fails, which is how a failure in the long table is traced
    // to its image.
    const char* name;
    std::string bytes;
    std::string expected;  // every finding (FILE stands for the path)
    // The verdict of a refused image, and the findings listed without --all. Empty for an image
    // that the editor opens: "OK", or "changed on save" with the number of findings.
    std::string refused = {};
    // Left empty also for a refused image whose plain check prints the same findings as --all, as
    // for the file of two lines; the test then compares both runs with the expected text.
    std::string listed = {};
};

// Builds the table in which most cases damage one thing and keep the rest valid, checksums
// included, so that an unwanted extra finding fails the comparison as surely as a missing one.
// Where a case expects several findings, they stand in the order of the lines.
std::vector<CheckCase> CheckCases() {
    std::vector<CheckCase> cases;
    cases.push_back({"clean", Image(), "FILE: OK\n"});
    // Every digit here has a meaning the editor knows. "14" is the steering wheel switch 1 and its
    // level 4, "1234" and "567" fill the seven display slots and the 0 behind them is reserved,
    // "16" is the greeting switch and level 6. In record 3, 64 is 100°C and 554A is the table's
    // raw value for it, so neither is reported.
    cases.push_back({"clean with every kind of setting",
                     Image("01" "14" "02" "1234" "5670" "01000100010100" "16" "0A", "48414C4C4F000000" "2A2B2D2E3A3D30BC",
                           "0001000100010001" "0100010001000101", "0164554A" + std::string(24, '0')),
                     "FILE: OK\n"});
    // Two lines are too few for the editor, whatever they hold. The finding concerns the whole
    // file, so it carries no line number, and the missing records get no findings of their own.
    cases.push_back({"lines", qbtest::CrLf({RecordLine("0000", kR0), RecordLine("0010", kZeros)}),
                     "FILE: [lines] only 2 line(s): the editor needs the four record lines and refuses the image "
                     "(\"Listenindex überschreitet das Maximum (2)\")\n",
                     "only 2 line(s), the editor needs the four record lines"});
    // The lower end of the same rule: no bytes give 0 lines, not one empty line, and the file is
    // refused rather than reported as unreadable.
    cases.push_back({"empty file", "",
                     "FILE: [lines] only 0 line(s): the editor needs the four record lines and refuses the image "
                     "(\"Listenindex überschreitet das Maximum (0)\")\n",
                     "only 0 line(s), the editor needs the four record lines"});
    {
        // The end-of-file line starts at 180 and the cut is made 3 characters into it, which gives
        // the offset 183 of the message.
        std::string bytes = Image();
        bytes.replace(bytes.find(":00000001FF") + 3, std::string::npos, std::string("\0rest\r\n", 7));
        cases.push_back({"nul-byte", bytes,
                         "FILE:5: [nul-byte] a 00 byte at offset 183 ends the text: the editor ignores the 7 bytes "
                         "from there on and does not write them back\n"
                         "FILE:5: [line-break] no line break behind the last line: the editor adds CR LF\n"});
    }
    {
        // Five line breaks become LF, and the last one is then removed. That leaves the 4 of the
        // message and a last line without a break, so both kinds of the finding appear.
        std::string lf = Replace(Image(), "\r\n", "\n");
        lf.pop_back();
        cases.push_back({"line-break LF", lf,
                         "FILE:1: [line-break] 4 line break(s) LF without CR, the first behind this line: the "
                         "editor writes CR LF\n"
                         "FILE:5: [line-break] no line break behind the last line: the editor adds CR LF\n"});
        // Here the last break stays, so 5 are counted and nothing is said about the end. A lone CR
        // must count as a line break, or the file would be seen as one line and refused.
        cases.push_back({"line-break CR", Replace(Image(), "\r\n", "\r"),
                         "FILE:1: [line-break] 5 line break(s) CR without LF, the first behind this line: the "
                         "editor writes CR LF\n"});
    }
    {
        auto lines = Lines();
        // Two blanks behind the checksum make 45 characters. Digits and checksum are still in
        // their places, so the length is the one thing reported.
        lines[1] += "  ";
        // Cutting to 41 characters takes off exactly the two checksum digits. The temperature and
        // raw value are still there, so the editor opens the image, and no wrong checksum is
        // reported for a line that has none.
        lines[3].resize(41);
        cases.push_back({"length", qbtest::CrLf(lines),
                         "FILE:2: [length] the record line is 45 characters long, not 43: the editor never stores a "
                         "change of record 1, and saving cuts the line to 43 characters\n"
                         "FILE:4: [length] the record line is 41 characters long, not 43: the editor never stores a "
                         "change of record 3\n"});
    }
    {
        auto lines = Lines();
        // The checksum covers the bytes behind the start code, so this change leaves it right and
        // only the start code is reported.
        lines[1][0] = '*';
        cases.push_back({"start-code", qbtest::CrLf(lines),
                         "FILE:2: [start-code] the line starts with \"*\", not \":\": the editor writes \":\" when it "
                         "rebuilds record 1\n"});
    }
    {
        auto lines = Lines();
        // G3 is the third byte of the digits: 9 characters of head and 4 digits stand before it,
        // so it is at positions 14-15. The checksum 00 is not reported, because no sum can be
        // formed over what is not hex.
        lines[1] = ":10001000" "4142G3" + std::string(26, '0') + "00";
        lines[3] = ":1000Z000" + kR3 + "00";
        // A bad checksum alone does not stop the editor, so this line appears with --all and not
        // in the short list. The right value follows from the head: 10 + 20 is 30, and 100 - 30 is
        // D0.
        lines[2].replace(41, 2, "X1");
        cases.push_back({"hex", qbtest::CrLf(lines),
                         "FILE:2: [hex] not hex digits: \"G3\" at positions 14-15; the editor stops opening the image "
                         "(\"'$G3' ist kein gültiger Integerwert\")\n"
                         "FILE:3: [checksum] checksum \"X1\" is not hex digits, the right one is D0\n"
                         "FILE:4: [hex] not hex digits: \"Z0\" at positions 6-7; the editor stops opening the image "
                         "(\"'$Z0' ist kein gültiger Integerwert\")\n",
                         "conversion error in line 2 (\"'$G3' ist kein gültiger Integerwert\")",
                         "FILE:2: [hex] not hex digits: \"G3\" at positions 14-15; the editor stops opening the image "
                         "(\"'$G3' ist kein gültiger Integerwert\")\n"});
        // A head that is no hex number stops the open only where the open rebuilds the record:
        // record 2 is rebuilt when a row changes, and a line of another length never is.
        auto heads = Lines(kR0, kZeros, std::string(32, '2'));
        // Index 5 is position 6, the low address byte. The digits stay "22" in every row, which
        // the editor ignores, so opening the image changes no row and never needs this head.
        heads[2].replace(5, 2, "Z0");
        // 9 characters of head, 32 digits, 2 of checksum and one extra 0 make 44. That wrong
        // length is what keeps the editor from rebuilding record 1 and stumbling over its Z0.
        heads[1] = ":1000Z000" + kZeros + "00" + "0";
        cases.push_back({"hex in heads that are not rebuilt", qbtest::CrLf(heads),
                         "FILE:2: [length] the record line is 44 characters long, not 43: the editor never stores a "
                         "change of record 1, and saving cuts the line to 43 characters\n"
                         "FILE:2: [hex] not hex digits: \"Z0\" at positions 6-7; the editor cannot rebuild record 1 "
                         "(\"'$Z0' ist kein gültiger Integerwert\")\n"
                         "FILE:3: [hex] not hex digits: \"Z0\" at positions 6-7; the editor cannot rebuild record 2 "
                         "(\"'$Z0' ist kein gültiger Integerwert\")\n"
                         + [] {
                               // One finding for each CAN row, in the order of the table that the
                               // program itself uses, so that a new row there needs no change
                               // here.
                               std::string unknown;
                               for (const auto& row : qb::can::kRows)
                                   unknown += "FILE:3: [unknown-code] " + std::string(row.label) +
                                              ": unknown value \"22\"; the editor ignores it and keeps the row as it "
                                              "was (OFF in a freshly started editor)\n";
                               return unknown;
                           }()});
        auto temperature = Lines();
        // The switch 01 is at positions 10-11, so G5 at 12-13 is the temperature. Its raw value
        // 4E9C stays valid and is not reported.
        temperature[3] = ":10003000" "01G5" "4E9C" + std::string(24, '0') + "00";
        cases.push_back({"hex in the temperature", qbtest::CrLf(temperature),
                         "FILE:4: [hex] not hex digits: \"G5\" at positions 12-13; the editor stops opening the "
                         "image (\"'$G5' ist kein gültiger Integerwert\")\n",
                         "conversion error in line 4 (\"'$G5' ist kein gültiger Integerwert\")"});
        auto missing = Lines();
        // 9 characters of head and the two digits of the warning switch are left. The temperature
        // is then an empty string, which the editor cannot convert, so a line that is merely too
        // short leads to a refusal here, unlike the one cut to 41 characters above.
        missing[3].resize(11);
        cases.push_back({"temperature missing", qbtest::CrLf(missing),
                         "FILE:4: [length] the record line is 11 characters long, not 43: the editor never stores a "
                         "change of record 3\n"
                         "FILE:4: [hex] the temperature at positions 12-13 is missing; the editor stops opening the "
                         "image (\"'' ist kein gültiger Integerwert\")\n",
                         "conversion error in line 4 (\"'' ist kein gültiger Integerwert\")",
                         "FILE:4: [hex] the temperature at positions 12-13 is missing; the editor stops opening the "
                         "image (\"'' ist kein gültiger Integerwert\")\n"});
    }
    {
        auto lines = Lines();
        // The checksum is computed for the altered head, so the byte count is reported and no
        // wrong checksum beside it. The same goes for the record type in the next line.
        lines[1] = qb::RecordWithChecksum(":08001000" + kZeros);
        lines[2] = qb::RecordWithChecksum(":10002001" + kZeros);
        cases.push_back({"byte-count and record-type", qbtest::CrLf(lines),
                         "FILE:2: [byte-count] byte count 08, not 10: the editor keeps it, but other Intel HEX tools "
                         "read 8 data bytes from this line\n"
                         "FILE:3: [record-type] record type 01, not 00 (data): the editor keeps it, but other Intel "
                         "HEX tools do not read this line as data\n"});
    }
    {
        // 0050 4C65 is 80°C with its table value, chosen for its checksum: 10 + 30 + 50 + 4C + 65
        // is 141, and the two's complement of 41 is BF, which has letters to put in lower case.
        // With 0055 4E9C the checksum is 81, which has none.
        auto lines = Lines(kR0, kZeros, kZeros, "0050" "4C65" + std::string(24, '0'));
        // The right checksum is E0, as 10 + 10 is 20. E1 is wrong in value, while bf in record 3
        // is right in value and differs only in case, so the two get findings of different kinds.
        lines[1].replace(41, 2, "E1");
        lines[3].replace(41, 2, "bf");
        cases.push_back({"checksum and lower-case checksum", qbtest::CrLf(lines),
                         "FILE:2: [checksum] wrong checksum E1, the right one is E0\n"
                         "FILE:4: [lower-case] checksum bf in lower case: the editor writes BF\n"});
    }
    // The editor compares the marker as text, so the same hex number in lower case is refused. It
    // is reported as the version and not also as a lower-case digit.
    cases.push_back({"version", Image("00" "01" "00" "0000" "0000" "00000000000000" "01" "0a"),
                     "FILE:1: [version] version marker \"0a\" at positions 40-41, not \"0A\": the editor shows "
                     "\"Quillbrook 4 ab Version 1.50 verwendbar ! .\" and ends\n",
                     "version marker \"0a\", not \"0A\": probably not an image of this device"});
    // One unknown value for each kind of field. "2A" gives two findings, since its digits are read
    // separately: 2 for the switch and A for the level. In "0002" the second pair is the second
    // CAN row, 263; the first row is 00 and is not reported.
    cases.push_back(
        {"unknown-code", Image("02" "2A" "03" "9000" "0000" "00000000000000" "01" "0A", kZeros, "0002" + kZeros.substr(4),
                               "07" + kR3.substr(2)),
         "FILE:1: [unknown-code] CAN Dongle: unknown value \"02\"; the editor ignores it and keeps the switch as it was "
         "(OFF in a freshly started editor)\n"
         "FILE:1: [unknown-code] Multifunktionslenkrad: unknown value \"2\"; the editor ignores it and keeps the "
         "switch as it was (OFF in a freshly started editor)\n"
         "FILE:1: [unknown-code] Multifunktionslenkrad Stufe: unknown value \"A\"; the editor ignores it and keeps "
         "the level as it was\n"
         "FILE:1: [unknown-code] Startverhalten: unknown value \"03\"; the editor ignores it and keeps the start "
         "behaviour as it was (OFF in a freshly started editor)\n"
         "FILE:1: [unknown-code] Anzeigeplatz 1: unknown value \"9\"; the editor ignores it and shows no value in "
         "the slot\n"
         "FILE:3: [unknown-code] CAN ID 263: unknown value \"02\"; the editor ignores it and keeps the row as it was "
         "(OFF in a freshly started editor)\n"
         "FILE:4: [unknown-code] Öltemperatur Warnung: unknown value \"07\"; the editor ignores it and keeps the "
         "switch as it was (OFF in a freshly started editor)\n"});
    // Digits the editor reads without complaint but does not write back. F in the first slot is a
    // known code with another spelling, 0. The F at position 23 follows the seven slots and the 77
    // at 36-37 the last switch, so both are reserved. In record 3 everything behind the raw value,
    // from position 18 on, is reserved.
    cases.push_back({"rewritten-code and reserved",
                     Image("00" "01" "00" "F000" "000F" "00000000000077" "01" "0A", kZeros, kZeros,
                           "0055" "4E9C" + std::string(22, '0') + "01"),
                     "FILE:1: [rewritten-code] Anzeigeplatz 1: code F is shown as \"Deaktiviert\" and written as 0\n"
                     "FILE:1: [reserved] reserved digits at position 23: \"F\", the editor writes 0\n"
                     "FILE:1: [reserved] reserved digits at positions 36-37: \"77\", the editor writes 00\n"
                     "FILE:4: [reserved] positions 18-41 are not all zero: the editor writes zeros\n"});
    // Two different meanings of lower case. In Zeile 1 the bytes 68 61 are the letters "ha", which
    // the editor changes to "HA"; in Zeile 2 the bytes 4a 4b are the capitals "JK" and just their
    // hex digits are in lower case. The 00 is the third byte, at positions 14-15.
    cases.push_back({"greeting", Image(kR0, "6861004243444546" "4a4b000000000000"),
                     "FILE:2: [greeting] Zeile 1: the editor cuts the line at the 00 at positions 14-15 and drops "
                     "42 43 44 45 46\n"
                     "FILE:2: [greeting] Zeile 1: lower-case letters: the editor shows and writes \"ha\" as \"HA\"\n"
                     "FILE:2: [lower-case] Zeile 2: hex digits in lower case at positions 26-41: the editor writes "
                     "them in upper case\n"});
    // The bytes are read in the Windows-1252 code page, where the capital of FF is 9F and not 20
    // less as for the other umlauts. Zeile 2 holds the five capitals already and must give no
    // finding.
    cases.push_back({"greeting with accented letters", Image(kR0, "E4F6FC9AFF000000" "C4D6DC8A9F000000"),
                     "FILE:2: [greeting] Zeile 1: lower-case letters: the editor shows and writes \"äöüšÿ\" as "
                     "\"ÄÖÜŠŸ\"\n"});
    // The raw value is compared with the table after the temperature has been brought into its
    // range: FF becomes 125, so 0000 is measured against 6042, the value for 125°C.
    cases.push_back({"temperature and raw-value", Image(kR0, kZeros, kZeros, "01FF0000" + std::string(24, '0')),
                     "FILE:4: [temperature] Temperatur: FF (255°C) is outside 80 to 125: the editor uses 125°C and "
                     "writes 7D\n"
                     "FILE:4: [raw-value] Rohwert: \"0000\" differs from the threshold table's 6042 for 125°C: the "
                     "editor writes 6042\n"});
    // 5a is 90°C and 50d3 its table value, so neither the range nor the table is at fault. The
    // comparison with the table must ignore case, or a raw-value finding would appear as well.
    cases.push_back({"lower-case temperature and raw value", Image(kR0, kZeros, kZeros, "015a50d3" + std::string(24, '0')),
                     "FILE:4: [lower-case] Temperatur: 5a in lower case: the editor writes 5A\n"
                     "FILE:4: [lower-case] Rohwert: 50d3 in lower case: the editor writes 50D3\n"});
    return cases;
}

// Exit status: 0 taken as it is, 1 changed on save, 3 refused.
TEST_F(EepTool, CheckPrintsTheVerdictThenEveryFindingWithItsLineAndExitsOneWhenThereIsAny) {
    // Every case goes through four runs of the same file: plain, --all, --json and -q. The status
    // must be the same in all of them, whatever is printed.
    for (const CheckCase& c : CheckCases()) {
        SCOPED_TRACE(c.name);
        const std::string path = File(c.bytes);
        const Result r = Run({"check", path});
        const Result all = Run({"check", "--all", path});
        const bool ok = c.expected == "FILE: OK\n";
        // Each finding takes one line and the expected text leaves out the verdict, so its line
        // ends are the number of findings.
        const auto findings = std::count(c.expected.begin(), c.expected.end(), '\n');
        // A clean file has no verdict line of its own, since "FILE: OK" is already the expected
        // text. The word is "finding" for 1 and "findings" otherwise; the case with a wrong start
        // code gives the one form, the case "length" with its two findings the other.
        const std::string verdict =
            ok ? "" : !c.refused.empty() ? "FILE: refused: " + c.refused + "\n"
                    : "FILE: changed on save (" + std::to_string(findings) + (findings == 1 ? " finding)\n" : " findings)\n");
        // The path is put in last, over the verdict and the findings together, so that both are
        // checked to name the file as it was given.
        EXPECT_EQ(all.out, Replace(verdict + c.expected, "FILE", path));
        EXPECT_EQ(r.out, Replace(verdict + (c.listed.empty() ? c.expected : c.listed), "FILE", path));
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, ok ? 0 : c.refused.empty() ? 1 : 3);
        EXPECT_EQ(all.status, r.status);
        // The same as JSON: the verdict, why it is refused, and every finding with its line.
        const Result json = Run({"check", "--json", path});
        EXPECT_EQ(json.status, r.status);
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(json.out));
        ASSERT_TRUE(doc.isObject()) << json.out;
        // The document repeats the exit status, so a reader that has just the output can still
        // tell the result.
        EXPECT_EQ(doc["status"].toInt(), r.status);
        const QJsonObject file = doc["files"][0].toObject();
        EXPECT_EQ(file["file"].toString().toStdString(), path);
        EXPECT_EQ(file["verdict"].toString().toStdString(),
                  ok ? "OK" : c.refused.empty() ? "changed on save" : "refused");
        // A file that is not refused must give an empty string here, which a missing or null
        // "reason" does too.
        EXPECT_EQ(file["reason"].toString().toStdString(), c.refused);
        // The findings are put back into the form of the text listing, so one expected text serves
        // both outputs.
        std::string listed;
        for (const QJsonValue& f : file["findings"].toArray()) {
            listed += "FILE";
            // A null line number marks a finding about the whole file, as for too few lines, and
            // the text form then has no number behind the path.
            if (!f["line"].isNull()) listed += ":" + std::to_string(f["line"].toInt());
            listed += ": [" + f["kind"].toString().toStdString() + "] " + f["message"].toString().toStdString() + "\n";
        }
        // Compared with the full text and not with the short list: JSON gives all findings without
        // --all. A clean file has an empty array.
        EXPECT_EQ(listed, ok ? "" : c.expected);
        // Quiet: the same status, nothing printed.
        const Result q = Run({"check", "-q", path});
        EXPECT_EQ(q.status, r.status);
        EXPECT_EQ(q.out + q.err, "");
    }
}

// Files met in the wild: EEPROM images of other devices share the .eep extension. The verdict
// comes first; a refused file lists only why.
TEST_F(EepTool, CheckSaysTheVerdictFirstOnRealWorldFiles) {
    std::vector<std::string> avr;  // 23 records of zeros and the end-of-file line: 24 lines
    // The address goes up by 16 with each record and is split into two bytes: for k = 17 it is
    // 272, so 17 / 16 gives 01 and 272 % 256 gives 10, address 0110.
    for (int k = 0; k < 23; ++k) avr.push_back(qb::RecordWithChecksum(":10" + qb::ByteToHex(unsigned(k / 16)) +
                                                                         qb::ByteToHex(unsigned(k * 16 % 256)) + "00" + kZeros + "00"));
    avr.push_back(":00000001FF");
    const std::string good = File(Image(), "good.eep");
    // The end-of-file line counts as a line, so one record gives 2 and, in the next file, two
    // records give 3: both are one kind of refusal with different numbers. The last file has lines
    // enough and fails later, at its marker.
    const std::string two = File(qbtest::CrLf({":10000000" + std::string(32, 'F') + "10", ":00000001FF"}), "two.eep");
    const std::string three = File(qbtest::CrLf({RecordLine("0000", kR0), ":0400100001020304E2", ":00000001FF"}), "three.eep");
    const std::string other = File(qbtest::CrLf(avr), "other.eep");

    // The results come in the order of the arguments, with nothing between the files, so every
    // line must carry its file's name to be told apart.
    const Result r = Run({"check", good, two, three, other});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.out, good + ": OK\n" +
                         two + ": refused: only 2 line(s), the editor needs the four record lines\n" +
                         two + ": [lines] only 2 line(s): the editor needs the four record lines and refuses the image "
                               "(\"Listenindex überschreitet das Maximum (2)\")\n" +
                         three + ": refused: only 3 line(s), the editor needs the four record lines\n" +
                         three + ": [lines] only 3 line(s): the editor needs the four record lines and refuses the "
                                 "image (\"Listenindex überschreitet das Maximum (3)\")\n" +
                         other + ": refused: version marker \"00\", not \"0A\": probably not an image of this device\n" +
                         other + ":1: [version] version marker \"00\" at positions 40-41, not \"0A\": the editor shows "
                                 "\"Quillbrook 4 ab Version 1.50 verwendbar ! .\" and ends\n");
    // --all adds what the editor never reaches.
    const Result all = Run({"check", "--all", other});
    // The first line must not depend on --all: the option adds findings behind the verdict and
    // leaves the verdict as it was.
    EXPECT_EQ(all.out.substr(0, all.out.find('\n')), other + ": refused: version marker \"00\", not \"0A\": probably "
                                                             "not an image of this device");
    EXPECT_NE(all.out.find(other + ":4: [temperature] Temperatur: 00 (0°C) is outside 80 to 125"), std::string::npos)
        << all.out;
}

// Pins down that one file's failure neither stops the run nor hides the others' results, and how
// the separate results become one exit status.
TEST_F(EepTool, CheckOfSeveralFilesGoesOnPastOneThatCannotBeRead) {
    const std::string good = File(Image(), "good.eep");
    const std::string bad = File(Image("00" "01" "00" "0000" "0000" "00000000000000" "01" "0B"), "bad.eep");
    const std::string missing = dir.Path("missing.eep").toStdString();

    Result r = Run({"check", good, bad});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.out, good + ": OK\n" + bad + ": refused: version marker \"0B\", not \"0A\": probably not an image of "
                         "this device\n" + bad + ":1: [version] version marker \"0B\" at positions 40-41, not \"0A\": the editor shows "
                         "\"Quillbrook 4 ab Version 1.50 verwendbar ! .\" and ends\n");

    // The unreadable file comes first, so the OK of the second shows that the run went on. The
    // failure goes to the error text alone; the output lists just the file that was read.
    r = Run({"check", missing, good});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, good + ": OK\n");
    EXPECT_EQ(r.err, "quillbrook-eep: " + missing + ": cannot open: No such file or directory\n");

    // Even -q does not silence a file that cannot be read: quiet holds back verdicts, not errors.
    r = Run({"check", "-q", dir.Root().toStdString()});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "quillbrook-eep: " + dir.Root().toStdString() + ": cannot open: Is a directory\n");

    // Several files: the highest status decides, a refused file (3) before one that cannot be
    // read (2) before one changed on save (1); JSON lists each, the unreadable one with why.
    const std::string changed = File(Image(kR0, kZeros, kZeros, "0055" "4e9c" + std::string(24, '0')), "changed.eep");
    EXPECT_EQ(Run({"check", "-q", changed, good}).status, 1);
    // The refused file stands between the two others, and in the line for 3 before 2 it stands
    // first, so neither the first nor the last file alone can give the right status.
    EXPECT_EQ(Run({"check", "-q", changed, bad, good}).status, 3);
    EXPECT_EQ(Run({"check", "-q", missing, changed}).status, 2);
    EXPECT_EQ(Run({"check", "-q", bad, missing, changed}).status, 3);
    // In JSON the unreadable file keeps its place in the array, at index 0, so entries can be
    // matched to the arguments by position.
    const Result json = Run({"check", "--json", missing, bad});
    EXPECT_EQ(json.status, 3);
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(json.out));
    ASSERT_EQ(doc["files"].toArray().size(), 2) << json.out;
    EXPECT_EQ(doc["files"][0]["verdict"].toString(), QStringLiteral("cannot open"));
    EXPECT_EQ(doc["files"][0]["reason"].toString(), QStringLiteral("No such file or directory"));
    EXPECT_EQ(doc["files"][1]["verdict"].toString(), QStringLiteral("refused"));
    EXPECT_EQ(doc["files"][1]["status"].toInt(), 3);
    EXPECT_EQ(doc["status"].toInt(), 3);
}

// show of a file the editor refuses: the verdict first, as a comment line, and exit status 3;
// of a file without its four record lines, nothing more.
TEST_F(EepTool, ShowOfARefusedFileSaysSoFirst) {
    // This image has all four record lines and fails only at its marker, so show can still list
    // the settings below the refusal; the empty file has nothing to list.
    const std::string versioned = File(Image("00" "01" "00" "0000" "0000" "00000000000000" "01" "0B"), "v.eep");
    const std::string empty = File("", "empty.eep");
    const Result v = Run({"show", versioned});
    EXPECT_EQ(v.status, 3);
    // Just the first line is compared, with its line end. The "# " makes it a comment, which
    // matters because apply reads such listings back as SETTINGS.
    EXPECT_EQ(v.out.substr(0, v.out.find('\n') + 1),
              "# " + versioned + ": refused: version marker \"0B\", not \"0A\": probably not an image of this device\n");
    EXPECT_NE(v.out.find("\nPage 1\n"), std::string::npos);
    const Result e = Run({"show", empty});
    EXPECT_EQ(e.status, 3);
    // The whole output is compared, which is what proves that no page title or setting follows the
    // refusal.
    EXPECT_EQ(e.out, "# " + empty + ": refused: only 0 line(s), the editor needs the four record lines\n");
    const Result json = Run({"show", "--json", empty});
    EXPECT_EQ(json.status, 3);
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(json.out))["refused"].toString(),
              QStringLiteral("only 0 line(s), the editor needs the four record lines"));
    EXPECT_EQ(Run({"show", File(Image(), "good.eep")}).status, 0);
}

// What would read without end or fill the memory is refused before it is read, by every command.
TEST_F(EepTool, DevicesPipesAndHugeFilesAreRefusedUnread) {
    const std::string huge = File(Image(), "huge.eep");
    // One MiB over the limit of the message. The file starts with a valid image, so only its size
    // can be the reason for the refusal.
    ASSERT_TRUE(QFile::resize(QString::fromStdString(huge), 65LL * 1024 * 1024));  // sparse
    const std::string good = File(Image(), "good.eep");
    std::vector<std::pair<std::string, std::string>> refused{{huge, "larger than 64 MiB"}};
#ifndef _WIN32
    const std::string fifo = dir.Path("fifo.eep").toStdString();
    // A pipe that nobody writes to: opening it for reading in the ordinary way would wait for a
    // writer, so its kind must be found out without such an open. /dev/zero stands for the other
    // danger, a read that never ends.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    refused.push_back({"/dev/zero", "not a regular file"});
    refused.push_back({fifo, "not a regular file"});
#endif
    for (const auto& [path, why] : refused) {
        const std::string expected = "quillbrook-eep: " + path + ": cannot open: " + why + "\n";
        // One limit for the three commands on a path. Refusing takes no reading, so two seconds
        // are ample, while a command that did read /dev/zero or wait at the pipe would pass them.
        const qbtest::Deadline bound(std::chrono::seconds(2), "quillbrook-eep on " + path);
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"show", path}, {"check", path}, {"diff", good, path}}) {
            // For diff the good image comes first, so the refusal here is that of the second file
            // and must read the same as for the commands with one file.
            const Result r = Run(args);
            EXPECT_EQ(r.status, 2) << args[0] << " " << path;
            EXPECT_EQ(r.err, expected) << args[0];
        }
    }
}

// --- show

TEST_F(EepTool, ShowListsEverySettingInTheEditorsWordsAndMarksWhatItIgnores) {
    // The image mixes known and unknown values in each part. In "F12A" the F is shown as
    // Deaktiviert and the A is unknown; 20 is 32°C, below the range, so its raw value is measured
    // against the 4C65 of 80°C. The reserved 05 behind the switches has no line in the listing.
    const std::string path =
        File(Image("02" "16" "02" "F12A" "5670" "01000100010105" "1A" "0A", "6861004243444546" "2201225C7F810000",
                   "0100010102000000" "00000000000000FF", "01204E9C" + std::string(24, '0')));
    const Result r = Run({"show", path});
    // Unknown values are marked in the listing but do not change the status: show gives 3 for a
    // refused image only.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // A raw string, so the backslashes in it are those that show prints. Zeile 1 ends at its 00
    // and is shown in capitals, as the editor would, with the stored bytes beside it; in Zeile 2 a
    // quote, a backslash and unprintable bytes are escaped, and the closing 00 bytes are dropped.
    EXPECT_EQ(r.out, R"(Page 1
  CAN Dongle: 02 (unknown)
  Multifunktionslenkrad: ON
  Multifunktionslenkrad Stufe: 6
  Startverhalten: Mod 2
  Anzeigeplatz 1: Deaktiviert
  Anzeigeplatz 2: Wassertemperatur
  Anzeigeplatz 3: Oeltemperatur
  Anzeigeplatz 4: A (unknown)
  Anzeigeplatz 5: Batterie
  Anzeigeplatz 6: Abgastemperatur
  Anzeigeplatz 7: Geschwindigkeit
  Wassertemperatur runden: ON
  Oeltemperatur runden: OFF
  Ladedruck runden: ON
  Ladelufttemperatur runden: OFF
  Abgastemperatur runden: ON
  Warneinstellungen: ON
  Begrüssung: ON
  Begrüssung Stufe: A (unknown)
  Versionskennung: 0A

Begrüssungsanzeige
  Zeile 1: "HA" (stored: 68 61 00 42 43 44 45 46)
  Zeile 2: "\"\x01\"\\\x7F\x81"

CAN Dongle
  CAN ID 261: ON
  CAN ID 263: OFF
  CAN ID 265: ON
  CAN ID 267: ON
  CAN ID 271: 02 (unknown)
  CAN ID 351: OFF
  CAN ID 353: OFF
  CAN ID 428: OFF
  CAN ID 436: OFF
  CAN ID 43A: OFF
  CAN ID 5C3: OFF
  CAN ID 627: OFF
  CAN ID 65F: OFF
  CAN ID 6C0: OFF
  CAN ID 6C4: OFF
  CAN ID 6C5: FF (unknown)

Warneinstellungen
  Öltemperatur Warnung: ON
  Temperatur: 32°C (outside 80 to 125)
  Rohwert: 4E9C (table: 4C65)
)");
}

// Covers show on damaged digits: each setting is read by itself, so a bad byte in one spoils
// neither its neighbours nor the rest of the listing.
TEST_F(EepTool, ShowOfABrokenImageShowsWhatIsThere) {
    auto lines = Lines();
    lines[1] = ":10001000" "4142G3" + std::string(26, '0') + "00";
    // Takes away the end-of-file line. The four record lines are enough, and the refusal that
    // follows is due to the digits alone.
    lines.resize(4);
    lines[3] = ":10003000" "01G5" "4E";  // ends inside the raw value
    const Result r = Run({"show", File(qbtest::CrLf(lines))});
    EXPECT_EQ(r.status, 3);  // the editor refuses it for the G3
    const std::string out = r.out;
    // One bad byte makes the whole greeting line unreadable as text, so all its 16 digits are
    // shown as stored, while Zeile 2 from the same record is still shown as text.
    EXPECT_NE(out.find("  Zeile 1: 4142G30000000000 (not hex digits)\n"), std::string::npos) << out;
    EXPECT_NE(out.find("  Zeile 2: \"\"\n"), std::string::npos) << out;
    EXPECT_NE(out.find("  CAN ID 6C5: OFF\n"), std::string::npos) << out;
    EXPECT_NE(out.find("  Temperatur: G5 (not hex digits)\n  Rohwert: 4E (incomplete)"), std::string::npos) << out;

    // Of a file without its four record lines, JSON still lists every setting, as missing.
    const Result one = Run({"show", "--json", File(qbtest::CrLf({RecordLine("0000", kR0)}))});
    // Record 0 is there, so the settings of page 1 have values; those of the other three records
    // are counted below as missing.
    EXPECT_EQ(one.status, 3);
    int missing = 0;
    for (const QJsonValue& page : QJsonDocument::fromJson(QByteArray::fromStdString(one.out))["pages"].toArray())
        for (const QJsonValue& setting : page["settings"].toArray()) missing += setting["note"].toString() == "missing";
    // 21 settings in all. If missing ones were left out of the document, the count would be 0 and
    // a reader could not tell a missing setting from an unknown name.
    EXPECT_EQ(missing, 2 + 16 + 3) << one.out;  // the greeting lines, the CAN rows, the warning
}

// Ties the two outputs together without a second copy of the expected listing. The image has
// unknown values, a cut greeting line and bytes that need escapes, where the two forms are most
// likely to part.
TEST_F(EepTool, ShowJsonHoldsTheSameSettingsAsTheText) {
    const std::string path = File(Image("02" "16" "02" "F12A" "5670" "01000100010100" "16" "0A",
                                        "6861004243444546" "2201225C7F810000"));
    const Result text = Run({"show", path});
    const Result json = Run({"show", "--json", path});
    ASSERT_EQ(json.status, 0);
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(json.out), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << json.out;
    EXPECT_EQ(doc["file"].toString().toStdString(), path);

    // Rebuild the text listing from the JSON: it must be the same, setting by setting.
    const qb::eep::Image image = qb::eep::Analyse(qbtest::ReadBytes(QString::fromStdString(path)));
    // Name, value and note come from the JSON, while the quotes, escapes and brackets are added by
    // the program's own Text(). A value or note that differed between the two forms would
    // therefore change the rebuilt listing.
    std::string rebuilt;
    std::size_t i = 0;
    for (const QJsonValue& page : doc["pages"].toArray()) {
        if (!rebuilt.empty()) rebuilt += '\n';
        rebuilt += page["title"].toString().toStdString() + "\n";
        for (const QJsonValue& setting : page["settings"].toArray()) {
            // A copy, so that value and note can be replaced by the JSON's. The counter runs on
            // over the pages, because the analysed image keeps its settings in one list; at()
            // throws if the JSON has more of them.
            qb::eep::Setting s = image.settings.at(i++);
            EXPECT_EQ(setting["stored"].toString().toStdString(), s.stored);
            EXPECT_EQ(setting["line"].toInt(), s.line);
            s.value = setting["value"].toString().toStdString();
            s.note = setting["note"].isNull() ? "" : setting["note"].toString().toStdString();
            rebuilt += "  " + setting["name"].toString().toStdString() + ": " + s.Text() + "\n";
        }
    }
    // Catches the opposite case: settings at the end of the list that the JSON leaves out.
    EXPECT_EQ(i, image.settings.size());
    EXPECT_EQ(rebuilt, text.out);
    // In JSON the value holds the characters themselves, a real 01 and U+0081, with no quotes
    // around it and no \x escapes as in the text form.
    EXPECT_EQ(doc["pages"][1]["settings"][1]["value"].toString(), QString::fromUtf8("\"\x01\"\\\x7F\u0081"));
}

// --- diff

TEST_F(EepTool, DiffListsTheSettingsThatDifferInPageOrder) {
    // The plain image, with 85°C and everything switched off. The second one differs in all four
    // records, so the listing has to cross every page in show's order.
    const std::string a = File(Image(), "a.eep");
    const std::string b = File(Image("01" "05" "00" "0000" "0000" "00000000000000" "01" "0A", "48490000000000" "00" + kZeros.substr(16),
                                     "0000000000000000" "0000000000000001", "0164554A" + std::string(24, '0')),
                               "b.eep");
    // The same settings written differently (lower-case hex, other line breaks) are equal.
    const std::string c = File(Replace(Image(kR0, "4a00000000000000" + kZeros.substr(16)), "\r\n", "\n"), "c.eep");
    const std::string d = File(Image(kR0, "4A00000000000000" + kZeros.substr(16)), "d.eep");

    // Status 1 means that there are differences. The temperature and its raw value are two
    // settings, so a change of one normally gives two lines.
    Result r = Run({"diff", a, b});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              "CAN Dongle: OFF -> ON\n"
              "Multifunktionslenkrad Stufe: 1 -> 5\n"
              "Zeile 1: \"\" -> \"HI\"\n"
              "CAN ID 6C5: OFF -> ON\n"
              "Öltemperatur Warnung: OFF -> ON\n"
              "Temperatur: 85°C -> 100°C\n"
              "Rohwert: 4E9C -> 554A\n");
    r = Run({"diff", b, a});
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "CAN Dongle: ON -> OFF");

    // Settings are compared, not bytes: 4a and 4A are the same letter J, and line breaks belong to
    // no setting, so the status is 0 with no output.
    r = Run({"diff", c, d});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out + r.err, "");

    // The first file is good and has been named properly, yet nothing may be printed for it: a
    // diff with one file missing has no partial result.
    r = Run({"diff", a, dir.Path("gone.eep").toStdString()});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "quillbrook-eep: " + dir.Path("gone.eep").toStdString() + ": cannot open: No such file or directory\n");
}

// --- the words of set

// set names exactly the settings that show lists, in show's order; a name may be written in any
// case, with its blanks as they come and its umlauts spelt out.
TEST(EepSetWords, TheNamesAreShowsAndAreFoundHoweverTheyAreWritten) {
    // An image without any bytes still lists each setting, as missing, which makes it a complete
    // list of the names without a test file.
    const qb::eep::Image shown = qb::eep::Analyse("");
    ASSERT_EQ(qb::eep::Settables().size(), shown.settings.size());
    for (std::size_t i = 0; i < shown.settings.size(); ++i) {
        EXPECT_EQ(qb::eep::Settables()[i].name, shown.settings[i].name);
        // Compares addresses, not names: the search must return the entry of the table itself, so
        // the table has to stay in one place between calls.
        EXPECT_EQ(qb::eep::FindSetting(QString::fromStdString(shown.settings[i].name)), &qb::eep::Settables()[i]);
    }
    // Covers letter case, a double blank, blanks at both ends, and ue and oe written for the
    // umlauts, in capitals as well.
    const std::pair<const char*, const char*> spellings[] = {
        {"oeltemperatur warnung", "Öltemperatur Warnung"}, {"BEGRÜSSUNG  STUFE", "Begrüssung Stufe"},
        {" begruessung ", "Begrüssung"},                  {"can id 43a", "CAN ID 43A"},
    };
    for (const auto& [written, name] : spellings) {
        const qb::eep::Settable* found = qb::eep::FindSetting(QString::fromUtf8(written));
        ASSERT_NE(found, nullptr) << written;
        EXPECT_EQ(found->name, name);
    }
    // The beginning of a name is not enough, since it would fit both Zeile 1 and Zeile 2.
    EXPECT_EQ(qb::eep::FindSetting("Zeile"), nullptr);
}

// Names and values as people type them: a decomposed umlaut (as some editors and file systems
// write it) is the umlaut, and ä, ö, ü and ß may be written ae, oe, ue and ss, and back.
TEST(EepSetWords, UmlautsAreFoundInEverySpelling) {
    // A choice is turned into the editor's own spelling, so "Öltemperatur" becomes "Oeltemperatur"
    // and "off" becomes "OFF". A greeting line is free text: its split umlaut is joined, but
    // "Grün" keeps its letters and case.
    const struct {
        const char* argument;
        const char* name;
        const char* value;
    } cases[] = {
        {"Begru\u0308ssung=ON", "Begrüssung", "ON"},
        {"O\u0308ltemperatur Warnung=off", "Öltemperatur Warnung", "OFF"},
        {"Anzeigeplatz 4=Öltemperatur", "Anzeigeplatz 4", "Oeltemperatur"},
        {"anzeigeplatz 4= O\u0308LTEMPERATUR", "Anzeigeplatz 4", "Oeltemperatur"},
        {"Zeile 1=Gru\u0308n", "Zeile 1", "Grün"},
    };
    for (const auto& c : cases) {
        const qb::eep::ParsedAssignment parsed = qb::eep::ParseAssignment(QString::fromUtf8(c.argument));
        ASSERT_TRUE(parsed.assignment) << c.argument << ": " << parsed.error;
        EXPECT_EQ(parsed.assignment->setting->name, c.name) << c.argument;
        EXPECT_EQ(parsed.assignment->value.toStdString(), c.value) << c.argument;
    }
}

// SETTINGS reads names and values as set does; \xNN is the byte NN of the editor's code page
// wherever it stands, and a backslash that starts no escape is named.
TEST(EepSettingsText, ReadsWhatPeopleTypeAndNamesAWrongEscape) {
    // The second argument is the name that errors are headed with, as in "s:1:". The hex digits of
    // an escape may be in either case: \x41 is A and \xc4 is Ä. A control byte such as \x1B is
    // accepted when it is written as an escape.
    const qb::eep::ParsedSettings parsed = qb::eep::ParseSettings(
        "Begru\u0308ssung: ON\nAnzeigeplatz 4: Öltemperatur\nZeile 1: \"\\x41\\xc4\"\nZeile 2: \"\\x1B\"\n", "s");
    ASSERT_TRUE(parsed.state) << parsed.errors.front();
    // The whole map is compared, so the result must hold the four settings named in the text and
    // no others: a setting that SETTINGS leaves out is not wanted in any state.
    std::map<std::string, std::string> wanted;
    for (const qb::eep::Wanted& w : parsed.state->settings) wanted[w.setting->name] = w.value;
    EXPECT_EQ(wanted, (std::map<std::string, std::string>{
                          {"Begrüssung", "ON"}, {"Anzeigeplatz 4", "Oeltemperatur"}, {"Zeile 1", "AÄ"}, {"Zeile 2", "\x1B"}}));

    // Each error gives the line, the setting and the characters at fault. In the last text the
    // note "(unknown)" is taken off first, as show would have added it, which leaves the backslash
    // alone at the end.
    const std::pair<const char*, const char*> wrong[] = {
        {"Zeile 1: \"A\\qB\"\n", "s:1: Zeile 1: \\q is no escape: a backslash starts \\\\, \\\" or \\xNN (NN two hex digits)"},
        {"Zeile 1: \"\\x4G\"\n", "s:1: Zeile 1: \\x4G is no escape: a backslash starts \\\\, \\\" or \\xNN (NN two hex digits)"},
        {"CAN Dongle: \\ (unknown)\n", "s:1: CAN Dongle: a lone \\ at the end is no escape: a backslash starts \\\\, \\\" or \\xNN (NN two hex digits)"},
    };
    for (const auto& [settings, error] : wrong) {
        const qb::eep::ParsedSettings r = qb::eep::ParseSettings(settings, "s");
        // Exactly one error: a wrong escape must not lead to a second complaint about the value it
        // stands in.
        ASSERT_EQ(r.errors.size(), 1u) << settings;
        EXPECT_EQ(r.errors.front(), error);
    }
}

// --- one form, one listing

// Every JSON document gives a setting's value in the one form of show --json: diff's "old" and
// "new" are the "value" that show --json prints for each file, the note apart ("old_note",
// "new_note"), never the text form's quotes and notes.
TEST_F(EepTool, DiffJsonGivesValuesInShowJsonsForm) {
    // "02" in front makes the switch unknown, so it has a note, and 47 55 54 45 is the text GUTE,
    // which the text form would put in quotes. The other image has a known switch, an empty line
    // and 96°C, so each of the three differs.
    const std::string a = File(Image("02" + kR0.substr(2), "4755544500000000" + kZeros.substr(16)), "a.eep");
    const std::string b = File(Image("01" + kR0.substr(2), kZeros, kZeros, "01604F3A" + std::string(24, '0')), "b.eep");
    const Result diff = Run({"diff", "--json", a, b});
    ASSERT_EQ(diff.status, 1) << diff.err;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(diff.out));
    // One map for each file, from a setting's name to its JSON object: index 0 is the old file,
    // index 1 the new one.
    std::map<QString, QJsonObject> shown[2];
    for (int i = 0; i < 2; ++i) {
        const QJsonDocument s = QJsonDocument::fromJson(QByteArray::fromStdString(Run({"show", "--json", i ? b : a}).out));
        for (const QJsonValue& page : s["pages"].toArray())
            for (const QJsonValue& setting : page["settings"].toArray()) shown[i][setting["name"].toString()] = setting.toObject();
    }
    // Compares values as JSON text, wrapped in an array because a document must be an array or an
    // object. This keeps null, an empty string and a number apart, which toString() would all turn
    // into an empty string.
    const auto json = [](const QJsonValue& v) { return QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact).toStdString(); };
    std::set<QString> names;
    for (const QJsonValue& d : doc["differences"].toArray()) {
        const QString name = d["setting"].toString();
        names.insert(name);
        EXPECT_EQ(json(d["old"]), json(shown[0][name]["value"])) << name.toStdString();
        EXPECT_EQ(json(d["new"]), json(shown[1][name]["value"])) << name.toStdString();
        EXPECT_EQ(json(d["old_note"]), json(shown[0][name]["note"])) << name.toStdString();
        EXPECT_EQ(json(d["new_note"]), json(shown[1][name]["note"])) << name.toStdString();
    }
    // A greeting line (quoted in the text form), a value with a note, a temperature.
    for (const char* name : {"CAN Dongle", "Zeile 1", "Temperatur"}) EXPECT_TRUE(names.count(QString::fromUtf8(name))) << name;
    EXPECT_EQ(shown[0][QStringLiteral("Zeile 1")]["value"].toString(), QStringLiteral("GUTE"));
}

// Only what show prints for several files (each listing headed by its "# FILE" line) is a listing
// of several images; a page title twice, or comments that hold ": refused: ", are none. Of
// show's listing of a refused image, nothing is applied, whether it lists settings or not. JSON
// SETTINGS is of format 1, the number.
TEST_F(EepTool, SettingsListsSeveralImagesOnlyAsShowPrintsThem) {
    // The three files are a good one, one with too few lines, of which show prints its refusal
    // alone, and one refused for its marker, of which show prints the refusal and the settings.
    const std::string good = File(Image(), "good.eep");
    const std::string shortFile = File(qbtest::CrLf({RecordLine("0000", kR0)}), "short.eep");
    const std::string version = File(Image(kR0.substr(0, 30) + "0B"), "version.eep");
    // The good file comes second, so the listing opens with a refusal that has no settings below
    // it. It must still count as the first of two images, or the second one's settings would be
    // applied as if they stood alone.
    const std::string several = Run({"show", shortFile, good}).out;
    const std::string severalJson = Run({"show", "--json", shortFile, good}).out;
    const std::string severalGood = Run({"show", good, good}).out;
    const struct {
        const char* name;
        std::string settings;
        std::string error;  // the first one; empty: read
    } cases[] = {
        {"show of a refused file and a good one", several, "s: lists 2 images"},
        {"the same as JSON", severalJson, "s: lists 2 images"},
        {"show of two good files", severalGood, "s: lists 2 images"},
        {"a page title twice", "Page 1\n  CAN Dongle: ON\nPage 1\n  Multifunktionslenkrad: OFF\n", ""},
        // Only a comment over the first page heads a listing.
        {"a comment over each page", "# one\nPage 1\n  CAN Dongle: ON\n\n# two\nCAN Dongle\n  CAN ID 43A: ON\n", ""},
        {"comments that hold : refused: ", "# old.eep: refused: no\n# new.eep: refused: no\nPage 1\n  CAN Dongle: ON\n", ""},
        {"a format that is a string", R"({"format": "9", "pages": [{"settings": [{"name": "CAN Dongle", "value": "ON"}]}]})",
         "s: not JSON as show --json prints it: its \"format\" is not the number 1"},
        {"a format of 1.5", R"({"format": 1.5, "pages": [{"settings": [{"name": "CAN Dongle", "value": "ON"}]}]})",
         "s: not JSON as show --json prints it: its \"format\" is not the number 1"},
        {"no format", R"({"pages": [{"settings": [{"name": "CAN Dongle", "value": "ON"}]}]})",
         "s: not JSON as show --json prints it: its \"format\" is not the number 1"},
        {"format 1", R"({"format": 1, "pages": [{"settings": [{"name": "CAN Dongle", "value": "ON"}]}]})", ""},
    };
    for (const auto& c : cases) {
        const qb::eep::ParsedSettings parsed = qb::eep::ParseSettings(c.settings, "s");
        if (c.error.empty()) {
            EXPECT_TRUE(parsed.state) << c.name << ": " << (parsed.errors.empty() ? "" : parsed.errors.front());
            // A comment that merely holds the words of a refusal must not be taken for one, which
            // would keep harmless SETTINGS from being used.
            EXPECT_EQ(parsed.refused, "") << c.name;
        } else {
            ASSERT_FALSE(parsed.errors.empty()) << c.name;
            // rfind with position 0 looks at the start only, so the message must begin with the
            // expected words and may go on with more detail.
            EXPECT_EQ(parsed.errors.front().rfind(c.error, 0), 0u) << c.name << ": " << parsed.errors.front();
        }
    }
    // show's listing of an image refused for its version marker lists its settings: as that image
    // given as SETTINGS, exit 3 with the image's refusal, before any editor starts.
    const std::string listing = Run({"show", version}).out;
    // The same image in two forms, show's listing and the file itself; both must be recognised as
    // refused when they are given as SETTINGS.
    for (const std::string& settings : {listing, qbtest::ReadBytes(QString::fromStdString(version))}) {
        const Result r = Run({"apply", dir.Write("s", settings).toStdString(), good});
        EXPECT_EQ(r.status, 3) << r.err;
        EXPECT_NE(r.err.find("0B"), std::string::npos) << r.err;
        // The good image is the target here, so the refusal comes from SETTINGS, and the message
        // must say that the target was left alone.
        EXPECT_NE(r.err.find("nothing written\n"), std::string::npos) << r.err;
    }
}

#ifndef _WIN32
// Two different names never look alike: a backslash in a name is shown as \\, a byte that is no
// UTF-8 or a control character as \xNN, a C1 control (U+0085, and U+009F at the top of the range)
// by its two bytes. Read back by the documented rule (\\ a backslash, \xNN the byte NN, every
// other character its UTF-8 bytes), each shown name gives the name's bytes, in the text form and
// in JSON.
TEST_F(EepTool, DifferentNamesAreShownDifferentlyAndMapBackToTheirBytes) {
    // The names come mostly in pairs that a careless display would make equal: the four typed
    // characters \xE4 and the single byte E4, or the byte 85 and the two bytes C2 85, which are
    // the valid UTF-8 of a control character.
    const std::vector<std::string> names{"a\\xE4.eep", "a\xE4.eep", "x\\x0A.eep", "x\n.eep",
                                         "n\\x85.eep", "n\x85.eep", "n\xC2\x85.eep", "b\\\\.eep",
                                         "n\x9F.eep", "n\xC2\x9F.eep"};
    const std::string folder = dir.Root().toStdString() + "/";
    std::vector<std::string> args{"check"};
    for (const std::string& name : names) {
        // Opened by its bytes with the C library, because some names are no valid UTF-8 and would
        // not survive a QString.
        std::FILE* f = std::fopen((folder + name).c_str(), "wb");
        ASSERT_NE(f, nullptr) << name;
        const std::string bytes = Image();
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        // The bare name, without the folder, so that the shown names can be compared with the list
        // directly. This is why the runs need the folder as current directory.
        args.push_back(name);
    }
    // The reverse of the display rule, read from left to right. The doubled backslash is tried
    // first, so \\xE4 gives a backslash and the letters xE4, while \xE4 gives the byte E4; tried
    // the other way round, the two could be confused.
    const auto back = [](const std::string& shown) {
        std::string bytes;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            if (shown[i] == '\\' && i + 1 < shown.size() && shown[i + 1] == '\\') {
                bytes += '\\';
                ++i;
            } else if (shown[i] == '\\' && i + 3 < shown.size() && shown[i + 1] == 'x') {
                bytes += static_cast<char>(std::stoi(shown.substr(i + 2, 2), nullptr, 16));
                // An escape is four characters long: three are skipped here and the fourth by the
                // loop.
                i += 3;
            } else {
                bytes += shown[i];
            }
        }
        return bytes;
    };
    // The current directory belongs to the whole process. It is set back before the first ASSERT,
    // which leaves the test at once when it fails and would otherwise leave later tests in a
    // folder that is gone.
    const QString before = QDir::currentPath();
    QDir::setCurrent(dir.Root());
    const Result text = Run(args);
    args.insert(args.begin() + 1, "--json");
    const Result json = Run(args);
    QDir::setCurrent(before);
    ASSERT_EQ(text.status, 0) << text.err;
    std::vector<std::string> shownText;
    std::size_t start = 0;
    // The names are what stands before each ": OK" and its line end, five characters together. A
    // name shown with a raw line break would bring that break into the result and differ from the
    // JSON.
    for (std::size_t end; (end = text.out.find(": OK\n", start)) != std::string::npos; start = end + 5)
        shownText.push_back(text.out.substr(start, end - start));
    std::vector<std::string> shownJson;
    for (const QJsonValue& f : QJsonDocument::fromJson(QByteArray::fromStdString(json.out))["files"].toArray())
        shownJson.push_back(f["file"].toString().toStdString());
    EXPECT_EQ(shownJson, shownText);
    // Must come before the loops that use an index: with fewer names shown than given, they would
    // read past the end.
    ASSERT_EQ(shownText.size(), names.size()) << text.out;
    // Mapping back to the exact bytes also proves that no two names are shown alike, since two
    // equal displays could not give different bytes.
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(back(shownText[i]), names[i]) << shownText[i];
    EXPECT_EQ(shownText[0], "a\\\\xE4.eep");
    EXPECT_EQ(shownText[1], "a\\xE4.eep");
    EXPECT_EQ(shownText[6], "n\\xC2\\x85.eep");
    EXPECT_EQ(shownText[8], "n\\x9F.eep");
    EXPECT_EQ(shownText[9], "n\\xC2\\x9F.eep");
    // By their bytes: the temporary folder cannot remove a name that is no UTF-8 itself.
    for (const std::string& name : names) std::remove((folder + name).c_str());
}
#endif

// --- the command line

// Bytes of a file never command the terminal: a control character (ESC of "ESC [2J", which
// clears the screen) and what is no valid UTF-8 are shown escaped or in the editor's code page,
// every listing is valid UTF-8, and JSON's "value" and "stored" write the same bytes alike.
TEST_F(EepTool, TheTerminalShowsWhatTheFileHoldsNeverWhatItCommands) {
    // CAN Dongle holds ESC "[" (unknown), Wassertemperatur runden E4 E4 (unknown), the version
    // marker "\" and 9D (a backslash and a byte that the code page leaves undefined: a C1
    // control); the CAN row 261 a DEL.
    std::string line0 = RecordLine("0000", kR0);
    // Index 9 is the first pair of digits, the CAN Dongle; index 23 is the pair for
    // Wassertemperatur runden and index 39, further down, the version marker. Two characters
    // replace two each time, so the line keeps its length and the other settings their places.
    line0.replace(9, 2, "\x1B[");
    line0.replace(23, 2, "\xE4\xE4");
    std::string line2 = RecordLine("0020", kZeros);
    // The literal is split in two because \x takes all hex digits that follow: written together,
    // the 0 would become part of the number.
    line2.replace(9, 2, "\x7F" "0");
    // diff compares only images that the editor opens: the same with the version marker kept.
    const std::string opened = File(qbtest::CrLf({line0, RecordLine("0010", kZeros), line2, RecordLine("0030", kR3),
                                                  ":00000001FF"}),
                                    "opened.eep");
    // Done after the other image was written, so that the two differ in the marker alone: diff
    // accepts the first and must refuse this one, which puts the marker's bytes into an error
    // message.
    line0.replace(39, 2, "\\\x9D");
    const std::string a = File(qbtest::CrLf({line0, RecordLine("0010", kZeros), line2, RecordLine("0030", kR3),
                                             ":00000001FF"}),
                               "a.eep");
    const std::string b = File(Image(), "b.eep");
    const Result shown = Run({"show", a});
    const Result diff = Run({"diff", b, opened});
    const Result json = Run({"show", "--json", a});
    const Result refused = Run({"diff", b, a});
    for (const std::string* text : {&shown.out, &diff.out, &json.out, &refused.err}) {
        const QByteArray out = QByteArray::fromStdString(*text);
        EXPECT_TRUE(out.isValidUtf8()) << *text;
        // Looks at bytes, so it finds control characters below 20 and DEL. The line end is the one
        // exception, as the listing needs it.
        for (const char c : *text) EXPECT_FALSE((c > 0 && c < 0x20 && c != '\n') || c == 0x7F) << *text;
        // A C1 control consists of two bytes above 7F in UTF-8, which is valid and passes both
        // checks before, so it is looked for by itself.
        EXPECT_EQ(out.indexOf("\xC2\x9D"), -1) << *text;  // the C1 control, as UTF-8
    }
    // The marker's backslash is shown doubled and the byte 9D as an escape, so the reader can tell
    // a stored backslash from one that the display added.
    EXPECT_NE(refused.err.find("\\\\\\x9D"), std::string::npos) << refused.err;
    EXPECT_NE(shown.out.find("  CAN Dongle: \\x1B[ (unknown)\n"), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("  Wassertemperatur runden: \u00e4\u00e4 (unknown)\n"), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("  Versionskennung: \\\\\\x9D (the editor refuses the image)\n"), std::string::npos)
        << shown.out;
    EXPECT_NE(shown.out.find("  CAN ID 261: \\x7F0 (unknown)\n"), std::string::npos) << shown.out;
    EXPECT_NE(diff.out.find("CAN Dongle: OFF -> \\x1B[ (unknown)\n"), std::string::npos) << diff.out;

    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(json.out));
    ASSERT_FALSE(doc.isNull()) << json.out;
    std::map<QString, QJsonObject> settings;
    for (const QJsonValue& page : doc["pages"].toArray())
        for (const QJsonValue& setting : page["settings"].toArray()) settings[setting["name"].toString()] = setting.toObject();
    for (const char* name : {"CAN Dongle", "Wassertemperatur runden", "Versionskennung", "CAN ID 261"}) {
        const QJsonObject& s = settings[QString::fromUtf8(name)];
        // For these settings the value is the stored text itself. Both members must turn the bytes
        // into characters in the same way, or a script that compares them would see a difference
        // that the file does not have.
        EXPECT_EQ(s["value"].toString(), s["stored"].toString()) << name;
    }
    EXPECT_EQ(settings["CAN Dongle"]["value"].toString(), QStringLiteral("\x1B["));
    EXPECT_EQ(settings["Wassertemperatur runden"]["value"].toString(), QStringLiteral("\u00e4\u00e4"));
    EXPECT_EQ(settings["Versionskennung"]["value"].toString(), QStringLiteral("\\\u009D"));
}

// Each wrong call must print one line naming the problem, then the synopsis of the command in
// question, and nothing on the output, so a script never takes a usage text for a result.
TEST_F(EepTool, CommandLineErrorsExitTwoWithAHint) {
    const std::string f = File(Image());
    // An argument that is no option of the command might be a file: how to name one.
    const auto kHint = [](const std::string& argument) {
        return "; to name a file that begins with \"-\", write ./" + argument + " or put -- before the files";
    };
    // The synopsis of the command used and where to read more; without a command, the commands.
    const std::map<std::string, std::string> usage{
        {"", "Usage: quillbrook-eep COMMAND [OPTION]... [ARGUMENT]..., COMMAND one of show, check, diff, set, apply, "
             "names, help\nTry 'quillbrook-eep --help' for more information.\n"},
        {"show", "Usage: quillbrook-eep show [--json] FILE...\nTry 'quillbrook-eep help show' for more information.\n"},
        {"check", "Usage: quillbrook-eep check [-q] [--all] [--json] FILE...\n"
                  "Try 'quillbrook-eep help check' for more information.\n"},
        {"diff", "Usage: quillbrook-eep diff [--json] FILE1 FILE2\nTry 'quillbrook-eep help diff' for more information.\n"},
        {"set", "Usage: quillbrook-eep set [--dry-run] [--json] [-o OUT] FILE NAME=VALUE...\n"
                "Try 'quillbrook-eep help set' for more information.\n"},
        {"apply", "Usage: quillbrook-eep apply [--dry-run] [--exit-code] [-q] [--json] [-j N] SETTINGS FILE...\n"
                  "Try 'quillbrook-eep help apply' for more information.\n"},
        {"names", "Usage: quillbrook-eep names [--json]\nTry 'quillbrook-eep help names' for more information.\n"},
        {"help", "Usage: quillbrook-eep help [COMMAND] | COMMAND --help | --help | --version\n"
                 "Try 'quillbrook-eep help help' for more information.\n"},
    };
    // The last column selects the synopsis. It is empty where no valid command was recognised,
    // even if --help follows, and then the list of commands is shown instead.
    const struct {
        std::vector<std::string> args;
        std::string problem;
        std::string command;  // whose synopsis follows
    } cases[] = {
        {{}, "missing command", ""},
        {{"-v"}, "unknown option '-v'", ""},
        {{"--frobnicate"}, "unknown option '--frobnicate'", ""},
        {{"list", f}, "unknown command 'list'", ""},
        {{"aply", "-", f}, "unknown command 'aply'; did you mean 'apply'?", ""},
        {{"frobnicate", "--help"}, "unknown command 'frobnicate'", ""},
        {{"apply", f}, "apply takes SETTINGS and at least one FILE", "apply"},
        {{"apply", "--force", f, f}, "apply: unknown option '--force'" + kHint("--force"), "apply"},
        {{"apply", "-j", "0", f, f}, "-j takes the number of workers, 1 or more", "apply"},
        {{"apply", "-j0", f, f}, "-j takes the number of workers, 1 or more", "apply"},
        {{"show"}, "show takes at least one FILE", "show"},
        {{"show", "-q", f}, "show: unknown option '-q'" + kHint("-q"), "show"},
        {{"check"}, "check takes at least one FILE", "check"},
        {{"check", "--dry-run", f}, "check: unknown option '--dry-run'" + kHint("--dry-run"), "check"},
        {{"diff", f}, "diff takes two FILEs", "diff"},
        {{"diff", "-q", f, f}, "diff: unknown option '-q'" + kHint("-q"), "diff"},
        {{"names", f}, "names takes no FILE", "names"},
        {{"help", "set", "show"}, "help takes one COMMAND", "help"},
        {{"help", "sett"}, "help: unknown command 'sett'; did you mean 'set'?", "help"},
        {{"help", "frobnicate"}, "help: unknown command 'frobnicate'", "help"},
        {{"set", f}, "set takes FILE and at least one NAME=VALUE", "set"},
        {{"set", "--dry-run", f, "CAN Dongle"}, "set: \"CAN Dongle\" is not NAME=VALUE", "set"},
        {{"set", f, "CAN Dongle=ON", "-o"}, "set: missing value after '-o'", "set"},
        {{"set", "-q", f, "CAN Dongle=ON"}, "set: unknown option '-q'" + kHint("-q"), "set"},
    };
    for (const auto& c : cases) {
        const Result r = Run(c.args);
        EXPECT_EQ(r.status, 2) << c.problem;
        EXPECT_EQ(r.out, "");
        // The whole error text is compared. at() throws for a command that has no entry in the
        // table above, so a new case cannot pass by comparing with an empty synopsis.
        EXPECT_EQ(r.err, "quillbrook-eep: " + c.problem + "\n" + usage.at(c.command));
    }
    // "--" lets a file name start with "-".
    File(Image(), "-x.eep");
    const QString before = QDir::currentPath();
    QDir::setCurrent(dir.Root());
    // Run from inside the folder, since a path with the folder in front would not begin with "-"
    // and would prove nothing. The name is shown as it was typed, without "./".
    EXPECT_EQ(Run({"check", "--", "-x.eep"}).out, "-x.eep: OK\n");
    QDir::setCurrent(before);
}

// names lists exactly the settings that show prints, page by page, in its order, and JSON the same.
TEST_F(EepTool, NamesAreTheNamesOfShow) {
    const Result shown = Run({"show", File(Image())});
    const Result names = Run({"names"});
    ASSERT_EQ(names.status, 0);
    // Reduces both listings to what they have in common: a setting's line is cut behind its first
    // colon, which drops the value in one and the permitted values in the other, while page titles
    // and blank lines stay whole.
    auto skeleton = [](const std::string& text) {  // page titles and "  NAME:" of each line
        std::string out;
        for (const QString& line : QString::fromStdString(text).split('\n'))
            out += (line.startsWith("  ") ? line.left(line.indexOf(':') + 1) : line).toStdString() + "\n";
        return out;
    };
    EXPECT_EQ(skeleton(names.out), skeleton(shown.out));
    EXPECT_NE(names.out.find("  Temperatur: 80 to 125 °C (needs Warneinstellungen=ON, Öltemperatur Warnung=ON)\n"),
              std::string::npos)
        << names.out;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(Run({"names", "--json"}).out));
    std::string fromJson;
    for (const QJsonValue& s : doc["settings"].toArray()) fromJson += s["name"].toString().toStdString() + "\n";
    std::string fromText;
    for (const qb::eep::Settable& s : qb::eep::Settables()) fromText += s.name + "\n";
    // Compared with the table that set searches as well, so a name that is listed is also one that
    // set accepts.
    EXPECT_EQ(fromJson, fromText);
    EXPECT_EQ(Run({"names", "x.eep"}).status, 2);
}

TEST_F(EepTool, HelpReadsLikeAManualPage) {
    const Result r = Run({"--help"});
    EXPECT_EQ(r.status, 0);
    for (const char* section : {"NAME\n", "SYNOPSIS\n", "DESCRIPTION\n", "COMMANDS\n", "EXIT STATUS\n", "EXAMPLES\n"})
        EXPECT_NE(r.out.find(section), std::string::npos) << section;
    // Every class of finding is explained.
    for (int k = 0; k <= static_cast<int>(qb::eep::FindingKind::Temperature); ++k)
        EXPECT_NE(r.out.find("  " + std::string(qb::eep::KindName(static_cast<qb::eep::FindingKind>(k))) + " "),
                  std::string::npos)
            << k;
    // help without a command and --help are two spellings of one page and must not drift apart.
    EXPECT_EQ(Run({"help"}).out, r.out);
    // A command's part: its synopsis, its own block, exit status and examples, and no other's.
    const std::vector<std::string> commands{"show", "check", "diff", "set", "apply", "names", "help"};
    for (const std::string& command : commands) {
        const Result part = Run({"help", command});
        EXPECT_EQ(part.status, 0);
        EXPECT_EQ(Run({command, "--help"}).out, part.out) << command;
        // rfind with position 0 requires the text to start with the synopsis, so nothing of the
        // general page may stand before it.
        EXPECT_EQ(part.out.rfind("SYNOPSIS\n    quillbrook-eep " + command + " ", 0), 0u) << part.out;
        EXPECT_NE(part.out.find("\nDESCRIPTION\n    " + command), std::string::npos) << part.out;
        // The table that every command follows, then the command's own lines.
        const std::size_t status = part.out.find("\nEXIT STATUS\n    Every command follows one table");
        EXPECT_NE(status, std::string::npos) << part.out;
        EXPECT_NE(part.out.find("\n      3    an image that the editor refuses\n", status), std::string::npos) << part.out;
        // The table's sentence after it, whole.
        EXPECT_NE(part.out.find("3 before 2\n    before 1 before 0; every file is done all the same.\n", status),
                  std::string::npos)
            << part.out;
        // Searched from the exit status table on, so the command's line must come after it; the
        // same words in the description do not count.
        EXPECT_NE(part.out.find("\n    " + command + " ", status), std::string::npos) << part.out;
        for (const std::string& other : commands) {
            if (other != command) {
                // A line that begins with four blanks and another command's name would be a
                // leftover of that command's block. Names within a sentence are allowed.
                EXPECT_EQ(part.out.find("\n    " + other + " "), std::string::npos) << command << " shows " << other;
            }
        }
    }
    EXPECT_EQ(Run({"help", "list"}).status, 2);
    EXPECT_EQ(Run({"--version"}).out.rfind("quillbrook-eep ", 0), 0u);
}

// The built program passes its arguments (a name that is not ASCII), output and exit status
// through; on Windows its output is text with CR LF line ends, as every Windows program's.
TEST_F(EepTool, TheProgramReportsLikeItsCore) {
    const std::string path = File(Image("00" "01" "00" "0000" "0000" "00000000000000" "01" "0B"), "Grüße.eep");
    QProcess program;
    // Both outputs go into one stream, so a stray message on the error output would also break the
    // comparison below.
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(QB_EEP_BINARY), {QStringLiteral("check"), QString::fromStdString(path)});
    ASSERT_TRUE(program.waitForFinished(60000));
    // The exit code means something only if the program ended by itself, so a crash has to be
    // ruled out first.
    ASSERT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 3);
    // The same command run in the test process is the yardstick, so this test needs no text of its
    // own and checks only what the program adds around it: arguments, output and status.
    std::string expected = Run({"check", path}).out;
#ifdef _WIN32
    expected = Replace(expected, "\n", "\r\n");
#endif
    EXPECT_EQ(program.readAll().toStdString(), expected);

#ifndef _WIN32
    // Output that cannot be written is a failure, never a success.
    const int full = std::system((std::string(QB_EEP_BINARY) + " --help > /dev/full 2>/dev/null").c_str());
    // system() returns a wait status, not the exit code: it has to be an ordinary exit before the
    // code can be taken from it. Every write to /dev/full fails for lack of space, so the program
    // must notice that and end with 2, though --help itself gives 0.
    ASSERT_TRUE(WIFEXITED(full));
    EXPECT_EQ(WEXITSTATUS(full), 2);
#endif
}

}  // namespace
