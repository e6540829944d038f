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
