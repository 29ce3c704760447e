// LineIndex: the search index over the dictionary's lines, a hash table of the case-folded
// distinct lines that makes finding a line a lookup rather than a scan. It holds no text: the
// lines it indexes are handed to every call, so the text's owner may move them freely.
#pragma once

#include "dictionary/linestarts.h"
#include "platform/largebuffer.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

// The lines an index is over: their contents back to back, line i being
// text[starts[i], starts[i + 1]).
struct IndexedLines {
    std::string_view text;
    const LineStarts& starts;

    uint32_t count() const {
        return starts.size() == 0 ? 0 : static_cast<uint32_t>(starts.size()) - 1;
    }
};

class LineIndex {
public:
    // Indexes lines for at most distinct distinct lines, or, when there are more, for every
    // line; up to threads threads, the calling one included, share the work of a large text.
    // find answers the same for any number of threads.
    void build(const IndexedLines& lines, unsigned threads, uint32_t distinct);

    // Number of the first of lines equal to s, compared case-insensitively under Windows-1252,
    // the whole line with the whole string; -1 when none, or when nothing was built. lines must
    // be those the index was built over.
    int find(const IndexedLines& lines, std::string_view s) const;

    // Bytes of memory the table holds.
    size_t bytesHeld() const { return m_slots.size() * sizeof(uint32_t); }

private:
    uint32_t slotOf(uint64_t hash) const;
    uint32_t tagOf(uint64_t hash) const;
    static bool sameLine(const IndexedLines& lines, uint32_t line, const char* p, size_t n);
    bool fill(const IndexedLines& lines, unsigned threads, uint32_t distinct);
    template <bool kShared>
    void insertLines(const IndexedLines& lines, uint32_t first, uint32_t last, uint32_t distinct,
                     std::atomic<uint32_t>& claimed, std::atomic<bool>& over);
    template <bool kShared>
    int insertLine(const IndexedLines& lines, uint32_t line, uint32_t home, uint32_t tag);

    // Open addressing, linear probing; 0 = free, else line number + 1 in the bits of
    // m_lineMask (the fewest that hold the line count) and hash bits above them. The table
    // holds one entry per distinct line (the first of equal ones).
    ZeroedArray<uint32_t> m_slots;
    uint32_t m_lineMask = 0;
};
