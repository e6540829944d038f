// DurableBatch: files replaced with one wait for the disk, each one alone in its success.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <exception>

#include "image/AppError.h"
#include "image/FileName.h"
#include "image/ImageFile.h"
#include "support/TempImage.h"
#ifndef _WIN32
#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QProcess>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <vector>
#include <iostream>

#include "support/FileOwner.h"
#endif

namespace {

QStringList FolderEntries(const QString& folder) {
    QStringList entries;
    for (const QString& name :
         QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name))
        entries << name;
    return entries;
}

std::string Message(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    }
}

// A batch over existing files, a new one, a link and a file that fails at the commit: every good
// file holds its new bytes, the failed one its old state, and nothing else is left in a folder.
TEST(DurableBatchTest, EachFileSucceedsOrFailsAlone) {
    qbtest::TempFolder dir;
    const QString a = dir.Write("a.eep", "old a\r\n");
    const QString b = dir.Write("b.eep", "old b\r\n");
    const QString fresh = dir.Path("new.eep");
    ASSERT_TRUE(QDir(dir.Root()).mkdir("gone"));
    const QString lost = dir.Path("gone/lost.eep");

    qb::DurableBatch batch;
    batch.Stage(a, "new a\r\n");
    batch.Stage(lost, "lost\r\n");
    batch.Stage(fresh, "fresh\r\n");
    batch.Stage(b, "new b\r\n");
    EXPECT_EQ(batch.size(), 4u);
    EXPECT_EQ(batch.StagedBytes(), 27u);
    // The staged file has no name yet, so its folder can go before the commit: its link fails.
    ASSERT_TRUE(QDir(dir.Root()).rmdir("gone")) << "the staged file has a name in its folder";
    const std::vector<std::exception_ptr> outcome = batch.Commit();
    ASSERT_EQ(outcome.size(), 4u);
    EXPECT_FALSE(outcome[0]);
    ASSERT_TRUE(outcome[1]);
    EXPECT_EQ(Message(outcome[1]), qb::FileCreateError(qb::ShownFileName(lost)).what());
    EXPECT_FALSE(outcome[2]);
    EXPECT_FALSE(outcome[3]);
    EXPECT_EQ(batch.size(), 0u);
    EXPECT_EQ(qbtest::ReadBytes(a), "new a\r\n");
    EXPECT_EQ(qbtest::ReadBytes(b), "new b\r\n");
    EXPECT_EQ(qbtest::ReadBytes(fresh), "fresh\r\n");
    EXPECT_EQ(FolderEntries(dir.Root()), (QStringList{"a.eep", "b.eep", "new.eep"}));
}

// A file that cannot be staged throws at once and leaves nothing (on Windows it fails at the
// commit); a batch dropped uncommitted leaves every file as it was and no temporary file.
TEST(DurableBatchTest, FailedStageAndDroppedBatchLeaveTheFilesAsTheyWere) {
    qbtest::TempFolder dir;
    const QString a = dir.Write("a.eep", "old a\r\n");
    {
        qb::DurableBatch batch;
#ifndef _WIN32
        EXPECT_THROW(batch.Stage(dir.Path("no/such/x.eep"), "x"), qb::AppError);
        EXPECT_EQ(batch.size(), 0u);
#endif
        batch.Stage(a, "new a\r\n");
        batch.Stage(dir.Path("b.eep"), "b\r\n");
    }
    EXPECT_EQ(qbtest::ReadBytes(a), "old a\r\n");
    EXPECT_EQ(FolderEntries(dir.Root()), QStringList{"a.eep"});
}

#ifndef _WIN32
// Through a symbolic link the link's target gets the new bytes, the link stays; a replaced
// file keeps its mode, owner and group.
TEST(DurableBatchTest, ALinkLeadsToTheNewBytesAndOwnerAndModeAreKept) {
    qbtest::TempFolder dir;
    ASSERT_TRUE(QDir(dir.Root()).mkdir("real"));
    const QString target = dir.Write("real/t.eep", "old\r\n");
    const QString link = dir.Path("link.eep");
    ASSERT_EQ(::symlink("real/t.eep", QFile::encodeName(link).constData()), 0);
    const QString owned = dir.Write("owned.eep", "old\r\n");
    qbtest::GiveAway(owned);
    const auto before = qbtest::OwnerAndMode(owned);

    qb::DurableBatch batch;
    batch.Stage(link, "via link\r\n");
    batch.Stage(owned, "owned\r\n");
    for (const std::exception_ptr& error : batch.Commit()) EXPECT_FALSE(error);
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), QFileInfo(target).canonicalFilePath());
    EXPECT_EQ(qbtest::ReadBytes(target), "via link\r\n");
    EXPECT_EQ(qbtest::ReadBytes(owned), "owned\r\n");
    EXPECT_EQ(qbtest::OwnerAndMode(owned), before);
    EXPECT_EQ(FolderEntries(dir.Root()), (QStringList{"link.eep", "owned.eep", "real"}));
    EXPECT_EQ(FolderEntries(dir.Path("real")), QStringList{"t.eep"});
}

// Runs a shell command line; its exit status (-1 when it could not run).
int Shell(const QString& line) {
    QProcess shell;
    shell.start(QStringLiteral("sh"), {QStringLiteral("-c"), line});
    if (!shell.waitForFinished(30000) || shell.exitStatus() != QProcess::NormalExit) return -1;
    return shell.exitCode();
}

QString Quoted(const QString& path) { return QLatin1Char('\'') + path + QLatin1Char('\''); }

// What a replacement killed between its link and its rename leaves: the new bytes under a
// temporary name of the file, no longer locked (its process has ended).
QString LeaveTemporary(const QString& file) {
    const QString name = qb::TemporaryNameBeside(file);
    const pid_t child = ::fork();
    if (child == 0) {
        const int handle = ::open(QFile::encodeName(name).constData(), O_CREAT | O_EXCL | O_WRONLY, 0644);
        if (handle < 0 || ::flock(handle, LOCK_EX) != 0 || ::write(handle, "new\r\n", 5) != 5) _exit(1);
        _exit(0);
    }
    int status = -1;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? name : QString();
}

// A second run in a PID namespace of its own, whose process number means nothing here (424242),
// holding its temporary file for a.eep while it writes it. Stops when the pipe it waits on closes.
struct RunInOtherNamespace {
    pid_t pid = -1;
    int wait[2] = {-1, -1};
    QString name;

    explicit RunInOtherNamespace(const QString& file) {
        int told[2];
        if (::pipe(told) != 0 || ::pipe(wait) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            ::close(told[0]);
            ::close(wait[1]);
            if (::unshare(CLONE_NEWPID) != 0) _exit(1);
            // The first process forked now is the namespace's first; it numbers the next one
            // (ns_last_pid is that of the writer's own namespace).
            const pid_t first = ::fork();
            if (first == 0) {
                const int last = ::open("/proc/sys/kernel/ns_last_pid", O_WRONLY);
                if (last < 0 || ::write(last, "424241", 6) != 6) _exit(1);
                ::close(last);
                const pid_t writer = ::fork();
                if (writer == 0) {
                    const QByteArray made = QFile::encodeName(qb::TemporaryNameBeside(file));
                    const int handle = ::open(made.constData(), O_CREAT | O_EXCL | O_WRONLY, 0644);
                    if (handle < 0 || ::flock(handle, LOCK_EX) != 0) _exit(1);
                    if (::write(told[1], made.constData(), static_cast<std::size_t>(made.size())) != made.size()) _exit(1);
                    ::close(told[1]);
                    char byte;
                    (void)::read(wait[0], &byte, 1);  // until the test closes the pipe
                    _exit(0);
                }
                ::close(told[1]);
                int status = 0;
                ::waitpid(writer, &status, 0);
                _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
            }
            ::close(told[1]);
            int status = 0;
            ::waitpid(first, &status, 0);
            _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
        }
        ::close(told[1]);
        ::close(wait[0]);
        QByteArray got;
        char chunk[512];
        for (ssize_t n; (n = ::read(told[0], chunk, sizeof chunk)) > 0;) got.append(chunk, n);
        ::close(told[0]);
        name = QFile::decodeName(got);
    }
    ~RunInOtherNamespace() {
        if (wait[1] >= 0) ::close(wait[1]);
        if (pid > 0) ::waitpid(pid, nullptr, 0);
    }
};

// The clean-up before a run removes what an ended replacement of one of the run's files left,
// and nothing else: not a user's files of a like form (other prefixes, the old form without its
// check, one for a file not in the run), not a symbolic link of the very form, not another run's
// temporary file that it still writes, in a PID namespace whose numbers mean nothing here; and
// for a file named through a link, only that file's own in the target's folder.
TEST(DurableBatchTest, TheCleanUpRemovesOnlyWhatThisProgramLeft) {
    if (::geteuid() != 0) GTEST_SKIP() << "a second run in a PID namespace of its own needs root";
    qbtest::TempFolder dir;
    const QString a = dir.Write("a.eep", "old\r\n");
    dir.Write("b.eep", "old\r\n");
    ASSERT_TRUE(QDir(dir.Root()).mkdir("real"));
    dir.Write("real/t.eep", "old\r\n");
    const QString link = dir.Path("link.eep");
    ASSERT_EQ(::symlink("real/t.eep", QFile::encodeName(link).constData()), 0);
    // A user's own files.
    const QStringList users{"notes.txt.~424242.backup", "a.eep.~424242.backup", "a.eep.~424242.Ab3xYz", "a.eep.~1.final1A2b",
                            "real/report.pdf.~4242.final1"};
    for (const QString& name : users) dir.Write(name, "precious");
    // A file of b.eep's (not in the run) and a link of a.eep's, both of the very form.
    const QString notInRun = LeaveTemporary(dir.Path("b.eep"));
    const QString linked = qb::TemporaryNameBeside(a);
    ASSERT_EQ(::symlink("notes.txt.~424242.backup", QFile::encodeName(linked).constData()), 0);
    // What ended replacements of a.eep and of the link's target left.
    const QString left = LeaveTemporary(a);
    const QString leftBehindLink = LeaveTemporary(dir.Path("real/t.eep"));
    ASSERT_FALSE(notInRun.isEmpty() || left.isEmpty() || leftBehindLink.isEmpty());
    const RunInOtherNamespace other(a);
    ASSERT_TRUE(other.name.contains(QStringLiteral(".~424242."))) << "the second run did not start: " << other.name.toStdString();

    qb::RemoveLeftTemporaries({a, link});

    EXPECT_FALSE(QFileInfo::exists(left));
    EXPECT_FALSE(QFileInfo::exists(leftBehindLink));
    for (const QString& name : users) EXPECT_EQ(qbtest::ReadBytes(dir.Path(name)), "precious") << name.toStdString();
    EXPECT_TRUE(QFileInfo::exists(notInRun));
    EXPECT_TRUE(QFileInfo(linked).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(other.name)) << "another run's temporary file was removed while it wrote it";
}

// A temporary name never passes the file system's 255 bytes a name, however long the file's is
// (a name of 244 to 255 bytes could not be saved), and is recognised for that file alone.
TEST(DurableBatchTest, ALongNameCanBeReplaced) {
    qbtest::TempFolder dir;
    for (const int length : {200, 244, 250, 255}) {
        const QString name = QString(length - 4, QLatin1Char('n')) + QStringLiteral(".eep");
        const QString file = dir.Write(name, "old\r\n");
        EXPECT_LE(QFileInfo(qb::TemporaryNameBeside(file)).fileName().toUtf8().size(), 255) << length;
        qb::WriteImageLines(file, {"new"});
        EXPECT_EQ(qbtest::ReadBytes(file), "new\r\n") << length;
        const QString left = LeaveTemporary(file);
        ASSERT_FALSE(left.isEmpty()) << length;
        qb::RemoveLeftTemporaries({dir.Path(QString(length - 5, QLatin1Char('n')) + QStringLiteral("x.eep"))});
        EXPECT_TRUE(QFileInfo::exists(left)) << "taken for another file's: " << length;
        qb::RemoveLeftTemporaries({file});
        EXPECT_FALSE(QFileInfo::exists(left)) << length;
        QFile::remove(file);
    }
}

// A file that another program changed after it was read is not replaced: written over in place,
// renamed over, or removed, it keeps what the other program left, and the commit says so; a
// file still as read is replaced. Staged and committed by the test, so that each change falls
// exactly between the read and the rename.
TEST(DurableBatchTest, AFileChangedSinceItWasReadIsLeftAsItIs) {
    qbtest::TempFolder dir;
    const auto readOf = [](const QString& path) {
        const qb::FileBytes read = qb::ReadFileBytes(path);
        return qb::FileAsRead{read.identity, read.bytes};
    };
    const QString kept = dir.Write("kept.eep", "old\r\n");
    const QString inPlace = dir.Write("in-place.eep", "old\r\n");
    const QString renamed = dir.Write("renamed.eep", "old\r\n");
    const QString removed = dir.Write("removed.eep", "old\r\n");
    const QString sameBytes = dir.Write("same-bytes.eep", "old\r\n");
    const QString paths[] = {kept, inPlace, renamed, removed, sameBytes};
    qb::DurableBatch batch;
    for (const QString& path : paths) {
        const qb::FileAsRead read = readOf(path);
        ASSERT_TRUE(read.identity.Known());
        batch.Stage(path, "ours\r\n", &read);
    }
    // The other program's changes, while the batch holds the files.
    {
        QFile file(inPlace);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.write("its\r\n");
    }
    const QString theirs = dir.Write("theirs.tmp", "its own\r\n");
    ASSERT_EQ(::rename(QFile::encodeName(theirs).constData(), QFile::encodeName(renamed).constData()), 0);
    ASSERT_TRUE(QFile::remove(removed));
    // The same bytes in a new file put in its place: another file all the same.
    const QString again = dir.Write("again.tmp", "old\r\n");
    ASSERT_EQ(::rename(QFile::encodeName(again).constData(), QFile::encodeName(sameBytes).constData()), 0);

    const std::vector<std::exception_ptr> outcome = batch.Commit();
    ASSERT_EQ(outcome.size(), 5u);
    EXPECT_FALSE(outcome[0]);
    for (std::size_t i = 1; i < outcome.size(); ++i) {
        ASSERT_TRUE(outcome[i]) << i;
        EXPECT_THROW(std::rethrow_exception(outcome[i]), qb::FileChangedError) << i;
    }
    EXPECT_EQ(qbtest::ReadBytes(kept), "ours\r\n");
    EXPECT_EQ(qbtest::ReadBytes(inPlace), "its\r\n");
    EXPECT_EQ(qbtest::ReadBytes(renamed), "its own\r\n");
    EXPECT_FALSE(QFileInfo::exists(removed)) << "a removed file came back";
    EXPECT_EQ(qbtest::ReadBytes(sameBytes), "old\r\n");
    EXPECT_EQ(FolderEntries(dir.Root()), (QStringList{"in-place.eep", "kept.eep", "renamed.eep", "same-bytes.eep"}));
}

// The text getfacl, getfattr and lsattr give of a file's access control list, extended
// attributes and flags ("" for what a command cannot tell).
std::string AccessOf(const QString& path) {
    std::string text;
    for (const QString& command : {QStringLiteral("getfacl -cp %1"), QStringLiteral("getfattr -d -m - -e hex %1"),
                                   QStringLiteral("lsattr %1 | cut -d' ' -f1"), QStringLiteral("stat -c '%a %u %g' %1")}) {
        QProcess p;
        p.start(QStringLiteral("sh"), {QStringLiteral("-c"), command.arg(Quoted(path)) + QStringLiteral(" 2>/dev/null")});
        p.waitForFinished(30000);
        text += p.readAllStandardOutput().replace(QFile::encodeName(path), "FILE").toStdString() + "|";
    }
    return text;
}

// A save keeps the file's ACL (no entry lost, none added from the folder's default ACL, the
// group bits not widened to the ACL's mask), its extended attributes (user.*, trusted.*) and its
// flags A and d, as cp --preserve=all does.
TEST(DurableBatchTest, ASaveKeepsAclsExtendedAttributesAndFlags) {
    qbtest::TempFolder dir;
    const QString file = dir.Write("f.eep", "old\r\n");
    const QString q = Quoted(file);
    if (Shell(QStringLiteral("setfacl -d -m u:daemon:rwx %1 && chmod 600 %2 && setfacl -m u:nobody:rw %2 && "
                             "setfattr -n user.origin -v workshop %2")
                  .arg(Quoted(dir.Root()), q)) != 0)
        GTEST_SKIP() << "this file system takes no ACLs or user attributes";
    const bool privileged = ::geteuid() == 0 && Shell(QStringLiteral("setfattr -n trusted.kept -v 1 %1").arg(q)) == 0;
    const bool flags = Shell(QStringLiteral("chattr +A +d %1").arg(q)) == 0;
    const std::string before = AccessOf(file);
    ASSERT_NE(before.find("user:nobody:rw-"), std::string::npos) << before;
    ASSERT_NE(before.find("group::---"), std::string::npos) << before;

    qb::WriteImageLines(file, {"new"});
    EXPECT_EQ(qbtest::ReadBytes(file), "new\r\n");
    EXPECT_EQ(AccessOf(file), before);
    if (!privileged || !flags) std::cout << "(without trusted.* or file flags here)\n";
}

// Where the new file cannot get an attribute of the old one (here a security.* one, which only an
// administrator may set, for a file of a user's), nothing is written and the save says which.
TEST(DurableBatchTest, AnAttributeThatCannotBeKeptStopsTheSave) {
    if (::geteuid() != 0) GTEST_SKIP() << "setting a security.* attribute for another user's file needs root";
    qbtest::TempFolder dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.Root()).constData(), 0777), 0);
    const QString file = dir.Write("f.eep", "old\r\n");
    ASSERT_EQ(::chown(QFile::encodeName(file).constData(), 65534, 65534), 0);
    if (Shell(QStringLiteral("setfattr -n security.kept -v 1 %1").arg(Quoted(file))) != 0)
        GTEST_SKIP() << "this file system takes no security.* attributes";
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) _exit(3);
        // A folder on the way that nobody may pass (a chroot's root made by mktemp -d).
        if (::access(QFile::encodeName(dir.Root()).constData(), W_OK | X_OK) != 0) _exit(6);
        try {
            qb::WriteImageLines(file, {"new"});
        } catch (const qb::AppError& e) {
            std::fprintf(stderr, "%s (%s)\n", e.what(), e.cause().c_str());
            _exit(std::string(e.what()) == qb::AttributeNotKeptError(qb::ShownFileName(file), "erweitertes Attribut security.kept", "")
                                                   .what() &&
                          e.cause() == "its extended attribute security.kept cannot be kept"
                      ? 0
                      : 4);
        }
        _exit(5);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 6) GTEST_SKIP() << "another user cannot reach this folder";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(qbtest::ReadBytes(file), "old\r\n");
    EXPECT_EQ(FolderEntries(dir.Root()), QStringList{"f.eep"});
}
// The editor's Save keeps the set-user-ID and set-group-ID bits and the file capability, which the
// system clears when a file's bytes are written.
TEST(DurableBatchTest, ASaveKeepsSetIdBitsAndTheFileCapability) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file a capability needs root";
    qbtest::TempFolder dir;
    for (const char* mode : {"6775", "2770", "4755"}) {
        SCOPED_TRACE(mode);
        const QString file = dir.Write("f.eep", "old\r\n");
        if (Shell(QStringLiteral("setcap cap_net_raw=ep %1").arg(Quoted(file))) != 0)
            GTEST_SKIP() << "setcap is not available here";
        ASSERT_EQ(Shell(QStringLiteral("chmod %1 %2").arg(mode, Quoted(file))), 0);
        const std::string before = AccessOf(file);
        ASSERT_NE(before.find("security.capability"), std::string::npos) << before;
        qb::WriteImageLines(file, {"new"});
        EXPECT_EQ(qbtest::ReadBytes(file), "new\r\n");
        EXPECT_EQ(AccessOf(file), before);
    }
}

// A check before the rename that cannot open the file (no descriptor left) is a failed write
// with the system's words, not another program's change; the file stays as it was.
TEST(DurableBatchTest, ACheckThatCannotOpenTheFileSaysWhy) {
    qbtest::TempFolder dir;
    const QString file = dir.Write("f.eep", "old\r\n");
    const qb::FileBytes read = qb::ReadFileBytes(file);
    ASSERT_TRUE(read.ok());
    const qb::FileAsRead asRead{read.identity, read.bytes};
    qb::DurableBatch batch;
    batch.Stage(file, "new\r\n", &asRead);
    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    struct rlimit low = before;
    low.rlim_cur = std::min<rlim_t>(before.rlim_cur, 256);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> taken;
    for (int handle; (handle = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken.push_back(handle);
    const std::vector<std::exception_ptr> outcome = batch.Commit();
    for (const int handle : taken) ::close(handle);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &before), 0);
    ASSERT_TRUE(outcome.front());
    try {
        std::rethrow_exception(outcome.front());
    } catch (const qb::FileChangedError&) {
        ADD_FAILURE() << "told as another program's change";
    } catch (const qb::AppError& e) {
        EXPECT_EQ(e.cause(), std::strerror(EMFILE));
    }
    EXPECT_EQ(qbtest::ReadBytes(file), "old\r\n");
    EXPECT_EQ(FolderEntries(dir.Root()), QStringList{"f.eep"});
}
#endif

}  // namespace
