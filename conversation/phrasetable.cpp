// The phrase table and the response draw.
#include "conversation/phrasetable.h"

#include "platform/runtime.h"

std::array<PhraseGroup, PhraseGroupCount> PhraseTable;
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
    return PhraseTable[g][r];
}

void ResetPhraseTable() {
    for (PhraseGroup& group : PhraseTable)
        for (std::string& slot : group)
            std::string().swap(slot);
}

void ResetScoring() {
    MatchScores.fill(0.0);
    for (std::string& word : InputWords)
        word.clear();
}
