#include "ui/MenuBarStyle.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImageReader>
#include <QPixmap>
#include <QStyleFactory>
#include <QStyleOption>

namespace {

const char kFusion[] = "fusion";

}  // namespace

TMenuBarStyle::TMenuBarStyle(QStyle* base) : QProxyStyle(base) {}

QIcon TMenuBarStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                                  const QWidget* widget) const {
    if (standardIcon != SP_ToolBarHorizontalExtensionButton)
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    // The arrows point the other way in a right-to-left layout, as in Fusion.
    const bool rightToLeft =
        option ? option->direction == Qt::RightToLeft : QGuiApplication::isRightToLeft();
    const QString stem = rightToLeft ? QStringLiteral(":/qt-project.org/styles/commonstyle/images/toolbar-ext-h-rtl-")
                                     : QStringLiteral(":/qt-project.org/styles/commonstyle/images/toolbar-ext-h-");
    QIcon icon;
    for (const int size : {8, 16, 32}) {
        // Told the format and told not to guess, the reader takes Qt's own PNG decoder without
        // asking any plug-in whether it reads the file.
        QImageReader reader(stem + QString::number(size) + QStringLiteral(".png"), "png");
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
    }
    // Without the files (another build of Qt) the style's own icon is used.
    return icon.isNull() ? QProxyStyle::standardIcon(standardIcon, option, widget) : icon;
}

bool InstallMenuBarStyle() {
    if (QApplication::style()->name().compare(QLatin1String(kFusion), Qt::CaseInsensitive) != 0) return false;
    QStyle* fusion = QStyleFactory::create(QLatin1String(kFusion));
    if (!fusion) return false;
    QApplication::setStyle(new TMenuBarStyle(fusion));
    return true;
}
