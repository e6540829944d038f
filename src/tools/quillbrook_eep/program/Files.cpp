#include "tools/quillbrook_eep/program/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "image/AppError.h"
#include "image/FileName.h"
#include "image/HexText.h"
#include "image/ImageFile.h"
#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace qb::eep {

QString SystemName(const QString& given) { return qb::ResolvedPath(given, qb::CurrentFolder()); }

std::string TooLargeWords() { return "larger than " + std::to_string(qb::kMaxImageFileSize / (1024 * 1024)) + " MiB"; }

namespace {

ImageBytes Read(const QString& path, bool pipesToo) {
    qb::FileBytes read = qb::ReadFileBytes(path, pipesToo);
    ImageBytes file;
    switch (read.refusal) {
        case ReadRefusal::None:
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
    if (handle < 0 || !copy.open(handle, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        if (handle >= 0) ::close(handle);
        return false;
    }
#else
    copy.setFileName(path);
    if (!copy.open(QIODevice::WriteOnly)) return false;
#endif
    return copy.write(bytes.data(), size) == size && copy.flush();
}

std::string ShownName(const QString& name) {
    std::string shown;
    for (const char c : qb::ShownFileName(name)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            shown += "\\x" + ByteToHex(byte);
        else
            shown += c;
    }
    return shown;
}

std::string CannotOpen(std::string_view name, std::string_view why) {
    return std::string(kProgram) + ": " + std::string(name) + ": cannot open: " + std::string(why) + "\n";
}

}  // namespace qb::eep
