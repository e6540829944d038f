// The editor's command line: what it asks for, and the real program answering help, version and
// usage errors without a display.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QFile>
#include <QLibraryInfo>
#include <QString>
#include <QStringList>
#include <cstdio>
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
};

// Runs the built program without a display; standard error joins standard output where asked.
Answer Program(const std::string& arguments, bool errorsToo) {
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + std::string(QB_EDITOR_BINARY) +
                                " " + arguments + (errorsToo ? " 2>&1" : " 2>/dev/null");
    Answer run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[512];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) run.out.append(buffer, n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Without a display a window could not even be tried: each of these answers and ends by itself.
TEST(EditorCommandLine, AnswersWithoutADisplayOrAWindow) {
    const Answer version = Program("--version", false);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "Quillbrook 4 1.1.14\n");

    const Answer help = Program("--help", false);
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("quillbrook4 ["), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("--version"), std::string::npos) << help.out;

    // Qt's words in German where its translations are installed (as the package makes sure).
    const bool german = QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_de.qm");
    const std::string usage = german ? "Aufruf: quillbrook4 [Optionen] [DATEI]\n" : "Usage: quillbrook4 [options] [DATEI]\n";
    EXPECT_EQ(help.out.rfind(usage, 0), 0u) << help.out;
    const std::pair<const char*, std::string> wrongs[] = {
        {"--open x.eep", german ? "Unbekannte Option 'open'." : "Unknown option 'open'."},
        {"a.eep b.eep", "Es kann nur eine Datei geöffnet werden."}};
    for (const auto& [wrong, reason] : wrongs) {
        const Answer run = Program(wrong, true);
        EXPECT_EQ(run.status, 2) << wrong;
        EXPECT_EQ(run.out, "quillbrook4: " + reason + "\n" + usage);
        EXPECT_EQ(Program(wrong, false).out, "") << "nothing on standard output";
    }
}

}  // namespace
