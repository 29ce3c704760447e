// The real runtime services and the generator shared with the test runtime.
#include "platform/runtime.h"

#include <chrono>
#include <clocale>
#include <locale.h>
#include <thread>

// ---- RandomGenerator: MT19937 written out so that draws are the same on every library ----

void RandomGenerator::seed(uint32_t seed) {
    m_state[0] = seed;
    for (int i = 1; i < 624; ++i)
        m_state[i] = 1812433253u * (m_state[i - 1] ^ (m_state[i - 1] >> 30)) + i;
    m_index = 624;
}

uint32_t RandomGenerator::nextWord() {
    if (m_index >= 624) {
        for (int i = 0; i < 624; ++i) {
            const uint32_t y = (m_state[i] & 0x80000000u) | (m_state[(i + 1) % 624] & 0x7fffffffu);
            m_state[i] = m_state[(i + 397) % 624] ^ (y >> 1) ^ ((y & 1u) ? 0x9908b0dfu : 0u);
        }
        m_index = 0;
    }
    uint32_t y = m_state[m_index++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= y >> 18;
    return y;
}

int RandomGenerator::next(int k) {
    if (k <= 1)
        return 0;
    // Multiply-shift with rejection of the short leftover range: every value equally likely.
    const uint32_t range = static_cast<uint32_t>(k);
    const uint32_t threshold = (0u - range) % range;
    for (;;) {
        const uint64_t product = static_cast<uint64_t>(nextWord()) * range;
        if (static_cast<uint32_t>(product) >= threshold)
            return static_cast<int>(product >> 32);
    }
}

// ---- Date-time text ----

std::string formatDateTimeText(const std::tm& local, const char* localeName) {
    locale_t loc = ::newlocale(LC_TIME_MASK, localeName, static_cast<locale_t>(nullptr));
    if (loc == static_cast<locale_t>(nullptr))
        loc = ::newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(nullptr));
    const bool midnight = local.tm_hour == 0 && local.tm_min == 0 && local.tm_sec == 0;
    char buf[256];
    const size_t n = ::strftime_l(buf, sizeof buf, midnight ? "%x" : "%x %X", &local, loc);
    ::freelocale(loc);
    return std::string(buf, n);
}

// ---- SystemRuntime ----

void SystemRuntime::runPendingEvents() {
    if (m_runPendingEvents)
        m_runPendingEvents();
}

void SystemRuntime::sleep(int milliseconds) {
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
    return static_cast<uint32_t>(ms % 86400000);
}
