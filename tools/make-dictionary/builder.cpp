// Dictionary generator: WordNet's files in, the program's dictionary layout out (see builder.h).
#include "tools/make-dictionary/builder.h"

#include "dictionary/suffixrules.h"
#include "platform/exception.h"
#include "tools/make-dictionary/dictformat.h"
#include "tools/sourcetext.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <set>
#include <sstream>
#include <unordered_map>

namespace makedict {

namespace {

// ---------------------------------------------------------------------------------------------
// Files

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        pos = end + 1;
    }
    return lines;
}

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

std::string underscoresToSpaces(std::string word) {
    std::replace(word.begin(), word.end(), '_', ' ');
    return word;
}

// ---------------------------------------------------------------------------------------------
// WordNet database

enum Pos { Noun, Verb, Adj, Adv, PosCount };
constexpr std::array<const char*, PosCount> kPosFile = {"noun", "verb", "adj", "adv"};
constexpr std::array<const char*, PosCount> kPosLabel = {"Noun:", "Verb:", "Adjective:", "Adverb:"};
constexpr std::array<const char*, PosCount> kPosWord = {"noun", "verb", "adjective", "adverb"};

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

// Splits a gloss into its definition and its quoted examples: "def; more def; "ex 1"; "ex 2"".
void splitGloss(std::string_view gloss, Synset& synset) {
    std::vector<std::string> parts;
    std::string current;
    bool inQuote = false;
    for (char ch : gloss) {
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

class WordNet {
public:
    explicit WordNet(const std::string& dir) {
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

    // True when the word occurs, in lower case, in some definition or example of WordNet: the
    // evidence that a regular form of an otherwise irregular word is real English ("worked"
    // beside "wrought", "showed" beside "shown"), where "goed" or "humen" never occur.
    bool attested(const std::string& word) const { return m_glossWords.count(word) > 0; }

    const std::map<std::string, Lemma>& lemmas() const { return m_lemmas; }
    // form -> bases, per part of speech, from the exception lists
    const std::map<std::string, std::vector<std::string>>& exceptions(Pos pos) const {
        return m_exceptions[pos];
    }

    const Synset& synset(Pos pos, uint32_t offset) {
        uint64_t id = (uint64_t(pos) << 32) | offset;
        auto it = m_synsets.find(id);
        if (it != m_synsets.end())
            return it->second;
        return m_synsets.emplace(id, parseSynset(pos, offset)).first->second;
    }

private:
    void readIndex(const std::string& path, Pos pos) {
        for (const std::string& line : splitLines(sourcetext::readFile(path))) {
            if (line.empty() || line[0] == ' ')
                continue; // the licence at the top of every file
            std::vector<std::string> f = splitWords(line);
            if (f.size() < 6)
                throw Exception("Malformed WordNet index line: " + line);
            size_t synsetCount = std::stoul(f[2]);
            size_t pointerCount = std::stoul(f[3]);
            size_t first = 4 + pointerCount + 2;
            if (f.size() < first + synsetCount)
                throw Exception("Malformed WordNet index line: " + line);
            Lemma& lemma = m_lemmas[underscoresToSpaces(f[0])];
            for (size_t i = 0; i < synsetCount; ++i)
                lemma.offsets[pos].push_back(uint32_t(std::stoul(f[first + i])));
        }
    }

    void readExceptions(const std::string& path, Pos pos) {
        for (const std::string& line : splitLines(sourcetext::readFile(path))) {
            std::vector<std::string> f = splitWords(line);
            if (f.size() < 2)
                continue;
            auto& bases = m_exceptions[pos][underscoresToSpaces(f[0])];
            for (size_t i = 1; i < f.size(); ++i)
                bases.push_back(underscoresToSpaces(f[i]));
        }
    }

    Synset parseSynset(Pos pos, uint32_t offset) {
        const std::string& data = m_data[pos];
        if (offset >= data.size())
            throw Exception("WordNet synset offset out of range");
        size_t end = data.find('\n', offset);
        std::string_view line(data.data() + offset,
                              (end == std::string::npos ? data.size() : end) - offset);
        size_t bar = line.find(" | ");
        std::vector<std::string> f = splitWords(line.substr(0, bar));
        Synset synset;
        size_t wordCount = f.size() > 3 ? std::stoul(f[3], nullptr, 16) : 0;
        for (size_t i = 0; i < wordCount && 4 + 2 * i < f.size(); ++i) {
            std::string word = underscoresToSpaces(f[4 + 2 * i]);
            // Adjectives may carry a position marker: "(a)", "(p)" or "(ip)".
            size_t paren = word.rfind('(');
            if (paren != std::string::npos && paren > 0 && word.back() == ')')
                word.erase(paren);
            synset.words.push_back(word);
        }
        if (bar != std::string_view::npos)
            splitGloss(line.substr(bar + 3), synset);
        return synset;
    }

    void collectGlossWords(const std::string& data) {
        size_t pos = 0;
        while ((pos = data.find(" | ", pos)) != std::string::npos) {
            size_t end = data.find('\n', pos);
            if (end == std::string::npos)
                end = data.size();
            std::string word;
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
            pos = end;
        }
    }

    void settleSpelling(const std::string& key, Lemma& lemma) {
        for (int pos = 0; pos < PosCount; ++pos) {
            for (uint32_t offset : lemma.offsets[pos]) {
                for (const std::string& word : synset(Pos(pos), offset).words) {
                    if (word == key)
                        lemma.common[pos] = true;
                    if (lemma.display.empty() && foldCase(word) == key)
                        lemma.display = word;
                }
            }
        }
        if (lemma.display.empty())
            lemma.display = key;
    }

    std::array<std::string, PosCount> m_data;
    std::map<std::string, Lemma> m_lemmas;
    std::array<std::map<std::string, std::vector<std::string>>, PosCount> m_exceptions;
    std::unordered_map<uint64_t, Synset> m_synsets;
    std::set<std::string> m_glossWords;
};

// ---------------------------------------------------------------------------------------------
// Regular inflections

bool isVowel(char c) {
    return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u';
}
bool endsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}
bool consonantY(const std::string& w) {
    return w.size() >= 2 && w.back() == 'y' && !isVowel(w[w.size() - 2]);
}
bool plainWord(const std::string& w) {
    return w.size() >= 2 &&
           std::all_of(w.begin(), w.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}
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
    return n >= 3 && syllables(w) == 1 && !isVowel(w[n - 1]) && w[n - 1] != 'w' &&
           w[n - 1] != 'x' && w[n - 1] != 'y' && w[n - 1] != 'c' && isVowel(w[n - 2]) &&
           !isVowel(w[n - 3]);
}

std::string plural(const std::string& w) {
    if (endsWith(w, "s") || endsWith(w, "x") || endsWith(w, "z") || endsWith(w, "ch") ||
        endsWith(w, "sh"))
        return w + "es";
    if (consonantY(w))
        return w.substr(0, w.size() - 1) + "ies";
    return w + "s";
}
std::string thirdPerson(const std::string& w) {
    if (w.size() >= 2 && w.back() == 'o' && !isVowel(w[w.size() - 2]))
        return w + "es";
    return plural(w);
}
std::string pastTense(const std::string& w) {
    if (w.back() == 'e')
        return w + "d";
    if (consonantY(w))
        return w.substr(0, w.size() - 1) + "ied";
    if (doublesLast(w))
        return w + w.back() + "ed";
    return w + "ed";
}
std::string presentParticiple(const std::string& w) {
    if (endsWith(w, "ie"))
        return w.substr(0, w.size() - 2) + "ying";
    if (w.size() > 2 && w.back() == 'e' && !endsWith(w, "ee") && !endsWith(w, "oe") &&
        !endsWith(w, "ye"))
        return w.substr(0, w.size() - 1) + "ing";
    if (doublesLast(w))
        return w + w.back() + "ing";
    return w + "ing";
}
// "er"/"est" forms for short adjectives: up to two syllables ("big", "clever", "remote"), or three
// ending in "y" ("unhappy", "flowery"). Longer ones compare with "more" and "most".
bool takesComparison(const std::string& w) {
    int n = syllables(w);
    return n <= 2 || (n == 3 && consonantY(w));
}
std::string compared(const std::string& w, const std::string& suffix) {
    if (w.back() == 'e')
        return w + suffix.substr(1);
    if (consonantY(w))
        return w.substr(0, w.size() - 1) + "i" + suffix;
    if (doublesLast(w))
        return w + w.back() + suffix;
    return w + suffix;
}

struct FormOf {
    std::string base;
    Pos pos;
    std::string kind;
};

// What to call a form of a word of a part of speech: "the plural of", "the past tense of the verb".
std::string formPhrase(const FormOf& form) {
    std::string phrase = "the " + form.kind + " of ";
    if (form.pos != Noun || form.kind != "plural")
        phrase += std::string("the ") + kPosWord[form.pos] + " ";
    return phrase + "\"" + form.base + "\"";
}

// ---------------------------------------------------------------------------------------------
// Layout

void addSense(std::vector<std::string>& out, int number, const Synset& synset,
              const std::string& key, bool full) {
    char label[16];
    std::snprintf(label, sizeof label, "%2d. ", number);
    std::string definition = synset.definition;
    if (definition.empty() && !synset.examples.empty())
        definition = synset.examples.front();
    for (std::string& l : wrapText(definition, label, "    "))
        out.push_back(std::move(l));
    if (!full)
        return;
    for (const std::string& example : synset.examples)
        for (std::string& l : wrapText(example, "    ", "      "))
            out.push_back(std::move(l));
    std::string synonyms;
    for (const std::string& word : synset.words) {
        if (foldCase(word) == key)
            continue;
        synonyms += synonyms.empty() ? "Synonyms: " : ", ";
        synonyms += word;
    }
    if (!synonyms.empty())
        for (std::string& l : wrapText(synonyms, "    ", "      "))
            out.push_back(std::move(l));
}

} // namespace

std::vector<Entry> parseEntries(const std::vector<std::string>& lines) {
    std::vector<Entry> entries;
    size_t i = 0;
    while (i < lines.size() && lines[i].empty())
        ++i;
    if (i < lines.size() && lines[i] != kSeparator)
        throw Exception("Entries must start with a \"~~~\" line");
    while (i + 1 < lines.size()) {
        ++i; // past the separator
        if (lines[i].empty() && i + 1 == lines.size())
            break;
        Entry entry{lines[i], {}};
        ++i;
        while (i < lines.size() && lines[i] != kSeparator)
            entry.lines.push_back(lines[i++]);
        if (i >= lines.size())
            throw Exception("Entry \"" + entry.headword + "\" is not closed by a \"~~~\" line");
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<Entry> mergeEntries(const std::vector<std::vector<Entry>>& files) {
    std::vector<Entry> merged;
    std::map<std::string, size_t> index; // folded headword -> place in merged
    for (const std::vector<Entry>& file : files) {
        std::set<std::string> inThisFile;
        for (const Entry& entry : file) {
            std::string key = foldCase(entry.headword);
            if (!inThisFile.insert(key).second)
                throw Exception("Hand-written entry \"" + entry.headword + "\" is written twice");
            auto [it, added] = index.emplace(key, merged.size());
            if (added)
                merged.push_back(entry);
            else
                merged[it->second].lines.insert(merged[it->second].lines.end(), entry.lines.begin(),
                                                entry.lines.end());
        }
    }
    return merged;
}

std::vector<std::string> readLicence(const std::string& copyrightPath) {
    std::vector<std::string> paragraphs;
    bool inLicence = false;
    std::string paragraph;
    for (const std::string& line : splitLines(sourcetext::readFile(copyrightPath))) {
        if (!inLicence) {
            inLicence = line == "License: WordNet3.0";
            continue;
        }
        if (line.empty() || line[0] != ' ')
            break;
        std::string text = sourcetext::trimBlanks(line);
        if (text == ".") {
            paragraphs.push_back(paragraph);
            paragraph.clear();
            continue;
        }
        // A word hyphenated across two lines of the notice is joined again.
        if (!paragraph.empty() && paragraph.back() != '-')
            paragraph += ' ';
        paragraph += text;
    }
    if (!paragraph.empty())
        paragraphs.push_back(paragraph);
    if (paragraphs.empty())
        throw Exception("No WordNet licence in " + copyrightPath);
    // The notice joins sentences with two blanks; one reads the same and wraps better.
    for (std::string& p : paragraphs)
        for (size_t at; (at = p.find("  ")) != std::string::npos;)
            p.erase(at, 1);
    return paragraphs;
}

std::vector<std::string> buildDictionary(const std::string& wordnetDir,
                                         const std::vector<Entry>& handWritten,
                                         const std::vector<std::string>& licence,
                                         BuildStats* stats) {
    WordNet wordnet(wordnetDir);
    const auto& lemmas = wordnet.lemmas();

    // Every inflected form we know, with its bases: the exception lists first, then the
    // regular endings of the common single words.
    std::map<std::string, std::vector<FormOf>> forms;
    auto addForm = [&](const std::string& form, const std::string& base, Pos pos,
                       const std::string& kind) {
        if (form == base)
            return;
        auto it = lemmas.find(base);
        if (it == lemmas.end() || it->second.offsets[pos].empty())
            return;
        auto& list = forms[form];
        for (const FormOf& f : list)
            if (f.base == base && f.pos == pos)
                return;
        list.push_back({base, pos, kind});
    };
    std::array<std::set<std::string>, PosCount> irregularBases;
    std::set<std::string> irregularIng;
    for (int pos = 0; pos < PosCount; ++pos) {
        for (const auto& [form, bases] : wordnet.exceptions(Pos(pos))) {
            for (const std::string& base : bases) {
                std::string kind;
                if (pos == Noun)
                    kind = "plural";
                else if (pos == Verb)
                    kind = endsWith(form, "ing") ? "present participle"
                                                 : "past tense or past participle";
                else
                    kind = endsWith(form, "est")  ? "superlative"
                           : endsWith(form, "er") ? "comparative"
                                                  : "comparative or superlative";
                if (pos == Verb && endsWith(form, "ing"))
                    irregularIng.insert(base);
                else
                    irregularBases[pos].insert(base);
                addForm(form, base, Pos(pos), kind);
            }
        }
    }
    for (const auto& [key, lemma] : lemmas) {
        if (!plainWord(key))
            continue;
        // A word with irregular forms gets a regular one only where WordNet's own text uses it.
        if (lemma.common[Noun] && !endsWith(key, "ics") && !endsWith(key, "ies")) {
            std::string form = plural(key);
            // Latin and Greek words keep an English plural beside theirs: "indexes", "viruses".
            if (!irregularBases[Noun].count(key) || wordnet.attested(form) || endsWith(key, "x") ||
                endsWith(key, "us"))
                addForm(form, key, Noun, "plural");
            // "woman", "gentleman": the "-men" plural that WordNet's own rules know.
            if (endsWith(key, "man")) {
                std::string men = key.substr(0, key.size() - 2) + "en";
                if (wordnet.attested(men))
                    addForm(men, key, Noun, "plural");
            }
        }
        if (lemma.common[Verb]) {
            addForm(thirdPerson(key), key, Verb, "third person singular");
            std::string past = pastTense(key);
            if (!irregularBases[Verb].count(key) || wordnet.attested(past))
                addForm(past, key, Verb, "past tense and past participle");
            std::string ing = presentParticiple(key);
            if (!irregularIng.count(key) || wordnet.attested(ing))
                addForm(ing, key, Verb, "present participle");
        }
        if (lemma.common[Adj] && !irregularBases[Adj].count(key) && takesComparison(key)) {
            addForm(compared(key, "er"), key, Adj, "comparative");
            addForm(compared(key, "est"), key, Adj, "superlative");
        }
    }

    // The entries, keyed by their folded headword.
    std::map<std::string, Entry> entries;
    std::map<std::string, size_t> formNotes;
    for (const Entry& fw : handWritten) {
        std::string key = foldCase(fw.headword);
        Entry& entry = entries[key];
        if (!entry.headword.empty())
            throw Exception("Hand-written entry \"" + fw.headword + "\" is written twice");
        entry.headword = fw.headword;
        // Hand-written lines may be long: wrap them, continuing with an indent.
        for (const std::string& line : fw.lines) {
            std::string indent(
                line.find_first_not_of(' ') == std::string::npos ? 0 : line.find_first_not_of(' '),
                ' ');
            for (std::string& l : wrapText(sourcetext::trimBlanks(line), indent, indent + "    "))
                entry.lines.push_back(std::move(l));
        }
    }
    size_t wordnetEntries = 0;
    for (const auto& [key, lemma] : lemmas) {
        std::string folded = foldCase(key);
        Entry& entry = entries[folded];
        if (entry.headword.empty())
            entry.headword = lemma.display;
        for (int pos = 0; pos < PosCount; ++pos) {
            if (lemma.offsets[pos].empty())
                continue;
            entry.lines.push_back(kPosLabel[pos]);
            int number = 1;
            for (uint32_t offset : lemma.offsets[pos])
                addSense(entry.lines, number++, wordnet.synset(Pos(pos), offset), folded, true);
        }
        ++wordnetEntries;
    }

    size_t formEntries = 0, formLines = 0;
    for (const auto& [form, bases] : forms) {
        auto existing = entries.find(foldCase(form));
        if (existing != entries.end()) {
            std::vector<std::string> notes;
            for (const FormOf& f : bases)
                for (std::string& l : wrapText("Also " + formPhrase(f) + ".", "", "    "))
                    notes.push_back(std::move(l));
            existing->second.lines.insert(existing->second.lines.begin(), notes.begin(),
                                          notes.end());
            formLines += notes.size();
            continue;
        }
        // The lookup's suffix rules already lead there, and nowhere else is meant.
        std::string singular = form;
        applySuffixRules(singular);
        if (bases.size() == 1 && singular == bases.front().base)
            continue;
        Entry entry{form, {}};
        for (const FormOf& f : bases) {
            std::string head = formPhrase(f);
            head[0] = 'T';
            for (std::string& l : wrapText(head + ":", "", "    "))
                entry.lines.push_back(std::move(l));
            const Lemma& base = lemmas.at(f.base);
            int number = 1;
            for (uint32_t offset : base.offsets[f.pos]) {
                addSense(entry.lines, number, wordnet.synset(f.pos, offset), f.base, false);
                if (++number > 2)
                    break;
            }
        }
        entries.emplace(foldCase(form), std::move(entry));
        ++formEntries;
    }

    std::vector<std::string> out;
    out.push_back(std::string(kSeparator));
    out.push_back(kAboutHeadword);
    out.push_back("This dictionary is made from WordNet 3.0, the lexical database of English");
    out.push_back(
        "    of Princeton University, with our own entries for the small words of English");
    out.push_back("    and for common given names.");
    out.push_back(
        "To look a word up, type \"define\" and the word, for example \"define curious\".");
    out.push_back("WordNet's licence asks that its notice go with every copy. Here it is:");
    for (const std::string& paragraph : licence)
        for (std::string& l : wrapText(paragraph, "  ", "  "))
            out.push_back(std::move(l));
    out.push_back(std::string(kSeparator));
    for (auto& [key, entry] : entries) {
        if (key == kAboutHeadword)
            throw Exception("A headword clashes with the opening entry");
        out.push_back(entry.headword);
        for (std::string& line : entry.lines)
            out.push_back(std::move(line));
        out.push_back(std::string(kSeparator));
    }
    if (stats) {
        stats->lemmas = wordnetEntries;
        stats->handWritten = handWritten.size();
        stats->formEntries = formEntries;
        stats->formLines = formLines;
    }
    return out;
}

} // namespace makedict
