// Files as the operating system names and protects them: paths written with the system's own
// separators (drive letters and backslashes on Windows, as its file dialogs return them), and a
// file marked read-only or held open by another program, which a save must leave as it was.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QtTest>
#include <optional>

#include "image/HexText.h"
#include "support/FormFixture.h"
#include "support/Unreadable.h"

using qbtest::CrLf;
using qbtest::FormFixture;
using qbtest::ReadBytes;

namespace {

const QString kOverwrite =
    QStringLiteral("Datei bereits vorhanden. Wenn Sie jetzt auf OK klicken wird die Datei überschrieben.");

}  // namespace

class SystemFilesTest : public QObject {
    Q_OBJECT

private slots:
    void filesNamedTheSystemsWayOpenAndSaveInPlace() {
        FormFixture fx(/*withMarker=*/true);
        TF_Tavrin& f = fx.F();
        const QString sep = QDir::separator();
        const QString work = QDir::toNativeSeparators(fx.dir.Root());
        QCOMPARE(f.WorkFolder, work);
#ifdef Q_OS_WIN
        QVERIFY2(QRegularExpression(R"(^[A-Za-z]:\\[^/]*$)").match(work).hasMatch(), qPrintable(work));
#endif
        // "Dummy.txt" in the work folder was found: the HEX-code display is on.
        QVERIFY(!f.Label42->isHidden());

        const QString path = work + sep + "File" + sep + "Bild 1.eep";
        fx.dir.WriteLines("File/Bild 1.eep", FormFixture::ImageLines());
        fx.Open(path);
        QCOMPARE(fx.prompts.openRequests.back().initialFolder, work + sep + "File" + sep);
        QCOMPARE(fx.prompts.TakeMessageTexts(), QStringList{});
        QCOMPARE(f.CurrentFileName, path);
        QCOMPARE(f.Image.ListBox2(), FormFixture::ImageLines());

        // Saved in place with CR LF line ends, each exactly once; nothing else in the folder.
        f.RebuildRecord(1, std::string(32, '1'), qb::kTailStartRecords123);
        fx.Save();
        QCOMPARE(fx.prompts.TakeMessageTexts(), QStringList{kOverwrite});
        auto saved = FormFixture::ImageLines();
        saved[1] = qbtest::RecordLine("0010", std::string(32, '1'));
        QCOMPARE(ReadBytes(path), CrLf(saved));
        QCOMPARE(QDir(fx.dir.Path("File")).entryList(QDir::Files), QStringList{"Bild 1.eep"});

        // A missing file is named in the message as the dialog returned it.
        fx.Open(work + sep + "File" + sep + "fehlt.eep");
        QCOMPARE(fx.prompts.TakeMessageTexts(), QStringList{"Datei nicht mehr vorhanden"});
    }

    // A Save over a file that the system protects fails with the usual message, and leaves the
    // file and its folder exactly as they were; the editor keeps the image.
    void protectedFileIsLeftAsItWas_data() {
        QTest::addColumn<QString>("protection");
        QTest::addColumn<bool>("saveAs");
        QTest::newRow("read-only, Save") << "read-only" << false;
        QTest::newRow("read-only, Save As onto it") << "read-only" << true;
        QTest::newRow("held open by another program, Save") << "held open" << false;
    }

    void protectedFileIsLeftAsItWas() {
        QFETCH(QString, protection);
        QFETCH(bool, saveAs);
        FormFixture fx;
        const QString path = fx.WriteImage(FormFixture::ImageLines(), "geschuetzt.eep");
        const QString opened = saveAs ? fx.WriteImage(FormFixture::ImageLines()) : path;
        fx.Open(opened);
        fx.F().RebuildRecord(1, std::string(32, '1'), qb::kTailStartRecords123);
        const std::string before = ReadBytes(path);
        const QStringList entriesBefore = QDir(fx.dir.Path("File")).entryList(QDir::Files);
        std::optional<qbtest::UnreadableFile> held;
        if (protection == "read-only") {
            QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadUser |
                                                    QFileDevice::ReadGroup | QFileDevice::ReadOther));
            if (QFileInfo(path).isWritable()) QSKIP("this process may write read-only files (root on Linux)");
        } else {
#ifndef Q_OS_WIN
            QSKIP("only Windows keeps a file that another program holds open from being replaced");
#endif
            held.emplace(path);
        }

        if (saveAs)
            fx.SaveAs(path);
        else
            fx.Save();
        QCOMPARE(fx.prompts.TakeMessageTexts(),
                 (QStringList{kOverwrite, "Datei " + path + " kann nicht erstellt werden."}));
        held.reset();
        QCOMPARE(ReadBytes(path), before);
        QCOMPARE(QDir(fx.dir.Path("File")).entryList(QDir::Files), entriesBefore);
        QVERIFY(!fx.F().Image.ListBox2().empty());
        QVERIFY(fx.F().HEXDateispeichern1->isEnabled());
        // The temporary folder can remove the file again.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
};

QTEST_MAIN(SystemFilesTest)
#include "test_system_files.moc"
