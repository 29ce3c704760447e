// The phrase table and the response draw.
#include "conversation/phrasetable.h"

#include "platform/runtime.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

const PhraseGroup PhraseTableStore::kEmpty{};

const PhraseGroup& PhraseTableStore::at(size_t g) const {
    if (g >= size())
        throw std::out_of_range("phrase group " + std::to_string(g));
    return (*this)[g];
}

bool operator==(const PhraseTableStore& a, const PhraseTableStore& b) {
    for (size_t g = 0; g < std::max(a.m_groups.size(), b.m_groups.size()); ++g)
        if (a[g] != b[g])
            return false;
    return true;
}

PhraseTableStore PhraseTable;
std::array<double, MatchScoreCount> MatchScores{};
std::array<std::string, InputWordCount> InputWords;

int ResponseCount(int g) {
    const PhraseGroup& group = PhraseTable.at(static_cast<size_t>(g));
    int n = 0;
    while (n + 1 < PhraseSlotCount && !group[n + 1].empty())
        ++n;
    return n;
}

std::string PickResponse(int g, Runtime& runtime) {
    const int n = ResponseCount(g);
    int r = runtime.Random(n + 1);
    if (r == 0)
        r = 1;
    return std::as_const(PhraseTable)[static_cast<size_t>(g)][r];
}

void ResetPhraseTable() {
    PhraseTable.clear();
}

void ResetScoring() {
    MatchScores.fill(0.0);
    for (std::string& word : InputWords)
        word.clear();
}
