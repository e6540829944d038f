// A program that dies while it saves never leaves a truncated, empty or half-written image file:
// a child process writes a large image through qb::WriteImageLines and is killed with SIGKILL at
// a chosen point of the write; the image file on disk is then exactly as before, and no other
// file is left in its folder.
//
// The kill point is exact, not timed: this program puts its own write() and fsync() in front of
// the C library's (the executable's symbols come first for every shared library, Qt included),
// and they kill the process once the armed number of bytes has reached the file.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <map>
#include <string>

#include "image/ImageFile.h"
#include "support/TempImage.h"

namespace {

enum class KillAt { Never, AfterBytes, AtSync, AtRename };

KillAt g_killAt = KillAt::Never;
long long g_killAfterBytes = 0;
long long g_bytesWritten = 0;

// Only writes to files count: standard output and error are the test's own.
bool Counted(int fd) { return g_killAt != KillAt::Never && fd > 2; }

[[noreturn]] void Die() {
    kill(getpid(), SIGKILL);
    for (;;) pause();
}

}  // namespace

extern "C" ssize_t write(int fd, const void* buf, size_t count) {
    using Real = ssize_t (*)(int, const void*, size_t);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "write"));
    if (Counted(fd) && g_killAt == KillAt::AfterBytes) {
        const long long room = g_killAfterBytes - g_bytesWritten;
        if (room < static_cast<long long>(count)) {
            if (room > 0) real(fd, buf, static_cast<size_t>(room));
            Die();
        }
    }
    const ssize_t written = real(fd, buf, count);
    if (Counted(fd) && written > 0) g_bytesWritten += written;
    return written;
}

extern "C" int fsync(int fd) {
    using Real = int (*)(int);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "fsync"));
    if (Counted(fd) && g_killAt == KillAt::AtSync) Die();
    return real(fd);
}

extern "C" int fdatasync(int fd) {
    using Real = int (*)(int);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "fdatasync"));
    if (Counted(fd) && g_killAt == KillAt::AtSync) Die();
    return real(fd);
}

// The finished temporary file is put in the image's place by a rename: a kill just before it.
extern "C" int rename(const char* from, const char* to) {
    using Real = int (*)(const char*, const char*);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "rename"));
    if (g_killAt == KillAt::AtRename) Die();
    return real(from, to);
}

extern "C" int renameat(int fromDir, const char* from, int toDir, const char* to) {
    using Real = int (*)(int, const char*, int, const char*);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "renameat"));
    if (g_killAt == KillAt::AtRename) Die();
    return real(fromDir, from, toDir, to);
}

namespace {

// A large image: four records, many further lines and an end-of-file line (about 1 MB).
const qb::Lines& LargeImage(char fill) {
    static std::map<char, qb::Lines> made;
    qb::Lines& lines = made[fill];
    if (!lines.empty()) return lines;
    for (int k = 0; k < 4; ++k) lines.push_back(qbtest::RecordLine("00" + std::to_string(k) + "0", std::string(32, fill)));
    for (int i = 0; i < 20000; ++i) lines.push_back(":10000000" + std::string(32, fill) + "00");
    lines.push_back(":00000001FF");
    return lines;
}

// Runs the save in a child process that is killed at the given point; returns the signal that
// ended it (0 when it was not killed).
int SaveKilled(const QString& path, const qb::Lines& lines, KillAt at, long long afterBytes) {
    const pid_t pid = fork();
    if (pid == 0) {
        g_killAt = at;
        g_killAfterBytes = afterBytes;
        g_bytesWritten = 0;
        try {
            qb::WriteImageLines(path, lines);
        } catch (...) {
            _exit(2);
        }
        _exit(0);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

QStringList FolderEntries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// The entries that the file dialogs list as image files ("*.eep").
QStringList ImageEntries(const QString& folder) { return QDir(folder).entryList({"*.eep"}, QDir::Files | QDir::Hidden); }

struct KillPoint {
    const char* name;
    KillAt at;
    // Bytes written before the kill: a fraction of the whole image (ignored at the sync).
    double fraction;
    long long extra;
};

class SaveCrash : public ::testing::TestWithParam<KillPoint> {};

TEST_P(SaveCrash, LeavesTheOldImageWholeAndNoOtherFile) {
    const KillPoint kp = GetParam();
    const qb::Lines& lines = LargeImage('A');
    const long long total = static_cast<long long>(qb::JoinImageLines(lines).size());
    const long long afterBytes = static_cast<long long>(kp.fraction * static_cast<double>(total)) + kp.extra;

    // Over an existing image (Save): the old bytes stay.
    qbtest::TempFolder dir;
    const std::string old = qb::JoinImageLines(LargeImage('0'));
    const QString path = dir.Write("image.eep", old);
    ASSERT_EQ(SaveKilled(path, lines, kp.at, afterBytes), SIGKILL) << kp.name;
    EXPECT_EQ(qbtest::ReadBytes(path), old) << kp.name;
    EXPECT_EQ(ImageEntries(dir.Root()), QStringList{"image.eep"}) << kp.name;
    // Until the bytes are complete the temporary file has no name at all; a kill at the very
    // last step may leave the complete new image under a temporary name that is no ".eep", so
    // the open dialog never lists it as an image (checked and removed below).
    if (kp.at != KillAt::AtRename) {
        EXPECT_EQ(FolderEntries(dir.Root()), QStringList{"image.eep"}) << kp.name;
    }
    // That name is one that apply removes before it writes into the folder (its process ended).
    qb::RemoveLeftTemporaries({path});
    EXPECT_EQ(FolderEntries(dir.Root()), QStringList{"image.eep"}) << kp.name;

    // Under a new name (Save As): no file of that name, and nothing else, appears. (A new name
    // may be linked to the finished file directly, with no rename to be killed at.)
    const QString fresh = dir.Path("new.eep");
    const int freshEnd = SaveKilled(fresh, lines, kp.at, afterBytes);
    if (kp.at != KillAt::AtRename) {
        ASSERT_EQ(freshEnd, SIGKILL) << kp.name;
        EXPECT_EQ(FolderEntries(dir.Root()), QStringList{"image.eep"}) << kp.name;
    } else {
        ASSERT_TRUE(freshEnd == SIGKILL || freshEnd == 0) << freshEnd;
        for (const QString& name : FolderEntries(dir.Root())) {
            if (name == "image.eep") continue;
            // Whatever else is there is the complete new image.
            EXPECT_EQ(qbtest::ReadBytes(dir.Path(name)), qb::JoinImageLines(lines)) << name.toStdString();
            if (name != "new.eep") {
                EXPECT_FALSE(name.endsWith(".eep")) << name.toStdString();
            }
            QFile::remove(dir.Path(name));
        }
    }

    // The next save, not killed, writes the whole image.
    ASSERT_EQ(SaveKilled(path, lines, KillAt::Never, 0), 0);
    EXPECT_EQ(qbtest::ReadBytes(path), qb::JoinImageLines(lines));
    EXPECT_EQ(FolderEntries(dir.Root()), QStringList{"image.eep"});
}

INSTANTIATE_TEST_SUITE_P(Points, SaveCrash,
                         ::testing::Values(KillPoint{"before the first byte", KillAt::AfterBytes, 0.0, 0},
                                           KillPoint{"after one byte", KillAt::AfterBytes, 0.0, 1},
                                           KillPoint{"in the middle", KillAt::AfterBytes, 0.5, 0},
                                           KillPoint{"one byte short", KillAt::AfterBytes, 1.0, -1},
                                           KillPoint{"all written, at the sync", KillAt::AtSync, 0.0, 0},
                                           KillPoint{"synced, before the rename", KillAt::AtRename, 0.0, 0}),
                         [](const auto& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

}  // namespace
