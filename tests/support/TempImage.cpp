/*
 * Puts test files byte for byte into a temporary folder, reads them back whole, and builds record
 * lines for their contents.
 */
#include "support/TempImage.h"

#include <QFile>

#include "image/HexText.h"

namespace qbtest {

TempFolder::TempFolder() = default;

QString TempFolder::Path(const QString& name) const { return dir_.filePath(name); }

QString TempFolder::Write(const QString& name, const std::string& bytes) const {
    const QString path = Path(name);
    // Without the Text flag CR LF stays as given on Windows too; a subfolder in the name must
    // already exist.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write %s", qPrintable(path));
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    return path;
}

QString TempFolder::WriteLines(const QString& name, const std::vector<std::string>& lines) const {
    std::string bytes;
    for (const auto& l : lines) bytes += l + "\r\n";
    return Write(name, bytes);
}

std::string ReadBytes(const QString& path) {
    QFile f(path);
    // A file that cannot be opened gives the same empty result as an empty one.
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray b = f.readAll();
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

std::string RecordLine(const std::string& address, const std::string& dataDigits) {
    // The byte count is fixed at hex 10, 16 bytes, so dataDigits must hold 32 digits; the length
    // is not checked here.
    return qb::RecordWithChecksum(":10" + address + "00" + dataDigits + "00");
}

}  // namespace qbtest
