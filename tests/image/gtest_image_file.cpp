#include <gtest/gtest.h>

#include <QFile>

#include "image/AppError.h"
#include "image/ImageFile.h"
#include "support/TempImage.h"

using namespace qb;

struct SplitCase {
    std::string bytes;
    Lines lines;
};

class Split : public ::testing::TestWithParam<SplitCase> {};

TEST_P(Split, AtEveryKindOfLineBreak) { EXPECT_EQ(SplitImageText(GetParam().bytes), GetParam().lines); }

INSTANTIATE_TEST_SUITE_P(
    Cases, Split,
    ::testing::Values(SplitCase{"", {}}, SplitCase{"a", {"a"}}, SplitCase{"a\r\nb\r\n", {"a", "b"}},
                      SplitCase{"a\rb\nc", {"a", "b", "c"}}, SplitCase{"a\n\r\nb", {"a", "", "b"}},
                      SplitCase{"a\r\r\n", {"a", ""}}, SplitCase{"\r\n", {""}}, SplitCase{"\n\n", {"", ""}},
                      SplitCase{std::string("ab\0cd\r\nef", 9), {"ab"}},
                      SplitCase{std::string("\0abc", 4), {}},
                      SplitCase{"a\n\rb", {"a", "", "b"}}));

TEST(ImageFileTest, JoinPutsCrLfAfterEveryLine) {
    EXPECT_EQ(JoinImageLines({}), "");
    EXPECT_EQ(JoinImageLines({"a", "", "b"}), "a\r\n\r\nb\r\n");
}

TEST(ImageFileTest, EveryByteFromOneTo255SurvivesReadAndWrite) {
    qbtest::TempFolder dir;
    std::string high;
    for (int b = 1; b <= 255; ++b)
        if (b != '\r' && b != '\n') high += static_cast<char>(b);
    const QString path = dir.Write("bytes.eep", "line0\n" + high + "\r");
    const Lines lines = ReadImageLines(path);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], high);
    WriteImageLines(path, lines);
    EXPECT_EQ(qbtest::ReadBytes(path), "line0\r\n" + high + "\r\n");
}

TEST(ImageFileTest, ExistsOnlyForRegularFiles) {
    qbtest::TempFolder dir;
    EXPECT_FALSE(ImageFileExists(""));
    EXPECT_FALSE(ImageFileExists(dir.Root()));
    EXPECT_FALSE(ImageFileExists(dir.Path("none.eep")));
    EXPECT_TRUE(ImageFileExists(dir.Write("a.eep", "x")));
}

TEST(ImageFileTest, ReadErrorsNameTheFile) {
    qbtest::TempFolder dir;
    for (const QString& path : {dir.Path("missing.eep"), dir.Root()}) {
        try {
            ReadImageLines(path);
            FAIL() << "no error";
        } catch (const AppError& e) {
            EXPECT_EQ(e.message(), "Datei " + path.toStdString() + " kann nicht geöffnet werden");
        }
    }
}

TEST(ImageFileTest, WriteIntoMissingFolderFailsAndCreatesNothing) {
    qbtest::TempFolder dir;
    const QString path = dir.Path("no/such/folder/x.eep");
    try {
        WriteImageLines(path, {"a"});
        FAIL() << "no error";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), "Datei " + path.toStdString() + " kann nicht erstellt werden");
    }
    EXPECT_FALSE(QFile::exists(path));
}

#ifndef _WIN32
#include <QDir>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "support/FileOwner.h"

// work/link -> ../real/deep: "link/../x.eep" is real/x.eep to the system, work/x.eep to a text
// cleaner. Both files exist, so a wrong resolution shows as the wrong file, not as a failure.
TEST(ImageFilePaths, ANameMeansTheFileTheSystemOpens) {
    qbtest::TempFolder dir;
    QDir().mkpath(dir.Path("real/deep"));
    QDir().mkpath(dir.Path("work"));
    const QString real = dir.Write("real/x.eep", "real");
    dir.Write("work/x.eep", "decoy");
    ASSERT_TRUE(QFile::link(dir.Path("real/deep"), dir.Path("work/link")));
    const QString work = dir.Path("work");
    EXPECT_EQ(ResolvedPath("link/../x.eep", work), real);
    EXPECT_EQ(ResolvedPath(work + "/link/../x.eep", "/elsewhere"), real);
    EXPECT_EQ(ResolvedPath("./x.eep", work), dir.Path("work/x.eep"));
    // A file yet to be written: its folder is resolved, its name kept.
    EXPECT_EQ(ResolvedPath("link/../new.eep", work), dir.Path("real/new.eep"));
    // Nothing of it exists: joined, never cleaned.
    EXPECT_EQ(ResolvedPath("no/../such/x.eep", work), work + "/no/../such/x.eep");
}

TEST(ImageFilePaths, SameFileSeesLinksAndHardLinks) {
    qbtest::TempFolder dir;
    const QString a = dir.Write("a.eep", "x");
    const QString other = dir.Write("b.eep", "x");
    ASSERT_TRUE(QFile::link(a, dir.Path("soft.eep")));
    ASSERT_EQ(::link(QFile::encodeName(a).constData(), QFile::encodeName(dir.Path("hard.eep")).constData()), 0);
    EXPECT_TRUE(SameFile(a, a));
    EXPECT_TRUE(SameFile(a, dir.Path("soft.eep")));
    EXPECT_TRUE(SameFile(a, dir.Path("hard.eep")));
    EXPECT_TRUE(SameFile(a, dir.Root() + "/./a.eep"));
    EXPECT_FALSE(SameFile(a, other));
    EXPECT_FALSE(SameFile(a, dir.Path("missing.eep")));
}

TEST(ImageFilePaths, WriteProblemTellsWhatTheWriteWouldMeet) {
    qbtest::TempFolder dir;
    EXPECT_EQ(WriteProblem(dir.Path("new.eep")), QString());
    EXPECT_EQ(WriteProblem(dir.Write("old.eep", "x")), QString());
    EXPECT_EQ(WriteProblem(dir.Path("no/such/folder/x.eep")), QString::fromLocal8Bit(std::strerror(ENOENT)));
    EXPECT_EQ(WriteProblem(dir.Root()), QString::fromLocal8Bit(std::strerror(EISDIR)));
    if (::geteuid() != 0) {
        QDir().mkpath(dir.Path("ro"));
        ::chmod(QFile::encodeName(dir.Path("ro")).constData(), 0555);
        EXPECT_EQ(WriteProblem(dir.Path("ro/x.eep")), QString::fromLocal8Bit(std::strerror(EACCES)));
        ::chmod(QFile::encodeName(dir.Path("ro")).constData(), 0755);
    }
}

// A save replaces the file with a new one, which keeps what the old one was: its mode, and its
// owner and group where the process may set them (as root, always).
TEST(ImageFileTest, SaveKeepsModeOwnerAndGroup) {
    qbtest::TempFolder dir;
    const QString path = dir.Write("x.eep", "old\r\n");
    qbtest::GiveAway(path);
    const auto before = qbtest::OwnerAndMode(path);
    WriteImageLines(path, {"new"});
    EXPECT_EQ(qbtest::ReadBytes(path), "new\r\n");
    EXPECT_EQ(qbtest::OwnerAndMode(path), before);
}
// What is no image is refused in the same words whichever way the read finds out: from what it
// opened (a folder, a FIFO, a size), or, where the name cannot be opened at all (a socket, a
// name whose folder is a file), by asking the name.
TEST(ImageFileTest, ReadRefusesWhatIsNoImage) {
    qbtest::TempFolder dir;
    const QString fifo = dir.Path("pipe.eep");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString socketPath = dir.Path("socket.eep");
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, QFile::encodeName(socketPath).constData(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const QString file = dir.Write("a.eep", "x");
    const QString huge = dir.Write("huge.eep", "");
    ASSERT_TRUE(QFile::resize(huge, kMaxImageFileSize + 1));  // sparse
    const QString noWords;
    const QString missing = QString::fromLocal8Bit(std::strerror(ENOENT));
    const struct {
        QString path;
        ReadRefusal refusal;
        QString reason;
    } cases[] = {
        {dir.Path("missing.eep"), ReadRefusal::CannotOpen, missing},
        {file + "/x.eep", ReadRefusal::CannotOpen, missing},
        {dir.Root(), ReadRefusal::CannotOpen, QString::fromLocal8Bit(std::strerror(EISDIR))},
        {fifo, ReadRefusal::NotRegularFile, noWords},
        {socketPath, ReadRefusal::NotRegularFile, noWords},
        {QStringLiteral("/dev/zero"), ReadRefusal::NotRegularFile, noWords},
        {huge, ReadRefusal::TooLarge, noWords},
    };
    for (const auto& c : cases) {
        const FileBytes read = ReadFileBytes(c.path);
        EXPECT_EQ(read.refusal, c.refusal) << c.path.toStdString();
        EXPECT_EQ(read.reason.toStdString(), c.reason.toStdString()) << c.path.toStdString();
        EXPECT_TRUE(read.bytes.empty()) << c.path.toStdString();
    }
    ::close(sock);
    // A file of exactly the largest size is read whole.
    ASSERT_TRUE(QFile::resize(huge, kMaxImageFileSize));
    const FileBytes largest = ReadFileBytes(huge);
    EXPECT_TRUE(largest.ok());
    EXPECT_EQ(largest.bytes.size(), static_cast<std::size_t>(kMaxImageFileSize));
}
#endif
