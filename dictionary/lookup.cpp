// LookupDefinition: direct hit, hit after the suffix rules, or the not-found answer.
#include "dictionary/lookup.h"

#include "dictionary/suffixrules.h"
#include "platform/charcase.h"

namespace {

const std::string kNoData = "Sorry I have no data on that word";

} // namespace

void WriteDefinitionBlock(TMemo& memo, const DictionaryLines& lines, int n) {
    memo.AddLine("");
    memo.AddLine(lines.Line(n)); // line n itself, even when it is a separator
    const int count = lines.LineCount();
    for (int i = n + 1; i < count && lines.Line(i) != EntrySeparator; ++i)
        memo.AddLine(lines.Line(i));
    memo.AddLine("");
}

std::optional<std::string> LookupDefinition(const std::string& word, TMemo& Memo1,
                                            const DictionaryLines& lines) {
    const int j = lines.FindLine(word);
    if (j >= 0) {
        Memo1.Clear();
        WriteDefinitionBlock(Memo1, lines, j);
        Memo1.SetCaretPosition(1); // after the block's leading line break: the top of the entry
        Memo1.Refresh();
        return std::string("C: I outputted a defintion.");
    }

    std::string singular = word;
    const bool ruleApplied = applySuffixRules(singular);
    if (ruleApplied) {
        const int k = lines.FindLine(singular);
        // Kept as the program has always behaved: a singular hit on line 0 or 1 counts as none.
        if (k >= 2) {
            WriteDefinitionBlock(Memo1, lines, k);
            return std::nullopt;
        }
    }

    // One last try for a word typed with accents: the last form searched, accents taken off
    // ("café" finds "cafe", "cafés" finds it through its singular). It is answered as a
    // singular hit is; a word without accents is not searched again.
    const std::string& tried = ruleApplied ? singular : word;
    if (const std::string plain = UnaccentCp1252(tried); plain != tried) {
        const int k = lines.FindLine(plain);
        if (k >= 2) {
            WriteDefinitionBlock(Memo1, lines, k);
            return std::nullopt;
        }
    }

    Memo1.SetText(kNoData);
    return "C: " + Memo1.Text();
}
