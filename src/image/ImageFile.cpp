#include "image/ImageFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <csignal>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QRandomGenerator>
#endif

#include "image/AppError.h"
#include "image/FileName.h"

namespace qb {

namespace {

std::string FileNameText(const QString& path) { return ShownFileName(path); }

QString SystemWords(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

std::filesystem::path FileSystemPath(const QString& path) {
#ifdef _WIN32
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(FileNameBytes(path).toStdString());
#endif
}

#ifndef _WIN32
// The system's calls take a name's own bytes, also where they are no UTF-8 (FileName.h).
QByteArray Native(const QString& path) { return FileNameBytes(path); }

bool StatOf(const QString& path, struct stat& st) { return ::stat(Native(path).constData(), &st) == 0; }

// The folder part of a name as written, not cleaned: the system resolves it ("link/.." is the
// link's target's parent).
QString FolderOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) return QStringLiteral(".");
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

QString UserName(uid_t uid) {
    if (const passwd* pw = ::getpwuid(uid)) return QString::fromLocal8Bit(pw->pw_name);
    return QString::number(uid);
}

QString GroupName(gid_t gid) {
    if (const group* gr = ::getgrgid(gid)) return QString::fromLocal8Bit(gr->gr_name);
    return QString::number(gid);
}

// Whether this process may make a file of its own belong to the group.
bool MayTakeGroup(gid_t gid) {
    if (::geteuid() == 0 || gid == ::getegid()) return true;
    const int count = ::getgroups(0, nullptr);
    if (count <= 0) return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    const int got = ::getgroups(count, groups.data());
    return std::find(groups.begin(), groups.begin() + std::max(got, 0), gid) != groups.begin() + std::max(got, 0);
}

// Gives the file being written (not yet in place) the permission bits, owner and group of the
// file it replaces. The owner first: changing it may clear the set-user-ID bits, which the mode
// then sets again. A process that may not give the file away keeps what it can (the group of a
// group it belongs to). What the new file then has is read back: an owner or group that it did
// not get is told, and the replacement is then not made.
struct Ownership {
    bool ownerKept = true;
    bool groupKept = true;
    uid_t owner = 0;
    gid_t group = 0;
};
Ownership TakeOverOwnerAndMode(int handle, const QString& replaced) {
    Ownership result;
    struct stat st {};
    if (!StatOf(replaced, st)) return result;
    result.owner = st.st_uid;
    result.group = st.st_gid;
    struct stat now {};
    if (::fstat(handle, &now) != 0) return result;
    if (now.st_uid != st.st_uid || now.st_gid != st.st_gid) {
        if (::fchown(handle, st.st_uid, st.st_gid) != 0) (void)::fchown(handle, static_cast<uid_t>(-1), st.st_gid);
    }
    (void)::fchmod(handle, st.st_mode & 07777);
    if (::fstat(handle, &now) == 0) {
        result.ownerKept = now.st_uid == st.st_uid;
        result.groupKept = now.st_gid == st.st_gid;
    }
    return result;
}

// The file that a save to the name replaces: a symbolic link's target, not the link (the link
// stays and leads to the new content).
QString SaveTarget(const QString& path) {
    QString target = path;
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st {};
        if (::lstat(Native(target).constData(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        QByteArray link(PATH_MAX, '\0');
        const ssize_t n = ::readlink(Native(target).constData(), link.data(), static_cast<std::size_t>(link.size()));
        if (n <= 0 || n >= link.size()) break;
        link.truncate(n);
        const QString next = FileNameFromBytes(std::string_view(link.constData(), static_cast<std::size_t>(n)));
        target = next.startsWith(QLatin1Char('/')) ? next : FolderOf(target) + QLatin1Char('/') + next;
    }
    return target;
}

// A free temporary name beside the file: never one that ends in ".eep", so that a file left
// behind by a killed save is not listed as an image. It carries the writing process's number, so
// that RemoveLeftTemporaries can tell a name left by an ended process from one in use.
QString TemporaryNameBeside(const QString& path) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString name = path + QStringLiteral(".~") + QString::number(::getpid()) + QLatin1Char('.');
    for (int i = 0; i < 6; ++i) name += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(62)]);
    return name;
}

// The writing process's number in a name that TemporaryNameBeside made ("NAME.~PID.XXXXXX"),
// else 0.
pid_t TemporaryNameOwner(std::string_view name) {
    if (name.size() < 10) return 0;
    const std::string_view random = name.substr(name.size() - 6);
    if (!std::all_of(random.begin(), random.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
        return 0;
    if (name[name.size() - 7] != '.') return 0;
    name.remove_suffix(7);
    const std::size_t mark = name.rfind(".~");
    if (mark == std::string_view::npos || mark == 0 || mark + 2 == name.size()) return 0;
    long long pid = 0;
    for (const char c : name.substr(mark + 2)) {
        if (c < '0' || c > '9' || pid > 1'000'000'000) return 0;
        pid = pid * 10 + (c - '0');
    }
    return static_cast<pid_t>(pid);
}

// Holds back the signals that end a process by default (and that apply's callers send) for the
// short step in which a finished file has a temporary name, so that such a signal never leaves
// that name behind: it arrives once the rename is done.
class EndingSignalsHeld {
public:
    EndingSignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) sigaddset(&held, signal);
        ::pthread_sigmask(SIG_BLOCK, &held, &before_);
    }
    ~EndingSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

private:
    sigset_t before_{};
};
#endif

}  // namespace

#ifndef _WIN32
// A file whose new bytes wait in a temporary file: unnamed (O_TMPFILE) where the file system has
// such files, else under a temporary name from the start.
struct DurableBatch::Staged {
    QString name;         // as given, for the messages
    QString targetPath;   // the file replaced: a symbolic link's target
    QByteArray target;    // the same as the system takes it
    QByteArray folder;    // its folder
    QByteArray named;     // the temporary file's name, once it has one
    int handle = -1;
    bool replacing = false;

    // Closes the temporary file and removes its name: the file stays as it was.
    void Drop() {
        if (handle >= 0) ::close(handle);
        handle = -1;
        if (!named.isEmpty()) ::unlink(named.constData());
        named.clear();
    }
};

DurableBatch::DurableBatch() = default;

DurableBatch::~DurableBatch() {
    for (Staged& file : staged_) file.Drop();
}

std::size_t DurableBatch::size() const { return staged_.size(); }
std::size_t DurableBatch::StagedBytes() const { return bytes_; }

void DurableBatch::Stage(const QString& name, const std::string& bytes) {
    Staged file;
    file.name = name;
    const QString path = SaveTarget(name);
    file.targetPath = path;
    file.target = Native(path);
    file.folder = Native(FolderOf(path));
#ifdef O_TMPFILE
    file.handle = ::open(file.folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
#endif
    if (file.handle < 0) {
        for (int attempt = 0; attempt < 100 && file.handle < 0; ++attempt) {
            file.named = Native(TemporaryNameBeside(path));
            file.handle = ::open(file.named.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
            if (file.handle < 0 && errno != EEXIST) break;
        }
        if (file.handle < 0) {
            file.named.clear();
            throw FileCreateError(FileNameText(name), std::strerror(errno));
        }
    }
    const auto fail = [&](const AppError& error) {
        file.Drop();
        throw error;
    };
    struct stat old {};
    file.replacing = ::stat(file.target.constData(), &old) == 0;
    if (file.replacing) {
        const Ownership kept = TakeOverOwnerAndMode(file.handle, path);
        if (!kept.ownerKept || !kept.groupKept)
            fail(OwnershipNotKeptError(FileNameText(name), kept.ownerKept ? std::string() : UserName(kept.owner).toStdString(),
                                       kept.groupKept ? std::string() : GroupName(kept.group).toStdString()));
    }
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(file.handle, data, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) fail(FileCreateError(FileNameText(name), written < 0 ? std::strerror(errno) : ""));
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    staged_.push_back(std::move(file));
    bytes_ += bytes.size();
}

std::vector<std::exception_ptr> DurableBatch::Commit() {
    std::vector<Staged> files = std::move(staged_);
    staged_.clear();
    bytes_ = 0;
    std::vector<std::exception_ptr> outcome(files.size());
    const auto fail = [&](std::size_t i) {
        const int why = errno;
        files[i].Drop();
        outcome[i] = std::make_exception_ptr(FileCreateError(FileNameText(files[i].name), std::strerror(why)));
    };
    // One wait for the disk: the writeback of every file is started first, so that the
    // fdatasync of the first file waits for the data of all of them and the journal commit that
    // it forces carries every file's allocation; the later ones find their data on the disk.
    // (Measured against syncfs, which also waits for every other program's data on the file
    // system: docs/performance.md.)
    if (files.size() > 1) {
        for (Staged& file : files) (void)::sync_file_range(file.handle, 0, 0, SYNC_FILE_RANGE_WRITE);
    }
    for (std::size_t i = 0; i < files.size(); ++i)
        if (::fdatasync(files[i].handle) != 0) fail(i);

    std::vector<QByteArray> folders;
    for (std::size_t i = 0; i < files.size(); ++i) {
        Staged& file = files[i];
        if (file.handle < 0) continue;
        const EndingSignalsHeld held;
        if (file.named.isEmpty()) {
            // A new name is linked to the finished file directly; an existing one is replaced by
            // a rename from a temporary name.
            const QByteArray self = "/proc/self/fd/" + QByteArray::number(file.handle);
            if (!file.replacing &&
                ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, file.target.constData(), AT_SYMLINK_FOLLOW) == 0) {
                ::close(file.handle);
                file.handle = -1;
                folders.push_back(file.folder);
                continue;
            }
            for (int attempt = 0; attempt < 100; ++attempt) {
                file.named = Native(TemporaryNameBeside(file.targetPath));
                if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, file.named.constData(), AT_SYMLINK_FOLLOW) == 0) break;
                const bool taken = errno == EEXIST;
                file.named.clear();
                if (!taken) break;
            }
            if (file.named.isEmpty()) {
                fail(i);
                continue;
            }
        }
        const int closed = ::close(file.handle);
        file.handle = -1;
        if (closed != 0 || ::rename(file.named.constData(), file.target.constData()) != 0) {
            fail(i);
            continue;
        }
        file.named.clear();
        folders.push_back(file.folder);
    }
    // The renames made durable: each folder synced once. A file system that cannot sync a folder
    // (some network file systems) has the renames as durable as it makes them.
    std::sort(folders.begin(), folders.end());
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    for (const QByteArray& folder : folders) {
        const int handle = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (handle < 0) continue;
        (void)::fsync(handle);
        ::close(handle);
    }
    return outcome;
}

namespace {

// Whether the process runs (or may: another user's is not asked further). A killed process
// that its parent has not yet waited for (a zombie) has ended.
bool ProcessRuns(pid_t pid) {
    if (::kill(pid, 0) != 0) return errno != ESRCH;
    const QByteArray stat = "/proc/" + QByteArray::number(pid) + "/stat";
    const int handle = ::open(stat.constData(), O_RDONLY | O_CLOEXEC);
    if (handle < 0) return true;
    char text[512];
    const ssize_t got = ::read(handle, text, sizeof text - 1);
    ::close(handle);
    if (got <= 0) return true;
    // "PID (NAME) STATE ...": the name may hold anything, so the state follows its last ")".
    const std::string_view line(text, static_cast<std::size_t>(got));
    const std::size_t close = line.rfind(')');
    return close == std::string_view::npos || close + 2 >= line.size() || line[close + 2] != 'Z';
}

}  // namespace

void RemoveLeftTemporaries(const QString& folder) {
    DIR* entries = ::opendir(Native(folder).constData());
    if (!entries) return;
    const QByteArray prefix = Native(folder) + '/';
    while (const dirent* entry = ::readdir(entries)) {
        const pid_t owner = TemporaryNameOwner(entry->d_name);
        if (owner <= 0 || owner == ::getpid()) continue;
        if (ProcessRuns(owner)) continue;
        ::unlink((prefix + entry->d_name).constData());
    }
    ::closedir(entries);
}

#else
struct DurableBatch::Staged {
    QString path;
    std::string bytes;
};

DurableBatch::DurableBatch() = default;
DurableBatch::~DurableBatch() = default;
std::size_t DurableBatch::size() const { return staged_.size(); }
std::size_t DurableBatch::StagedBytes() const { return bytes_; }

void DurableBatch::Stage(const QString& path, const std::string& bytes) {
    staged_.push_back({path, bytes});
    bytes_ += bytes.size();
}

namespace {

// One file through QSaveFile, which syncs and renames it in its commit.
void SaveFile(const QString& path, const std::string& bytes) {
    QSaveFile file(path);
    // Unbuffered, so that every write reaches the file system at once and a short write (a full
    // disk, for instance) is seen here rather than lost in a buffer that commit() flushes quietly.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) throw FileCreateError(FileNameText(path));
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

}  // namespace

std::vector<std::exception_ptr> DurableBatch::Commit() {
    std::vector<Staged> files = std::move(staged_);
    staged_.clear();
    bytes_ = 0;
    std::vector<std::exception_ptr> outcome(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        try {
            SaveFile(files[i].path, files[i].bytes);
        } catch (...) {
            outcome[i] = std::current_exception();
        }
    }
    return outcome;
}

void RemoveLeftTemporaries(const QString&) {}
#endif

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

bool PathExists(const QString& path) {
    if (path.isEmpty()) return false;
#ifndef _WIN32
    struct stat st {};
    return StatOf(path, st);
#else
    return QFileInfo::exists(path);
#endif
}

bool ImageFileExists(const QString& path) {
    if (path.isEmpty()) return false;
#ifndef _WIN32
    // One stat (the editor asks this before each of its reads of the image).
    struct stat st {};
    return StatOf(path, st) && !S_ISDIR(st.st_mode);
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
    // The system's own resolution (realpath), of the file or else of its folder.
    const auto canonicalOf = [](const QString& path) {
#ifndef _WIN32
        QString canonical;
        if (char* real = ::realpath(Native(path).constData(), nullptr)) {
            canonical = FileNameFromBytes(real);
            std::free(real);
        }
        return canonical;
#else
        return QFileInfo(path).canonicalFilePath();
#endif
    };
    const QString canonical = canonicalOf(joined);
    if (!canonical.isEmpty()) return QDir::toNativeSeparators(canonical);
    const qsizetype slash = joined.lastIndexOf(QLatin1Char('/'));
    const QString leaf = joined.mid(slash + 1);
    if (slash >= 0 && leaf != QLatin1String(".") && leaf != QLatin1String("..")) {
        const QString folderPart = slash == 0 ? QStringLiteral("/") : joined.left(slash);
        const QString canonicalFolder = canonicalOf(folderPart);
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
#ifndef _WIN32
    // The folder as the system resolves the name ("link/../x" is in the link's target's parent).
    struct stat file {};
    const bool exists = StatOf(path, file);
    if (exists && S_ISDIR(file.st_mode)) return SystemWords(EISDIR);
    const QString folderName = FolderOf(SaveTarget(path));
    struct stat folder {};
    if (!StatOf(folderName, folder) || !S_ISDIR(folder.st_mode)) return SystemWords(ENOENT);
    // The new content goes to a temporary file in the same folder.
    if (::access(Native(folderName).constData(), W_OK) != 0) return SystemWords(EACCES);
    if (!exists) return {};
    if (::access(Native(path).constData(), W_OK) != 0) return SystemWords(EACCES);
    // The new file is this process's: it keeps the old one's owner and group only where the
    // process may give them to it.
    if (::geteuid() != 0 && file.st_uid != ::geteuid())
        return QStringLiteral("its owner %1 cannot be kept (only an administrator can give a file to another user)")
            .arg(UserName(file.st_uid));
    const gid_t newGroup = (folder.st_mode & S_ISGID) ? folder.st_gid : ::getegid();
    if (file.st_gid != newGroup && !MayTakeGroup(file.st_gid))
        return QStringLiteral("its group %1 cannot be kept (this user is not a member of it)").arg(GroupName(file.st_gid));
    return {};
#else
    const QFileInfo file(path);
    if (file.isDir()) return SystemWords(EISDIR);
    const QFileInfo folder(file.absolutePath());
    if (!folder.isDir()) return SystemWords(ENOENT);
    // The new content goes to a temporary file in the same folder.
    if (!folder.isWritable()) return SystemWords(EACCES);
    if (file.exists() && !file.isWritable()) return SystemWords(EACCES);
    return {};
#endif
}

namespace {

// A read that refuses the file: why, with the system's words where there are any, and no bytes.
FileBytes Refused(ReadRefusal why, const QString& reason = QString()) {
    FileBytes result;
    result.refusal = why;
    result.reason = reason;
    return result;
}

}  // namespace

FileBytes ReadFileBytes(const QString& path) { return ReadFileBytes(path, false); }

#ifdef _WIN32
FileBytes ReadFileBytes(const QString& path, bool pipesToo) {
    FileBytes result;
    Q_UNUSED(pipesToo)
    // Asked before opening: opening a pipe waits for a writer, and a device reads without end.
    const QFileInfo info(path);
    if (info.isDir()) return Refused(ReadRefusal::CannotOpen, QString::fromLocal8Bit(std::strerror(EISDIR)));
    if (info.exists() && !info.isFile()) return Refused(ReadRefusal::NotRegularFile);
    if (info.size() > kMaxImageFileSize) return Refused(ReadRefusal::TooLarge);
    QFile file(path);
    // QFile refuses to open a folder, so this one check covers a missing file and a folder.
    if (!file.open(QIODevice::ReadOnly)) {
        // A missing file is told in the same words on every system.
        return Refused(ReadRefusal::CannotOpen,
                      info.exists() ? file.errorString() : QString::fromLocal8Bit(std::strerror(ENOENT)));
    }
    // Asked again of what was opened, in case the name was given to something else meanwhile.
    if (file.isSequential()) return Refused(ReadRefusal::NotRegularFile);
    // Read to the end, but never past the limit: a file that grew since it was asked is still
    // refused.
    result.bytes.reserve(static_cast<std::size_t>(std::min(file.size(), kMaxImageFileSize)));
    char chunk[64 * 1024];
    for (;;) {
        const qint64 got = file.read(chunk, sizeof chunk);
        if (got < 0) return Refused(ReadRefusal::ReadError, file.errorString());
        if (got == 0) break;
        if (static_cast<long long>(result.bytes.size()) + got > kMaxImageFileSize) return Refused(ReadRefusal::TooLarge);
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
    struct stat st {};
    const bool exists = StatOf(path, st);
    if (exists && S_ISDIR(st.st_mode)) {
        result.refusal = ReadRefusal::CannotOpen;
        result.reason = SystemWords(EISDIR);
    } else if (exists && !S_ISREG(st.st_mode)) {
        result.refusal = ReadRefusal::NotRegularFile;
    } else if (exists && st.st_size > kMaxImageFileSize) {
        result.refusal = ReadRefusal::TooLarge;
    } else {
        result.refusal = ReadRefusal::CannotOpen;
        result.reason = exists ? qt_error_string(openError) : SystemWords(ENOENT);
    }
    return result;
}

}  // namespace

FileBytes ReadFileBytes(const QString& path, bool pipesToo) {
    // The editor reads the image at every change (its record rebuild), so a read takes only the
    // system calls it needs: open, one fstat of what was opened, the reads, close. Opened without
    // waiting, so that a pipe is not waited for; whatever is not a regular file is refused before
    // a byte is read. Only a name that cannot be opened (missing, not permitted, a socket) is
    // asked further, to tell why.
    // Where pipes are welcome (SETTINGS), the name is asked first: a pipe is opened waiting for
    // its writer, and a device, which reads without end, is never opened.
    const QByteArray native = Native(path);
    const auto pipe = [pipesToo](const struct stat& s) { return pipesToo && S_ISFIFO(s.st_mode); };
    struct stat st {};
    int flags = O_RDONLY | O_NOCTTY | O_CLOEXEC;
    if (pipesToo) {
        if (!StatOf(path, st)) return RefusedUnopened(path, ENOENT);
        if (!S_ISREG(st.st_mode) && !pipe(st)) return RefusedUnopened(path, 0);
    } else {
        flags |= O_NONBLOCK;
    }
    const int handle = ::open(native.constData(), flags);
    if (handle < 0) return RefusedUnopened(path, errno);
    struct Closer {
        int handle;
        ~Closer() { ::close(handle); }
    } closer{handle};
    FileBytes result;
    if (::fstat(handle, &st) != 0) return Refused(ReadRefusal::ReadError, qt_error_string(errno));
    if (S_ISDIR(st.st_mode)) return Refused(ReadRefusal::CannotOpen, SystemWords(EISDIR));
    if (!S_ISREG(st.st_mode) && !pipe(st)) return Refused(ReadRefusal::NotRegularFile);
    if (st.st_size > kMaxImageFileSize) return Refused(ReadRefusal::TooLarge);
    // Room for one byte more than the file holds: a read that fills it tells that the file grew
    // since fstat (or that a pipe brings more), and the reading goes on, never past the limit.
    result.bytes.resize(static_cast<std::size_t>(st.st_size) + 1);
    std::size_t have = 0;
    for (;;) {
        if (have == result.bytes.size())
            result.bytes.resize(std::min(2 * have, static_cast<std::size_t>(kMaxImageFileSize) + 1));
        const ssize_t got = ::read(handle, result.bytes.data() + have, result.bytes.size() - have);
        if (got < 0) {
            if (errno == EINTR) continue;
            return Refused(ReadRefusal::ReadError, qt_error_string(errno));
        }
        if (got == 0) break;
        have += static_cast<std::size_t>(got);
        if (static_cast<long long>(have) > kMaxImageFileSize) return Refused(ReadRefusal::TooLarge);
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
    DurableBatch batch;
    batch.Stage(path, JoinImageLines(lines));
    if (const std::exception_ptr error = batch.Commit().front()) std::rethrow_exception(error);
}

}  // namespace qb
