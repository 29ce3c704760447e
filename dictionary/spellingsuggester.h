// "Did you mean": the dictionary's headwords closest in spelling to a word it does not hold, for
// the answer to a "define" request that found nothing.
//
// The index is one small record per single-word headword (its line number, a bit set of its
// letters, its length and how common it is), sorted by length; the headwords' text stays in the
// DictionaryLines. A request compares the word with the headwords of about its length whose
// letters differ in few places and that begin alike, by a weighted edit distance: doubled and
// dropped letters, swapped neighbours, vowels for vowels and keys next to each other cost less than
// other edits. Spellings that sound alike (f for ph, ite for ight, ...) are tried as rewrites of
// the word. The closest come first, and among the about equally close the more common word; how
// common a word is comes from the frequency list shipped with the content (kFrequencyFile).
//
// Building the index reads every line once and the frequency list (a few tens of milliseconds on
// the full dictionary), so the window starts it on a thread of its own once it is up; a request
// that comes first waits for it, or builds it itself when no build was started.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class DictionaryLines;

// The frequency list in the data folder: groups of words, each opened by a line "#N" where N is
// the group's level (lower is more common), one word a line, lines ended by LF or CR LF.
inline constexpr std::string_view kFrequencyFile = "soveldata/word-frequency.txt";

class SpellingSuggester {
public:
    static constexpr int kMaxSuggestions = 3;
    static constexpr int kMaxLength = 32; // longer headwords are not suggested

    SpellingSuggester() = default;
    ~SpellingSuggester();
    SpellingSuggester(const SpellingSuggester&) = delete;
    SpellingSuggester& operator=(const SpellingSuggester&) = delete;

    // The headwords of lines, which must stay as they are until reset(), and the frequency list
    // at frequencyPath (a missing or unreadable list makes every word equally common). Drops an
    // index built before; nothing is built yet.
    void setSource(const DictionaryLines& lines, std::string frequencyPath);
    // Builds the index on a thread of its own, unless it is built or being built already.
    void buildInBackground();
    // Waits for a build in progress and drops the index and the source.
    void reset();

    // Up to kMaxSuggestions headwords close in spelling to word, most likely first, as the
    // dictionary holds them; none when word is itself a headword, when nothing is close, or when
    // no source was set. word is a "define" request's word: blanks and marks around it are
    // ignored, and a word with a blank or mark inside it gets none. Waits for a build in
    // progress, or builds the index first.
    std::vector<std::string> suggest(std::string_view word);

    // Bytes held by the index, for measuring.
    size_t bytesHeld() const;

private:
    struct Headword {
        uint32_t line;    // line number in the DictionaryLines
        uint32_t letters; // bit per letter present: a to z, others in the bits above
        uint8_t length;
        uint8_t group;  // of the first letter
        uint8_t rarity; // 0 for the most common words, higher for rarer ones
    };

    static constexpr int kLengths = kMaxLength + 1;

    void build();
    void waitForBuild();

    const DictionaryLines* m_lines = nullptr;
    std::string m_frequencyPath;
    std::thread m_builder;
    bool m_built = false;
    std::vector<Headword> m_words; // sorted by the group of the first letter, then by length
    // m_words[m_starts[g * kLengths + n] .. m_starts[g * kLengths + n + 1]) have length n and
    // group g (a to z, then the other letters).
    std::vector<uint32_t> m_starts;
};

// The status bar's text for suggestions: "Did you mean: a, b, c?"; empty for none.
std::string didYouMeanText(const std::vector<std::string>& words);
