// The About box: its layout, the start screen, the ticks that close it, the keys and clicks that close it, that
// closing only hides it, and the JPEG decoder that draws its picture.
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "ui/JpegImage.h"
#include "ui/U_Intro.h"

// Drives a real TAboutBox, both by calling its handlers directly and by sending synthetic key and
// mouse events, then checks visibility, tick count and timer state. QtTest calls init before and
// cleanup after every data row, so a row never sees the box of another. A slot ending in _data
// fills the table whose columns the slot of the same name fetches. Ticks are mostly made by
// calling Timer1Timer, so no test has to wait for the real interval. The decoder tests use the box
// only indirectly, through the resources that building one registers.
class TestAboutBox : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TAboutBox> box;

    // A failed QVERIFY returns from this helper only: the test is recorded as failed, but the
    // caller's next lines still run.
    void ShowBox() {
        box->show();
        QVERIFY(box->isVisible());
    }

    // An empty array means the resource could not be opened, so callers that need the picture
    // check for emptiness first.
    static QByteArray EmbeddedPicture(const char* name = ":/about.jpg") {
        QFile file(QString::fromLatin1(name));
        if (!file.open(QIODevice::ReadOnly)) return {};
        return file.readAll();
    }

private slots:
    void initTestCase() {
        // Building a box registers the program's resources; the data functions below read
        // the picture before any test's own box exists.
        TAboutBox first;
        // A failure here makes QtTest skip all the test functions, instead of letting the decoder
        // tables be built from empty data.
        QVERIFY(!EmbeddedPicture().isEmpty());
    }

    void init() { box = std::make_unique<TAboutBox>(); }
    void cleanup() { box.reset(); }

    void layoutAndCaption() {
        QCOMPARE(box->objectName(), QStringLiteral("AboutBox"));
        QCOMPARE(box->windowTitle(), QStringLiteral("Quillbrook 4 "));
        QCOMPARE(box->size(), QSize(331, 324));
        // Equal minimum and maximum sizes are what keep the user from resizing the box.
        QCOMPARE(box->minimumSize(), QSize(331, 324));
        QCOMPARE(box->maximumSize(), QSize(331, 324));
        const Qt::WindowFlags flags = box->windowFlags();
        // CustomizeWindowHint switches off the default title bar buttons, so only the hints set
        // explicitly count: a title, but no close button or system menu.
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
        QVERIFY(flags.testFlag(Qt::WindowTitleHint));
        QVERIFY(!flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowSystemMenuHint));
        // The fixture's unique_ptr owns the box; deletion on close would leave it with a dangling
        // pointer and a second delete.
        QVERIFY(!box->testAttribute(Qt::WA_DeleteOnClose));

        auto* panel = box->findChild<QFrame*>(QStringLiteral("Panel1"));
        auto* icon = box->findChild<QLabel*>(QStringLiteral("ProgramIcon"));
        auto* version = box->findChild<QLabel*>(QStringLiteral("Version"));
        auto* timer = box->findChild<QTimer*>(QStringLiteral("Timer1"));
        // findChild gives null when name or type does not match, so this must come before the
        // pointers are used.
        QVERIFY(panel && icon && version && timer);
        QCOMPARE(panel->parentWidget(), box.get());
        QCOMPARE(panel->geometry(), QRect(4, 8, 321, 309));
        QCOMPARE(icon->parentWidget(), panel);
        // Child positions are relative to the panel. The picture ends at y = 8 + 245 = 253, above
        // the version line, which starts at 270.
        QCOMPARE(icon->geometry(), QRect(4, 8, 309, 245));
        QCOMPARE(version->parentWidget(), panel);
        QCOMPARE(version->geometry(), QRect(82, 270, 146, 24));

        QCOMPARE(version->text(), QStringLiteral("Version 1.1.14"));
        QCOMPARE(version->alignment(), Qt::AlignCenter);
        QCOMPARE(version->font().family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(version->font().pixelSize(), 19);
        QVERIFY(version->font().bold());
        QVERIFY(version->font().italic());

        QCOMPARE(timer->interval(), 200);
        // The embedded picture is loaded and stretched over the whole area.
        QVERIFY(icon->hasScaledContents());
        QVERIFY(!icon->pixmap().isNull());
        // A pixmap's size counts device pixels, so this equality presumes a device pixel ratio of
        // 1.
        QCOMPARE(icon->pixmap().size(), QSize(309, 245));
    }

    void showCentresAndRunsTimerOnlyWhileShown() {
        QVERIFY(!box->Timer1->isActive());
        ShowBox();
        QVERIFY(box->Timer1->isActive());
        const QPoint screenCentre = box->screen()->availableGeometry().center();
        // The tolerance absorbs integer rounding of the two centres: one pixel off in both x and y
        // gives a Manhattan length of 2.
        QVERIFY2((box->frameGeometry().center() - screenCentre).manhattanLength() <= 2,
                 "the box is centred on the screen");
        box->FormKeyPress(QChar(27));
        QVERIFY(!box->Timer1->isActive());
    }

    void closesAtThirtiethTickAndCountsAgainAfterEachShow() {
        // The second round uses the same box, whose count had reached 30, so it passes only if
        // showing starts the count from 0 again.
        for (int round = 0; round < 2; ++round) {
            ShowBox();
            QCOMPARE(box->Ticks(), 0);
            // 29 ticks of 200 ms stand for 5.8 seconds, and the next one completes 6 seconds.
            for (int i = 0; i < 29; ++i) box->Timer1Timer();
            QCOMPARE(box->Ticks(), 29);
            QVERIFY2(box->isVisible(), "still open after 29 ticks");
            box->Timer1Timer();
            QVERIFY2(!box->isVisible(), "closed at the 30th tick");
        }
    }

    void startScreenStaysUpIntoTheModalShow() {
        box->ShowStartScreen();
        QVERIFY(box->isVisible());
        QCOMPARE(box->windowModality(), Qt::ApplicationModal);
        QVERIFY(box->Timer1->isActive());
        for (int i = 0; i < 3; ++i) box->Timer1Timer();
        // The main form's modal display continues the start screen: the count goes on, so the
        // box still closes about six seconds after it appeared.
        int ticksInModalShow = -1;
        // The zero timer fires only once exec runs its event loop. Capturing the local by
        // reference holds because exec does not return before the box closes, which the lambda
        // itself brings about.
        QTimer::singleShot(0, box.get(), [&] {
            ticksInModalShow = box->Ticks();
            box->FormKeyPress(QChar(13));
        });
        box->exec();
        // 3 shows that exec on the visible box did not restart the count; -1 would mean the lambda
        // never ran.
        QCOMPARE(ticksInModalShow, 3);
        QVERIFY(!box->isVisible());
        QVERIFY(!box->Timer1->isActive());
    }

    void keys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("closes");
        QTest::newRow("Return") << int(Qt::Key_Return) << true;
        QTest::newRow("Enter (keypad)") << int(Qt::Key_Enter) << true;
        QTest::newRow("Esc") << int(Qt::Key_Escape) << true;
        QTest::newRow("a") << int(Qt::Key_A) << false;
        QTest::newRow("Space") << int(Qt::Key_Space) << false;
        QTest::newRow("F1") << int(Qt::Key_F1) << false;
    }

    void keys() {
        QFETCH(int, key);
        QFETCH(bool, closes);
        // To the box itself, and to a control, which the box must see first.
        for (QWidget* target : {static_cast<QWidget*>(box.get()),
                                static_cast<QWidget*>(box->Version)}) {
            ShowBox();
            QTest::keyClick(target, Qt::Key(key));
            QCOMPARE(!box->isVisible(), closes);
            // Keys that close nothing leave the box open, so it is hidden here to let the second
            // target start from a fresh show.
            box->hide();
        }
    }

    void formKeyPressByCharacter_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("closes");
        QTest::newRow("13") << 13 << true;
        QTest::newRow("27") << 27 << true;
        // Line feed must not count as Return: only the characters 13 and 27 close the box.
        QTest::newRow("10") << 10 << false;
        QTest::newRow("a") << int('a') << false;
        QTest::newRow("space") << int(' ') << false;
    }

    void formKeyPressByCharacter() {
        QFETCH(int, code);
        QFETCH(bool, closes);
        ShowBox();
        box->FormKeyPress(QChar(code));
        QCOMPARE(!box->isVisible(), closes);
    }

    void mouse_data() {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("doubleClick");
        QTest::addColumn<bool>("closes");
        QTest::newRow("double click on picture") << "ProgramIcon" << true << true;
        QTest::newRow("single click on picture") << "ProgramIcon" << false << false;
        QTest::newRow("double click on panel") << "Panel1" << true << true;
        QTest::newRow("single click on panel") << "Panel1" << false << false;
        QTest::newRow("double click on window") << "AboutBox" << true << true;
        QTest::newRow("single click on window") << "AboutBox" << false << false;
        QTest::newRow("single click on version") << "Version" << false << true;
    }

    void mouse() {
        QFETCH(QString, where);
        QFETCH(bool, doubleClick);
        QFETCH(bool, closes);
        ShowBox();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        // findChild searches only below the box and would never return the box itself, hence the
        // separate case.
        QWidget* target = where == box->objectName() ? box.get()
                                                     : box->findChild<QWidget*>(where);
        QVERIFY(target);
        // On the panel and the window, pick a point that no child covers.
        const QPoint at = where == "Panel1"     ? QPoint(2, 280)
                          : where == "AboutBox" ? QPoint(2, 2)
                                                : target->rect().center();
        // Makes sure the point really hits the intended widget, so a layout change cannot quietly
        // send the click elsewhere. childAt gives null where only the box itself lies.
        QCOMPARE(box->childAt(target->mapTo(box.get(), at)),
                 target == box.get() ? nullptr : target);
        if (doubleClick)
            QTest::mouseDClick(target, Qt::LeftButton, {}, at);
        else
            QTest::mouseClick(target, Qt::LeftButton, {}, at);
        QCOMPARE(!box->isVisible(), closes);
    }

    void closingOnlyHidesAndTheBoxCanBeShownAgain() {
        QPointer<TAboutBox> guard(box.get());
        ShowBox();
        // Leaves the count above zero, so that the later check for 0 proves a restart.
        for (int i = 0; i < 5; ++i) box->Timer1Timer();
        box->VersionClick();
        // Carries out any pending deleteLater at once. The QPointer turns null if the box is
        // destroyed, so a deletion caused by closing would show up in the next check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(guard);
        QVERIFY(box->isHidden());
        ShowBox();
        QCOMPARE(box->Ticks(), 0);
        box->FormDblClick();
        QVERIFY(!box->isVisible());
        box->Panel1DblClick();  // closing a hidden box is harmless
        QVERIFY(guard);
    }

    void decodesEmbeddedPicture() {
        const QByteArray bytes = EmbeddedPicture();
        QVERIFY(!bytes.isEmpty());
        const QImage image = DecodeJpeg(bytes);
        QVERIFY(!image.isNull());
        QCOMPARE(image.format(), QImage::Format_RGB888);
        QVERIFY(image.width() >= 309 && image.height() >= 245);
        // The picture is a dark dashboard: its corner is dark, not the grey libjpeg invents.
        QVERIFY(qGray(image.pixel(0, 0)) < 80);
    }

    // The largest stored copy of the picture, four times its 309 x 245 place, is decoded at the
    // smallest of the scales 1/8, 1/4, 1/2 and 1 that holds the size asked for.
    void decodesAtTheSizeAskedFor_data() {
        QTest::addColumn<QSize>("atLeast");
        QTest::addColumn<QSize>("decoded");
        QTest::newRow("100 %") << QSize(309, 245) << QSize(309, 245);
        // 125 % of 309 x 245 is 386.25 x 306.25, rounded up to 387 x 307. Scale 1/4 gives only 309
        // x 245, so 1/2 is used.
        QTest::newRow("125 %: the next scale up") << QSize(387, 307) << QSize(618, 490);
        QTest::newRow("200 %") << QSize(618, 490) << QSize(618, 490);
        // Scale 1/8 would be wide enough with 155, but the height of 300 exceeds the 245 of scale
        // 1/4, so 1/2 is needed.
        QTest::newRow("the taller side decides") << QSize(100, 300) << QSize(618, 490);
        // An eighth of 1236 x 980 is 154.5 x 122.5, and both sides round up.
        QTest::newRow("tiny") << QSize(1, 1) << QSize(155, 123);
        QTest::newRow("larger than stored: stored size") << QSize(2000, 2000) << QSize(1236, 980);
        QTest::newRow("no size: stored size") << QSize() << QSize(1236, 980);
    }
    void decodesAtTheSizeAskedFor() {
        QFETCH(QSize, atLeast);
        QFETCH(QSize, decoded);
        const QImage image = DecodeJpeg(EmbeddedPicture(":/about@4x.jpg"), atLeast);
        QCOMPARE(image.size(), decoded);
        QCOMPARE(image.format(), QImage::Format_RGB888);
    }

    void rejectsBrokenJpeg_data() {
        const QByteArray good = EmbeddedPicture();
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("garbage") << QByteArray("this is not a picture at all, only text");
        QTest::newRow("start marker only") << QByteArray("\xFF\xD8", 2);
        QTest::newRow("header only") << good.left(200);
        // libjpeg by itself treats data that ends early as a warning and fills in the rest, so the
        // decoder has to turn a cut file into a null image, even when only the last 100 bytes are
        // gone.
        QTest::newRow("cut in the middle of the data") << good.left(good.size() / 2);
        QTest::newRow("last bytes missing") << good.left(good.size() - 100);
    }

    void rejectsBrokenJpeg() {
        QFETCH(QByteArray, bytes);
        QVERIFY(DecodeJpeg(bytes).isNull());
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included after it.
QTEST_MAIN(TestAboutBox)
#include "test_about_box.moc"
