#pragma once
// Decodes a JPEG held in memory with libjpeg, without Qt's image plugins, so that the
// program's pictures do not depend on which plugins are installed.
#include <QByteArray>
#include <QImage>

// The picture as an RGB888 image; a null image when the bytes are not a complete, readable
// JPEG (libjpeg's fatal errors are caught, they never end the program).
//
// With a size given, the picture is decoded at the smallest of the scales 1/8, 1/4, 1/2 and 1 of
// the stored size that is at least that large in both directions, or at full size when the
// stored picture is smaller: decoding at a reduced scale skips most of the work, and the result
// is as sharp as the stored picture allows at the size it is shown.
QImage DecodeJpeg(const QByteArray& bytes, QSize atLeast = QSize());
