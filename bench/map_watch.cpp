// Waits for the first top-level window mapped on the X display and prints the monotonic clock
// (seconds) at that moment: the end point of the start-up measurement.
#include <X11/Xlib.h>

#include <cstdio>
#include <ctime>

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "map_watch: cannot open the display\n");
        return 2;
    }
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && event.xmap.event == root) {
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            std::printf("%ld.%09ld\n", static_cast<long>(now.tv_sec), now.tv_nsec);
            std::fflush(stdout);
            break;
        }
    }
    XCloseDisplay(display);
    return 0;
}
