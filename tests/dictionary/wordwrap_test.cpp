// Word wrap of DictionaryLines: lines wider than the dictionary pane break as an edit control
// breaks them (after the last blank that fits, inside a word wider than the line), measured with
// the pane font's glyph widths.
#include "dictionary/dictionarylines.h"
#include "dictionary/glyphwidths.h"
#include "dictionarylinestest.h"
#include "tests/support/seededrandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

int widthOf(const std::string& s) {
    int x = 0;
    for (char c : s)
        x += glyphwidths::kAdvance[static_cast<unsigned char>(c)];
    return x;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

TEST(DictionaryLines, NoGlyphIsWiderThanTheShortLineBound) {
    for (int b = 0; b < 256; ++b) {
        if (b == '\t') // a tab moves to the next tab stop instead
            continue;
        EXPECT_LE(glyphwidths::kAdvance[b], glyphwidths::kMaxAdvance) << "byte " << b;
    }
}

// 'a', 'x' and 'b' are 6 px, '@' 11 px, 'i' 2 px and a blank 3 px wide, so 113 'a' and a '@'
// fill the 689 px exactly.
TEST(DictionaryLines, WrapsLongLinesLikeAnEditControl) {
    for (auto [c, width] : std::initializer_list<std::pair<char, int>>{
             {'a', 6}, {'x', 6}, {'b', 6}, {'@', 11}, {'i', 2}, {' ', 3}})
        ASSERT_EQ(glyphwidths::kAdvance[static_cast<unsigned char>(c)], width) << c;
    const std::string a113(113, 'a'), a114(114, 'a'), full = a113 + "@";
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"fits exactly", full, {full}},
        {"word wider than the line is broken inside", full + "a", {full, "a"}},
        {"word wider than two lines", full + full + "aaa", {full, full, "aaa"}},
        {"break after the last blank, blank kept on the first piece",
         "x " + a113 + " bb",
         {"x " + a113 + " ", "bb"}},
        {"last character fits to the pixel", a114 + " i", {a114 + " i"}},
        {"blanks that do not fit hang at the end", full + "   b", {full + "   ", "b"}},
        {"hanging blanks at the end of the text line add no line", full + "    ", {full + "    "}},
        {"each text line wraps on its own", full + "a\r\nb", {full, "a", "b"}},
        // 14 tabs reach 672 px at the tab stops; "abc" then ends at 690 px.
        {"tabs advance to tab stops",
         std::string(14, '\t') + "abc",
         {std::string(14, '\t'), "abc"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(load(c.text), c.lines) << c.what;
}

// Random lines of words and blanks: the pieces give back the line, none is wider than the memo
// unless it is one character or ends in hanging blanks, and no piece could have taken the next
// piece's first word.
TEST(DictionaryLines, WrapPropertiesOnRandomLines) {
    std::mt19937_64 rng = seededRandom();
    const std::string alphabet = "aiWm.,-' \xC9\xE9\x97";
    for (int round = 0; round < 200; ++round) {
        std::string line;
        const int n = std::uniform_int_distribution<int>(0, 600)(rng);
        for (int i = 0; i < n; ++i) {
            const bool longWord = std::uniform_int_distribution<int>(0, 50)(rng) == 0;
            line += longWord ? std::string(120, 'm')
                             : std::string(1, alphabet[rng() % alphabet.size()]);
        }
        DictionaryLines d;
        d.loadText(line + "\r\nend");
        const std::vector<std::string> pieces = linesOf(d);
        ASSERT_FALSE(pieces.empty());
        ASSERT_EQ(pieces.back(), "end");
        std::string joined;
        for (size_t i = 0; i + 1 < pieces.size(); ++i) {
            const std::string& p = pieces[i];
            joined += p;
            ASSERT_FALSE(p.empty() && !line.empty()) << "empty piece " << i;
            std::string core = p;
            while (!core.empty() && isBlank(core.back()))
                core.pop_back();
            if (core.size() > 1) {
                EXPECT_LE(widthOf(core), glyphwidths::kWrapWidth) << "piece " << i;
            }
            if (i + 2 < pieces.size()) {
                // The rest of the line's first word (up to its first blank) did not fit.
                const std::string rest = line.substr(joined.size());
                ASSERT_FALSE(isBlank(rest[0])) << "piece " << i + 1 << " begins with a blank";
                const size_t w = std::min(rest.find_first_of(" \t"), rest.size());
                if (!p.empty() && isBlank(p.back())) {
                    EXPECT_GT(widthOf(p + rest.substr(0, w)), glyphwidths::kWrapWidth)
                        << "piece " << i;
                } else { // broken inside a word: not even one more character fitted
                    EXPECT_GT(widthOf(p + rest.substr(0, 1)), glyphwidths::kWrapWidth)
                        << "piece " << i;
                }
            }
        }
        EXPECT_EQ(joined, line);
    }
}
