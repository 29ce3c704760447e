// lookupDefinition: direct hit, hit after the suffix rules, or the not-found answer.
#include "dictionary/lookup.h"

#include "dictionary/spellingsuggester.h"
#include "dictionary/suffixrules.h"
#include "platform/charcase.h"

namespace {

constexpr std::string_view kCrLf = "\r\n";

// The output block of line n: an empty line, line n and the lines after it up to (not including)
// the next line that is exactly "~~~" or the end of the lines, an empty line; every line ends in
// CR LF. The caller shows it in one edit: a widget then changes once and tells a screen reader of
// one insertion rather than one a line (a long entry's hundreds of events flood it, and it drops
// what comes with them).
std::string definitionBlock(const DictionaryLines& lines, int n) {
    std::string block(kCrLf);
    block.append(lines.line(n)); // line n itself, even when it is a separator
    block.append(kCrLf);
    const int count = lines.lineCount();
    for (int i = n + 1; i < count && lines.line(i) != kEntrySeparator; ++i) {
        block.append(lines.line(i));
        block.append(kCrLf);
    }
    block.append(kCrLf);
    return block;
}

// lookupDefinition without the suggestions; found says whether the word was found.
Definition lookUp(const std::string& word, const DictionaryLines& lines, bool& found) {
    found = true;
    const int j = lines.findLine(word);
    if (j >= 0) {
        // The caret goes after the block's leading line break: the top of the entry. The log
        // text, misspelling included, is the program's own and is written exactly as it stands.
        return {definitionBlock(lines, j), 1, "C: I outputted a defintion.", {}};
    }

    std::string singular = word;
    const bool ruleApplied = applySuffixRules(singular);
    if (ruleApplied) {
        const int k = lines.findLine(singular);
        // A quirk kept on purpose: a singular hit on line 0 or 1 counts as none, so a headword
        // there is found only as typed.
        if (k >= 2)
            return {definitionBlock(lines, k), std::nullopt, std::nullopt, {}};
    }

    // One last try for a word typed with accents: the last form searched, accents taken off
    // ("café" finds "cafe", "cafés" finds it through its singular). It is answered as a
    // singular hit is; a word without accents is not searched again.
    const std::string& tried = ruleApplied ? singular : word;
    if (const std::string plain = unaccentCp1252(tried); plain != tried) {
        const int k = lines.findLine(plain);
        if (k >= 2)
            return {definitionBlock(lines, k), std::nullopt, std::nullopt, {}};
    }

    found = false;
    std::string answer(kNoDataAnswer);
    std::string logLine = "C: " + answer;
    return {std::move(answer), std::nullopt, std::move(logLine), {}};
}

} // namespace

Definition lookupDefinition(const std::string& word, const DictionaryLines& lines) {
    bool found;
    return lookUp(word, lines, found);
}

Definition lookupDefinition(const std::string& word, const DictionaryLines& lines,
                            SpellingSuggester& suggester) {
    bool found;
    Definition answer = lookUp(word, lines, found);
    if (!found)
        answer.didYouMean = didYouMeanText(suggester.suggest(word));
    return answer;
}
