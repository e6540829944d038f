#pragma once
// Decodes a JPEG held in memory with libjpeg, without Qt's image plugins, so that the
// program's pictures do not depend on which plugins are installed.
#include <QByteArray>
#include <QImage>

// The picture as an RGB888 image; a null image when the bytes are not a complete, readable
// JPEG (libjpeg's fatal errors are caught, they never end the program).
QImage DecodeJpeg(const QByteArray& bytes);
