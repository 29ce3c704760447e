// The search index: built by one or several threads once the lines are made, and the lookup in
// it.
#include "dictionary/lineindex.h"

#include "dictionary/bytescan.h"
#include "dictionary/foldedhash.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <system_error>
#include <thread>
#include <vector>

void LineIndex::build(const IndexedLines& lines, unsigned threads, uint32_t distinct) {
    const uint32_t count = lines.count();
    // An entry holds line + 1 in its low bits and bits of the line's hash above them, so a
    // probe passes over other lines without reading their text.
    m_lineMask = (uint32_t(2) << (std::bit_width(count) - (count != 0))) - 1;
    while (true) {
        // 8/5 slots per distinct line (with the estimate's margin, a table about three fifths
        // full) keeps linear probing short, for lines not there too; the table's size is not
        // rounded to a power of two, so that it never takes more than that. It starts zero
        // with no pass over it; the insertions touch every one of its pages, on whichever
        // thread writes there first.
        const size_t size = size_t(distinct) + size_t(distinct) * 3 / 5 + 1;
        m_slots = ZeroedArray<uint32_t>(); // a failed try's table goes before the next
        m_slots = ZeroedArray<uint32_t>(size);
        if (fill(lines, threads, distinct) || distinct == count)
            return;
        distinct = count;
    }
}

// Puts every line in, by up to threads threads; false, with the table left incomplete, when the
// lines hold more than distinct distinct lines.
//
// With several threads each takes runs of lines in turn, and all share the table: a free
// slot is claimed by compare-and-swap, and of two equal lines the one with the lower number
// takes the slot whichever thread came first, so every line is reachable from its home slot and
// findLine answers as with one thread; only the order of unequal lines inside a probe run may
// differ.
bool LineIndex::fill(const IndexedLines& lines, unsigned threads, uint32_t distinct) {
    const uint32_t count = lines.count();
    std::atomic<uint32_t> claimed{0};
    std::atomic<bool> over{false};
    const unsigned parts = count < 65536 ? 1 : std::clamp(threads, 1u, 16u);
    if (parts == 1) {
        insertLines<false>(lines, 0, count, distinct, claimed, over);
        return !over.load();
    }
    // The lines go out in runs, each to the next thread free, so that all finish together.
    constexpr uint32_t kRun = 16384;
    std::atomic<uint32_t> next{0};
    auto work = [&] {
        while (!over.load(std::memory_order_relaxed)) {
            const uint32_t first = next.fetch_add(kRun, std::memory_order_relaxed);
            if (first >= count)
                return;
            insertLines<true>(lines, first, std::min(count, first + kRun), distinct, claimed, over);
        }
    };
    std::vector<std::thread> helpers;
    helpers.reserve(parts - 1);
    try {
        for (unsigned p = 1; p < parts; ++p)
            helpers.emplace_back(work);
    } catch (const std::system_error&) {
        // No more threads to be had: the threads there are take all the runs.
    }
    work();
    for (std::thread& t : helpers)
        t.join();
    return !over.load();
}

// Lines first..last-1, in order. Claimed slots are added to claimed after every batch; once
// they pass distinct (or the table is full), over is set and every thread stops.
template <bool kShared>
void LineIndex::insertLines(const IndexedLines& lines, uint32_t first, uint32_t last,
                            uint32_t distinct, std::atomic<uint32_t>& claimed,
                            std::atomic<bool>& over) {
    // Lines go in by batches: the home slots of a batch are computed and fetched into the cache
    // first, so the table's cache misses overlap instead of coming one after the other.
    constexpr uint32_t kBatch = 32;
    uint32_t home[kBatch];
    uint32_t tag[kBatch];
    for (uint32_t from = first; from < last; from += kBatch) {
        const uint32_t to = std::min(last, from + kBatch);
        for (uint32_t line = from; line < to; ++line) {
            const uint32_t begin = lines.starts[line];
            const uint64_t hash =
                foldedhash::foldedHash(lines.text.data() + begin, lines.starts[line + 1] - begin);
            home[line - from] = slotOf(hash);
            tag[line - from] = tagOf(hash);
            __builtin_prefetch(&m_slots[home[line - from]], 1);
        }
        uint32_t mine = 0;
        for (uint32_t line = from; line < to; ++line) {
            const int result =
                insertLine<kShared>(lines, line, home[line - from], tag[line - from]);
            if (result < 0) {
                over.store(true, std::memory_order_relaxed);
                return;
            }
            mine += static_cast<uint32_t>(result);
        }
        if (claimed.fetch_add(mine, std::memory_order_relaxed) + mine > distinct)
            over.store(true, std::memory_order_relaxed);
        if (over.load(std::memory_order_relaxed))
            return;
    }
}

// Puts line in, probing from home: 1 when it took a free slot, 0 when an equal line was there
// (only the first of equal lines is kept, so a lookup finds the first one), -1 when the table
// has no free slot left.
template <bool kShared>
int LineIndex::insertLine(const IndexedLines& lines, uint32_t line, uint32_t home, uint32_t tag) {
    const uint32_t size = static_cast<uint32_t>(m_slots.size());
    const uint32_t begin = lines.starts[line];
    const char* const p = lines.text.data() + begin;
    const size_t n = lines.starts[line + 1] - begin;
    const uint32_t mine = tag | (line + 1);
    uint32_t slot = home;
    for (uint32_t probes = 0; probes < size; ++probes) {
        if constexpr (kShared) {
            std::atomic_ref<uint32_t> cell(m_slots[slot]);
            uint32_t entry = cell.load(std::memory_order_relaxed);
            if (entry == 0) {
                if (cell.compare_exchange_strong(entry, mine, std::memory_order_relaxed))
                    return 1;
                // Another thread took the slot meanwhile: entry is what it put there.
            }
            if ((entry & ~m_lineMask) == tag && sameLine(lines, (entry & m_lineMask) - 1, p, n)) {
                // Only an equal line ever replaces a taken slot, so a failed swap leaves an
                // equal line in entry, to be compared again.
                while ((entry & m_lineMask) > line + 1 &&
                       !cell.compare_exchange_weak(entry, mine, std::memory_order_relaxed)) {
                }
                return 0;
            }
        } else {
            const uint32_t entry = m_slots[slot];
            if (entry == 0) {
                m_slots[slot] = mine;
                return 1;
            }
            if ((entry & ~m_lineMask) == tag && sameLine(lines, (entry & m_lineMask) - 1, p, n))
                return 0;
        }
        slot = slot + 1 == size ? 0 : slot + 1;
    }
    return -1;
}

// The bits of an entry above the line number, taken from the hash's low half (the slot comes
// from its high half).
uint32_t LineIndex::tagOf(uint64_t hash) const {
    return static_cast<uint32_t>(hash) & ~m_lineMask;
}

// The hash mixed, then scaled to 0..size-1 by the high half of a 64x64-bit product.
uint32_t LineIndex::slotOf(uint64_t hash) const {
    return static_cast<uint32_t>(
        (static_cast<unsigned __int128>(foldedhash::mixed(hash)) * m_slots.size()) >> 64);
}

// Whether line equals the n bytes at p under case folding; most equal lines of a dictionary
// ("~~~", the part-of-speech lines) are equal byte for byte, which is checked first.
bool LineIndex::sameLine(const IndexedLines& lines, uint32_t line, const char* p, size_t n) {
    const uint32_t begin = lines.starts[line];
    if (lines.starts[line + 1] - begin != n)
        return false;
    const char* const text = lines.text.data() + begin;
    return bytescan::sameBytes(text, p, n) || foldedhash::foldedSame(text, p, n);
}

int LineIndex::find(const IndexedLines& lines, std::string_view s) const {
    const uint32_t size = static_cast<uint32_t>(m_slots.size());
    if (size == 0)
        return -1; // a moved-from store
    const uint64_t hash = foldedhash::foldedHash(s.data(), s.size());
    const uint32_t tag = tagOf(hash);
    for (uint32_t slot = slotOf(hash);; slot = slot + 1 == size ? 0 : slot + 1) {
        const uint32_t entry = m_slots[slot];
        if (entry == 0)
            return -1;
        if ((entry & ~m_lineMask) == tag &&
            sameLine(lines, (entry & m_lineMask) - 1, s.data(), s.size()))
            return static_cast<int>((entry & m_lineMask) - 1);
    }
}
