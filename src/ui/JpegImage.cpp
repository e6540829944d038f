#include "ui/JpegImage.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace {

// libjpeg's default error handler calls exit(); this one jumps back into DecodeJpeg instead.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void ErrorExit(j_common_ptr info) {
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    std::longjmp(manager->jump, 1);
}

// Warnings (for example "premature end of data segment") would otherwise be printed and the
// damaged picture accepted with grey filler; count them as errors so a truncated file fails.
void EmitMessage(j_common_ptr info, int msgLevel) {
    if (msgLevel < 0) ErrorExit(info);
}

void OutputMessage(j_common_ptr) {}

// The frame holding setjmp has only plain C structs and a pointer-sized row, so a longjmp out of
// libjpeg skips no C++ destructor; the image belongs to the caller.
// The smallest of the scales 1/8, 2/8, 4/8 and 8/8 whose output (libjpeg rounds up) holds the
// size, as its numerator over 8. libjpeg-turbo decodes these scales with its fast (SIMD) inverse
// transforms; the scales in between take it longer than the full size does.
unsigned ScaleFor(unsigned stored, int wanted) {
    if (wanted <= 0) return 8;
    for (unsigned num = 1; num < 8; num *= 2)
        if ((stored * num + 7) / 8 >= static_cast<unsigned>(wanted)) return num;
    return 8;
}

bool DecodeInto(const QByteArray& bytes, QSize atLeast, QImage& image) {
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = ErrorExit;
    errors.base.emit_message = EmitMessage;
    errors.base.output_message = OutputMessage;

    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }

    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_RGB;
    if (atLeast.isValid()) {
        info.scale_num = qMax(ScaleFor(info.image_width, atLeast.width()), ScaleFor(info.image_height, atLeast.height()));
        info.scale_denom = 8;
    }
    jpeg_start_decompress(&info);
    if (info.output_components != 3) {
        jpeg_destroy_decompress(&info);
        return false;
    }

    image = QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height),
                   QImage::Format_RGB888);
    if (image.isNull()) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image.scanLine(static_cast<int>(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

}  // namespace

QImage DecodeJpeg(const QByteArray& bytes, QSize atLeast) {
    if (bytes.isEmpty()) return {};
    QImage image;
    if (!DecodeInto(bytes, atLeast, image)) return {};
    return image;
}
