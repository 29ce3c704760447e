// Reply scoring: normalise an input line, split it into words, score every visited phrase group
// and choose the best one. The steps read the phrase table they are given and write the
// process-wide MatchScores and InputWords; the input turn resets those first.
#pragma once

#include <array>
#include <string>

class PhraseTable;

inline constexpr double ReplyThreshold = 150;
inline constexpr int MatchScoreCount = 1001; // only groups 0 to 1000 can be scored
inline constexpr int InputWordCount = 51;

extern std::array<double, MatchScoreCount> MatchScores;
extern std::array<std::string, InputWordCount> InputWords;

// MatchScores all 0, InputWords all empty (the start of every input turn).
void ResetScoring();

// A-Z lowered, then every "?", "!" and "," removed; nothing trimmed.
std::string NormaliseInput(std::string trimmedInput);

// Splits at every space (32) into InputWords and returns W, the number of spaces plus one.
// Two spaces in a row make an empty word. Only 51 words fit: words past the 51st are not stored
// and take no part in the matching, but W still counts them, so a long input weighs each match
// against its full length.
int SplitWords(const std::string& normalised);

// Counts, for each visited group, how many of the stored input words stand in its trigger as
// whole space-delimited words (repeats in the input count again; A-Z of the trigger lowered),
// then weighs groups 0 to 999 as (m / W) * 100 + (m / T) * 100 with T the trigger's spaces plus
// one; entry 1000 keeps its raw count. Visited: group 0, then 1, 2, ... while the trigger is not
// empty, and never past group 1000 (the last group MatchScores has room for).
void ScoreInput(const PhraseTable& table, int wordCount);

struct GroupChoice {
    int group = 0;
    double score = 0;
    bool reply = false; // score > ReplyThreshold; otherwise the fallback reply
};

// The first group with the highest score strictly above 0 (group 0, score 0 when none).
GroupChoice ChooseGroup();
