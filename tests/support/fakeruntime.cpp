// Test doubles for the runtime and the idle timer.
#include "tests/support/fakeruntime.h"

#include <stdexcept>

// Values are appended, so a second call queues them after any draws that are still unused.
void FakeRuntime::queueDraws(std::initializer_list<int> values) {
    m_script.insert(m_script.end(), values.begin(), values.end());
}

// mktime works on a copy and only the weekday and day of the year are taken from it, so any
// normalisation it does cannot change the time the test set.
void FakeRuntime::setLocalTime(int year, int month, int day, int hour, int minute, int second) {
    m_local = std::tm{};
    m_local.tm_year = year - 1900;
    m_local.tm_mon = month - 1;
    m_local.tm_mday = day;
    m_local.tm_hour = hour;
    m_local.tm_min = minute;
    m_local.tm_sec = second;
    std::tm copy = m_local;
    std::mktime(&copy); // fills in the weekday for formats that show it
    m_local.tm_wday = copy.tm_wday;
    m_local.tm_yday = copy.tm_yday;
}

void FakeRuntime::runPendingEvents() {
    ++m_runPendingEventsCount;
    if (m_onRunPendingEvents) {
        // Hold a copy: the callback may replace itself.
        auto callback = m_onRunPendingEvents;
        callback();
    }
}

int FakeRuntime::random(int k) {
    int value;
    if (!m_script.empty()) {
        value = m_script.front();
        m_script.pop_front();
        // When k is below 1 only a scripted 0 is accepted. Every draw, scripted or seeded, is
        // recorded together with its k.
        if (value < 0 || value >= (k < 1 ? 1 : k))
            throw std::logic_error("scripted draw " + std::to_string(value) + " outside 0.." +
                                   std::to_string(k - 1));
    } else {
        value = m_random.next(k);
    }
    m_draws.push_back({k, value});
    return value;
}

void FakeRuntime::randomize(uint32_t seed) {
    m_seeds.push_back(seed);
    m_random.seed(seed);
}

// Clears sleeps, draws and the event count, but keeps the queued draws and the seeds.
void FakeRuntime::clearRecord() {
    m_sleeps.clear();
    m_draws.clear();
    m_runPendingEventsCount = 0;
}

void FakeIdleTimer::setEnabled(bool enabled) {
    m_calls.push_back(enabled ? "enable" : "disable");
    // A restart is counted only when a disabled timer is enabled, and for a changed interval while
    // the timer is enabled.
    if (enabled && !m_enabled)
        ++m_restarts;
    m_enabled = enabled;
}

void FakeIdleTimer::setInterval(int milliseconds) {
    m_calls.push_back("interval " + std::to_string(milliseconds));
    if (m_enabled && milliseconds != m_interval)
        ++m_restarts;
    m_interval = milliseconds;
}

void FakeIdleTimer::clearRecord() {
    m_calls.clear();
    m_restarts = 0;
}
