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
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

// A name left by a replacement killed between its link and its rename is removed once its
// process has ended; one of a running process, and names of another form, stay.
TEST(DurableBatchTest, LeftTemporariesOfEndedProcessesAreRemoved) {
    const pid_t ended = ::fork();
    if (ended == 0) _exit(0);
    ASSERT_GT(ended, 0);
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    // One that was killed and not yet waited for (a zombie) has ended too.
    const pid_t zombie = ::fork();
    if (zombie == 0) _exit(0);
    ASSERT_GT(zombie, 0);
    siginfo_t info{};
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(zombie), &info, WEXITED | WNOWAIT), 0);
    qbtest::TempFolder dir;
    dir.Write(QStringLiteral("b.eep.~%1.Ab3xYz").arg(zombie), "left");
    const QString dead = QStringLiteral(".~%1.").arg(ended);
    const QString alive = QStringLiteral(".~%1.").arg(::getppid());
    dir.Write("a.eep", "a");
    dir.Write("a.eep" + dead + "Ab3xYz", "left");
    dir.Write("a.eep" + alive + "Ab3xYz", "in flight");
    dir.Write("a.eep" + dead + "Ab3xY", "short");
    dir.Write("notes" + dead + "txt", "other");
    qb::RemoveLeftTemporaries(dir.Root());
    ASSERT_EQ(::waitpid(zombie, nullptr, 0), zombie);
    // In name order, which depends on the process ids' digits.
    QStringList kept{"a.eep", "a.eep" + alive + "Ab3xYz", "a.eep" + dead + "Ab3xY", "notes" + dead + "txt"};
    kept.sort();
    EXPECT_EQ(FolderEntries(dir.Root()), kept);
}
#endif

}  // namespace
