// Test doubles for the runtime and the idle timer: sleeps return at once and are recorded, random
// draws can be scripted, the clock is set by the test, and runPendingEvents runs whatever the test
// plugs in (for instance an input turn between two typed characters).
#pragma once

#include "platform/datetimetext.h"
#include "platform/idletimer.h"
#include "platform/randomgenerator.h"
#include "platform/runtime.h"

#include <ctime>
#include <deque>
#include <functional>
#include <string>
#include <vector>

class FakeRuntime : public Runtime {
public:
    struct Draw {
        int k;
        int value;
    };

    explicit FakeRuntime(uint32_t seed = 1) : m_random(seed) {}

    // Called by runPendingEvents; may be replaced while it runs.
    void setOnRunPendingEvents(std::function<void()> callback) {
        m_onRunPendingEvents = std::move(callback);
    }
    // The next draws return these values, in order, before the seeded sequence takes over.
    // A scripted value outside 0..k-1 for its draw is a test mistake and throws.
    void queueDraws(std::initializer_list<int> values);
    void setLocalTime(int year, int month, int day, int hour, int minute, int second);
    void setUtcMilliseconds(uint32_t ms) { m_utcMs = ms; }

    void runPendingEvents() override;
    void sleep(int milliseconds) override { m_sleeps.push_back(milliseconds); }
    int random(int k) override;
    void randomize(uint32_t seed) override;
    std::string dateTimeText() override { return formatDateTimeText(m_local, "C"); }
    uint32_t millisecondsSinceMidnightUtc() override { return m_utcMs; }

    const std::vector<int>& sleeps() const { return m_sleeps; }
    const std::vector<Draw>& draws() const { return m_draws; }
    const std::vector<uint32_t>& seeds() const { return m_seeds; }
    int runPendingEventsCount() const { return m_runPendingEventsCount; }
    void clearRecord();

private:
    std::function<void()> m_onRunPendingEvents;
    std::deque<int> m_script;
    RandomGenerator m_random;
    std::tm m_local{};
    uint32_t m_utcMs = 0;
    std::vector<int> m_sleeps;
    std::vector<Draw> m_draws;
    std::vector<uint32_t> m_seeds;
    int m_runPendingEventsCount = 0;
};

// Records every call; a restart is an enable of a disabled timer or a new interval while enabled.
class FakeIdleTimer : public IdleTimer {
public:
    explicit FakeIdleTimer(bool enabled = true, int interval = 20000)
        : m_enabled(enabled), m_interval(interval) {}

    void setEnabled(bool enabled) override;
    bool enabled() const override { return m_enabled; }
    void setInterval(int milliseconds) override;
    int interval() const override { return m_interval; }

    int restarts() const { return m_restarts; }
    // "disable", "enable", "interval <ms>" in call order.
    const std::vector<std::string>& calls() const { return m_calls; }
    void clearRecord();

private:
    bool m_enabled;
    int m_interval;
    int m_restarts = 0;
    std::vector<std::string> m_calls;
};
