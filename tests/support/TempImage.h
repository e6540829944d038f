#pragma once
// Temporary image files for tests.
#include <QString>
#include <QTemporaryDir>
#include <string>
#include <vector>

namespace qbtest {

// A temporary folder that removes itself.
class TempFolder {
public:
    TempFolder();
    QString Path(const QString& name) const;
    // Writes the bytes to the named file and returns its full path.
    QString Write(const QString& name, const std::string& bytes) const;
    // Writes the lines with CR LF after each.
    QString WriteLines(const QString& name, const std::vector<std::string>& lines) const;
    QString Root() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
};

std::string ReadBytes(const QString& path);

// A record line with the correct checksum: ":10" + address + "00" + the 32 data digits.
std::string RecordLine(const std::string& address, const std::string& dataDigits);

}  // namespace qbtest
