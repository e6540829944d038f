// Where the start-up time and memory go: runs the editor's start-up as main.cpp does (font
// configuration read on a second thread, the main form, the About box, the About box shown
// modally) and prints, at the end of each step, the wall time since main() began, the process's
// CPU time (dynamic linking before main() included) and the peak resident memory. The About box
// is closed once it has painted. With "minimal", the same for one empty window of the editor's
// size (bench/minimal_window).
//
// Usage (in an X session, e.g. Xvfb): startup_phases [minimal]
#include <fontconfig/fontconfig.h>

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <ctime>
#include <thread>

#include "ui/Prompts.h"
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

// Marks the first paint of a window, then ends its modal display (or the event loop).
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QDialog* dialog) : dialog_(dialog) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                Mark("first window painted");
                if (dialog_)
                    dialog_->done(QDialog::Rejected);
                else
                    QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    QDialog* dialog_;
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
        FirstPaint watch(nullptr);
        window.installEventFilter(&watch);
        window.show();
        Mark("window shown");
        return QApplication::exec();
    }
    std::thread fontConfiguration([] { FcInit(); });
    QApplication app(argc, argv);
    fontConfiguration.join();
    Mark("QApplication");
    QApplication::setQuitOnLastWindowClosed(false);
    QtPrompts prompts;
    TF_Tavrin form(prompts);
    Mark("main form built");
    TAboutBox about;
    Mark("About box built");
    form.SetAboutBox(&about);
    FirstPaint watch(&about);
    about.installEventFilter(&watch);
    form.FormShow();  // shows the About box modally; it maps, paints and is closed
    return 0;
}
