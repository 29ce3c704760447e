// Reply scoring: how well an input line fits each phrase group, and which group answers it.
// scoreReply is the whole of it, a pure function of the table and the normalised input; the
// steps it runs are public so that each can be checked on its own. Their words and scores are
// values passed from one step to the next, never kept between inputs.
#pragma once

#include <array>
#include <string>

class PhraseTable;

inline constexpr double kReplyThreshold = 150;
inline constexpr int kMatchScoreCount = 1001; // only groups 0 to 1000 can be scored
inline constexpr int kInputWordCount = 51;    // only the first 51 words of an input are kept

// The words of one input as splitWords leaves them.
struct InputWords {
    // The first 51 words in order, as the normalised text has them; empty past the last word.
    std::array<std::string, kInputWordCount> words;
    int count = 0; // W: the spaces plus one, so every word of the input, kept or not
};

// Entry g: the score of group g; 0 for a group that was not visited.
using MatchScores = std::array<double, kMatchScoreCount>;

struct GroupChoice {
    int group = 0;
    double score = 0;
    bool reply = false; // score > kReplyThreshold; otherwise the fallback reply
};

// A-Z lowered, then every "?", "!" and "," removed; nothing trimmed.
std::string normaliseInput(std::string trimmedInput);

// The group that answers a normalised input, with its score: splitWords, scoreInput and
// chooseGroup in turn. The input turn does not score an input that is empty after normalising.
GroupChoice scoreReply(const PhraseTable& table, const std::string& normalised);

// Splits at every space (32). Two spaces in a row make an empty word. Only 51 words are kept:
// words past the 51st take no part in the matching, but count still counts them, so a long
// input weighs each match against its full length.
InputWords splitWords(const std::string& normalised);

// Counts, for each visited group, how many of the kept input words stand in its trigger as
// whole space-delimited words (repeats in the input count again; A-Z of the trigger lowered),
// then weighs groups 0 to 999 as (m / W) * 100 + (m / T) * 100 with T the trigger's spaces plus
// one; entry 1000 keeps its raw count. Visited: group 0, then 1, 2, ... while the trigger is not
// empty, and never past group 1000 (the last group that has a score).
MatchScores scoreInput(const PhraseTable& table, const InputWords& input);

// The first group with the highest score strictly above 0 (group 0, score 0 when none).
GroupChoice chooseGroup(const MatchScores& scores);
