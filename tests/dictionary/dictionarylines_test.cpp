// Tests of DictionaryLines: how a text becomes lines (line ends), line access, the capacity
// limit, a text loaded while it arrives, and line starts across wide blocks. Word wrap is tested in
// wordwrap_test.cpp, the line search in linesearch_test.cpp.
#include "dictionary/dictionarylines.h"
#include "dictionarylinestest.h"
#include "platform/exception.h"
#include "tests/support/seededrandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

TEST(DictionaryLines, StartsWithItsInitialText) {
    DictionaryLines d;
    EXPECT_EQ(linesOf(d), std::vector<std::string>{std::string(kPlaceholderLine)});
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
    d.loadText("one\r\ntwo\r\n");
    ASSERT_EQ(d.lineCount(), 2);
    EXPECT_EQ(d.line(1), "two");
    EXPECT_EQ(d.line(2), "");
    EXPECT_EQ(d.line(-1), "");
    EXPECT_EQ(d.line(1 << 30), "");
}

TEST(DictionaryLines, TextAboveTheCapacityIsRefusedAndTheOldContentStays) {
    DictionaryLines d(10);
    d.loadText("0123456789"); // exactly the capacity is accepted
    EXPECT_EQ(d.line(0), "0123456789");
    try {
        d.loadText("0123456789\n");
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Text exceeds memo capacity");
    }
    EXPECT_EQ(linesOf(d), std::vector<std::string>{"0123456789"});
    EXPECT_EQ(d.findLine("0123456789"), 0);
}

// A text that comes in piece by piece: bytes not yet arrived hold junk (line ends and letters),
// replaced by the real ones only as waitFor hands them over, so a load that read ahead of the
// arrival would make other lines.
class JunkUntilArrived : public TextArrival {
public:
    JunkUntilArrived(std::string real, std::string& buffer, std::mt19937_64& rng)
        : m_real(std::move(real)), m_buffer(buffer), m_rng(rng) {}
    size_t waitFor(size_t bytes) override {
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
    size_t arrived() const { return m_arrived; }

private:
    std::string m_real;
    std::string& m_buffer;
    size_t m_arrived = 0;
    std::mt19937_64& m_rng;
};

TEST(DictionaryLines, ATextLoadedWhileItArrivesGivesTheSameLines) {
    std::mt19937_64 rng = seededRandom();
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
            d.loadText(std::move(buffer), arrival);
            EXPECT_EQ(linesOf(d), load(text));
        }
    }
}

TEST(DictionaryLines, ATextTooLargeIsRefusedOnlyOnceItHasArrivedWhole) {
    const std::string text = "0123456789\n";
    std::string buffer(text.size(), 'x');
    std::mt19937_64 rng = seededRandom();
    JunkUntilArrived arrival(text, buffer, rng);
    DictionaryLines d(10);
    EXPECT_THROW(d.loadText(std::move(buffer), arrival), Exception);
    EXPECT_EQ(arrival.arrived(), text.size());
    EXPECT_EQ(linesOf(d), std::vector<std::string>{std::string(kPlaceholderLine)});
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
        d.loadText(text);
        ASSERT_EQ(linesOf(d), expected);
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(d.findLine(expected[i]),
                      std::find(expected.begin(), expected.end(), expected[i]) - expected.begin());
    }
}
