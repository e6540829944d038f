#include "ui/MenuBarStyle.h"

#include <QApplication>
#include <qdrawutil.h>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImageReader>
#include <QPixmap>
#include <QStyleFactory>
#include <QStyleOption>

namespace {

const char kFusion[] = "fusion";

// Told the format and told not to guess, the reader takes Qt's own PNG decoder without asking any
// plug-in whether it reads the file.
QImage ReadPng(const QString& fileName) {
    QImageReader reader(fileName, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

// Fusion's space between the top of a group box's title and the top of its frame.
constexpr int kGroupBoxTopMargin = 3;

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
        const QImage image = ReadPng(stem + QString::number(size) + QStringLiteral(".png"));
        if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
    }
    // Without the files (another build of Qt) the style's own icon is used.
    return icon.isNull() ? QProxyStyle::standardIcon(standardIcon, option, widget) : icon;
}

void TMenuBarStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const {
    if (element != PE_FrameGroupBox) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    if (groupBoxFrame_.isNull()) {
        const QImage image = ReadPng(QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png"));
        // Without the file (another build of Qt) the style draws its own frame.
        if (image.isNull()) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        groupBoxFrame_ = QPixmap::fromImage(image);
    }
    // As Fusion: the frame starts below the title (or below a small margin when the box has
    // neither a title nor a check box) and is the picture stretched with its 6-pixel border kept.
    int topMargin = kGroupBoxTopMargin;
    const auto* box = qobject_cast<const QGroupBox*>(widget);
    if (!box || box->isCheckable() || !box->title().isEmpty())
        topMargin += qMax(pixelMetric(PM_ExclusiveIndicatorHeight), option->fontMetrics.height());
    qDrawBorderPixmap(painter, option->rect.adjusted(0, topMargin, 0, 0), QMargins(6, 6, 6, 6), groupBoxFrame_);
}

bool InstallMenuBarStyle() {
    if (QApplication::style()->name().compare(QLatin1String(kFusion), Qt::CaseInsensitive) != 0) return false;
    QStyle* fusion = QStyleFactory::create(QLatin1String(kFusion));
    if (!fusion) return false;
    QApplication::setStyle(new TMenuBarStyle(fusion));
    return true;
}
