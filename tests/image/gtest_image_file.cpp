#include <gtest/gtest.h>

#include <QFile>

#include "image/AppError.h"
#include "image/FileName.h"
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

#include <grp.h>
#include <sys/wait.h>
#include <cstdio>
#include <tuple>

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

// The new file of a save is the process's own: where the process may not give it the old file's
// group (nobody writing a file of group root), the save writes nothing and says so, for the
// group's members would lose their access, which only an administrator could give back.
TEST(ImageFileTest, ASaveThatCannotKeepTheGroupWritesNothing) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another group and to become nobody";
    qbtest::TempFolder dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.Root()).constData(), 0777), 0);
    const QString path = dir.Write("x.eep", "old\r\n");
    const QByteArray native = QFile::encodeName(path);
    ASSERT_EQ(::chown(native.constData(), 65534, 0), 0);
    ASSERT_EQ(::chmod(native.constData(), 0640), 0);
    // And one of nobody's group that root owns, which nobody may write but not give to root.
    const QString owned = dir.Write("y.eep", "old\r\n");
    ASSERT_EQ(::chown(QFile::encodeName(owned).constData(), 0, 65534), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(owned).constData(), 0660), 0);
    // The save, as nobody in a child process; its exit status says what happened.
    const pid_t child = fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) _exit(3);
        try {
            WriteImageLines(path, {"new"});
            _exit(2);
        } catch (const AppError& e) {
            if (e.message() != "Datei " + path.toStdString() +
                                   " kann nicht gespeichert werden: Gruppe root kann nicht beibehalten werden")
                _exit(1);
            // Told before writing, too, for the tool's dry run.
            if (!WriteProblem(path).startsWith("its group root cannot be kept")) _exit(4);
        }
        try {
            WriteImageLines(owned, {"new"});
        } catch (const AppError& e) {
            if (e.message() != "Datei " + owned.toStdString() +
                                   " kann nicht gespeichert werden: Besitzer root kann nicht beibehalten werden")
                _exit(5);
            _exit(WriteProblem(owned).startsWith("its owner root cannot be kept") ? 0 : 6);
        }
        _exit(2);
    }
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1, 5: other words, 2: written, 3: no nobody, 4, 6: WriteProblem did not tell";
    EXPECT_EQ(qbtest::ReadBytes(path), "old\r\n");
    EXPECT_EQ(qbtest::ReadBytes(owned), "old\r\n");
    EXPECT_EQ(qbtest::OwnerAndMode(path), std::make_tuple(0640u, 65534u, 0u));
    EXPECT_EQ(qbtest::OwnerAndMode(owned), std::make_tuple(0660u, 0u, 65534u));
    EXPECT_EQ(QDir(dir.Root()).entryList(QDir::Files | QDir::Hidden), (QStringList{"x.eep", "y.eep"}));
}

// A name that is no UTF-8 keeps its bytes (FileName.h): the file that every other program opens
// by them is found, read, resolved and replaced, and it is shown with those bytes as \xNN.
TEST(ImageFilePaths, ANameThatIsNoUtf8MeansItsFile) {
    qbtest::TempFolder dir;
    const std::string folder = FileNameBytes(dir.Root()).toStdString();
    // Latin-1 "Größe", a cut UTF-8 character, a stray continuation byte, an encoded surrogate, an
    // overlong "/", a valid "ü" and emoji around them, and the byte and the C1 control (U+009F)
    // at the top of the C1 range.
    for (const std::string leaf : {"Gr\xFC\xDF" "e.eep", "a\xC3.eep", "\x80\xFF.eep", "\xED\xA0\x80.eep",
                                   "\xC0\xAF.eep", "\xC3\xBC\xF0\x9F\x98\x80\xF0\x90\x82\x80\xFC.eep", "n\x9F.eep",
                                   "n\xC2\x9F.eep"}) {
        const std::string bytes = folder + "/" + leaf;
        const QString name = FileNameFromBytes(bytes);
        EXPECT_EQ(FileNameBytes(name).toStdString(), bytes);
        std::FILE* f = std::fopen(bytes.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("old\r\n", f);
        std::fclose(f);
        EXPECT_TRUE(ImageFileExists(name));
        EXPECT_EQ(ReadImageLines(name), Lines{"old"});
        EXPECT_EQ(ResolvedPath(FileNameFromBytes(leaf), dir.Root()), name);
        WriteImageLines(name, {"new"});
        EXPECT_EQ(ReadFileBytes(name).bytes, "new\r\n");
        EXPECT_EQ(std::remove(bytes.c_str()), 0);
    }
    // Valid UTF-8 is the QString that Qt makes of it.
    EXPECT_EQ(FileNameFromBytes("Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x98\x80"), QString::fromUtf8("Grüße 😀"));
    EXPECT_EQ(ShownFileName(FileNameFromBytes("Gr\xFC\xDF" "e-\xC3\xBC.eep")), "Gr\\xFC\\xDFe-\xC3\xBC.eep");
    EXPECT_EQ(ShownFileName(FileNameFromBytes("\xF0\x9F\x98\x80\xED\xB2\x80")), "\xF0\x9F\x98\x80\\xED\\xB2\\x80");
    EXPECT_EQ(ShownFileName(FileNameFromBytes("n\x9F.eep")), "n\\x9F.eep");
    EXPECT_EQ(ShownFileName(FileNameFromBytes("n\xC2\x9F.eep")), "n\xC2\x9F.eep");
}
#endif
