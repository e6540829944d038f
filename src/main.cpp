// The editor: the main form F_Tavrin, then the About box, then the message loop.
#include <QApplication>

#include "ui/Prompts.h"
#include "ui/U_Intro.h"
#include "ui/U_Tavrin.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillbrook 4"));
    // The program ends only through "Beenden" or the version check, never because a window
    // such as the About box closed while the main window was not yet shown.
    QApplication::setQuitOnLastWindowClosed(false);
    QtPrompts prompts;
    TF_Tavrin F_Tavrin(prompts);
    TAboutBox AboutBox;
    F_Tavrin.SetAboutBox(&AboutBox);
    F_Tavrin.ShowFirstTime();
    return QApplication::exec();
}
