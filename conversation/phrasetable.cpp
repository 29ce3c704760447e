// The phrase table and the response draw.
#include "conversation/phrasetable.h"

#include "platform/runtime.h"

#include <algorithm>
#include <stdexcept>

// One shared all-empty group, returned by the const operator[] for any group past the written
// ones, so that reading never grows the deque.
const PhraseGroup PhraseTable::kEmpty{};

const PhraseGroup& PhraseTable::at(size_t g) const {
    if (g >= size())
        throw std::out_of_range("phrase group " + std::to_string(g));
    return (*this)[g];
}

bool operator==(const PhraseTable& a, const PhraseTable& b) {
    // The loop runs to the longer deque, where the shorter side reads kEmpty; so trailing groups
    // that were written but left empty still compare equal.
    for (size_t g = 0; g < std::max(a.m_groups.size(), b.m_groups.size()); ++g)
        if (a[g] != b[g])
            return false;
    return true;
}

int PhraseTable::responseCount(int g) const {
    const PhraseGroup& group = at(static_cast<size_t>(g));
    int n = 0;
    // Counting stops at the first empty slot: with slots 1 and 2 filled, 3 empty and 4 filled, the
    // count is 2 and slot 4 is never drawn.
    while (n + 1 < kPhraseSlotCount && !group[n + 1].empty())
        ++n;
    return n;
}

std::string PhraseTable::pickResponse(int g, Runtime& runtime) const {
    const int n = responseCount(g);
    int r = runtime.random(n + 1);
    // With n = 3 the draw is 0 to 3; both 0 and 1 give slot 1.
    if (r == 0)
        r = 1;
    return (*this)[static_cast<size_t>(g)][r];
}
