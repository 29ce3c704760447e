// "define" requests: lookupDefinition shows the dictionary entry of a word in the output pane,
// trying a singular form when the word as typed is not found, and then that form without accents.
#pragma once

#include "dictionary/dictionarylines.h"
#include "platform/memo.h"

class SpellingSuggester;

// What the output pane shows for a word that is not found.
inline constexpr std::string_view kNoDataAnswer = "Sorry I have no data on that word";

#include <optional>
#include <string>
#include <string_view>

// Looks word up in lines and writes the answer into the output pane, which the caller has just
// cleared. word is the request less its "define " (lower case for A to Z, possibly with leading
// blanks or punctuation). Hands back the line for the conversation log, or nothing after a hit on
// the singular or on the unaccented form (which, like the singular, must be on line 2 or later).
std::optional<std::string> lookupDefinition(const std::string& word, Memo& outputPane,
                                            const DictionaryLines& lines);

// The same lookup; on a miss didYouMean is the "did you mean" text for word from suggester (empty
// when nothing is close), on a hit it is emptied.
std::optional<std::string> lookupDefinition(const std::string& word, Memo& outputPane,
                                            const DictionaryLines& lines,
                                            SpellingSuggester& suggester, std::string& didYouMean);

// Adds the output block of line n to the memo: an empty line, line n and the lines after it up
// to (not including) the next line that is exactly "~~~" or the end of the lines, an empty line;
// all in one appendText.
void writeDefinitionBlock(Memo& memo, const DictionaryLines& lines, int n);
