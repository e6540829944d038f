#pragma once
// The editor's command line: `quillbrook4 [FILE]`, with --help and --version. It is read before
// the application connects to the display, so that help, version and usage errors need none and
// show no window.
#include <QString>
#include <QStringList>

namespace qb {

class CommandLine {
public:
    enum class Action { Run, Help, Version, UsageError };

    // Reads the arguments as the process got them (the program's name first). Qt's own options
    // (-platform, -style, ...) are left to the application. The texts are in the language of the
    // translation that is installed when this runs.
    explicit CommandLine(const QStringList& arguments);

    Action action() const { return action_; }
    // The image file named on the command line, as given (empty: none).
    const QString& file() const { return file_; }
    // What the program prints instead of starting (help and version on standard output, a usage
    // error on standard error), and its exit status.
    const QString& output() const { return output_; }
    bool toStandardError() const { return action_ == Action::UsageError; }
    int exitStatus() const { return action_ == Action::UsageError ? 2 : 0; }

private:
    Action action_ = Action::Run;
    QString file_;
    QString output_;
};

// The program's name and version as the application and --version give them.
void SetApplicationIdentity();

}  // namespace qb
