// The idle timer of the main window, a QTimer behind the engine's IdleTimer interface.
#pragma once

#include "platform/idletimer.h"

#include <QObject>
#include <QTimer>
#include <functional>

class QtIdleTimer : public QObject, public IdleTimer {
    Q_OBJECT
public:
    explicit QtIdleTimer(int intervalMs, QObject* parent = nullptr);

    void setEnabled(bool enabled) override;
    bool enabled() const override { return m_enabled; }
    void setInterval(int intervalMs) override;
    int interval() const override { return m_interval; }

    // What a tick runs (the window's idle tick).
    void setOnTimer(std::function<void()> onTimer) { m_onTimer = std::move(onTimer); }

private:
    void restart();

    QTimer m_timer;
    bool m_enabled = false;
    int m_interval;
    std::function<void()> m_onTimer;
};
