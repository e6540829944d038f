// The editor: the About box as the start screen, the main form F_Tavrin behind it, then the
// message loop. An image named on the command line is opened once the main window is shown.
#include <QApplication>
#include <QFile>
#include <QTimer>
#include <cstdio>

#include "lifecycle/CommandLine.h"
#include "ui/Prompts.h"
#include "ui/Translations.h"
#include "ui/U_Intro.h"
#include "ui/U_Tavrin.h"

namespace {

QStringList Arguments(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// Prints the text on standard output or standard error; false when it did not arrive.
bool Print(const QString& text, bool toStandardError) {
    const QByteArray bytes = text.toLocal8Bit();
    std::FILE* stream = toStandardError ? stderr : stdout;
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    return std::fflush(stream) == 0;
}

// Help, version or a usage error: printed without a display and without a window.
int AnswerCommandLine(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    qb::SetApplicationIdentity();
    InstallGermanTranslations();
    const qb::CommandLine commandLine(QCoreApplication::arguments());
    return Print(commandLine.output(), commandLine.toStandardError()) ? commandLine.exitStatus() : 2;
}

// Where the window could not be shown for lack of a display (X11 or Wayland without one), the
// program says so in one line and ends, rather than letting the application abort.
bool ReportMissingDisplay(const QStringList& arguments) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID)
    const qb::DisplayContext context{arguments, [](const char* name) { return qgetenv(name); },
                                     [](const QString& path) { return QFile::exists(path); }};
    if (!qb::LacksDisplay(context)) return false;
    Print(qb::NoDisplayText(arguments), true);
    return true;
#else
    Q_UNUSED(arguments)
    return false;
#endif
}

}  // namespace

int main(int argc, char* argv[]) {
    const QStringList arguments = Arguments(argc, argv);
    if (qb::CommandLine(arguments).action() != qb::CommandLine::Action::Run) return AnswerCommandLine(argc, argv);
    if (ReportMissingDisplay(arguments)) return qb::kNoDisplayStatus;
    // A desktop's own file dialog (GTK, KDE) takes its words from gettext, which looks at LANGUAGE
    // first as long as the locale is not the plain C one. The environment is changed here, while
    // the process has one thread.
    qputenv("LANGUAGE", "de");
    // No thread starts before the application exists: constructing it sets the locale and may
    // change the environment, which is safe only while the process has one thread.
    QApplication app(argc, argv);
    InstallGermanTranslations();
    qb::SetApplicationIdentity();
    // The file is taken from the application's arguments, not from the first reading above: Qt's
    // own options are gone from them now, and on Windows they come from the wide command line, so
    // a name in any alphabet arrives whole (argv holds it in the ANSI code page).
    const QString file = qb::CommandLine(QCoreApplication::arguments()).file();
    // The program ends only through "Beenden" or the version check, never because a window
    // such as the About box closed while the main window was not yet shown.
    QApplication::setQuitOnLastWindowClosed(false);
    // The About box is the start screen: it is put on screen first, and the main form (about two
    // hundred controls, whose captions are measured as they are built) is built while it shows.
    // The main window is displayed only when the box closes, as always.
    TAboutBox AboutBox;
    AboutBox.ShowStartScreen();
    QtPrompts prompts;
    TF_Tavrin F_Tavrin(prompts);
    F_Tavrin.SetAboutBox(&AboutBox);
    F_Tavrin.ShowFirstTime();
    // The named image opens as if it had been chosen in the open dialog, once the main window is
    // up and the message loop runs (the version check may end the program).
    if (!file.isEmpty()) QTimer::singleShot(0, &F_Tavrin, [&F_Tavrin, file] { F_Tavrin.OpenFileArgument(file); });
    return QApplication::exec();
}
