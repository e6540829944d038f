// Page 1 through the real main window: its controls, decoding and encoding of record 0, the
// version check, the switches' handlers and the start behaviour "Mod 2".
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolTip>
#include <QtTest>

#include "image/HexText.h"
#include "records/ChoiceList.h"
#include "support/FormFixture.h"
#include "ui/LevelBar.h"
#include "ui/Page1General.h"

using qbtest::FormFixture;
using qbtest::kRecord0Digits;

namespace {

// Record 0's 32 data digits with the text put at the given 1-based line position.
std::string Patch(std::string digits, int position, const std::string& text) {
    digits.replace(static_cast<std::size_t>(position - 10), text.size(), text);
    return digits;
}

std::string Patch(std::string digits, std::initializer_list<std::pair<int, std::string>> changes) {
    for (const auto& [position, text] : changes) digits = Patch(digits, position, text);
    return digits;
}

// A record line 0 whose checksum is not looked at (for digits that are no hex digits).
std::string RawLine0(const std::string& digits) { return ":10000000" + digits + "00"; }

std::vector<std::string> ImageWithLine0(const std::string& line0) {
    auto lines = FormFixture::ImageLines();
    lines[0] = line0;
    return lines;
}

// Line 0 of the file as it stands on disk.
std::string FileLine0(const QString& path) {
    const std::string bytes = qbtest::ReadBytes(path);
    return bytes.substr(0, bytes.find('\r'));
}

// The level as the level bars say it.
QString Level(int level) { return QStringLiteral("Stufe %1 von 9").arg(level); }

// The accessible value of a control (-1 without one), as a screen reader reads it.
int AccessibleValue(QWidget* control) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(control);
    return a && a->valueInterface() ? a->valueInterface()->currentValue().toInt() : -1;
}

// The tool tip on screen, if one shows.
QWidget* ShownTip() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("QTipLabel") && w->isVisible()) return w;
    return nullptr;
}

QStringList Strings(std::initializer_list<const char*> texts) {
    QStringList list;
    for (const char* t : texts) list << QString::fromUtf8(t);
    return list;
}

}  // namespace

class TestPage1 : public QObject {
    Q_OBJECT

private slots:
    void controlsStandWhereTheirTableSays();
    void startStates();
    void lockedControlsExist();
    void openAndSaveWritesRecord0_data();
    void openAndSaveWritesRecord0();
    void levelOutsideOneToNineKeepsTheBar();
    void versionMarkerComesFromTheFileOnDisk();
    void versionCheck_data();
    void versionCheck();
    void versionMarkerPasses();
    void handlersEncodeAtOnce();
    void settingASlotTextRunsNothing();
    void clickOnPanel38EncodesRecord3();
    void mod2ChosenByTheUser();
    void mod2ReadFromTheImage();
    void mod2InsertionFailure();
    void levelBarsSayTheirLevel();
    void levelTipFollowsTheBar_data();
    void levelTipFollowsTheBar();
    void levelTipStaysAfterTheKeyIsLetGo_data();
    void levelTipStaysAfterTheKeyIsLetGo();
    void everyOnAndOffNamesItsRow();
};

void TestPage1::controlsStandWhereTheirTableSays() {
    FormFixture fx;
    auto* box = fx.Find<QGroupBox>("GroupBox2");
    QCOMPARE(box->parentWidget(), fx.F().TabSheet1);
    QCOMPARE(box->geometry(), QRect(2, -5, 384, 596));

    struct Row {
        const char* panel;
        int top;
        const char* label;
        bool slot;
    };
    const Row rows[] = {
        {"Panel4", 12, "CAN Dongle", false},          {"Panel37", 44, "Begrüssung", false},
        {"Panel38", 75, "Warneinstellungen", false},  {"Panel6", 106, "Multifunktionslenkrad", false},
        {"Panel5", 137, "Startverhalten", false},     {"Panel11", 168, "Anzeigeplatz 1", true},
        {"Panel13", 205, "Anzeigeplatz 2", true},     {"Panel12", 242, "Anzeigeplatz 3", true},
        {"Panel10", 280, "Anzeigeplatz 4", true},     {"Panel14", 319, "Anzeigeplatz 5", true},
        {"Panel9", 357, "Anzeigeplatz 6", true},      {"Panel1", 395, "Anzeigeplatz 7", true},
        {"Panel8", 434, "Wassertemperatur runden", false}, {"Panel7", 466, "Oeltemperatur runden", false},
        {"Panel18", 498, "Ladedruck runden", false},  {"Panel15", 530, "Ladelufttemperatur runden", false},
        {"Panel16", 562, "Abgastemperatur runden", false},
    };
    for (const Row& r : rows) {
        auto* panel = fx.Find<QFrame>(r.panel);
        QCOMPARE(panel->parentWidget(), box);
        QCOMPARE(panel->geometry(), QRect(9, r.top, 365, r.slot ? 35 : 29));
        const auto labels = panel->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels[0]->text(), QString::fromUtf8(r.label));
        QCOMPARE(labels[0]->x(), 10);
    }

    struct Radio {
        const char* name;
        const char* panel;
        const char* caption;
        int x;
        int width;
    };
    const Radio radios[] = {
        {"RadioButton2", "Panel4", "OFF", 150, 40},   {"RadioButton1", "Panel4", "ON", 205, 40},
        {"RadioButton53", "Panel37", "OFF", 150, 40}, {"RadioButton52", "Panel37", "ON", 205, 40},
        {"RadioButton55", "Panel38", "OFF", 150, 40}, {"RadioButton54", "Panel38", "ON", 205, 40},
        {"RadioButton10", "Panel6", "OFF", 150, 40},  {"RadioButton9", "Panel6", "ON", 205, 40},
        {"RadioButton8", "Panel5", "OFF", 150, 55},   {"RadioButton3", "Panel5", "Mod 1", 205, 55},
        {"RadioButton7", "Panel5", "Mod 2", 260, 55}, {"RadioButton14", "Panel8", "OFF", 150, 40},
        {"RadioButton13", "Panel8", "ON", 205, 40},   {"RadioButton12", "Panel7", "OFF", 150, 40},
        {"RadioButton11", "Panel7", "ON", 205, 40},   {"RadioButton6", "Panel18", "OFF", 150, 40},
        {"RadioButton5", "Panel18", "ON", 205, 40},   {"RadioButton28", "Panel15", "OFF", 150, 40},
        {"RadioButton27", "Panel15", "ON", 205, 40},  {"RadioButton30", "Panel16", "OFF", 150, 40},
        {"RadioButton29", "Panel16", "ON", 205, 40},
    };
    for (const Radio& r : radios) {
        auto* radio = fx.Find<QRadioButton>(r.name);
        QCOMPARE(radio->parentWidget()->objectName(), QString::fromLatin1(r.panel));
        QCOMPARE(radio->text(), QString::fromLatin1(r.caption));
        // The given place and height; the given width or, where the caption needs more in the
        // font in use, wider.
        QCOMPARE(radio->x(), r.x);
        QCOMPARE(radio->height(), 17);
        QVERIFY2(radio->width() >= r.width, r.name);
    }

    for (const auto& [bar, panel, level] :
         {std::tuple{"ScrollBar1", "Panel6", "Edit9"}, std::tuple{"ScrollBar2", "Panel37", "Edit33"}}) {
        auto* b = fx.Find<QScrollBar>(bar);
        QCOMPARE(b->parentWidget()->objectName(), QString::fromLatin1(panel));
        QCOMPARE(b->orientation(), Qt::Horizontal);
        QCOMPARE(b->x(), 261);
        QCOMPARE(b->size(), QSize(93, 17));
        QCOMPARE(b->minimum(), 1);
        QCOMPARE(b->maximum(), 9);
        QVERIFY(fx.Find<QLineEdit>(level)->isHidden());
    }

    struct Slot {
        const char* panel;
        const char* plus;
        const char* minus;
    };
    const Slot slotRows[] = {{"Panel11", "SpeedButton3", "SpeedButton10"}, {"Panel13", "SpeedButton4", "SpeedButton11"},
                          {"Panel12", "SpeedButton5", "SpeedButton12"}, {"Panel10", "SpeedButton6", "SpeedButton13"},
                          {"Panel14", "SpeedButton7", "SpeedButton14"}, {"Panel9", "SpeedButton8", "SpeedButton15"},
                          {"Panel1", "SpeedButton1", "SpeedButton2"}};
    for (int k = 1; k <= 7; ++k) {
        const Slot& s = slotRows[k - 1];
        auto* edit = fx.Find<QLineEdit>(qPrintable(QStringLiteral("Edit%1").arg(k)));
        QCOMPARE(edit->parentWidget()->objectName(), QString::fromLatin1(s.panel));
        QVERIFY(edit->isReadOnly());
        QCOMPARE(edit->x(), 144);
        QCOMPARE(edit->size(), QSize(150, 21));
        for (const auto& [name, caption, x] : {std::tuple{s.plus, "+", 300}, std::tuple{s.minus, "-", 330}}) {
            auto* button = fx.Find<QAbstractButton>(name);
            QCOMPARE(button->parentWidget()->objectName(), QString::fromLatin1(s.panel));
            QCOMPARE(button->text(), QString::fromLatin1(caption));
            QCOMPARE(button->geometry(), QRect(x, button->y(), 23, 22));
            QVERIFY(button->font().bold());
            QCOMPARE(button->font().pixelSize(), 19);
        }
    }
}

void TestPage1::startStates() {
    FormFixture fx;
    for (const char* name : {"RadioButton2", "RadioButton53", "RadioButton55", "RadioButton10", "RadioButton8",
                             "RadioButton14", "RadioButton12", "RadioButton6", "RadioButton28", "RadioButton30"})
        QVERIFY2(fx.Find<QRadioButton>(name)->isChecked(), name);
    for (const char* name : {"RadioButton1", "RadioButton52", "RadioButton54", "RadioButton9", "RadioButton3",
                             "RadioButton7", "RadioButton13", "RadioButton11", "RadioButton5", "RadioButton27",
                             "RadioButton29"})
        QVERIFY2(!fx.Find<QRadioButton>(name)->isChecked(), name);
    for (const char* name : {"ScrollBar1", "ScrollBar2"}) {
        QCOMPARE(fx.Find<QScrollBar>(name)->value(), 1);
        QVERIFY(fx.Find<QScrollBar>(name)->isHidden());
    }
    for (const char* name : {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5", "Edit6", "Edit7", "Edit9", "Edit33"})
        QVERIFY(fx.Find<QLineEdit>(name)->text().isEmpty());
    // The form shows the page once it is displayed.
    QVERIFY(!fx.Find<QGroupBox>("GroupBox2")->isHidden());
    auto* page = fx.F().Page1;
    for (const std::string& text : page->FieldTexts) QVERIFY(text.empty());
}

// Every control that locking disables exists on the page and is disabled until an image is open.
void TestPage1::lockedControlsExist() {
    FormFixture fx;
    QStringList names;
    for (int n : {1, 2, 52, 53, 54, 55, 9, 10, 8, 3, 7, 13, 14, 11, 12, 5, 6, 27, 28, 29, 30})
        names << QStringLiteral("RadioButton%1").arg(n);
    for (int n = 1; n <= 7; ++n) names << QStringLiteral("Edit%1").arg(n);
    for (int n : {3, 4, 5, 6, 7, 8, 1, 10, 11, 12, 13, 14, 15, 2}) names << QStringLiteral("SpeedButton%1").arg(n);
    names << QStringLiteral("RadioButton56") << QStringLiteral("RadioButton57");  // page 4's first row
    for (const QString& name : names) {
        auto* w = fx.F().findChild<QWidget*>(name);
        QVERIFY2(w, qPrintable(name));
        QVERIFY2(!w->isEnabled(), qPrintable(name));
    }
    fx.Open(fx.WriteImage(FormFixture::ImageLines()));
    for (const QString& name : names) {
        const bool minusOfDeaktiviert = name.startsWith("SpeedButton") &&
                                        QStringList{"SpeedButton10", "SpeedButton11", "SpeedButton12", "SpeedButton13",
                                                    "SpeedButton14", "SpeedButton15", "SpeedButton2"}
                                            .contains(name);
        QCOMPARE(fx.F().findChild<QWidget*>(name)->isEnabled(), !minusOfDeaktiviert);
    }
}

void TestPage1::openAndSaveWritesRecord0_data() {
    QTest::addColumn<QByteArray>("line0");
    QTest::addColumn<QByteArray>("expectedDigits");
    auto row = [](const char* name, const std::string& line0, const std::string& expected) {
        QTest::newRow(name) << QByteArray::fromStdString(line0) << QByteArray::fromStdString(expected);
    };
    const std::string& d = kRecord0Digits;
    auto line = [](const std::string& digits) { return qbtest::RecordLine("0000", digits); };

    row("plain image unchanged", line(d), d);
    row("every slot code", line(Patch(d, 16, "1234567")), Patch(d, 16, "1234567"));
    row("slot codes 0 and F", line(Patch(d, 16, "F0F7F0F")), Patch(d, 16, "0007000"));
    row("all switches on", line(Patch(d, {{10, "01"}, {12, "19"}, {14, "01"}, {24, "010101010101"}, {38, "15"}})),
        Patch(d, {{10, "01"}, {12, "19"}, {14, "01"}, {24, "010101010101"}, {38, "15"}}));
    row("reserved positions forced", line(Patch(d, {{23, "7"}, {36, "E3"}})), d);
    row("unknown switch values leave the switches off",
        line(Patch(d, {{10, "02"}, {12, "2"}, {14, "03"}, {24, "10"}, {26, "0A"}, {34, "11"}, {38, "7"}})),
        Patch(d, {{10, "00"}, {12, "0"}, {14, "00"}, {24, "00"}, {26, "00"}, {34, "00"}, {38, "0"}}));
    row("lower case slot f is no slot code", line(Patch(d, 16, "f")), Patch(d, 16, "F"));
    row("steering wheel off at level 4", line(Patch(d, 12, "04")), Patch(d, 12, "04"));
    row("greeting off at level 9", line(Patch(d, 38, "09")), Patch(d, 38, "09"));
    // A slot digit the editor does not know is written back until the slot gets a value; a
    // character that is no hex digit becomes "0".
    row("unknown slot digits kept", line(Patch(d, 16, "9Ab8")), Patch(d, 16, "9AB8"));
    row("slot character that is no hex digit", RawLine0(Patch(d, 16, "G1")), Patch(d, 16, "01"));
}

// Each image is opened and saved at once; the saved line 0 is checked as a whole, with a
// fresh checksum.
void TestPage1::openAndSaveWritesRecord0() {
    QFETCH(QByteArray, line0);
    QFETCH(QByteArray, expectedDigits);
    FormFixture fx;
    const QString path = fx.WriteImage(ImageWithLine0(line0.toStdString()));
    fx.Open(path);
    QVERIFY(fx.prompts.messages.empty());
    const std::string expected = qbtest::RecordLine("0000", expectedDigits.toStdString());
    QCOMPARE(QByteArray::fromStdString(fx.Store(0)), QByteArray::fromStdString(expected));
    fx.Save();
    QCOMPARE(QByteArray::fromStdString(FileLine0(path)), QByteArray::fromStdString(expected));
    // The other lines stay as they were.
    const auto lines = FormFixture::ImageLines();
    std::string rest;
    for (std::size_t i = 1; i < lines.size(); ++i) rest += lines[i] + "\r\n";
    QVERIFY(qbtest::ReadBytes(path).ends_with(rest));
}

// A level digit other than 1 to 9 leaves the bar where it stands; that level is written back.
void TestPage1::levelOutsideOneToNineKeepsTheBar() {
    FormFixture fx;
    auto* page = fx.F().Page1;
    fx.Open(fx.WriteImage(FormFixture::ImageLines(Patch(kRecord0Digits, {{12, "16"}, {38, "13"}})), "a.eep"));
    QCOMPARE(page->ScrollBar1->value(), 6);
    QCOMPARE(page->ScrollBar2->value(), 3);
    const QString path =
        fx.WriteImage(FormFixture::ImageLines(Patch(kRecord0Digits, {{12, "10"}, {38, "1A"}})), "b.eep");
    fx.Open(path);
    QVERIFY(fx.prompts.messages.empty());
    QCOMPARE(page->ScrollBar1->value(), 6);
    QCOMPARE(page->Edit9->text(), QStringLiteral("6"));
    QCOMPARE(page->ScrollBar2->value(), 3);
    QCOMPARE(page->Edit33->text(), QStringLiteral("3"));
    QCOMPARE(fx.Store(0), qbtest::RecordLine("0000", Patch(kRecord0Digits, {{12, "16"}, {38, "13"}})));
}

// Record 0's version marker is the one the image file holds at the moment of encoding.
void TestPage1::versionMarkerComesFromTheFileOnDisk() {
    FormFixture fx;
    const QString path = fx.WriteImage(FormFixture::ImageLines());
    fx.Open(path);
    fx.WriteImage(FormFixture::ImageLines(Patch(kRecord0Digits, 40, "0B")));
    fx.Find<QRadioButton>("RadioButton1")->click();
    QCOMPARE(fx.Store(0), qbtest::RecordLine("0000", Patch(kRecord0Digits, {{10, "01"}, {40, "0B"}})));
}

void TestPage1::versionCheck_data() {
    QTest::addColumn<QByteArray>("line0");
    const std::string lower = qbtest::RecordLine("0000", Patch(kRecord0Digits, {{10, "01"}, {40, "0a"}}));
    QTest::newRow("lower case 0a") << QByteArray::fromStdString(lower);
    QTest::newRow("short line 0") << QByteArray(":1000000001");
    QTest::newRow("40 characters") << QByteArray::fromStdString(lower.substr(0, 39) + "0");
}

// A missing version marker brings the message; the window closes and the program ends once
// the open command has decoded everything. The file is not touched.
void TestPage1::versionCheck() {
    QFETCH(QByteArray, line0);
    FormFixture fx;
    const QString path = fx.WriteImage(ImageWithLine0(line0.toStdString()));
    const std::string before = qbtest::ReadBytes(path);
    fx.prompts.messageAnswers.push_back(true);
    fx.Open(path);
    QCOMPARE(fx.prompts.messages.size(), std::size_t{1});
    const MessageRequest& m = fx.prompts.messages[0];
    QCOMPARE(m.text, QStringLiteral("Quillbrook 4 ab Version 1.50 verwendbar ! ."));
    QCOMPARE(m.title, QStringLiteral("Versionvergleich"));
    QCOMPARE(m.icon, MsgIcon::None);
    QCOMPARE(m.buttons, MsgButtons::Ok);
    QVERIFY(!m.ownedByMainWindow);
    QVERIFY(fx.F().IsClosing());
    QCOMPARE(fx.quits, 1);
    // Decoding went on after the message.
    QVERIFY(fx.Find<QRadioButton>("RadioButton1")->isChecked());
    QCOMPARE(qbtest::ReadBytes(path), before);
}

void TestPage1::versionMarkerPasses() {
    FormFixture fx;
    fx.Open(fx.WriteImage(FormFixture::ImageLines()));
    QVERIFY(fx.prompts.messages.empty());
    QVERIFY(!fx.F().IsClosing());
    QCOMPARE(fx.quits, 0);
}

void TestPage1::handlersEncodeAtOnce() {
    FormFixture fx;
    fx.Open(fx.WriteImage(FormFixture::ImageLines()));
    auto* page = fx.F().Page1;
    std::string digits = kRecord0Digits;
    auto expectStore = [&] { QCOMPARE(fx.Store(0), qbtest::RecordLine("0000", digits)); };

    // The wheel's level moves while the wheel is off.
    page->ScrollBar1->setValue(7);
    digits = Patch(digits, 13, "7");
    expectStore();
    QCOMPARE(page->Edit9->text(), QStringLiteral("7"));

    fx.Find<QRadioButton>("RadioButton52")->click();
    digits = Patch(digits, 38, "1");
    expectStore();
    QVERIFY(fx.F().IsTabShown(fx.F().TabSheet2));
    QVERIFY(!page->ScrollBar2->isHidden());
    QCOMPARE(fx.F().PageControl1->currentIndex(), 0);
    page->ScrollBar2->setValue(9);
    digits = Patch(digits, 39, "9");
    expectStore();

    fx.Find<QRadioButton>("RadioButton9")->click();
    digits = Patch(digits, 12, "1");
    expectStore();
    QVERIFY(!page->ScrollBar1->isHidden());
    fx.Find<QRadioButton>("RadioButton10")->click();
    digits = Patch(digits, 12, "0");
    expectStore();
    QVERIFY(page->ScrollBar1->isHidden());

    const std::pair<const char*, int> ons[] = {{"RadioButton1", 10},  {"RadioButton13", 24}, {"RadioButton11", 26},
                                               {"RadioButton5", 28},  {"RadioButton27", 30}, {"RadioButton29", 32},
                                               {"RadioButton54", 34}, {"RadioButton3", 14}};
    for (const auto& [name, position] : ons) {
        fx.Find<QRadioButton>(name)->click();
        digits = Patch(digits, position, "01");
        expectStore();
    }
    QVERIFY(fx.F().IsTabShown(fx.F().TabSheet3));
    QVERIFY(fx.F().IsTabShown(fx.F().TabSheet4));
    fx.Find<QRadioButton>("RadioButton2")->click();
    fx.Find<QRadioButton>("RadioButton55")->click();
    fx.Find<QRadioButton>("RadioButton53")->click();
    digits = Patch(digits, {{10, "00"}, {34, "00"}, {38, "0"}});
    expectStore();
    QVERIFY(!fx.F().IsTabShown(fx.F().TabSheet3));
    QVERIFY(!fx.F().IsTabShown(fx.F().TabSheet4));
    QVERIFY(!fx.F().IsTabShown(fx.F().TabSheet2));
    QVERIFY(page->ScrollBar2->isHidden());
}

void TestPage1::settingASlotTextRunsNothing() {
    FormFixture fx;
    fx.Open(fx.WriteImage(FormFixture::ImageLines()));
    const std::string before = fx.Store(0);
    fx.Find<QLineEdit>("Edit1")->setText("Batterie");
    fx.Find<QLineEdit>("Edit9")->setText("5");
    QCOMPARE(fx.Store(0), before);
}

// A click on the panel "Warneinstellungen" itself re-encodes record 3; a click on its radio
// buttons does not.
void TestPage1::clickOnPanel38EncodesRecord3() {
    FormFixture fx;
    fx.Open(fx.WriteImage(FormFixture::ImageLines()));
    const std::string record3 = fx.Store(3);
    auto* panel = fx.Find<QFrame>("Panel38");
    fx.F().SetRecordLabel(3, "x");
    QTest::mouseClick(fx.Find<QRadioButton>("RadioButton54"), Qt::LeftButton);
    QVERIFY(fx.Find<QRadioButton>("RadioButton54")->isChecked());
    QCOMPARE(fx.F().RecordLabel(3), std::string("x"));
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(120, 3));
    QVERIFY(fx.prompts.messages.empty());
    QCOMPARE(fx.F().RecordLabel(3), record3);
}

// "Mod 2" chosen by the user: slot 1 "Batterie", slot 2 "Deaktiviert", slot 5 "Oeltemperatur".
void TestPage1::mod2ChosenByTheUser() {
    FormFixture fx;
    fx.Open(fx.WriteImage(FormFixture::ImageLines(Patch(kRecord0Digits, 16, "5000200"))));
    auto* page = fx.F().Page1;
    QListWidget* list = fx.F().ListBox1;
    QCOMPARE(qb::choice::Entries(list), Strings({"Deaktiviert", "Wassertemperatur", "Ladelufttemperatur", "Ladedruck",
                                                 "Abgastemperatur", "Geschwindigkeit"}));
    fx.F().AuswahlPanel->show();
    fx.Find<QRadioButton>("RadioButton7")->click();
    QVERIFY(fx.prompts.messages.empty());
    QVERIFY(fx.F().AuswahlPanel->isHidden());
    QCOMPARE(qb::choice::Entries(list), Strings({"Deaktiviert", "Batterie", "Ladelufttemperatur", "Ladedruck",
                                                 "Abgastemperatur", "Geschwindigkeit"}));
    QCOMPARE(page->SlotEdit[0]->text(), QStringLiteral("Wassertemperatur"));
    QCOMPARE(page->SlotEdit[1]->text(), QStringLiteral("Oeltemperatur"));
    QCOMPARE(page->SlotEdit[4]->text(), QStringLiteral("Deaktiviert"));
    QCOMPARE(fx.Store(0), qbtest::RecordLine("0000", Patch(kRecord0Digits, {{14, "02"}, {16, "1200000"}})));
    for (const char* name : {"SpeedButton3", "SpeedButton4", "SpeedButton10", "SpeedButton11", "SpeedButton14"})
        QVERIFY2(!fx.Find<QAbstractButton>(name)->isEnabled(), name);

    // Leaving Mod 2 unlocks slots 1 and 2; they keep their values.
    fx.Find<QRadioButton>("RadioButton8")->click();
    for (const char* name : {"SpeedButton3", "SpeedButton4", "SpeedButton10", "SpeedButton11"})
        QVERIFY2(fx.Find<QAbstractButton>(name)->isEnabled(), name);
    QCOMPARE(page->SlotEdit[0]->text(), QStringLiteral("Wassertemperatur"));
    QCOMPARE(fx.Store(0), qbtest::RecordLine("0000", Patch(kRecord0Digits, {{14, "00"}, {16, "1200000"}})));
    // "Mod 1" as well.
    fx.Find<QRadioButton>("RadioButton7")->click();
    fx.Find<QRadioButton>("RadioButton3")->click();
    QVERIFY(fx.Find<QAbstractButton>("SpeedButton3")->isEnabled());
    QCOMPARE(fx.Store(0), qbtest::RecordLine("0000", Patch(kRecord0Digits, {{14, "01"}, {16, "1200000"}})));
}

// An image with start behaviour "02" opened while "OFF" is selected: Mod 2 runs before the
// slots are decoded, so nothing goes back to the list and the slots show the file's values.
void TestPage1::mod2ReadFromTheImage() {
    FormFixture fx;
    const std::string digits = Patch(kRecord0Digits, {{14, "02"}, {16, "3400000"}});
    fx.Open(fx.WriteImage(FormFixture::ImageLines(digits)));
    auto* page = fx.F().Page1;
    QVERIFY(page->RadioButton7->isChecked());
    QCOMPARE(page->SlotEdit[0]->text(), QStringLiteral("Ladelufttemperatur"));
    QCOMPARE(page->SlotEdit[1]->text(), QStringLiteral("Ladedruck"));
    QCOMPARE(qb::choice::Entries(fx.F().ListBox1),
             Strings({"Deaktiviert", "Batterie", "Abgastemperatur", "Geschwindigkeit"}));
    for (const char* name : {"SpeedButton3", "SpeedButton4", "SpeedButton10", "SpeedButton11"})
        QVERIFY2(!fx.Find<QAbstractButton>(name)->isEnabled(), name);
    QVERIFY(fx.Find<QAbstractButton>("SpeedButton5")->isEnabled());
    QCOMPARE(fx.Store(0), qbtest::RecordLine("0000", digits));

    // A second image without Mod 2 unlocks the "+" buttons again through the open command.
    fx.Open(fx.WriteImage(FormFixture::ImageLines(), "b.eep"));
    QVERIFY(page->RadioButton8->isChecked());
    QVERIFY(fx.Find<QAbstractButton>("SpeedButton3")->isEnabled());
    QVERIFY(fx.Find<QAbstractButton>("SpeedButton4")->isEnabled());
}

// All seven values stand in slots, slot 1 holds "Wassertemperatur": the value of slot 2 cannot
// go back to the list at index 2, and "Mod 2" stops there.
void TestPage1::mod2InsertionFailure() {
    FormFixture fx;
    const std::string digits = Patch(kRecord0Digits, 16, "1534267");
    fx.Open(fx.WriteImage(FormFixture::ImageLines(digits)));
    auto* page = fx.F().Page1;
    QCOMPARE(qb::choice::Entries(fx.F().ListBox1), Strings({"Deaktiviert"}));
    const std::string before = fx.Store(0);
    fx.Find<QRadioButton>("RadioButton7")->click();
    QCOMPARE(fx.prompts.messages.size(), std::size_t{1});
    QCOMPARE(fx.prompts.messages[0].text, QStringLiteral("Zeile kann nicht eingefügt werden."));
    QCOMPARE(fx.prompts.messages[0].icon, MsgIcon::Stop);
    QCOMPARE(fx.prompts.messages[0].title, QStringLiteral("Quillbrook 4"));
    QVERIFY(page->RadioButton7->isChecked());
    QCOMPARE(page->SlotEdit[0]->text(), QStringLiteral("Wassertemperatur"));
    QCOMPARE(page->SlotEdit[1]->text(), QStringLiteral("Batterie"));
    for (const char* name : {"SpeedButton3", "SpeedButton4", "SpeedButton10", "SpeedButton11"})
        QVERIFY2(fx.Find<QAbstractButton>(name)->isEnabled(), name);
    QCOMPARE(fx.Store(0), before);
    QCOMPARE(qb::choice::Entries(fx.F().ListBox1), Strings({"Deaktiviert"}));
    // The next encoding writes "02" with the slots as they stand.
    fx.Find<QRadioButton>("RadioButton1")->click();
    QCOMPARE(fx.Store(0), qbtest::RecordLine("0000", Patch(digits, {{10, "01"}, {14, "02"}})));
}

// A file opened with level 7 for the steering wheel and 3 for the greeting: each bar says its
// level in its tool tip, as its accessible value and, with its row, in its accessible
// description. The program's change shows no tool tip of its own accord.
void TestPage1::levelBarsSayTheirLevel() {
    FormFixture fx;
    fx.F().show();
    auto* page = fx.F().Page1;
    fx.Open(fx.WriteImage(FormFixture::ImageLines(Patch(kRecord0Digits, {{12, "17"}, {38, "13"}}))));
    for (const auto& [bar, row, level] : {std::tuple{page->ScrollBar1, "Multifunktionslenkrad", 7},
                                          std::tuple{page->ScrollBar2, "Begrüssung", 3}}) {
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->toolTip(), Level(level));
        QCOMPARE(AccessibleValue(bar), level);
        QCOMPARE(bar->accessibleDescription(), QString::fromUtf8(row) + ": " + Level(level));
    }
    QVERIFY(!ShownTip());
    // The next image moves them again; a bar that is hidden (its switch OFF) follows as well.
    fx.Open(fx.WriteImage(FormFixture::ImageLines(Patch(kRecord0Digits, {{12, "02"}, {38, "19"}})), "b.eep"));
    QVERIFY(page->ScrollBar1->isHidden());
    QCOMPARE(page->ScrollBar1->toolTip(), Level(2));
    QCOMPARE(AccessibleValue(page->ScrollBar1), 2);
    QCOMPARE(page->ScrollBar2->accessibleDescription(), QStringLiteral("Begrüssung: ") + Level(9));
    QVERIFY(!ShownTip());
}

void TestPage1::levelTipFollowsTheBar_data() {
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("bar");
    QTest::newRow("keyboard, steering wheel") << "keyboard" << "ScrollBar1";
    QTest::newRow("arrow buttons, greeting") << "arrow buttons" << "ScrollBar2";
}

// From level 7 the user moves the bar up to the end and beyond, then back: after each step
// (the key or the mouse button let go) the tool tip shows the level, next to the slider, and the
// accessible value and the record follow; one step beyond the end shows "9 von 9" where it was.
void TestPage1::levelTipFollowsTheBar() {
    QFETCH(QString, way);
    QFETCH(QString, bar);
    FormFixture fx;
    TF_Tavrin& f = fx.F();
    f.show();
    f.activateWindow();
    QApplication::setActiveWindow(&f);
    const bool wheel = bar == "ScrollBar1";
    const int position = wheel ? 12 : 38;  // the switch digit; the level digit follows it
    fx.Open(fx.WriteImage(FormFixture::ImageLines(Patch(kRecord0Digits, position, "17"))));
    auto* scrollBar = fx.Find<QScrollBar>(qPrintable(bar));
    QVERIFY(scrollBar->isVisible());

    QWidget* target = scrollBar;
    if (way == "keyboard") {
        // Tab leads from the row's checked "ON" to its bar.
        QRadioButton* on = wheel ? f.Page1->RadioButton9 : f.Page1->RadioButton52;
        on->setFocus();
        QTest::keyClick(on, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), scrollBar);
    }
    auto step = [&](bool up) {
        if (way == "keyboard")
            QTest::keyClick(target, up ? Qt::Key_Right : Qt::Key_Left);
        else  // the arrow buttons at the bar's two ends
            QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(up ? scrollBar->width() - 4 : 4, scrollBar->height() / 2));
    };
    int tipX = -1;
    for (const auto& [up, level] : {std::pair{true, 8}, {true, 9}, {true, 9}, {false, 8}, {false, 7}}) {
        const int before = scrollBar->value();
        step(up);
        QCOMPARE(scrollBar->value(), level);
        QWidget* tip = ShownTip();
        QVERIFY(tip);
        QCOMPARE(QToolTip::text(), Level(level));
        QCOMPARE(AccessibleValue(scrollBar), level);
        QCOMPARE(scrollBar->toolTip(), Level(level));
        QCOMPARE(fx.Store(0), qbtest::RecordLine("0000", Patch(kRecord0Digits, position, "1" + std::to_string(level))));
        // The tip stands at the slider: right of its last place for a higher level, left for a
        // lower one, where it was at the end of the bar.
        const QRect bounds(scrollBar->mapToGlobal(QPoint(0, 0)), scrollBar->size());
        QVERIFY(tip->x() > bounds.left() && tip->x() < bounds.right());
        QVERIFY(tip->y() >= bounds.top() && tip->y() <= bounds.bottom() + scrollBar->height());
        if (tipX >= 0) {
            if (level > before) QVERIFY(tip->x() > tipX);
            if (level < before) QVERIFY(tip->x() < tipX);
            if (level == before) QCOMPARE(tip->x(), tipX);
        }
        tipX = tip->x();
    }
    QVERIFY(fx.prompts.messages.empty());
    // Turning the row off hides the bar and its tip.
    QRadioButton* off = wheel ? f.Page1->RadioButton10 : f.Page1->RadioButton53;
    off->click();
    QVERIFY(!ShownTip());
}

void TestPage1::levelTipStaysAfterTheKeyIsLetGo_data() {
    QTest::addColumn<QString>("bar");
    QTest::newRow("steering wheel") << "ScrollBar1";
    QTest::newRow("greeting") << "ScrollBar2";
}

// Right on the focused bar at level 4: a while after the key is let go the tip is still in view,
// with the new level. (A tip on its way out still shows for a moment, so only a later look tells
// that it stays.)
void TestPage1::levelTipStaysAfterTheKeyIsLetGo() {
    QFETCH(QString, bar);
    FormFixture fx;
    TF_Tavrin& f = fx.F();
    f.show();
    f.activateWindow();
    QApplication::setActiveWindow(&f);
    fx.Open(fx.WriteImage(FormFixture::ImageLines(Patch(kRecord0Digits, {{12, "14"}, {38, "14"}}))));
    // The window's activation arrives first: on its way it closes any tip there is.
    QVERIFY(QTest::qWaitForWindowActive(&f));
    auto* scrollBar = fx.Find<QScrollBar>(qPrintable(bar));
    scrollBar->setFocus();
    QCOMPARE(QApplication::focusWidget(), scrollBar);
    QElapsedTimer clock;
    clock.start();
    QTest::keyClick(scrollBar, Qt::Key_Right);
    QTest::qWait(400);
    // A machine that stalls for as long as the tip lasts tells nothing about it.
    if (clock.elapsed() >= TLevelBar::kTipMs) QSKIP("the wait took longer than the tip stays in view");
    QCOMPARE(scrollBar->value(), 5);
    QVERIFY(ShownTip());
    QCOMPARE(QToolTip::text(), Level(5));
}

// Each "ON", "OFF", "Mod 1" and "Mod 2" of the pages is described with its row, such as
// "Multifunktionslenkrad: ON"; its caption stays its accessible name.
void TestPage1::everyOnAndOffNamesItsRow() {
    FormFixture fx;
    int described = 0;
    for (QRadioButton* radio : fx.F().findChildren<QRadioButton*>()) {
        const auto labels = radio->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
        QVERIFY2(labels.size() == 1, qPrintable(radio->objectName()));
        QCOMPARE(radio->accessibleDescription(), labels[0]->text() + ": " + radio->text());
        QCOMPARE(QAccessible::queryAccessibleInterface(radio)->text(QAccessible::Name), radio->text());
        ++described;
    }
    QCOMPARE(described, 21 + 32 + 2);  // page 1, the CAN identifiers, the warning
    QCOMPARE(fx.F().Page1->RadioButton9->accessibleDescription(), QStringLiteral("Multifunktionslenkrad: ON"));
}

QTEST_MAIN(TestPage1)
#include "test_page1.moc"
