// Tests of DictionaryLines: how a text becomes lines (line ends, word wrap), line access, the
// case-insensitive line search and the capacity limit.
#include "dictionary/dictionarylines.h"
#include "dictionary/glyphwidths.h"
#include "platform/charcase.h"
#include "platform/exception.h"
#include "tests/support/seededrandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<std::string> linesOf(const DictionaryLines& d) {
    std::vector<std::string> out;
    for (int i = 0; i < d.LineCount(); ++i)
        out.emplace_back(d.Line(i));
    return out;
}

std::vector<std::string> load(const std::string& text) {
    DictionaryLines d;
    d.LoadText(text);
    return linesOf(d);
}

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

TEST(DictionaryLines, StartsWithTheDesignTimeText) {
    DictionaryLines d;
    EXPECT_EQ(linesOf(d), std::vector<std::string>{"Memo3"});
}

TEST(DictionaryLines, EveryKindOfLineEndBreaksAndAnEmptyLastLineIsNotCounted) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r", {"a"}},
        {"a\n", {"a"}},
        {"\r\n", {""}},
        {"\r\r\n", {"", ""}},
        {"\n\r", {"", ""}},
        {"a\n\n", {"a", ""}},
        {"a\nb\rc\r\nd", {"a", "b", "c", "d"}},
        {"~~~\r\ncat\r\n\r\nA small animal.\r\n~~~\r\n",
         {"~~~", "cat", "", "A small animal.", "~~~"}},
        {std::string("x\0y\n", 4), {std::string("x\0y", 3)}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(load(c.text), c.lines) << "text: " << testing::PrintToString(c.text);
}

TEST(DictionaryLines, LineOutsideTheRangeIsEmpty) {
    DictionaryLines d;
    d.LoadText("one\r\ntwo\r\n");
    ASSERT_EQ(d.LineCount(), 2);
    EXPECT_EQ(d.Line(1), "two");
    EXPECT_EQ(d.Line(2), "");
    EXPECT_EQ(d.Line(-1), "");
    EXPECT_EQ(d.Line(1 << 30), "");
}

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
    std::mt19937_64 rng = SeededRandom();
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
        d.LoadText(line + "\r\nend");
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

TEST(DictionaryLines, FindLineComparesWholeLinesIgnoringCaseUnderWindows1252) {
    DictionaryLines d;
    d.LoadText("~~~\r\nCat\r\n cat\r\ncat\r\n\r\n\xC9T\xC9\r\n~~~\r\n\r\nCAT\r\n\x8A"
               "a\r\n");
    struct Case {
        std::string searched;
        int line;
    };
    const Case cases[] = {
        {"cat", 1},       // the first of several equal lines wins
        {"CAT", 1},       //
        {" cat", 2},      // no trimming on either side
        {"cat ", -1},     //
        {"ca", -1},       // whole line against whole string
        {"", 4},          // the first empty line
        {"~~~", 0},       //
        {"\xE9t\xE9", 5}, // E acute, capital in the text, small in the search
        {"\x9A"
         "A",
         9},           // S caron, from 0x8A to 0x9A
        {"Memo3", -1}, // the text held before the load is gone
        {"dog", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(d.FindLine(c.searched), c.line) << testing::PrintToString(c.searched);
}

// The search folds every byte as FoldCp1252 does, in the hash (by words of eight, the plain ASCII
// ones without the table, and by single bytes) and in the comparison: one line per byte value
// and length, and each probe must find the first line that folds equal to it.
TEST(DictionaryLines, FindLineFoldsEveryByteAsFoldCp1252) {
    std::vector<std::string> lines;
    std::string text;
    for (size_t len : {3, 9, 16}) { // bytes only, a word and a tail, two words
        for (int b = 0; b < 256; ++b) {
            if (b == '\r' || b == '\n')
                continue;
            lines.emplace_back(len, static_cast<char>(b));
            text += lines.back() + "\n";
        }
    }
    DictionaryLines d;
    d.LoadText(text);
    ASSERT_EQ(linesOf(d), lines);
    for (const std::string& probe : lines) {
        int expected = -1;
        for (size_t i = 0; i < lines.size() && expected < 0; ++i)
            if (EqualsFoldCp1252(lines[i], probe))
                expected = static_cast<int>(i);
        EXPECT_EQ(d.FindLine(probe), expected) << testing::PrintToString(probe);
    }
}

TEST(DictionaryLines, FindLineSeesWrappedPiecesAsLines) {
    DictionaryLines d;
    const std::string full = std::string(113, 'a') + "@"; // the whole 689 px
    d.LoadText("head\r\n" + full + "tail\r\n");
    ASSERT_EQ(d.LineCount(), 3);
    EXPECT_EQ(d.FindLine("TAIL"), 2);
    EXPECT_EQ(d.FindLine(full + "tail"), -1);
}

// Many lines with many equal ones: the hash table must still answer the first equal line.
TEST(DictionaryLines, FindLineAgreesWithAScanOnALargeText) {
    std::mt19937_64 rng = SeededRandom();
    std::string text;
    std::vector<std::string> lines;
    // Short lines of few letters repeat often; longer ones take the hash's eight-byte steps,
    // with the neighbours of the capitals in ASCII ('@', '[', '`', '{') beside them.
    for (int i = 0; i < 20000; ++i) {
        std::string line;
        const bool longer = i % 2 == 1;
        const int len = std::uniform_int_distribution<int>(0, longer ? 19 : 4)(rng);
        for (int k = 0; k < len; ++k)
            line += longer ? "aAbBzZ@[`{\xC0\xE0"[rng() % 12] : "aAbB\xC0\xE0"[rng() % 6];
        lines.push_back(line);
        text += line + "\n";
    }
    DictionaryLines d;
    d.LoadText(text);
    ASSERT_EQ(d.LineCount(), static_cast<int>(lines.size()));
    auto fold = [](std::string s) {
        for (char& c : s)
            c = (c == 'A' || c == 'B' || c == 'Z' || c == '\xC0') ? static_cast<char>(c + 0x20) : c;
        return s;
    };
    std::vector<std::string> probes = {"", "abab", "aaaaa", "\xC0\xC0\xC0\xC0"};
    for (int i = 0; i < 400; ++i) {
        std::string probe = lines[rng() % lines.size()];
        if (i % 2 == 1) // the same line in other cases
            for (char& c : probe)
                c = (c == 'a' || c == 'b' || c == 'z' || c == '\xE0') ? static_cast<char>(c - 0x20)
                                                                      : fold(std::string(1, c))[0];
        probes.push_back(probe);
    }
    for (const std::string& probe : probes) {
        int expected = -1;
        for (size_t i = 0; i < lines.size() && expected < 0; ++i)
            if (fold(lines[i]) == fold(probe))
                expected = static_cast<int>(i);
        EXPECT_EQ(d.FindLine(probe), expected) << testing::PrintToString(probe);
    }
}

TEST(DictionaryLines, TextAboveTheCapacityIsRefusedAndTheOldContentStays) {
    DictionaryLines d(10);
    d.LoadText("0123456789"); // exactly the capacity is accepted
    EXPECT_EQ(d.Line(0), "0123456789");
    try {
        d.LoadText("0123456789\n");
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Text exceeds memo capacity");
    }
    EXPECT_EQ(linesOf(d), std::vector<std::string>{"0123456789"});
    EXPECT_EQ(d.FindLine("0123456789"), 0);
}

// A text that comes in piece by piece: bytes not yet arrived hold junk (line ends and letters),
// replaced by the real ones only as WaitFor hands them over, so a load that read ahead of the
// arrival would make other lines.
class JunkUntilArrived : public TextArrival {
public:
    JunkUntilArrived(std::string real, std::string& buffer, std::mt19937_64& rng)
        : m_real(std::move(real)), m_buffer(buffer), m_rng(rng) {}
    size_t WaitFor(size_t bytes) override {
        EXPECT_LE(bytes, m_real.size());
        // Only the final wait for the whole text may ask for bytes already there.
        EXPECT_TRUE(bytes > m_arrived || bytes == m_real.size())
            << "asked again for bytes it already had";
        const size_t step = std::uniform_int_distribution<size_t>(0, 40)(m_rng);
        const size_t upTo = std::min(m_real.size(), std::max(bytes, m_arrived + step));
        std::copy(m_real.begin() + m_arrived, m_real.begin() + upTo, m_buffer.begin() + m_arrived);
        m_arrived = upTo;
        return m_arrived;
    }
    size_t Arrived() const { return m_arrived; }

private:
    std::string m_real;
    std::string& m_buffer;
    size_t m_arrived = 0;
    std::mt19937_64& m_rng;
};

TEST(DictionaryLines, ATextLoadedWhileItArrivesGivesTheSameLines) {
    std::mt19937_64 rng = SeededRandom();
    std::vector<std::string> texts = {"", "a", "\r", "\r\n", "a\r", "a\r\nb", "\r\r\n\n\r"};
    for (int t = 0; t < 40; ++t) {
        std::string text;
        const int n = std::uniform_int_distribution<int>(0, 400)(rng);
        for (int i = 0; i < n; ++i)
            text += "ab \t\r\nW"[rng() % 8];
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        SCOPED_TRACE(testing::PrintToString(text));
        for (int round = 0; round < 5; ++round) {
            std::string buffer(text.size(), '\0');
            for (char& c : buffer)
                c = "\r\nx "[rng() % 4];
            JunkUntilArrived arrival(text, buffer, rng);
            DictionaryLines d;
            d.LoadText(std::move(buffer), arrival);
            EXPECT_EQ(linesOf(d), load(text));
        }
    }
}

TEST(DictionaryLines, ATextTooLargeIsRefusedOnlyOnceItHasArrivedWhole) {
    const std::string text = "0123456789\n";
    std::string buffer(text.size(), 'x');
    std::mt19937_64 rng = SeededRandom();
    JunkUntilArrived arrival(text, buffer, rng);
    DictionaryLines d(10);
    EXPECT_THROW(d.LoadText(std::move(buffer), arrival), Exception);
    EXPECT_EQ(arrival.Arrived(), text.size());
    EXPECT_EQ(linesOf(d), std::vector<std::string>{"Memo3"});
}

// The search index built by several threads answers every search as the one-thread index: the
// first equal line, across a text of many equal and case-varied lines.
TEST(DictionaryLines, AnIndexBuiltByManyThreadsAnswersAsOneThread) {
    std::mt19937_64 rng = SeededRandom();
    std::string text;
    std::vector<std::string> probes = {"", "absent line", "~~~"};
    for (int i = 0; i < 120000; ++i) {
        std::string line;
        const int len = std::uniform_int_distribution<int>(0, i % 3 == 0 ? 3 : 14)(rng);
        for (int k = 0; k < len; ++k)
            line += "aBc~\xC0"[rng() % 5];
        text += line + (i % 2 ? "\r\n" : "\n");
        if (i % 50 == 0) {
            for (char& c : line)
                c = c == 'a' ? 'A' : c == 'B' ? 'b' : c == '\xC0' ? '\xE0' : c;
            probes.push_back(line);
        }
    }
    DictionaryLines one;
    one.LoadText(text);
    for (int i = 0; i < one.LineCount(); i += 7)
        probes.emplace_back(one.Line(i));
    for (unsigned threads : {2u, 3u, 7u, 16u}) {
        SCOPED_TRACE(threads);
        std::string copy = text;
        WholeText whole(copy.size());
        DictionaryLines many;
        many.LoadText(std::move(copy), whole, threads);
        ASSERT_EQ(linesOf(many), linesOf(one));
        EXPECT_EQ(many.BytesHeld(), one.BytesHeld());
        int differ = 0;
        for (const std::string& probe : probes)
            differ += many.FindLine(probe) != one.FindLine(probe);
        EXPECT_EQ(differ, 0);
    }
}

// An index sized for too few distinct lines (an estimate that fell short) is made again at full
// size: the answers stay those of the index sized by the estimate, with one thread or several.
TEST(DictionaryLines, AnIndexSizedForTooFewDistinctLinesAnswersTheSame) {
    std::mt19937_64 rng = SeededRandom();
    std::string text;
    std::vector<std::string> probes = {"", "absent line", "Noun:"};
    for (int i = 0; i < 90000; ++i) {
        std::string line = i % 4 == 0 ? "Noun:" : "";
        const int len = std::uniform_int_distribution<int>(0, 12)(rng);
        for (int k = 0; k < len; ++k)
            line += "aBz \xC0"[rng() % 5];
        text += line + "\r\n";
        if (i % 97 == 0)
            probes.push_back(line);
    }
    DictionaryLines estimated;
    estimated.LoadText(text);
    for (int i = 0; i < estimated.LineCount(); i += 11)
        probes.emplace_back(estimated.Line(i));
    std::vector<int> expected;
    for (const std::string& probe : probes)
        expected.push_back(estimated.FindLine(probe));
    // The distinct lines number in the tens of thousands: hints of 1, of a few, and of just
    // under the true count all fall short.
    for (size_t hint : {size_t(1), size_t(40), size_t(20000)}) {
        for (unsigned threads : {1u, 2u, 5u}) {
            SCOPED_TRACE(testing::Message() << "hint " << hint << ", " << threads << " threads");
            std::string copy = text;
            WholeText whole(copy.size());
            DictionaryLines retried;
            retried.LoadText(std::move(copy), whole, threads, hint);
            ASSERT_EQ(linesOf(retried), linesOf(estimated));
            // The table that held every line is larger than the one sized for distinct lines
            // (and a table left full, with no free slot to end a search, is never searched).
            ASSERT_GT(retried.BytesHeld(), estimated.BytesHeld());
            int differ = 0;
            for (size_t i = 0; i < probes.size(); ++i)
                differ += retried.FindLine(probes[i]) != expected[i];
            EXPECT_EQ(differ, 0);
        }
    }
}

// Lines of tens of thousands of hanging blanks make blocks of line starts wider than 64 KiB,
// held whole: at every place in a block of 64 lines, lines and answers stay right.
TEST(DictionaryLines, LinesSpanningMoreThan64KiBKeepTheirStarts) {
    const std::string hanging = "a" + std::string(70000, ' '); // one line: the blanks hang
    for (int at : {0, 1, 62, 63, 64, 127, 130}) {
        SCOPED_TRACE(at);
        std::string text;
        std::vector<std::string> expected;
        for (int i = 0; i < 200; ++i) {
            if (i == at || i == at + 3) {
                text += hanging + "b\r\n";
                expected.push_back(hanging);
                expected.push_back("b");
            }
            const std::string line = "line " + std::to_string(i);
            text += line + "\r\n";
            expected.push_back(line);
        }
        DictionaryLines d;
        d.LoadText(text);
        ASSERT_EQ(linesOf(d), expected);
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(d.FindLine(expected[i]),
                      std::find(expected.begin(), expected.end(), expected[i]) - expected.begin());
    }
}
