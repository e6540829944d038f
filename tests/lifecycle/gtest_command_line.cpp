// The editor's command line: what it asks for, and the real program answering help, version and
// usage errors without a display.
#include <gtest/gtest.h>

#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <string>

#include "lifecycle/CommandLine.h"

using qb::CommandLine;
using Action = qb::CommandLine::Action;

namespace {

struct Case {
    QStringList arguments;  // behind the program's name
    Action action;
    QString file;
};

class Reads : public ::testing::TestWithParam<Case> {};

TEST_P(Reads, WhatTheArgumentsAskFor) {
    const CommandLine commandLine(QStringList{QStringLiteral("/usr/bin/quillbrook4")} + GetParam().arguments);
    EXPECT_EQ(commandLine.action(), GetParam().action) << GetParam().arguments.join(' ').toStdString();
    EXPECT_EQ(commandLine.file(), GetParam().file);
    EXPECT_EQ(commandLine.exitStatus(), GetParam().action == Action::UsageError ? 2 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Reads,
    ::testing::Values(Case{{}, Action::Run, {}}, Case{{"auto.eep"}, Action::Run, "auto.eep"},
                      Case{{"File/Mein Auto.eep"}, Action::Run, "File/Mein Auto.eep"},
                      // Qt's own options are the application's, before or after the file.
                      Case{{"-platform", "offscreen", "a.eep", "-style", "fusion", "--reverse"}, Action::Run, "a.eep"},
                      Case{{"--", "-a.eep"}, Action::Run, "-a.eep"}, Case{{"--help"}, Action::Help, {}},
                      Case{{"-h", "a.eep"}, Action::Help, {}}, Case{{"--version"}, Action::Version, {}},
                      Case{{"-v"}, Action::Version, {}}, Case{{"--open", "a.eep"}, Action::UsageError, {}},
                      Case{{"-x"}, Action::UsageError, {}}, Case{{"a.eep", "b.eep"}, Action::UsageError, {}}));

struct Answer {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the built program without a display (and without a platform chosen for it).
Answer Program(const QStringList& arguments) {
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(QString::fromLatin1(name));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(QB_EDITOR_BINARY), arguments);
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

}  // namespace
