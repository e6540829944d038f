// quillbrook-eep set, as the program reads it: FILE, OUT and every NAME=VALUE are read before
// the editor starts (a misspelt name costs no editor); the editor's main window then does the
// work (helper/SetInEditor.cpp).
#include "tools/quillbrook_eep/program/Assignments.h"
#include "tools/quillbrook_eep/program/Commands.h"
#include "tools/quillbrook_eep/program/Files.h"

namespace qb::eep {

using std::string;

QList<QCommandLineOption> SetOptions() {
    return {QCommandLineOption(QStringLiteral("dry-run")),
            QCommandLineOption(QStringList{QStringLiteral("o"), QStringLiteral("output")}, QString(),
                               QStringLiteral("OUT")),
            QCommandLineOption(QStringLiteral("json"))};
}

int SetCommandLine(const QCommandLineParser& parser, string& out, string& err, const EditorCommands& editor) {
    QStringList operands = parser.positionalArguments();
    // set FILE NAME=VALUE...
    if (operands.size() < 2) return Usage(err, "set takes FILE and at least one NAME=VALUE", "set");
    if (parser.isSet(QStringLiteral("output")) && parser.value(QStringLiteral("output")).isEmpty()) return Usage(err, "set: -o needs a file name", "set");
    SetRequest request;
    request.file = operands.takeFirst();
    request.output = parser.value(QStringLiteral("output"));
    request.dryRun = parser.isSet(QStringLiteral("dry-run"));
    request.json = parser.isSet(QStringLiteral("json"));
    for (const QString& argument : operands) {
        ParsedAssignment parsedAssignment = ParseAssignment(argument);
        if (!parsedAssignment.assignment) {
            if (parsedAssignment.status == 2) return Usage(err, "set: " + parsedAssignment.error, "set");
            err += string(kProgram) + ": set: " + parsedAssignment.error + "\n";
            return parsedAssignment.status;
        }
        request.assignments.push_back(std::move(*parsedAssignment.assignment));
    }
    if (!editor.set) {
        err += string(kProgram) + ": set is not available in this build\n";
        return 2;
    }
    return editor.set(request, out, err);
}

}  // namespace qb::eep
