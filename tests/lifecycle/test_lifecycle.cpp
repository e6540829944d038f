// The editor's life cycle through the real main window with scripted dialogs: start-up, lock,
// the file commands and their failures.
#include <QAction>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>

#include "image/HexText.h"
#include "image/ImageFile.h"
#include "records/ChoiceList.h"
#include "support/FileOwner.h"
#include "support/FormFixture.h"
#include "support/Mount.h"
#include "support/Unreadable.h"
#include "ui/Page1General.h"

using qbtest::FormFixture;
using qbtest::CrLf;
using qbtest::ReadBytes;

namespace {

// Hidden tabs stay part of count() and keep their index, so each one is tested with
// isTabVisible(). The titles come back in page order, which lets callers compare the list
// directly.
QStringList VisibleTabs(TF_Tavrin& f) {
    QStringList tabs;
    for (int i = 0; i < f.PageControl1->count(); ++i)
        if (f.PageControl1->isTabVisible(i)) tabs << f.PageControl1->tabText(i);
    return tabs;
}

// Requires three things at once: both save actions disabled, and "Page 1" as the sole visible tab.
// `!Locked(f)` therefore says just that one of the three does not hold; it does not prove that
// everything is unlocked.
bool Locked(TF_Tavrin& f) {
    return !f.HEXDateispeichern1->isEnabled() && !f.HEXDateispeichernunter1->isEnabled() &&
           VisibleTabs(f) == QStringList{"Page 1"};
}

// Compared character for character with what the editor asks before Save or Save As replaces an
// existing file.
const QString kOverwrite =
    QStringLiteral("Datei bereits vorhanden. Wenn Sie jetzt auf OK klicken wird die Datei überschrieben.");

// Everything of the editor that a cancelled command or a failed open must leave as it was.
struct EditorState {
    QString currentFileName;
    qb::Lines listBox2;
    qb::Lines behindFourth;
    // Store and labels are kept apart because they can differ: a rejected candidate line shows in
    // the label while the store keeps the last accepted line.
    std::array<std::string, 4> store;
    std::array<std::string, 4> labels;
    QStringList choiceList;
    QStringList tabs;
    // True when both save actions are enabled. A state with one of them disabled reads the same as
    // one with both disabled.
    bool saveEnabled = false;
    QStringList statusBar;

    // Taken once before and once after an interruption, and the two results are compared. A field
    // added to the struct must also be filled here, or both snapshots hold its default and a
    // change goes unnoticed.
    static EditorState Of(TF_Tavrin& f) {
        EditorState s;
        s.currentFileName = f.CurrentFileName;
        s.listBox2 = f.Image.ListBox2();
        s.behindFourth = f.Image.LinesBehindFourth();
        for (int k = 0; k < 4; ++k) {
            s.store[static_cast<std::size_t>(k)] = f.Image.StoreLine(k);
            s.labels[static_cast<std::size_t>(k)] = f.RecordLabel(k);
        }
        s.choiceList = qb::choice::Entries(f.ListBox1);
        s.tabs = VisibleTabs(f);
        s.saveEnabled = f.HEXDateispeichern1->isEnabled() && f.HEXDateispeichernunter1->isEnabled();
        // Records the texts of the labels, not whether they are shown.
        for (QLabel* l : {f.Label2, f.Label8, f.Label6}) s.statusBar << l->text();
        return s;
    }
    // The defaulted comparison covers every member, so a new field takes part without a change
    // here.
    bool operator==(const EditorState&) const = default;
};

}  // namespace

// Qt Test runs each private slot as a test of its own, except those ending in _data, which supply
// rows to the slot of the same name. Each test builds its own FormFixture, so no state passes
// between tests. Answers to dialogs are queued in fx.prompts before the command that asks for
// them, and messages are read there afterwards; TakeMessageTexts() also empties the list, so a
// later check sees just the messages that came since.
class LifecycleTest : public QObject {
    Q_OBJECT

private slots:
    void startsLockedWithOnlyPageOneAndTheAboutBoxShown() {
        FormFixture fx;
        TF_Tavrin& f = fx.F();
        // Counted right after construction: the about box came up during start-up, without a
        // command.
        QCOMPARE(fx.prompts.modalShows, 1);
        QCOMPARE(VisibleTabs(f), QStringList{"Page 1"});
        QVERIFY(Locked(f));
        QVERIFY(f.HEXDateiffnen1->isEnabled());
        // isHidden() reports the widget's own state, whereas isVisible() is also false while a
        // parent is off screen. The checks thus do not depend on the main window being shown.
        QVERIFY(!f.Page1->GroupBox2->isHidden());
        QVERIFY(f.AuswahlPanel->isHidden());
        QCOMPARE(f.AuswahlPanel->x(), 147);
        // The two trailing spaces are part of the title.
        QCOMPARE(f.windowTitle(), QString("Quillbrook 4  "));
        QCOMPARE(f.centralWidget()->size(), QSize(403, 657));
        QVERIFY(!(f.windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(!(f.windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(f.windowFlags() & Qt::WindowSystemMenuHint));
        for (QLabel* l : {f.Label2, f.Label8, f.Label6, f.Label42}) QVERIFY(l->isHidden());
        for (QLabel* l : f.AnzeigeLabel) QCOMPARE(l->text(), QString("..."));
        // The empty entry stands for an action without text, as a menu separator has. The
        // comparison fixes the order as well as the wording.
        const QStringList menu{"Datei öffnen", "Datei speichern", "Datei speichern unter ...", "", "Beenden"};
        QStringList shown;
        for (QAction* a : f.Datei1->actions()) shown << a->text();
        QCOMPARE(shown, menu);
    }

    void everyLockedControlExistsAndIsDisabled() {
        FormFixture fx;
        // These are object names looked up at run time, so renaming a widget breaks this test
        // without a compile error.
        const QStringList names{"RadioButton1", "RadioButton2", "RadioButton52", "RadioButton53", "RadioButton54",
                                "RadioButton55", "RadioButton9", "RadioButton10", "RadioButton8", "RadioButton3",
                                "RadioButton7", "RadioButton13", "RadioButton14", "RadioButton11", "RadioButton12",
                                "RadioButton5", "RadioButton6", "RadioButton27", "RadioButton28", "RadioButton29",
                                "RadioButton30", "Edit1", "Edit2", "Edit3", "Edit4", "Edit5", "Edit6", "Edit7",
                                "SpeedButton1", "SpeedButton2", "SpeedButton3", "SpeedButton4", "SpeedButton5",
                                "SpeedButton6", "SpeedButton7", "SpeedButton8", "SpeedButton10", "SpeedButton11",
                                "SpeedButton12", "SpeedButton13", "SpeedButton14", "SpeedButton15", "RadioButton56",
                                "RadioButton57"};
        for (const QString& name : names) {
            auto* w = fx.F().findChild<QWidget*>(name);
            // Must come before the next check: on failure it leaves the test, so a null pointer is
            // not dereferenced, and the message names the widget.
            QVERIFY2(w, qPrintable(name));
            // isEnabled() is also false when an ancestor is disabled. The reverse check after the
            // open thus proves that the parents are enabled too.
            QVERIFY2(!w->isEnabled(), qPrintable(name));
        }
        fx.Open(fx.WriteImage(FormFixture::ImageLines()));
        for (const QString& name : names) {
            // No null check is needed, since the first loop has found each of these names.
            auto* w = fx.F().findChild<QWidget*>(name);
            // The "-" buttons of slots that show "Deaktiviert" are disabled by the encoding.
            if (name.startsWith("SpeedButton") && QStringList{"SpeedButton2", "SpeedButton10", "SpeedButton11",
                                                               "SpeedButton12", "SpeedButton13", "SpeedButton14",
                                                               "SpeedButton15"}.contains(name))
                continue;
            QVERIFY2(w->isEnabled(), qPrintable(name));
        }
    }

    void openUnlocksAndNamesTheFileOnPagesOneToThree() {
        FormFixture fx;
        const QString path = fx.WriteImage(FormFixture::ImageLines());
        fx.Open(path);
        TF_Tavrin& f = fx.F();
        // Checked first, because an open that failed would report itself through a message.
        QVERIFY(fx.prompts.messages.empty());
        QCOMPARE(f.CurrentFileName, path);
        QVERIFY(f.HEXDateispeichern1->isEnabled() && f.HEXDateispeichernunter1->isEnabled());
        for (QLabel* l : {f.Label2, f.Label8, f.Label6}) {
            QVERIFY(!l->isHidden());
            QCOMPARE(l->text(), path);
        }
        // The file name appears on three pages; this fourth label stays hidden unless the marker
        // file is present.
        QVERIFY(f.Label42->isHidden());
        const auto lines = FormFixture::ImageLines();
        for (int k = 0; k < 4; ++k) QCOMPARE(fx.Store(k), lines[static_cast<std::size_t>(k)]);
        // The list holds the whole image, including what follows the four records checked above.
        QCOMPARE(f.Image.ListBox2(), lines);
        // The fixture records what the command asked of the file dialog; back() is the latest
        // request. The expected folder ends in a separator and uses the system's own kind.
        const FileDialogRequest& request = fx.prompts.openRequests.back();
        QCOMPARE(request.initialFolder, QDir::toNativeSeparators(fx.dir.Root() + "/File/"));
        QCOMPARE(request.fileName, QString("*.*"));
        QCOMPARE(request.filterPattern, QString("*.eep"));
        QCOMPARE(request.defaultSuffix, QString("eep"));
    }

    void markerFileShowsRecordLinesInsteadOfTheFileName() {
        // The marker is requested when the fixture is built, and its effect is checked before any
        // file is opened.
        FormFixture fx(/*withMarker=*/true);
        TF_Tavrin& f = fx.F();
        for (QLabel* l : {f.Label2, f.Label8, f.Label6, f.Label42}) {
            QVERIFY(!l->isHidden());
            QCOMPARE(l->text(), QString("HEX-Code:"));
        }
        for (QLabel* l : f.AnzeigeLabel) QVERIFY(!l->isHidden());
        fx.Open(fx.WriteImage(FormFixture::ImageLines()));
        const auto lines = FormFixture::ImageLines();
        for (int k = 0; k < 4; ++k) QCOMPARE(f.RecordLabel(k), lines[static_cast<std::size_t>(k)]);
        // The open must leave the captions alone: no path may replace them while the record lines
        // are shown.
        for (QLabel* l : {f.Label2, f.Label8, f.Label6, f.Label42}) QCOMPARE(l->text(), QString("HEX-Code:"));
    }

    // A command that is cancelled, or an open that fails before its records are decoded, leaves
    // the editor exactly as it was: the edits before it and after it reach the file.
    void interruptedCommandLosesNothing_data() {
        // A value that is not one of the named commands is used as a path below the fixture's
        // folder, so "File/none.eep" is both the case and the name to open.
        QTest::addColumn<QString>("interruption");
        QTest::addColumn<QStringList>("messages");  // %1: the name given to the open
        QTest::newRow("open cancelled") << "cancel open" << QStringList{};
        QTest::newRow("Save As cancelled") << "cancel save as" << QStringList{};
        QTest::newRow("overwrite question cancelled") << "cancel overwrite" << QStringList{kOverwrite};
        QTest::newRow("open of a missing name") << "File/none.eep" << QStringList{"Datei nicht mehr vorhanden"};
        QTest::newRow("open of a folder") << "File" << QStringList{"Datei nicht mehr vorhanden"};
        // The four records have indexes 0 to 3. Three lines fill 0 to 2, so index 3 is the first
        // one out of range and the number in the message.
        QTest::newRow("open of a three-line file")
            << "File/three.eep" << QStringList{"Listenindex überschreitet das Maximum (3)"};
        // %1 stays open here because the folder, and with it the full name, exists only once the
        // test has built its fixture.
        QTest::newRow("open of an unreadable file") << "unreadable" << QStringList{"Datei %1 kann nicht geöffnet werden."};
    }

    void interruptedCommandLosesNothing() {
        QFETCH(QString, interruption);
        QFETCH(QStringList, messages);
        FormFixture fx;
        TF_Tavrin& f = fx.F();
        auto lines = FormFixture::ImageLines();
        // An extra line that is no record shows whether lines behind the records survive the
        // interruption and the save.
        lines.push_back("a line behind the end-of-file record");
        const QString path = fx.WriteImage(lines);
        auto three = FormFixture::ImageLines();
        three.resize(3);
        const QString threePath = fx.WriteImage(three, "three.eep");
        const QString other = fx.WriteImage(FormFixture::ImageLines(), "other.eep");
        // Kept as raw bytes, to prove later that the refused overwrite did not touch this file.
        const std::string otherBytes = ReadBytes(other);
        fx.Open(path);

        // The first edit comes before the snapshot, so there is unsaved work that the interruption
        // could lose.
        fx.Find<QRadioButton>("RadioButton11")->click();  // "Oeltemperatur runden" ON
        const EditorState before = EditorState::Of(f);
        if (interruption == "cancel open") {
            // An empty optional is the dialog's Cancel; a path would be its OK.
            fx.prompts.openAnswers.push_back(std::nullopt);
            fx.Command(&TF_Tavrin::HEXDateiffnen1Click);
        } else if (interruption == "cancel save as") {
            fx.prompts.saveAnswers.push_back(std::nullopt);
            fx.Command(&TF_Tavrin::HEXDateispeichernunter1Click);
        } else if (interruption == "cancel overwrite") {
            // Two answers are needed: the dialog returns an existing file, then the question about
            // overwriting it gets Cancel.
            fx.prompts.saveAnswers.push_back(other);
            fx.prompts.messageAnswers.push_back(false);
            fx.Command(&TF_Tavrin::HEXDateispeichernunter1Click);
        } else if (interruption == "unreadable") {
            const qbtest::UnreadableFile unreadable(fx.WriteImage(FormFixture::ImageLines(), "locked.eep"));
            fx.Open(unreadable.Path());
            // Replaces the row's template by the final text for this run's path.
            messages = QStringList{messages.front().arg(unreadable.Path())};
        } else {
            fx.Open(fx.dir.Path(interruption));
        }
        // Taking the messages empties the list, so the check after the save sees that save's
        // question alone.
        QCOMPARE(fx.prompts.TakeMessageTexts(), messages);
        QVERIFY(EditorState::Of(f) == before);

        // The second edit comes after the interruption and shows that the editor still works on
        // the same image.
        fx.Find<QRadioButton>("RadioButton5")->click();  // "Ladedruck runden" ON
        fx.Save();
        QCOMPARE(fx.prompts.TakeMessageTexts(), QStringList{kOverwrite});
        // Both edits are in the file and in the record store, as the window shows them.
        QVERIFY(fx.Find<QRadioButton>("RadioButton11")->isChecked() && fx.Find<QRadioButton>("RadioButton5")->isChecked());
        std::string digits = qbtest::kRecord0Digits;
        // Each switch is two digits. Positions 16 and 17 belong to RadioButton11 and 18 and 19 to
        // RadioButton5, so "0101" turns both on in record 0.
        digits.replace(16, 4, "0101");
        lines[0] = qbtest::RecordLine("0000", digits);
        // Compares the whole file: both edits, the unchanged records, the extra line and the CR LF
        // line ends.
        QCOMPARE(ReadBytes(path), CrLf(lines));
        QCOMPARE(fx.Store(0), lines[0]);
        QVERIFY(Locked(f));
        // The files the interruption named are untouched.
        QCOMPARE(ReadBytes(threePath), CrLf(three));
        QCOMPARE(ReadBytes(other), otherBytes);
    }

    // A cancelled open keeps the choice list as the slots left it: no value is offered that a
    // slot already shows.
    void cancelledOpenKeepsTheChoiceList() {
        FormFixture fx;
        std::string digits = qbtest::kRecord0Digits;
        // One digit per slot: slot 1 is at position 6 and slot 7 at position 12, so the seven
        // digits fill positions 6 to 12.
        digits.replace(6, 7, "1234567");  // slots 1 to 7 show all seven values
        fx.Open(fx.WriteImage(FormFixture::ImageLines(digits)));
        // The values 1 to 7 are all taken, which leaves "Deaktiviert" as the one entry still
        // offered.
        QCOMPARE(qb::choice::Entries(fx.F().ListBox1), QStringList{"Deaktiviert"});
        fx.prompts.openAnswers.push_back(std::nullopt);
        fx.Command(&TF_Tavrin::HEXDateiffnen1Click);
        QCOMPARE(qb::choice::Entries(fx.F().ListBox1), QStringList{"Deaktiviert"});
        // A cancelled open while locked leaves it locked.
        FormFixture fresh;
        fresh.prompts.openAnswers.push_back(std::nullopt);
        fresh.Command(&TF_Tavrin::HEXDateiffnen1Click);
        QVERIFY(Locked(fresh.F()));
        QVERIFY(fresh.F().CurrentFileName.isEmpty());
    }

    // The file is deleted on disk while it is edited: the edit is kept, Save says that the file
    // is gone and writes nothing, Save As writes what the window shows.
    void fileDeletedWhileEditedIsSavedAsWhatTheWindowShows() {
        FormFixture fx;
        auto lines = FormFixture::ImageLines();
        const QString path = fx.WriteImage(lines);
        fx.Open(path);
        // Removed after the open, so the following edit and save meet a name that no longer
        // exists.
        QVERIFY(QFile::remove(path));
        fx.Find<QRadioButton>("RadioButton11")->click();
        std::string digits = qbtest::kRecord0Digits;
        // Turns on the switch at positions 16 and 17, as the click above does; the store must take
        // the edit although the file is gone.
        digits.replace(16, 2, "01");
        lines[0] = qbtest::RecordLine("0000", digits);
        QCOMPARE(fx.Store(0), lines[0]);
        fx.Save();
        // Copied, not referenced, because TakeMessageTexts() on the next line empties the list it
        // comes from.
        const MessageRequest gone = fx.prompts.messages.back();
        QCOMPARE(fx.prompts.TakeMessageTexts(), QStringList{"Datei nicht mehr vorhanden"});
        QCOMPARE(gone.icon, MsgIcon::Warning);
        QCOMPARE(gone.buttons, MsgButtons::Ok);
        QVERIFY(!QFile::exists(path));
        // The failed save must leave the editor unlocked, or Save As could not rescue the edit.
        QVERIFY(!Locked(fx.F()));
        const QString copy = fx.dir.Path("File/copy.eep");
        fx.prompts.saveAnswers.push_back(copy);
        fx.Command(&TF_Tavrin::HEXDateispeichernunter1Click);
        // The target does not exist yet, so no overwrite question is expected.
        QCOMPARE(fx.prompts.TakeMessageTexts(), QStringList{});
        QCOMPARE(ReadBytes(copy), CrLf(lines));
        QCOMPARE(fx.F().CurrentFileName, copy);
        QVERIFY(Locked(fx.F()));
    }

    void saveAsksThenWritesAndLocksAgain() {
        FormFixture fx;
        auto lines = FormFixture::ImageLines();
        lines.push_back("a further line");
        // Written with bare LF on purpose. A save writes CR LF, so the line ends alone tell
        // whether the file was rewritten, even without an edit.
        const QString path = fx.dir.Write("File/lf.eep", [&] {
            std::string bytes;
            for (const auto& l : lines) bytes += l + "\n";
            return bytes;
        }());
        fx.Open(path);
        TF_Tavrin& f = fx.F();
        f.SetTabShown(f.TabSheet2, true);
        // Moves away from the first page, so that index 0 after the save proves the editor went
        // back to it.
        f.PageControl1->setCurrentWidget(f.TabSheet2);
        // Cancel at the question writes nothing.
        fx.prompts.messageAnswers.push_back(false);
        fx.Command(&TF_Tavrin::HEXDateispeichern1Click);
        // Icon and buttons are read before TakeMessageTexts() removes the message.
        QCOMPARE(fx.prompts.messages.back().icon, MsgIcon::Question);
        QCOMPARE(fx.prompts.messages.back().buttons, MsgButtons::OkCancel);
        QCOMPARE(fx.prompts.TakeMessageTexts(),
                 QStringList{"Datei bereits vorhanden. Wenn Sie jetzt auf OK klicken wird die Datei überschrieben."});
        // Still no CR LF, hence the cancelled save did not write the file.
        QVERIFY(ReadBytes(path).find("\r\n") == std::string::npos);
        QVERIFY(!Locked(f));
        fx.Save();
        QCOMPARE(ReadBytes(path), CrLf(lines));
        QVERIFY(Locked(f));
        QCOMPARE(f.PageControl1->currentIndex(), 0);
        // A successful save empties the line list, while the store and the labels keep their
        // contents.
        QVERIFY(f.Image.ListBox2().empty());
        // The pages, labels and store keep what they showed.
        QCOMPARE(f.Label2->text(), path);
        QCOMPARE(fx.Store(0), lines[0]);
    }

    void saveAsToANewNameAndOverAnExistingOne() {
        FormFixture fx;
        auto lines = FormFixture::ImageLines();
        lines.push_back("behind the fourth");
        const QString path = fx.WriteImage(lines);
        fx.Open(path);
        const QString copy = fx.dir.Path("File/copy.eep");
        fx.prompts.saveAnswers.push_back(copy);
        fx.Command(&TF_Tavrin::HEXDateispeichernunter1Click);
        QVERIFY(fx.prompts.messages.empty());  // a new name: no question
        QCOMPARE(ReadBytes(copy), CrLf(lines));
        // Save As moves the editor to the new name; the file it was opened from is no longer the
        // current one.
        QCOMPARE(fx.F().CurrentFileName, copy);
        QVERIFY(Locked(fx.F()));
        const FileDialogRequest& request = fx.prompts.saveRequests.back();
        QCOMPARE(request.initialFolder, QDir::toNativeSeparators(fx.dir.Root() + "/File/"));
        QCOMPARE(request.filterPattern, QString("*.eep"));
        QCOMPARE(request.defaultSuffix, QString("eep"));

        // Over an existing file: the question, then the file is replaced.
        fx.Open(path);
        // An edit is needed here: without it the new copy would equal the old one and the
        // overwrite could not be seen.
        fx.Find<QRadioButton>("RadioButton1")->click();  // "CAN Dongle" ON
        fx.SaveAs(copy);
        QCOMPARE(fx.prompts.TakeMessageTexts(), QStringList{kOverwrite});
        QCOMPARE(qb::SplitImageText(ReadBytes(copy))[0], fx.Store(0));
        QVERIFY(ReadBytes(copy) != CrLf(lines));
        // The edit went to the copy alone; the file that was opened keeps its bytes.
        QCOMPARE(ReadBytes(path), CrLf(lines));
        QCOMPARE(fx.F().CurrentFileName, copy);
        QVERIFY(Locked(fx.F()));
    }

    void saveAsNeverWritesARejectedLineAndKeepsLaterLines() {
        FormFixture fx;
        auto lines = FormFixture::ImageLines();
        lines.push_back("kept line");
        const QString path = fx.WriteImage(lines);
        fx.Open(path);
        // A rebuild whose candidate line is too long leaves it in the label, not in the store.
        fx.F().RebuildRecord(2, std::string(33, '1'), qb::kTailStartRecords123);
        // A full record line has 43 characters with 32 data digits. One digit more gives 44, which
        // is too long for the store but still shown in the label.
        QCOMPARE(fx.F().RecordLabel(2).size(), std::size_t(44));
        QCOMPARE(fx.Store(2), lines[2]);
        const QString other = fx.dir.Path("File/other.eep");
        fx.prompts.saveAnswers.push_back(other);
        fx.Command(&TF_Tavrin::HEXDateispeichernunter1Click);
        // Equal to the opened image, so the rejected text in the label did not reach the file and
        // the extra line did.
        QCOMPARE(ReadBytes(other), CrLf(lines));
    }

    void failedWritesLeaveTheFileByteIdentical() {
        // A reason text means that mounts cannot be used here, and the test is skipped with it;
        // null lets it go on.
        if (const char* why = qbtest::MountUnavailable()) QSKIP(why);
        FormFixture fx;
        const QString folder = fx.dir.Path("mnt");
        {
            // A read-only folder holding the image.
            qbtest::TmpfsMount mount(folder, "size=64k");
            if (!mount.Mounted()) QSKIP("mounting is not allowed here");
            const QString path = fx.dir.WriteLines("mnt/ro.eep", FormFixture::ImageLines());
            fx.Open(path);
            // Remounted only now, because the image first has to be written into the folder.
            QVERIFY(mount.RemountReadOnly());
            const std::string before = ReadBytes(path);
            fx.Save();
            // The order matters: the user agrees to overwrite first, and the write fails after
            // that.
            QCOMPARE(fx.prompts.TakeMessageTexts(),
                     (QStringList{"Datei bereits vorhanden. Wenn Sie jetzt auf OK klicken wird die Datei überschrieben.",
                                  "Datei " + path + " kann nicht erstellt werden."}));
            QCOMPARE(ReadBytes(path), before);
            // The lines are still held and the editor is unlocked, so the user can save again
            // elsewhere.
            QVERIFY(!fx.F().Image.ListBox2().empty());
            QVERIFY(!Locked(fx.F()));
        }
        {
            // A full file system: the image grew (a long line behind the fourth) and cannot be
            // written whole; the old file stays as it was.
            qbtest::TmpfsMount mount(folder, "size=16k");
            if (!mount.Mounted()) QSKIP("mounting is not allowed here");
            const QString path = fx.dir.WriteLines("mnt/full.eep", FormFixture::ImageLines());
            fx.Open(path);
            const std::string before = ReadBytes(path);
            // The file on disk grows behind the fourth line; the next rebuild reads it.
            auto grown = FormFixture::ImageLines();
            // 9000 characters make a second copy of the image too large for what the filler below
            // leaves free.
            grown.push_back(std::string(9000, 'x'));
            fx.dir.WriteLines("mnt/full.eep", grown);
            const std::string grownBytes = ReadBytes(path);
            fx.F().RebuildRecord(1, std::string(32, '0'), qb::kTailStartRecords123);
            // Sized to leave a nominal 2048 bytes beside the grown image: with an image of 9200
            // bytes, the filler is 16384 - 9200 - 2048 = 5136. The subtraction is unsigned, so the
            // image must stay below 14336 bytes or the length wraps round.
            fx.dir.Write("mnt/filler", std::string(16 * 1024 - grownBytes.size() - 2048, 'f'));
            fx.Save();
            // Taken once into a variable, because a second call would return an empty list.
            const QStringList texts = fx.prompts.TakeMessageTexts();
            QCOMPARE(texts.size(), 2);
            QCOMPARE(texts.back(), "Datei " + path + " kann nicht erstellt werden.");
            // The grown content is intact: the failed write neither cut the old file short nor
            // replaced it in part.
            QCOMPARE(ReadBytes(path), grownBytes);
            QVERIFY(!Locked(fx.F()));
            Q_UNUSED(before);
        }
    }

    // The saved file keeps the mode, owner and group of the file it replaces.
    void saveKeepsModeOwnerAndGroup() {
#ifdef Q_OS_WIN
        QSKIP("Windows files have no mode bits and owners of this kind");
#else
        FormFixture fx;
        const QString path = fx.WriteImage(FormFixture::ImageLines());
        // Owner and mode are changed before they are recorded, so the save has something other
        // than a new file's defaults to keep.
        qbtest::GiveAway(path);
        const auto before = qbtest::OwnerAndMode(path);
        fx.Open(path);
        QTest::mouseClick(fx.Find<QRadioButton>("RadioButton1"), Qt::LeftButton);
        fx.Save();
        QCOMPARE(fx.prompts.TakeMessageTexts().size(), 1);  // the overwrite question, no error
        // In a HEX record line, nine characters come before the data: the colon, two for the
        // length, four for the address and two for the type. Offset 9 is thus the first data byte,
        // here the switch just clicked. It also proves that the file really was rewritten, without
        // which the next check would show nothing.
        QCOMPARE(qbtest::ReadBytes(path).substr(9, 2), std::string("01"));  // the change is written
        QCOMPARE(qbtest::OwnerAndMode(path), before);
#endif
    }

    void exitAsksAndEndsOnlyOnOk() {
        FormFixture fx;
        fx.prompts.messageAnswers.push_back(false);
        fx.Command(&TF_Tavrin::Progammschlieen1Click);
        QCOMPARE(fx.prompts.messages.back().text, QString("Wollen Sie wirklich das Programm beenden ?"));
        QCOMPARE(fx.prompts.messages.back().icon, MsgIcon::Question);
        // Cancel must have no effect at all: the form is not closing and no quit was requested.
        QVERIFY(!fx.F().IsClosing());
        QCOMPARE(fx.quits, 0);
        fx.prompts.messageAnswers.push_back(true);
        fx.Command(&TF_Tavrin::Progammschlieen1Click);
        QVERIFY(fx.F().IsClosing());
        QCOMPARE(fx.quits, 1);
    }

    void infoShowsTheAboutBoxAndEscHidesTheSelectionPanel() {
        FormFixture fx;
        fx.Command(&TF_Tavrin::Info1Click);
        // One show comes from start-up and the second from this command.
        QCOMPARE(fx.prompts.modalShows, 2);
        TF_Tavrin& f = fx.F();
        f.show();
        f.AuswahlPanel->show();
        // A key other than Esc goes first, to show that the panel does not close on just any key
        // press.
        QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
        QApplication::sendEvent(&f, &other);
        QVERIFY(!f.AuswahlPanel->isHidden());
        QTest::keyClick(&f, Qt::Key_Escape);
        QVERIFY(f.AuswahlPanel->isHidden());
        QTest::keyClick(&f, Qt::Key_Escape);  // hidden already: nothing changes
        QVERIFY(f.AuswahlPanel->isHidden());
    }

    void titleBarCloseIsRefused() {
        FormFixture fx;
        fx.F().show();
        // close() returns false when the window refuses the close event, and the window then stays
        // on screen.
        QVERIFY(!fx.F().close());
        QVERIFY(fx.F().isVisible());
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because a class with Q_OBJECT is defined in this source file, not in a header.
QTEST_MAIN(LifecycleTest)
#include "test_lifecycle.moc"
