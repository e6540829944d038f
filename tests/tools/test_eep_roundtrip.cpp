// What quillbrook-eep check predicts against what the editor really does: each image is opened
// and saved through the real main window (a freshly started editor each time), and `show` of the
// saved file may differ from `show` of the original only in settings that a finding of `check`
// names. An image without findings must come back byte for byte. Images that check says the
// editor refuses must be refused.
#include <QtTest>

#include "image/HexText.h"
#include "support/FormFixture.h"
#include "tools/EepImages.h"
#include "tools/quillbrook_eep/program/Report.h"

using qbtest::FormFixture;
using qbtest::RecordLine;

using namespace qbtest::eep;

namespace {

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
    for (const NamedImage& image : RoundTripImages())
        QTest::newRow(image.name) << QByteArray::fromStdString(image.bytes) << image.changedBySave;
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
    // The verdict of check: the editor shows a message on opening exactly the images it refuses.
    const QStringList shown = fx.prompts.TakeMessageTexts();
    const std::vector<const qb::eep::Finding*> refusals = qb::eep::Refusals(before);
    // (A box shows the message with a full stop appended, hence the last character is not compared.)
    QVERIFY2(shown.isEmpty() == refusals.empty(),
             qPrintable(shown.join(" | ") + "\n" + QString::fromStdString(qb::eep::CheckText(before, "image.eep"))));
    for (const qb::eep::Finding* f : refusals)
        QVERIFY2(std::any_of(shown.begin(), shown.end(),
                             [&](const QString& text) { return f->text.find(text.chopped(1).toStdString()) != std::string::npos; }),
                 qPrintable(shown.join(" | ")));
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
