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

// Data digits of a record 0 that the editor takes as it stands: all switches off, levels 1,
// start behaviour off, every slot "Deaktiviert", version marker "0A".
inline const std::string kRecord0Digits = "00" "01" "00" "0000" "0000" "00000000000000" "01" "0A";
// Data digits of a record 3 that the editor takes as it stands: warning off at 85 degrees.
inline const std::string kRecord3Digits = "0055" "4E9C" + std::string(24, '0');

// The bytes of a file of these lines, each followed by CR LF.
inline std::string CrLf(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const auto& l : lines) bytes += l + "\r\n";
    return bytes;
}

// A record line with the correct checksum: ":10" + address + "00" + the 32 data digits.
std::string RecordLine(const std::string& address, const std::string& dataDigits);

}  // namespace qbtest
