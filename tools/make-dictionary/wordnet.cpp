// The WordNet reader: the index, data and exception files of each part of speech, and the words
// of the glosses.
#include "tools/make-dictionary/wordnet.h"

#include "platform/exception.h"
#include "tools/make-dictionary/dictformat.h"
#include "tools/sourcetext.h"

#include <algorithm>

namespace makedict {

namespace {

// Splits at any run of blanks only; an empty or all-blank text gives no words.
std::vector<std::string> splitWords(std::string_view text) {
    std::vector<std::string> words;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t start = text.find_first_not_of(' ', pos);
        if (start == std::string_view::npos)
            break;
        size_t end = text.find(' ', start);
        if (end == std::string_view::npos)
            end = text.size();
        words.emplace_back(text.substr(start, end - start));
        pos = end;
    }
    return words;
}

// WordNet joins the words of a multi-word lemma with underscores. Lemmas, bases and synset words
// are all stored with blanks instead.
std::string underscoresToSpaces(std::string word) {
    std::replace(word.begin(), word.end(), '_', ' ');
    return word;
}

// Splits a gloss into its definition and its quoted examples: "def; more def; "ex 1"; "ex 2"".
void splitGloss(std::string_view gloss, Synset& synset) {
    std::vector<std::string> parts;
    std::string current;
    bool inQuote = false;
    for (char ch : gloss) {
        // Semicolons inside quotes do not split, so an example may contain one.
        if (ch == '"')
            inQuote = !inQuote;
        if (ch == ';' && !inQuote) {
            parts.push_back(sourcetext::trimBlanks(current));
            current.clear();
        } else {
            current += ch;
        }
    }
    parts.push_back(sourcetext::trimBlanks(current));
    // Example: the gloss a dog; "the dog barked"; a pet gives the definition "a dog; a pet" and
    // one example, with its quotes kept.
    for (std::string& part : parts) {
        if (part.empty())
            continue;
        if (part.front() == '"') {
            synset.examples.push_back(part);
        } else {
            if (!synset.definition.empty())
                synset.definition += "; ";
            synset.definition += part;
        }
    }
}

} // namespace

// Every part of speech's files are read before settleSpelling runs, because it parses synsets of
// any part of speech from m_data. Gloss words are gathered last.
WordNet::WordNet(const std::string& dir) {
    for (int pos = 0; pos < PosCount; ++pos) {
        m_data[pos] = sourcetext::readFile(dir + "/data." + kPosFile[pos]);
        readIndex(dir + "/index." + kPosFile[pos], Pos(pos));
        readExceptions(dir + "/" + kPosFile[pos] + ".exc", Pos(pos));
    }
    for (auto& [key, lemma] : m_lemmas)
        settleSpelling(key, lemma);
    for (const std::string& data : m_data)
        collectGlossWords(data);
}

const Synset& WordNet::synset(Pos pos, uint32_t offset) {
    // The key puts the part of speech in the high 32 bits above the offset, so equal offsets in
    // different data files stay apart. A synset is parsed only on its first request.
    uint64_t id = (uint64_t(pos) << 32) | offset;
    auto it = m_synsets.find(id);
    if (it != m_synsets.end())
        return it->second;
    return m_synsets.emplace(id, parseSynset(pos, offset)).first->second;
}

void WordNet::readIndex(const std::string& path, Pos pos) {
    for (const std::string& line : sourcetext::splitLines(sourcetext::readFile(path))) {
        if (line.empty() || line[0] == ' ')
            continue; // the licence at the top of every file
        std::vector<std::string> f = splitWords(line);
        if (f.size() < 6)
            throw Exception("Malformed WordNet index line: " + line);
        // An index line holds the lemma, pos, synset count, pointer count, that many pointer
        // symbols, two more counts, then the synset offsets. Example: with 5 pointers, the offsets
        // start at field 4 + 5 + 2 = 11.
        size_t synsetCount = std::stoul(f[2]);
        size_t pointerCount = std::stoul(f[3]);
        size_t first = 4 + pointerCount + 2;
        if (f.size() < first + synsetCount)
            throw Exception("Malformed WordNet index line: " + line);
        // operator[] creates the lemma on first sight, so one lemma gathers the offsets from every
        // part of speech's index.
        Lemma& lemma = m_lemmas[underscoresToSpaces(f[0])];
        for (size_t i = 0; i < synsetCount; ++i)
            lemma.offsets[pos].push_back(uint32_t(std::stoul(f[first + i])));
    }
}

void WordNet::readExceptions(const std::string& path, Pos pos) {
    for (const std::string& line : sourcetext::splitLines(sourcetext::readFile(path))) {
        // A line lists the form, then its bases: "mice mouse" gives exceptions[Noun]["mice"] =
        // {"mouse"}. A repeated form appends more bases.
        std::vector<std::string> f = splitWords(line);
        if (f.size() < 2)
            continue;
        auto& bases = m_exceptions[pos][underscoresToSpaces(f[0])];
        for (size_t i = 1; i < f.size(); ++i)
            bases.push_back(underscoresToSpaces(f[i]));
    }
}

Synset WordNet::parseSynset(Pos pos, uint32_t offset) {
    const std::string& data = m_data[pos];
    if (offset >= data.size())
        throw Exception("WordNet synset offset out of range");
    // offset is a byte position in the data file, and the synset runs to the end of that line.
    size_t end = data.find('\n', offset);
    std::string_view line(data.data() + offset,
                          (end == std::string::npos ? data.size() : end) - offset);
    size_t bar = line.find(" | ");
    std::vector<std::string> f = splitWords(line.substr(0, bar));
    Synset synset;
    // The word count is hexadecimal. Words sit at fields 4, 6, 8 and so on, each followed by its
    // lex id, and the loop stops early if the line is short.
    size_t wordCount = f.size() > 3 ? std::stoul(f[3], nullptr, 16) : 0;
    for (size_t i = 0; i < wordCount && 4 + 2 * i < f.size(); ++i) {
        std::string word = underscoresToSpaces(f[4 + 2 * i]);
        // Adjectives may carry a position marker: "(a)", "(p)" or "(ip)".
        size_t paren = word.rfind('(');
        // paren > 0 keeps a word that starts with a parenthesis; "big(a)" becomes "big".
        if (paren != std::string::npos && paren > 0 && word.back() == ')')
            word.erase(paren);
        synset.words.push_back(word);
    }
    if (bar != std::string_view::npos)
        splitGloss(line.substr(bar + 3), synset);
    return synset;
}

void WordNet::collectGlossWords(const std::string& data) {
    size_t pos = 0;
    while ((pos = data.find(" | ", pos)) != std::string::npos) {
        size_t end = data.find('\n', pos);
        if (end == std::string::npos)
            end = data.size();
        std::string word;
        // i runs one past the line end, where a blank is fed in, so the gloss's last word is
        // stored too. Only runs of a to z become words; any other byte ends one.
        for (size_t i = pos + 3; i <= end; ++i) {
            char c = i < end ? data[i] : ' ';
            if (c >= 'a' && c <= 'z') {
                word += c;
            } else {
                if (!word.empty())
                    m_glossWords.insert(word);
                word.clear();
            }
        }
        // The next search starts at this line's end, so each gloss is read once.
        pos = end;
    }
}

void WordNet::settleSpelling(const std::string& key, Lemma& lemma) {
    for (int pos = 0; pos < PosCount; ++pos) {
        for (uint32_t offset : lemma.offsets[pos]) {
            // common[pos] is set when some synset of that part of speech spells the word exactly
            // as the key. display takes the first synset word that folds to the key, going through
            // the parts of speech and offsets in order. Example: key "paris" with synset word
            // "Paris" gets display "Paris".
            for (const std::string& word : synset(Pos(pos), offset).words) {
                if (word == key)
                    lemma.common[pos] = true;
                if (lemma.display.empty() && foldCase(word) == key)
                    lemma.display = word;
            }
        }
    }
    // Falls back to the key when no synset word folds to it.
    if (lemma.display.empty())
        lemma.display = key;
}

} // namespace makedict
