// Page "Begrüssungsanzeige" through the real main window: decoding record 1 at open, typing,
// pasting, refused characters, clicks, Enter and the focus entering the page.
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

#include "image/HexText.h"
#include "records/Greeting.h"
#include "support/FormFixture.h"
#include "ui/Page2Greeting.h"

using qbtest::FormFixture;

namespace {

// Positions 10 to 41 of a record line.
std::string DataDigits(const std::string& line) { return line.size() >= 41 ? line.substr(9, 32) : std::string(); }

// Members are initialised in the order they are declared, so fx has to come first: page is bound
// to a control inside fx, and path is the result of fx writing the image.
struct PageFixture {
    FormFixture fx;
    TPage2Greeting& page;
    QString path;

    // The default of 32 zero digits stands for 16 bytes of 00, eight for each line, so both boxes
    // are empty. The image is opened right here, so a test begins with record 1 already decoded,
    // encoded again and the notes filled in.
    explicit PageFixture(const std::string& record1 = std::string(32, '0'))
        : page(*fx.F().Page2), path(fx.WriteImage(FormFixture::ImageLines(qbtest::kRecord0Digits, record1))) {
        fx.Open(path);
    }

    // The page in front, in an active window, so that keys and focus behave as for a user.
    void ShowPage() {
        // The order matters: the sheet is made shown before it becomes the current one, and the
        // window is visible before it is activated. Tests that read the focus or send keys call
        // this first, because a line in a hidden window does not become the application's focus
        // widget.
        TF_Tavrin& f = fx.F();
        f.SetTabShown(f.TabSheet2, true);
        f.PageControl1->setCurrentWidget(f.TabSheet2);
        f.show();
        f.activateWindow();
        // activateWindow only asks the window system, which may answer late or not at all. This
        // call sets the active window inside Qt at once, so focusWidget can be relied on in the
        // next statement.
        QApplication::setActiveWindow(&f);
    }

    // Reads the record as the form holds it in memory, not the file on disk. A line shorter than
    // 41 characters gives an empty string, so a broken record fails the comparison instead of
    // throwing from substr.
    std::string Record1Digits() const { return DataDigits(fx.Store(1)); }
};

// Types one character as a key with that text.
void Type(QWidget* edit, const QString& ch) {
    // Key_unknown carries no meaning of its own, so only the text can decide what happens. That
    // also lets a test send characters no key code exists for, or several characters in one key.
    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, ch, Qt::NoModifier);
}

// Text reaching a line in one of the ways other than typing, at the end of the line.
void Arrive(const QString& way, QLineEdit* edit, const QString& text) {
    // Setting the caret also drops a selection, so the text is added and replaces nothing: "llo"
    // arriving at "HA" gives "HALLO".
    edit->setCursorPosition(static_cast<int>(edit->text().size()));
    if (way == "input method") {
        // The text is committed without any preedit stage, and the event goes straight to the
        // line; the clipboard plays no part.
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(edit, &commit);
        return;
    }
    if (way == "drop") {
        QMimeData data;
        data.setText(text);
        // A line edit inserts dropped text at the character nearest to the drop point. Four pixels
        // from the right edge lies behind a short text such as "HA", so the drop lands at the end
        // like the other ways.
        const QPointF end(edit->width() - 4, edit->height() / 2);
        QDragEnterEvent enter(end.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &enter);
        QDropEvent drop(end, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &drop);
        return;
    }
    // The remaining ways all paste from the clipboard and differ only in what sets the paste off.
    // A name that matches none of them fills the clipboard and leaves the line alone.
    QApplication::clipboard()->setText(text);
    if (way == "Ctrl+V") {
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    } else if (way == "Shift+Insert") {
        QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
    } else if (way == "menu Paste") {
        // The line edit answers this event by popping up its standard menu without waiting for a
        // choice, so the menu can be fetched as the active popup straight afterwards.
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(4, 4), edit->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(edit, &menuEvent);
        QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // A failed check in this helper leaves only the helper. The calling test goes on to its
        // own comparisons, so one fault here can be followed by others there.
        QVERIFY(menu);
        // The caption is looked up in Qt's own translation, so the entry is found in any interface
        // language. Only its beginning is compared, because the shortcut may follow the caption in
        // the same string.
        const QString caption = QCoreApplication::translate("QLineEdit", "&Paste");
        QAction* paste = nullptr;
        for (QAction* a : menu->actions())
            if (a->text().startsWith(caption)) paste = a;
        QVERIFY(paste);
        // The popup is closed first so that the paste runs with no menu open. A widget that
        // deletes itself on closing does so through the event loop, so the action still exists
        // when it is triggered.
        menu->close();
        paste->trigger();
    }
}

}  // namespace

// QtTest runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name. Each test builds its own form, so texts and records do not carry over;
// the clipboard is shared by the whole process, and a test that pastes fills it first.
class TestPage2 : public QObject {
    Q_OBJECT

private slots:
    // No image is opened here. That is why the notes are expected to be empty, while opening an
    // empty record gives "keine Zeichen vorhanden ".
    void controlsAtStart() {
        FormFixture fx;
        TPage2Greeting& page = *fx.F().Page2;
        QCOMPARE(page.Panel36->parentWidget(), fx.F().TabSheet2);
        QCOMPARE(page.Panel36->geometry(), QRect(8, 8, 369, 193));
        QCOMPARE(page.Edit29->parentWidget(), page.Panel36);
        // The lines at their given places, at least 169 wide (wider where eight of the widest
        // characters need it in the font in use); the notes keep their distance to the lines.
        QCOMPARE(page.Edit29->pos(), QPoint(16, 52));
        QCOMPARE(page.Edit30->pos(), QPoint(16, 100));
        for (QLineEdit* edit : {page.Edit29, page.Edit30}) {
            QCOMPARE(edit->height(), 37);
            QVERIFY(edit->width() >= 169);
        }
        // The notes are checked relative to the lines because the width depends on the font. At
        // the least width of 169 the first note stands at 16 + 169 + 4 = 189 and the second at 16
        // + 169 + 5 = 190.
        QCOMPARE(page.Label7->pos(), QPoint(page.Edit29->x() + page.Edit29->width() + 4, 65));
        QCOMPARE(page.Label9->pos(), QPoint(page.Edit30->x() + page.Edit30->width() + 5, 112));
        for (QLineEdit* edit : {page.Edit29, page.Edit30}) {
            QCOMPARE(edit->maxLength(), 8);
            QCOMPARE(edit->font().pixelSize(), 24);
            QVERIFY(edit->font().bold());
            QCOMPARE(edit->font().family(), QStringLiteral("MS Sans Serif"));
            QCOMPARE(edit->palette().color(QPalette::Text), QColor(Qt::blue));
            QVERIFY(edit->text().isEmpty());
        }
        QVERIFY(page.Label7->text().isEmpty());
        QVERIFY(page.Label9->text().isEmpty());
        // Before anything is encoded these are empty strings, not sixteen zeros.
        QVERIFY(page.Zeile1Hex.empty() && page.Zeile2Hex.empty());
        QCOMPARE(page.Edit29->nextInFocusChain(), page.Edit30);
        QCOMPARE(fx.Find<QLineEdit>("Edit29"), page.Edit29);
        QCOMPARE(fx.Find<QLabel>("Label9"), page.Label9);
    }

    // Opening decodes record 1 and always encodes it again: capitals, cut at the first 00 byte,
    // filled up with 00; opening and saving at once writes that line.
    void openDecodesAndEncodesAgain_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("line1");
        QTest::addColumn<QString>("line2");
        QTest::addColumn<QString>("label7");
        QTest::addColumn<QString>("label9");
        QTest::addColumn<QString>("encoded");
        // The blank at the end belongs to the text; the comparisons are exact.
        const QString none = QStringLiteral("keine Zeichen vorhanden ");
        QTest::newRow("two empty lines") << QString(32, '0') << "" << "" << none << none << QString(32, '0');
        QTest::newRow("cut at 00, small a")
            << "4841004243444546" "6100000000000000" << "HA" << "A" << "noch 6 Zeichen" << "noch 7 Zeichen"
            << "4841000000000000" "4100000000000000";
        // The box stays empty, yet the line is encoded again: the bytes behind the 00 go.
        QTest::newRow("empty line with bytes behind 00")
            << "0041424344454647" "0042000000000000" << "" << "" << none << none << QString(32, '0');
        QTest::newRow("accented small letter and 188")
            << "E4BC000000000000" "FF9A9C9E20000000" << QStringLiteral("Ä¼") << QStringLiteral("ŸŠŒŽ ")
            << "noch 6 Zeichen" << "noch 3 Zeichen" << "C4BC000000000000" "9F8A8C8E20000000";
        // With all eight bytes used there is no 00 to end the text, so the length alone ends it.
        // The digits 31 to 33 have no capitals and stay as they are.
        QTest::newRow("eight characters") << "68616C6C6F313233" "4142434445464748" << "HALLO123" << "ABCDEFGH"
                                          << "alle Zeichen vergeben" << "alle Zeichen vergeben"
                                          << "48414C4C4F313233" "4142434445464748";
    }
    void openDecodesAndEncodesAgain() {
        QFETCH(QString, stored);
        QFETCH(QString, line1);
        QFETCH(QString, line2);
        QFETCH(QString, label7);
        QFETCH(QString, label9);
        QFETCH(QString, encoded);
        PageFixture p(stored.toStdString());
        QCOMPARE(p.page.Edit29->text(), line1);
        QCOMPARE(p.page.Edit30->text(), line2);
        QCOMPARE(p.page.Label7->text(), label7);
        QCOMPARE(p.page.Label9->text(), label9);
        QCOMPARE(QString::fromStdString(p.Record1Digits()), encoded);
        // The label has to show the record as encoded again, not as it was read; the whole line is
        // compared, not only its data digits.
        QCOMPARE(QString::fromStdString(p.fx.F().RecordLabel(1)), QString::fromStdString(p.fx.Store(1)));

        QVERIFY(p.fx.prompts.messages.empty());

        p.fx.Save();
        const std::string file = qbtest::ReadBytes(p.path);
        // The expected line is built by the same helper that wrote the image, so the parts around
        // the data digits are compared too.
        const auto lines = FormFixture::ImageLines(qbtest::kRecord0Digits, encoded.toStdString());
        const std::string expected = lines[1] + "\r\n";
        // The line break put in front makes sure that a complete line of the file matches, not the
        // tail of a longer one.
        QVERIFY(file.find("\r\n" + expected) != std::string::npos);
        // The end record has 11 characters, and CR LF makes 13. The size is tested first because
        // substr would throw if the subtraction wrapped round in a shorter file.
        QVERIFY(file.size() >= 13 && file.substr(file.size() - 13) == ":00000001FF\r\n");
    }

    void stoppedByDigitsThatAreNotHex() {
        FormFixture fx;
        auto lines = FormFixture::ImageLines();
        // Seven good bytes stand before G8, the eighth. The box is still expected to be empty, so
        // a line that fails part of the way is not shown in part.
        lines[1] = ":10001000" "41424344454647G8" + std::string(16, '0') + "00";
        fx.Open(fx.WriteImage(lines));
        TPage2Greeting& page = *fx.F().Page2;
        QCOMPARE(fx.prompts.TakeMessageTexts(),
                 QStringList{QStringLiteral("'$G8' ist kein gültiger Integerwert.")});
        QVERIFY(page.Edit29->text().isEmpty());
    }

    // Every byte reaches the box as a character and comes back as the same byte, in capitals.
    void everyByteSurvivesTheBox() {
        FormFixture fx;
        TPage2Greeting& page = *fx.F().Page2;
        // Counting starts at 1 because a 00 byte ends the text and could never appear in the box.
        for (unsigned b = 1; b < 256; ++b) {
            const std::string byte(1, static_cast<char>(b));
            // The box is emptied before each byte, so every round starts from the same state and
            // sets a text that differs from the one in the box.
            fx.F().Events().SetText(page.Edit29, QString());
            // Text set by the program is not held to the filter for typed characters: codes such
            // as 01 or 21 pass here, though a user's key with them is refused.
            fx.F().Events().SetText(page.Edit29, qb::greeting::TextOfBytes(byte));
            const std::string upper = qb::greeting::UpperBytes(byte);
            QCOMPARE(page.Edit29->text(), qb::greeting::TextOfBytes(upper));
            // One byte gives two digits and the fill 14, together the 16 of a line. For 61 the
            // capital is 41, so "41" and fourteen zeros are expected.
            QCOMPARE(QString::fromStdString(page.Zeile1Hex), QString::fromStdString(qb::TextToHex(upper) + std::string(14, '0')));
        }
    }

    void typingHallo() {
        PageFixture p;
        p.ShowPage();
        p.page.Edit29->setFocus();
        QTest::keyClicks(p.page.Edit29, QStringLiteral("hallo"));
        QCOMPARE(p.page.Edit29->text(), QStringLiteral("HALLO"));
        QCOMPARE(p.page.Label7->text(), QStringLiteral("noch 3 Zeichen"));
        QCOMPARE(p.page.Label9->text(), QStringLiteral("keine Zeichen vorhanden "));
        QCOMPARE(QString::fromStdString(p.Record1Digits()), QStringLiteral("48414C4C4F000000") + QString(16, '0'));
        // Turning the text into capitals must not move the caret, or the next key would land in
        // the wrong place.
        QCOMPARE(p.page.Edit29->cursorPosition(), 5);
        QVERIFY(p.fx.prompts.messages.empty());
    }

    void ninthCharacterNotTaken() {
        PageFixture p;
        p.ShowPage();
        p.page.Edit29->setFocus();
        QTest::keyClicks(p.page.Edit29, QStringLiteral("abcdefgh"));
        QCOMPARE(p.page.Edit29->text(), QStringLiteral("ABCDEFGH"));
        QCOMPARE(p.page.Label7->text(), QStringLiteral("alle Zeichen vergeben"));
        const std::string full = p.Record1Digits();
        // An x is an allowed character, so only the full line keeps it out. That happens silently,
        // as the check for no messages at the end shows.
        QTest::keyClick(p.page.Edit29, 'x');
        QApplication::clipboard()->setText(QStringLiteral("XYZXYZXYZ"));
        p.page.Edit29->paste();
        QCOMPARE(p.page.Edit29->text(), QStringLiteral("ABCDEFGH"));
        QCOMPARE(p.Record1Digits(), full);

        // A long paste into the empty line 2 takes eight characters, in capitals.
        QApplication::clipboard()->setText(QStringLiteral("willkommen"));
        p.page.Edit30->paste();
        QCOMPARE(p.page.Edit30->text(), QStringLiteral("WILLKOMM"));
        QCOMPARE(p.page.Label9->text(), QStringLiteral("alle Zeichen vergeben"));
        QCOMPARE(QString::fromStdString(p.Record1Digits()), QStringLiteral("4142434445464748" "57494C4C4B4F4D4D"));
        QVERIFY(p.fx.prompts.messages.empty());
    }

    void refusedCharacter_data() {
        QTest::addColumn<QString>("ch");
        QTest::newRow("!") << "!";
        QTest::newRow("_") << "_";
        // Only typing it is refused. The same letter stored in a record as E4 is decoded and shown
        // as its capital.
        QTest::newRow("small umlaut") << QStringLiteral("ä");
        // This character does have a byte in the code page, so having one is not enough to be
        // allowed; the arrow in the next row has none.
        QTest::newRow("euro") << QStringLiteral("€");
        QTest::newRow("not in the code page") << QStringLiteral("→");
    }
    void refusedCharacter() {
        QFETCH(QString, ch);
        // "HA" leaves six places free, so a character that is not taken was refused by the filter
        // and not by the length.
        PageFixture p("4841000000000000" + std::string(16, '0'));
        p.ShowPage();
        p.page.Edit29->setFocus();
        const std::string before = p.fx.Store(1);
        Type(p.page.Edit29, ch);
        // The count is checked before front() is read, as a failed comparison leaves the test and
        // an empty list is never accessed.
        QCOMPARE(p.fx.prompts.messages.size(), std::size_t{1});
        const MessageRequest& m = p.fx.prompts.messages.front();
        QCOMPARE(m.text, QStringLiteral("Zeichen ist nicht erlaubt."));
        QCOMPARE(m.title, QStringLiteral("Fehler"));
        QCOMPARE(m.icon, MsgIcon::None);
        QCOMPARE(m.buttons, MsgButtons::Ok);
        QVERIFY(!m.ownedByMainWindow);
        QCOMPARE(p.page.Edit29->text(), QStringLiteral("HA"));
        QCOMPARE(p.page.Label7->text(), QStringLiteral("noch 6 Zeichen"));
        QCOMPARE(p.fx.Store(1), before);
    }

    // A key whose text holds several characters (input tools send such keys) is held to the
    // filter as a whole: one refused character refuses all of it, with one message.
    void keyWithSeveralCharacters_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("line");
        const QString unchanged = QStringLiteral("HA");
        QTest::newRow("refused last") << "A#" << true << unchanged;
        QTest::newRow("refused in the middle") << "l_o" << true << unchanged;
        QTest::newRow("control code after a letter") << QStringLiteral("a\x01") << true << unchanged;
        QTest::newRow("character outside the code page") << QStringLiteral("l→") << true << unchanged;
        // Qt stores this character as two 16-bit units. There must still be one message, not one
        // for each unit.
        QTest::newRow("one character beyond 16 bits") << QStringLiteral("😀") << true << unchanged;
        QTest::newRow("all allowed") << "llo" << false << "HALLO";
        // All characters are allowed, but 2 + 7 = 9 exceeds the eight places: the last one is cut
        // off without a message, which is not a refusal.
        QTest::newRow("longer than the room left") << "llo1234" << false << "HALLO123";
    }
    void keyWithSeveralCharacters() {
        QFETCH(QString, text);
        QFETCH(bool, refused);
        QFETCH(QString, line);
        PageFixture p("4841000000000000" + std::string(16, '0'));
        p.ShowPage();
        p.page.Edit29->setFocus();
        Type(p.page.Edit29, text);
        QCOMPARE(p.fx.prompts.TakeMessageTexts(), refused ? QStringList{"Zeichen ist nicht erlaubt."} : QStringList{});
        QCOMPARE(p.page.Edit29->text(), line);
        // The expected digits are worked out from the expected text: "HA" gives 4841 and twelve
        // zeros, "HALLO123" fills all sixteen digits.
        const std::string bytes = qb::greeting::BytesOfText(line);
        QCOMPARE(QString::fromStdString(p.Record1Digits()),
                 QString::fromStdString(qb::greeting::TextToHexPadded(bytes)) + QString(16, '0'));
    }

    // Text that arrives otherwise than by typing is held to the same filter: with a refused
    // character the user is told and the line stays as it was; allowed text is taken in capitals.
    void arrivingText_data() {
        QTest::addColumn<QString>("way");
        // The row's name is also its value, and Arrive compares that string to choose the way, so
        // a name changed here has to be changed there too.
        for (const char* way : {"Ctrl+V", "Shift+Insert", "menu Paste", "drop", "input method"}) QTest::newRow(way) << way;
    }
    void arrivingText() {
        QFETCH(QString, way);
        PageFixture p("4841000000000000" + std::string(16, '0'));
        p.ShowPage();
        p.page.Edit29->setFocus();
        const std::string before = p.fx.Store(1);
        Arrive(way, p.page.Edit29, QStringLiteral("!?"));
        QCOMPARE(p.fx.prompts.TakeMessageTexts(), QStringList{"Zeichen ist nicht erlaubt."});
        QCOMPARE(p.page.Edit29->text(), QStringLiteral("HA"));
        QCOMPARE(p.fx.Store(1), before);
        // One refused character among allowed ones refuses the whole text.
        Arrive(way, p.page.Edit29, QStringLiteral("ok_ok"));
        QCOMPARE(p.fx.prompts.TakeMessageTexts(), QStringList{"Zeichen ist nicht erlaubt."});
        QCOMPARE(p.page.Edit29->text(), QStringLiteral("HA"));

        // The same line takes allowed text after two refusals, so a refusal leaves nothing behind
        // that would block or alter later input.
        Arrive(way, p.page.Edit29, QStringLiteral("llo"));
        QCOMPARE(p.fx.prompts.TakeMessageTexts(), QStringList{});
        QCOMPARE(p.page.Edit29->text(), QStringLiteral("HALLO"));
        QCOMPARE(QString::fromStdString(p.Record1Digits()), QStringLiteral("48414C4C4F000000") + QString(16, '0'));
    }

    void allowedCharactersTaken() {
        PageFixture p;
        p.ShowPage();
        p.page.Edit29->setFocus();
        // These are exactly eight characters, so the line ends up full. The blank comes last to
        // show that it is stored as 20 and not lost as fill.
        for (const QString& ch : {QStringLiteral("¼"), QStringLiteral("*"), QStringLiteral("+"), QStringLiteral("-"),
                                  QStringLiteral("."), QStringLiteral(":"), QStringLiteral("="), QStringLiteral(" ")})
            Type(p.page.Edit29, ch);
        QCOMPARE(p.page.Edit29->text(), QStringLiteral("¼*+-.:= "));
        QCOMPARE(QString::fromStdString(p.Record1Digits()), QStringLiteral("BC2A2B2D2E3A3D20") + QString(16, '0'));
        // Backspace and Delete are editing keys, not characters.
        QTest::keyClick(p.page.Edit29, Qt::Key_Backspace);
        // Backspace has removed the blank at the end; Delete at position 0 then takes the ¼. Six
        // characters remain, and two 00 bytes fill the line.
        p.page.Edit29->setCursorPosition(0);
        QTest::keyClick(p.page.Edit29, Qt::Key_Delete);
        QCOMPARE(p.page.Edit29->text(), QStringLiteral("*+-.:="));
        QCOMPARE(QString::fromStdString(p.Record1Digits()), QStringLiteral("2A2B2D2E3A3D0000") + QString(16, '0'));
        QVERIFY(p.fx.prompts.messages.empty());
    }

    void clickPutsCaretAtEnd() {
        PageFixture p("48414C4C4F000000" "57454C5400000000");
        p.ShowPage();
        QLineEdit* edit = p.page.Edit30;
        // The focus is set before the click, so the press acts on a line that already has it and
        // only the mouse handling is tested.
        edit->setFocus();
        // Behind "WE" (the text begins a few pixels right of the box's edge).
        const int middle = edit->fontMetrics().horizontalAdvance(QStringLiteral("WE")) + 4;
        // Press and release are sent separately because the caret is first put where the mouse is
        // and moves to the end only on release; a single click would hide the step between.
        QTest::mousePress(edit, Qt::LeftButton, {}, QPoint(middle, edit->height() / 2));
        QVERIFY(edit->cursorPosition() < 4);  // the press placed the caret inside the line
        QTest::mouseRelease(edit, Qt::LeftButton, {}, QPoint(middle, edit->height() / 2));
        QCOMPARE(edit->cursorPosition(), 4);
        QVERIFY(!edit->hasSelectedText());
        QCOMPARE(edit->text(), QStringLiteral("WELT"));
    }

    void enterMovesFromLine1ToLine2() {
        PageFixture p("48414C4C4F000000" "57454C5400000000");
        p.ShowPage();
        p.page.Edit29->setFocus();
        QCOMPARE(QApplication::focusWidget(), p.page.Edit29);
        const std::string before = p.fx.Store(1);
        QTest::keyClick(p.page.Edit29, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), p.page.Edit30);
        QCOMPARE(p.page.Edit29->text(), QStringLiteral("HALLO"));
        QCOMPARE(p.page.Edit30->text(), QStringLiteral("WELT"));
        QCOMPARE(p.fx.Store(1), before);

        // Enter in line 2 takes the lines over again and stays in line 2.
        {
            // With its signals blocked the box changes without the page hearing of it, so box and
            // record differ until Enter is pressed.
            const QSignalBlocker quiet(p.page.Edit30);
            p.page.Edit30->setText(QStringLiteral("welt!"));
        }
        QTest::keyClick(p.page.Edit30, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), p.page.Edit30);
        QCOMPARE(p.page.Edit30->text(), QStringLiteral("WELT!"));
        // 57 45 4C 54 21 is "WELT!". The exclamation mark gets through because it was set by the
        // program; Enter takes over what stands in the box and does not refuse it.
        QCOMPARE(QString::fromStdString(p.Record1Digits()), QStringLiteral("48414C4C4F000000" "57454C5421000000"));
        QVERIFY(p.fx.prompts.messages.empty());
    }

    // The focus entering the page from outside refreshes it; moving between the lines does not.
    void focusEnteringThePageRefreshes() {
        PageFixture p;
        p.ShowPage();
        QTabBar* tabs = p.fx.F().PageControl1->tabBar();
        // The focus is parked on the tab bar, outside the page, so that the next setFocus really
        // enters from outside.
        tabs->setFocus();
        QCOMPARE(QApplication::focusWidget(), tabs);
        {
            const QSignalBlocker quiet(p.page.Edit29);
            // The small letters are the marker: they turn into capitals only if the page is
            // refreshed, and the blocked signals rule out the text change as the cause.
            p.page.Edit29->setText(QStringLiteral("abc"));
        }
        p.page.Edit29->setFocus();
        QCOMPARE(p.page.Edit29->text(), QStringLiteral("ABC"));
        QCOMPARE(p.page.Label7->text(), QStringLiteral("noch 5 Zeichen"));
        QCOMPARE(QString::fromStdString(p.Record1Digits()), QStringLiteral("4142430000000000") + QString(16, '0'));
        {
            const QSignalBlocker quiet(p.page.Edit30);
            p.page.Edit30->setText(QStringLiteral("x"));
        }
        p.page.Edit30->setFocus();
        QCOMPARE(QApplication::focusWidget(), p.page.Edit30);
        QCOMPARE(p.page.Edit30->text(), QStringLiteral("x"));
    }
};

// This supplies main with a QApplication, which the widgets need. The moc output is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestPage2)
#include "test_page2.moc"
