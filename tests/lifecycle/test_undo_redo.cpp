// "Rückgängig" and "Wiederholen" through the real window: seeded random runs of the user's
// actions (radio buttons, "Mod 2" among them, "+" with a pick, "-", bars moved by keys and by
// dragging, greeting lines typed into with refused characters and pastes), then every step taken
// back to the open and done again to the end, each state compared whole with the one the user
// saw, and the bytes a save writes compared with those of the image as opened.
#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>
#include <functional>

#include "image/HexText.h"
#include "records/ChoiceList.h"
#include "support/FormFixture.h"
#include "support/Unreadable.h"
#include "ui/Page1General.h"
#include "ui/Page2Greeting.h"
#include "ui/Page3Can.h"
#include "ui/Page4Warning.h"
#include "ui/U_Tavrin.h"

using qbtest::FormFixture;

namespace {

// Everything the window shows and holds, one line per control, and the page in front apart.
struct Described {
    QStringList lines;
    QString front;
    bool operator==(const Described&) const = default;
};

Described Describe(TF_Tavrin& f) {
    Described d;
    for (QWidget* w : f.findChildren<QWidget*>()) {
        // The program's controls; Qt's parts of them (a list's scroll bars) and the windows that
        // come and go (a tool tip, a menu) are Qt's business.
        if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt")) || w->isWindow()) continue;
        QString line = w->objectName() + QLatin1Char(' ') + QLatin1String(w->metaObject()->className());
        line += QStringLiteral(" hidden=%1 enabled=%2").arg(w->isHidden()).arg(w->isEnabled());
        // Where it stands where the user sees it (a page not shown yet is laid out when it is).
        if (w->isVisible()) line += QStringLiteral(" at=%1,%2,%3,%4").arg(w->x()).arg(w->y()).arg(w->width()).arg(w->height());
        if (auto* b = qobject_cast<QAbstractButton*>(w)) line += QStringLiteral(" checked=%1").arg(b->isChecked());
        if (auto* s = qobject_cast<QAbstractSlider*>(w))
            line += QStringLiteral(" value=%1 of %2..%3").arg(s->value()).arg(s->minimum()).arg(s->maximum());
        if (auto* e = qobject_cast<QLineEdit*>(w)) line += QStringLiteral(" text=") + e->text();
        if (auto* l = qobject_cast<QLabel*>(w)) line += QStringLiteral(" text=") + l->text();
        if (auto* list = qobject_cast<QListWidget*>(w)) {
            QStringList selected;
            for (const QListWidgetItem* item : list->selectedItems()) selected << QString::number(list->row(item));
            line += QStringLiteral(" entries=%1 current=%2 selected=%3")
                        .arg(qb::choice::Entries(list).join(QLatin1Char('|')))
                        .arg(list->currentRow())
                        .arg(selected.join(QLatin1Char(',')));
        }
        line += QStringLiteral(" tip=") + w->toolTip() + QStringLiteral(" description=") + w->accessibleDescription();
        d.lines << line;
    }
    for (QWidget* sheet : {f.TabSheet1, f.TabSheet2, f.TabSheet3, f.TabSheet4})
        d.lines << QStringLiteral("tab %1 shown=%2").arg(sheet->objectName()).arg(f.IsTabShown(sheet));
    d.lines << QStringLiteral("slot %1").arg(f.AktiverPlatz);
    QString fields;
    for (const std::string& t : f.Page1->FieldTexts) fields += QString::fromStdString(t) + QLatin1Char('|');
    d.lines << QStringLiteral("fields ") + fields;
    d.lines << QString::fromStdString("hex " + f.Page2->Zeile1Hex + " " + f.Page2->Zeile2Hex + " " +
                                      f.Page4->WarnTempHex + " " + f.Page4->WarnRohwertHex);
    for (int k = 0; k < 4; ++k) d.lines << QString::fromStdString("store " + f.Image.StoreLine(k));
    for (const std::string& line : f.Image.ListBox2()) d.lines << QString::fromStdString("ListBox2 " + line);
    // Taking a tab out and putting it back changes the order of the children, not the window.
    d.lines.sort();
    d.front = f.PageControl1->currentWidget()->objectName();
    return d;
}

// The lines that differ, for a failure message.
QString Difference(const Described& got, const Described& want) {
    QStringList out;
    if (got.front != want.front) out << QStringLiteral("front page %1, wanted %2").arg(got.front, want.front);
    for (const QString& l : got.lines)
        if (!want.lines.contains(l)) out << QStringLiteral("+ ") + l;
    for (const QString& l : want.lines)
        if (!got.lines.contains(l)) out << QStringLiteral("- ") + l;
    return out.mid(0, 12).join(QLatin1Char('\n'));
}

// The settings alone: what changes the image (the selection panel, the choice list's selection
// and AktiverPlatz follow the user's picking; the page in front and the places of what it shows
// are where the user looks).
QStringList Settings(const Described& d) {
    static const QRegularExpression place(QStringLiteral(" at=[-0-9,]+"));
    QStringList lines;
    for (const QString& l : d.lines)
        if (!l.startsWith(QLatin1String("AuswahlPanel ")) && !l.startsWith(QLatin1String("ListBox1 ")) &&
            !l.startsWith(QLatin1String("slot ")) && !l.startsWith(QLatin1String("TabSheet")))
            lines << QString(l).remove(place);
    return lines;
}

// Images to start from: everything on with every slot given, everything off, "Mod 2".
std::string Hex(const std::string& text) {
    std::string out;
    for (unsigned char c : text) out += qb::ByteToHex(c);
    return out;
}
const std::string kFullRecord0 = "01" "15" "01" "1234567" "0" "01" "01" "01" "01" "01" "01" "00" "13" "0A";
const std::string kMod2Record0 = "01" "13" "02" "1200400" "0" "00" "01" "00" "01" "00" "01" "00" "17" "0A";
std::string CanRows(int every) {
    std::string can;
    for (int k = 0; k < 16; ++k) can += (k % every == 0) ? "01" : "00";
    return can;
}

struct Window {
    FormFixture fx;
    TF_Tavrin& f;
    QRandomGenerator random;
    QString path;

    Window(const std::vector<std::string>& lines, quint32 seed) : f(fx.F()), random(seed) {
        f.KeepUndoHistory();
        f.show();
        f.activateWindow();
        QApplication::setActiveWindow(&f);
        path = fx.WriteImage(lines);
        fx.Open(path);
    }

    int Pick(int n) { return static_cast<int>(random.bounded(static_cast<quint32>(n))); }
    template <typename T>
    T Any(const std::vector<T>& from) { return from.at(static_cast<std::size_t>(Pick(static_cast<int>(from.size())))); }

    // The page of the control in front, as the user brings it there (its tab).
    void Front(QWidget* control) {
        for (QWidget* sheet : {f.TabSheet1, f.TabSheet2, f.TabSheet3, f.TabSheet4})
            if (sheet->isAncestorOf(control)) f.PageControl1->tabBar()->setCurrentIndex(f.PageControl1->indexOf(sheet));
    }
    // Controls the user can reach now: on a shown page, visible there and enabled.
    template <typename W>
    std::vector<W*> Reachable(const QList<W*>& all) {
        std::vector<W*> out;
        for (W* w : all) {
            bool onShownPage = false;
            for (QWidget* sheet : {f.TabSheet1, f.TabSheet2, f.TabSheet3, f.TabSheet4})
                if (sheet->isAncestorOf(w) && f.IsTabShown(sheet)) onShownPage = true;
            if (onShownPage && w->isEnabled() && !w->isHidden() && w->parentWidget()->isVisibleTo(&f)) out.push_back(w);
        }
        return out;
    }
    // A control of a run ("the focus leaves it") is left first if it has the focus already.
    void LeaveIfFocused(QWidget* w) {
        if (w->hasFocus()) f.PageControl1->tabBar()->setFocus(Qt::BacktabFocusReason);
    }

    // --- the user's actions. Each picks its control and brings its page to the front, then
    // returns the input itself (nothing when the action cannot be done now).
    using Input = std::function<void()>;
    Input ClickRadio() {
        const auto radios = Reachable(f.findChildren<QRadioButton*>());
        if (radios.empty()) return {};
        QRadioButton* radio = Any(radios);
        Front(radio);
        return [radio] { QTest::mouseClick(radio, Qt::LeftButton); };
    }
    // "Mod 2" when it is not chosen, else "OFF" or "Mod 1".
    Input StartBehaviour() {
        TPage1General& p = *f.Page1;
        QRadioButton* radio = p.RadioButton7->isChecked() ? (Pick(2) == 0 ? p.RadioButton8 : p.RadioButton3) : p.RadioButton7;
        Front(radio);
        return [radio] { QTest::mouseClick(radio, Qt::LeftButton); };
    }
    Input PlusAndPick() {
        const auto pluses = Reachable(QList<QAbstractButton*>(f.Page1->PlusButton.begin(), f.Page1->PlusButton.end()));
        if (pluses.empty()) return {};
        Front(f.TabSheet1);
        return [this, plus = Any(pluses)] {
            QTest::mouseClick(plus, Qt::LeftButton);
            QListWidget* list = f.ListBox1;
            if (list->count() == 0) return;
            QListWidgetItem* item = list->item(Pick(list->count()));
            const QPoint at = list->visualItemRect(item).center();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            if (Pick(2) == 0)
                QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
            else
                QTest::keyClick(list, Qt::Key_Return);
        };
    }
    Input Minus() {
        const auto minuses = Reachable(QList<QAbstractButton*>(f.Page1->MinusButton.begin(), f.Page1->MinusButton.end()));
        if (minuses.empty()) return {};
        Front(f.TabSheet1);
        return [minus = Any(minuses)] { QTest::mouseClick(minus, Qt::LeftButton); };
    }
    std::vector<QScrollBar*> Bars() {
        return Reachable(QList<QScrollBar*>{f.Page1->ScrollBar1, f.Page1->ScrollBar2, f.Page4->ScrollBar3});
    }
    Input BarKeys() {
        const auto bars = Bars();
        if (bars.empty()) return {};
        QScrollBar* bar = Any(bars);
        Front(bar);
        LeaveIfFocused(bar);
        return [this, bar] {
            bar->setFocus(Qt::TabFocusReason);
            const int presses = 1 + Pick(4);
            for (int i = 0; i < presses; ++i) QTest::keyClick(bar, Pick(3) == 0 ? Qt::Key_Left : Qt::Key_Right);
        };
    }
    Input BarDrag() {
        const auto bars = Bars();
        if (bars.empty()) return {};
        QScrollBar* bar = Any(bars);
        Front(bar);
        return [this, bar] { Drag(bar); };
    }
    void Drag(QScrollBar* bar) {
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = bar->orientation();
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.sliderValue = bar->value();
        option.singleStep = bar->singleStep();
        option.pageStep = bar->pageStep();
        option.subControls = QStyle::SC_All;
        const QRect handle = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
        QPoint at = handle.center();
        QTest::mousePress(bar, Qt::LeftButton, {}, at);
        const int dx = (Pick(2) == 0 ? -1 : 1) * (4 + Pick(8));
        for (int i = 0; i < 3; ++i) {
            at.rx() += dx;
            QMouseEvent move(QEvent::MouseMove, at, bar->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(bar, &move);
        }
        QTest::mouseRelease(bar, Qt::LeftButton, {}, at);
    }
    Input Type() {
        if (!f.IsTabShown(f.TabSheet2)) return {};
        QLineEdit* line = Pick(2) == 0 ? f.Page2->Edit29 : f.Page2->Edit30;
        Front(line);
        LeaveIfFocused(line);
        return [this, line] { TypeInto(line); };
    }
    void TypeInto(QLineEdit* line) {
        QTest::mouseClick(line, Qt::LeftButton);
        const int keys = 1 + Pick(5);
        for (int i = 0; i < keys; ++i) {
            switch (Pick(5)) {
                case 0: QTest::keyClick(line, Qt::Key_Backspace); break;
                case 1: QTest::keyClicks(line, QStringLiteral("%")); break;  // refused
                case 2:
                    QGuiApplication::clipboard()->setText(Pick(2) == 0 ? QStringLiteral("ab") : QStringLiteral("a#"));
                    QTest::keyClick(line, Qt::Key_V, Qt::ControlModifier);
                    break;
                default: QTest::keyClicks(line, QString(QChar(u"xyZ9 +"[Pick(6)])));
            }
        }
    }

    // One random action of the kinds that can be done now: its control chosen and its page in
    // front; the input to make.
    Input AnyAction() {
        const std::vector<std::function<Input()>> kinds{
            [this] { return ClickRadio(); },      [this] { return StartBehaviour(); }, [this] { return PlusAndPick(); },
            [this] { return Minus(); },           [this] { return BarKeys(); },       [this] { return BarDrag(); },
            [this] { return Type(); }};
        for (;;)
            if (Input input = Any(kinds)()) return input;
    }

    // "Rückgängig" and "Wiederholen" by their keys where the focus is, or from the menu.
    void Undo(bool byKey) {
        if (byKey)
            QTest::keyClick(Target(), Qt::Key_Z, Qt::ControlModifier);
        else
            f.Rckgngig1->trigger();
    }
    void Redo(bool byKey) {
        if (byKey && Pick(2) == 0)
            QTest::keyClick(Target(), Qt::Key_Y, Qt::ControlModifier);
        else if (byKey)
            QTest::keyClick(Target(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        else
            f.Wiederholen1->trigger();
    }
    QWidget* Target() { return QApplication::focusWidget() ? QApplication::focusWidget() : &f; }

    std::vector<std::string> Saved() {
        fx.Save();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return {};
        std::vector<std::string> lines;
        for (const QByteArray& l : file.readAll().split('\n')) lines.push_back(l.toStdString());
        return lines;
    }
};

}  // namespace

class TestUndoRedo : public QObject {
    Q_OBJECT

private slots:
    void stepsBackToTheOpenAndForwardToTheEnd_data();
    void stepsBackToTheOpenAndForwardToTheEnd();
    void theEditMenu();
    void keysInAGreetingLine();
    void aGreetingLineIsOneStepWhenAnotherWindowTakesTheFocusForAMoment_data();
    void aGreetingLineIsOneStepWhenAnotherWindowTakesTheFocusForAMoment();
};

void TestUndoRedo::stepsBackToTheOpenAndForwardToTheEnd_data() {
    QTest::addColumn<QStringList>("image");
    QTest::addColumn<quint32>("seed");
    auto lines = [](const std::string& r0, const std::string& r1, const std::string& r2) {
        QStringList out;
        for (const std::string& l : FormFixture::ImageLines(r0, r1, r2, qbtest::kRecord3Digits))
            out << QString::fromStdString(l);
        return out;
    };
    const QStringList full = lines(kFullRecord0, Hex("HALLO 12") + Hex("FAHRER  "), CanRows(2));
    const QStringList plain = lines(qbtest::kRecord0Digits, std::string(32, '0'), std::string(32, '0'));
    const QStringList mod2 = lines(kMod2Record0, Hex("GUTE    ") + Hex("FAHRT   "), CanRows(3));
    for (const quint32 seed : {1u, 2u, 3u, 4u}) {
        QTest::addRow("everything on, seed %u", seed) << full << seed;
        QTest::addRow("everything off, seed %u", seed) << plain << seed;
        QTest::addRow("Mod 2, seed %u", seed) << mod2 << seed;
    }
}

void TestUndoRedo::stepsBackToTheOpenAndForwardToTheEnd() {
    QFETCH(QStringList, image);
    QFETCH(quint32, seed);
    std::vector<std::string> lines;
    for (const QString& l : image) lines.push_back(l.toStdString());
    Window w(lines, seed);
    TF_Tavrin& f = w.f;
    QVERIFY(QTest::qWaitForWindowActive(&f));
    const Described opened = Describe(f);
    const qb::Lines openedLines = f.Image.ListBox2();
    QVERIFY(!f.Rckgngig1->isEnabled() && !f.Wiederholen1->isEnabled());

    // The actions; each that changed the settings is a step, with the states before and after.
    struct Step {
        Described before, after;
    };
    std::vector<Step> steps;
    for (int i = 0; i < 25; ++i) {
        const Window::Input input = w.AnyAction();
        Described before = Describe(f);
        input();
        Described after = Describe(f);
        if (Settings(after) != Settings(before)) steps.push_back({std::move(before), std::move(after)});
    }
    QVERIFY2(steps.size() >= 8, "too few of the actions changed anything");
    QVERIFY(!f.Wiederholen1->isEnabled());

    // Back to the open, step by step.
    for (std::size_t k = steps.size(); k-- > 0;) {
        QVERIFY2(f.Rckgngig1->isEnabled(), qPrintable(QStringLiteral("step %1 cannot be taken back").arg(k)));
        w.Undo(k % 2 == 0);
        const Described now = Describe(f);
        QVERIFY2(now == steps[k].before, qPrintable(QStringLiteral("before step %1:\n").arg(k) + Difference(now, steps[k].before)));
    }
    QVERIFY(!f.Rckgngig1->isEnabled());
    QVERIFY(f.Wiederholen1->isEnabled());
    // The image as opened (the page in front is the one the first step was made on).
    QCOMPARE(Describe(f).lines, opened.lines);
    QCOMPARE(f.Image.ListBox2(), openedLines);

    // Forward to the end.
    for (std::size_t k = 0; k < steps.size(); ++k) {
        QVERIFY(f.Wiederholen1->isEnabled());
        w.Redo(k % 2 == 1);
        const Described now = Describe(f);
        QVERIFY2(now == steps[k].after, qPrintable(QStringLiteral("after step %1:\n").arg(k) + Difference(now, steps[k].after)));
    }
    QVERIFY(!f.Wiederholen1->isEnabled());

    // Back some steps, then a new step: nothing is left to be done again.
    const std::size_t back = 1 + static_cast<std::size_t>(w.Pick(static_cast<int>(steps.size())));
    for (std::size_t i = 0; i < back; ++i) w.Undo(i % 2 == 0);
    const Described afterUndo = Describe(f);
    QVERIFY(f.Wiederholen1->isEnabled());
    QRadioButton* off = f.Page1->RadioButton12;  // "Oeltemperatur runden"
    QRadioButton* on = f.Page1->RadioButton11;
    w.Front(off);
    const Described beforeNew = Describe(f);
    QTest::mouseClick(off->isChecked() ? on : off, Qt::LeftButton);
    const Described changed = Describe(f);
    QVERIFY(Settings(changed) != Settings(afterUndo));
    QVERIFY(!f.Wiederholen1->isEnabled());
    w.Redo(true);
    QCOMPARE(Describe(f), changed);
    w.Undo(true);
    QVERIFY2(Describe(f) == beforeNew, qPrintable(Difference(Describe(f), beforeNew)));
    QCOMPARE(Settings(beforeNew), Settings(afterUndo));

    // All the way back: a save writes what a save right after the open writes.
    while (f.Rckgngig1->isEnabled()) w.Undo(false);
    QCOMPARE(Describe(f).lines, opened.lines);
    const std::vector<std::string> saved = w.Saved();
    QVERIFY(!f.Rckgngig1->isEnabled() && !f.Wiederholen1->isEnabled());
    Window fresh(lines, seed);
    QCOMPARE(fresh.Saved(), saved);
}

// The menu between "Datei" and "Info", its items disabled with nothing to take back or do again
// and while the editor is locked; the file commands keep the history as it is when they fail or
// are cancelled, and a save or another open ends it.
void TestUndoRedo::theEditMenu() {
    Window w(FormFixture::ImageLines(), 7);
    TF_Tavrin& f = w.f;
    QStringList menus;
    for (QAction* a : f.MainMenu1->actions()) menus << a->text();
    QCOMPARE(menus, QStringList({"Datei", "Bearbeiten", "Info"}));
    QCOMPARE(f.Bearbeiten1->actions(), QList<QAction*>({f.Rckgngig1, f.Wiederholen1}));
    QCOMPARE(f.Rckgngig1->text(), QStringLiteral("Rückgängig"));
    QCOMPARE(f.Wiederholen1->text(), QStringLiteral("Wiederholen"));
    QCOMPARE(f.Rckgngig1->shortcuts(), QKeySequence::keyBindings(QKeySequence::Undo));
    QVERIFY(f.Wiederholen1->shortcuts().contains(QKeySequence(QStringLiteral("Ctrl+Y"))));
    QVERIFY(f.Wiederholen1->shortcuts().contains(QKeySequence(QStringLiteral("Ctrl+Shift+Z"))));
    for (QAction* a : f.Datei1->actions()) QVERIFY2(a->shortcuts().isEmpty(), qPrintable(a->text()));

    QRadioButton* on = f.Page1->RadioButton11;
    QTest::mouseClick(on, Qt::LeftButton);
    QVERIFY(f.Rckgngig1->isEnabled());
    // A cancelled open, an open of a missing file, a cancelled "Datei speichern unter ...".
    w.fx.prompts.openAnswers.push_back(std::nullopt);
    w.fx.Command(&TF_Tavrin::HEXDateiffnen1Click);
    w.fx.Open(w.fx.dir.Path("File/gone.eep"));
    w.fx.prompts.saveAnswers.push_back(std::nullopt);
    w.fx.Command(&TF_Tavrin::HEXDateispeichernunter1Click);
    QVERIFY(f.Rckgngig1->isEnabled());
    f.Rckgngig1->trigger();
    QVERIFY(!on->isChecked());
    QVERIFY(f.Wiederholen1->isEnabled());
    // "+" and an entry clicked, then Esc: no step; the next step begins from there.
    QTest::mouseClick(f.Page1->PlusButton[2], Qt::LeftButton);
    QListWidget* list = f.ListBox1;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
    QTest::keyClick(list, Qt::Key_Escape);
    QVERIFY(f.AuswahlPanel->isHidden());
    QVERIFY(!f.Rckgngig1->isEnabled());
    const Described abandoned = Describe(f);
    QTest::mouseClick(f.Page1->RadioButton29, Qt::LeftButton);  // "Abgastemperatur runden" ON
    f.Rckgngig1->trigger();
    QVERIFY2(Describe(f) == abandoned, qPrintable(Difference(Describe(f), abandoned)));
    QCOMPARE(f.AktiverPlatz, 3);
    QCOMPARE(qb::choice::SelectedIndex(list), 2);
    // A change that ends in the error box (the image file cannot be read for the record) is no
    // step, and leaves the history as it was.
    {
        const qbtest::UnreadableFile unreadable(w.path);
        f.CurrentFileName = unreadable.Path();
        w.fx.prompts.messages.clear();
        QTest::mouseClick(f.Page1->RadioButton13, Qt::LeftButton);  // "Wassertemperatur runden" ON
        QCOMPARE(w.fx.prompts.messages.size(), std::size_t(1));
        QCOMPARE(w.fx.prompts.messages[0].icon, MsgIcon::Stop);
        QVERIFY(!f.Rckgngig1->isEnabled());
        QVERIFY(f.Wiederholen1->isEnabled());
        QFile::setPermissions(w.path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        f.CurrentFileName = w.path;
    }
    // Another open starts afresh.
    w.fx.Open(w.path);
    QVERIFY(!f.Rckgngig1->isEnabled() && !f.Wiederholen1->isEnabled());
    QTest::mouseClick(on, Qt::LeftButton);
    QVERIFY(f.Rckgngig1->isEnabled());
    // A save locks the editor: nothing to take back.
    w.fx.Save();
    QVERIFY(!f.Rckgngig1->isEnabled() && !f.Wiederholen1->isEnabled());
    f.Rckgngig1->trigger();
    QVERIFY(on->isChecked());
}

// In a greeting line Ctrl+Z takes back the editor's step, the whole text typed there, not the
// line's own last keystroke; the other keys do it again, and with nothing to do again they do
// nothing, in the line either.
void TestUndoRedo::keysInAGreetingLine() {
    Window w(FormFixture::ImageLines(kFullRecord0, Hex("HALLO 12") + Hex("FAHRER  "), CanRows(2), qbtest::kRecord3Digits), 1);
    TF_Tavrin& f = w.f;
    QVERIFY(QTest::qWaitForWindowActive(&f));
    QLineEdit* line = f.Page2->Edit29;
    w.Front(line);
    const Described opened = Describe(f);
    QTest::mouseClick(line, Qt::LeftButton);
    QTest::keyClick(line, Qt::Key_Backspace);
    QTest::keyClick(line, Qt::Key_Backspace);
    QTest::keyClicks(line, QStringLiteral("ab"));
    const Described typed = Describe(f);
    QCOMPARE(line->text(), QStringLiteral("HALLO AB"));
    QCOMPARE(QApplication::focusWidget(), line);

    QTest::keyClick(line, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY2(Describe(f) == opened, qPrintable(Difference(Describe(f), opened)));
    QVERIFY(!f.Rckgngig1->isEnabled());
    QTest::keyClick(line, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(line->text(), QStringLiteral("HALLO 12"));
    QTest::keyClick(line, Qt::Key_Y, Qt::ControlModifier);
    QVERIFY2(Describe(f) == typed, qPrintable(Difference(Describe(f), typed)));
    QTest::keyClick(line, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(Describe(f), typed);
}

// The text typed into a greeting line is one step, also where another window takes the focus
// between two keys and gives it back: a message box of the editor's, or another application
// (the editor's window is then active no more).
void TestUndoRedo::aGreetingLineIsOneStepWhenAnotherWindowTakesTheFocusForAMoment_data() {
    QTest::addColumn<bool>("messageBox");
    QTest::newRow("a message box") << true;
    QTest::newRow("another application") << false;
}

void TestUndoRedo::aGreetingLineIsOneStepWhenAnotherWindowTakesTheFocusForAMoment() {
    QFETCH(bool, messageBox);
    Window w(FormFixture::ImageLines(kFullRecord0, Hex("HALLO 12") + Hex("FAHRER  "), CanRows(2), qbtest::kRecord3Digits), 1);
    TF_Tavrin& f = w.f;
    QVERIFY(QTest::qWaitForWindowActive(&f));
    QLineEdit* line = f.Page2->Edit29;
    w.Front(line);
    const Described opened = Describe(f);
    QTest::mouseClick(line, Qt::LeftButton);
    QTest::keyClick(line, Qt::Key_Backspace);
    if (messageBox) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Quillbrook"), QStringLiteral("Hinweis"), QMessageBox::Ok, &f);
        box.show();
        QApplication::setActiveWindow(&box);
        QVERIFY(QTest::qWaitForWindowActive(&box));
        QVERIFY(box.isAncestorOf(QApplication::focusWidget()));
    } else {
        QApplication::setActiveWindow(nullptr);
        QCOMPARE(QApplication::focusWidget(), nullptr);
    }
    QApplication::setActiveWindow(&f);
    QVERIFY(QTest::qWaitForWindowActive(&f));
    QCOMPARE(QApplication::focusWidget(), line);
    QTest::keyClicks(line, QStringLiteral("x"));
    QCOMPARE(line->text(), QStringLiteral("HALLO 1X"));

    f.Rckgngig1->trigger();
    QVERIFY2(Describe(f) == opened, qPrintable(Difference(Describe(f), opened)));
    QVERIFY(!f.Rckgngig1->isEnabled());
}

QTEST_MAIN(TestUndoRedo)
#include "test_undo_redo.moc"
