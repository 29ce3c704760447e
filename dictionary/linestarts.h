// The start offsets of the dictionary's lines in about two bytes a line, and after them the
// text's end. The lines go in blocks of 64, each block with a 32-bit base, and a start is its
// block's base plus a 16-bit offset. A block whose starts span more than 64 KiB (a line of
// thousands of hanging blanks, say) keeps its starts whole in a side array, found through its
// base.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class LineStarts {
public:
    void reserve(size_t count);
    // Appends the next start, which is not below the last one.
    void push(uint32_t start) {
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
        pushWide(start);
    }
    uint32_t operator[](uint32_t i) const {
        const uint32_t base = m_base[i / kBlock];
        if (base & kWide) [[unlikely]]
            return m_wide[size_t(base & ~kWide) * kBlock + i % kBlock];
        return base + m_offset[i];
    }
    size_t size() const { return m_offset.size(); }
    // Gives back room reserved far beyond what was used.
    void trimExcess();
    size_t bytesHeld() const;

private:
    // Push for a start that its block's 16-bit offsets cannot hold, or in a block already whole.
    void pushWide(uint32_t start);

    static constexpr uint32_t kBlock = 64;
    static constexpr uint32_t kWide = uint32_t(1) << 31; // base bit: the block is whole
    std::vector<uint32_t> m_base;   // per block: first start, or kWide | index in m_wide
    std::vector<uint16_t> m_offset; // per line: start minus the block's base
    std::vector<uint32_t> m_wide;   // the whole starts of wide blocks, 64 per block
};
