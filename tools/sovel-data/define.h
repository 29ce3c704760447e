// The "define" command of sovel-data: dictionary entries looked up from a terminal, as the window
// answers "define WORD", with the window's "did you mean" suggestions for a word not found.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

class DictionaryLines;

// Writes to out, for each word in turn, the lines the window's output pane shows for
// "define WORD" (the entry, or the not-found answer followed by "Did you mean: ...?" when a
// headword is close). Words come in UTF-8 and are lowered A to Z as the window lowers a request;
// the dictionary's Windows-1252 text goes out as UTF-8. frequencyPath is the frequency list that
// ranks the suggestions. Returns 0 when every word was found, else 1.
int defineWords(const std::vector<std::string>& words, const DictionaryLines& lines,
                const std::string& frequencyPath, std::FILE* out);
