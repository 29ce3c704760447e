// The WordNet 3.0 database as the dictionary generator reads it: per part of speech the index
// (lemma -> synset offsets), the data file (synsets, read when asked for) and the exception list
// of irregular forms; and the lower-case words of every gloss, the evidence that a form is real.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace makedict {

enum Pos { Noun, Verb, Adj, Adv, PosCount };
// The database's file names, the dictionary's part-of-speech lines, and the word for each part
// in form notes ("the past tense of the verb").
inline constexpr std::array<const char*, PosCount> kPosFile = {"noun", "verb", "adj", "adv"};
inline constexpr std::array<const char*, PosCount> kPosLabel = {
    "Noun:", "Verb:", "Adjective:", "Adverb:"};
inline constexpr std::array<const char*, PosCount> kPosWord = {"noun", "verb", "adjective",
                                                               "adverb"};

struct Synset {
    std::vector<std::string> words; // with spaces, markers removed, in WordNet's capitals
    std::string definition;
    std::vector<std::string> examples;
};

struct Lemma {
    std::string display; // the lemma as WordNet spells it in its first sense
    std::array<std::vector<uint32_t>, PosCount> offsets;
    std::array<bool, PosCount> common{}; // spelt in lower case in some sense of this part
};

class WordNet {
public:
    // Reads the index, data and exception files of every part of speech in dir. Throws
    // Exception on a file that cannot be read or an index line that does not parse.
    explicit WordNet(const std::string& dir);

    // True when the word occurs, in lower case, in some definition or example of WordNet: the
    // evidence that a regular form of an otherwise irregular word is real English ("worked"
    // beside "wrought", "showed" beside "shown"), where "goed" or "humen" never occur.
    bool attested(const std::string& word) const { return m_glossWords.count(word) > 0; }

    const std::map<std::string, Lemma>& lemmas() const { return m_lemmas; }
    // form -> bases, per part of speech, from the exception lists
    const std::map<std::string, std::vector<std::string>>& exceptions(Pos pos) const {
        return m_exceptions[pos];
    }

    // The synset at offset of the data file of pos, parsed on first use and kept.
    const Synset& synset(Pos pos, uint32_t offset);

private:
    // An index line: the lemma, counts, pointer symbols, then the offsets of its synsets.
    void readIndex(const std::string& path, Pos pos);
    // An exception line: an irregular form, then its bases.
    void readExceptions(const std::string& path, Pos pos);
    // A data line: header fields, the synset's words (hexadecimal count), pointers, then " | "
    // and the gloss.
    Synset parseSynset(Pos pos, uint32_t offset);
    void collectGlossWords(const std::string& data);
    // The lemma's spelling for its headword (WordNet's capitals, from the first sense spelt so)
    // and, per part of speech, whether some sense spells it in lower case.
    void settleSpelling(const std::string& key, Lemma& lemma);

    std::array<std::string, PosCount> m_data;
    std::map<std::string, Lemma> m_lemmas;
    std::array<std::map<std::string, std::vector<std::string>>, PosCount> m_exceptions;
    std::unordered_map<uint64_t, Synset> m_synsets;
    std::set<std::string> m_glossWords;
};

} // namespace makedict
