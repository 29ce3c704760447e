// The idle timer as the engine sees it. The window adapts a toolkit timer to this; the tests use
// a fake. Ticks arrive through the message loop once per interval while the timer is enabled.
#pragma once

class IdleTimer {
public:
    virtual ~IdleTimer() = default;
    // Disabling stops the countdown; enabling a disabled timer starts it from the full interval.
    virtual void setEnabled(bool enabled) = 0;
    virtual bool enabled() const = 0;
    // A new interval restarts the countdown from it (while enabled).
    virtual void setInterval(int milliseconds) = 0;
    virtual int interval() const = 0;
};
