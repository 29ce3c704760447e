// lookupDefinition: direct hit, hit after the suffix rules, or the not-found answer.
#include "dictionary/lookup.h"

#include "dictionary/spellingsuggester.h"
#include "dictionary/suffixrules.h"
#include "platform/charcase.h"

void writeDefinitionBlock(Memo& memo, const DictionaryLines& lines, int n) {
    // The block is put together aside and added in one append: a widget behind the memo then
    // changes once, and tells a screen reader of one insertion rather than one a line (a long
    // entry's hundreds of events flood it, and it drops what comes with them).
    TextMemo block(memo.text());
    const size_t before = block.textRef().size();
    block.addLine("");
    block.addLine(lines.line(n)); // line n itself, even when it is a separator
    const int count = lines.lineCount();
    for (int i = n + 1; i < count && lines.line(i) != kEntrySeparator; ++i)
        block.addLine(lines.line(i));
    block.addLine("");
    memo.appendText(std::string_view(block.textRef()).substr(before));
}

namespace {

// lookupDefinition, saying whether the word was found.
std::optional<std::string> lookUp(const std::string& word, Memo& outputPane,
                                  const DictionaryLines& lines, bool& found) {
    found = true;
    const int j = lines.findLine(word);
    if (j >= 0) {
        outputPane.clear();
        writeDefinitionBlock(outputPane, lines, j);
        outputPane.setCaretPosition(
            1); // after the block's leading line break: the top of the entry
        outputPane.refresh();
        return std::string("C: I outputted a defintion.");
    }

    std::string singular = word;
    const bool ruleApplied = applySuffixRules(singular);
    if (ruleApplied) {
        const int k = lines.findLine(singular);
        // Kept as the program has always behaved: a singular hit on line 0 or 1 counts as none.
        if (k >= 2) {
            writeDefinitionBlock(outputPane, lines, k);
            return std::nullopt;
        }
    }

    // One last try for a word typed with accents: the last form searched, accents taken off
    // ("café" finds "cafe", "cafés" finds it through its singular). It is answered as a
    // singular hit is; a word without accents is not searched again.
    const std::string& tried = ruleApplied ? singular : word;
    if (const std::string plain = unaccentCp1252(tried); plain != tried) {
        const int k = lines.findLine(plain);
        if (k >= 2) {
            writeDefinitionBlock(outputPane, lines, k);
            return std::nullopt;
        }
    }

    found = false;
    outputPane.setText(std::string(kNoDataAnswer));
    return "C: " + outputPane.text();
}

} // namespace

std::optional<std::string> lookupDefinition(const std::string& word, Memo& outputPane,
                                            const DictionaryLines& lines) {
    bool found;
    return lookUp(word, outputPane, lines, found);
}

std::optional<std::string> lookupDefinition(const std::string& word, Memo& outputPane,
                                            const DictionaryLines& lines,
                                            SpellingSuggester& suggester, std::string& didYouMean) {
    bool found;
    auto logLine = lookUp(word, outputPane, lines, found);
    didYouMean = found ? std::string() : didYouMeanText(suggester.suggest(word));
    return logLine;
}
