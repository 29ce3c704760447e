// Which inflected forms get a note or an entry: the irregular ones of WordNet's exception lists,
// and the regular ones of its common single words (where a word also has irregular forms, only
// those regular forms that WordNet's own glosses use).
#include "tools/make-dictionary/forms.h"

#include "tools/make-dictionary/inflection.h"

#include <array>
#include <set>

namespace makedict {

namespace {

using Forms = std::map<std::string, std::vector<FormOf>>;

// The bases that have irregular forms, per part of speech; a verb's irregular "-ing" form is
// kept apart from its past forms, as each stands in for a different regular form.
struct IrregularBases {
    std::array<std::set<std::string>, PosCount> bases;
    std::set<std::string> ingBases;
};

// Adds form as a form of base, unless they are the same, WordNet lacks base as that part of
// speech, or the pair is there already.
void addForm(Forms& forms, const WordNet& wordnet, const std::string& form, const std::string& base,
             Pos pos, const std::string& kind) {
    if (form == base)
        return;
    auto it = wordnet.lemmas().find(base);
    if (it == wordnet.lemmas().end() || it->second.offsets[pos].empty())
        return;
    auto& list = forms[form];
    for (const FormOf& f : list)
        if (f.base == base && f.pos == pos)
            return;
    list.push_back({base, pos, kind});
}

// The forms of the exception lists, named by their ending; returns the bases they belong to.
IrregularBases addIrregularForms(Forms& forms, const WordNet& wordnet) {
    IrregularBases irregular;
    for (int pos = 0; pos < PosCount; ++pos) {
        for (const auto& [form, bases] : wordnet.exceptions(Pos(pos))) {
            for (const std::string& base : bases) {
                std::string kind;
                if (pos == Noun)
                    kind = "plural";
                else if (pos == Verb)
                    kind = form.ends_with("ing") ? "present participle"
                                                 : "past tense or past participle";
                else
                    kind = form.ends_with("est")  ? "superlative"
                           : form.ends_with("er") ? "comparative"
                                                  : "comparative or superlative";
                if (pos == Verb && form.ends_with("ing"))
                    irregular.ingBases.insert(base);
                else
                    irregular.bases[pos].insert(base);
                addForm(forms, wordnet, form, base, Pos(pos), kind);
            }
        }
    }
    return irregular;
}

// The regular forms of the single words that some sense spells in lower case. A word with
// irregular forms gets a regular one only where WordNet's own text uses it.
void addRegularForms(Forms& forms, const WordNet& wordnet, const IrregularBases& irregular) {
    for (const auto& [key, lemma] : wordnet.lemmas()) {
        if (!plainWord(key))
            continue;
        if (lemma.common[Noun] && !key.ends_with("ics") && !key.ends_with("ies")) {
            std::string form = plural(key);
            // Latin and Greek words keep an English plural beside theirs: "indexes", "viruses".
            if (!irregular.bases[Noun].count(key) || wordnet.attested(form) || key.ends_with("x") ||
                key.ends_with("us"))
                addForm(forms, wordnet, form, key, Noun, "plural");
            // "woman", "gentleman": the "-men" plural that WordNet's own rules know.
            if (key.ends_with("man")) {
                std::string men = key.substr(0, key.size() - 2) + "en";
                if (wordnet.attested(men))
                    addForm(forms, wordnet, men, key, Noun, "plural");
            }
        }
        if (lemma.common[Verb]) {
            addForm(forms, wordnet, thirdPerson(key), key, Verb, "third person singular");
            std::string past = pastTense(key);
            if (!irregular.bases[Verb].count(key) || wordnet.attested(past))
                addForm(forms, wordnet, past, key, Verb, "past tense and past participle");
            std::string ing = presentParticiple(key);
            if (!irregular.ingBases.count(key) || wordnet.attested(ing))
                addForm(forms, wordnet, ing, key, Verb, "present participle");
        }
        if (lemma.common[Adj] && !irregular.bases[Adj].count(key) && takesComparison(key)) {
            addForm(forms, wordnet, compared(key, "er"), key, Adj, "comparative");
            addForm(forms, wordnet, compared(key, "est"), key, Adj, "superlative");
        }
    }
}

} // namespace

std::map<std::string, std::vector<FormOf>> collectForms(const WordNet& wordnet) {
    Forms forms;
    const IrregularBases irregular = addIrregularForms(forms, wordnet);
    addRegularForms(forms, wordnet, irregular);
    return forms;
}

std::string formPhrase(const FormOf& form) {
    std::string phrase = "the " + form.kind + " of ";
    if (form.pos != Noun || form.kind != "plural")
        phrase += std::string("the ") + kPosWord[form.pos] + " ";
    return phrase + "\"" + form.base + "\"";
}

} // namespace makedict
