// A small X client for the smoke test: asks a window whether it is alive the way a window
// manager does, with _NET_WM_PING client messages, and reports the longest wait for a reply.
//
//   xping WINDOW SECONDS [GRACE]
//       Sends one ping, waits for its reply, sends the next 50 ms later, for SECONDS seconds.
//       A ping still unanswered at the end is waited for up to GRACE more seconds (default 60).
//       Prints "pings N answered M longest X ms" and exits 0 when every ping was answered.
//   xping --close WINDOW
//       Asks the window to close (WM_DELETE_WINDOW), as a title bar's close button does.
//
// The window answers a ping by sending the message back to the root window, to the clients that
// select StructureNotify or SubstructureRedirect there; the helper selects StructureNotify, which
// works with or without a window manager.
#include <X11/Xlib.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <poll.h>

static double nowMs(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

static void sendProtocol(Display* d, Window w, Atom protocols, Atom message, long stamp) {
    XEvent e;
    memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = protocols;
    e.xclient.format = 32;
    e.xclient.data.l[0] = (long)message;
    e.xclient.data.l[1] = stamp;
    e.xclient.data.l[2] = (long)w;
    XSendEvent(d, w, False, NoEventMask, &e);
    XFlush(d);
}

// Waits until the reply to the ping with this stamp reaches the root window, or the deadline.
static int waitForReply(Display* d, Window root, Atom protocols, Atom ping, long stamp,
                        double deadline) {
    for (;;) {
        while (XPending(d) > 0) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == ClientMessage && e.xclient.window == root &&
                e.xclient.message_type == protocols && (Atom)e.xclient.data.l[0] == ping &&
                e.xclient.data.l[1] == stamp)
                return 1;
        }
        const double left = deadline - nowMs();
        if (left <= 0)
            return 0;
        struct pollfd pfd = {ConnectionNumber(d), POLLIN, 0};
        poll(&pfd, 1, left > 100 ? 100 : (int)left + 1);
    }
}

int main(int argc, char** argv) {
    const int closing = argc == 3 && strcmp(argv[1], "--close") == 0;
    if (!closing && (argc < 3 || argc > 4)) {
        fprintf(stderr, "usage: xping WINDOW SECONDS [GRACE] | xping --close WINDOW\n");
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        fprintf(stderr, "xping: cannot open the display\n");
        return 2;
    }
    const Window w = (Window)strtoul(argv[closing ? 2 : 1], nullptr, 0);
    const Window root = DefaultRootWindow(d);
    const Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
    if (closing) {
        sendProtocol(d, w, protocols, XInternAtom(d, "WM_DELETE_WINDOW", False), CurrentTime);
        XCloseDisplay(d);
        return 0;
    }
    const Atom ping = XInternAtom(d, "_NET_WM_PING", False);
    XSelectInput(d, root, StructureNotifyMask);
    XSync(d, False);

    const double end = nowMs() + atof(argv[2]) * 1000.0;
    const double grace = (argc == 4 ? atof(argv[3]) : 60.0) * 1000.0;
    int pings = 0, answered = 0;
    double longest = 0;
    for (long stamp = 1; nowMs() < end; ++stamp) {
        const double sent = nowMs();
        sendProtocol(d, w, protocols, ping, stamp);
        ++pings;
        const int ok =
            waitForReply(d, root, protocols, ping, stamp, (sent < end ? end : sent) + grace);
        const double waited = nowMs() - sent;
        if (waited > longest)
            longest = waited;
        if (!ok)
            break;
        ++answered;
        struct timespec pause = {0, 50 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    printf("pings %d answered %d longest %.0f ms\n", pings, answered, longest);
    XCloseDisplay(d);
    return answered == pings ? 0 : 1;
}
