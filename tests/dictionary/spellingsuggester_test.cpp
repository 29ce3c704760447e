// Tests of the "did you mean" suggestions on a small dictionary: which kinds of slips find the
// word meant, how the frequency list orders equally close words, that a headword is never
// corrected, that nothing close gives nothing, and the status bar's text.
#include "dictionary/dictionarylines.h"
#include "dictionary/spellingsuggester.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Words = std::vector<std::string>;

std::string dictionaryOf(const Words& headwords) {
    std::string text = "~~~\r\n";
    for (const std::string& w : headwords)
        text += w + "\r\nA definition.\r\n~~~\r\n";
    return text;
}

const Words kHeadwords = {"receive",   "relieve", "deceive", "separate", "until",
                          "beginning", "phone",   "which",   "wish",     "with",
                          "cat",       "Paris",   "night",   "rhythm",   "ice cream",
                          "o'clock",   "cart",    "cast",    "Mark",     "mark"};

// "which" and "cast" are common, "wish" and "cart" less; the others are not listed.
const char* const kFrequency = "#10\nwhich\ncast\n#50\r\nwish\ncart\n";

class Suggestions : public ::testing::Test {
protected:
    void SetUp() override {
        m_lines.loadText(dictionaryOf(kHeadwords));
        m_dir.write("frequency.txt", kFrequency);
        m_suggester.setSource(m_lines, m_dir.path("frequency.txt"));
    }

    TempDir m_dir;
    DictionaryLines m_lines;
    SpellingSuggester m_suggester;
};

TEST_F(Suggestions, FindsTheWordMeantFirst) {
    const struct {
        const char* typed;
        const char* first;
    } cases[] = {
        {"recieve", "receive"},                             // swapped letters
        {"seperate", "separate"},                           // a vowel for a vowel
        {"untill", "until"},                                // a doubled letter
        {"begining", "beginning"},                          // a dropped one
        {"rythm", "rhythm"},                                // a silent letter left out
        {"fone", "phone"},                                  // spelt as it sounds
        {"nite", "night"},         {"recieves", "receive"}, // through the singular
        {"paris?", "Paris"}, // marks and blanks around the word, capitals as stored
        {"  cat", "cat"},          {"oclock", "o'clock"},
        {"wich", "which"}, // "wish" is as close but rarer
    };
    for (const auto& c : cases) {
        const Words got = m_suggester.suggest(c.typed);
        ASSERT_FALSE(got.empty()) << "'" << c.typed << "'";
        EXPECT_EQ(got[0], c.first) << c.typed;
    }
    // Spellings that differ in capitals only are one suggestion, in small letters where the
    // dictionary has them so.
    EXPECT_EQ(m_suggester.suggest("marrk"), Words{"mark"});
    // Each once, closest first: "recieve" is a swap from "receive", a letter from "relieve". The
    // first letter is taken as typed: "deceive", a letter away too, is not searched.
    EXPECT_EQ(m_suggester.suggest("recieve"), (Words{"receive", "relieve"}));
}

TEST_F(Suggestions, TheFrequencyListOrdersEquallyCloseWords) {
    // "cadt" is a key next door from both "cart" and "cast": the commoner comes first.
    EXPECT_EQ(m_suggester.suggest("cadt"), (Words{"cast", "cart", "cat"}));
    // Without the list every word is as common: the closer one first, then the dictionary's order.
    SpellingSuggester unlisted;
    unlisted.setSource(m_lines, m_dir.path("no-such-file.txt"));
    EXPECT_EQ(unlisted.suggest("cadt"), (Words{"cart", "cast", "cat"}));
}

TEST_F(Suggestions, HeadwordsAreNeverCorrectedAndFarWordsGetNothing) {
    for (const std::string& w : kHeadwords)
        EXPECT_EQ(m_suggester.suggest(w), Words{}) << w;
    EXPECT_EQ(m_suggester.suggest("PARIS"), Words{});
    for (const char* far : {"xqzv", "zzzzzzzz", "catalogue", "ice craem", "c", ""})
        EXPECT_EQ(m_suggester.suggest(far), Words{}) << far;
}

TEST_F(Suggestions, ABackgroundBuildAnswersAsABuildOnDemand) {
    SpellingSuggester background;
    background.setSource(m_lines, m_dir.path("frequency.txt"));
    background.buildInBackground();
    background.buildInBackground(); // a second call starts nothing more
    for (const char* typed : {"recieve", "wich", "fone", "untill"})
        EXPECT_EQ(background.suggest(typed), m_suggester.suggest(typed)) << typed;
    EXPECT_GT(background.bytesHeld(), 0u);
    background.reset();
    EXPECT_EQ(background.suggest("recieve"), Words{}); // no source any more
    EXPECT_EQ(background.bytesHeld(), 0u);
}

TEST(DidYouMeanText, ListsTheWordsOrNothing) {
    EXPECT_EQ(didYouMeanText({"receive", "relieve", "deceive"}),
              "Did you mean: receive, relieve, deceive?");
    EXPECT_EQ(didYouMeanText({"cat"}), "Did you mean: cat?");
    EXPECT_EQ(didYouMeanText({}), "");
}

} // namespace
