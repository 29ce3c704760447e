// The process's random generator: Mersenne Twister draws reduced to 0..k-1 without bias, the
// same on every library.
#pragma once

#include <cstdint>

class RandomGenerator {
public:
    explicit RandomGenerator(uint32_t initialSeed = 5489u) { seed(initialSeed); }
    void seed(uint32_t seed);
    // A uniform integer from 0 to k-1 (0 when k <= 1).
    int next(int k);

private:
    uint32_t nextWord();
    uint32_t m_state[624];
    int m_index = 624;
};
