// The line search of DictionaryLines: whole lines compared ignoring case under Windows-1252, the
// first equal line answered, wrapped pieces seen as lines, and the search index built by several
// threads or made again when sized for too few distinct lines answering as the plain one.
#include "dictionary/dictionarylines.h"
#include "dictionarylinestest.h"
#include "platform/charcase.h"
#include "tests/support/seededrandom.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

TEST(DictionaryLines, FindLineComparesWholeLinesIgnoringCaseUnderWindows1252) {
    DictionaryLines d;
    d.loadText("~~~\r\nCat\r\n cat\r\ncat\r\n\r\n\xC9T\xC9\r\n~~~\r\n\r\nCAT\r\n\x8A"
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
         9},                                 // S caron, from 0x8A to 0x9A
        {std::string(kPlaceholderLine), -1}, // the text held before the load is gone
        {"dog", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(d.findLine(c.searched), c.line) << testing::PrintToString(c.searched);
}

// The search folds every byte as foldCp1252 does, in the hash (by words of eight, the plain ASCII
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
    d.loadText(text);
    ASSERT_EQ(linesOf(d), lines);
    for (const std::string& probe : lines) {
        int expected = -1;
        for (size_t i = 0; i < lines.size() && expected < 0; ++i)
            if (equalsFoldCp1252(lines[i], probe))
                expected = static_cast<int>(i);
        EXPECT_EQ(d.findLine(probe), expected) << testing::PrintToString(probe);
    }
}

TEST(DictionaryLines, FindLineSeesWrappedPiecesAsLines) {
    DictionaryLines d;
    const std::string full = std::string(113, 'a') + "@"; // the whole 689 px
    d.loadText("head\r\n" + full + "tail\r\n");
    ASSERT_EQ(d.lineCount(), 3);
    EXPECT_EQ(d.findLine("TAIL"), 2);
    EXPECT_EQ(d.findLine(full + "tail"), -1);
}

// Many lines with many equal ones: the hash table must still answer the first equal line.
TEST(DictionaryLines, FindLineAgreesWithAScanOnALargeText) {
    std::mt19937_64 rng = seededRandom();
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
    d.loadText(text);
    ASSERT_EQ(d.lineCount(), static_cast<int>(lines.size()));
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
        EXPECT_EQ(d.findLine(probe), expected) << testing::PrintToString(probe);
    }
}

// The search index built by several threads answers every search as the one-thread index: the
// first equal line, across a text of many equal and case-varied lines.
TEST(DictionaryLines, AnIndexBuiltByManyThreadsAnswersAsOneThread) {
    std::mt19937_64 rng = seededRandom();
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
    one.loadText(text);
    for (int i = 0; i < one.lineCount(); i += 7)
        probes.emplace_back(one.line(i));
    for (unsigned threads : {2u, 3u, 7u, 16u}) {
        SCOPED_TRACE(threads);
        std::string copy = text;
        WholeText whole(copy.size());
        DictionaryLines many;
        many.loadText(std::move(copy), whole, threads);
        ASSERT_EQ(linesOf(many), linesOf(one));
        EXPECT_EQ(many.bytesHeld(), one.bytesHeld());
        int differ = 0;
        for (const std::string& probe : probes)
            differ += many.findLine(probe) != one.findLine(probe);
        EXPECT_EQ(differ, 0);
    }
}

// An index sized for too few distinct lines (an estimate that fell short) is made again at full
// size: the answers stay those of the index sized by the estimate, with one thread or several.
TEST(DictionaryLines, AnIndexSizedForTooFewDistinctLinesAnswersTheSame) {
    std::mt19937_64 rng = seededRandom();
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
    estimated.loadText(text);
    for (int i = 0; i < estimated.lineCount(); i += 11)
        probes.emplace_back(estimated.line(i));
    std::vector<int> expected;
    for (const std::string& probe : probes)
        expected.push_back(estimated.findLine(probe));
    // The distinct lines number in the tens of thousands: hints of 1, of a few, and of just
    // under the true count all fall short.
    for (size_t hint : {size_t(1), size_t(40), size_t(20000)}) {
        for (unsigned threads : {1u, 2u, 5u}) {
            SCOPED_TRACE(testing::Message() << "hint " << hint << ", " << threads << " threads");
            std::string copy = text;
            WholeText whole(copy.size());
            DictionaryLines retried;
            retried.loadText(std::move(copy), whole, threads, hint);
            ASSERT_EQ(linesOf(retried), linesOf(estimated));
            // The table that held every line is larger than the one sized for distinct lines
            // (and a table left full, with no free slot to end a search, is never searched).
            ASSERT_GT(retried.bytesHeld(), estimated.bytesHeld());
            int differ = 0;
            for (size_t i = 0; i < probes.size(); ++i)
                differ += retried.findLine(probes[i]) != expected[i];
            EXPECT_EQ(differ, 0);
        }
    }
}
