// DistinctCounter's estimate from its registers.
#include "dictionary/distinctestimate.h"

#include <cmath>

double DistinctCounter::estimate() const {
    double sum = 0;
    int zeros = 0;
    for (uint8_t r : m_rank) {
        sum += std::ldexp(1.0, -r);
        zeros += r == 0;
    }
    constexpr double m = kRegisters;
    // Harmonic-mean estimate of the count, scaled by the bias constant for 4096 registers.
    const double raw = 0.7213 / (1 + 1.079 / m) * m * m / sum;
    // Below 10240 (2.5 × 4096), with empty registers, linear counting takes over: half the
    // registers empty gives 4096 · ln 2 ≈ 2839.
    if (raw <= 2.5 * m && zeros > 0)
        return m * std::log(m / zeros);
    return raw;
}
