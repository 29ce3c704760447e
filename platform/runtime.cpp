// The real runtime services.
#include "platform/runtime.h"

#include "platform/datetimetext.h"

#include <chrono>
#include <ctime>
#include <thread>

void SystemRuntime::runPendingEvents() {
    if (m_runPendingEvents)
        m_runPendingEvents();
}

void SystemRuntime::sleep(int milliseconds) {
    // A plugged-in pause gets every value, zero and negatives too; the thread's own sleep runs
    // only for positive ones.
    if (m_sleep)
        m_sleep(milliseconds);
    else if (milliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::string SystemRuntime::dateTimeText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    return formatDateTimeText(local);
}

uint32_t SystemRuntime::millisecondsSinceMidnightUtc() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    // The system clock counts from midnight UTC, so the remainder of a day's 86400000 ms is the
    // time of day: 90000000 ms gives 3600000, 01:00.
    return static_cast<uint32_t>(ms % 86400000);
}
