// The ways into an image besides the open dialog: a file named on the command line and a file
// dropped onto the main window. Each must give exactly what the dialog gives.
#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QUrl>
#include <QtTest>

#include <cstdio>
#ifndef Q_OS_WIN
#include <dirent.h>
#endif

#include "image/FileName.h"
#include "image/ImageFile.h"
#include "records/ChoiceList.h"
#include "support/FormFixture.h"
#include "support/Unreadable.h"
#include "ui/Page1General.h"
#include "ui/Page2Greeting.h"

using qbtest::FormFixture;

namespace {

// Everything the editor holds and shows, for comparing two main windows.
QStringList Snapshot(FormFixture& fx) {
    TF_Tavrin& f = fx.F();
    QStringList s;
    s << "file " + QFileInfo(f.CurrentFileName).fileName();
    for (int k = 0; k < 4; ++k) s << "store " + QString::fromStdString(fx.Store(k)) << "label " + QString::fromStdString(f.RecordLabel(k));
    for (const auto& line : f.Image.ListBox2()) s << "list " + QString::fromStdString(line);
    for (int i = 0; i < f.PageControl1->count(); ++i)
        s << QString("tab %1 %2 %3").arg(i).arg(f.PageControl1->tabText(i)).arg(f.PageControl1->isTabVisible(i));
    for (QAbstractButton* b : f.findChildren<QAbstractButton*>())
        s << QString("%1 checked %2 enabled %3").arg(b->objectName()).arg(b->isChecked()).arg(b->isEnabled());
    for (QLineEdit* e : f.findChildren<QLineEdit*>()) s << e->objectName() + " " + e->text();
    for (QScrollBar* b : f.findChildren<QScrollBar*>())
        if (!b->objectName().isEmpty()) s << QString("%1 %2 hidden %3").arg(b->objectName()).arg(b->value()).arg(b->isHidden());
    s << "choices " + qb::choice::Entries(f.ListBox1).join('|');
    s << QString("save enabled %1").arg(f.HEXDateispeichern1->isEnabled());
    for (const MessageRequest& m : fx.prompts.messages) s << "message " + m.text;
    s << QString("closing %1 quits %2").arg(f.IsClosing()).arg(fx.quits);
    return s;
}

QString Put(FormFixture& fx, const QString& name, const std::string& bytes) { return fx.dir.Write("File/" + name, bytes); }

// Drags the mime data over the main window and drops it; true when the window took the drag.
bool DragAndDrop(TF_Tavrin& f, QMimeData& data, QWidget* over = nullptr) {
    QWidget* target = over ? over : f.centralWidget();
    const QPoint at(5, 5);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

}  // namespace

class OpenWaysTest : public QObject {
    Q_OBJECT

private slots:
    // The same image through the dialog, as a command-line argument (relative to the work folder)
    // and dropped: the editor ends in the same state, byte for byte.
    void everyWayGivesWhatTheDialogGives_data() {
        QTest::addColumn<std::string>("bytes");  // empty: no such file
        const auto image = [](const std::string& r0, const std::string& r1 = std::string(32, '0'),
                              const std::string& r2 = std::string(32, '0'),
                              const std::string& r3 = qbtest::kRecord3Digits) {
            return qbtest::CrLf(FormFixture::ImageLines(r0, r1, r2, r3));
        };
        QTest::newRow("plain image") << image(qbtest::kRecord0Digits);
        QTest::newRow("every page in use") << image("01" "14" "02" "1234" "5670" "01000100010100" "16" "0A",
                                                    "48414C4C4F000000" "2A2B2D2E3A3D30BC",
                                                    "0100010001000100" "0001000100010001", "01200000" + std::string(24, '0'));
        QTest::newRow("unknown codes") << image("02" "2A" "03" "F9A1" "2345" "10050000000000" "13" "0A");
        QTest::newRow("three lines") << qbtest::CrLf({FormFixture::ImageLines()[0], FormFixture::ImageLines()[1],
                                                      FormFixture::ImageLines()[2]});
        QTest::newRow("version marker 0B") << image("00" "01" "00" "0000" "0000" "00000000000000" "01" "0B");
        QTest::newRow("missing file") << std::string();
    }

    void everyWayGivesWhatTheDialogGives() {
        QFETCH(std::string, bytes);
        FormFixture byDialog;
        FormFixture byArgument;
        FormFixture byDrop;
        QString dialogPath = byDialog.dir.Path("File/x.eep");
        if (!bytes.empty()) {
            dialogPath = Put(byDialog, "x.eep", bytes);
            Put(byArgument, "x.eep", bytes);
            Put(byDrop, "x.eep", bytes);
        }
        byDialog.Open(dialogPath);
        byArgument.F().OpenFileArgument(QStringLiteral("File/x.eep"));
        QCOMPARE(Snapshot(byArgument), Snapshot(byDialog));
        if (bytes.empty()) return;  // a file that is not there cannot be dragged
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(byDrop.dir.Path("File/x.eep"))});
        QVERIFY(DragAndDrop(byDrop.F(), data));
        QCOMPARE(Snapshot(byDrop), Snapshot(byDialog));
    }

    // Names on the command line: relative to the work folder, absolute, with dots; a folder and
    // an unreadable file get the open command's messages (naming the file that the system
    // resolves the name to) and the editor stays locked.
    void fileArgumentNames() {
        FormFixture fx;
        const QString path = Put(fx, "y.eep", qbtest::CrLf(FormFixture::ImageLines()));
        for (const QString& name : {QString("File/y.eep"), QString("./File/../File/y.eep"), path}) {
            fx.F().OpenFileArgument(name);
            // As the open dialog gives it: absolute, with the system's separators.
            QCOMPARE(fx.F().CurrentFileName, QDir::toNativeSeparators(path));
            QVERIFY(fx.prompts.messages.empty());
        }
        FormFixture locked;
        const qbtest::UnreadableFile unreadable(Put(locked, "locked.eep", qbtest::CrLf(FormFixture::ImageLines())));
        locked.F().OpenFileArgument(QStringLiteral("File"));
        locked.F().OpenFileArgument(unreadable.Path());
        QCOMPARE(locked.prompts.TakeMessageTexts(),
                 (QStringList{"Datei nicht mehr vorhanden", "Datei " + QDir::toNativeSeparators(QFileInfo(unreadable.Path()).canonicalFilePath()) +
                                  " kann nicht geöffnet werden."}));
        QVERIFY(!locked.F().HEXDateispeichern1->isEnabled());
        QVERIFY(locked.F().CurrentFileName.isEmpty());
    }

#ifndef Q_OS_WIN
    // With File/link -> ../real/deep, "File/link/../x.eep" is real/x.eep to the system (which
    // follows the link before ".."), not File/x.eep: the command line and a drop open the file
    // that every other program opens for the name, and the window names that file.
    void aNameThroughALinkMeansTheFileTheSystemOpens() {
        FormFixture fx;
        QDir().mkpath(fx.dir.Path("real/deep"));
        const QString real = fx.dir.WriteLines("real/x.eep", FormFixture::ImageLines());
        // The decoy has another CAN dongle switch, so that opening it would show.
        const std::string decoy = qbtest::CrLf(FormFixture::ImageLines("01" + qbtest::kRecord0Digits.substr(2)));
        Put(fx, "x.eep", decoy);
        QVERIFY(QFile::link(fx.dir.Path("real/deep"), fx.dir.Path("File/link")));

        fx.F().OpenFileArgument(QStringLiteral("File/link/../x.eep"));
        QCOMPARE(fx.F().CurrentFileName, real);
        QVERIFY(fx.F().Page1->RadioButton2->isChecked());  // the real file's dongle is OFF

        FormFixture dropped;
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(fx.dir.Path("File/link/../x.eep"))});
        QVERIFY(DragAndDrop(dropped.F(), data));
        QCOMPARE(dropped.F().CurrentFileName, real);
    }
#endif

#ifndef Q_OS_WIN
    // A name that is no UTF-8 (Latin-1 "Größe.eep", as an older system wrote it) opens the file
    // of those bytes, a save writes that file and no other, and the window shows the bytes as
    // \xNN; Save As to such a name writes the file of that name.
    void aNameThatIsNoUtf8MeansItsFile() {
        FormFixture fx;
        const std::string folder = qb::FileNameBytes(fx.dir.Path("File")).toStdString();
        const std::string bytes = folder + "/Gr\xFC\xDF" "e.eep";
        const std::string image = qbtest::CrLf(FormFixture::ImageLines());
        std::FILE* f = std::fopen(bytes.c_str(), "wb");
        QVERIFY(f);
        std::fwrite(image.data(), 1, image.size(), f);
        std::fclose(f);

        fx.F().OpenFileArgument(qb::FileNameFromBytes("File/Gr\xFC\xDF" "e.eep"));
        QVERIFY(fx.prompts.messages.empty());
        QCOMPARE(qb::FileNameBytes(fx.F().CurrentFileName).toStdString(), bytes);
        QVERIFY(fx.F().Label2->toolTip().endsWith(QStringLiteral("/File/Gr\\xFC\\xDFe.eep")));
        QTest::mouseClick(fx.F().Page1->RadioButton1, Qt::LeftButton);  // CAN Dongle ON
        const std::string changed = qb::JoinImageLines(fx.F().Image.ListBox2());
        QVERIFY(changed != image);
        const QString overwrite = QStringLiteral("Datei bereits vorhanden. Wenn Sie jetzt auf OK klicken wird die "
                                                 "Datei überschrieben.");
        fx.Save();
        QCOMPARE(fx.prompts.TakeMessageTexts(), QStringList{overwrite});
        QCOMPARE(qb::ReadFileBytes(qb::FileNameFromBytes(bytes)).bytes, changed);
        // Nothing beside it (Qt cannot list such a name, so the folder is read by its bytes).
        int entries = 0;
        if (DIR* listing = ::opendir(folder.c_str())) {
            while (const dirent* entry = ::readdir(listing)) entries += entry->d_name[0] != '.';
            ::closedir(listing);
        }
        QCOMPARE(entries, 1);

        const QString other = qb::FileNameFromBytes(folder + "/\xC4nderung.eep");
        fx.F().OpenFileArgument(qb::FileNameFromBytes(bytes));
        fx.SaveAs(other);
        QCOMPARE(fx.prompts.TakeMessageTexts(), QStringList());  // a new file: no overwrite question
        QCOMPARE(qb::ReadFileBytes(other).bytes, changed);
        // Qt cannot name these files to remove them with the folder.
        std::remove(bytes.c_str());
        std::remove(qb::FileNameBytes(other).constData());
    }
#endif

    // The window takes a drag only of one local file, and not while a modal box is up; a file
    // dropped onto a greeting line opens as well, text dropped there stays the line's.
    void dropsThatAreRefused() {
        FormFixture fx;
        TF_Tavrin& f = fx.F();
        const QString a = Put(fx, "a.eep", qbtest::CrLf(FormFixture::ImageLines()));
        const QString b = Put(fx, "b.eep", qbtest::CrLf(FormFixture::ImageLines()));
        const QStringList before = Snapshot(fx);
        QMimeData two;
        two.setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)});
        QMimeData folder;
        folder.setUrls({QUrl::fromLocalFile(fx.dir.Path("File"))});
        QMimeData remote;
        remote.setUrls({QUrl(QStringLiteral("https://example.org/a.eep"))});
        QMimeData text;
        text.setText(a);
        for (QMimeData* data : {&two, &folder, &remote, &text}) QVERIFY(!DragAndDrop(f, *data));
        QCOMPARE(Snapshot(fx), before);

        QMimeData one;
        one.setUrls({QUrl::fromLocalFile(a)});
        QDialog modal(&f);
        modal.setModal(true);
        modal.show();
        QVERIFY(QApplication::activeModalWidget());
        QVERIFY(!DragAndDrop(f, one));
        modal.hide();
        QCOMPARE(Snapshot(fx), before);

        // Onto the greeting line (its page shown): the file opens; its line is unchanged.
        QVERIFY(DragAndDrop(f, one));
        f.SetTabShown(f.TabSheet2, true);
        f.PageControl1->setCurrentWidget(f.TabSheet2);
        const QString line = f.Page2->Edit29->text();
        QVERIFY(DragAndDrop(f, one, f.Page2->Edit29));
        QCOMPARE(f.Page2->Edit29->text(), line);
        QCOMPARE(f.CurrentFileName, QDir::toNativeSeparators(a));
        QVERIFY(fx.prompts.messages.empty());
    }
};

QTEST_MAIN(OpenWaysTest)
#include "test_open_ways.moc"
