#pragma once
// Texts of the program's own tables (UTF-8) and byte strings of the image file, as Qt strings.
#include <QString>
#include <string_view>

namespace qb {

// A UTF-8 text (a caption or message of the program's tables).
inline QString ToQ(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// A byte string, one character per byte (record lines, hex digits): lossless for every byte.
inline QString BytesToQ(std::string_view bytes) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

}  // namespace qb
