// "define" requests: lookupDefinition gives what the output pane shows for a word, its dictionary
// entry, trying a singular form when the word as typed is not found, and then that form without
// accents.
#pragma once

#include "dictionary/dictionarylines.h"

#include <optional>
#include <string>
#include <string_view>

class SpellingSuggester;

// What the output pane shows for a word that is not found.
inline constexpr std::string_view kNoDataAnswer = "Sorry I have no data on that word";

// The answer to a request, to be shown in the cleared output pane in one edit.
struct Definition {
    // The entry's block (an empty line, the entry's lines, an empty line, each ending in CR LF)
    // or the not-found answer.
    std::string text;
    // A hit on the word as typed puts the caret at the top of the entry, with a repaint right
    // after; the other answers leave both as showing the text left them.
    std::optional<int> caret;
    // The line for the conversation log; none after a hit on the singular or on the unaccented
    // form (which, like the singular, must be on line 2 or later).
    std::optional<std::string> logLine;
    // On a miss, the "did you mean" text (empty when nothing is close or no suggester was
    // asked); empty on a hit.
    std::string didYouMean;
};

// Looks word up in lines. word is the request less its "define " (lower case for A to Z,
// possibly with leading blanks or punctuation).
Definition lookupDefinition(const std::string& word, const DictionaryLines& lines);

// The same lookup; on a miss the answer carries the "did you mean" text for word from suggester.
Definition lookupDefinition(const std::string& word, const DictionaryLines& lines,
                            SpellingSuggester& suggester);
