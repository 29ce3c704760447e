// QTimer adaptor for the idle timer. Enabling a disabled timer, or a new interval, restarts the
// countdown; enabling an enabled one changes nothing.
//
// A Qt timer never fires again while its own timeout handler is still running. A tick handler
// that sets a new interval restarts the QTimer, which registers it afresh, so a tick that falls
// due during a long remark (typed with message processing) runs nested inside it, as the idle
// remarks expect.
//
// The timer is a precise one: a coarse timer may fire up to 5% of its interval early or late, which
// would put the idle remarks outside their 15 to 60 seconds.
#include "app/qtidletimer.h"

QtIdleTimer::QtIdleTimer(int intervalMs, QObject* parent)
    : QObject(parent), m_interval(intervalMs) {
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_onTimer)
            m_onTimer();
    });
}

void QtIdleTimer::setEnabled(bool enabled) {
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (enabled)
        restart();
    else
        m_timer.stop();
}

void QtIdleTimer::setInterval(int intervalMs) {
    m_interval = intervalMs;
    if (m_enabled)
        restart();
}

// An interval of 0 or less never fires (a zero QTimer would fire on every idle loop pass).
void QtIdleTimer::restart() {
    if (m_interval > 0)
        m_timer.start(m_interval);
    else
        m_timer.stop();
}
