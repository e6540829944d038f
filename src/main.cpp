// The editor: the About box as the start screen, the main form F_Tavrin behind it, then the
// message loop.
#ifndef _WIN32
#include <fontconfig/fontconfig.h>
#endif

#include <QApplication>
#include <thread>

#include "ui/Prompts.h"
#include "ui/U_Intro.h"
#include "ui/U_Tavrin.h"

int main(int argc, char* argv[]) {
    // The main form measures its captions while it is built, and the first measurement reads the
    // font configuration (dozens of XML files). Reading it on a second thread while the
    // application connects to the display takes it off the way to the first window; fontconfig
    // keeps the one configuration that is loaded first.
#ifndef _WIN32
    std::thread fontConfiguration([] { FcInit(); });
#endif
    QApplication app(argc, argv);
#ifndef _WIN32
    fontConfiguration.join();
#endif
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
