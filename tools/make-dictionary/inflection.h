// The regular inflections of English words, as the dictionary generator forms them to give the
// inflected forms entries of their own: plurals, verb forms and the comparison of adjectives.
// Words are lower case; each function takes a word with at least one letter.
#pragma once

#include <string>

namespace makedict {

// Two or more letters from a to z, nothing else: the words the regular rules apply to.
bool plainWord(const std::string& w);

std::string plural(const std::string& w);
std::string thirdPerson(const std::string& w);
std::string pastTense(const std::string& w);
std::string presentParticiple(const std::string& w);

// "er"/"est" forms for short adjectives: up to two syllables ("big", "clever", "remote"), or three
// ending in "y" ("unhappy", "flowery"). Longer ones compare with "more" and "most".
bool takesComparison(const std::string& w);
// w with suffix "er" or "est", spelt as the ending requires ("larger", "happier", "bigger").
std::string compared(const std::string& w, const std::string& suffix);

} // namespace makedict
