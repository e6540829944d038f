// Every text the program shows fits the control that shows it, in the font actually used and at
// the scale the test runs with (CTest runs it at 100 %, 125 %, 150 % and 200 % through
// QT_SCALE_FACTOR): labels, radio buttons, "+" and "-" buttons, tab titles, the status bars, the
// About box, and each edit with the longest text it can be given. No such control overlaps a
// neighbour or reaches past its panel.
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>
#include <map>

#include "image/HexText.h"
#include "image/QtText.h"
#include "records/Greeting.h"
#include "records/SlotCodes.h"
#include "records/WarningTable.h"
#include "support/FormFixture.h"
#include "ui/Page1General.h"
#include "ui/U_Intro.h"

namespace {

using qbtest::FormFixture;

// The controls' own style options (their initStyleOption is protected).
struct LineEditPeek : QLineEdit {
    using QLineEdit::initStyleOption;
};
struct RadioPeek : QRadioButton {
    using QRadioButton::initStyleOption;
};
struct TabBarPeek : QTabBar {
    using QTabBar::initStyleOption;
};

// Record 0 with the CAN dongle, the greeting and the warning settings on: all four tabs show.
const std::string kAllTabsRecord0 = "01" "14" "00" "5F" "0000000000000000" "01" "00" "13" "0A";

// Where a one-line text drawn from x = 0 puts ink or advances the pen: from the leftmost to the
// rightmost of both, so that an italic or bold overhang counts.
struct Extent {
    int left;
    int width;
    int inkHeight;
};
Extent ExtentOf(const QFontMetrics& fm, const QString& text) {
    const QRect ink = fm.boundingRect(text);
    const int advance = fm.horizontalAdvance(text);
    const int left = qMin(0, ink.left());
    return {left, qMax(advance, ink.right() + 1) - left, fm.tightBoundingRect(text).height()};
}

QString NameOf(const QWidget* w) {
    QString name = w->objectName();
    if (name.isEmpty()) name = QString::fromLatin1(w->metaObject()->className());
    if (w->parentWidget() && !w->parentWidget()->objectName().isEmpty())
        name = w->parentWidget()->objectName() + '/' + name;
    return name;
}

// The longest texts each edit can be given, by the edit's name; an edit not named here is
// checked with the text it holds.
std::map<QString, QStringList> LongestContents(const QLineEdit* greetingEdit) {
    std::map<QString, QStringList> texts;
    QStringList slotTexts;
    for (const qb::SlotCode& c : qb::kSlotCodes) slotTexts << qb::ToQ(c.text);
    for (int slot = 1; slot <= 7; ++slot) texts[QStringLiteral("Edit%1").arg(slot)] = slotTexts;

    namespace w = qb::warning;
    QStringList degrees{QStringLiteral(" --- °C")}, raw, hexByte;
    for (int t = w::kMinTemperature; t <= w::kMaxTemperature; ++t) {
        degrees << qb::ToQ(w::DegreesText(t));
        raw << qb::BytesToQ(std::string(w::RawValueFor(t)));
    }
    for (unsigned b = 0; b < 256; ++b) hexByte << qb::BytesToQ(qb::ByteToHex(b));
    texts[QStringLiteral("Edit38")] = degrees;
    texts[QStringLiteral("Edit37")] = raw;
    texts[QStringLiteral("Edit36")] = hexByte;

    // A greeting line: eight times its widest character (lines are shown in capitals).
    const QFontMetrics fm(greetingEdit->font());
    QChar widest;
    for (int code = 32; code < 256; ++code) {
        const QString c = qb::BytesToQ(std::string(1, static_cast<char>(code)));
        if (!qb::greeting::IsAllowedCharacter(code) || c != c.toUpper() || c.at(0).isSpace()) continue;
        if (widest.isNull() || fm.horizontalAdvance(c) > fm.horizontalAdvance(widest)) widest = c.at(0);
    }
    const QString line(qb::greeting::kLineLength, widest);
    texts[QStringLiteral("Edit29")] = QStringList{line};
    texts[QStringLiteral("Edit30")] = QStringList{line};
    return texts;
}

class FitCheck {
public:
    QStringList faults;

    // Checks every visible control below root that shows a text.
    void Walk(QWidget* root, const std::map<QString, QStringList>& longest) {
        for (QWidget* w : root->findChildren<QWidget*>()) {
            if (!w->isVisible()) continue;
            if (auto* label = qobject_cast<QLabel*>(w)) {
                if (!label->text().isEmpty()) Label(label);
            } else if (auto* radio = qobject_cast<QRadioButton*>(w)) {
                Radio(radio);
            } else if (auto* tool = qobject_cast<QToolButton*>(w)) {
                if (!tool->text().isEmpty() && !tool->parentWidget()->inherits("QTabBar")) Tool(tool);
            } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
                const auto found = longest.find(edit->objectName());
                LineEdit(edit, found != longest.end() ? found->second : QStringList{edit->text()});
            } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
                Tabs(tabs);
            } else if (auto* list = qobject_cast<QListWidget*>(w)) {
                List(list);
            }
        }
    }

private:
    void Fault(const QWidget* w, const QString& text, const QString& what) {
        faults << QStringLiteral("%1 \"%2\": %3").arg(NameOf(w), text, what);
    }

    // The text, placed in area with the given alignment, stays inside the area.
    void TextInArea(const QWidget* w, const QString& text, const QRect& area, Qt::Alignment align) {
        const Extent e = ExtentOf(w->fontMetrics(), text);
        int x = area.left();
        if (align & Qt::AlignHCenter) x = area.left() + (area.width() - (e.width + e.left)) / 2;
        if (align & Qt::AlignRight) x = area.right() + 1 - (e.width + e.left);
        if (e.width > area.width() || x + e.left < area.left() || x + e.left + e.width > area.right() + 1 ||
            area.left() < 0 || area.right() >= w->width())
            Fault(w, text, QStringLiteral("needs %1 px, has %2").arg(e.width).arg(qMin(area.right() + 1, w->width()) - qMax(area.left(), 0)));
        if (e.inkHeight > area.height()) Fault(w, text, QStringLiteral("needs %1 px height, has %2").arg(e.inkHeight).arg(area.height()));
        Placed(w, text);
    }

    // The control lies inside its parent's contents and overlaps no visible sibling.
    void Placed(const QWidget* w, const QString& text) {
        const QWidget* parent = w->parentWidget();
        if (!parent) return;
        if (!parent->contentsRect().contains(w->geometry()))
            Fault(w, text, QStringLiteral("reaches past its parent %1").arg(NameOf(parent)));
        for (const QObject* o : parent->children()) {
            const auto* sibling = qobject_cast<const QWidget*>(o);
            if (!sibling || sibling == w || !sibling->isVisible() || sibling->isWindow()) continue;
            if (sibling->objectName() == QLatin1String("AuswahlPanel")) continue;  // a pop-up over the rows
            if (w->geometry().intersects(sibling->geometry()))
                Fault(w, text, QStringLiteral("overlaps %1").arg(NameOf(sibling)));
        }
    }

    void Label(QLabel* label) {
        if (label->pixmap().isNull() == false) return;
        TextInArea(label, label->text(), label->contentsRect(), label->alignment());
    }

    void Radio(QRadioButton* radio) {
        QStyleOptionButton option;
        (radio->*(&RadioPeek::initStyleOption))(&option);
        const QRect area = radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, radio);
        TextInArea(radio, radio->text(), area, Qt::AlignLeft);
    }

    void Tool(QToolButton* button) {
        const int frame = button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
        TextInArea(button, button->text(), button->rect().adjusted(frame, frame, -frame, -frame), Qt::AlignHCenter);
    }

    // QLineEdit scrolls its text once the text's width plus the cursor's pixel exceeds the
    // contents less its two-pixel margins.
    void LineEdit(QLineEdit* edit, const QStringList& texts) {
        QStyleOptionFrame option;
        (edit->*(&LineEditPeek::initStyleOption))(&option);
        QRect area = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
        area = area.marginsRemoved(edit->textMargins()).adjusted(2, 0, -2, 0);
        for (const QString& text : texts) {
            const int needed = edit->fontMetrics().horizontalAdvance(text) + 1;
            if (needed > area.width()) Fault(edit, text, QStringLiteral("needs %1 px, has %2").arg(needed).arg(area.width()));
        }
        Placed(edit, texts.value(0));
    }

    // An item view draws an item's text inside its row less a margin on either side, and only
    // the part of the row within the viewport is seen.
    void List(QListWidget* list) {
        const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
        for (int i = 0; i < list->count(); ++i) {
            const QString text = list->item(i)->text();
            const QRect row = list->visualItemRect(list->item(i)).intersected(list->viewport()->rect());
            const int needed = list->fontMetrics().horizontalAdvance(text) + 2 * margin;
            if (needed > row.width() || row.height() < list->fontMetrics().height())
                Fault(list, text, QStringLiteral("needs %1 px, the row shows %2 x %3").arg(needed).arg(row.width()).arg(row.height()));
        }
    }

    void Tabs(QTabBar* bar) {
        for (int i = 0; i < bar->count(); ++i) {
            if (!bar->isTabVisible(i)) continue;
            QStyleOptionTab option;
            (bar->*(&TabBarPeek::initStyleOption))(&option, i);
            if (option.text != bar->tabText(i)) Fault(bar, bar->tabText(i), QStringLiteral("shown as \"%1\"").arg(option.text));
            if (!bar->rect().contains(bar->tabRect(i))) Fault(bar, bar->tabText(i), QStringLiteral("tab outside the tab bar"));
        }
    }
};

}  // namespace

class TestCaptionsFit : public QObject {
    Q_OBJECT

private slots:
    // Every page with an image open (all four tabs shown), with the HEX-code display on (the
    // record lines on the status bars) and off (the file name, here a long one, on them), and the
    // About box.
    void everyTextFitsItsControl_data() {
        QTest::addColumn<bool>("withMarker");
        QTest::addColumn<QString>("folder");
        QTest::newRow("HEX-code display") << true << QString();
        QTest::newRow("file name with a long path")
            << false << QStringLiteral("Fahrzeuge/Kombiinstrument mit Zusatzanzeige/Sicherungen der Einstellungen/2024");
    }
    void everyTextFitsItsControl() {
        QFETCH(bool, withMarker);
        QFETCH(QString, folder);
        FormFixture fx(withMarker);
        TF_Tavrin& f = fx.F();
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        if (!folder.isEmpty()) QVERIFY(QDir(fx.dir.Path("File")).mkpath(folder));
        const QString name = folder.isEmpty() ? QStringLiteral("image.eep") : folder + QStringLiteral("/image.eep");
        const QString path = fx.WriteImage(FormFixture::ImageLines(kAllTabsRecord0), name);
        fx.Open(path);
        QVERIFY(fx.prompts.messages.empty());
        for (QWidget* sheet : {f.TabSheet2, f.TabSheet3, f.TabSheet4}) QVERIFY(f.IsTabShown(sheet));

        FitCheck check;
        const auto longest = LongestContents(fx.Find<QLineEdit>("Edit29"));
        for (QWidget* sheet : {f.TabSheet1, f.TabSheet2, f.TabSheet3, f.TabSheet4}) {
            f.PageControl1->setCurrentWidget(sheet);
            QCoreApplication::processEvents();
            check.Walk(&f, longest);
        }
        // The selection panel with the fresh choice list, over the lowest slot.
        f.PageControl1->setCurrentWidget(f.TabSheet1);
        f.RunCommand([&f] { f.Page1->SpeedButton1Click(); });
        QVERIFY(f.AuswahlPanel->isVisible());
        check.Walk(f.AuswahlPanel, longest);
        TAboutBox& about = *fx.about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        check.Walk(&about, longest);
        about.hide();
        check.faults.removeDuplicates();
        QVERIFY2(check.faults.isEmpty(), qPrintable(QStringLiteral("\n") + check.faults.join('\n')));

        // A file name too long for the status bar is shortened in the middle; its tool tip holds
        // it whole.
        if (!withMarker) {
            for (QLabel* label : {f.Label2, f.Label8, f.Label6}) {
                QVERIFY2(label->text().contains(QChar(0x2026)), qPrintable(label->text()));
                QVERIFY(label->text().startsWith(path.left(3)));
                QVERIFY(label->text().endsWith(QStringLiteral("image.eep")));
                QCOMPARE(label->toolTip(), path);
            }
        }
    }

    // The About box's picture has at least as many pixels as the screen shows it with, so it is
    // never an enlarged small copy.
    void aboutPictureHasTheScreensPixels() {
        TAboutBox about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        const qreal ratio = about.devicePixelRatioF();
        const QSize shown = about.ProgramIcon->size();
        const QSize pixels = about.ProgramIcon->pixmap().size();
        QVERIFY2(pixels.width() >= shown.width() * ratio && pixels.height() >= shown.height() * ratio,
                 qPrintable(QStringLiteral("%1 x %2 pixels for %3 x %4 at %5").arg(pixels.width()).arg(pixels.height())
                                .arg(shown.width()).arg(shown.height()).arg(ratio)));
    }
};

QTEST_MAIN(TestCaptionsFit)
#include "test_captions_fit.moc"
