/*
 * Gives the tool its file access and the texts that go with it. Names are resolved against the
 * current folder, reads report failure as text in ImageBytes, and scratch copies go into a
 * temporary folder of their own.
 */
#include "tools/quillbrook_eep/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "image/HexText.h"
#include "image/ImageFile.h"

namespace qb::eep {

QString SystemName(const QString& given) { return qb::ResolvedPath(given, QDir::currentPath()); }

ImageBytes ReadImageBytes(const QString& path) {
    qb::FileBytes read = qb::ReadFileBytes(path);
    ImageBytes file;
    // Just the None case sets ok; each refusal leaves a reason in error, which CannotOpen puts
    // into a message.
    switch (read.refusal) {
        case ReadRefusal::None:
            file.ok = true;
            file.bytes = std::move(read.bytes);
            break;
        case ReadRefusal::NotRegularFile: file.error = "not a regular file"; break;
        case ReadRefusal::TooLarge:
            file.error = "larger than " + std::to_string(qb::kMaxImageFileSize / (1024 * 1024)) + " MiB";
            break;
        case ReadRefusal::CannotOpen:
        case ReadRefusal::ReadError: file.error = read.reason.toStdString(); break;
    }
    return file;
}

std::unique_ptr<QTemporaryDir> ScratchFolder() {
    const QString temporaryFiles = QDir::tempPath();
    if (temporaryFiles.isEmpty() || !QFileInfo(temporaryFiles).isDir()) return nullptr;
    // The caller owns the folder; QTemporaryDir replaces XXXXXX with a unique part and deletes the
    // folder when destroyed.
    auto folder = std::make_unique<QTemporaryDir>(temporaryFiles + QStringLiteral("/quillbrook-eep-XXXXXX"));
    if (!folder->isValid()) return nullptr;
    return folder;
}

bool WriteScratchCopy(const QString& path, std::string_view bytes) {
    QFile copy(path);
    const auto size = static_cast<qint64>(bytes.size());
    // A short write counts as a failure, and flush brings out errors that buffering would hide.
    return copy.open(QIODevice::WriteOnly) && copy.write(bytes.data(), size) == size && copy.flush();
}

std::string ShownName(const QString& name) {
    std::string shown;
    for (const char c : name.toStdString()) {
        // A plain char may be signed, and UTF-8 bytes from 0x80 up would then pass as below 0x20.
        // A tab becomes \x09.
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
