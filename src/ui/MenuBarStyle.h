#pragma once
// The menu bar's extension button without Qt's image plug-ins.
//
// QMenuBar's constructor takes its extension button's icon from the style. Fusion loads that
// icon from PNG files in Qt's resources by file name, and QImageReader, told no format, loads
// every image plug-in of Qt (GIF, ICO, JPEG) to ask whether it reads the file. The program uses
// none of them (its one JPEG is decoded with libjpeg directly), and they cost memory at every
// start. The style installed here draws the same icon from the same files, read as PNG.
//
// The same goes for the frame of a group box, which Fusion draws from a PNG file in Qt's
// resources that QPixmap loads by file name at the first paint: drawn here from the same file,
// read as PNG, at the same place.

#include <QPixmap>
#include <QProxyStyle>

class QApplication;

// Fusion, unchanged but for the icon of SP_ToolBarHorizontalExtensionButton and the frame of a
// group box, which it reads from the same PNG files with their format named.
class TMenuBarStyle : public QProxyStyle {
public:
    explicit TMenuBarStyle(QStyle* base);
    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;

private:
    mutable QPixmap groupBoxFrame_;  // read at the first group box painted
};

// Wraps the application's style in TMenuBarStyle when it is Fusion (the style the icon's files
// belong to); any other style, chosen by the desktop or with -style, stays as it is. Call it
// right after the application object is created, before the first widget. The result says
// whether the style was replaced.
bool InstallMenuBarStyle();
