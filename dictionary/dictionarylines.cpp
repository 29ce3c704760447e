// DictionaryLines: loading (line splitting, word wrap, index) and lookup of the dictionary lines.
#include "dictionary/dictionarylines.h"

#include "dictionary/glyphwidths.h"
#include "platform/charcase.h"
#include "platform/exception.h"
#include "platform/largebuffer.h"

#include <algorithm>
#include <array>
#include <bit>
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

// The folded bytes taken eight at a time as little-endian words, each mixed in with one
// multiply; the slot is taken from the high bits after a final multiply (slotOf).
uint64_t foldedHash(const char* p, size_t n, const std::array<uint8_t, 256>& fold) {
    constexpr uint64_t ones = 0x0101010101010101ull;
    constexpr uint64_t highs = 0x8080808080808080ull;
    constexpr uint64_t mul = 0x9e3779b97f4a7c15ull;
    uint64_t h = 0xcbf29ce484222325ull ^ n;
    for (; n >= 8; n -= 8, p += 8) {
        uint64_t w = 0;
        std::memcpy(&w, p, 8);
        if (std::endian::native == std::endian::little && (w & highs) == 0) {
            // Plain ASCII: set bit 5 of the bytes from 'A' to 'Z', as the table does.
            const uint64_t fromA = w + ones * (0x80 - 'A');
            const uint64_t pastZ = w + ones * (0x80 - 'Z' - 1);
            w |= (fromA & ~pastZ & highs) >> 2;
        } else {
            w = 0;
            for (int i = 7; i >= 0; --i)
                w = (w << 8) | fold[static_cast<uint8_t>(p[i])];
        }
        h = (h + w) * mul;
        h ^= h >> 32;
    }
    uint64_t w = 0;
    for (size_t i = n; i > 0; --i)
        w = (w << 8) | fold[static_cast<uint8_t>(p[i - 1])];
    h = (h + w) * mul;
    return h ^ (h >> 32);
}

// The first CR or LF in [p, end), or end. Eight bytes at a time: a byte that equals CR or LF
// xors to zero, and the lowest byte flagged by the zero-byte test is always a true zero (its
// false alarms only ever sit above a true one).
const char* findLineEnd(const char* p, const char* end) {
    if constexpr (std::endian::native == std::endian::little) {
        constexpr uint64_t ones = 0x0101010101010101ull;
        constexpr uint64_t highs = 0x8080808080808080ull;
        for (; end - p >= 8; p += 8) {
            uint64_t w;
            std::memcpy(&w, p, 8);
            const uint64_t cr = w ^ (ones * '\r');
            const uint64_t lf = w ^ (ones * '\n');
            const uint64_t hit = (((cr - ones) & ~cr) | ((lf - ones) & ~lf)) & highs;
            if (hit != 0)
                return p + (std::countr_zero(hit) >> 3);
        }
    }
    while (p < end && *p != '\r' && *p != '\n')
        ++p;
    return p;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// ---------------------------------------------------------------------------------------------
// Word wrap
// ---------------------------------------------------------------------------------------------

// Appends to starts the start offsets (base + position) of the displayed lines of one text line
// s, as documented at DictionaryLines::LoadText. An empty text line is one empty line.
void wrapLine(const char* s, size_t n, uint32_t base, std::vector<uint32_t>& starts) {
    using glyphwidths::kAdvance;
    // Most lines are too short to need measuring (unless a tab jumps to a far tab stop).
    if (n * glyphwidths::kMaxAdvance <= size_t(glyphwidths::kWrapWidth) &&
        std::memchr(s, '\t', n) == nullptr) {
        starts.push_back(base);
        return;
    }
    // Nor do most of the others: a line without tabs whose advances add up to no more than the
    // width stays whole, and summing them is far cheaper than the walk below.
    {
        int x = 0;
        bool tab = false;
        for (size_t i = 0; i < n; ++i) {
            x += kAdvance[static_cast<uint8_t>(s[i])];
            tab |= s[i] == '\t';
        }
        if (!tab && x <= glyphwidths::kWrapWidth) {
            starts.push_back(base);
            return;
        }
    }
    size_t pos = 0;
    while (pos < n) {
        starts.push_back(base + static_cast<uint32_t>(pos));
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

} // namespace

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

void DictionaryLines::LoadText(std::string&& text, TextArrival& arrival, unsigned indexThreads) {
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
    std::vector<uint32_t>& starts = fresh.m_start;
    starts.reserve(text.size() / 24 + 16); // about the line density of a dictionary

    // Remove the line ends in place, moving each line's content down to where the previous
    // one ended; the write position never passes the read position, and the read position
    // never passes what has arrived.
    char* const buf = text.data();
    const size_t size = text.size();
    size_t ready = 0; // bytes arrived
    size_t read = 0;
    size_t write = 0;
    while (true) {
        const size_t begin = read;
        while (true) {
            read = static_cast<size_t>(findLineEnd(buf + read, buf + ready) - buf);
            if (read < ready || ready == size)
                break;
            ready = arrival.WaitFor(ready + 1);
        }
        const size_t len = read - begin;
        const bool atEnd = read == size;
        if (atEnd && len == 0)
            break; // an empty last line (or an empty text) is not a line
        if (write != begin)
            std::memmove(buf + write, buf + begin, len);
        wrapLine(buf + write, len, static_cast<uint32_t>(write), starts);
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
    starts.push_back(static_cast<uint32_t>(write));
    starts.shrink_to_fit();
    fresh.m_text = std::move(text);
    fresh.buildIndex(indexThreads);

    fresh.m_capacity = m_capacity;
    *this = std::move(fresh);
}

void DictionaryLines::buildIndex(unsigned threads) {
    const uint32_t count = static_cast<uint32_t>(LineCount());
    // 4/3 slots per line keeps linear probing short even when every line differs; the table's
    // size is not rounded to a power of two, so that it never takes more than that.
    m_slots.assign(size_t(count) + count / 3 + 1, 0);
    const uint32_t size = static_cast<uint32_t>(m_slots.size());
    // An entry holds line + 1 in its low bits and bits of the line's hash above them, so a
    // probe passes over other lines without reading their text.
    m_lineMask = (uint32_t(2) << (std::bit_width(count) - (count != 0))) - 1;

    // With several threads the table is cut into as many stretches of slots; each thread puts
    // in the lines whose home slot lies in its stretch, in line order, and sets aside those
    // whose probe would run past the stretch's end. Equal lines share their home slot, so the
    // first of them is met first by the same thread, and if it is set aside every later one is
    // too (a stretch only fills up). The lines set aside then go in, in line order, on the
    // whole table. Every line ends up reachable from its home slot, and FindLine answers as
    // with one thread; only the order of unequal lines inside a probe run may differ.
    const unsigned parts = count < 65536 ? 1 : std::clamp(threads, 1u, 16u);
    if (parts == 1) {
        insertLines(0, size, nullptr);
        return;
    }
    std::vector<std::vector<uint32_t>> setAside(parts);
    auto bound = [&](unsigned p) { return static_cast<uint32_t>(uint64_t(size) * p / parts); };
    std::vector<std::thread> helpers;
    helpers.reserve(parts - 1);
    unsigned started = 1;
    try {
        for (; started < parts; ++started)
            helpers.emplace_back([this, &setAside, bound, p = started] {
                insertLines(bound(p), bound(p + 1), &setAside[p]);
            });
    } catch (const std::system_error&) {
        // No more threads to be had: this thread does the remaining stretches itself.
    }
    insertLines(bound(0), bound(1), &setAside[0]);
    for (unsigned p = started; p < parts; ++p)
        insertLines(bound(p), bound(p + 1), &setAside[p]);
    for (std::thread& t : helpers)
        t.join();
    std::vector<uint32_t> rest;
    for (const std::vector<uint32_t>& lines : setAside)
        rest.insert(rest.end(), lines.begin(), lines.end());
    std::sort(rest.begin(), rest.end());
    const auto& fold = foldTable();
    for (uint32_t line : rest) {
        const uint64_t hash =
            foldedHash(m_text.data() + m_start[line], m_start[line + 1] - m_start[line], fold);
        insertLine(line, slotOf(hash), tagOf(hash), 0, size, nullptr);
    }
}

// Puts line in, probing from home: into the first free slot, or nowhere when an equal line is
// met. With setAside, a probe that reaches end stops there and the line goes to setAside;
// without, the probe wraps around the whole table.
void DictionaryLines::insertLine(uint32_t line, uint32_t home, uint32_t tag, uint32_t begin,
                                 uint32_t end, std::vector<uint32_t>* setAside) {
    const std::string_view text(m_text.data() + m_start[line], m_start[line + 1] - m_start[line]);
    for (uint32_t slot = home;; ++slot) {
        if (slot == end) {
            if (setAside) {
                setAside->push_back(line);
                return;
            }
            slot = begin;
        }
        const uint32_t entry = m_slots[slot];
        if (entry == 0) {
            m_slots[slot] = tag | (line + 1);
            return;
        }
        if ((entry & ~m_lineMask) == tag && foldedEqual((entry & m_lineMask) - 1, text))
            return; // only the first of equal lines goes in, so a lookup finds the first one
    }
}

// Every line whose home slot lies in [begin, end), in line order (see insertLine).
void DictionaryLines::insertLines(uint32_t begin, uint32_t end, std::vector<uint32_t>* setAside) {
    const auto& fold = foldTable();
    const uint32_t count = static_cast<uint32_t>(LineCount());
    // Lines go in by batches: the home slots of a batch are computed and fetched into the cache
    // first, so the table's cache misses overlap instead of coming one after the other.
    constexpr uint32_t kBatch = 32;
    uint32_t home[kBatch];
    uint32_t tag[kBatch];
    for (uint32_t first = 0; first < count; first += kBatch) {
        const uint32_t last = std::min(count, first + kBatch);
        for (uint32_t line = first; line < last; ++line) {
            const uint64_t hash =
                foldedHash(m_text.data() + m_start[line], m_start[line + 1] - m_start[line], fold);
            home[line - first] = slotOf(hash);
            tag[line - first] = tagOf(hash);
            __builtin_prefetch(&m_slots[home[line - first]], 1);
        }
        for (uint32_t line = first; line < last; ++line)
            if (home[line - first] >= begin && home[line - first] < end)
                insertLine(line, home[line - first], tag[line - first], begin, end, setAside);
    }
}

// The bits of an entry above the line number, taken from the hash's low half (the slot comes
// from its high half).
uint32_t DictionaryLines::tagOf(uint64_t hash) const {
    return static_cast<uint32_t>(hash) & ~m_lineMask;
}

// The hash mixed, then scaled to 0..size-1 by the high half of a 64x64-bit product.
uint32_t DictionaryLines::slotOf(uint64_t hash) const {
    const uint64_t mixed = (hash ^ (hash >> 32)) * 0x9e3779b97f4a7c15ull;
    return static_cast<uint32_t>((static_cast<unsigned __int128>(mixed) * m_slots.size()) >> 64);
}

bool DictionaryLines::foldedEqual(uint32_t line, std::string_view s) const {
    const size_t n = m_start[line + 1] - m_start[line];
    if (n != s.size())
        return false;
    const auto& fold = foldTable();
    const char* p = m_text.data() + m_start[line];
    for (size_t i = 0; i < n; ++i)
        if (fold[static_cast<uint8_t>(p[i])] != fold[static_cast<uint8_t>(s[i])])
            return false;
    return true;
}

std::string_view DictionaryLines::Line(int i) const {
    if (i < 0 || i >= LineCount())
        return {};
    return std::string_view(m_text.data() + m_start[i], m_start[i + 1] - m_start[i]);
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
        if ((entry & ~m_lineMask) == tag && foldedEqual((entry & m_lineMask) - 1, s))
            return static_cast<int>((entry & m_lineMask) - 1);
    }
}

size_t DictionaryLines::BytesHeld() const {
    return m_text.capacity() + m_start.capacity() * sizeof(uint32_t) +
           m_slots.capacity() * sizeof(uint32_t);
}
