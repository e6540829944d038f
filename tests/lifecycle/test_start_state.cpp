// A main window brought back to its start-up state is the window of a program just started: in
// every control and in what it does with the next image.
#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>

#include "lifecycle/StartState.h"
#include "support/FormFixture.h"
#include "ui/Page1General.h"
#include "ui/Page2Greeting.h"
#include "ui/U_Tavrin.h"

using qbtest::FormFixture;

namespace {

// Everything a user or the next command can meet in the window, one line per control.
QStringList Described(TF_Tavrin& f) {
    QStringList lines;
    for (QWidget* w : f.findChildren<QWidget*>()) {
        QString line = w->objectName() + QLatin1Char(' ') + QLatin1String(w->metaObject()->className());
        line += QStringLiteral(" hidden=%1 enabled=%2 at=%3,%4,%5,%6")
                    .arg(w->isHidden())
                    .arg(w->isEnabled())
                    .arg(w->x())
                    .arg(w->y())
                    .arg(w->width())
                    .arg(w->height());
        if (auto* b = qobject_cast<QAbstractButton*>(w)) line += QStringLiteral(" checked=%1").arg(b->isChecked());
        if (auto* s = qobject_cast<QAbstractSlider*>(w))
            line += QStringLiteral(" value=%1 of %2..%3").arg(s->value()).arg(s->minimum()).arg(s->maximum());
        if (auto* e = qobject_cast<QLineEdit*>(w)) line += QStringLiteral(" text=") + e->text();
        if (auto* l = qobject_cast<QLabel*>(w)) line += QStringLiteral(" text=") + l->text();
        line += QStringLiteral(" tip=") + w->toolTip();
        lines << line;
    }
    for (QAction* a : f.findChildren<QAction*>()) lines << a->text() + QStringLiteral(" enabled=%1").arg(a->isEnabled());
    for (QWidget* sheet : {f.TabSheet1, f.TabSheet2, f.TabSheet3, f.TabSheet4})
        lines << QStringLiteral("tab %1 shown=%2").arg(sheet->objectName()).arg(f.IsTabShown(sheet));
    lines << QStringLiteral("front %1 file %2 slot %3").arg(f.PageControl1->currentIndex()).arg(f.CurrentFileName).arg(f.AktiverPlatz);
    lines << QString::fromStdString(f.Page1->FieldTexts[0] + f.Page1->FieldTexts[5] + f.Page2->Zeile1Hex);
    for (int k = 0; k < 4; ++k) lines << QString::fromStdString(f.Image.StoreLine(k));
    lines << QString::number(f.Image.ListBox2().size());
    // Taking a tab out and putting it back changes the order of the children, not the window.
    lines.sort();
    return lines;
}

// An image with codes the editor does not know: what it shows for them is what it showed before.
const std::string kUnknownCodes =
    qbtest::CrLf({qbtest::RecordLine("0000", "02" "2A" "03" "F9A1" "2345" "10050000000000" "13" "0A"),
                  qbtest::RecordLine("0010", std::string(32, '0')), qbtest::RecordLine("0020", std::string(32, '2')),
                  qbtest::RecordLine("0030", qbtest::kRecord3Digits), ":00000001FF"});

}  // namespace

class TestStartState : public QObject {
    Q_OBJECT

private slots:
    // A window that has opened, edited and saved images, brought back, equals a fresh one, and
    // makes of an image with unknown codes what a fresh one makes of it.
    void BroughtBackItIsAFreshWindow() {
        FormFixture fresh;
        FormFixture used;
        TStartState start(used.F());
        const QStringList freshState = Described(fresh.F());
        QCOMPARE(Described(used.F()), freshState);

        const QString full = used.dir.Write(
            "File/full.eep", qbtest::CrLf({qbtest::RecordLine("0000", "01" "14" "02" "1234" "5670" "01000100010100" "16" "0A"),
                                           qbtest::RecordLine("0010", "48414C4C4F000000" "2A2B2D2E3A3D30BC"),
                                           qbtest::RecordLine("0020", "0001000100010001" "0100010001000101"),
                                           qbtest::RecordLine("0030", "0164554A" + std::string(24, '0')), ":00000001FF"}));
        used.Open(full);
        used.F().PageControl1->setCurrentWidget(used.F().TabSheet2);
        QTest::mouseClick(used.F().Page1->PlusButton[4], Qt::LeftButton);  // the choice list comes up at slot 5
        used.F().Page2->Edit29->setText(QStringLiteral("XY"));
        used.Save();
        used.Open(full);
        start.Restore();
        QCOMPARE(Described(used.F()), freshState);

        // The same image through both: the same bytes.
        const QString a = fresh.dir.Write("File/unknown.eep", kUnknownCodes);
        const QString b = used.dir.Write("File/unknown.eep", kUnknownCodes);
        fresh.Open(a);
        used.Open(b);
        fresh.Save();
        used.Save();
        QCOMPARE(qbtest::ReadBytes(b), qbtest::ReadBytes(a));
    }
};

QTEST_MAIN(TestStartState)
#include "test_start_state.moc"
