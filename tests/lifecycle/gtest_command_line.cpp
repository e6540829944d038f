// The editor's command line: what it asks for, and the real program answering help, version and
// usage errors without a display.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <map>
#include <string>

#include "lifecycle/CommandLine.h"
#include "support/TempImage.h"

using qb::CommandLine;
using Action = qb::CommandLine::Action;

namespace {

struct Case {
    QStringList arguments;  // behind the program's name
    Action action;
    QString file;
    bool userFolder = false;
};

class Reads : public ::testing::TestWithParam<Case> {};

TEST_P(Reads, WhatTheArgumentsAskFor) {
    const CommandLine commandLine(QStringList{QStringLiteral("/usr/bin/quillbrook4")} + GetParam().arguments);
    EXPECT_EQ(commandLine.action(), GetParam().action) << GetParam().arguments.join(' ').toStdString();
    EXPECT_EQ(commandLine.file(), GetParam().file);
    EXPECT_EQ(commandLine.userFolder(), GetParam().userFolder);
    EXPECT_EQ(commandLine.exitStatus(), GetParam().action == Action::UsageError ? 2 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Reads,
    ::testing::Values(Case{{}, Action::Run, {}}, Case{{"auto.eep"}, Action::Run, "auto.eep"},
                      Case{{"File/Mein Auto.eep"}, Action::Run, "File/Mein Auto.eep"},
                      // Qt's own options are the application's, before or after the file.
                      Case{{"-platform", "offscreen", "a.eep", "-style", "fusion", "--reverse"}, Action::Run, "a.eep"},
                      Case{{"--", "-a.eep"}, Action::Run, "-a.eep"}, Case{{"--help"}, Action::Help, {}},
                      Case{{"--user-folder"}, Action::Run, {}, true},
                      Case{{"a.eep", "--user-folder"}, Action::Run, "a.eep", true},
                      Case{{"--user-folder=x"}, Action::UsageError, {}},
                      Case{{"-h", "a.eep"}, Action::Help, {}}, Case{{"--version"}, Action::Version, {}},
                      Case{{"-v"}, Action::Version, {}}, Case{{"--open", "a.eep"}, Action::UsageError, {}},
                      Case{{"-x"}, Action::UsageError, {}}, Case{{"a.eep", "b.eep"}, Action::UsageError, {}}));

struct DisplayCase {
    const char* name;
    QStringList arguments;  // behind the program's name
    std::map<std::string, QByteArray> variables;
    bool lacks;
};

class Display : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(Display, LackedOnlyWhereTheWindowNeedsOne) {
    const DisplayCase& c = GetParam();
    const qb::DisplayContext context{
        QStringList{QStringLiteral("quillbrook4")} + c.arguments,
        [&c](const char* name) {
            const auto found = c.variables.find(name);
            return found == c.variables.end() ? QByteArray() : found->second;
        },
        [](const QString& path) { return path == QLatin1String("/run/user/1000/wayland-0"); }};
    EXPECT_EQ(qb::LacksDisplay(context), c.lacks);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Display,
    ::testing::Values(
        DisplayCase{"Nothing", {}, {}, true}, DisplayCase{"EmptyDisplay", {}, {{"DISPLAY", ""}}, true},
        DisplayCase{"X11", {}, {{"DISPLAY", ":0"}}, false}, DisplayCase{"Wayland", {}, {{"WAYLAND_DISPLAY", "wayland-1"}}, false},
        DisplayCase{"WaylandSocket", {}, {{"WAYLAND_SOCKET", "5"}}, false},
        DisplayCase{"DisplayOption", {"-display", ":1"}, {}, false},
        DisplayCase{"XcbWithOptions", {}, {{"QT_QPA_PLATFORM", "xcb:nograb"}}, true},
        DisplayCase{"WaylandThenXcb", {}, {{"QT_QPA_PLATFORM", "wayland;xcb"}}, true},
        DisplayCase{"Offscreen", {}, {{"QT_QPA_PLATFORM", "offscreen"}}, false},
        DisplayCase{"FallingBackOnOffscreen", {}, {{"QT_QPA_PLATFORM", "xcb;offscreen"}}, false},
        DisplayCase{"Vnc", {}, {{"QT_QPA_PLATFORM", "vnc"}}, false},
        DisplayCase{"OptionOverEnvironment", {"-platform", "offscreen"}, {{"QT_QPA_PLATFORM", "xcb"}}, false},
        DisplayCase{"DoubleDashOptionOverEnvironment", {"--platform", "xcb", "a.eep"}, {{"QT_QPA_PLATFORM", "offscreen"}}, true},
        DisplayCase{"LastOptionCounts", {"-platform", "xcb", "-platform", "minimal"}, {}, false},
        DisplayCase{"WaylandDefaultSocket", {}, {{"QT_QPA_PLATFORM", "wayland"}, {"XDG_RUNTIME_DIR", "/run/user/1000"}}, false},
        DisplayCase{"NoDefaultSocket", {}, {{"QT_QPA_PLATFORM", "wayland"}, {"XDG_RUNTIME_DIR", "/run/user/0"}}, true},
        DisplayCase{"X11AloneIgnoresTheWaylandSocket", {}, {{"QT_QPA_PLATFORM", "xcb"}, {"XDG_RUNTIME_DIR", "/run/user/1000"}}, true}),
    [](const ::testing::TestParamInfo<DisplayCase>& info) { return std::string(info.param.name); });

// The user's work folder: made where missing, kept where it is there, the fallback where it
// cannot be made. The current folder is put back after each case.
TEST(UserWorkFolder, MadeOrKeptElseTheFallback) {
    const QString before = QDir::currentPath();
    const qbtest::TempFolder temp;
    const QString documents = temp.Path("Dokumente"), fallback = temp.Path("Home");
    QDir().mkpath(documents);
    QDir().mkpath(fallback);
    const QString folder = QDir(documents).filePath("Quillbrook");

    // Missing: made with File below it.
    const QString entered = qb::UseUserWorkFolder(documents, fallback);
    EXPECT_TRUE(QFileInfo(folder + "/File").isDir());
    EXPECT_EQ(entered.toStdString(), QDir(folder).canonicalPath().toStdString());
    EXPECT_EQ(QDir::currentPath().toStdString(), entered.toStdString());

    // There already: the user's files stay as they are.
    const QString image = temp.Write("Dokumente/Quillbrook/File/auto.eep", "mein Image");
    QDir::setCurrent(before);
    EXPECT_EQ(qb::UseUserWorkFolder(documents, fallback).toStdString(), entered.toStdString());
    EXPECT_EQ(qbtest::ReadBytes(image), "mein Image");

    // A file where the folder would go, or no documents folder at all: the fallback.
    const QString blocked = temp.Path("Blockiert");
    QDir().mkpath(blocked);
    temp.Write("Blockiert/Quillbrook", "");
    for (const QString& docs : {blocked, QString()}) {
        QDir::setCurrent(before);
        EXPECT_EQ(qb::UseUserWorkFolder(docs, fallback).toStdString(), QDir(fallback).canonicalPath().toStdString())
            << docs.toStdString();
        EXPECT_EQ(QDir::currentPath().toStdString(), QDir(fallback).canonicalPath().toStdString());
    }
    // Nothing to enter: the current folder stays.
    QDir::setCurrent(before);
    EXPECT_EQ(qb::UseUserWorkFolder(blocked, temp.Path("fehlt")).toStdString(), "");
    EXPECT_EQ(QDir::currentPath().toStdString(), before.toStdString());
}

struct Answer {
    int status = -1;
    std::string out;
    std::string err;
};

// Starts the built program without a display (and without a platform chosen for it, unless the
// extra variables choose one).
void StartWithoutDisplay(QProcess& program, const QStringList& arguments, const QProcessEnvironment& extra = {}) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"})
        environment.remove(QString::fromLatin1(name));
    for (const QString& name : extra.keys()) environment.insert(name, extra.value(name));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(QB_EDITOR_BINARY), arguments);
}

// Runs the built program without a display to its end.
Answer Program(const QStringList& arguments) {
    QProcess program;
    StartWithoutDisplay(program, arguments);
    Answer answer;
    if (!program.waitForFinished(60000) || program.exitStatus() != QProcess::NormalExit) return answer;
    answer.status = program.exitCode();
    // A Windows program's text output ends its lines with CR LF.
    answer.out = QString::fromLocal8Bit(program.readAllStandardOutput()).remove(QLatin1Char('\r')).toStdString();
    answer.err = QString::fromLocal8Bit(program.readAllStandardError()).remove(QLatin1Char('\r')).toStdString();
    return answer;
}

// Without a display a window could not even be tried: each of these answers and ends by itself.
TEST(EditorCommandLine, AnswersWithoutADisplayOrAWindow) {
    const Answer version = Program({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "Quillbrook 4 1.1.14\n");

    const Answer help = Program({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--version"), std::string::npos) << help.out;
    // Qt's words in German where its translations are installed (as the package makes sure).
#ifdef _WIN32
    const bool german = true;  // the Windows program carries Qt's German translation inside it
#else
    const bool german = QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_de.qm");
#endif
    const std::string usage = german ? "Aufruf: quillbrook4 [Optionen] [DATEI]\n" : "Usage: quillbrook4 [options] [DATEI]\n";
    EXPECT_EQ(help.out.rfind(usage, 0), 0u) << help.out;
    const std::pair<QStringList, std::string> wrongs[] = {
        {{"--open", "x.eep"}, german ? "Unbekannte Option 'open'." : "Unknown option 'open'."},
        {{"a.eep", "b.eep"}, "Es kann nur eine Datei geöffnet werden."}};
    for (const auto& [wrong, reason] : wrongs) {
        const Answer run = Program(wrong);
        EXPECT_EQ(run.status, 2) << wrong.join(' ').toStdString();
        EXPECT_EQ(run.err, "quillbrook4: " + reason + "\n" + usage);
        EXPECT_EQ(run.out, "") << "nothing on standard output";
    }
}

#ifndef _WIN32
// Without a display the editor says so in one line instead of aborting.
TEST(EditorWithoutDisplay, SaysSoInOneLine) {
    const Answer run = Program({"File/auto.eep"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "quillbrook4: Kein Bildschirm, auf dem das Fenster erscheinen kann (weder DISPLAY noch WAYLAND_DISPLAY "
              "ist gesetzt). Start in einer Desktop-Sitzung oder ohne Bildschirm mit: xvfb-run -a quillbrook4 [DATEI]\n");
}

// A platform that needs no display starts the editor as before: it is still running a while later.
TEST(EditorWithoutDisplay, StartsOnAPlatformThatNeedsNone) {
    QProcessEnvironment offscreen;
    offscreen.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const std::pair<QStringList, QProcessEnvironment> starts[] = {{{}, offscreen},
                                                                  {{"-platform", "offscreen"}, {}}};
    for (const auto& [arguments, extra] : starts) {
        QProcess program;
        StartWithoutDisplay(program, arguments, extra);
        ASSERT_TRUE(program.waitForStarted(10000));
        EXPECT_FALSE(program.waitForFinished(3000))
            << arguments.join(' ').toStdString() << " ended with status " << program.exitCode() << ": "
            << program.readAllStandardError().toStdString();
        program.kill();
        program.waitForFinished(10000);
    }
}

// --user-folder: the editor makes its work folder in the documents of the user's home.
TEST(EditorUserFolder, MadeInTheUsersDocuments) {
    const qbtest::TempFolder home;
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    extra.insert(QStringLiteral("HOME"), home.Root());
    extra.insert(QStringLiteral("XDG_CONFIG_HOME"), QString());  // the user's folders from HOME
    QProcess program;
    StartWithoutDisplay(program, {QStringLiteral("--user-folder")}, extra);
    ASSERT_TRUE(program.waitForStarted(10000));
    const QString file = home.Path("Documents/Quillbrook/File");
    for (int i = 0; i < 100 && !QFileInfo(file).isDir() && program.state() == QProcess::Running; ++i)
        program.waitForFinished(100);
    EXPECT_TRUE(QFileInfo(file).isDir()) << program.readAllStandardError().toStdString();
    program.kill();
    program.waitForFinished(10000);
}
#endif

}  // namespace
