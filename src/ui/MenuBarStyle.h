#pragma once
// The menu bar's extension button without Qt's image plug-ins.
//
// QMenuBar's constructor takes its extension button's icon from the style. Fusion loads that
// icon from PNG files in Qt's resources by file name, and QImageReader, told no format, loads
// every image plug-in of Qt (GIF, ICO, JPEG) to ask whether it reads the file. The program uses
// none of them (its one JPEG is decoded with libjpeg directly), and they cost memory at every
// start. The style installed here draws the same icon from the same files, read as PNG.

#include <QProxyStyle>

class QApplication;

// Fusion, unchanged but for the icon of SP_ToolBarHorizontalExtensionButton, which it reads
// from the same PNG files with their format named.
class TMenuBarStyle : public QProxyStyle {
public:
    explicit TMenuBarStyle(QStyle* base);
    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

// Wraps the application's style in TMenuBarStyle when it is Fusion (the style the icon's files
// belong to); any other style, chosen by the desktop or with -style, stays as it is. Call it
// right after the application object is created, before the first widget. The result says
// whether the style was replaced.
bool InstallMenuBarStyle();
