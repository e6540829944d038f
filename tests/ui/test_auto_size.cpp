// Labels that size themselves to their text: the size QLabel itself would take, measured at once
// when visible, otherwise when they are next shown, and always with the last text set.
#include <QLabel>
#include <QTabWidget>
#include <QtTest>

#include "support/FormFixture.h"
#include "ui/AutoSize.h"

class TestAutoSize : public QObject {
    Q_OBJECT

private slots:
    // The one-layout measurement gives exactly the size QLabel's own adjustSize gives.
    void fitToTextMatchesTheLabelsOwnSize_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<bool>("boldItalic");
        QTest::addColumn<int>("alignment");
        QTest::newRow("empty") << QString() << 11 << false << int(Qt::AlignLeft | Qt::AlignVCenter);
        QTest::newRow("caption") << QStringLiteral("HEX-Code:") << 11 << false << int(Qt::AlignLeft | Qt::AlignVCenter);
        QTest::newRow("umlauts and path") << QStringLiteral("/home/jörg/File/Grüße & Öl.eep") << 11 << false
                                          << int(Qt::AlignLeft | Qt::AlignVCenter);
        QTest::newRow("version line") << QStringLiteral("Version 1.1.14") << 19 << true << int(Qt::AlignCenter);
        QTest::newRow("two lines") << QStringLiteral("eins\nzwei Zeilen") << 13 << false << int(Qt::AlignRight | Qt::AlignTop);
        QTest::newRow("right aligned") << QStringLiteral("noch 8 Zeichen") << 11 << true << int(Qt::AlignRight | Qt::AlignVCenter);
    }
    void fitToTextMatchesTheLabelsOwnSize() {
        QFETCH(QString, text);
        QFETCH(int, pixelSize);
        QFETCH(bool, boldItalic);
        QFETCH(int, alignment);
        QWidget window;
        QFont font(QStringLiteral("MS Sans Serif"));
        font.setPixelSize(pixelSize);
        font.setBold(boldItalic);
        font.setItalic(boldItalic);
        window.setFont(font);
        QLabel fitted(text, &window), reference(text, &window);
        for (QLabel* label : {&fitted, &reference}) {
            label->setTextFormat(Qt::PlainText);
            label->setAlignment(Qt::Alignment(alignment));
        }
        qb::FitToText(&fitted);
        reference.adjustSize();
        QCOMPARE(fitted.size(), reference.size());
    }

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

    // In the main window every label on screen has its text's size, whenever its text changed
    // (HEX-code display on, an image opened while page 1 is shown, then every page visited).
    void everyLabelOnScreenFitsItsText() {
        qbtest::FormFixture fx(/*withMarker=*/true);
        TF_Tavrin& f = fx.F();
        f.show();
        // Greeting lines "HALLO" and "WELT": their remaining-character labels change.
        fx.Open(fx.WriteImage(qbtest::FormFixture::ImageLines(qbtest::kRecord0Digits,
                                                              "48414C4C4F202020" "57454C5420202020")));
        QVERIFY(fx.prompts.messages.empty());
        for (QWidget* sheet : {f.TabSheet1, f.TabSheet2, f.TabSheet3, f.TabSheet4}) {
            f.SetTabShown(sheet, true);
            f.PageControl1->setCurrentWidget(sheet);
            for (QLabel* label : sheet->findChildren<QLabel*>()) {
                if (!label->isVisible() || label->text().isEmpty()) continue;
                QVERIFY2(label->size() == label->sizeHint(), qPrintable(label->objectName() + ": " + label->text()));
            }
        }
    }
};

QTEST_MAIN(TestAutoSize)
#include "test_auto_size.moc"
