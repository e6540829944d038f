// Labels that size themselves to their text: measured at once when visible, otherwise when
// they are next shown, and always with the last text set.
#include <QLabel>
#include <QTabWidget>
#include <QtTest>

#include "ui/AutoSize.h"

class TestAutoSize : public QObject {
    Q_OBJECT

private slots:
    void visibleLabelIsSizedAtOnce() {
        QWidget window;
        auto* label = new QLabel(QStringLiteral("a"), &window);
        window.show();
        qb::SetSizedText(label, QStringLiteral("a much longer caption"));
        QCOMPARE(label->size(), label->sizeHint());
    }

    // A label on a page that is not the current one, and a label hidden on its own, take the
    // size of their last text when they are shown.
    void labelOutOfSightIsSizedWhenShown() {
        QTabWidget tabs;
        auto* first = new QWidget;
        auto* second = new QWidget;
        tabs.addTab(first, QStringLiteral("1"));
        tabs.addTab(second, QStringLiteral("2"));
        auto* onOtherPage = new QLabel(second);
        auto* hidden = new QLabel(first);
        hidden->hide();
        tabs.show();

        for (QLabel* label : {onOtherPage, hidden}) {
            label->resize(1, 1);
            qb::SetSizedText(label, QStringLiteral("first text"));
            qb::SetSizedText(label, QStringLiteral("the text that is shown last"));
            QCOMPARE(label->size(), QSize(1, 1));
        }
        hidden->show();
        tabs.setCurrentWidget(second);
        for (QLabel* label : {onOtherPage, hidden}) QCOMPARE(label->size(), label->sizeHint());

        // Once sized, showing again leaves a size set by hand alone.
        tabs.setCurrentWidget(first);
        hidden->hide();
        hidden->resize(5, 5);
        hidden->show();
        QCOMPARE(hidden->size(), QSize(5, 5));
    }
};

QTEST_MAIN(TestAutoSize)
#include "test_auto_size.moc"
