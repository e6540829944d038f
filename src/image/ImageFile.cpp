#include "image/ImageFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "image/AppError.h"

namespace qb {

namespace {

std::string FileNameText(const QString& path) { return path.toUtf8().toStdString(); }

QString SystemWords(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

std::filesystem::path FileSystemPath(const QString& path) {
#ifdef _WIN32
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

#ifndef _WIN32
// Gives the file being written (not yet in place) the permission bits, owner and group of the
// file it replaces. The owner first: changing it may clear the set-user-ID bits, which the mode
// then sets again. A process that may not give the file away keeps what it can (the group of a
// group it belongs to).
void TakeOverOwnerAndMode(int handle, const QString& replaced) {
    struct stat st {};
    if (::stat(QFile::encodeName(replaced).constData(), &st) != 0) return;
    if (st.st_uid != ::geteuid() || st.st_gid != ::getegid()) {
        if (::fchown(handle, st.st_uid, st.st_gid) != 0) (void)::fchown(handle, static_cast<uid_t>(-1), st.st_gid);
    }
    (void)::fchmod(handle, st.st_mode & 07777);
}
#endif

}  // namespace

Lines SplitImageText(std::string_view bytes) {
    const std::size_t nul = bytes.find('\0');
    if (nul != std::string_view::npos) bytes = bytes.substr(0, nul);
    Lines lines;
    // At most one line per break character and one after the last: no reallocation on the way.
    lines.reserve(static_cast<std::size_t>(std::count_if(bytes.begin(), bytes.end(),
                                                         [](char c) { return c == '\r' || c == '\n'; })) + 1);
    std::size_t start = 0;
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            lines.emplace_back(bytes.substr(start, i - start));
            i += (c == '\r' && i + 1 < n && bytes[i + 1] == '\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < n) lines.emplace_back(bytes.substr(start));
    return lines;
}

std::string JoinImageLines(const Lines& lines) {
    std::size_t size = 0;
    for (const auto& l : lines) size += l.size() + 2;
    std::string bytes;
    bytes.reserve(size);
    for (const auto& l : lines) {
        bytes += l;
        bytes += "\r\n";
    }
    return bytes;
}

bool ImageFileExists(const QString& path) {
    if (path.isEmpty()) return false;
#ifndef _WIN32
    // One stat (the editor asks this before each of its reads of the image).
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISDIR(st.st_mode);
#else
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
#endif
}

QString ResolvedPath(const QString& name, const QString& folder) {
    if (name.isEmpty()) return name;
    QString joined = QDir::fromNativeSeparators(name);
    if (QDir::isRelativePath(joined)) {
        QString base = QDir::fromNativeSeparators(folder);
        if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
        joined = base + joined;
    }
    // The system's own resolution (realpath on Linux), of the file or else of its folder.
    const QString canonical = QFileInfo(joined).canonicalFilePath();
    if (!canonical.isEmpty()) return QDir::toNativeSeparators(canonical);
    const qsizetype slash = joined.lastIndexOf(QLatin1Char('/'));
    const QString leaf = joined.mid(slash + 1);
    if (slash >= 0 && leaf != QLatin1String(".") && leaf != QLatin1String("..")) {
        const QString folderPart = slash == 0 ? QStringLiteral("/") : joined.left(slash);
        const QString canonicalFolder = QFileInfo(folderPart).canonicalFilePath();
        if (!canonicalFolder.isEmpty()) {
            const QString separator = canonicalFolder.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/");
            return QDir::toNativeSeparators(canonicalFolder + separator + leaf);
        }
    }
    // Nothing of it exists: the name as joined, for the messages of whatever then fails.
    return QDir::toNativeSeparators(joined);
}

bool SameFile(const QString& a, const QString& b) {
    std::error_code error;
    const bool same = std::filesystem::equivalent(FileSystemPath(a), FileSystemPath(b), error);
    return !error && same;
}

QString WriteProblem(const QString& path) {
    const QFileInfo file(path);
    if (file.isDir()) return SystemWords(EISDIR);
    const QFileInfo folder(file.absolutePath());
    if (!folder.isDir()) return SystemWords(ENOENT);
    // The new content goes to a temporary file in the same folder.
    if (!folder.isWritable()) return SystemWords(EACCES);
    if (file.exists() && !file.isWritable()) return SystemWords(EACCES);
    return {};
}

#ifdef _WIN32
FileBytes ReadFileBytes(const QString& path) {
    FileBytes result;
    const auto refuse = [&result](ReadRefusal why, const QString& reason = QString()) {
        result.refusal = why;
        result.reason = reason;
        result.bytes.clear();
        return result;
    };
    // Asked before opening: opening a pipe waits for a writer, and a device reads without end.
    const QFileInfo info(path);
    if (info.isDir()) return refuse(ReadRefusal::CannotOpen, QString::fromLocal8Bit(std::strerror(EISDIR)));
    if (info.exists() && !info.isFile()) return refuse(ReadRefusal::NotRegularFile);
    if (info.size() > kMaxImageFileSize) return refuse(ReadRefusal::TooLarge);
    QFile file(path);
    // QFile refuses to open a folder, so this one check covers a missing file and a folder.
    if (!file.open(QIODevice::ReadOnly)) {
        // A missing file is told in the same words on every system.
        return refuse(ReadRefusal::CannotOpen,
                      info.exists() ? file.errorString() : QString::fromLocal8Bit(std::strerror(ENOENT)));
    }
    // Asked again of what was opened, in case the name was given to something else meanwhile.
    if (file.isSequential()) return refuse(ReadRefusal::NotRegularFile);
    // Read to the end, but never past the limit: a file that grew since it was asked is still
    // refused.
    result.bytes.reserve(static_cast<std::size_t>(std::min(file.size(), kMaxImageFileSize)));
    char chunk[64 * 1024];
    for (;;) {
        const qint64 got = file.read(chunk, sizeof chunk);
        if (got < 0) return refuse(ReadRefusal::ReadError, file.errorString());
        if (got == 0) break;
        if (static_cast<long long>(result.bytes.size()) + got > kMaxImageFileSize) return refuse(ReadRefusal::TooLarge);
        result.bytes.append(chunk, static_cast<std::size_t>(got));
    }
    return result;
}

#else
namespace {

// Why a name that could not be opened is refused: asked of the name, in the order and the words
// of a read that asks before it opens (a folder, something other than a regular file, too
// large; else the open's own error, and for a name that does not exist the same words on every
// system).
FileBytes RefusedUnopened(const QString& path, int openError) {
    FileBytes result;
    const QFileInfo info(path);
    if (info.isDir()) {
        result.refusal = ReadRefusal::CannotOpen;
        result.reason = SystemWords(EISDIR);
    } else if (info.exists() && !info.isFile()) {
        result.refusal = ReadRefusal::NotRegularFile;
    } else if (info.size() > kMaxImageFileSize) {
        result.refusal = ReadRefusal::TooLarge;
    } else {
        result.refusal = ReadRefusal::CannotOpen;
        result.reason = info.exists() ? qt_error_string(openError) : SystemWords(ENOENT);
    }
    return result;
}

}  // namespace

FileBytes ReadFileBytes(const QString& path) {
    // The editor reads the image at every change (its record rebuild), so a read takes only the
    // system calls it needs: open, one fstat of what was opened, the reads, close. Opened without
    // waiting, so that a pipe is not waited for; whatever is not a regular file is refused before
    // a byte is read. Only a name that cannot be opened (missing, not permitted, a socket) is
    // asked further, to tell why.
    const int handle = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (handle < 0) return RefusedUnopened(path, errno);
    struct Closer {
        int handle;
        ~Closer() { ::close(handle); }
    } closer{handle};
    FileBytes result;
    const auto refuse = [&result](ReadRefusal why, const QString& reason = QString()) {
        result.refusal = why;
        result.reason = reason;
        result.bytes.clear();
        return result;
    };
    struct stat st {};
    if (::fstat(handle, &st) != 0) return refuse(ReadRefusal::ReadError, qt_error_string(errno));
    if (S_ISDIR(st.st_mode)) return refuse(ReadRefusal::CannotOpen, SystemWords(EISDIR));
    if (!S_ISREG(st.st_mode)) return refuse(ReadRefusal::NotRegularFile);
    if (st.st_size > kMaxImageFileSize) return refuse(ReadRefusal::TooLarge);
    // Room for one byte more than the file holds: a read that fills it tells that the file grew
    // since fstat, and the reading goes on, never past the limit.
    result.bytes.resize(static_cast<std::size_t>(st.st_size) + 1);
    std::size_t have = 0;
    for (;;) {
        if (have == result.bytes.size())
            result.bytes.resize(std::min(2 * have, static_cast<std::size_t>(kMaxImageFileSize) + 1));
        const ssize_t got = ::read(handle, result.bytes.data() + have, result.bytes.size() - have);
        if (got < 0) {
            if (errno == EINTR) continue;
            return refuse(ReadRefusal::ReadError, qt_error_string(errno));
        }
        if (got == 0) break;
        have += static_cast<std::size_t>(got);
        if (static_cast<long long>(have) > kMaxImageFileSize) return refuse(ReadRefusal::TooLarge);
    }
    result.bytes.resize(have);
    return result;
}
#endif

Lines ReadImageLines(const QString& path) {
    const FileBytes file = ReadFileBytes(path);
    if (!file.ok()) throw FileOpenError(FileNameText(path));
    return SplitImageText(file.bytes);
}

void WriteImageLines(const QString& path, const Lines& lines) {
    const std::string bytes = JoinImageLines(lines);
    QSaveFile file(path);
    // Unbuffered, so that every write reaches the file system at once and a short write (a full
    // disk, for instance) is seen here rather than lost in a buffer that commit() flushes quietly.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) throw FileCreateError(FileNameText(path));
#ifndef _WIN32
    TakeOverOwnerAndMode(file.handle(), path);
#endif
    const char* data = bytes.data();
    qint64 left = static_cast<qint64>(bytes.size());
    while (left > 0) {
        const qint64 written = file.write(data, left);
        if (written <= 0) {
            file.cancelWriting();
            throw FileCreateError(FileNameText(path));
        }
        data += written;
        left -= written;
    }
    if (!file.flush() || file.error() != QFileDevice::NoError || file.size() != static_cast<qint64>(bytes.size())) {
        file.cancelWriting();
        throw FileCreateError(FileNameText(path));
    }
    if (!file.commit()) throw FileCreateError(FileNameText(path));
}

}  // namespace qb
