// The editor: the About box as the start screen, the main form F_Tavrin behind it, then the
// message loop. An image named on the command line is opened once the main window is shown.
#include <QApplication>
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

// Help, version or a usage error: printed without a display and without a window.
int AnswerCommandLine(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    qb::SetApplicationIdentity();
    InstallGermanTranslations();
    const qb::CommandLine commandLine(QCoreApplication::arguments());
    const QByteArray text = commandLine.output().toLocal8Bit();
    std::FILE* stream = commandLine.toStandardError() ? stderr : stdout;
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stream);
    return std::fflush(stream) == 0 ? commandLine.exitStatus() : 2;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (qb::CommandLine(Arguments(argc, argv)).action() != qb::CommandLine::Action::Run)
        return AnswerCommandLine(argc, argv);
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
