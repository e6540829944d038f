// Pages whose tab is hidden stay out of reach: the keys that go from page to page visit the shown
// tabs only, in both directions, for every setting of the three switches that show the pages,
// locked and unlocked; neither an accessibility action nor the program brings a hidden page to
// the front. A tab that comes back takes its place among the shown ones, however the switches
// were turned on and off before.
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>
#include <QRadioButton>
#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "support/FormFixture.h"
#include "ui/Page1General.h"

using qbtest::FormFixture;

namespace {

struct Switches {
    bool greeting = false;
    bool can = false;
    bool warning = false;
};

// Record 0 with the three switches that show pages 2 to 4 (everything else as it stands).
std::string Record0(const Switches& s) {
    std::string digits = qbtest::kRecord0Digits;
    if (s.can) digits.replace(0, 2, "01");
    if (s.warning) digits.replace(24, 2, "01");
    if (s.greeting) digits.replace(28, 1, "1");
    return digits;
}

// The editor with an image of these switches open, saved once when it should be locked, shown
// and active so that keys reach it as a user's do.
struct Editor {
    FormFixture fx;
    TF_Tavrin& f;

    Editor(const Switches& s, bool locked) : f(fx.F()) {
        const QString path = fx.WriteImage(FormFixture::ImageLines(Record0(s)));
        fx.Open(path);
        if (locked) fx.Save();  // saving locks the editor
        fx.prompts.messages.clear();
        f.show();
        f.activateWindow();
        QApplication::setActiveWindow(&f);
    }

    // The page in front, by its name; also checks that tab bar and pages agree.
    QString Front() const {
        QWidget* page = f.PageControl1->currentWidget();
        const int index = f.PageControl1->currentIndex();
        if (!page || f.PageControl1->tabBar()->currentIndex() != index || f.PageControl1->widget(index) != page)
            return QStringLiteral("(tab bar and pages disagree)");
        return page->objectName();
    }
};

struct PageKey {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int step;    // +1 forward, -1 backward
    bool wraps;  // from the last tab on to the first (and back)
};

// The keys that go from page to page: anywhere in the window, and on the focused tab bar.
const PageKey kPageKeys[] = {
    {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier, +1, true},
    {"Ctrl+Shift+Tab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, -1, true},
    {"Ctrl+PgDown", Qt::Key_PageDown, Qt::ControlModifier, +1, true},
    {"Ctrl+PgUp", Qt::Key_PageUp, Qt::ControlModifier, -1, true},
    {"Right", Qt::Key_Right, Qt::NoModifier, +1, false},
    {"Left", Qt::Key_Left, Qt::NoModifier, -1, false},
};

}  // namespace

class TestHiddenTabs : public QObject {
    Q_OBJECT

private slots:
    void keysVisitTheShownTabsOnly_data() {
        QTest::addColumn<bool>("greeting");
        QTest::addColumn<bool>("can");
        QTest::addColumn<bool>("warning");
        QTest::addColumn<bool>("locked");
        for (int bits = 0; bits < 8; ++bits) {
            const bool greeting = bits & 1, can = bits & 2, warning = bits & 4;
            for (const bool locked : {false, true}) {
                const QString name = QStringLiteral("greeting %1, CAN %2, warning %3, %4")
                                         .arg(greeting ? "ON" : "OFF", can ? "ON" : "OFF", warning ? "ON" : "OFF",
                                              locked ? "locked" : "unlocked");
                QTest::newRow(qPrintable(name)) << greeting << can << warning << locked;
            }
        }
    }
    void keysVisitTheShownTabsOnly() {
        QFETCH(bool, greeting);
        QFETCH(bool, can);
        QFETCH(bool, warning);
        QFETCH(bool, locked);
        Editor e({greeting, can, warning}, locked);
        TF_Tavrin& f = e.f;
        // The shown pages in tab order.
        QStringList shown{QStringLiteral("TabSheet1")};
        if (!locked) {
            if (greeting) shown << QStringLiteral("TabSheet2");
            if (can) shown << QStringLiteral("TabSheet3");
            if (warning) shown << QStringLiteral("TabSheet4");
        }
        QStringList shownByEditor;
        for (QWidget* sheet : {f.TabSheet1, f.TabSheet2, f.TabSheet3, f.TabSheet4})
            if (f.IsTabShown(sheet)) shownByEditor << sheet->objectName();
        QCOMPARE(shownByEditor, shown);

        const int n = static_cast<int>(shown.size());
        QStringList wrong;
        for (const PageKey& k : kPageKeys) {
            // Forward from the first shown page, backward from the last, once round and one
            // step further, pressed on the focused control as a user presses it.
            const int start = k.step > 0 ? 0 : n - 1;
            f.PageControl1->setCurrentWidget(f.findChild<QWidget*>(shown.at(start)));
            f.PageControl1->tabBar()->setFocus();
            QStringList visited, expected;
            for (int press = 1; press <= n + 1; ++press) {
                QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &f;
                QTest::keyClick(target, k.key, k.modifiers);
                visited << e.Front();
                const int at = start + press * k.step;
                expected << shown.at(k.wraps ? (at % n + n) % n : std::clamp(at, 0, n - 1));
            }
            if (visited != expected)
                wrong << QStringLiteral("%1 visits %2, not %3").arg(k.name, visited.join(' '), expected.join(' '));
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
        QVERIFY(e.fx.prompts.messages.empty());
    }

    // From every state of the three switches, each switch turned over once in every order: after
    // each click the tab bar shows the pages that are ON, in page order, each with its title.
    // (Begrüssung OFF, Warneinstellungen ON, then CAN Dongle ON gives Page 1, CAN Dongle,
    // Warneinstellungen.)
    void tabsComeBackAtTheirPlace() {
        Editor e({}, false);
        TPage1General& p1 = *e.f.Page1;
        struct Switch {
            QRadioButton* on;
            QRadioButton* off;
            QString title;
        };
        const std::array<Switch, 3> switches{Switch{p1.RadioButton52, p1.RadioButton53, QStringLiteral("Begrüssungsanzeige")},
                                             Switch{p1.RadioButton1, p1.RadioButton2, QStringLiteral("CAN Dongle")},
                                             Switch{p1.RadioButton54, p1.RadioButton55, QStringLiteral("Warneinstellungen")}};
        const auto tabs = [&] {
            QStringList titles;
            for (int i = 0; i < e.f.PageControl1->count(); ++i) titles << e.f.PageControl1->tabText(i);
            return titles;
        };
        std::array<bool, 3> state{};  // what the user turned each switch to
        QStringList done;
        const auto turn = [&](std::size_t k, bool on) {
            QTest::mouseClick(on ? switches[k].on : switches[k].off, Qt::LeftButton);
            state[k] = on;
            done << switches[k].title + (on ? " ON" : " OFF");
        };
        const auto expected = [&] {
            QStringList titles{QStringLiteral("Page 1")};
            for (std::size_t k = 0; k < switches.size(); ++k)
                if (state[k]) titles << switches[k].title;
            return titles;
        };
        for (int start = 0; start < 8; ++start) {
            std::array<std::size_t, 3> order{0, 1, 2};
            do {
                // To the state to start from, then each switch turned over in this order.
                done.clear();
                std::vector<std::pair<std::size_t, bool>> clicks;
                for (std::size_t k = 0; k < switches.size(); ++k) clicks.push_back({k, (start & (1 << k)) != 0});
                for (const std::size_t k : order) clicks.push_back({k, !(start & (1 << k))});
                for (const auto& [k, on] : clicks) {
                    turn(k, on);
                    QVERIFY2(tabs() == expected(), qPrintable(done.join(", ") + ": tabs " + tabs().join(", ")));
                }
            } while (std::next_permutation(order.begin(), order.end()));
        }
        QVERIFY(e.fx.prompts.messages.empty());
    }

    // The image of the report: CAN dongle on, greeting and warning off; locked and unlocked.
    void noOtherWayBringsAHiddenPageForward_data() {
        QTest::addColumn<bool>("locked");
        QTest::newRow("unlocked") << false;
        QTest::newRow("locked") << true;
    }
    void noOtherWayBringsAHiddenPageForward() {
        QFETCH(bool, locked);
        Editor e({false, true, false}, locked);
        TF_Tavrin& f = e.f;
        QList<QWidget*> hidden{f.TabSheet2, f.TabSheet4};
        if (locked) hidden << f.TabSheet3;

        // The accessibility action of every page tab there is (a screen reader's "press").
        QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(f.PageControl1->tabBar());
        QVERIFY(bar);
        QStringList pressed;
        for (int i = 0; i < bar->childCount(); ++i) {
            QAccessibleInterface* tab = bar->child(i);
            if (!tab || tab->role() != QAccessible::PageTab || !tab->actionInterface()) continue;
            f.PageControl1->setCurrentWidget(f.TabSheet1);
            pressed << tab->text(QAccessible::Name);
            tab->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            QVERIFY2(f.IsTabShown(f.PageControl1->currentWidget()),
                     qPrintable("pressing the tab " + tab->text(QAccessible::Name) + " shows a hidden page"));
            QCOMPARE(e.Front(), f.PageControl1->currentWidget()->objectName());
        }
        QVERIFY(pressed.contains(QStringLiteral("Page 1")));

        // The program's own request for a hidden page leaves the page in front as it is.
        for (QWidget* sheet : hidden) {
            f.PageControl1->setCurrentWidget(f.TabSheet1);
            f.PageControl1->setCurrentWidget(sheet);
            QCOMPARE(e.Front(), QStringLiteral("TabSheet1"));
        }
    }
};

QTEST_MAIN(TestHiddenTabs)
#include "test_hidden_tabs.moc"
