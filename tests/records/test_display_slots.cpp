// The display slots through the real main window: "+" opens the selection panel over a slot,
// a double click or Enter in the choice list puts the value into the slot, "-" clears it.
#include <QAbstractButton>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QtTest>

#include "image/QtText.h"
#include "records/ChoiceList.h"
#include "records/SlotCodes.h"
#include "support/FormFixture.h"
#include "ui/Page1General.h"

using qbtest::FormFixture;
using qbtest::kRecord0Digits;

namespace {

constexpr const char* kPlus[] = {"SpeedButton3", "SpeedButton4", "SpeedButton5", "SpeedButton6",
                                 "SpeedButton7", "SpeedButton8", "SpeedButton1"};
constexpr const char* kMinus[] = {"SpeedButton10", "SpeedButton11", "SpeedButton12", "SpeedButton13",
                                  "SpeedButton14", "SpeedButton15", "SpeedButton2"};

QStringList Strings(std::initializer_list<const char*> texts) {
    QStringList list;
    for (const char* t : texts) list << QString::fromUtf8(t);
    return list;
}

// Record 0 with the seven slot digits (positions 16 to 22).
std::string WithSlots(const std::string& slotDigits) {
    std::string digits = kRecord0Digits;
    digits.replace(6, 7, slotDigits);
    return digits;
}

// The main window, shown, with an image whose slots hold the given digits.
struct Slots {
    FormFixture fx;
    TF_Tavrin& form;
    TPage1General& page;
    QListWidget* list;

    explicit Slots(const std::string& slotDigits) : form(fx.F()), page(*fx.F().Page1), list(fx.F().ListBox1) {
        fx.Open(fx.WriteImage(FormFixture::ImageLines(WithSlots(slotDigits))));
        form.show();
    }
    QAbstractButton* PlusOf(int k) { return fx.Find<QAbstractButton>(kPlus[k - 1]); }
    QAbstractButton* MinusOf(int k) { return fx.Find<QAbstractButton>(kMinus[k - 1]); }
    QString Text(int k) const { return page.SlotEdit[static_cast<std::size_t>(k - 1)]->text(); }
    void Plus(int k) { QTest::mouseClick(PlusOf(k), Qt::LeftButton); }
    void Minus(int k) { QTest::mouseClick(MinusOf(k), Qt::LeftButton); }
    // A double click on the entry, as the user makes it: the first click selects it.
    void Pick(const QString& text) {
        const auto items = list->findItems(text, Qt::MatchExactly);
        QVERIFY2(items.size() == 1, qPrintable(text));
        const QPoint at = list->visualItemRect(items[0]).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(qb::choice::SelectedIndex(list), list->row(items[0]));
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }
    std::string Store() const { return fx.Store(0); }
    std::string Expected(const std::string& slotDigits) const {
        return qbtest::RecordLine("0000", WithSlots(slotDigits));
    }
};

}  // namespace

class TestDisplaySlots : public QObject {
    Q_OBJECT

private slots:
    void plusOpensThePanelOverItsSlot();
    void pickReplacesTheSlotsValue();
    void pickingDeaktiviertReturnsTheValue();
    void pickingIntoADeaktiviertSlotInsertsNothing();
    void clearedValuesComeBackAtPositionOne();
    void allValuesPlacedLeaveOnlyDeaktiviert();
    void duplicateValueImage();
    void minusOnAnEmptySlot();
    void enterWithNothingSelected();
    void enterPicks();
    void plusOfAnotherSlotMovesThePanel();
    void valueNamesAreTheSevenExactly();
};

void TestDisplaySlots::plusOpensThePanelOverItsSlot() {
    Slots s("0000000");
    for (int k = 1; k <= 7; ++k) {
        s.Plus(k);
        QCOMPARE(s.form.AktiverPlatz, k);
        QCOMPARE(s.form.AuswahlPanel->pos(), QPoint(147, 166 + 38 * (k - 1)));
        QVERIFY(s.form.AuswahlPanel->isVisible());
    }
    QVERIFY(s.fx.prompts.messages.empty());
    // Opening the panel re-encodes record 0 and touches neither the list nor its selection.
    QCOMPARE(s.Store(), s.Expected("0000000"));
    QCOMPARE(qb::choice::SelectedIndex(s.list), -1);
    QCOMPARE(s.list->count(), 8);
}

// "Batterie" in slot 1; "+" and a double click on "Ladedruck".
void TestDisplaySlots::pickReplacesTheSlotsValue() {
    Slots s("5000000");
    QCOMPARE(qb::choice::Entries(s.list), Strings({"Deaktiviert", "Wassertemperatur", "Oeltemperatur",
                                                   "Ladelufttemperatur", "Ladedruck", "Abgastemperatur",
                                                   "Geschwindigkeit"}));
    s.Plus(1);
    s.Pick("Ladedruck");
    QVERIFY(s.fx.prompts.messages.empty());
    QCOMPARE(s.Text(1), QStringLiteral("Ladedruck"));
    QCOMPARE(qb::choice::Entries(s.list), Strings({"Deaktiviert", "Batterie", "Wassertemperatur", "Oeltemperatur",
                                                   "Ladelufttemperatur", "Abgastemperatur", "Geschwindigkeit"}));
    QCOMPARE(qb::choice::SelectedIndex(s.list), -1);
    QVERIFY(s.MinusOf(1)->isEnabled());
    QVERIFY(s.form.AuswahlPanel->isHidden());
    QCOMPARE(s.Store(), s.Expected("4000000"));
}

void TestDisplaySlots::pickingDeaktiviertReturnsTheValue() {
    Slots s("5000000");
    s.Plus(1);
    s.Pick("Deaktiviert");
    QCOMPARE(s.Text(1), QStringLiteral("Deaktiviert"));
    const QStringList entries = qb::choice::Entries(s.list);
    QCOMPARE(entries.value(0), QStringLiteral("Deaktiviert"));
    QCOMPARE(entries.value(1), QStringLiteral("Batterie"));
    QCOMPARE(entries.size(), 8);
    QVERIFY(!s.MinusOf(1)->isEnabled());
    QVERIFY(s.form.AuswahlPanel->isHidden());
    QCOMPARE(s.Store(), s.Expected("0000000"));
}

void TestDisplaySlots::pickingIntoADeaktiviertSlotInsertsNothing() {
    Slots s("0000000");
    s.Plus(4);
    s.Pick("Geschwindigkeit");
    QCOMPARE(s.Text(4), QStringLiteral("Geschwindigkeit"));
    QCOMPARE(qb::choice::Entries(s.list), Strings({"Deaktiviert", "Wassertemperatur", "Oeltemperatur",
                                                   "Ladelufttemperatur", "Ladedruck", "Batterie",
                                                   "Abgastemperatur"}));
    QCOMPARE(s.Store(), s.Expected("0007000"));
    // The value is no longer offered: it cannot go into a second slot.
    QVERIFY(s.list->findItems("Geschwindigkeit", Qt::MatchExactly).isEmpty());
}

// Clearing two slots: the value cleared last stands at position 1.
void TestDisplaySlots::clearedValuesComeBackAtPositionOne() {
    Slots s("0504000");
    s.Plus(6);  // the panel is open for another slot: "-" closes it all the same
    s.Minus(2);
    QVERIFY(s.form.AuswahlPanel->isHidden());
    QCOMPARE(s.form.AktiverPlatz, 0);
    QCOMPARE(s.Text(2), QStringLiteral("Deaktiviert"));
    QVERIFY(!s.MinusOf(2)->isEnabled());
    s.Minus(4);
    QCOMPARE(s.Text(4), QStringLiteral("Deaktiviert"));
    QCOMPARE(qb::choice::Entries(s.list).mid(0, 3), Strings({"Deaktiviert", "Ladedruck", "Batterie"}));
    QCOMPARE(s.list->count(), 8);
    QCOMPARE(s.Store(), s.Expected("0000000"));
}

void TestDisplaySlots::allValuesPlacedLeaveOnlyDeaktiviert() {
    Slots s("1234567");
    QCOMPARE(qb::choice::Entries(s.list), Strings({"Deaktiviert"}));
    s.Plus(3);
    s.Pick("Deaktiviert");
    QCOMPARE(s.Text(3), QStringLiteral("Deaktiviert"));
    QCOMPARE(qb::choice::Entries(s.list), Strings({"Deaktiviert", "Ladelufttemperatur"}));
    QCOMPARE(s.Store(), s.Expected("1204567"));
}

// "Wassertemperatur" in slots 1 and 3: the list lacks it once; clearing slot 1 offers it again.
void TestDisplaySlots::duplicateValueImage() {
    Slots s("1010000");
    QCOMPARE(s.Text(1), QStringLiteral("Wassertemperatur"));
    QCOMPARE(s.Text(3), QStringLiteral("Wassertemperatur"));
    QCOMPARE(qb::choice::Entries(s.list), Strings({"Deaktiviert", "Oeltemperatur", "Ladelufttemperatur", "Ladedruck",
                                                   "Batterie", "Abgastemperatur", "Geschwindigkeit"}));
    s.Minus(1);
    QCOMPARE(qb::choice::Entries(s.list).value(1), QStringLiteral("Wassertemperatur"));
    QCOMPARE(s.Text(3), QStringLiteral("Wassertemperatur"));
    s.Plus(5);
    s.Pick("Wassertemperatur");
    QCOMPARE(s.Text(5), QStringLiteral("Wassertemperatur"));
    QCOMPARE(s.Store(), s.Expected("0010100"));
}

// A slot digit the editor does not know leaves the slot empty; "-" there changes nothing but
// its own state, and the file's digit stays in record 0.
void TestDisplaySlots::minusOnAnEmptySlot() {
    Slots s("0009000");
    QVERIFY(s.Text(4).isEmpty());
    QVERIFY(s.MinusOf(4)->isEnabled());
    const std::string before = s.Store();
    QCOMPARE(before, s.Expected("0009000"));
    const QStringList entries = qb::choice::Entries(s.list);
    s.Minus(4);
    QVERIFY(!s.MinusOf(4)->isEnabled());
    QVERIFY(s.Text(4).isEmpty());
    QCOMPARE(qb::choice::Entries(s.list), entries);
    QCOMPARE(s.Store(), before);
    QCOMPARE(s.form.AktiverPlatz, 0);
    // Once the slot gets a value the file's digit is gone.
    s.Plus(4);
    s.Pick("Deaktiviert");
    QCOMPARE(s.Text(4), QStringLiteral("Deaktiviert"));
    s.Plus(1);  // the pick of "Deaktiviert" into an empty slot encodes at the next occasion
    QCOMPARE(s.Store(), s.Expected("0000000"));
}

void TestDisplaySlots::enterWithNothingSelected() {
    Slots s("5000000");
    s.Plus(2);
    const std::string before = s.Store();
    const QStringList entries = qb::choice::Entries(s.list);
    s.list->setFocus();
    QTest::keyClick(s.list, Qt::Key_Return);
    QCOMPARE(s.fx.prompts.messages.size(), std::size_t{1});
    const MessageRequest& m = s.fx.prompts.messages[0];
    QCOMPARE(m.text, QStringLiteral("Listenindex überschreitet das Maximum (-1)"));
    QCOMPARE(m.icon, MsgIcon::Stop);
    QCOMPARE(m.title, QStringLiteral("Quillbrook 4"));
    QVERIFY(s.form.AuswahlPanel->isVisible());
    QCOMPARE(s.form.AktiverPlatz, 2);
    QCOMPARE(s.Text(2), QStringLiteral("Deaktiviert"));
    QCOMPARE(qb::choice::Entries(s.list), entries);
    QCOMPARE(s.Store(), before);
}

void TestDisplaySlots::enterPicks() {
    Slots s("0000000");
    s.Plus(7);
    qb::choice::Select(s.list, 5);  // "Batterie"
    QTest::keyClick(s.list, Qt::Key_A);  // other characters are the list's
    QCOMPARE(s.Text(7), QStringLiteral("Deaktiviert"));
    qb::choice::Select(s.list, 5);
    QTest::keyClick(s.list, Qt::Key_Return);
    QVERIFY(s.fx.prompts.messages.empty());
    QCOMPARE(s.Text(7), QStringLiteral("Batterie"));
    QVERIFY(s.form.AuswahlPanel->isHidden());
    QCOMPARE(s.Store(), s.Expected("0000005"));
}

// "+" of slot 2 while the panel serves slot 5: the panel moves and the pick goes to slot 2.
void TestDisplaySlots::plusOfAnotherSlotMovesThePanel() {
    Slots s("0000300");
    s.Plus(5);
    s.Plus(2);
    QCOMPARE(s.form.AuswahlPanel->pos(), QPoint(147, 204));
    QVERIFY(s.form.AuswahlPanel->isVisible());
    s.Pick("Ladedruck");
    QCOMPARE(s.Text(2), QStringLiteral("Ladedruck"));
    QCOMPARE(s.Text(5), QStringLiteral("Ladelufttemperatur"));
    QCOMPARE(s.Store(), s.Expected("0400300"));
}

// The choice list's value-name check: exactly the seven names, as written.
void TestDisplaySlots::valueNamesAreTheSevenExactly() {
    for (auto name : qb::kValueNames) QVERIFY(qb::choice::IsValueName(qb::ToQ(name)));
    for (const char* other : {"Deaktiviert", "", "wassertemperatur", "Oeltemperatur ", "Öltemperatur"})
        QVERIFY2(!qb::choice::IsValueName(QString::fromUtf8(other)), other);
}

QTEST_MAIN(TestDisplaySlots)
#include "test_display_slots.moc"
