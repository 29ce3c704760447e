// MT19937 written out so that draws are the same on every library.
#include "platform/randomgenerator.h"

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
