// Reply scoring.
//
// The matching rule is "does ' ' + word + ' ' occur in ' ' + lower(trigger) + ' '". A stored word
// never holds a space, so that is the same as "word equals one of the pieces of the trigger split
// at every single space" (empty pieces included). scoreInput uses this form: it walks each trigger
// once and looks its pieces up in a small hash table of the distinct input words, instead of
// searching every trigger once per input word. The tests hold the literal search as a reference.
#include "conversation/scoring.h"

#include "conversation/phrasetable.h"
#include "platform/charcase.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>

std::string normaliseInput(std::string text) {
    text = lowerAz(std::move(text));
    std::erase(text, '?');
    std::erase(text, '!');
    std::erase(text, ',');
    return text;
}

GroupChoice scoreReply(const PhraseTable& table, const std::string& normalised) {
    return chooseGroup(scoreInput(table, splitWords(normalised)));
}

InputWords splitWords(const std::string& normalised) {
    InputWords input;
    int i = 0;
    for (const char c : normalised) {
        if (c == ' ')
            ++i;
        else if (i < kInputWordCount)
            input.words[i].push_back(c);
    }
    input.count = i + 1;
    return input;
}

namespace {

// The distinct input words with how often each occurs; 128 slots for at most 51 words.
class WordCounts {
public:
    void add(std::string_view word) {
        Slot& slot = find(word, hashOf(word, false), false);
        if (slot.count == 0)
            slot.word = word;
        ++slot.count;
    }
    // The count of a trigger piece (A-Z lowered while comparing), once per group: a piece that
    // repeats inside one trigger does not count its input words twice.
    int takeForGroup(std::string_view piece, int group) {
        Slot& slot = find(piece, hashOf(piece, true), true);
        if (slot.count == 0 || slot.group == group)
            return 0;
        slot.group = group;
        return slot.count;
    }

private:
    struct Slot {
        std::string_view word;
        int count = 0;
        int group = -1;
    };
    static constexpr size_t kSize = 128;

    static uint32_t hashOf(std::string_view s, bool lower) {
        uint32_t h = 2166136261u;
        for (char c : s) {
            h ^= static_cast<unsigned char>(lower ? lowerAz(c) : c);
            h *= 16777619u;
        }
        return h;
    }
    static bool same(std::string_view stored, std::string_view s, bool lower) {
        if (stored.size() != s.size())
            return false;
        for (size_t i = 0; i < s.size(); ++i)
            if (stored[i] != (lower ? lowerAz(s[i]) : s[i]))
                return false;
        return true;
    }
    Slot& find(std::string_view s, uint32_t h, bool lower) {
        size_t i = h & (kSize - 1);
        while (m_slots[i].count != 0 && !same(m_slots[i].word, s, lower))
            i = (i + 1) & (kSize - 1);
        return m_slots[i];
    }

    Slot m_slots[kSize];
};

} // namespace

MatchScores scoreInput(const PhraseTable& table, const InputWords& input) {
    MatchScores scores{};
    WordCounts counts;
    const int kept = std::min(input.count, kInputWordCount);
    for (int i = 0; i < kept; ++i)
        counts.add(input.words[i]);

    for (int g = 0; g < kMatchScoreCount; ++g) {
        const std::string& trigger = table[g][0];
        if (g > 0 && trigger.empty())
            break;
        int matches = 0;
        int pieces = 0;
        size_t start = 0;
        for (;;) {
            const size_t space = trigger.find(' ', start);
            const size_t end = space == std::string::npos ? trigger.size() : space;
            matches += counts.takeForGroup(std::string_view(trigger).substr(start, end - start), g);
            ++pieces;
            if (space == std::string::npos)
                break;
            start = space + 1;
        }
        if (g < kMatchScoreCount - 1) {
            const double m = matches;
            scores[g] = (m / input.count) * 100 + (m / pieces) * 100;
        } else {
            scores[g] = matches; // entry 1000 is not weighed
        }
    }
    return scores;
}

GroupChoice chooseGroup(const MatchScores& scores) {
    GroupChoice choice;
    for (int g = 0; g < kMatchScoreCount; ++g) {
        if (scores[g] > choice.score) {
            choice.group = g;
            choice.score = scores[g];
        }
    }
    choice.reply = choice.score > kReplyThreshold;
    return choice;
}
