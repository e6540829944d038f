// Where the start-up time and memory go: runs the editor's start-up as main.cpp does (Qt's German
// translations loaded, the About box built and put on screen as the start screen, the main form
// built behind it, FormShow) and prints, at the end of each step, the wall time since main() began,
// the process's CPU time (dynamic linking before main() included) and the peak resident memory.
// With "minimal", the same for one empty window of the editor's size (bench/minimal_window), up to
// its first paint.
//
// Usage (in an X session, e.g. Xvfb): startup_phases [minimal]
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <ctime>

#include "ui/MenuBarStyle.h"
#include "ui/Prompts.h"
#include "ui/Translations.h"
#include "ui/U_Intro.h"
#include "ui/U_Tavrin.h"

namespace {

double Ms(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

long PeakKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

const double g_start = Ms(CLOCK_MONOTONIC);

void Mark(const char* step) {
    std::printf("%-22s wall %7.1f ms   cpu %7.1f ms   peak %6ld KiB\n", step, Ms(CLOCK_MONOTONIC) - g_start,
                Ms(CLOCK_PROCESS_CPUTIME_ID), PeakKiB());
    std::fflush(stdout);
}

// Marks the first paint of a window, then ends the event loop.
class FirstPaint : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [] {
                Mark("first window painted");
                QCoreApplication::quit();
            });
        }
        return false;
    }
};

}  // namespace

int main(int argc, char* argv[]) {
    Mark("main");
    const bool minimal = argc > 1 && QByteArray(argv[1]) == "minimal";
    if (minimal) {
        QApplication app(argc, argv);
        Mark("QApplication");
        QWidget window;
        window.resize(403, 677);
        FirstPaint watch;
        window.installEventFilter(&watch);
        window.show();
        Mark("window shown");
        return QApplication::exec();
    }
    QApplication app(argc, argv);
    Mark("QApplication");
    InstallGermanTranslations();
    Mark("German translations");
    InstallMenuBarStyle();
    QApplication::setQuitOnLastWindowClosed(false);
    TAboutBox about;
    Mark("About box built");
    about.ShowStartScreen();
    Mark("first window painted");
    QtPrompts prompts;
    TF_Tavrin form(prompts);
    Mark("main form built");
    form.SetAboutBox(&about);
    // FormShow continues the box's modal display; it is closed as soon as that display runs.
    QTimer::singleShot(0, &about, [&about] { about.done(QDialog::Rejected); });
    form.FormShow();
    Mark("FormShow done");
    return 0;
}
