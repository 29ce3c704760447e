// The build of the dictionary text, in stages: our entries, then one entry per WordNet lemma with
// its senses by part of speech, then the inflected forms (a note in an entry that exists, or an
// entry of their own), and last the layout with the opening entry and WordNet's licence.
#include "tools/make-dictionary/builder.h"

#include "dictionary/suffixrules.h"
#include "platform/exception.h"
#include "tools/make-dictionary/dictformat.h"
#include "tools/make-dictionary/forms.h"
#include "tools/make-dictionary/wordnet.h"
#include "tools/sourcetext.h"

#include <cstdio>
#include <map>

namespace makedict {

namespace {

// The entries, keyed by their folded headword, so that the layout comes out in that order.
using Entries = std::map<std::string, Entry>;

// One sense, numbered, with its definition (or its first example when it has none) and, when
// full, its examples and its synonyms (the words of the synset other than key).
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

// Our entries first, so that their spelling of the headword stands and their lines come before
// WordNet's. Hand-written lines may be long: they are wrapped, continuing with an indent.
void addHandWritten(Entries& entries, const std::vector<Entry>& handWritten) {
    for (const Entry& fw : handWritten) {
        std::string key = foldCase(fw.headword);
        Entry& entry = entries[key];
        if (!entry.headword.empty())
            throw Exception("Hand-written entry \"" + fw.headword + "\" is written twice");
        entry.headword = fw.headword;
        for (const std::string& line : fw.lines) {
            std::string indent(
                line.find_first_not_of(' ') == std::string::npos ? 0 : line.find_first_not_of(' '),
                ' ');
            for (std::string& l : wrapText(sourcetext::trimBlanks(line), indent, indent + "    "))
                entry.lines.push_back(std::move(l));
        }
    }
}

// Every lemma's senses, under a line for each part of speech. Returns the number of lemmas.
size_t addWordNetEntries(Entries& entries, WordNet& wordnet) {
    size_t count = 0;
    for (const auto& [key, lemma] : wordnet.lemmas()) {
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
        ++count;
    }
    return count;
}

// A form with an entry of its own gets notes at the top of it ("Also the plural of ...");
// any other gets an entry naming its bases with their first two senses, unless the lookup's
// suffix rules already lead from it to its one base. Fills in the two form counts of stats.
void addFormEntries(Entries& entries, const std::map<std::string, std::vector<FormOf>>& forms,
                    WordNet& wordnet, BuildStats& stats) {
    for (const auto& [form, bases] : forms) {
        auto existing = entries.find(foldCase(form));
        if (existing != entries.end()) {
            std::vector<std::string> notes;
            for (const FormOf& f : bases)
                for (std::string& l : wrapText("Also " + formPhrase(f) + ".", "", "    "))
                    notes.push_back(std::move(l));
            existing->second.lines.insert(existing->second.lines.begin(), notes.begin(),
                                          notes.end());
            stats.formLines += notes.size();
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
            const Lemma& base = wordnet.lemmas().at(f.base);
            int number = 1;
            for (uint32_t offset : base.offsets[f.pos]) {
                addSense(entry.lines, number, wordnet.synset(f.pos, offset), f.base, false);
                if (++number > 2)
                    break;
            }
        }
        entries.emplace(foldCase(form), std::move(entry));
        ++stats.formEntries;
    }
}

// The text: the opening entry about the dictionary with WordNet's licence, then every entry in
// the order of its folded headword, each closed by a separator.
std::vector<std::string> layOut(Entries& entries, const std::vector<std::string>& licence) {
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
    return out;
}

} // namespace

std::vector<std::string> buildDictionary(const std::string& wordnetDir,
                                         const std::vector<Entry>& handWritten,
                                         const std::vector<std::string>& licence,
                                         BuildStats* stats) {
    WordNet wordnet(wordnetDir);
    const auto forms = collectForms(wordnet);
    Entries entries;
    BuildStats counts;
    addHandWritten(entries, handWritten);
    counts.lemmas = addWordNetEntries(entries, wordnet);
    counts.handWritten = handWritten.size();
    addFormEntries(entries, forms, wordnet, counts);
    std::vector<std::string> out = layOut(entries, licence);
    if (stats)
        *stats = counts;
    return out;
}

} // namespace makedict
