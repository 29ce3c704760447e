// An estimate of how many distinct lines a text holds, made in the one pass of the load, so that
// the search index can be sized for the distinct lines rather than for every line.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

// Counts distinct values among many hashes in 4 KiB: each mixed hash (foldedhash::mixed) picks a
// register by its top bits, and the register keeps the longest run of leading zeros seen in the
// bits below (plus one). The registers' harmonic mean gives the count, within about 1.6% (one
// standard error); few values leave registers at zero, and their share gives the count instead
// (linear counting).
class DistinctCounter {
public:
    void add(uint64_t mix) {
        const uint32_t reg = static_cast<uint32_t>(mix >> (64 - kBits));
        const uint64_t below = (mix << kBits) | (uint64_t(1) << (kBits - 1));
        const uint8_t rank = static_cast<uint8_t>(std::countl_zero(below) + 1);
        m_rank[reg] = std::max(m_rank[reg], rank);
    }

    double estimate() const;

private:
    static constexpr int kBits = 12;
    static constexpr int kRegisters = 1 << kBits;
    std::array<uint8_t, kRegisters> m_rank{};
};
