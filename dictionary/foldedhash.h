// The hash of a dictionary line as the search compares it, case folded under Windows-1252
// (foldCp1252), and the folded comparison itself. Hashing runs over the whole 40 MB text at
// every load, so it takes eight bytes at a time: plain ASCII words are folded with a few word
// operations and only the others go byte by byte through the fold table.
#pragma once

#include "dictionary/bytescan.h"
#include "platform/charcase.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace foldedhash {

// Eight bytes as a little-endian word, folded: plain ASCII by setting bit 5 of the bytes from
// 'A' to 'Z', as the fold table does, anything else byte by byte through the table.
inline uint64_t foldedWord(uint64_t w) {
    using bytescan::kHighs;
    using bytescan::kOnes;
    if ((w & kHighs) == 0) {
        const uint64_t fromA = w + kOnes * (0x80 - 'A');
        const uint64_t pastZ = w + kOnes * (0x80 - 'Z' - 1);
        return w | (fromA & ~pastZ & kHighs) >> 2;
    }
    uint64_t out = 0;
    for (int i = 7; i >= 0; --i)
        out = (out << 8) | foldCp1252(static_cast<uint8_t>(w >> (8 * i)));
    return out;
}

// The folded bytes taken eight at a time as little-endian words, each mixed in with one
// multiply; a table's slot is taken from the high bits after a further mix (mixed). The last
// one to seven bytes of a string of eight or more come from one load of its last eight, shifted.
inline uint64_t foldedHash(const char* p, size_t n) {
    constexpr uint64_t mul = 0x9e3779b97f4a7c15ull;
    uint64_t h = 0xcbf29ce484222325ull ^ n;
    const bool whole = n >= 8;
    if constexpr (std::endian::native == std::endian::little) {
        for (; n >= 8; n -= 8, p += 8) {
            uint64_t w;
            std::memcpy(&w, p, 8);
            h = (h + foldedWord(w)) * mul;
            h ^= h >> 32;
        }
    }
    uint64_t w = 0;
    if (std::endian::native == std::endian::little && whole && n > 0) {
        std::memcpy(&w, p + n - 8, 8);
        w = foldedWord(w >> (8 * (8 - n)));
    } else {
        for (; n >= 8; n -= 8, p += 8) { // big-endian machines: whole words byte by byte
            uint64_t v = 0;
            for (int i = 7; i >= 0; --i)
                v = (v << 8) | foldCp1252(static_cast<uint8_t>(p[i]));
            h = (h + v) * mul;
            h ^= h >> 32;
        }
        for (size_t i = n; i > 0; --i)
            w = (w << 8) | foldCp1252(static_cast<uint8_t>(p[i - 1]));
    }
    h = (h + w) * mul;
    return h ^ (h >> 32);
}

// The hash's bits spread over the whole word, for a table's slot and the distinct-line count.
inline uint64_t mixed(uint64_t hash) {
    return (hash ^ (hash >> 32)) * 0x9e3779b97f4a7c15ull;
}

// Whether the n bytes at a and b are the same under case folding.
inline bool foldedSame(const char* a, const char* b, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (foldCp1252(static_cast<uint8_t>(a[i])) != foldCp1252(static_cast<uint8_t>(b[i])))
            return false;
    return true;
}

} // namespace foldedhash
