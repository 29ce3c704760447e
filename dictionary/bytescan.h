// Byte scans of the dictionary load, eight bytes at a time: the line ends of a text (found, or
// found while the line is moved down over the removed line ends), a tab in a line, and plain
// equality of two short strings. Each has a byte-by-byte tail, and the word loops run on
// little-endian machines only; elsewhere the byte loop does all the work.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace bytescan {

inline constexpr uint64_t kOnes = 0x0101010101010101ull;
inline constexpr uint64_t kHighs = 0x8080808080808080ull;

// The high bit of every byte of w that equals c. A flag above the lowest one can be a false
// alarm, but the lowest flag always marks a true match.
inline uint64_t bytesEqual(uint64_t w, char c) {
    const uint64_t x = w ^ (kOnes * static_cast<uint8_t>(c));
    return (x - kOnes) & ~x & kHighs;
}

// The bytes of w that end a line (CR or LF), flagged as bytesEqual flags them.
inline uint64_t lineEnds(uint64_t w) {
    return bytesEqual(w, '\r') | bytesEqual(w, '\n');
}

// Whether the n bytes at a and b are the same; lines are short, and a call to memcmp costs
// more than the comparing.
inline bool sameBytes(const char* a, const char* b, size_t n) {
    for (; n >= 8; n -= 8, a += 8, b += 8) {
        uint64_t x, y;
        std::memcpy(&x, a, 8);
        std::memcpy(&y, b, 8);
        if (x != y)
            return false;
    }
    for (; n > 0; --n, ++a, ++b)
        if (*a != *b)
            return false;
    return true;
}

// Whether the n bytes at s hold a tab.
inline bool hasTab(const char* s, size_t n) {
    for (; n >= 8; n -= 8, s += 8) {
        uint64_t w;
        std::memcpy(&w, s, 8);
        if (bytesEqual(w, '\t') != 0)
            return true;
    }
    for (; n > 0; --n, ++s)
        if (*s == '\t')
            return true;
    return false;
}

// The first CR or LF in [p, end), or end.
inline const char* findLineEnd(const char* p, const char* end) {
    if constexpr (std::endian::native == std::endian::little) {
        for (; end - p >= 8; p += 8) {
            uint64_t w;
            std::memcpy(&w, p, 8);
            const uint64_t hit = lineEnds(w);
            if (hit != 0)
                return p + (std::countr_zero(hit) >> 3);
        }
    }
    while (p < end && *p != '\r' && *p != '\n')
        ++p;
    return p;
}

// findLineEnd that also moves the bytes it passes down to dst (dst below p), so that a line's
// content is moved in the same pass that finds its end. Whole words are stored only when they
// hold no line end, and each word is loaded before the store that may overlap it; every later
// load lies above every store, so no byte is overwritten before it is read, and nothing at or
// past the line end is written.
inline const char* moveToLineEnd(const char* p, const char* end, char* dst) {
    if (dst == p)
        return findLineEnd(p, end);
    if constexpr (std::endian::native == std::endian::little) {
        for (; end - p >= 8; p += 8, dst += 8) {
            uint64_t w;
            std::memcpy(&w, p, 8);
            const uint64_t hit = lineEnds(w);
            if (hit != 0) {
                const int k = std::countr_zero(hit) >> 3;
                for (int i = 0; i < k; ++i)
                    dst[i] = static_cast<char>(w >> (8 * i));
                return p + k;
            }
            std::memcpy(dst, &w, 8);
        }
    }
    for (; p < end && *p != '\r' && *p != '\n'; ++p, ++dst)
        *dst = *p;
    return p;
}

} // namespace bytescan
