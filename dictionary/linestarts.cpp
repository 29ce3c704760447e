// LineStarts: the rare wide blocks, and the reserve given back.
#include "dictionary/linestarts.h"

void LineStarts::reserve(size_t count) {
    m_offset.reserve(count);
    m_base.reserve(count / kBlock + 1);
}

void LineStarts::pushWide(uint32_t start) {
    const size_t i = m_offset.size();
    uint32_t& base = m_base.back();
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

void LineStarts::trimExcess() {
    // Reserved room never written costs no memory; only a reserve of more than twice what was
    // used is worth a copy to give back.
    if (m_offset.capacity() / 2 > m_offset.size())
        m_offset.shrink_to_fit();
    if (m_base.capacity() / 2 > m_base.size())
        m_base.shrink_to_fit();
}

size_t LineStarts::bytesHeld() const {
    return m_base.capacity() * sizeof(uint32_t) + m_offset.capacity() * sizeof(uint16_t) +
           m_wide.capacity() * sizeof(uint32_t);
}
