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

    void SetEnabled(bool enabled) override;
    bool Enabled() const override { return m_enabled; }
    void SetInterval(int intervalMs) override;
    int Interval() const override { return m_interval; }

    // What a tick runs (the window's idle tick).
    void setOnTimer(std::function<void()> onTimer) { m_onTimer = std::move(onTimer); }

private:
    void restart();

    QTimer m_timer;
    bool m_enabled = false;
    int m_interval;
    std::function<void()> m_onTimer;
};
