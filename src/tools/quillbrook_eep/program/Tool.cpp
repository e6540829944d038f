// quillbrook-eep's command line: finds the command, reads its options with Qt's parser and runs
// it; --help and --version for every command.
#include "Version.h"
#include "image/FileName.h"
#include "tools/quillbrook_eep/program/Assignments.h"
#include "tools/quillbrook_eep/program/Commands.h"
#include "tools/quillbrook_eep/program/Files.h"
#include "tools/quillbrook_eep/program/Text.h"

namespace qb::eep {

using std::string;
using std::string_view;

const QList<CommandSpec>& CommandSpecs() {
    static const QList<CommandSpec> specs{
        {"show", ShowOptions, ShowCommand},
        {"check", CheckOptions, CheckCommand},
        {"diff", DiffOptions, DiffCommand},
        {"set", SetOptions, SetCommandLine},
        {"apply", ApplyOptions, ApplyCommandLine},
        {"names", NamesOptions, NamesCommand},
        {"help", HelpOptions, HelpCommand},
    };
    return specs;
}

int Usage(string& err, const string& problem, const char* command) {
    err += string(kProgram) + ": " + problem + "\n";
    if (command) {
        // The command's own synopsis, one "Usage:" with the further lines beneath it.
        string usage = "Usage: ";
        for (char c : CommandSynopsis(command)) {
            usage += c;
            if (c == '\n') usage += "       ";
        }
        usage.resize(usage.size() - 7);
        err += usage;
        err += "Try '" + string(kProgram) + " help " + command + "' for more information.\n";
        return 2;
    }
    string names;
    for (const CommandSpec& spec : CommandSpecs()) names += string(names.empty() ? "" : ", ") + spec.name;
    err += "Usage: " + string(kProgram) + " COMMAND [OPTION]... [ARGUMENT]..., COMMAND one of " + names + "\n";
    err += "Try '" + string(kProgram) + " --help' for more information.\n";
    return 2;
}

namespace {

// The first argument before "--" that begins with "-" and is no option of the command; empty
// when there is none. Qt's parser would read "-hold.eep" as -h -o -l -d -. -e -e -p (help, exit
// 0) and "-q.eep" as -q and an unknown "-."; a glob that meets such a file must not change what
// the command does. An option is "--NAME" or "--NAME=VALUE" of a long name the command takes,
// or "-X" of a short one, several short ones together ("-qj4": the one that takes a value takes
// the rest, or the next argument); -h stands alone.
QString NotAnOption(const QStringList& arguments, const QList<QCommandLineOption>& options) {
    const auto find = [&](const QString& name) -> const QCommandLineOption* {
        for (const QCommandLineOption& option : options)
            if (option.names().contains(name)) return &option;
        return nullptr;
    };
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (arg == QLatin1String("--")) break;
        if (arg.size() < 2 || !arg.startsWith(QLatin1Char('-'))) continue;
        if (arg.startsWith(QLatin1String("--"))) {
            const qsizetype equals = arg.indexOf(QLatin1Char('='));
            const QString name = arg.mid(2, equals < 0 ? -1 : equals - 2);
            const QCommandLineOption* option = name.size() > 1 ? find(name) : nullptr;
            if (!option) return arg;
            if (!option->valueName().isEmpty() && equals < 0) ++i;  // its value
            continue;
        }
        if (arg == QLatin1String("-h")) continue;
        for (qsizetype k = 1; k < arg.size(); ++k) {
            const QString name = arg.mid(k, 1);
            const QCommandLineOption* option = name == QLatin1String("h") ? nullptr : find(name);
            if (!option) return arg;
            if (option->valueName().isEmpty()) continue;
            if (k + 1 == arg.size()) ++i;  // its value is the next argument
            break;
        }
    }
    return {};
}

int RunCommand(const std::vector<string>& args, string& out, string& err, const EditorCommands& editor) {
    // The command is the first argument that is no option (nor the value of -o). Every argument
    // keeps its bytes, also a file name that is no UTF-8.
    QStringList arguments{QString::fromLatin1(kProgram)};
    for (const string& arg : args) arguments << qb::FileNameFromBytes(arg);
    QString command;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (arg == QLatin1String("--")) {
            if (i + 1 < arguments.size()) {
                command = arguments[i + 1];
                arguments.removeAt(i + 1);
            }
            break;
        }
        if (arg == QLatin1String("-o") || arg == QLatin1String("--output")) {
            ++i;
            continue;
        }
        if (arg.size() > 1 && arg.startsWith(QLatin1Char('-'))) continue;
        command = arg;
        arguments.removeAt(i);
        break;
    }

    // One parser per command; each knows --help and --version as well.
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    const QCommandLineOption help(QStringList{"h", "help"});
    const QCommandLineOption version("version");
    parser.addOptions({help, version});
    const CommandSpec* spec = nullptr;
    for (const CommandSpec& known : CommandSpecs())
        if (command == QLatin1String(known.name)) spec = &known;
    QList<QCommandLineOption> options{help, version};
    if (spec) options += spec->options();
    if (spec) parser.addOptions(spec->options());
    const bool parsed = parser.parse(arguments);
    // "quillbrook-eep lst --help" is a misspelt command, not a question about the tool.
    if (!command.isEmpty() && !spec) {
        const string name = command.toStdString();
        std::vector<string> names;
        for (const CommandSpec& known : CommandSpecs()) names.emplace_back(known.name);
        const std::vector<string> closest = ClosestOf(name, names);
        return Usage(err, "unknown command '" + ShownArgument(command) + "'" +
                              (closest.empty() ? string() : "; did you mean '" + closest.front() + "'?"));
    }
    if (const QString wrong = NotAnOption(arguments, options); !wrong.isEmpty()) {
        const string shown = ShownName(wrong);
        if (!spec) return Usage(err, "unknown option '" + shown + "'");
        return Usage(err,
                     command.toStdString() + ": unknown option '" + shown +
                         "'; to name a file that begins with \"-\", write ./" + shown + " or put -- before the files",
                     spec->name);
    }
    if (parser.isSet(help)) {
        out += spec ? CommandHelpText(spec->name) : HelpText();
        return 0;
    }
    if (parser.isSet(version)) {
        out += string(kProgram) + " " + qb::kVersion + "\n";
        return 0;
    }
    if (command.isEmpty()) {
        // "quillbrook-eep -v": the option is what is wrong, not a missing command.
        if (!parsed && !parser.unknownOptionNames().isEmpty()) {
            const QString& option = parser.unknownOptionNames().constFirst();
            return Usage(err, "unknown option '" + string(option.size() == 1 ? "-" : "--") + ShownArgument(option) + "'");
        }
        return Usage(err, "missing command");
    }
    const string name = command.toStdString();
    if (!parsed) {
        const QStringList unknown = parser.unknownOptionNames();
        if (unknown.isEmpty()) {
            // Qt's sentence ("Missing value after '-o'.") as the rest of the line.
            QString problem = parser.errorText();
            if (problem.endsWith(QLatin1Char('.'))) problem.chop(1);
            if (!problem.isEmpty()) problem[0] = problem[0].toLower();
            return Usage(err, name + ": " + Escaped(problem.toStdString(), false), spec->name);
        }
        const QString& option = unknown.constFirst();
        return Usage(err, name + ": unknown option '" + (option.size() == 1 ? "-" : "--") + ShownArgument(option) + "'",
                     spec->name);
    }
    return spec->run(parser, out, err, editor);
}

}  // namespace

int Run(const std::vector<string>& args, string& out, string& err, const EditorCommands& editor,
        const OutputWriter& writer) {
    // Whatever a command prints reaches the terminal through here: a file's bytes, a file's name
    // or a line of SETTINGS quoted in any message is shown, never obeyed.
    if (writer) {
        // The command writes into buffers of its own that Emit() empties; the rest goes at the end.
        string commandOut;
        string commandErr;
        int status = 0;
        {
            const OutputScope scope(writer, commandOut, commandErr);
            status = RunCommand(args, commandOut, commandErr, editor);
            Emit(commandOut, commandErr);
        }
        return status;
    }
    const std::size_t outFrom = out.size();
    const std::size_t errFrom = err.size();
    const int status = RunCommand(args, out, err, editor);
    out.replace(outFrom, string::npos, TerminalText(string_view(out).substr(outFrom)));
    err.replace(errFrom, string::npos, TerminalText(string_view(err).substr(errFrom)));
    return status;
}

}  // namespace qb::eep
