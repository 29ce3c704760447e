// The phrase table: what the system knows about conversation, a fixed list of 20001 phrase groups,
// each a trigger phrase and up to 25 canned responses. It is an ordinary object: start-up fills
// the one the main window owns, and the conversation engine reads it.
#pragma once

#include <array>
#include <cstddef>
#include <deque>
#include <string>

class Runtime;

inline constexpr int kPhraseGroupCount = 20001; // groups 0 to 20000
inline constexpr int kPhraseSlotCount = 26;     // slot 0 the trigger, slots 1 to 25 responses

inline constexpr int kOpenerGroup = 0; // first half of the fallback reply
inline constexpr int kCloserGroup = 1; // second half of the fallback reply
inline constexpr int kRemarkGroup = 2; // idle remarks

using PhraseGroup = std::array<std::string, kPhraseSlotCount>;

// The 20001 groups, every slot empty until written. Only the groups up to the highest one
// written take memory: a bundled phrase file fills about a thousand, and building all 520,026
// empty strings of the full table at every start would cost megabytes and milliseconds for
// nothing. Reading never allocates; writing a group makes room up to it.
class PhraseTable {
public:
    // Group g for reading: an empty group when nothing was written at or beyond it.
    const PhraseGroup& operator[](size_t g) const {
        return g < m_groups.size() ? m_groups[g] : kEmpty;
    }
    // Group g for writing (a read through it is a read too). References to groups stay valid
    // while later groups are added.
    PhraseGroup& operator[](size_t g) {
        if (g >= m_groups.size())
            m_groups.resize(g + 1);
        return m_groups[g];
    }
    // As operator[] const, with std::out_of_range for a number past the table.
    const PhraseGroup& at(size_t g) const;
    static constexpr size_t size() { return kPhraseGroupCount; }
    // Every group empty again, and the memory returned.
    void clear() { std::deque<PhraseGroup>().swap(m_groups); }

    // The responses of group g: slots from 1 up to the first empty one, at most 25.
    // std::out_of_range for a group past the table.
    int responseCount(int g) const;
    // A response of group g: a draw r from 0 to n (n = responseCount, n + 1 values) with 0 read
    // as 1, so the first response comes twice as often as each other one. With no responses,
    // slot 1: the empty string. Always makes exactly one draw.
    std::string pickResponse(int g, Runtime& runtime) const;

    // Equal when every group holds the same slots (an empty group equals one never written).
    friend bool operator==(const PhraseTable& a, const PhraseTable& b);

private:
    static const PhraseGroup kEmpty;
    std::deque<PhraseGroup> m_groups;
};
