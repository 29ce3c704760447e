// The runtime services the engine calls: running pending window events, sleep, draws from the
// process's one random generator, the date-time text of the log and the clock that seeds the
// generator. SystemRuntime is the real one; tests use FakeRuntime (tests/support).
#pragma once

#include "platform/randomgenerator.h"

#include <cstdint>
#include <functional>
#include <string>

class Runtime {
public:
    virtual ~Runtime() = default;
    // Runs every pending window event to its end; handlers may run nested inside the caller.
    virtual void runPendingEvents() = 0;
    // The thread waits; nothing else runs on it.
    virtual void sleep(int milliseconds) = 0;
    // A uniform integer from 0 to k-1 (0 when k <= 1), from the process's one sequence.
    virtual int random(int k) = 0;
    virtual void randomize(uint32_t seed) = 0;
    // The local date and time as text: short date, a blank, long time; the date alone at exactly
    // 00:00:00.
    virtual std::string dateTimeText() = 0;
    // The time of day in UTC in milliseconds since midnight, 0 to 86399999.
    virtual uint32_t millisecondsSinceMidnightUtc() = 0;
    // A start that finds its folder locked by another process says so: called with true at once
    // and again every few tens of milliseconds while it waits, then once with false when it has
    // the lock. By default nothing is shown.
    virtual void waitingForFolder(bool waiting) { (void)waiting; }
};

class SystemRuntime : public Runtime {
public:
    SystemRuntime() = default;
    // The window plugs its event processing in here; without it runPendingEvents does nothing.
    void setRunPendingEvents(std::function<void()> callback) {
        m_runPendingEvents = std::move(callback);
    }
    // The window plugs in a pause that still answers the desktop (its liveness checks and
    // repaints) while no handler of the program runs; without it sleep() is the thread's sleep.
    void setSleep(std::function<void(int milliseconds)> callback) { m_sleep = std::move(callback); }
    // The window plugs in what the user sees while a start waits for its folder.
    void setWaitingForFolder(std::function<void(bool waiting)> callback) {
        m_waitingForFolder = std::move(callback);
    }

    void runPendingEvents() override;
    void sleep(int milliseconds) override;
    int random(int k) override { return m_random.next(k); }
    void randomize(uint32_t seed) override { m_random.seed(seed); }
    std::string dateTimeText() override;
    uint32_t millisecondsSinceMidnightUtc() override;
    void waitingForFolder(bool waiting) override {
        if (m_waitingForFolder)
            m_waitingForFolder(waiting);
    }

private:
    std::function<void()> m_runPendingEvents;
    std::function<void(bool)> m_waitingForFolder;
    std::function<void(int)> m_sleep;
    RandomGenerator m_random;
};
