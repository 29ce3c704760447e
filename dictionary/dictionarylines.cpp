// DictionaryLines: the load, which splits the text into lines, removes their line ends in place,
// wraps them (wordwrap.h), records their starts (linestarts.h) and estimates the distinct lines
// (distinctestimate.h) in one pass, then builds the search index (lineindex.h); and line access.
#include "dictionary/dictionarylines.h"

#include "dictionary/bytescan.h"
#include "dictionary/distinctestimate.h"
#include "dictionary/foldedhash.h"
#include "dictionary/wordwrap.h"
#include "platform/exception.h"

#include <utility>

DictionaryLines::DictionaryLines(size_t capacity) {
    loadText(std::string(
        kPlaceholderLine)); // before the capacity is set, so it loads whatever the capacity
    m_capacity = capacity < kCapacity ? capacity : kCapacity;
}

void DictionaryLines::loadText(std::string text) {
    WholeText whole(text.size());
    loadText(std::move(text), whole); // binds the parameter; it is moved from at the end
}

void DictionaryLines::loadText(std::string&& text, TextArrival& arrival, unsigned indexThreads,
                               size_t distinctHint) {
    // Whatever way this ends, the text has arrived whole before its buffer can go.
    struct WholeBeforeLeaving {
        TextArrival& arrival;
        size_t size;
        ~WholeBeforeLeaving() { arrival.waitFor(size); }
    } whole{arrival, text.size()};
    if (text.size() > m_capacity)
        throw Exception("Text exceeds memo capacity");

    // Build into a fresh object and swap at the end, so a failure leaves the old content.
    DictionaryLines fresh{NoInit{}};
    LineStarts& starts = fresh.m_starts;
    starts.reserve(text.size() / 24 + 16); // about the line density of a dictionary

    // Remove the line ends in place, moving each line's content down to where the previous
    // one ended, in the pass that finds its end; the write position never passes the read position,
    // and the read position never passes what has arrived. Each displayed line is hashed into the
    // count of distinct lines once the next one starts, while its bytes are still in the cache.
    char* const buf = text.data();
    const size_t size = text.size();
    DistinctCounter distinct;
    uint32_t lastStart = 0;
    auto emit = [&](uint32_t start) {
        if (starts.size() != 0)
            distinct.add(
                foldedhash::mixed(foldedhash::foldedHash(buf + lastStart, start - lastStart)));
        starts.push(start);
        lastStart = start;
    };
    size_t ready = 0; // bytes arrived
    size_t read = 0;
    size_t write = 0;
    while (true) {
        const size_t begin = read;
        while (true) {
            read = static_cast<size_t>(
                bytescan::moveToLineEnd(buf + read, buf + ready, buf + write + (read - begin)) -
                buf);
            if (read < ready || ready == size)
                break;
            ready = arrival.waitFor(ready + 1);
        }
        const size_t len = read - begin;
        const bool atEnd = read == size;
        if (atEnd && len == 0)
            break; // an empty last line (or an empty text) is not a line
        wordwrap::wrapLine(buf + write, len, static_cast<uint32_t>(write), emit);
        write += len;
        if (atEnd)
            break;
        if (buf[read] == '\r' && read + 1 < size) {
            if (read + 1 >= ready)
                ready = arrival.waitFor(read + 2);
            if (buf[read + 1] == '\n')
                ++read;
        }
        ++read;
    }
    text.resize(write); // shrinking keeps the allocation: no copy of the text
    // The line ends' room at the end goes back to the system (past the terminating zero).
    if (size > write + 1)
        releaseUnusedPages(buf + write + 1, size - write - 1);
    emit(static_cast<uint32_t>(write));
    starts.trimExcess();
    fresh.m_text = std::move(text);

    // The table is sized for the estimate with a margin of several standard errors; should the
    // lines still hold more distinct ones, the index is made again for as many as there are lines.
    const uint32_t count = static_cast<uint32_t>(fresh.lineCount());
    const double expected =
        distinctHint != 0 ? static_cast<double>(distinctHint) : distinct.estimate() * 1.06 + 64;
    const uint32_t bound = expected < count ? static_cast<uint32_t>(expected) : count;
    fresh.m_index.build({fresh.m_text, fresh.m_starts}, indexThreads, bound);

    fresh.m_capacity = m_capacity;
    *this = std::move(fresh);
}

std::string_view DictionaryLines::line(int i) const {
    if (i < 0 || i >= lineCount())
        return {};
    const uint32_t begin = m_starts[static_cast<uint32_t>(i)];
    return std::string_view(m_text.data() + begin, m_starts[static_cast<uint32_t>(i) + 1] - begin);
}

size_t DictionaryLines::bytesHeld() const {
    return m_text.capacity() + m_starts.bytesHeld() + m_index.bytesHeld();
}
