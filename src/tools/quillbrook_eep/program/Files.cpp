/*
 * Turns the names given on the command line into paths, file keys, bytes and printable text for
 * the tool's commands. A given name goes through SystemName() first; the path it returns is what
 * FileKey() and the two read functions expect. Both read functions share Read(), which turns each
 * way of refusing a file into words, so that a caller tests ok and prints error. ScratchFolder()
 * and WriteScratchCopy() work as a pair, and the Shown functions walk a name's bytes, not its
 * characters. Nothing is kept between calls.
 */
#include "tools/quillbrook_eep/program/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "image/AppError.h"
#include "image/FileName.h"
#include "image/HexText.h"
#include "image/ImageFile.h"
#include "tools/quillbrook_eep/program/Text.h"
#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace qb::eep {

QString SystemName(const QString& given) { return qb::ResolvedPath(given, qb::CurrentFolder()); }

QString FileKey(const QString& path) {
#ifdef _WIN32
    return QFileInfo(path).canonicalFilePath();
#else
    struct stat file {};
    if (::stat(qb::FileNameBytes(path).constData(), &file) != 0) return {};
    // The colon keeps the two numbers apart: device 1 with inode 23 gives "1:23", device 12 with
    // inode 3 gives "12:3"; joined without it, both would be "123".
    return QString::number(static_cast<qulonglong>(file.st_dev)) + QLatin1Char(':') +
           QString::number(static_cast<qulonglong>(file.st_ino));
#endif
}

std::string TooLargeWords() { return "larger than " + std::to_string(qb::kMaxImageFileSize / (1024 * 1024)) + " MiB"; }

namespace {

ImageBytes Read(const QString& path, bool pipesToo) {
    qb::FileBytes read = qb::ReadFileBytes(path, pipesToo);
    ImageBytes file;
    switch (read.refusal) {
        case ReadRefusal::None:
            // Only this case sets ok; in the others bytes and identity stay as they were made, so
            // they mean nothing unless ok is true.
            file.ok = true;
            file.bytes = std::move(read.bytes);
            file.identity = read.identity;
            break;
        case ReadRefusal::NotRegularFile: file.error = "not a regular file"; break;
        case ReadRefusal::TooLarge:
            file.error = TooLargeWords();
            break;
        case ReadRefusal::CannotOpen:
        case ReadRefusal::ReadError: file.error = read.reason.toStdString(); break;
    }
    return file;
}

}  // namespace

ImageBytes ReadImageBytes(const QString& path) { return Read(path, false); }

ImageBytes ReadSettingsBytes(const QString& path) { return Read(path, true); }

// An exception_ptr does not tell its type, so the error is thrown again and caught here. A null
// pointer and an exception of another type both give false, and nothing leaves the function.
bool ChangedMeanwhile(const std::exception_ptr& error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const qb::FileChangedError&) {
        return true;
    } catch (...) {
    }
    return false;
}

std::unique_ptr<QTemporaryDir> ScratchFolder() {
    const QString temporaryFiles = QDir::tempPath();
    if (temporaryFiles.isEmpty() || !QFileInfo(temporaryFiles).isDir()) return nullptr;
    // Qt replaces the XXXXXX to make a new name and removes the folder with its contents when the
    // object is destroyed, so the caller keeps the pointer for as long as it uses the files.
    auto folder = std::make_unique<QTemporaryDir>(temporaryFiles + QStringLiteral("/quillbrook-eep-XXXXXX"));
    if (!folder->isValid()) return nullptr;
    return folder;
}

bool WriteScratchCopy(const QString& path, std::string_view bytes) {
    QFile copy;
    const auto size = static_cast<qint64>(bytes.size());
#ifndef _WIN32
    // By the name's own bytes: the copy keeps the leaf name of FILE, which need not be UTF-8.
    const int handle = ::open(qb::FileNameBytes(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // Once open() succeeds, AutoCloseHandle leaves the closing to the QFile; where it fails, the
    // handle is closed by hand.
    if (handle < 0 || !copy.open(handle, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        if (handle >= 0) ::close(handle);
        return false;
    }
#else
    copy.setFileName(path);
    if (!copy.open(QIODevice::WriteOnly)) return false;
#endif
    // QFile buffers what it is given, so a full disk may show only at flush(); both results count.
    return copy.write(bytes.data(), size) == size && copy.flush();
}

std::string ShownName(const QString& name) {
    std::string shown;
#ifdef _WIN32
    // A Windows name is UTF-16: it holds no byte that is no UTF-8 and no control character, and
    // its backslashes separate folders; it is shown as it is.
    for (const char c : qb::ShownFileName(name)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            shown += "\\x" + ByteToHex(byte);
        else
            shown += c;
    }
#else
    const QByteArray bytes = qb::FileNameBytes(name);
    std::string_view rest(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    while (!rest.empty()) {
        const std::size_t length = qb::Utf8Length(rest);
        // Where char is signed, the byte FC would be negative and pass the test for less than
        // 0x20; the cast keeps it at 252.
        const auto byte = static_cast<unsigned char>(rest[0]);
        if (length == 0 || byte < 0x20 || byte == 0x7F) {
            shown += "\\x" + ByteToHex(byte);  // no UTF-8, or a C0 control or DEL
        } else if (length == 2 && byte == 0xC2 && static_cast<unsigned char>(rest[1]) < 0xA0) {
            // A C1 control: its two bytes, as a name of the single byte 85 is \x85.
            shown += "\\xC2\\x" + ByteToHex(static_cast<unsigned char>(rest[1]));
        } else if (byte == '\\') {
            shown += "\\\\";
        } else {
            shown.append(rest.substr(0, length));
        }
        // A byte that begins no valid character counts as one, so the loop moves on and ends.
        rest.remove_prefix(length == 0 ? 1 : length);
    }
#endif
    return shown;
}

std::string ShownArgument(const QString& text, bool quoted) {
    std::string shown;
    const QByteArray bytes = qb::FileNameBytes(text);
    std::string_view rest(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    while (!rest.empty()) {
        const std::size_t length = qb::Utf8Length(rest);
        if (length == 0)
            shown += "\\x" + ByteToHex(static_cast<unsigned char>(rest[0]));
        else
            shown += Escaped(rest.substr(0, length), quoted);
        rest.remove_prefix(length == 0 ? 1 : length);
    }
    return shown;
}

std::string CannotOpen(std::string_view name, std::string_view why) {
    return std::string(kProgram) + ": " + std::string(name) + ": cannot open: " + std::string(why) + "\n";
}

}  // namespace qb::eep
