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
#include <map>
#include <optional>
#include <set>
#include <system_error>
#include <chrono>
#include <thread>
#ifndef _WIN32
#include <acl/libacl.h>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <pthread.h>
#include <csignal>
#include <grp.h>
#include <pwd.h>
#include <sys/acl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QCryptographicHash>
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

// The file a new one replaces, as its metadata is read: through a descriptor of it (the one
// that holds the lock), or by its name where it could not be opened for reading.
struct Replaced {
    int handle = -1;
    QByteArray name;
};

// What of the old file the new one could not get: its name in the editor's words (German) and
// the tool's words for why ("its ACL cannot be kept"); empty when everything was kept.
struct Lost {
    std::string what;
    std::string why;
    bool empty() const { return what.empty(); }
};
const Lost kAclLost{"Zugriffssteuerungsliste (ACL)", "its ACL cannot be kept"};
Lost AttributeLost(const QByteArray& name) {
    return {"erweitertes Attribut " + name.toStdString(), "its extended attribute " + name.toStdString() + " cannot be kept"};
}

// Gives the new file (not yet in place) the owner and group of the file it replaces, where they
// differ: changing them clears the set-ID bits and the file capability, which are therefore given
// afterwards. A process that may not give the file away keeps what it can (the group of a group
// it belongs to). What the new file then has is read back: an owner or group that it did not get
// is told, and the replacement is then not made.
struct Ownership {
    bool ownerKept = true;
    bool groupKept = true;
};
Ownership TakeOverOwner(int handle, const struct stat& st) {
    Ownership result;
    struct stat now {};
    if (::fstat(handle, &now) != 0) return result;
    if (now.st_uid != st.st_uid || now.st_gid != st.st_gid) {
        if (::fchown(handle, st.st_uid, st.st_gid) != 0) (void)::fchown(handle, static_cast<uid_t>(-1), st.st_gid);
        if (::fstat(handle, &now) != 0) return result;
    }
    result.ownerKept = now.st_uid == st.st_uid;
    result.groupKept = now.st_gid == st.st_gid;
    return result;
}

// Gives the new file the access control list of the file it replaces, in place of whatever the
// folder's default ACL gave it (a file without an ACL of its own gets the plain one of its mode,
// so that no entry it never had is added). Returns what could not be kept (nothing where the file
// system has no ACLs).
Lost TakeOverAcl(int handle, const Replaced& replaced) {
    acl_t old = replaced.handle >= 0 ? ::acl_get_fd(replaced.handle) : ::acl_get_file(replaced.name.constData(), ACL_TYPE_ACCESS);
    if (!old) return (errno == ENOTSUP || errno == ENOSYS) ? Lost() : kAclLost;
    Lost lost;
    acl_t now = nullptr;
    if (::acl_set_fd(handle, old) != 0 || !(now = ::acl_get_fd(handle)) || ::acl_cmp(old, now) != 0)
        lost = kAclLost;
    if (now) ::acl_free(now);
    ::acl_free(old);
    return lost;
}

// Gives the new file every extended attribute of the file it replaces (user.*, trusted.*,
// security.*, the file capability among them; the ACL's own attributes are TakeOverAcl's).
// Returns the first one that the new file could not get with the same value.
Lost TakeOverAttributes(int handle, const Replaced& replaced) {
    const bool byHandle = replaced.handle >= 0;
    const char* name0 = replaced.name.constData();
    const auto list = [&](char* names, std::size_t size) {
        return byHandle ? ::flistxattr(replaced.handle, names, size) : ::listxattr(name0, names, size);
    };
    const auto get = [&](const char* name, void* value, std::size_t size) {
        return byHandle ? ::fgetxattr(replaced.handle, name, value, size) : ::getxattr(name0, name, value, size);
    };
    const ssize_t size = list(nullptr, 0);
    if (size <= 0) return {};
    QByteArray names(size, '\0');
    const ssize_t got = list(names.data(), static_cast<std::size_t>(names.size()));
    if (got < 0) return {"erweiterte Attribute", "its extended attributes cannot be read"};
    for (qsizetype at = 0; at < got;) {
        const QByteArray name(names.constData() + at);
        at += name.size() + 1;
        if (name.isEmpty() || name.startsWith("system.posix_acl_")) continue;
        const ssize_t length = get(name.constData(), nullptr, 0);
        if (length < 0) return AttributeLost(name);
        QByteArray value(length, '\0');
        const ssize_t read = get(name.constData(), value.data(), static_cast<std::size_t>(value.size()));
        if (read < 0) return AttributeLost(name);
        value.truncate(read);
        if (::fsetxattr(handle, name.constData(), value.constData(), static_cast<std::size_t>(value.size()), 0) == 0) continue;
        // One the system gave the new file already (a security label) need not be set.
        QByteArray has(value.size() + 1, '\0');
        const ssize_t hasLength = ::fgetxattr(handle, name.constData(), has.data(), static_cast<std::size_t>(has.size()));
        if (hasLength != value.size() || has.left(hasLength) != value) return AttributeLost(name);
    }
    return {};
}

// Gives the new file the flags of chattr's A (no access times), d (no dump) and S (synchronous
// updates) that the file it replaces has. Returns the one it could not get.
Lost TakeOverFlags(int handle, const Replaced& replaced) {
    const int old = replaced.handle >= 0 ? replaced.handle : ::open(replaced.name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (old < 0) return {};
    int flags = 0;
    const bool known = ::ioctl(old, FS_IOC_GETFLAGS, &flags) == 0;
    if (old != replaced.handle) ::close(old);
    constexpr int kKept = FS_NOATIME_FL | FS_NODUMP_FL | FS_SYNC_FL;
    if (!known || (flags & kKept) == 0) return {};
    int now = 0;
    if (::ioctl(handle, FS_IOC_GETFLAGS, &now) == 0) {
        now |= flags & kKept;
        (void)::ioctl(handle, FS_IOC_SETFLAGS, &now);
    }
    if (::ioctl(handle, FS_IOC_GETFLAGS, &now) == 0 && (now & kKept) == (flags & kKept)) return {};
    std::string letters;
    if (flags & FS_NOATIME_FL & ~now) letters += "A";
    if (flags & FS_NODUMP_FL & ~now) letters += "d";
    if (flags & FS_SYNC_FL & ~now) letters += "S";
    if (letters.empty()) letters = "A";
    return {"Dateiattribut " + letters, "its file flag " + letters + " cannot be kept"};
}

// Gives the new file the permission bits of the file it replaces, its set-user-ID and
// set-group-ID bits among them, last: the owner, the ACL and the file's bytes are in place by
// then, and each of them may have cleared those bits. (With an ACL the group bits are its mask,
// which the ACL has set already.) The system drops a set-group-ID bit quietly for a user who is
// not a member of the file's group: a bit that did not stay is told.
Lost TakeOverMode(int handle, const struct stat& st) {
    const mode_t wanted = st.st_mode & 07777;
    struct stat now {};
    if (::fchmod(handle, wanted) == 0 && ::fstat(handle, &now) == 0 && (now.st_mode & 07777) == wanted) return {};
    const mode_t missing = wanted & ~now.st_mode;
    if (missing & S_ISUID) return {"Set-User-ID-Bit", "its set-user-ID bit cannot be kept"};
    if (missing & S_ISGID)
        return {"Set-Group-ID-Bit", "its set-group-ID bit cannot be kept (this user is not a member of its group " +
                                        GroupName(st.st_gid).toStdString() + ")"};
    char octal[8];
    std::snprintf(octal, sizeof octal, "%04o", static_cast<unsigned>(wanted));
    return {std::string("Zugriffsrechte ") + octal, std::string("its mode ") + octal + " cannot be kept"};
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

// A temporary name's parts: "PREFIX.~PID." then six random letters and four letters of check.
constexpr std::size_t kRandomLetters = 6;
constexpr std::size_t kCheckLetters = 4;
constexpr std::size_t kNameMax = 255;  // bytes of one name, on every file system in use
const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// The check letters of a temporary name: a hash of the rest of it and of the whole name of the
// file it replaces, so that a name a user gave a file of theirs is never taken for one made here,
// and one made for a file is never taken for another's (two long names may share a shortened
// beginning).
std::string CheckLetters(std::string_view rest, std::string_view leaf) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArrayView("quillbrook temporary file\n"));
    hash.addData(QByteArrayView(leaf.data(), static_cast<qsizetype>(leaf.size())));
    hash.addData(QByteArrayView("\0", 1));
    hash.addData(QByteArrayView(rest.data(), static_cast<qsizetype>(rest.size())));
    const QByteArray result = hash.result();
    std::string letters;
    for (std::size_t i = 0; i < kCheckLetters; ++i) letters += kLetters[static_cast<unsigned char>(result[static_cast<qsizetype>(i)]) % 62];
    return letters;
}

// The part of a file's name (its bytes) that its temporary names begin with: the name itself,
// shortened where the whole would pass the file system's limit (never inside a UTF-8 character).
std::string TemporaryPrefix(std::string_view leaf, std::size_t suffix) {
    if (leaf.size() + suffix <= kNameMax) return std::string(leaf);
    std::size_t keep = kNameMax > suffix ? kNameMax - suffix : 0;
    while (keep > 0 && (static_cast<unsigned char>(leaf[keep]) & 0xC0) == 0x80) --keep;
    return std::string(leaf.substr(0, keep));
}

// Whether an entry's name is one that TemporaryNameBeside made for a file of this name (bytes).
bool IsTemporaryNameOf(std::string_view entry, std::string_view leaf) {
    const std::size_t tail = kRandomLetters + kCheckLetters;
    if (entry.size() < tail + 4) return false;
    const std::string_view letters = entry.substr(entry.size() - tail);
    if (!std::all_of(letters.begin(), letters.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
        return false;
    std::string_view rest = entry.substr(0, entry.size() - tail);
    if (rest.back() != '.') return false;
    const std::size_t mark = rest.rfind(".~");
    if (mark == std::string_view::npos) return false;
    const std::string_view pid = rest.substr(mark + 2, rest.size() - mark - 3);
    if (pid.empty() || pid.size() > 10 || !std::all_of(pid.begin(), pid.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const std::size_t suffix = entry.size() - mark;
    if (rest.substr(0, mark) != TemporaryPrefix(leaf, suffix)) return false;
    const std::string_view made = entry.substr(0, entry.size() - kCheckLetters);
    return CheckLetters(made, leaf) == entry.substr(entry.size() - kCheckLetters);
}

// The name of the folder and the name in it (bytes) of a path.
std::pair<QByteArray, QByteArray> FolderAndLeaf(const QString& path) {
    const QByteArray native = Native(path);
    const qsizetype slash = native.lastIndexOf('/');
    if (slash < 0) return {QByteArray("."), native};
    return {slash == 0 ? QByteArray("/") : native.left(slash), native.mid(slash + 1)};
}

// A temporary file held locked by this process from its creation on (see RemoveLeftTemporaries).
// True when the lock is taken; a name whose file is no longer the one opened (a clean-up took it
// before the lock) is given up.
bool LockTemporary(int handle, const QByteArray& name) {
    if (::flock(handle, LOCK_EX | LOCK_NB) != 0) return false;
    if (name.isEmpty()) return true;
    struct stat opened {}, named {};
    return ::fstat(handle, &opened) == 0 && ::lstat(name.constData(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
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

namespace {
void (*beforeReplaceHook)() = nullptr;
}  // namespace

void SetBeforeReplaceHookForTests(void (*hook)()) { beforeReplaceHook = hook; }

#ifndef _WIN32
QString TemporaryNameBeside(const QString& path) {
    const auto [folder, leaf] = FolderAndLeaf(path);
    std::string random;
    for (std::size_t i = 0; i < kRandomLetters; ++i) random += kLetters[QRandomGenerator::global()->bounded(62)];
    const std::string pid = std::to_string(::getpid());
    const std::size_t suffix = 2 + pid.size() + 1 + kRandomLetters + kCheckLetters;
    const std::string made = TemporaryPrefix(std::string_view(leaf.constData(), static_cast<std::size_t>(leaf.size())), suffix) +
                             ".~" + pid + "." + random;
    const std::string name = made + CheckLetters(made, std::string_view(leaf.constData(), static_cast<std::size_t>(leaf.size())));
    const QString shown = FileNameFromBytes(name);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? shown : path.left(slash + 1) + shown;
}

// A file whose new bytes wait in a temporary file: unnamed (O_TMPFILE) where the file system has
// such files, else under a temporary name from the start. Either way the file is made so that
// only its writer can open it (0600) and is locked (LockTemporary) from its creation until it is
// in its place or dropped. It gets the old file's metadata only in the commit, after its bytes.
struct DurableBatch::Staged {
    QString name;         // as given, for the messages
    QString targetPath;   // the file replaced: a symbolic link's target
    QByteArray target;    // the same as the system takes it
    QByteArray folder;    // its folder
    QByteArray named;     // the temporary file's name, once it has one
    int handle = -1;
    std::optional<FileAsRead> read;  // what the file must still hold when it is replaced

    // Closes the temporary file and removes its name: the file stays as it was.
    void Drop() {
        if (!named.isEmpty()) ::unlink(named.constData());
        named.clear();
        if (handle >= 0) ::close(handle);
        handle = -1;
    }
};

DurableBatch::DurableBatch() = default;

DurableBatch::~DurableBatch() {
    for (Staged& file : staged_) file.Drop();
}

std::size_t DurableBatch::size() const { return staged_.size(); }
std::size_t DurableBatch::StagedBytes() const { return bytes_; }

void DurableBatch::Stage(const QString& name, const std::string& bytes, const FileAsRead* read) {
    Staged file;
    file.name = name;
    if (read) file.read = *read;
    const QString path = SaveTarget(name);
    file.targetPath = path;
    file.target = Native(path);
    file.folder = Native(FolderOf(path));
    // Nobody but this process can open the new file while it is written: 0600 from its creation,
    // whatever the umask; the old file's mode comes with the rest of its metadata in the commit.
    constexpr mode_t kWriterOnly = 0600;
#ifdef O_TMPFILE
    file.handle = ::open(file.folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, kWriterOnly);
    if (file.handle >= 0 && !LockTemporary(file.handle, QByteArray())) {
        ::close(file.handle);
        file.handle = -1;
    }
#endif
    if (file.handle < 0) {
        for (int attempt = 0; attempt < 100 && file.handle < 0; ++attempt) {
            file.named = Native(TemporaryNameBeside(path));
            file.handle = ::open(file.named.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, kWriterOnly);
            if (file.handle < 0 && errno != EEXIST) break;
            // A clean-up that took the new name before its lock removes it: another name is made.
            if (file.handle >= 0 && !LockTemporary(file.handle, file.named)) {
                ::close(file.handle);
                file.handle = -1;
            }
        }
        if (file.handle < 0) {
            file.named.clear();
            throw FileCreateError(FileNameText(name), std::strerror(errno));
        }
    }
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(file.handle, data, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            const std::string why = written < 0 ? std::strerror(errno) : "";
            file.Drop();
            throw FileCreateError(FileNameText(name), why);
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    staged_.push_back(std::move(file));
    bytes_ += bytes.size();
}

namespace {

// Whether the opened file is the one that was read and still holds the bytes read.
bool StillAsRead(int handle, const struct stat& st, const FileAsRead& read) {
    if (!S_ISREG(st.st_mode)) return false;
    if (read.identity.Known() && (static_cast<unsigned long long>(st.st_dev) != read.identity.device ||
                                  static_cast<unsigned long long>(st.st_ino) != read.identity.inode))
        return false;
    if (static_cast<unsigned long long>(st.st_size) != read.bytes.size()) return false;
    std::string now(read.bytes.size() + 1, '\0');
    std::size_t have = 0;
    for (;;) {
        const ssize_t got = ::pread(handle, now.data() + have, now.size() - have, static_cast<off_t>(have));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) break;
        have += static_cast<std::size_t>(got);
        if (have == now.size()) return false;  // grew meanwhile
    }
    now.resize(have);
    return now == read.bytes;
}

bool SameInode(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// How long a replacement waits for another one of the same file to finish before it gives up.
constexpr auto kLockPatience = std::chrono::seconds(60);

// Takes the lock that every replacement by this program holds on the file it replaces, from its
// check through its rename (flock: a lock of the whole system, whatever process, thread or PID
// namespace holds it, let go when its holder closes the file or ends however it ends). Another
// replacement holds it for a moment only; a program that keeps it longer is waited for up to
// kLockPatience. False when the wait ran out.
bool LockReplaced(int handle) {
    auto pause = std::chrono::microseconds(200);
    const auto deadline = std::chrono::steady_clock::now() + kLockPatience;
    while (::flock(handle, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) return true;  // a file system without locks: nothing to wait for
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(20000));
    }
    return true;
}

// A descriptor that closes itself.
struct Descriptor {
    int handle = -1;
    Descriptor() = default;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { Reset(); }
    void Reset(int to = -1) {
        if (handle >= 0) ::close(handle);
        handle = to;
    }
};

}  // namespace

// Puts one staged file, its bytes already durable, in its place as one step against every other
// replacement by this program: with the lock on the file the name leads to (LockReplaced), it
// checks that this is still the file read with the bytes read, gives the new file that file's
// owner, ACL, attributes, flags and mode as they are now, and renames it over; the new file is
// locked as long as this runs, so that no other run replaces it before it is seen in its place.
// Returns the error, none where the name now leads to the new file. The folder to sync goes to
// `folders`.
std::exception_ptr DurableBatch::Replace(Staged& file, std::vector<QByteArray>& folders) {
    const std::string shown = FileNameText(file.name);
    const auto failed = [&](int why) {
        file.Drop();
        return std::make_exception_ptr(FileCreateError(shown, std::strerror(why)));
    };
    const auto changed = [&] {
        file.Drop();
        return std::make_exception_ptr(FileChangedError(shown));
    };
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(file.handle);
    Descriptor old;
    struct stat st {};
    // A signal that ends the process waits until the file is in its place or left as it was, so
    // that it leaves no temporary name behind; not while the lock is waited for.
    std::optional<EndingSignalsHeld> held;
    for (int attempt = 0;; ++attempt) {
        if (attempt == 100) return failed(EAGAIN);
        held.reset();
        old.Reset(::open(file.target.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
        if (old.handle < 0) {
            const int why = errno;
            // A file read and since removed (or made a link) was changed by another program.
            if (file.read && (why == ENOENT || why == ELOOP)) return changed();
            held.emplace();
            if (why == ENOENT && file.named.isEmpty()) {
                // A new file: its name is linked to the finished file directly, and only where
                // nothing has taken the name meanwhile (then that file is replaced as any other).
                if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, file.target.constData(), AT_SYMLINK_FOLLOW) == 0) break;
                if (errno == EEXIST) continue;
                return failed(errno);
            }
            if (why == ENOENT && !file.named.isEmpty()) {
                // A new file under a temporary name from the start: renamed into place.
                if (::rename(file.named.constData(), file.target.constData()) != 0) return failed(errno);
                file.named.clear();
                break;
            }
            // A file that this user may replace but not read (no lock, no check: nothing was read
            // of it) keeps what can be read of its metadata by its name.
            if (why != EACCES || file.read) return failed(why);
        } else if (!LockReplaced(old.handle)) {
            file.Drop();
            return std::make_exception_ptr(FileCreateError(shown, "it is locked by another program"));
        }
        if (!held) held.emplace();
        // While this waited for the lock, another run may have put a new file in the name's
        // place: the lock counts only for the file the name still leads to.
        struct stat named {};
        if (::lstat(file.target.constData(), &named) != 0) {
            if (errno == ENOENT) {
                if (file.read) return changed();
                continue;
            }
            return failed(errno);
        }
        if (old.handle >= 0 && (::fstat(old.handle, &st) != 0 || !SameInode(st, named))) continue;
        if (old.handle < 0) st = named;
        if (file.read && !StillAsRead(old.handle, st, *file.read)) return changed();
        if (beforeReplaceHook) beforeReplaceHook();
        // The metadata the old file has now, after the new file's bytes (a write clears the
        // set-ID bits and the file capability).
        const Replaced replaced{old.handle, file.target};
        const Ownership kept = TakeOverOwner(file.handle, st);
        if (!kept.ownerKept || !kept.groupKept) {
            file.Drop();
            return std::make_exception_ptr(OwnershipNotKeptError(shown, kept.ownerKept ? std::string() : UserName(st.st_uid).toStdString(),
                                                                 kept.groupKept ? std::string() : GroupName(st.st_gid).toStdString()));
        }
        for (const Lost& lost : {TakeOverAcl(file.handle, replaced), TakeOverAttributes(file.handle, replaced),
                                 TakeOverFlags(file.handle, replaced), TakeOverMode(file.handle, st)}) {
            if (!lost.empty()) {
                file.Drop();
                return std::make_exception_ptr(AttributeNotKeptError(shown, lost.what, lost.why));
            }
        }
        if (file.named.isEmpty()) {
            for (int tries = 0; tries < 100 && file.named.isEmpty(); ++tries) {
                file.named = Native(TemporaryNameBeside(file.targetPath));
                if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, file.named.constData(), AT_SYMLINK_FOLLOW) == 0) break;
                const int why = errno;
                file.named.clear();
                if (why != EEXIST) return failed(why);
            }
            if (file.named.isEmpty()) return failed(EEXIST);
        }
        if (::rename(file.named.constData(), file.target.constData()) != 0) return failed(errno);
        file.named.clear();
        // A mode or owner given to the old file between the look above and the rename (by a
        // program that takes no lock) is given to the new one as well.
        struct stat after {};
        if (old.handle >= 0 && ::fstat(old.handle, &after) == 0 &&
            (after.st_mode != st.st_mode || after.st_uid != st.st_uid || after.st_gid != st.st_gid)) {
            (void)TakeOverOwner(file.handle, after);
            (void)TakeOverMode(file.handle, after);
        }
        break;
    }
    // The name leads to the new file: it holds this run's bytes (they were synced before), and
    // no other run of this program can have replaced it, as this one holds its lock.
    struct stat made {}, named {};
    const bool inPlace = ::fstat(file.handle, &made) == 0 && ::lstat(file.target.constData(), &named) == 0 && SameInode(made, named);
    ::close(file.handle);
    file.handle = -1;
    folders.push_back(file.folder);
    if (!inPlace) return std::make_exception_ptr(FileChangedError(shown));
    return {};
}

std::vector<std::exception_ptr> DurableBatch::Commit() {
    std::vector<Staged> files = std::move(staged_);
    staged_.clear();
    bytes_ = 0;
    std::vector<std::exception_ptr> outcome(files.size());
    // One wait for the disk: the writeback of every file is started first, so that the
    // fdatasync of the first file waits for the data of all of them and the journal commit that
    // it forces carries every file's allocation; the later ones find their data on the disk.
    // (Measured against syncfs, which also waits for every other program's data on the file
    // system: docs/performance.md.) The metadata given afterwards is journaled before the rename
    // that follows it, so the folder's sync below makes both durable.
    if (files.size() > 1) {
        for (Staged& file : files) (void)::sync_file_range(file.handle, 0, 0, SYNC_FILE_RANGE_WRITE);
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (::fdatasync(files[i].handle) != 0) {
            const int why = errno;
            files[i].Drop();
            outcome[i] = std::make_exception_ptr(FileCreateError(FileNameText(files[i].name), std::strerror(why)));
        }
    }

    std::vector<QByteArray> folders;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (files[i].handle >= 0) outcome[i] = Replace(files[i], folders);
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

// Whether every process that may write into the folder takes its locks on this machine, where
// the lock of a temporary file proves whether it is in use: a local file system. Over a network
// file system (NFS, SMB) or a FUSE one, locks may stay on the machine that took them, so a file
// that another machine's run still writes cannot be told from a left one.
bool LocksAreLocal(int folder) {
    struct statfs fs {};
    if (::fstatfs(folder, &fs) != 0) return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
        case 0xEF53:      // ext2, ext3, ext4
        case 0x58465342:  // XFS
        case 0x9123683E:  // Btrfs
        case 0x01021994:  // tmpfs
        case 0xF2F52010:  // F2FS
        case 0x794C7630:  // overlay (containers)
        case 0x2FC12FC1:  // ZFS
            return true;
        default: return false;
    }
}

}  // namespace

void RemoveLeftTemporaries(const std::vector<QString>& files) {
    // Each file's folder once, with the names of the files in it.
    std::map<QByteArray, std::set<QByteArray>> folders;
    for (const QString& file : files) {
        if (file.isEmpty()) continue;
        const auto [folder, leaf] = FolderAndLeaf(SaveTarget(file));
        folders[folder].insert(leaf);
    }
    for (const auto& [folder, leaves] : folders) {
        DIR* entries = ::opendir(folder.constData());
        if (!entries) continue;
        if (!LocksAreLocal(::dirfd(entries))) {
            ::closedir(entries);
            continue;
        }
        std::vector<QByteArray> left;
        while (const dirent* entry = ::readdir(entries)) {
            const std::string_view name(entry->d_name);
            for (const QByteArray& leaf : leaves)
                if (IsTemporaryNameOf(name, std::string_view(leaf.constData(), static_cast<std::size_t>(leaf.size())))) {
                    left.push_back(folder + '/' + QByteArray(entry->d_name));
                    break;
                }
        }
        ::closedir(entries);
        for (const QByteArray& name : left) {
            // Only a regular file of one name, never a link, and only while no process holds its
            // lock: the one that made it has ended (or it would hold it still).
            const int handle = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
            if (handle < 0) continue;
            struct stat opened {}, named {};
            if (::fstat(handle, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_nlink == 1 &&
                ::flock(handle, LOCK_EX | LOCK_NB) == 0 && ::lstat(name.constData(), &named) == 0 &&
                named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
                ::unlink(name.constData());
            ::close(handle);
        }
    }
}
#else
struct DurableBatch::Staged {
    QString path;
    std::string bytes;
    std::optional<FileAsRead> read;
};

DurableBatch::DurableBatch() = default;
DurableBatch::~DurableBatch() = default;
std::size_t DurableBatch::size() const { return staged_.size(); }
std::size_t DurableBatch::StagedBytes() const { return bytes_; }

void DurableBatch::Stage(const QString& path, const std::string& bytes, const FileAsRead* read) {
    staged_.push_back({path, bytes, read ? std::optional<FileAsRead>(*read) : std::nullopt});
    bytes_ += bytes.size();
}

namespace {

// Whether the file still holds the bytes read (Windows tells no inode here).
bool StillAsRead(const QString& path, const FileAsRead& read) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() != static_cast<qint64>(read.bytes.size())) return false;
    const QByteArray now = file.readAll();
    return now.size() == static_cast<qsizetype>(read.bytes.size()) && std::equal(now.begin(), now.end(), read.bytes.begin());
}

// One file through QSaveFile, which syncs and renames it in its commit.
void SaveFile(const QString& path, const std::string& bytes, const std::optional<FileAsRead>& read) {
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
    if (read && !StillAsRead(path, *read)) {
        file.cancelWriting();
        throw FileChangedError(FileNameText(path));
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
            SaveFile(files[i].path, files[i].bytes, files[i].read);
        } catch (...) {
            outcome[i] = std::current_exception();
        }
    }
    return outcome;
}

void RemoveLeftTemporaries(const std::vector<QString>&) {}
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

#ifndef _WIN32
namespace {

// The error of a name that the system could not follow: one that leads nowhere (a part missing,
// or a part that is no folder) in the same words on every system, ENOENT's; any other cause
// (a name too long for the system, a loop of links, a folder that may not be searched) as it is.
int MissingOr(int error) { return error == ENOTDIR ? ENOENT : error; }

// The flags of chattr that keep even root from replacing a file, as words for the system's own
// ("Operation not permitted: the file is immutable"): i (immutable) of the file or of its folder,
// and a (append-only), which lets a file grow but not be replaced, and a folder take new names
// but lose none. Empty where neither is set, or the file system has no such flags.
QString FlagWords(const QString& path, bool folder) {
    const int handle = ::open(Native(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
    if (handle < 0) return {};
    int flags = 0;
    const bool known = ::ioctl(handle, FS_IOC_GETFLAGS, &flags) == 0;
    ::close(handle);
    const QString what = folder ? QStringLiteral("the folder") : QStringLiteral("the file");
    if (known && (flags & FS_IMMUTABLE_FL)) return SystemWords(EPERM) + QStringLiteral(": %1 is immutable").arg(what);
    if (known && (flags & FS_APPEND_FL)) return SystemWords(EPERM) + QStringLiteral(": %1 is append-only").arg(what);
    return {};
}

// Why a write into the folder or over the file was refused, from the error of the call that
// refused it: the system's words, and the flag behind an EPERM.
QString WriteRefused(int error, const QString& path, bool folder) {
    if (error == EPERM)
        if (const QString flag = FlagWords(path, folder); !flag.isEmpty()) return flag;
    return SystemWords(error);
}

}  // namespace
#endif

QString WriteProblem(const QString& path) {
#ifndef _WIN32
    // The folder as the system resolves the name ("link/../x" is in the link's target's parent).
    struct stat file {};
    const bool exists = StatOf(path, file);
    if (exists && S_ISDIR(file.st_mode)) return SystemWords(EISDIR);
    const QString target = SaveTarget(path);
    const QString folderName = FolderOf(target);
    struct stat folder {};
    if (!StatOf(folderName, folder)) return SystemWords(MissingOr(errno));
    if (!S_ISDIR(folder.st_mode)) return SystemWords(ENOENT);
    // The new content goes to a temporary file in the same folder.
    if (::access(Native(folderName).constData(), W_OK) != 0) return WriteRefused(errno, folderName, true);
    if (!exists) return {};
    if (::access(Native(path).constData(), W_OK) != 0) return WriteRefused(errno, target, false);
    // access() lets an append-only file and folder pass, but neither lets a file be replaced.
    for (const auto& [name, isFolder] : {std::pair{target, false}, std::pair{folderName, true}})
        if (const QString flag = FlagWords(name, isFolder); !flag.isEmpty()) return flag;
    // The new file is this process's: it keeps the old one's owner and group only where the
    // process may give them to it.
    if (::geteuid() != 0 && file.st_uid != ::geteuid())
        return QStringLiteral("its owner %1 cannot be kept (only an administrator can give a file to another user)")
            .arg(UserName(file.st_uid));
    const gid_t newGroup = (folder.st_mode & S_ISGID) ? folder.st_gid : ::getegid();
    if (file.st_gid != newGroup && !MayTakeGroup(file.st_gid))
        return QStringLiteral("its group %1 cannot be kept (this user is not a member of it)").arg(GroupName(file.st_gid));
    // The system drops the set-group-ID bit that a user who is not a member of the group gives.
    if ((file.st_mode & S_ISGID) && ::geteuid() != 0 && !MayTakeGroup(file.st_gid))
        return QStringLiteral("its set-group-ID bit cannot be kept (this user is not a member of its group %1)").arg(GroupName(file.st_gid));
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
// system; a name that the system cannot follow for another cause, as one longer than it takes,
// says that cause).
FileBytes RefusedUnopened(const QString& path, int openError) {
    FileBytes result;
    struct stat st {};
    const bool exists = StatOf(path, st);
    const int missing = exists ? 0 : MissingOr(errno);
    if (exists && S_ISDIR(st.st_mode)) {
        result.refusal = ReadRefusal::CannotOpen;
        result.reason = SystemWords(EISDIR);
    } else if (exists && !S_ISREG(st.st_mode)) {
        result.refusal = ReadRefusal::NotRegularFile;
    } else if (exists && st.st_size > kMaxImageFileSize) {
        result.refusal = ReadRefusal::TooLarge;
    } else {
        result.refusal = ReadRefusal::CannotOpen;
        result.reason = exists ? qt_error_string(openError) : SystemWords(missing);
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
    if (S_ISREG(st.st_mode))
        result.identity = {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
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
