// Word wrap of the dictionary's text lines into the lines the memo displays, at
// glyphwidths::kWrapWidth pixels with glyphwidths::kAdvance widths, the way an edit control
// wraps: the rules are listed at DictionaryLines::loadText. A template over where the starts go,
// so that the load's per-line work stays inline.
#pragma once

#include "dictionary/bytescan.h"
#include "dictionary/glyphwidths.h"

#include <cstddef>
#include <cstdint>

namespace wordwrap {

inline bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Hands emit the start offsets (base + position) of the displayed lines of the text line at s,
// n bytes long. An empty text line is one empty line.
template <typename Emit> void wrapLine(const char* s, size_t n, uint32_t base, Emit&& emit) {
    using glyphwidths::kAdvance;
    // Most lines are too short to need measuring (unless a tab jumps to a far tab stop).
    const bool tab = bytescan::hasTab(s, n);
    if (!tab && n * glyphwidths::kMaxAdvance <= size_t(glyphwidths::kWrapWidth)) {
        emit(base);
        return;
    }
    // Nor do most of the others: a line without tabs whose advances add up to no more than the
    // width stays whole, and summing them is far cheaper than the walk below. Four sums run
    // side by side, so that the additions do not wait on one another.
    if (!tab) {
        int x0 = 0, x1 = 0, x2 = 0, x3 = 0;
        size_t i = 0;
        for (; i + 4 <= n; i += 4) {
            x0 += kAdvance[static_cast<uint8_t>(s[i])];
            x1 += kAdvance[static_cast<uint8_t>(s[i + 1])];
            x2 += kAdvance[static_cast<uint8_t>(s[i + 2])];
            x3 += kAdvance[static_cast<uint8_t>(s[i + 3])];
        }
        for (; i < n; ++i)
            x0 += kAdvance[static_cast<uint8_t>(s[i])];
        if (x0 + x1 + x2 + x3 <= glyphwidths::kWrapWidth) {
            emit(base);
            return;
        }
    }
    size_t pos = 0;
    while (pos < n) {
        emit(base + static_cast<uint32_t>(pos));
        int x = 0;
        size_t afterBlank = 0; // 0: no blank seen on this line yet
        size_t i = pos;
        size_t next = n;
        for (; i < n; ++i) {
            const char c = s[i];
            const int adv = c == '\t' ? glyphwidths::kTabStop - x % glyphwidths::kTabStop
                                      : kAdvance[static_cast<uint8_t>(c)];
            if (x + adv > glyphwidths::kWrapWidth && i > pos) {
                if (isBlank(c)) {
                    while (i < n && isBlank(s[i]))
                        ++i;
                    next = i;
                } else {
                    next = afterBlank != 0 ? afterBlank : i;
                }
                break;
            }
            x += adv;
            if (isBlank(c))
                afterBlank = i + 1;
        }
        pos = next;
    }
}

} // namespace wordwrap
