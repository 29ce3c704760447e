// Phrase-file coverage: how many typical inputs a plain phrase source answers from a matching
// group (score above the reply threshold) rather than with the fallback reply. Uses the program's
// own scoring on a phrase table filled from the source.
#pragma once

#include "conversation/phrasetable.h"

#include <string>
#include <vector>

// A phrase table from a plain phrase source, its lines grouped the way the program's loader
// groups them: every line trimmed of codes 0-32, a group ends with an empty line, the read at the
// end of the file yields an empty line. Lines beyond the table's 26 slots or 20001 groups are
// dropped. Throws Exception("File not found") when the file cannot be opened.
PhraseTable loadPhraseSource(const std::string& path);

struct InputOutcome {
    std::string input; // as given, trimmed
    int group = 0;     // the chosen group
    double score = 0;
    bool reply = false; // score above the reply threshold
};

// Scores each input against table as an input turn does (trim, normalise, split, score,
// choose). Inputs that are empty after normalising are left out.
std::vector<InputOutcome> scoreInputs(const PhraseTable& table,
                                      const std::vector<std::string>& inputs);

// Reads an inputs file: one input a line, blank lines skipped.
std::vector<std::string> readInputs(const std::string& path);

// The coverage command: loads dataPath, scores the inputs of inputsPath, prints the share
// answered and the inputs that fall back, and returns 0.
int runCoverage(const std::string& dataPath, const std::string& inputsPath);
