// The inflected forms the dictionary explains ("mice", "went", "bigger"): from WordNet's lists of
// irregular forms and from the regular endings of its common single words, each with the word it
// is a form of, and the words that name it in a note ("the plural of", "the past tense of").
#pragma once

#include "tools/make-dictionary/wordnet.h"

#include <map>
#include <string>
#include <vector>

namespace makedict {

struct FormOf {
    std::string base;
    Pos pos;
    std::string kind; // "plural", "past tense and past participle", ...
};

// Every inflected form known, with its bases, in the order they were found: the exception lists
// first, then the regular endings. A form is kept only for a base that WordNet has as that part
// of speech, and never equal to the base.
std::map<std::string, std::vector<FormOf>> collectForms(const WordNet& wordnet);

// What to call a form of a word of a part of speech: "the plural of", "the past tense of the
// verb", followed by the quoted base.
std::string formPhrase(const FormOf& form);

} // namespace makedict
