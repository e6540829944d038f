// The editor: the About box as the start screen, the main form F_Tavrin behind it, then the
// message loop.
#include <QApplication>

#include "ui/Prompts.h"
#include "ui/U_Intro.h"
#include "ui/U_Tavrin.h"

int main(int argc, char* argv[]) {
    // No thread starts before the application exists: constructing it sets the locale and may
    // change the environment, which is safe only while the process has one thread.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillbrook 4"));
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
    return QApplication::exec();
}
