// What quillbrook-eep check predicts against what the editor really does: each image is opened
// and saved through the real main window (a freshly started editor each time), and `show` of the
// saved file may differ from `show` of the original only in settings that a finding of `check`
// names. An image without findings must come back byte for byte. Images that check says the
// editor refuses must be refused.
#include <QtTest>

#include "image/HexText.h"
#include "support/FormFixture.h"
#include "tools/quillbrook_eep/Report.h"

using qbtest::FormFixture;
using qbtest::RecordLine;

namespace {

const std::string kR0 = qbtest::kRecord0Digits;
const std::string kZeros(32, '0');
const std::string kR3 = qbtest::kRecord3Digits;

std::string Image(const std::string& r0 = kR0, const std::string& r1 = kZeros, const std::string& r2 = kZeros,
                  const std::string& r3 = kR3) {
    return qbtest::CrLf(FormFixture::ImageLines(r0, r1, r2, r3));
}

// The record lines of Image() with one line replaced.
std::string WithLine(int k, const std::string& line) {
    auto lines = FormFixture::ImageLines(kR0, kZeros, kZeros, kR3);
    lines[static_cast<std::size_t>(k)] = line;
    return qbtest::CrLf(lines);
}

// A record line whose checksum is not looked at (for lines that are broken on purpose).
std::string Raw(const std::string& address, const std::string& digits, const std::string& checksum = "00") {
    return ":10" + address + "00" + digits + checksum;
}

bool Explains(const qb::eep::Finding& f, const qb::eep::Setting& s) {
    if (f.page == qb::eep::kAnySetting) return true;
    return f.page == s.page && (f.setting.empty() || f.setting == s.name);
}

}  // namespace

class TestEepRoundtrip : public QObject {
    Q_OBJECT

private slots:
    void SavedImageDiffersOnlyWhereCheckSaidSo_data();
    void SavedImageDiffersOnlyWhereCheckSaidSo();
    void RefusedImagesAreRefused_data();
    void RefusedImagesAreRefused();
};

void TestEepRoundtrip::SavedImageDiffersOnlyWhereCheckSaidSo_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("expectChanges");  // whether show must differ (guards against a no-op)

    auto add = [](const char* name, const std::string& bytes, bool changes) {
        QTest::newRow(name) << QByteArray::fromStdString(bytes) << changes;
    };
    add("clean", Image(), false);
    add("clean with settings",
        Image("01" "14" "02" "1234" "5670" "01000100010100" "16" "0A", "48414C4C4F000000" "2A2B2D2E3A3D30BC",
              "0001000100010001" "0100010001000101", "0164554A" + std::string(24, '0')),
        false);
    add("record 0 unknown codes", Image("02" "2A" "03" "F9A1" "2345" "10050000000000" "13" "0A"), true);
    add("record 0 levels and reserved digits", Image("00" "10" "00" "0000" "0005" "00000000000077" "0A" "0A"), true);
    add("Mod 2 with unknown slots 1 and 2", Image("00" "01" "02" "9B00" "0000" "00000000000000" "01" "0A"), true);
    add("slot codes F and lower case", Image("00" "01" "00" "FfF0" "e000" "00000000000000" "01" "0A"), true);
    add("greeting cut, lower case, control bytes",
        Image(kR0, "6861004243444546" "4a4B4C01FF9A7F81"), true);
    add("greeting lower-case hex digits only", Image(kR0, "4a4b4c0000000000" "0000000000000000"), false);
    add("CAN unknown rows beside known ones", Image(kR0, kZeros, "0102FF0100000A00" "0000000000000010"), true);
    add("CAN rows all unknown", Image(kR0, kZeros, std::string(32, '2')), false);
    add("warning out of range, raw value and tail",
        Image(kR0, kZeros, kZeros, "01200000" "000000000000000000000011"), true);
    add("warning above range", Image(kR0, kZeros, kZeros, "01FF6042" + std::string(24, '0')), true);
    add("warning unknown switch, lower case", Image(kR0, kZeros, kZeros, "075a50d3" + std::string(24, '0')), true);
    add("wrong checksum", WithLine(1, Raw("0010", kZeros, "E1")), false);
    add("lower-case checksum", WithLine(3, Raw("0030", "0050" "4C65" + std::string(24, '0'), "bf")), false);
    add("start code, byte count, record type",
        qbtest::CrLf({";" + RecordLine("0000", kR0).substr(1), RecordLine("0010", kZeros),
              qb::RecordWithChecksum(":08002000" + kZeros), qb::RecordWithChecksum(":10003001" + kR3),
              ":00000001FF"}),
        false);
    add("record lines too long and too short",
        qbtest::CrLf({RecordLine("0000", kR0) + "  ", RecordLine("0010", "4a" + kZeros.substr(2)) + " ",
              RecordLine("0020", "02" + kZeros.substr(2)).substr(0, 41), RecordLine("0030", kR3), ":00000001FF"}),
        false);
    add("greeting line 2 not hex", WithLine(1, Raw("0010", "4142000000000000" "4G00000000000000")), true);
    add("record 0 head not hex", Image().replace(3, 2, "Z0"), false);
    add("temperature not hex", WithLine(3, Raw("0030", "01G5" "4E9C" + std::string(24, '0'))), false);
    add("LF line breaks, no break at the end", [] {
        std::string bytes = Image("01" "01" "00" "0000" "0000" "00000000000000" "01" "0A");
        std::string lf;
        for (char c : bytes)
            if (c != '\r') lf += c;
        lf.pop_back();
        return lf;
    }(), false);
    add("00 byte in the end-of-file line", Image() + std::string("\0junk\r\n", 7), false);
    add("00 byte inside record 3", [] {
        std::string bytes = Image(kR0, kZeros, kZeros, "01554E9C" + std::string(24, '0'));
        bytes[bytes.find(":10003000") + 12] = '\0';
        return bytes;
    }(), false);
    add("lines behind the fourth, lower-case head",
        qbtest::CrLf({RecordLine("0000", kR0), RecordLine("00a0", kZeros),
              RecordLine("0020", kZeros), RecordLine("0030", kR3), ":00000001FF", "; a note", ""}),
        false);
}

void TestEepRoundtrip::SavedImageDiffersOnlyWhereCheckSaidSo() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, expectChanges);
    const std::string original = bytes.toStdString();
    const qb::eep::Image before = qb::eep::Analyse(original);

    FormFixture fx;
    const QString path = fx.dir.Write("File/image.eep", original);
    fx.Open(path);
    QCOMPARE(fx.quits, 0);
    fx.Save();
    const std::string saved = qbtest::ReadBytes(path);
    const qb::eep::Image after = qb::eep::Analyse(saved);

    QCOMPARE(after.settings.size(), before.settings.size());
    int changed = 0;
    for (std::size_t i = 0; i < before.settings.size(); ++i) {
        const qb::eep::Setting& was = before.settings[i];
        const qb::eep::Setting& now = after.settings[i];
        if (was.Text() == now.Text()) continue;
        ++changed;
        const bool explained = std::any_of(before.findings.begin(), before.findings.end(),
                                           [&](const qb::eep::Finding& f) { return Explains(f, was); });
        if (!explained)
            QFAIL(qPrintable(QString::fromStdString(was.name + ": " + was.Text() + " -> " + now.Text() +
                                                    " was changed by the editor, but check named nothing for it:\n" +
                                                    qb::eep::CheckText(before, "image.eep"))));
    }
    QCOMPARE(changed > 0, expectChanges);
    // What check passes, the editor writes back byte for byte.
    if (before.findings.empty()) QCOMPARE(QByteArray::fromStdString(saved), bytes);
}

void TestEepRoundtrip::RefusedImagesAreRefused_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QTest::newRow("version marker 0B")
        << QByteArray::fromStdString(Image("00" "01" "00" "0000" "0000" "00000000000000" "01" "0B"))
        << QStringLiteral("Quillbrook 4 ab Version 1.50 verwendbar ! .");
    QTest::newRow("version marker 0a")
        << QByteArray::fromStdString(Image("00" "01" "00" "0000" "0000" "00000000000000" "01" "0a"))
        << QStringLiteral("Quillbrook 4 ab Version 1.50 verwendbar ! .");
    QTest::newRow("three lines") << QByteArray::fromStdString(qbtest::CrLf({RecordLine("0000", kR0), RecordLine("0010", kZeros),
                                                                    RecordLine("0020", kZeros)}))
                                 << QStringLiteral("Listenindex überschreitet das Maximum (3)");
}

void TestEepRoundtrip::RefusedImagesAreRefused() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    const qb::eep::Image image = qb::eep::Analyse(bytes.toStdString());
    QVERIFY(std::any_of(image.findings.begin(), image.findings.end(), [](const qb::eep::Finding& f) {
        return f.page == qb::eep::kAnySetting &&
               (f.kind == qb::eep::FindingKind::Version || f.kind == qb::eep::FindingKind::Lines);
    }));

    FormFixture fx;
    fx.Open(fx.dir.Write("File/image.eep", bytes.toStdString()));
    const QStringList shown = fx.prompts.TakeMessageTexts();
    QVERIFY2(shown.contains(message), qPrintable(shown.join(" | ")));
}

QTEST_MAIN(TestEepRoundtrip)
#include "test_eep_roundtrip.moc"
