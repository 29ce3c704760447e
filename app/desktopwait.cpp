// The pause answers the desktop by processing events with Qt's filters: ExcludeUserInputEvents
// keeps key, mouse, wheel and close events queued (also at the X connection, where a window
// manager's close request counts as user input); X11ExcludeTimers keeps every QTimer from firing;
// ExcludeSocketNotifiers keeps D-Bus traffic (input methods, which could deliver typed text) from
// running. What remains are window-system messages such as _NET_WM_PING, exposes, and posted events
// such as widget updates.
#include "app/desktopwait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// How long the thread sleeps between two passes: far below what a desktop waits for an answer.
constexpr qint64 kSliceMs = 10;

constexpr QEventLoop::ProcessEventsFlags kDesktopOnly = QEventLoop::ExcludeUserInputEvents |
                                                        QEventLoop::X11ExcludeTimers |
                                                        QEventLoop::ExcludeSocketNotifiers;

} // namespace

namespace desktopwait {

void answerDesktop() {
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(kDesktopOnly);
}

void pause(int milliseconds) {
    const QDeadlineTimer deadline(std::max(milliseconds, 0), Qt::PreciseTimer);
    for (;;) {
        answerDesktop();
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(left, kSliceMs)));
    }
}

} // namespace desktopwait
