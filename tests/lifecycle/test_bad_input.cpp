// Bad input through the real main window with scripted dialogs: every kind of damaged or odd
// image file, files that change under the editor, and saves that cannot be written. Each row
// states what the user sees (the messages in order), the lock state and the record store; then
// the image is saved (nothing may be lost) and a good image must open as usual.
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <QAction>
#include <QFile>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QtTest>
#include <optional>
#include <random>

#include "image/HexText.h"
#include "image/ImageFile.h"
#include "support/Deadline.h"
#include "support/FormFixture.h"
#include "support/Mount.h"
#include "support/Unreadable.h"

using qbtest::FormFixture;
using qbtest::ReadBytes;

Q_DECLARE_METATYPE(std::string)

namespace {

const QString kOverwrite =
    QStringLiteral("Datei bereits vorhanden. Wenn Sie jetzt auf OK klicken wird die Datei überschrieben.");
const QString kVersionMessage = QStringLiteral("Quillbrook 4 ab Version 1.50 verwendbar ! .");

qb::Lines Good() { return FormFixture::ImageLines(); }

std::string Join(const qb::Lines& lines, const std::string& lineEnd = "\r\n") {
    std::string bytes;
    for (const auto& l : lines) bytes += l + lineEnd;
    return bytes;
}

// The good image with one character of record k replaced (1-based position).
std::string WithChar(int k, int position, char c) {
    qb::Lines lines = Good();
    lines[static_cast<std::size_t>(k)][static_cast<std::size_t>(position - 1)] = c;
    return Join(lines);
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool Locked(TF_Tavrin& f) {
    return !f.HEXDateispeichern1->isEnabled() && !f.HEXDateispeichernunter1->isEnabled() &&
           !f.IsTabShown(f.TabSheet2) && !f.IsTabShown(f.TabSheet3) && !f.IsTabShown(f.TabSheet4);
}

// A record store expectation: "empty" (never set), "file" (the file's line as read),
// "complete" (a record line with a correct checksum) or the exact line.
void CheckStore(FormFixture& fx, const QStringList& expected, const qb::Lines& fileLines) {
    for (int k = 0; k < 4; ++k) {
        const std::string line = fx.Store(k);
        const QString want = expected.at(k);
        const QByteArray what = QByteArray("record store line ") + QByteArray::number(k) + ": " + line.c_str();
        if (want == "empty")
            QVERIFY2(line.empty(), what);
        else if (want == "file")
            QVERIFY2(line == fileLines.at(static_cast<std::size_t>(k)), what);
        else if (want == "complete")
            QVERIFY2(qb::IsCompleteRecordLine(line), what);
        else
            QVERIFY2(line == want.toStdString(), what);
    }
}

// Saving keeps every line: behind the fourth as read, lines 0 to 3 from the record store (cut to
// 43 characters) or, where a rebuild failed, as the file held them.
void CheckSaveLosesNothing(FormFixture& fx, const QString& path, const qb::Lines& fileLines) {
    std::array<std::string, 4> store;
    for (int k = 0; k < 4; ++k) store[static_cast<std::size_t>(k)] = fx.Store(k);
    fx.Save();
    QCOMPARE(fx.prompts.TakeMessageTexts(), QStringList{kOverwrite});
    const qb::Lines saved = qb::SplitImageText(ReadBytes(path));
    QCOMPARE(saved.size(), fileLines.size());
    for (std::size_t i = 0; i < saved.size(); ++i) {
        const bool kept = saved[i] == fileLines[i];
        const bool stored = i < 4 && saved[i] == store[i].substr(0, qb::kRecordLineLength);
        QVERIFY2(kept || stored, qPrintable(QString("saved line %1: %2").arg(i).arg(QString::fromStdString(saved[i]))));
    }
    QVERIFY(Locked(fx.F()));
}

// The program goes on: a good image opens, unlocks and decodes to its own lines.
void CheckGoodImageOpens(FormFixture& fx) {
    const QString good = fx.WriteImage(Good(), "good.eep");
    fx.Open(good);
    QCOMPARE(fx.prompts.TakeMessageTexts(), QStringList{});
    QVERIFY(!Locked(fx.F()));
    for (int k = 0; k < 4; ++k) QCOMPARE(fx.Store(k), Good()[static_cast<std::size_t>(k)]);
    QCOMPARE(fx.F().Image.ListBox2(), Good());
}

// Clicks the button of the pair that is not checked, as the user does: its record is encoded.
void ClickOther(FormFixture& fx, const char* a, const char* b) {
    auto* first = fx.Find<QRadioButton>(a);
    (first->isChecked() ? fx.Find<QRadioButton>(b) : first)->click();
}

std::string RandomBinary(std::size_t size) {
    std::mt19937 random(7);
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        do c = static_cast<char>(random() & 0xFF);
        while (c == '\r' || c == '\n');
    }
    bytes[0] = 'Q';  // the first byte 0 comes later
    return bytes;
}

}  // namespace

class BadInputTest : public QObject {
    Q_OBJECT

private slots:
    // --- files as they are opened ---------------------------------------------------------
    void openBadImage_data() {
        QTest::addColumn<std::string>("bytes");
        QTest::addColumn<QString>("special");     // "folder" or "unreadable": no file of bytes
        QTest::addColumn<QStringList>("messages");  // %1: the file's path
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("ends");  // the version check ends the program
        QTest::addColumn<QStringList>("store");

        const QStringList none{"empty", "empty", "empty", "empty"};
        const QStringList complete{"complete", "complete", "complete", "complete"};
        const qb::Lines g = Good();
        auto index = [](int k) { return QStringList{QString("Listenindex überschreitet das Maximum (%1)").arg(k)}; };
        auto conversion = [](const char* pair) { return QStringList{QString("'%1' ist kein gültiger Integerwert.").arg(pair)}; };

        QTest::newRow("empty file") << std::string() << "" << index(0) << true << false << none;
        QTest::newRow("one line") << Join({g[0]}) << "" << index(1) << true << false << none;
        QTest::newRow("two lines") << Join({g[0], g[1]}) << "" << index(2) << true << false << none;
        QTest::newRow("three lines") << Join({g[0], g[1], g[2]}) << "" << index(3) << true << false << none;
        QTest::newRow("binary, NULs, no line breaks") << RandomBinary(4096) << "" << index(1) << true << false << none;
        QTest::newRow("one line of 10 MB") << std::string(10 * 1024 * 1024, 'A') << "" << index(1) << true << false
                                           << none;
        // A NUL ends the text: nothing behind it is read.
        QTest::newRow("NUL at the start") << std::string(1, '\0') + Join(g) << "" << index(0) << true << false << none;
        QTest::newRow("NUL inside record 0") << WithChar(0, 20, '\0') << "" << index(1) << true << false << none;
        QTest::newRow("NUL after the fourth line")
            << Join({g[0], g[1], g[2], g[3]}) + std::string(1, '\0') + Join({g[4]}) << "" << QStringList{} << false
            << false << complete;

        // Line ends and case.
        QTest::newRow("CR-only line ends") << Join(g, "\r") << "" << QStringList{} << false << false << complete;
        QTest::newRow("mixed line ends") << g[0] + "\r\n" + g[1] + "\n" + g[2] + "\r" + g[3] + "\n\r" + g[4]
                                         << "" << QStringList{} << false << false << complete;
        // "0a" is no version marker: the program ends after the message (nothing is written).
        QTest::newRow("lower-case hex") << Lower(Join(g)) << "" << QStringList{kVersionMessage} << false << true
                                        << complete;
        {
            // Lower case but the version marker: line heads keep their case; the encoders write
            // upper-case data digits and checksums.
            qb::Lines lower = g;
            lower[1] = qbtest::RecordLine("ABCD", std::string(32, '0'));
            for (auto& l : lower) l = Lower(l);
            lower[0].replace(39, 2, "0A");
            auto rebuilt = [&](std::size_t k) {
                std::string data = lower[k].substr(9, 32);
                for (char& c : data) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                return QString::fromStdString(qb::RecordWithChecksum(lower[k].substr(0, 9) + data + "00"));
            };
            QTest::newRow("lower-case hex, version marker 0A")
                << Join(lower) << "" << QStringList{} << false << false
                << QStringList{QString::fromStdString(qb::RecordWithChecksum(lower[0])), rebuilt(1), rebuilt(2), rebuilt(3)};
        }

        // Characters that are no hex digits. In a line head: the rebuild's checksum refuses it
        // (record 0 at the first control the decoding sets; the open stops there, unlocked).
        QTest::newRow("non-hex in record 0's line head") << WithChar(0, 3, 'G') << "" << conversion("$1G") << false
                                                         << false << QStringList{"file", "file", "file", "file"};
        QTest::newRow("non-hex in record 3's line head") << WithChar(3, 7, 'x') << "" << conversion("$3x") << false
                                                         << false
                                                         << QStringList{"complete", "complete", "file", "file"};
        // In data the decoders do not act on: the control keeps its state, the encoding writes it
        // (a CAN row that had no state becomes off; a slot keeps no digit that is no hex digit).
        QTest::newRow("non-hex in record 0's data") << WithChar(0, 11, 'G') << "" << QStringList{} << false << false
                                                    << complete;
        QTest::newRow("non-hex in record 2's data") << WithChar(2, 10, '?') << "" << QStringList{} << false << false
                                                    << complete;
        QTest::newRow("non-hex in record 3's data") << WithChar(3, 30, 'Z') << "" << QStringList{} << false << false
                                                    << complete;
        QTest::newRow("non-hex in a level") << WithChar(0, 13, 'G') << "" << QStringList{} << false << false
                                            << complete;
        QTest::newRow("non-hex in a slot code") << WithChar(0, 16, 'G') << "" << QStringList{} << false << false
                                                << complete;
        // Greeting bytes and the temperature are read as hex numbers: the open stops there.
        QTest::newRow("non-hex in a greeting byte") << WithChar(1, 13, 'K') << "" << conversion("$0K") << false
                                                    << false << QStringList{"complete", "file", "file", "file"};
        QTest::newRow("non-hex in the temperature") << WithChar(3, 13, '#') << "" << conversion("$5#") << false
                                                    << false
                                                    << QStringList{"complete", "complete", "file", "file"};

        // Line lengths: a record line that is not 43 characters is never rebuilt.
        QTest::newRow("record 0 of 42 characters") << Join({g[0].substr(0, 42), g[1], g[2], g[3], g[4]}) << ""
                                                   << QStringList{} << false << false
                                                   << QStringList{"file", "complete", "complete", "complete"};
        QTest::newRow("record 2 of 44 characters") << Join({g[0], g[1], g[2] + " ", g[3], g[4]}) << ""
                                                   << QStringList{} << false << false
                                                   << QStringList{"complete", "complete", "file", "complete"};

        // What is no image file.
        QTest::newRow("a folder") << std::string() << "folder" << QStringList{"Datei nicht mehr vorhanden"} << true
                                  << false << none;
        QTest::newRow("an unreadable file") << std::string() << "unreadable"
                                            << QStringList{"Datei %1 kann nicht geöffnet werden."} << true << false
                                            << none;
        // What would read without end or fill the memory is refused before it is read.
#ifdef _WIN32
        const char* const endless[] = {"65 MiB"};  // Windows has neither /dev/zero nor FIFOs in its file system
#else
        const char* const endless[] = {"/dev/zero", "a FIFO", "65 MiB"};
#endif
        for (const char* special : endless)
            QTest::newRow(special) << std::string() << special << QStringList{"Datei %1 kann nicht geöffnet werden."}
                                   << true << false << none;
    }

    void openBadImage() {
        QFETCH(std::string, bytes);
        QFETCH(QString, special);
        QFETCH(QStringList, messages);
        QFETCH(bool, locked);
        QFETCH(bool, ends);
        QFETCH(QStringList, store);

        FormFixture fx;
        QString path;
        std::optional<qbtest::UnreadableFile> unreadable;
        if (special == "folder") {
            path = fx.dir.Path("File");
        } else if (special == "unreadable") {
            path = unreadable.emplace(fx.dir.Write("File/unreadable.eep", bytes)).Path();
        } else if (special == "/dev/zero") {
            path = special;
        } else if (special == "a FIFO") {
#ifndef _WIN32
            path = fx.dir.Path("File/fifo.eep");
            QVERIFY(mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
#endif
        } else if (special == "65 MiB") {
            // Sparse: it takes no room on the disk, but reading it would take 65 MiB.
            path = fx.dir.Write("File/huge.eep", Join(Good()));
            QVERIFY(QFile::resize(path, 65LL * 1024 * 1024));
        } else {
            path = fx.dir.Write("File/bad.eep", bytes);
        }
        const qb::Lines fileLines = qb::SplitImageText(bytes);

        {
            const qbtest::Deadline bound(std::chrono::seconds(2), "opening " + path.toStdString());
            fx.Open(path);
        }
        QStringList expected;
        for (const QString& m : messages) expected << (m.contains("%1") ? m.arg(path) : m);
        QCOMPARE(fx.prompts.TakeMessageTexts(), expected);
        QCOMPARE(Locked(fx.F()), locked);
        QCOMPARE(fx.F().IsClosing(), ends);
        QCOMPARE(fx.quits, ends ? 1 : 0);
        CheckStore(fx, store, fileLines);
        // Whatever the levels held, their scroll bars stand within their range.
        for (const char* bar : {"ScrollBar1", "ScrollBar2"}) {
            const int level = fx.Find<QScrollBar>(bar)->value();
            QVERIFY2(level >= 1 && level <= 9, bar);
        }
        if (ends) {
            QCOMPARE(ReadBytes(path), bytes);  // nothing written
            return;
        }
        if (!locked) CheckSaveLosesNothing(fx, path, fileLines);
        CheckGoodImageOpens(fx);
    }

    // The two big files of the table with the lines they keep: they open and save in seconds.
    void bigImagesKeepEveryLine_data() {
        QTest::addColumn<std::string>("bytes");
        qb::Lines many = Good();
        for (int i = 0; i < 200000; ++i) many.push_back(":0" + std::to_string(i));
        QTest::newRow("200,000 lines") << Join(many);
        qb::Lines wide = Good();
        wide.insert(wide.begin() + 4, std::string(10 * 1024 * 1024, 'A'));
        QTest::newRow("a 10 MB line behind the fourth") << Join(wide);
    }

    void bigImagesKeepEveryLine() {
        QFETCH(std::string, bytes);
        FormFixture fx;
        const QString path = fx.dir.Write("File/big.eep", bytes);
        fx.Open(path);
        QCOMPARE(fx.prompts.TakeMessageTexts(), QStringList{});
        QVERIFY(!Locked(fx.F()));
        ClickOther(fx, "RadioButton1", "RadioButton2");  // an edit re-reads the whole file
        QVERIFY(qb::IsCompleteRecordLine(fx.Store(0)));
        fx.Save();
        QCOMPARE(fx.prompts.TakeMessageTexts(), QStringList{kOverwrite});
        const qb::Lines saved = qb::SplitImageText(ReadBytes(path));
        qb::Lines expected = qb::SplitImageText(bytes);
        for (int k = 0; k < 4; ++k) expected[static_cast<std::size_t>(k)] = fx.Store(k);
        QVERIFY(saved == expected);
        CheckGoodImageOpens(fx);
    }

    // --- the file changes on disk after the open, before the next edit ----------------------
    void fileChangesAfterOpen_data() {
        QTest::addColumn<bool>("deleted");  // otherwise replaced by a two-line file
        QTest::addColumn<int>("record");    // the record the edit encodes
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("stored");  // the edit reached the record store

        // Gone: the rebuild takes line head and tail from the record store's own line, so the
        // edit is kept, without a message.
        QTest::newRow("deleted, edit of record 0") << true << 0 << QStringList{} << true;
        QTest::newRow("deleted, edit of record 3") << true << 3 << QStringList{} << true;
        // Two lines: record 0 is rebuilt on the new file's line head; record 3 has no line.
        QTest::newRow("two lines, edit of record 0") << false << 0 << QStringList{} << true;
        QTest::newRow("two lines, edit of record 3")
            << false << 3 << QStringList{"Listenindex überschreitet das Maximum (3)"} << false;
    }

    void fileChangesAfterOpen() {
        QFETCH(bool, deleted);
        QFETCH(int, record);
        QFETCH(QStringList, messages);
        QFETCH(bool, stored);

        FormFixture fx;
        const QString path = fx.WriteImage(Good());
        fx.Open(path);
        const std::string before = fx.Store(record);
        const qb::Lines twoLines{qbtest::RecordLine("0100", std::string(32, '0')), ":00000001FF"};
        if (deleted)
            QVERIFY(QFile::remove(path));
        else
            fx.WriteImage(twoLines);

        if (record == 0)
            ClickOther(fx, "RadioButton1", "RadioButton2");
        else
            ClickOther(fx, "RadioButton56", "RadioButton57");
        QCOMPARE(fx.prompts.TakeMessageTexts(), messages);
        QVERIFY(!Locked(fx.F()));
        if (stored) {
            QVERIFY(fx.Store(record) != before);
            QVERIFY(qb::IsCompleteRecordLine(fx.Store(record)));
            QCOMPARE(fx.Store(record).substr(0, 9), deleted ? before.substr(0, 9) : twoLines[0].substr(0, 9));
        } else {
            QCOMPARE(fx.Store(record), before);
        }

        // Save: when the file is gone the user is told and nothing is written; otherwise the
        // lines that the editor holds, which are never fewer than the file on disk has.
        fx.Save();
        if (deleted) {
            QCOMPARE(fx.prompts.TakeMessageTexts(), QStringList{"Datei nicht mehr vorhanden"});
            QVERIFY(!QFile::exists(path));
        } else {
            QCOMPARE(fx.prompts.TakeMessageTexts(), QStringList{kOverwrite});
            const qb::Lines saved = qb::SplitImageText(ReadBytes(path));
            if (stored) {
                QCOMPARE(saved.size(), std::size_t(4));
                for (int k = 0; k < 4; ++k) QCOMPARE(saved[static_cast<std::size_t>(k)], fx.Store(k));
            } else {
                QCOMPARE(saved, twoLines);
            }
        }
        CheckGoodImageOpens(fx);
    }

    // --- saves that cannot be written -------------------------------------------------------
    void failedSave_data() {
        QTest::addColumn<QString>("where");  // "read-only" or "full" file system
        QTest::addColumn<bool>("saveAs");
        QTest::addColumn<bool>("existing");  // the target file exists
        QTest::newRow("Save onto a read-only file") << "read-only" << false << true;
        QTest::newRow("Save As onto a read-only file") << "read-only" << true << true;
        QTest::newRow("Save As into a read-only folder") << "read-only" << true << false;
        QTest::newRow("Save onto a full file system") << "full" << false << true;
        QTest::newRow("Save As into a full file system") << "full" << true << false;
    }

    void failedSave() {
        QFETCH(QString, where);
        QFETCH(bool, saveAs);
        QFETCH(bool, existing);
        if (const char* why = qbtest::MountUnavailable()) QSKIP(why);

        FormFixture fx;
        const QString folder = fx.dir.Path("mnt");
        qbtest::TmpfsMount mount(folder, "size=256k");
        if (!mount.Mounted()) QSKIP("mounting is not allowed here");
        // An image with a long line behind the fourth, so that a full disk cannot take it.
        qb::Lines lines = Good();
        lines.insert(lines.begin() + 4, std::string(40000, 'k'));
        const QString onMount = fx.dir.WriteLines("mnt/image.eep", lines);
        const QString target = existing ? onMount : fx.dir.Path("mnt/new.eep");
        const QString opened = saveAs ? fx.WriteImage(lines) : onMount;
        fx.Open(opened);
        QCOMPARE(fx.prompts.TakeMessageTexts(), QStringList{});
        if (where == "read-only") {
            QVERIFY(mount.RemountReadOnly());
        } else {
            // Fill the file system up to one page.
            const long long free = mount.FreeBytes();
            QVERIFY(free > 8192);
            fx.dir.Write("mnt/filler", std::string(static_cast<std::size_t>(free - 4096), 'f'));
        }
        const std::string before = ReadBytes(onMount);
        const QStringList entriesBefore = QDir(folder).entryList(QDir::Files);
        const qb::Lines list = fx.F().Image.ListBox2();

        if (saveAs)
            fx.SaveAs(target);
        else
            fx.Save();
        QStringList expected;
        if (existing) expected << kOverwrite;
        expected << "Datei " + target + " kann nicht erstellt werden.";
        QCOMPARE(fx.prompts.TakeMessageTexts(), expected);
        // Nothing on disk changed, and the editor still holds everything.
        QCOMPARE(ReadBytes(onMount), before);
        QCOMPARE(QDir(folder).entryList(QDir::Files), entriesBefore);
        QCOMPARE(fx.F().Image.ListBox2(), list);
        QVERIFY(!Locked(fx.F()));
        // A Save As that could not write leaves the file being edited current.
        QCOMPARE(fx.F().CurrentFileName, opened);

        // The program goes on: the same image saved elsewhere is complete.
        const QString elsewhere = fx.dir.Path("File/elsewhere.eep");
        fx.prompts.saveAnswers.push_back(elsewhere);
        fx.Command(&TF_Tavrin::HEXDateispeichernunter1Click);
        QCOMPARE(fx.prompts.TakeMessageTexts(), QStringList{});
        QCOMPARE(qb::SplitImageText(ReadBytes(elsewhere)), list);
        QVERIFY(Locked(fx.F()));
        CheckGoodImageOpens(fx);
    }
};

QTEST_MAIN(BadInputTest)
#include "test_bad_input.moc"
