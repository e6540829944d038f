// The style that spares the start Qt's image plug-ins: building the start screen and the main
// form loads none of them, and the menu bar's extension icon it draws is Fusion's, pixel for
// pixel, at every size and in both directions.
#include <QFile>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QMenuBar>
#include <QPixmap>
#include <QStyleFactory>
#include <QStyleOption>
#include <QtTest>
#include <memory>

#include "support/ScriptedPrompts.h"
#include "ui/MenuBarStyle.h"
#include "ui/U_Intro.h"
#include "ui/U_Tavrin.h"

class TestMenuBarStyle : public QObject {
    Q_OBJECT

    // The image plug-ins mapped into this process, from /proc/self/maps.
    static QStringList MappedImagePlugins() {
        QFile maps(QStringLiteral("/proc/self/maps"));
        if (!maps.open(QIODevice::ReadOnly)) return {QStringLiteral("(no /proc/self/maps)")};
        QStringList plugins;
        for (const QByteArray& line : maps.readAll().split('\n'))
            if (line.contains("/imageformats/")) plugins << QString::fromLocal8Bit(line.mid(line.lastIndexOf(' ') + 1));
        plugins.removeDuplicates();
        return plugins;
    }

private slots:
    // Runs first: the comparison below loads the plug-ins through Fusion's own icon.
    void startLoadsNoImagePlugin() {
#ifndef Q_OS_LINUX
        QSKIP("reads /proc/self/maps");
#endif
        QVERIFY2(InstallMenuBarStyle(), "the application's style is not Fusion");
        QVERIFY(MappedImagePlugins().isEmpty());
        // As the program starts: the About box painted, the main form (with its menu bar) built.
        TAboutBox about;
        about.grab();
        qbtest::ScriptedPrompts prompts;
        auto form = std::make_unique<TF_Tavrin>(prompts);
        QVERIFY(form->findChild<QMenuBar*>() != nullptr);
        QStringList loaded = MappedImagePlugins();
        QVERIFY2(loaded.isEmpty(), qPrintable(loaded.join(QStringLiteral(", "))));
        // The main window's first paint (when the start screen closes), its group box with it.
        form->FormShow();
        const QList<QGroupBox*> boxes = form->findChildren<QGroupBox*>();
        QVERIFY(!boxes.isEmpty() && boxes.constFirst()->isVisibleTo(form.get()));
        form->grab();
        loaded = MappedImagePlugins();
        QVERIFY2(loaded.isEmpty(), qPrintable(loaded.join(QStringLiteral(", "))));
    }

    // A group box's frame is Fusion's, pixel for pixel: with a title, without one, with a check
    // box, small and large, in both directions.
    void groupBoxFrameIsFusions_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("checkable");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("direction");
        for (const int direction : {int(Qt::LeftToRight), int(Qt::RightToLeft)}) {
            const char* way = direction == Qt::LeftToRight ? "" : ", right to left";
            QTest::addRow("titled%s", way) << QStringLiteral("Anzeige") << false << QSize(180, 90) << direction;
            QTest::addRow("untitled%s", way) << QString() << false << QSize(180, 90) << direction;
            QTest::addRow("checkable, untitled%s", way) << QString() << true << QSize(60, 40) << direction;
            QTest::addRow("small%s", way) << QStringLiteral("W") << false << QSize(14, 14) << direction;
        }
    }

    void groupBoxFrameIsFusions() {
        QFETCH(QString, title);
        QFETCH(bool, checkable);
        QFETCH(QSize, size);
        QFETCH(int, direction);
        const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("fusion")));
        TMenuBarStyle ours(QStyleFactory::create(QStringLiteral("fusion")));
        auto paint = [&](QStyle* style) {
            QGroupBox box(title);
            box.setStyle(style);
            box.setCheckable(checkable);
            box.setLayoutDirection(Qt::LayoutDirection(direction));
            box.resize(size);
            return box.grab().toImage();
        };
        const QImage want = paint(fusion.get());
        QVERIFY(!want.isNull());
        QCOMPARE(paint(&ours), want);
    }

    void extensionIconIsFusions_data() {
        QTest::addColumn<int>("direction");
        QTest::newRow("left to right") << int(Qt::LeftToRight);
        QTest::newRow("right to left") << int(Qt::RightToLeft);
    }

    void extensionIconIsFusions() {
        QFETCH(int, direction);
        const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("fusion")));
        const TMenuBarStyle ours(QStyleFactory::create(QStringLiteral("fusion")));
        QStyleOption option;
        option.direction = Qt::LayoutDirection(direction);
        const QIcon expected = fusion->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, &option);
        const QIcon actual = ours.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, &option);
        QCOMPARE(actual.availableSizes(), expected.availableSizes());
        // The files' own sizes, and sizes between and beyond them, where the icon picks or scales.
        QList<QSize> sizes = expected.availableSizes();
        sizes << QSize(12, 12) << QSize(24, 15) << QSize(64, 40);
        for (const QSize size : sizes)
            for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
                const QImage want = expected.pixmap(size, mode).toImage();
                const QImage got = actual.pixmap(size, mode).toImage();
                QVERIFY2(!want.isNull() && got == want,
                         qPrintable(QStringLiteral("%1x%2, mode %3").arg(size.width()).arg(size.height()).arg(mode)));
            }
    }

    // Every other icon is left to Fusion.
    void otherIconsAreFusions() {
        const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("fusion")));
        const TMenuBarStyle ours(QStyleFactory::create(QStringLiteral("fusion")));
        for (const QStyle::StandardPixmap icon :
             {QStyle::SP_ToolBarVerticalExtensionButton, QStyle::SP_MessageBoxWarning, QStyle::SP_DialogOkButton}) {
            const QImage want = fusion->standardIcon(icon).pixmap(16, 16).toImage();
            QVERIFY(!want.isNull());
            QCOMPARE(ours.standardIcon(icon).pixmap(16, 16).toImage(), want);
        }
    }
};

QTEST_MAIN(TestMenuBarStyle)
#include "test_menubar_style.moc"
