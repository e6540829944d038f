#pragma once
// The commands of quillbrook-eep, one file each (as a version-control tool keeps one file per
// builtin command): Tool.cpp finds the command in the arguments, reads its options with Qt's
// parser and hands it the parser; each command reads its operands, does its work and returns
// the exit status.
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <string>

#include "tools/quillbrook_eep/program/Report.h"

namespace qb::eep {

struct CommandSpec {
    const char* name;
    // The options it takes besides --help and --version.
    QList<QCommandLineOption> (*options)();
    int (*run)(const QCommandLineParser& parser, std::string& out, std::string& err, const EditorCommands& editor);
};

// Every command, in the order of the help.
const QList<CommandSpec>& CommandSpecs();

// A wrong command line: the problem, then the synopsis of the command and the hint at "help
// COMMAND" on the error output (without a command: the commands and the hint at --help).
// Returns 2.
int Usage(std::string& err, const std::string& problem, const char* command = nullptr);

QList<QCommandLineOption> ShowOptions();
int ShowCommand(const QCommandLineParser& parser, std::string& out, std::string& err, const EditorCommands& editor);
QList<QCommandLineOption> CheckOptions();
int CheckCommand(const QCommandLineParser& parser, std::string& out, std::string& err, const EditorCommands& editor);
QList<QCommandLineOption> DiffOptions();
int DiffCommand(const QCommandLineParser& parser, std::string& out, std::string& err, const EditorCommands& editor);
QList<QCommandLineOption> NamesOptions();
int NamesCommand(const QCommandLineParser& parser, std::string& out, std::string& err, const EditorCommands& editor);
QList<QCommandLineOption> HelpOptions();
int HelpCommand(const QCommandLineParser& parser, std::string& out, std::string& err, const EditorCommands& editor);
QList<QCommandLineOption> SetOptions();
int SetCommandLine(const QCommandLineParser& parser, std::string& out, std::string& err, const EditorCommands& editor);
QList<QCommandLineOption> ApplyOptions();
int ApplyCommandLine(const QCommandLineParser& parser, std::string& out, std::string& err, const EditorCommands& editor);

}  // namespace qb::eep
