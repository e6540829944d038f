// The page "CAN Dongle": record 2 decoded into the sixteen rows and encoded back.
#include <QFile>
#include <QLabel>
#include <QRadioButton>
#include <QtTest>
#include <array>
#include <string>

#include "image/HexText.h"
#include "support/FormFixture.h"
#include "ui/Page3Can.h"

using qbtest::FormFixture;

namespace {

struct RowNames {
    const char* panel;
    const char* label;
    const char* off;
    const char* on;
    int top;
};

// The rows as the device documentation lists them, data byte 0 first.
constexpr std::array<RowNames, 16> kRows{{
    {"Panel19", "CAN ID 261", "RadioButton4", "RadioButton15", 6},
    {"Panel21", "CAN ID 263", "RadioButton16", "RadioButton17", 41},
    {"Panel20", "CAN ID 265", "RadioButton18", "RadioButton19", 75},
    {"Panel22", "CAN ID 267", "RadioButton20", "RadioButton21", 109},
    {"Panel23", "CAN ID 271", "RadioButton22", "RadioButton23", 143},
    {"Panel24", "CAN ID 351", "RadioButton24", "RadioButton25", 177},
    {"Panel25", "CAN ID 353", "RadioButton26", "RadioButton31", 210},
    {"Panel26", "CAN ID 428", "RadioButton32", "RadioButton33", 243},
    {"Panel27", "CAN ID 436", "RadioButton34", "RadioButton35", 276},
    {"Panel28", "CAN ID 43A", "RadioButton36", "RadioButton37", 308},
    {"Panel29", "CAN ID 5C3", "RadioButton38", "RadioButton39", 340},
    {"Panel30", "CAN ID 627", "RadioButton40", "RadioButton41", 372},
    {"Panel31", "CAN ID 65F", "RadioButton42", "RadioButton43", 404},
    {"Panel32", "CAN ID 6C0", "RadioButton44", "RadioButton45", 436},
    {"Panel33", "CAN ID 6C4", "RadioButton46", "RadioButton47", 468},
    {"Panel34", "CAN ID 6C5", "RadioButton48", "RadioButton49", 500},
}};

constexpr int kRow267 = 3;
constexpr int kRow43A = 9;

// 32 data digits from sixteen byte texts.
std::string Digits(const std::array<const char*, 16>& bytes) {
    std::string d;
    for (const char* b : bytes) d += b;
    return d;
}

std::string Record2(const std::string& digits) { return qbtest::RecordLine("0020", digits); }

// The line with its checksum spoilt (a rebuild would put the right one back).
std::string WrongChecksum(std::string line) {
    line.replace(41, 2, line.substr(41, 2) == "00" ? "11" : "00");
    return line;
}

std::vector<std::string> Image(const std::string& record2Line) {
    auto lines = FormFixture::ImageLines();
    lines[2] = record2Line;
    return lines;
}

enum class State { None, Off, On };

State RowState(FormFixture& fx, int k) {
    const bool off = fx.Find<QRadioButton>(kRows[k].off)->isChecked();
    const bool on = fx.Find<QRadioButton>(kRows[k].on)->isChecked();
    if (off && on) qFatal("both radios of row %d checked", k);
    return on ? State::On : off ? State::Off : State::None;
}

// Every row shows exactly what the data digits say ("01" on, anything else off).
void ExpectRowsEqual(FormFixture& fx, const std::string& digits) {
    for (int k = 0; k < 16; ++k) {
        const State expected = digits.substr(2 * k, 2) == "01" ? State::On : State::Off;
        QVERIFY2(RowState(fx, k) == expected, kRows[k].label);
    }
}

std::string DataDigitsOf(const std::string& line) { return line.substr(9, 32); }

}  // namespace

class TestPage3 : public QObject {
    Q_OBJECT

private slots:
    void rowsStandInTheirPlacesWithNothingChecked() {
        FormFixture fx;
        for (const RowNames& r : kRows) {
            auto* panel = fx.Find<QWidget>(r.panel);
            QCOMPARE(panel->parentWidget(), fx.F().TabSheet3);
            QCOMPARE(panel->geometry(), QRect(3, r.top, 369, 30));
            auto* off = fx.Find<QRadioButton>(r.off);
            auto* on = fx.Find<QRadioButton>(r.on);
            QCOMPARE(off->parentWidget(), panel);
            QCOMPARE(on->parentWidget(), panel);
            QCOMPARE(off->text(), QStringLiteral("OFF"));
            QCOMPARE(on->text(), QStringLiteral("ON"));
            QCOMPARE(off->geometry(), QRect(128, 7, 57, 17));
            QCOMPARE(on->geometry(), QRect(207, 8, 57, 17));
            QVERIFY(!off->isChecked() && !on->isChecked());
            const auto labels = panel->findChildren<QLabel*>();
            QCOMPARE(labels.size(), 1);
            QCOMPARE(labels[0]->text(), QString::fromLatin1(r.label));
            QCOMPARE(labels[0]->pos(), QPoint(16, 8));
        }
    }

    void firstOpenWithAllZerosSetsEveryRowOffAndEncodes() {
        FormFixture fx;
        const std::string zeros(32, '0');
        // The spoilt checksum shows that the record was encoded afresh.
        fx.Open(fx.WriteImage(Image(WrongChecksum(Record2(zeros)))));
        QVERIFY(fx.prompts.messages.empty());
        ExpectRowsEqual(fx, zeros);
        QCOMPARE(fx.Store(2), Record2(zeros));
        QCOMPARE(fx.F().RecordLabel(2), Record2(zeros));
        QCOMPARE(fx.F().Image.ListBox2().at(2), Record2(zeros));
    }

    void firstOpenWithAnUnknownByteSetsThatRowOff() {
        FormFixture fx;
        const auto bytes = std::array<const char*, 16>{"01", "00", "01", "02", "01", "00", "00", "01",
                                                       "00", "01", "00", "00", "01", "01", "00", "01"};
        fx.Open(fx.WriteImage(Image(Record2(Digits(bytes)))));
        QCOMPARE(RowState(fx, kRow267), State::Off);
        auto stored = bytes;
        stored[kRow267] = "00";
        ExpectRowsEqual(fx, Digits(stored));
        QCOMPARE(fx.Store(2), Record2(Digits(stored)));
    }

    void laterOpenWithAnUnknownByteKeepsTheRow() {
        FormFixture fx;
        auto first = std::array<const char*, 16>{"00", "00", "00", "01", "00", "00", "00", "00",
                                                 "00", "00", "00", "00", "00", "00", "00", "00"};
        fx.Open(fx.WriteImage(Image(Record2(Digits(first))), "a.eep"));
        QCOMPARE(RowState(fx, kRow267), State::On);
        // The second image turns row 0 on (so the record is encoded) and holds FF for row 267.
        auto second = first;
        second[0] = "01";
        second[kRow267] = "FF";
        fx.Open(fx.WriteImage(Image(Record2(Digits(second))), "b.eep"));
        QCOMPARE(RowState(fx, kRow267), State::On);
        QCOMPARE(RowState(fx, 0), State::On);
        auto stored = second;
        stored[kRow267] = "01";
        QCOMPARE(fx.Store(2), Record2(Digits(stored)));

        // The same with the row off before: it stays off.
        fx.Find<QRadioButton>(kRows[kRow267].off)->click();
        second[0] = "00";
        fx.Open(fx.WriteImage(Image(Record2(Digits(second))), "c.eep"));
        QCOMPARE(RowState(fx, kRow267), State::Off);
        stored[0] = "00";
        stored[kRow267] = "00";
        QCOMPARE(fx.Store(2), Record2(Digits(stored)));
    }

    void openWhoseRowsEqualThePageEncodesNothing() {
        FormFixture fx;
        const auto bytes = std::array<const char*, 16>{"01", "00", "00", "00", "00", "01", "00", "00",
                                                       "00", "00", "01", "00", "00", "00", "00", "01"};
        fx.Open(fx.WriteImage(Image(Record2(Digits(bytes))), "a.eep"));
        // Rows that agree, or hold a value the editor does not know, check no radio: the line
        // stays as the file held it, spoilt checksum and all.
        auto same = bytes;
        same[7] = "5A";
        const std::string spoilt = WrongChecksum(Record2(Digits(same)));
        const QString second = fx.WriteImage(Image(spoilt), "b.eep");
        fx.Open(second);
        QCOMPARE(fx.Store(2), spoilt);
        QCOMPARE(fx.F().RecordLabel(2), spoilt);
        ExpectRowsEqual(fx, Digits(bytes));

        // Saving at once writes record 2 as the file held it.
        const std::string before = qbtest::ReadBytes(second);
        fx.Save();
        QCOMPARE(qbtest::ReadBytes(second), before);
    }

    void clickOnOfRow43AChangesItsPositionsOnly() {
        FormFixture fx;
        const auto bytes = std::array<const char*, 16>{"01", "00", "01", "00", "01", "00", "01", "00",
                                                       "01", "00", "01", "00", "01", "00", "01", "01"};
        fx.Open(fx.WriteImage(Image(Record2(Digits(bytes)))));
        const std::string before = fx.Store(2);
        fx.Find<QRadioButton>(kRows[kRow43A].on)->click();
        QVERIFY(fx.prompts.messages.empty());
        const std::string after = fx.Store(2);
        QCOMPARE(after.substr(27, 2), std::string("01"));  // positions 28-29
        QCOMPARE(after.substr(0, 27), before.substr(0, 27));
        QCOMPARE(after.substr(29, 12), before.substr(29, 12));  // up to position 41
        QCOMPARE(RowState(fx, kRow43A), State::On);
        QVERIFY(!fx.Find<QRadioButton>(kRows[kRow43A].off)->isChecked());
        auto stored = bytes;
        stored[kRow43A] = "01";
        QCOMPARE(after, Record2(Digits(stored)));

        // The last row is data byte 15, positions 40-41, just before the checksum.
        fx.Find<QRadioButton>(kRows[15].off)->click();
        QCOMPARE(fx.Store(2).substr(39, 2), std::string("00"));
        stored[15] = "00";
        QCOMPARE(fx.Store(2), Record2(Digits(stored)));
    }

    void clickOnTheCheckedRadioChangesNothing() {
        FormFixture fx;
        const QString path = fx.WriteImage(Image(Record2(std::string(32, '0'))));
        fx.Open(path);
        const std::string before = fx.Store(2);
        // A rebuild would now take the file's new address into record 2.
        auto moved = Image(Record2(std::string(32, '0')));
        moved[2] = qbtest::RecordLine("0120", std::string(32, '0'));
        fx.WriteImage(moved);
        fx.Find<QRadioButton>(kRows[kRow43A].off)->click();
        QCOMPARE(fx.Store(2), before);
        QCOMPARE(RowState(fx, kRow43A), State::Off);
    }

    // A click while the image file is gone from the disk: the change is rebuilt on the record
    // store's own line, so it is kept, and the page shows what record 2 now holds.
    void clickWhileTheFileIsGoneIsKept() {
        FormFixture fx;
        const auto bytes = std::array<const char*, 16>{"00", "01", "00", "01", "00", "01", "00", "01",
                                                       "00", "00", "00", "01", "00", "01", "00", "01"};
        const QString path = fx.WriteImage(Image(Record2(Digits(bytes))));
        fx.Open(path);
        const std::string stored = fx.Store(2);
        QVERIFY(QFile::remove(path));
        fx.Find<QRadioButton>(kRows[kRow43A].on)->click();
        QVERIFY(fx.prompts.messages.empty());
        auto on = bytes;
        on[kRow43A] = "01";
        QCOMPARE(fx.Store(2), qb::RecordWithChecksum(stored.substr(0, 9) + Digits(on) + "00"));
        QCOMPARE(RowState(fx, kRow43A), State::On);
        ExpectRowsEqual(fx, DataDigitsOf(fx.Store(2)));
    }
};

QTEST_MAIN(TestPage3)
#include "test_page3.moc"
