/*
 * Exercises RecordImage, which keeps an image both as a list of file lines and as a store of four
 * records. Rebuild reads the file again, joins the line's head, the new digits and the kept tail,
 * shows the result through IRecordLabels, and only then checks it, stores it with a new checksum
 * and updates the list. The failure tests stop this sequence at different steps and check what
 * label, store and list hold afterwards. Each test works on its own Fixture or a bare RecordImage,
 * so no state passes between them.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <array>

#include "image/AppError.h"
#include "support/ErrorOf.h"
#include "image/HexText.h"
#include "image/RecordImage.h"
#include "support/TempImage.h"
#include "support/Unreadable.h"

using namespace qb;
using qbtest::ErrorOf;
using qbtest::RecordLine;

namespace {

struct Labels : IRecordLabels {
    // The dots mark a label that was never set; the failure tests rely on them to tell "not
    // reached" from "shown". An index outside 0 to 3 throws in at().
    std::array<std::string, 4> text{"...", "...", "...", "..."};
    std::string RecordLabel(int k) const override { return text.at(static_cast<std::size_t>(k)); }
    void SetRecordLabel(int k, const std::string& line) override { text.at(static_cast<std::size_t>(k)) = line; }
};

const std::string kZeros32(32, '0');

// A four-record image with an end-of-file line.
std::vector<std::string> SampleLines() {
    // Data byte 15 of record 0 is 0A, not zero, so a rebuild that failed to keep it would show.
    return {RecordLine("0000", "0100" + std::string(26, '0') + "0A"), RecordLine("0010", kZeros32),
            RecordLine("0020", kZeros32), RecordLine("0030", kZeros32), ":00000001FF"};
}

struct Fixture {
    qbtest::TempFolder dir;
    QString path;
    RecordImage image;
    Labels labels;

    // Disk, list and store start out equal. The list must be filled before the store, which is
    // taken from it; tests that alter the file do so afterwards, so the store still holds the old
    // lines.
    explicit Fixture(const std::vector<std::string>& lines = SampleLines()) {
        path = dir.WriteLines("image.eep", lines);
        image.FillFromFile(ReadImageLines(path));
        image.SetStoreFromList();
    }
};

}  // namespace

TEST(RecordRebuild, Record0KeepsDataByte15AndRecords1To3ReplaceAll16) {
    Fixture f;
    const std::string digits30 = "01" + std::string(28, 'A');
    // Record 0 takes 30 digits, data bytes 0 to 14, and its tail starts at byte 15. The other
    // records take 32 digits, and their tail is just the old checksum.
    f.image.Rebuild(0, digits30, kTailStartRecord0, f.path, f.labels);
    EXPECT_EQ(f.image.StoreLine(0), RecordWithChecksum(":10000000" + digits30 + "0A00"));
    EXPECT_EQ(f.labels.text[0], f.image.StoreLine(0));

    const std::string digits32(32, 'B');
    for (int k = 1; k <= 3; ++k) {
        f.image.Rebuild(k, digits32, kTailStartRecords123, f.path, f.labels);
        EXPECT_EQ(f.image.StoreLine(k).substr(9, 32), digits32);
        EXPECT_TRUE(IsCompleteRecordLine(f.image.StoreLine(k)));
        EXPECT_EQ(f.image.ListBox2().at(static_cast<std::size_t>(k)), f.image.StoreLine(k));
    }
    // Record 0 stays as rebuilt: each rebuild takes the other records from the store.
    EXPECT_EQ(f.image.ListBox2().at(0), f.image.StoreLine(0));
    EXPECT_EQ(f.image.ListBox2().at(4), ":00000001FF");
}

TEST(RecordRebuild, LowerCaseHeadIsKeptAndChecksumIsUpperCase) {
    Fixture f({":10abcd00" + kZeros32 + "00", RecordLine("0010", kZeros32), RecordLine("0020", kZeros32),
               RecordLine("0030", kZeros32)});
    // The sum is 10 + AB + CD + 0F = 197 hex; its low byte 97 negated gives 69. The old checksum
    // 00 plays no part.
    f.image.Rebuild(0, std::string(29, '0') + "f", kTailStartRecord0, f.path, f.labels);
    EXPECT_EQ(f.image.StoreLine(0), ":10abcd00" + std::string(29, '0') + "f" + "00" + "69");
}

TEST(RecordRebuild, FifthLineWithHighBytesSurvivesRebuildsAndWrites) {
    std::string high;
    for (int b = 0x80; b <= 0xFF; ++b) high += static_cast<char>(b);
    auto lines = SampleLines();
    // This line goes behind the end-of-file line, at index 5. It holds no CR or LF byte, so it
    // stays one line when read back.
    lines.push_back(high);
    Fixture f(lines);
    // Each round reads the file that the round before wrote, so a byte altered by either direction
    // would carry through to the end. Record 0 gets 32 digits here with the matching tail start,
    // which still makes 43 characters.
    for (int round = 0; round < 3; ++round) {
        f.image.Rebuild(round % 4, kZeros32, kTailStartRecords123, f.path, f.labels);
        WriteImageLines(f.path, f.image.ListBox2());
    }
    const auto back = ReadImageLines(f.path);
    ASSERT_EQ(back.size(), 6u);
    EXPECT_EQ(back[4], ":00000001FF");
    EXPECT_EQ(back[5], high);
}

TEST(RecordRebuild, LineHeadTailAndLaterLinesComeFromTheFileOnDisk) {
    Fixture f;
    auto changed = SampleLines();
    // Address and byte 15 both differ from what store and list hold (0000 and 0A), so the values
    // checked below can only have come from the disk.
    changed[0] = RecordLine("0100", std::string(30, '0') + "0B");
    changed[4] = ":00000001FF;changed";
    QFile::remove(f.path);
    f.dir.WriteLines("image.eep", changed);
    f.image.Rebuild(0, std::string(30, '1'), kTailStartRecord0, f.path, f.labels);
    EXPECT_EQ(f.image.StoreLine(0).substr(0, 9), ":10010000");
    // Data starts at index 9 with two digits a byte, so byte 15 is at 9 + 2 * 15 = 39.
    EXPECT_EQ(f.image.StoreLine(0).substr(39, 2), "0B");
    EXPECT_EQ(f.image.ListBox2().at(4), ":00000001FF;changed");
}

TEST(ListBox2aktu, CutsAt43AndAppendsWhereTheListEnds) {
    Fixture f;
    // A list of one line: lines 1 to 3 are appended.
    f.image.FillFromFile({"a"});
    const std::string longLine = RecordLine("0000", kZeros32) + "trailing";
    f.image.SetStoreLineForTest(0, longLine);
    f.image.SetStoreLineForTest(1, "r1");
    f.image.SetStoreLineForTest(2, "r2");
    f.image.SetStoreLineForTest(3, "r3");
    f.image.ListBox2aktu();
    EXPECT_EQ(f.image.ListBox2(), (Lines{longLine.substr(0, 43), "r1", "r2", "r3"}));
}

// One row per failure path of the rebuild.
TEST(RecordRebuildFailures, NothingOpenedLeavesBareDigitsWithoutMessage) {
    RecordImage image;
    Labels labels;
    // With an empty path there is no line to take head and tail from, so the label gets the digits
    // alone and neither store nor list is touched.
    EXPECT_EQ(ErrorOf([&] { image.Rebuild(2, kZeros32, kTailStartRecords123, QString(), labels); }), "(no error)");
    EXPECT_EQ(labels.text[2], kZeros32);
    EXPECT_EQ(image.StoreLine(2), "");
    EXPECT_TRUE(image.ListBox2().empty());
}

TEST(RecordRebuild, FileGoneFromDiskRebuildsOnTheRecordStoresOwnLine) {
    for (const bool renamed : {false, true}) {
        Fixture f;
        if (renamed)
            QFile::rename(f.path, f.path + ".moved");
        else
            QFile::remove(f.path);
        const std::string digits(32, '7');
        EXPECT_EQ(ErrorOf([&] { f.image.Rebuild(2, digits, kTailStartRecords123, f.path, f.labels); }), "(no error)");
        // Line head and kept tail come from the store's line: the change is kept.
        const std::string rebuilt = RecordWithChecksum(":10002000" + digits + "00");
        EXPECT_EQ(f.image.StoreLine(2), rebuilt);
        EXPECT_EQ(f.labels.text[2], rebuilt);
        // The list holds the whole image as it now stands, the lines behind the fourth included.
        Lines expected = SampleLines();
        expected[2] = rebuilt;
        EXPECT_EQ(f.image.ListBox2(), expected);
        EXPECT_EQ(f.image.LinesBehindFourth(), (Lines{":00000001FF"}));
    }
}

TEST(RecordRebuildFailures, LineOfWrongLengthIsShownButNeverStored) {
    // The lines become 44 and 45 characters long. The second is still made of whole hex pairs, so
    // it is the length that keeps it out of the store.
    for (const std::string& extra : {std::string(" "), std::string("00")}) {
        auto lines = SampleLines();
        lines[1] += extra;
        Fixture f(lines);
        const std::string before = f.image.StoreLine(1);
        f.image.Rebuild(1, kZeros32, kTailStartRecords123, f.path, f.labels);
        EXPECT_EQ(f.labels.text[1].size(), 43 + extra.size());
        EXPECT_EQ(f.image.StoreLine(1), before);
        // The list keeps the extra characters too, which the cut at 43 would have removed.
        EXPECT_EQ(f.image.ListBox2().at(1), lines[1]);
    }
}

TEST(RecordRebuildFailures, NonHexPairInHeadIsAConversionError) {
    auto lines = SampleLines();
    lines[3] = ":1000G000" + kZeros32 + "00";
    Fixture f(lines);
    const std::string before = f.image.StoreLine(3);
    EXPECT_EQ(ErrorOf([&] { f.image.Rebuild(3, kZeros32, kTailStartRecords123, f.path, f.labels); }),
              "'$G0' ist kein gültiger Integerwert");
    // The label still ends in the old checksum 00: it is set before the new checksum is
    // calculated, and that calculation is what throws.
    EXPECT_EQ(f.labels.text[3], ":1000G000" + kZeros32 + "00");
    EXPECT_EQ(f.image.StoreLine(3), before);
    EXPECT_EQ(f.image.ListBox2(), lines);
}

TEST(RecordRebuildFailures, FileWithTooFewLinesIsAListIndexError) {
    Fixture f;
    QFile::remove(f.path);
    f.dir.WriteLines("image.eep", {"one", "two"});
    EXPECT_EQ(ErrorOf([&] { f.image.Rebuild(3, kZeros32, kTailStartRecords123, f.path, f.labels); }),
              "Listenindex überschreitet das Maximum (3)");
    EXPECT_EQ(f.labels.text[3], "...");
    // The list was already refilled from the short file when index 3 was looked up, whereas the
    // label is set only after that lookup.
    EXPECT_EQ(f.image.ListBox2(), (Lines{"one", "two"}));
}

TEST(RecordRebuildFailures, UnreadableFileIsAnOpenError) {
    Fixture f;
    const qbtest::UnreadableFile unreadable(f.path);
    const QString name = unreadable.Path();
    EXPECT_EQ(ErrorOf([&] { f.image.Rebuild(0, std::string(30, '0'), kTailStartRecord0, name, f.labels); }),
              "Datei " + name.toStdString() + " kann nicht geöffnet werden");
    EXPECT_EQ(f.labels.text[0], "...");
    // Nothing was read, so nothing changed: the next Save still has every line.
    EXPECT_EQ(f.image.ListBox2(), SampleLines());
}
