// The singular that a "define" request tries when the word as typed is not in the dictionary.
// The lookup applies it, and the dictionary generator uses it to leave out the entries of
// plurals that it already leads to, so both must follow these same rules.
#pragma once

#include <string>

// The two suffix rules: "ies" becomes "y", or else a trailing "s" is removed. After the first
// the word ends in "y", so at most one rule changes it. Returns whether one did; word is left
// as it was when neither applies.
bool applySuffixRules(std::string& word);
