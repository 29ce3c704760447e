// Reply scoring and the phrase table's response draw.
#include "conversation/phrasetable.h"
#include "conversation/scoring.h"
#include "tests/support/fakeruntime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

// Fixture whose helpers follow the production path: normaliseInput runs first, then either the
// whole group choice or the per-group scores from the split words, both reading the same table.
class ScoringTest : public ::testing::Test {
protected:
    GroupChoice score(const std::string& input) const {
        return scoreReply(phrases, normaliseInput(input));
    }
    MatchScores scoresOf(const std::string& input) const {
        return scoreInput(phrases, splitWords(normaliseInput(input)));
    }

    PhraseTable phrases;
};

// One row of the score table: triggers fill slot 0 of groups in order, and group, score and reply
// are the choice expected for the input.
struct ScoreCase {
    const char* name;
    std::vector<std::string> triggers; // groups 0, 1, 2, ...
    std::string input;
    int group;
    double score;
    bool reply;
};

// Names the case in test listings instead of dumping the structure's bytes.
void PrintTo(const ScoreCase& c, std::ostream* os) {
    *os << c.name << ": \"" << c.input << '"';
}

class ScoreTable : public ScoringTest, public ::testing::WithParamInterface<ScoreCase> {};

TEST_P(ScoreTable, ChoosesGroupAndScore) {
    const ScoreCase& c = GetParam();
    // Slot 0 of a group holds its trigger; groups after the list stay empty, and an empty trigger
    // after group 0 ends the scan.
    for (size_t g = 0; g < c.triggers.size(); ++g)
        phrases[g][0] = c.triggers[g];
    const GroupChoice choice = score(c.input);
    EXPECT_EQ(choice.group, c.group);
    // Scores can be fractions such as 200/3 + 100, so they are compared within a tolerance.
    EXPECT_NEAR(choice.score, c.score, 1e-9);
    EXPECT_EQ(choice.reply, c.reply);
}

// Groups 0 to 2 hold triggers that match none of the inputs unless a case says otherwise.
const std::vector<std::string> kBase = {"opener", "closer", "remark"};
// The base is taken by value so each call builds its own list; extra triggers land at group 3
// onward, after the three fillers.
std::vector<std::string> with(std::vector<std::string> extra,
                              std::vector<std::string> base = kBase) {
    base.insert(base.end(), extra.begin(), extra.end());
    return base;
}

// Below group 1000 a score is matches/w*100 + matches/t*100, with w the input words and t the
// trigger words: "hello" against "hello there" gives 1/1*100 + 1/2*100 = 150. Ties keep the lowest
// group, and these cases put the reply cut between 150 (no reply) and 166.67 (reply).
INSTANTIATE_TEST_SUITE_P(
    Cases, ScoreTable,
    ::testing::Values(
        ScoreCase{"ExactWord", with({"hello"}), "hello", 3, 200, true},
        ScoreCase{"LongerTrigger", with({"hello there"}), "hello", 3, 150, false},
        ScoreCase{"LongerInput", with({"hello"}), "hello there", 3, 150, false},
        ScoreCase{"MarksRemoved", with({"hello"}), "Hello?", 3, 200, true},
        ScoreCase{"RemovedMarkLeavesEmptyWord", with({"hello"}), "hello ?", 3, 150, false},
        ScoreCase{"EmptyMiddleWord", with({"hello there"}), "hello , there", 3, 200.0 / 3 + 100,
                  true},
        ScoreCase{"RepeatsCountAgain", with({"hello"}), "hello hello hello", 3, 400, true},
        ScoreCase{"WholeWordsOnly", with({"hello"}), "he", 0, 0, false},
        ScoreCase{"TriggerCaseIgnored", with({"Hello There"}), "hello there", 3, 200, true},
        ScoreCase{"HighLettersNotLowered", with({"\xC9t\xE9"}), "\xE9t\xE9", 0, 0, false},
        ScoreCase{"TriggerPunctuationKept", with({"hello?"}), "hello", 0, 0, false},
        ScoreCase{"TieGoesToLowestGroup", with({"a b", "b a"}), "a b", 3, 200, true},
        ScoreCase{"NoMatchFallsBack", with({"hello"}), "xyz", 0, 0, false},
        ScoreCase{"EmptyTriggerEndsVisits", with({"x", "", "hello"}), "hello", 0, 0, false},
        ScoreCase{"EmptyGroupZeroStillScored",
                  {"", "closer", "remark"},
                  "x  y",
                  0,
                  100.0 / 3 + 100,
                  false},
        ScoreCase{"TriggerRepeatCountsOnce", with({"ha ha"}), "ha", 3, 150, false},
        ScoreCase{"LineBreakStaysInWord", with({"a b"}), "a\r\nb", 0, 0, false},
        ScoreCase{"TabIsNoSeparator", with({"a\tb"}), "a\tb", 3, 200, true},
        ScoreCase{"EmptyWordMatchesDoubleSpace", with({"a  b"}), "a  b", 3, 200, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Only ?, ! and , are dropped: "?!, ," keeps its one blank, and high bytes such as 0xC0 are not
// lowered.
TEST_F(ScoringTest, NormaliseLowersOnlyAZAndDropsThreeMarks) {
    EXPECT_EQ(normaliseInput("Why?! Yes, NO \xC0"), "why yes no \xC0");
    EXPECT_EQ(normaliseInput("?!, ,"), " ");
    EXPECT_EQ(normaliseInput("a.b;c"), "a.b;c");
}

// The count is spaces plus one, so two leading blanks give two empty words before "a"; of 60 words
// only indexes 0 to 50 are stored, while the count stays 60.
TEST_F(ScoringTest, SplitCountsSpacesAndStoresAtMost51Words) {
    const InputWords few = splitWords("  a");
    EXPECT_EQ(few.count, 3);
    EXPECT_EQ(few.words[0], "");
    EXPECT_EQ(few.words[2], "a");
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += (i ? " w" : "w") + std::to_string(i);
    const InputWords many = splitWords(text);
    EXPECT_EQ(many.count, 60);
    EXPECT_EQ(many.words[50], "w50");
}

// "w0" matches one of 60 words, giving 1/60*100 + 1/1*100; "w55" lies past the stored words, so
// group 4 scores 0 although the word is in the input.
TEST_F(ScoringTest, WordsPast51DoNotMatchButCountInW) {
    phrases[0][0] = "a";
    phrases[1][0] = "b";
    phrases[2][0] = "c";
    phrases[3][0] = "w0";
    phrases[4][0] = "w55";
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += (i ? " w" : "w") + std::to_string(i);
    const GroupChoice c = score(text);
    EXPECT_EQ(c.group, 3);
    EXPECT_DOUBLE_EQ(c.score, 100.0 / 60 + 100);
    EXPECT_EQ(scoresOf(text)[4], 0);
}

// Every group holds a non-empty trigger, so the scan reaches group 1000, which keeps its raw count
// (2 for "hello hello"); groups 1001 and 20000 get no score. Once group 999 matches, its 200 beats
// group 1000's raw 1.
TEST_F(ScoringTest, Group1000KeepsItsRawCountAndLaterGroupsAreNeverVisited) {
    for (int g = 0; g < kPhraseGroupCount; ++g)
        phrases[g][0] = "filler";
    phrases[1000][0] = "hello";
    phrases[1001][0] = "hello";
    phrases[20000][0] = "hello";
    GroupChoice c = score("hello hello");
    EXPECT_EQ(c.group, 1000);
    EXPECT_EQ(c.score, 2); // raw count: never a reply
    EXPECT_FALSE(c.reply);
    phrases[999][0] = "hello";
    c = score("hello");
    EXPECT_EQ(c.group, 999);
    EXPECT_EQ(c.score, 200);
    EXPECT_EQ(scoresOf("hello")[1000], 1);
}

// "r1", "r2", ... (built in a buffer: GCC 12 warns falsely on "r" + std::to_string here).
std::string responseName(int slot) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "r%d", slot);
    return buf;
}

// The literal matching rule: ' ' + word + ' ' searched in ' ' + lowered trigger + ' '.
std::vector<double> referenceScores(const PhraseTable& phrases,
                                    const std::vector<std::string>& words, int w) {
    // One entry per scored group; entries after a break stay 0.
    std::vector<double> m(kMatchScoreCount, 0);
    for (int g = 0; g < kMatchScoreCount; ++g) {
        const std::string& trigger = phrases[g][0];
        // Group 0 is scored even with an empty trigger; an empty trigger in any later group stops
        // the scan.
        if (g > 0 && trigger.empty())
            break;
        std::string target = " ";
        // Only A to Z are lowered, as normaliseInput does for the input.
        for (char ch : trigger)
            target += (ch >= 'A' && ch <= 'Z') ? char(ch + 32) : ch;
        target += ' ';
        // Only the stored words are searched, but w still divides by the full count, so words past
        // the limit lower the score.
        for (int i = 0; i < std::min(w, kInputWordCount); ++i)
            if (target.find(" " + words[i] + " ") != std::string::npos)
                m[g] += 1;
        // From group 1000 on the raw count is kept; t is spaces plus one, so "" and "a" both count
        // as one trigger word.
        if (g < 1000) {
            const int t = static_cast<int>(std::count(trigger.begin(), trigger.end(), ' ')) + 1;
            m[g] = (m[g] / w) * 100 + (m[g] / t) * 100;
        }
    }
    return m;
}

TEST_F(ScoringTest, AgreesWithTheLiteralSearchOnRandomTablesAndInputs) {
    // A fresh seed each run, shown in the trace so a failing table can be rebuilt.
    const uint32_t seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 gen(seed);
    // The vocabulary mixes case, kept and dropped marks and an empty word, so triggers and inputs
    // get double blanks and marks that must or must not match.
    const std::vector<std::string> vocab = {"a", "B", "cat", "Cat", "dog?", "", "x,", "be"};
    auto pick = [&](int n) { return static_cast<int>(gen() % n); };
    for (int round = 0; round < 60; ++round) {
        phrases.clear();
        // Up to 1100 groups, so some rounds reach the raw-count group 1000.
        const int groups = 1 + pick(1100);
        for (int g = 0; g < groups; ++g) {
            std::string t;
            const int n = pick(5);
            for (int i = 0; i < n; ++i)
                t += (i ? " " : "") + vocab[pick(vocab.size())];
            // Later groups never start empty, so only the optional clear below can end the scan
            // early.
            phrases[g][0] = (g > 0 && t.empty()) ? "z" : t;
        }
        if (pick(4) == 0)
            phrases[pick(groups)][0].clear();
        std::string input;
        // Up to 70 words, more than the 51 that are stored.
        const int n = 1 + pick(70);
        for (int i = 0; i < n; ++i)
            input += (i ? " " : "") + vocab[pick(vocab.size())];
        const InputWords split = splitWords(normaliseInput(input));
        const MatchScores scores = scoreInput(phrases, split);
        const std::vector<std::string> words(split.words.begin(), split.words.end());
        const std::vector<double> want = referenceScores(phrases, words, split.count);
        for (int g = 0; g < kMatchScoreCount; ++g)
            ASSERT_EQ(scores[g], want[g]) << "group " << g << " input '" << input << "'";
    }
}

TEST_F(ScoringTest, ResponseCountStopsAtTheFirstEmptySlotAndAtSlot25) {
    auto& g = phrases[7];
    EXPECT_EQ(phrases.responseCount(7), 0);
    g[1] = "a";
    g[2] = "b";
    g[4] = "after a gap";
    // Slot 4 is set but slot 3 is empty, so the count is 2; filling slots 1 to 25 gives 25, and a
    // trigger in group 8 does not add to it.
    EXPECT_EQ(phrases.responseCount(7), 2);
    for (int s = 1; s < kPhraseSlotCount; ++s)
        g[s] = responseName(s);
    phrases[8][0] = "next group";
    EXPECT_EQ(phrases.responseCount(7), 25);
}

TEST_F(ScoringTest, PickResponseDoublesTheFirstResponse) {
    // Each draw asks for 4 values, one more than the three responses, and the first comes out half
    // the time, so two draw values lead to slot 1; slot 5 lies past the gap at slot 4 and never
    // comes out.
    const uint32_t seed = 12345;
    FakeRuntime runtime(seed);
    phrases[5][1] = "first";
    phrases[5][2] = "second";
    phrases[5][3] = "third";
    phrases[5][5] = "never";
    std::map<std::string, int> seen;
    const int n = 40000;
    for (int i = 0; i < n; ++i)
        ++seen[phrases.pickResponse(5, runtime)];
    EXPECT_EQ(seen.size(), 3u) << "seed " << seed;
    EXPECT_NEAR(seen["first"], n / 2, n / 50) << "seed " << seed;
    EXPECT_NEAR(seen["second"], n / 4, n / 50) << "seed " << seed;
    EXPECT_NEAR(seen["third"], n / 4, n / 50) << "seed " << seed;
    for (const auto& d : runtime.draws())
        ASSERT_EQ(d.k, 4); // n + 1 values
}

TEST_F(ScoringTest, PickResponseEdges) {
    FakeRuntime runtime;
    // An empty group still draws once over one value and returns its empty slot 1; with one
    // response, draws 0 and 1 both give it, and a draw of 25 over a full group gives the last
    // slot.
    EXPECT_EQ(phrases.pickResponse(9, runtime), ""); // no responses: slot 1, after one draw
    ASSERT_EQ(runtime.draws().size(), 1u);
    EXPECT_EQ(runtime.draws()[0].k, 1);
    phrases[9][1] = "only";
    runtime.queueDraws({0, 1});
    EXPECT_EQ(phrases.pickResponse(9, runtime), "only");
    EXPECT_EQ(phrases.pickResponse(9, runtime), "only");
    for (int s = 1; s < kPhraseSlotCount; ++s)
        phrases[9][s] = responseName(s);
    runtime.queueDraws({25});
    EXPECT_EQ(phrases.pickResponse(9, runtime), "r25");
}

// The table holds every group as empty until it is written, whatever was written around it;
// groups stay where they are while later ones are added, and the loaders rely on that.
TEST_F(ScoringTest, PhraseTableGroupsReadEmptyUntilWrittenAndStayPut) {
    // Reads go through a const reference so they create no groups; at() throws for an index one
    // past the last group.
    const PhraseTable& table = phrases;
    EXPECT_EQ(table[20000], PhraseGroup{});
    EXPECT_THROW(table.at(kPhraseGroupCount), std::out_of_range);

    PhraseGroup& five = phrases[5];
    five[0] = "five";
    // The slot's address is kept to check that writing group 20000 moves no group already written.
    const std::string* slot = &five[0];
    phrases[20000][25] = "last";
    EXPECT_EQ(slot, &table[5][0]);
    EXPECT_EQ(*slot, "five");
    for (size_t g : {0u, 4u, 6u, 12345u, 19999u})
        EXPECT_EQ(table[g], PhraseGroup{}) << g;
    EXPECT_EQ(table.at(20000)[25], "last");
    EXPECT_EQ(phrases.responseCount(20000), 0); // slot 25 alone follows empty slots

    // Equality treats a group written back to empty like one never written, and clear() returns
    // every group to empty.
    PhraseTable copy = phrases;
    EXPECT_TRUE(copy == phrases);
    copy[7][1] = "x";
    EXPECT_FALSE(copy == phrases);
    copy[7][1].clear(); // a group written back to empty equals one never written
    EXPECT_TRUE(copy == phrases);

    phrases.clear();
    EXPECT_EQ(table[5], PhraseGroup{});
    EXPECT_EQ(table[20000], PhraseGroup{});
}

} // namespace
