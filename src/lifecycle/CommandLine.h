#pragma once
// The editor's command line: `quillbrook4 [--user-folder] [FILE]`, with --help and --version. It is read before
// the application connects to the display, so that help, version and usage errors need none and
// show no window.
#include <QString>
#include <QStringList>
#include <functional>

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
    // --user-folder: the work folder is the user's own (UseUserWorkFolder), not the folder the
    // program starts in. The Windows Start menu entry and the .eep file type start it so.
    bool userFolder() const { return userFolder_; }
    // What the program prints instead of starting (help and version on standard output, a usage
    // error on standard error), and its exit status.
    const QString& output() const { return output_; }
    bool toStandardError() const { return action_ == Action::UsageError; }
    int exitStatus() const { return action_ == Action::UsageError ? 2 : 0; }

private:
    Action action_ = Action::Run;
    QString file_;
    bool userFolder_ = false;
    QString output_;
};

// Makes "Quillbrook" in the user's documents folder, with its subfolder File, where they are
// missing, and makes it the process's current folder (which the main window takes as its work
// folder). Where that folder cannot be made or entered, the fallback folder is entered instead.
// Returns the folder entered (empty: neither could be, the current folder stays).
QString UseUserWorkFolder(const QString& documents, const QString& fallback);

// The program's name and version as the application and --version give them.
void SetApplicationIdentity();

// Where the window would go: the process's environment variables and Qt's own options.
struct DisplayContext {
    QStringList arguments;                           // the program's name first
    std::function<QByteArray(const char*)> variable;  // an environment variable's value (empty: unset)
    // Whether a file exists (Wayland's default socket in the runtime folder).
    std::function<bool(const QString&)> exists;
};

// True when the window would need a display that there is none of: the platform the application
// would use (-platform, else QT_QPA_PLATFORM, else the system's default) is X11 or Wayland only,
// and neither DISPLAY (nor -display) nor a Wayland display is given. Platforms that need no
// display (offscreen, minimal, vnc, ...) never do.
bool LacksDisplay(const DisplayContext& context);
// The one line the program prints on standard error then, and its exit status.
QString NoDisplayText(const QStringList& arguments);
inline constexpr int kNoDisplayStatus = 2;

}  // namespace qb
