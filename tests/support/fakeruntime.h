// Test doubles for the runtime and the idle timer: sleeps return at once and are recorded, random
// draws can be scripted, the clock is set by the test, and ProcessMessages runs whatever the test
// plugs in (for instance an input turn between two typed characters).
#pragma once

#include "platform/idletimer.h"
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

    // Called by ProcessMessages; may be replaced while it runs.
    void SetOnProcessMessages(std::function<void()> callback) { m_onProcess = std::move(callback); }
    // The next draws return these values, in order, before the seeded sequence takes over.
    // A scripted value outside 0..k-1 for its draw is a test mistake and throws.
    void QueueDraws(std::initializer_list<int> values);
    void SetLocalTime(int year, int month, int day, int hour, int minute, int second);
    void SetUtcMilliseconds(uint32_t ms) { m_utcMs = ms; }

    void ProcessMessages() override;
    void Sleep(int milliseconds) override { m_sleeps.push_back(milliseconds); }
    int Random(int k) override;
    void Randomize(uint32_t seed) override;
    std::string DateTimeText() override { return FormatDateTimeText(m_local, "C"); }
    uint32_t MillisecondsSinceMidnightUtc() override { return m_utcMs; }

    const std::vector<int>& Sleeps() const { return m_sleeps; }
    const std::vector<Draw>& Draws() const { return m_draws; }
    const std::vector<uint32_t>& Seeds() const { return m_seeds; }
    int ProcessMessagesCount() const { return m_processCount; }
    void ClearRecord();

private:
    std::function<void()> m_onProcess;
    std::deque<int> m_script;
    RandomGenerator m_random;
    std::tm m_local{};
    uint32_t m_utcMs = 0;
    std::vector<int> m_sleeps;
    std::vector<Draw> m_draws;
    std::vector<uint32_t> m_seeds;
    int m_processCount = 0;
};

// Records every call; a restart is an enable of a disabled timer or a new interval while enabled.
class FakeIdleTimer : public IdleTimer {
public:
    explicit FakeIdleTimer(bool enabled = true, int interval = 20000)
        : m_enabled(enabled), m_interval(interval) {}

    void SetEnabled(bool enabled) override;
    bool Enabled() const override { return m_enabled; }
    void SetInterval(int milliseconds) override;
    int Interval() const override { return m_interval; }

    int Restarts() const { return m_restarts; }
    // "disable", "enable", "interval <ms>" in call order.
    const std::vector<std::string>& Calls() const { return m_calls; }
    void ClearRecord();

private:
    bool m_enabled;
    int m_interval;
    int m_restarts = 0;
    std::vector<std::string> m_calls;
};
