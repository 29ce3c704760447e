// The regular inflection rules of the dictionary generator, from the spelling alone: a silent
// final e, a consonant before a final y, and the doubled last letter of short words.
#include "tools/make-dictionary/inflection.h"

#include <algorithm>

namespace makedict {

namespace {

// Only a, e, i, o and u count here; each caller handles y separately.
bool isVowel(char c) {
    return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u';
}
// True for "cry" but not for "day".
bool consonantY(const std::string& w) {
    return w.size() >= 2 && w.back() == 'y' && !isVowel(w[w.size() - 2]);
}
// Counts vowel groups after dropping a silent e; y counts as a vowel except as the first letter.
// Example: "large" becomes "larg", which gives 1; "unhappy" gives u, a and y, which gives 3.
int syllables(std::string w) {
    if (w.size() > 2 && w.back() == 'e' && !isVowel(w[w.size() - 2]))
        w.pop_back(); // a silent final e: "large", "make"
    int groups = 0;
    bool inVowel = false;
    for (size_t i = 0; i < w.size(); ++i) {
        bool v = isVowel(w[i]) || (w[i] == 'y' && i > 0);
        if (v && !inVowel)
            ++groups;
        inVowel = v;
    }
    return groups;
}
// One syllable ending consonant-vowel-consonant doubles its last letter: "stop", "big".
bool doublesLast(const std::string& w) {
    size_t n = w.size();
    // Example: "stop" gives "stopped". "rain" does not double, because the letter before the last
    // vowel is also a vowel. A final w, x, y or c never doubles.
    return n >= 3 && syllables(w) == 1 && !isVowel(w[n - 1]) && w[n - 1] != 'w' &&
           w[n - 1] != 'x' && w[n - 1] != 'y' && w[n - 1] != 'c' && isVowel(w[n - 2]) &&
           !isVowel(w[n - 3]);
}

} // namespace

bool plainWord(const std::string& w) {
    return w.size() >= 2 &&
           std::all_of(w.begin(), w.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

std::string plural(const std::string& w) {
    // Examples: "box" gives "boxes", "city" gives "cities", "dog" gives "dogs".
    if (w.ends_with("s") || w.ends_with("x") || w.ends_with("z") || w.ends_with("ch") ||
        w.ends_with("sh"))
        return w + "es";
    if (consonantY(w))
        return w.substr(0, w.size() - 1) + "ies";
    return w + "s";
}
std::string thirdPerson(const std::string& w) {
    // A consonant before a final o takes "es", as in "go" to "goes". Otherwise the plural rules
    // apply, as in "zoo" to "zoos".
    if (w.size() >= 2 && w.back() == 'o' && !isVowel(w[w.size() - 2]))
        return w + "es";
    return plural(w);
}
std::string pastTense(const std::string& w) {
    // Needs a non-empty w. Examples: "hope" gives "hoped", "cry" gives "cried", "stop" gives
    // "stopped".
    if (w.back() == 'e')
        return w + "d";
    if (consonantY(w))
        return w.substr(0, w.size() - 1) + "ied";
    if (doublesLast(w))
        return w + w.back() + "ed";
    return w + "ed";
}
std::string presentParticiple(const std::string& w) {
    // "die" gives "dying". A final e drops, as in "making", except after e, o or y, as in
    // "seeing", and never in two-letter words, as in "being".
    if (w.ends_with("ie"))
        return w.substr(0, w.size() - 2) + "ying";
    if (w.size() > 2 && w.back() == 'e' && !w.ends_with("ee") && !w.ends_with("oe") &&
        !w.ends_with("ye"))
        return w.substr(0, w.size() - 1) + "ing";
    if (doublesLast(w))
        return w + w.back() + "ing";
    return w + "ing";
}
bool takesComparison(const std::string& w) {
    int n = syllables(w);
    return n <= 2 || (n == 3 && consonantY(w));
}
std::string compared(const std::string& w, const std::string& suffix) {
    // suffix.substr(1) drops the e of "er" or "est", so "large" gives "larger".
    if (w.back() == 'e')
        return w + suffix.substr(1);
    if (consonantY(w))
        return w.substr(0, w.size() - 1) + "i" + suffix;
    if (doublesLast(w))
        return w + w.back() + suffix;
    return w + suffix;
}

} // namespace makedict
