// DictionaryLines: loading (line splitting, word wrap, index) and lookup of the dictionary lines.
#include "dictionary/dictionarylines.h"

#include "dictionary/glyphwidths.h"
#include "platform/charcase.h"
#include "platform/exception.h"
#include "platform/largebuffer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <system_error>
#include <thread>

namespace {

// ---------------------------------------------------------------------------------------------
// Case folding and hashing
// ---------------------------------------------------------------------------------------------

// FoldCp1252 as a table, so the per-byte work of hashing 40 MB is one load.
const std::array<uint8_t, 256>& foldTable() {
    static const std::array<uint8_t, 256> table = [] {
        std::array<uint8_t, 256> t{};
        for (int b = 0; b < 256; ++b)
            t[b] = static_cast<uint8_t>(FoldCp1252(static_cast<unsigned char>(b)));
        return t;
    }();
    return table;
}

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighs = 0x8080808080808080ull;

// The high bit of every byte of w that equals c. A flag above the lowest one can be a false
// alarm, but the lowest flag always marks a true match.
uint64_t bytesEqual(uint64_t w, char c) {
    const uint64_t x = w ^ (kOnes * static_cast<uint8_t>(c));
    return (x - kOnes) & ~x & kHighs;
}

// The bytes of w that end a line (CR or LF), flagged as bytesEqual flags them.
uint64_t lineEnds(uint64_t w) {
    return bytesEqual(w, '\r') | bytesEqual(w, '\n');
}

// Eight bytes as a little-endian word, folded: plain ASCII by setting bit 5 of the bytes from
// 'A' to 'Z', as the table does, anything else byte by byte through the table.
uint64_t foldedWord(uint64_t w, const std::array<uint8_t, 256>& fold) {
    if ((w & kHighs) == 0) {
        const uint64_t fromA = w + kOnes * (0x80 - 'A');
        const uint64_t pastZ = w + kOnes * (0x80 - 'Z' - 1);
        return w | (fromA & ~pastZ & kHighs) >> 2;
    }
    uint64_t out = 0;
    for (int i = 7; i >= 0; --i)
        out = (out << 8) | fold[static_cast<uint8_t>(w >> (8 * i))];
    return out;
}

// The folded bytes taken eight at a time as little-endian words, each mixed in with one
// multiply; the slot is taken from the high bits after a final multiply (slotOf). The last
// 1-7 bytes of a string of eight or more come from one load of its last eight, shifted.
uint64_t foldedHash(const char* p, size_t n, const std::array<uint8_t, 256>& fold) {
    constexpr uint64_t mul = 0x9e3779b97f4a7c15ull;
    uint64_t h = 0xcbf29ce484222325ull ^ n;
    const bool whole = n >= 8;
    if constexpr (std::endian::native == std::endian::little) {
        for (; n >= 8; n -= 8, p += 8) {
            uint64_t w;
            std::memcpy(&w, p, 8);
            h = (h + foldedWord(w, fold)) * mul;
            h ^= h >> 32;
        }
    }
    uint64_t w = 0;
    if (std::endian::native == std::endian::little && whole && n > 0) {
        std::memcpy(&w, p + n - 8, 8);
        w = foldedWord(w >> (8 * (8 - n)), fold);
    } else {
        for (; n >= 8; n -= 8, p += 8) { // big-endian machines: whole words byte by byte
            uint64_t v = 0;
            for (int i = 7; i >= 0; --i)
                v = (v << 8) | fold[static_cast<uint8_t>(p[i])];
            h = (h + v) * mul;
            h ^= h >> 32;
        }
        for (size_t i = n; i > 0; --i)
            w = (w << 8) | fold[static_cast<uint8_t>(p[i - 1])];
    }
    h = (h + w) * mul;
    return h ^ (h >> 32);
}

// Whether the n bytes at a and b are the same under case folding.
bool foldedSame(const char* a, const char* b, size_t n) {
    const auto& fold = foldTable();
    for (size_t i = 0; i < n; ++i)
        if (fold[static_cast<uint8_t>(a[i])] != fold[static_cast<uint8_t>(b[i])])
            return false;
    return true;
}

// Whether the n bytes at a and b are the same; lines are short, and a call to memcmp costs
// more than the comparing.
bool sameBytes(const char* a, const char* b, size_t n) {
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

// Whether the n bytes at s hold a tab; eight at a time.
bool hasTab(const char* s, size_t n) {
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

// The first CR or LF in [p, end), or end; eight bytes at a time.
const char* findLineEnd(const char* p, const char* end) {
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
const char* moveToLineEnd(const char* p, const char* end, char* dst) {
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

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// ---------------------------------------------------------------------------------------------
// Word wrap
// ---------------------------------------------------------------------------------------------

// Hands emit the start offsets (base + position) of the displayed lines of one text line s, as
// documented at DictionaryLines::LoadText. An empty text line is one empty line.
template <typename Emit> void wrapLine(const char* s, size_t n, uint32_t base, Emit&& emit) {
    using glyphwidths::kAdvance;
    // Most lines are too short to need measuring (unless a tab jumps to a far tab stop).
    const bool tab = hasTab(s, n);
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

// ---------------------------------------------------------------------------------------------
// Distinct lines
// ---------------------------------------------------------------------------------------------

// The hash's bits spread over the whole word, for the table's slot and the count's register.
uint64_t mixed(uint64_t hash) {
    return (hash ^ (hash >> 32)) * 0x9e3779b97f4a7c15ull;
}

// An estimate of how many distinct values there are among many hashes, held in 4 KiB: each
// mixed hash picks a register by its top bits, and the register keeps the longest run of
// leading zeros seen in the bits below (plus one). The registers' harmonic mean gives the count,
// within about 1.6% (one standard error); few values leave registers at zero, and their share
// gives the count instead (linear counting).
class DistinctCounter {
public:
    void Add(uint64_t mix) {
        const uint32_t reg = static_cast<uint32_t>(mix >> (64 - kBits));
        const uint64_t below = (mix << kBits) | (uint64_t(1) << (kBits - 1));
        const uint8_t rank = static_cast<uint8_t>(std::countl_zero(below) + 1);
        m_rank[reg] = std::max(m_rank[reg], rank);
    }

    double Estimate() const {
        double sum = 0;
        int zeros = 0;
        for (uint8_t r : m_rank) {
            sum += std::ldexp(1.0, -r);
            zeros += r == 0;
        }
        constexpr double m = kRegisters;
        const double raw = 0.7213 / (1 + 1.079 / m) * m * m / sum;
        if (raw <= 2.5 * m && zeros > 0)
            return m * std::log(m / zeros);
        return raw;
    }

private:
    static constexpr int kBits = 12;
    static constexpr int kRegisters = 1 << kBits;
    std::array<uint8_t, kRegisters> m_rank{};
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Line starts
// ---------------------------------------------------------------------------------------------

void DictionaryLines::LineStarts::Reserve(size_t count) {
    m_offset.reserve(count);
    m_base.reserve(count / kBlock + 1);
}

void DictionaryLines::LineStarts::Push(uint32_t start) {
    const size_t i = m_offset.size();
    if (i % kBlock == 0) {
        m_base.push_back(start);
        m_offset.push_back(0);
        return;
    }
    uint32_t& base = m_base.back();
    if (!(base & kWide) && start - base <= 0xFFFF) {
        m_offset.push_back(static_cast<uint16_t>(start - base));
        return;
    }
    if (!(base & kWide)) {
        // The block outgrows its offsets: its starts so far move to the side array, whole.
        const size_t first = i - i % kBlock;
        const uint32_t index = static_cast<uint32_t>(m_wide.size() / kBlock);
        for (size_t k = first; k < i; ++k)
            m_wide.push_back(base + m_offset[k]);
        base = kWide | index;
    }
    m_wide.push_back(start);
    m_offset.push_back(0);
}

void DictionaryLines::LineStarts::TrimExcess() {
    // Reserved room never written costs no memory; only a reserve of more than twice what was
    // used is worth a copy to give back.
    if (m_offset.capacity() / 2 > m_offset.size())
        m_offset.shrink_to_fit();
    if (m_base.capacity() / 2 > m_base.size())
        m_base.shrink_to_fit();
}

size_t DictionaryLines::LineStarts::BytesHeld() const {
    return m_base.capacity() * sizeof(uint32_t) + m_offset.capacity() * sizeof(uint16_t) +
           m_wide.capacity() * sizeof(uint32_t);
}

// ---------------------------------------------------------------------------------------------
// DictionaryLines
// ---------------------------------------------------------------------------------------------

DictionaryLines::DictionaryLines(size_t capacity) {
    LoadText("Memo3"); // the design-time text, whatever the capacity
    m_capacity = capacity < kCapacity ? capacity : kCapacity;
}

void DictionaryLines::LoadText(std::string text) {
    WholeText whole(text.size());
    LoadText(std::move(text), whole); // binds the parameter; it is moved from at the end
}

void DictionaryLines::LoadText(std::string&& text, TextArrival& arrival, unsigned indexThreads,
                               size_t distinctHint) {
    // Whatever way this ends, the text has arrived whole before its buffer can go.
    struct WholeBeforeLeaving {
        TextArrival& arrival;
        size_t size;
        ~WholeBeforeLeaving() { arrival.WaitFor(size); }
    } whole{arrival, text.size()};
    if (text.size() > m_capacity)
        throw Exception("Text exceeds memo capacity");

    // Build into a fresh object and swap at the end, so a failure leaves the old content.
    DictionaryLines fresh{NoInit{}};
    LineStarts& starts = fresh.m_starts;
    starts.Reserve(text.size() / 24 + 16); // about the line density of a dictionary

    // Remove the line ends in place, moving each line's content down to where the previous
    // one ended, in the pass that finds its end; the write position never passes the read position,
    // and the read position never passes what has arrived. Each displayed line is hashed into the
    // count of distinct lines once the next one starts, while its bytes are still in the cache.
    char* const buf = text.data();
    const size_t size = text.size();
    const auto& fold = foldTable();
    DistinctCounter distinct;
    uint32_t lastStart = 0;
    auto emit = [&](uint32_t start) {
        if (starts.Size() != 0)
            distinct.Add(mixed(foldedHash(buf + lastStart, start - lastStart, fold)));
        starts.Push(start);
        lastStart = start;
    };
    size_t ready = 0; // bytes arrived
    size_t read = 0;
    size_t write = 0;
    while (true) {
        const size_t begin = read;
        while (true) {
            read = static_cast<size_t>(
                moveToLineEnd(buf + read, buf + ready, buf + write + (read - begin)) - buf);
            if (read < ready || ready == size)
                break;
            ready = arrival.WaitFor(ready + 1);
        }
        const size_t len = read - begin;
        const bool atEnd = read == size;
        if (atEnd && len == 0)
            break; // an empty last line (or an empty text) is not a line
        wrapLine(buf + write, len, static_cast<uint32_t>(write), emit);
        write += len;
        if (atEnd)
            break;
        if (buf[read] == '\r' && read + 1 < size) {
            if (read + 1 >= ready)
                ready = arrival.WaitFor(read + 2);
            if (buf[read + 1] == '\n')
                ++read;
        }
        ++read;
    }
    text.resize(write); // shrinking keeps the allocation: no copy of the text
    // The line ends' room at the end goes back to the system (past the terminating zero).
    if (size > write + 1)
        ReleaseUnusedPages(buf + write + 1, size - write - 1);
    emit(static_cast<uint32_t>(write));
    starts.TrimExcess();
    fresh.m_text = std::move(text);

    // The table is sized for the estimate with a margin of several standard errors; should the
    // lines still hold more distinct ones, the index is made again for as many as there are lines.
    const uint32_t count = static_cast<uint32_t>(fresh.LineCount());
    const double expected =
        distinctHint != 0 ? static_cast<double>(distinctHint) : distinct.Estimate() * 1.06 + 64;
    const uint32_t bound = expected < count ? static_cast<uint32_t>(expected) : count;
    fresh.buildIndex(indexThreads, bound);

    fresh.m_capacity = m_capacity;
    *this = std::move(fresh);
}

// The index for at most distinct distinct lines, or, when there are more, for every line.
void DictionaryLines::buildIndex(unsigned threads, uint32_t distinct) {
    const uint32_t count = static_cast<uint32_t>(LineCount());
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
        if (fillIndex(threads, distinct) || distinct == count)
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
// FindLine answers as with one thread; only the order of unequal lines inside a probe run may
// differ.
bool DictionaryLines::fillIndex(unsigned threads, uint32_t distinct) {
    const uint32_t count = static_cast<uint32_t>(LineCount());
    std::atomic<uint32_t> claimed{0};
    std::atomic<bool> over{false};
    const unsigned parts = count < 65536 ? 1 : std::clamp(threads, 1u, 16u);
    if (parts == 1) {
        insertLines<false>(0, count, distinct, claimed, over);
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
            insertLines<true>(first, std::min(count, first + kRun), distinct, claimed, over);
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
void DictionaryLines::insertLines(uint32_t first, uint32_t last, uint32_t distinct,
                                  std::atomic<uint32_t>& claimed, std::atomic<bool>& over) {
    const auto& fold = foldTable();
    // Lines go in by batches: the home slots of a batch are computed and fetched into the cache
    // first, so the table's cache misses overlap instead of coming one after the other.
    constexpr uint32_t kBatch = 32;
    uint32_t home[kBatch];
    uint32_t tag[kBatch];
    for (uint32_t from = first; from < last; from += kBatch) {
        const uint32_t to = std::min(last, from + kBatch);
        for (uint32_t line = from; line < to; ++line) {
            const uint32_t begin = m_starts[line];
            const uint64_t hash =
                foldedHash(m_text.data() + begin, m_starts[line + 1] - begin, fold);
            home[line - from] = slotOf(hash);
            tag[line - from] = tagOf(hash);
            __builtin_prefetch(&m_slots[home[line - from]], 1);
        }
        uint32_t mine = 0;
        for (uint32_t line = from; line < to; ++line) {
            const int result = insertLine<kShared>(line, home[line - from], tag[line - from]);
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
int DictionaryLines::insertLine(uint32_t line, uint32_t home, uint32_t tag) {
    const uint32_t size = static_cast<uint32_t>(m_slots.size());
    const uint32_t begin = m_starts[line];
    const char* const p = m_text.data() + begin;
    const size_t n = m_starts[line + 1] - begin;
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
            if ((entry & ~m_lineMask) == tag && sameLine((entry & m_lineMask) - 1, p, n)) {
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
            if ((entry & ~m_lineMask) == tag && sameLine((entry & m_lineMask) - 1, p, n))
                return 0;
        }
        slot = slot + 1 == size ? 0 : slot + 1;
    }
    return -1;
}

// The bits of an entry above the line number, taken from the hash's low half (the slot comes
// from its high half).
uint32_t DictionaryLines::tagOf(uint64_t hash) const {
    return static_cast<uint32_t>(hash) & ~m_lineMask;
}

// The hash mixed, then scaled to 0..size-1 by the high half of a 64x64-bit product.
uint32_t DictionaryLines::slotOf(uint64_t hash) const {
    return static_cast<uint32_t>((static_cast<unsigned __int128>(mixed(hash)) * m_slots.size()) >>
                                 64);
}

// Whether line equals the n bytes at p under case folding; most equal lines of a dictionary
// ("~~~", the part-of-speech lines) are equal byte for byte, which is checked first.
bool DictionaryLines::sameLine(uint32_t line, const char* p, size_t n) const {
    const uint32_t begin = m_starts[line];
    if (m_starts[line + 1] - begin != n)
        return false;
    const char* const text = m_text.data() + begin;
    return sameBytes(text, p, n) || foldedSame(text, p, n);
}

std::string_view DictionaryLines::Line(int i) const {
    if (i < 0 || i >= LineCount())
        return {};
    const uint32_t begin = m_starts[static_cast<uint32_t>(i)];
    return std::string_view(m_text.data() + begin, m_starts[static_cast<uint32_t>(i) + 1] - begin);
}

int DictionaryLines::FindLine(std::string_view s) const {
    const uint32_t size = static_cast<uint32_t>(m_slots.size());
    if (size == 0)
        return -1; // a moved-from store
    const uint64_t hash = foldedHash(s.data(), s.size(), foldTable());
    const uint32_t tag = tagOf(hash);
    for (uint32_t slot = slotOf(hash);; slot = slot + 1 == size ? 0 : slot + 1) {
        const uint32_t entry = m_slots[slot];
        if (entry == 0)
            return -1;
        if ((entry & ~m_lineMask) == tag && sameLine((entry & m_lineMask) - 1, s.data(), s.size()))
            return static_cast<int>((entry & m_lineMask) - 1);
    }
}

size_t DictionaryLines::BytesHeld() const {
    return m_text.capacity() + m_starts.BytesHeld() + m_slots.size() * sizeof(uint32_t);
}
