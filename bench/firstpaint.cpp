// Time from exec to the first painted main window, seen from outside the program.
//
//   sovel_firstpaint PROGRAM [ARGS...]
//
// Runs PROGRAM in the current folder on the X display of $DISPLAY (a private Xvfb, with no
// window manager, so top-level windows are children of the root) and prints two times in
// milliseconds from just before the exec: when a top-level window of at least 200x200 pixels
// was mapped, and when its contents, read back from the X server, first showed a painted
// window (at least three different pixel values: an unpainted window is one colour, the
// server's background or the window's own). Then it ends the program. The program is not
// changed or told anything: it is timed as a user sees it. Exit status 1 when no window is
// painted within 60 s.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// At least three distinct pixel values in the window's image.
bool painted(Display* display, Window window, int width, int height) {
    XImage* image = XGetImage(display, window, 0, 0, width, height, AllPlanes, ZPixmap);
    if (!image)
        return false; // not viewable (yet)
    unsigned long seen[3];
    int distinct = 0;
    const bool direct = image->bits_per_pixel == 32; // read the words, not pixel by pixel
    for (int y = 0; y < height && distinct < 3; ++y) {
        const char* row = image->data + static_cast<long>(y) * image->bytes_per_line;
        for (int x = 0; x < width && distinct < 3; ++x) {
            unsigned long p;
            if (direct) {
                uint32_t word;
                std::memcpy(&word, row + 4 * x, 4);
                p = word & 0xFFFFFF; // the padding byte is not part of the colour
            } else {
                p = XGetPixel(image, x, y);
            }
            bool known = false;
            for (int i = 0; i < distinct; ++i)
                known = known || seen[i] == p;
            if (!known)
                seen[distinct++] = p;
        }
    }
    XDestroyImage(image);
    return distinct >= 3;
}

int ignoreErrors(Display*, XErrorEvent*) {
    return 0; // a window may go away between the event and the read
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: sovel_firstpaint PROGRAM [ARGS...]\n", stderr);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fputs("sovel_firstpaint: cannot open the display\n", stderr);
        return 2;
    }
    XSetErrorHandler(ignoreErrors);
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const Clock::time_point t0 = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[1], nullptr, nullptr, argv + 1, environ) != 0) {
        std::perror("sovel_firstpaint: spawn");
        return 2;
    }

    Window window = 0;
    int width = 0, height = 0;
    double mappedMs = -1, paintedMs = -1;
    const int fd = ConnectionNumber(display);
    while (msSince(t0) < 60000) {
        // Wait for the main window's mapping without spinning; then read it back every
        // millisecond until it shows its painting.
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && window == 0 && !event.xmap.override_redirect) {
                XWindowAttributes attributes;
                if (XGetWindowAttributes(display, event.xmap.window, &attributes) &&
                    attributes.width >= 200 && attributes.height >= 200) {
                    window = event.xmap.window;
                    width = attributes.width;
                    height = attributes.height;
                    mappedMs = msSince(t0);
                }
            }
        }
        if (window != 0) {
            if (painted(display, window, width, height)) {
                paintedMs = msSince(t0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } else {
            pollfd p{fd, POLLIN, 0};
            poll(&p, 1, 100);
        }
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = 0;
            break;
        }
    }
    if (pid != 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    XCloseDisplay(display);
    if (paintedMs < 0) {
        std::fputs("sovel_firstpaint: no painted window\n", stderr);
        return 1;
    }
    std::printf("mapped %.1f painted %.1f\n", mappedMs, paintedMs);
    return 0;
}
