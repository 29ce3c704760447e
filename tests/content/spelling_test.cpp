// "Did you mean" on the bundled dictionary and frequency list: a table of common misspellings,
// each with the word meant, must find that word among the three suggestions and mostly first.
// The shares are printed; the test fails below 97% and 88%.
#include "dictionary/dictionarylines.h"
#include "dictionary/lookup.h"
#include "dictionary/spellingsuggester.h"
#include "platform/charcase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

struct Misspelling {
    const char* typed;
    const char* meant;
};

// Misspellings people commonly make: letters swapped, doubled or dropped, vowels confused, and
// words spelt as they sound. None of them is a headword, nor is its singular.
constexpr Misspelling kMisspellings[] = {
    {"recieve", "receive"},
    {"seperate", "separate"},
    {"definately", "definitely"},
    {"accomodate", "accommodate"},
    {"rythm", "rhythm"},
    {"occured", "occurred"},
    {"embarass", "embarrass"},
    {"neccessary", "necessary"},
    {"millenium", "millennium"},
    {"concious", "conscious"},
    {"wierd", "weird"},
    {"goverment", "government"},
    {"tommorow", "tomorrow"},
    {"existance", "existence"},
    {"independant", "independent"},
    {"questionaire", "questionnaire"},
    {"arguement", "argument"},
    {"cemetary", "cemetery"},
    {"untill", "until"},
    {"begining", "beginning"},
    {"beleive", "believe"},
    {"foriegn", "foreign"},
    {"freind", "friend"},
    {"gaurd", "guard"},
    {"greatful", "grateful"},
    {"harrass", "harass"},
    {"occassion", "occasion"},
    {"persue", "pursue"},
    {"posession", "possession"},
    {"reccomend", "recommend"},
    {"speach", "speech"},
    {"tounge", "tongue"},
    {"truely", "truly"},
    {"wich", "which"},
    {"writting", "writing"},
    {"thier", "their"},
    {"buisness", "business"},
    {"adress", "address"},
    {"agressive", "aggressive"},
    {"apparant", "apparent"},
    {"basicly", "basically"},
    {"comming", "coming"},
    {"commitee", "committee"},
    {"completly", "completely"},
    {"curiousity", "curiosity"},
    {"dilema", "dilemma"},
    {"dissapoint", "disappoint"},
    {"enviroment", "environment"},
    {"familar", "familiar"},
    {"finaly", "finally"},
    {"foward", "forward"},
    {"fourty", "forty"},
    {"garantee", "guarantee"},
    {"happend", "happened"},
    {"knowlege", "knowledge"},
    {"libary", "library"},
    {"maintainance", "maintenance"},
    {"medecine", "medicine"},
    {"noticable", "noticeable"},
    {"paralel", "parallel"},
    {"peice", "piece"},
    {"prefered", "preferred"},
    {"propoganda", "propaganda"},
    {"realy", "really"},
    {"refered", "referred"},
    {"relevent", "relevant"},
    {"religous", "religious"},
    {"resistence", "resistance"},
    {"sieze", "seize"},
    {"sucessful", "successful"},
    {"suprise", "surprise"},
    {"tatoo", "tattoo"},
    {"tendancy", "tendency"},
    {"threshhold", "threshold"},
    {"tyrany", "tyranny"},
    {"vaccuum", "vacuum"},
    {"yatch", "yacht"},
    {"fone", "phone"},
    {"nite", "night"},
    {"enuf", "enough"},
    {"thru", "through"},
    {"acheive", "achieve"},
    {"beautifull", "beautiful"},
    {"bizzare", "bizarre"},
    {"catagory", "category"},
    {"collegue", "colleague"},
    {"concensus", "consensus"},
    {"decieve", "deceive"},
    {"embarassment", "embarrassment"},
    {"exagerate", "exaggerate"},
    {"grammer", "grammar"},
    {"gaurantee", "guarantee"},
    {"hieght", "height"},
    {"humerous", "humorous"},
    {"immediatly", "immediately"},
    {"jewelery", "jewelry"},
    {"liason", "liaison"},
    {"mischievious", "mischievous"},
    {"mispell", "misspell"},
    {"neice", "niece"},
    {"occurence", "occurrence"},
    {"pasttime", "pastime"},
    {"privelege", "privilege"},
    {"pronounciation", "pronunciation"},
    {"recomend", "recommend"},
    {"rediculous", "ridiculous"},
    {"similiar", "similar"},
    {"sucess", "success"},
    {"vegtable", "vegetable"},
    {"visable", "visible"},
    {"wensday", "Wednesday"},
};

// Reads the whole file as bytes; a missing or unreadable file yields an empty string, which
// SetUpTestSuite takes to mean no bundled dictionary.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Loads the dictionary once for the whole suite into a shared static DictionaryLines, while each
// test gets its own SpellingSuggester, set up in SetUp, that reads from those shared lines.
class BundledSuggestions : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const std::string text = readFile(SOVEL_BUILT_DICTIONARY);
        // Leaving s_lines null here is what makes SetUp skip every test instead of crashing on a
        // null dereference.
        if (text.empty())
            return;
        s_lines = new DictionaryLines;
        s_lines->loadText(text);
    }
    // Runs after every test in the suite, so suggesters that still point at s_lines are gone by
    // the time it is deleted.
    static void TearDownTestSuite() {
        delete s_lines;
        s_lines = nullptr;
    }
    // Skips when either the dictionary or the frequency list is absent, so a build without bundled
    // content passes instead of failing.
    void SetUp() override {
        if (!s_lines || !std::filesystem::exists(SOVEL_BUILT_FREQUENCY))
            GTEST_SKIP() << "no bundled content in this build (SOVEL_CONTENT=OFF)";
        // Called before every test, so each test starts from a suggester freshly bound to the
        // shared lines and the frequency file.
        m_suggester.setSource(*s_lines, SOVEL_BUILT_FREQUENCY);
    }

    static DictionaryLines* s_lines;
    SpellingSuggester m_suggester;
};
DictionaryLines* BundledSuggestions::s_lines = nullptr;

// Joins words with ", " for the printed diagnostics; an empty list gives an empty string.
std::string joined(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& w : words)
        out += (out.empty() ? "" : ", ") + w;
    return out;
}

TEST_F(BundledSuggestions, MisspellingTableFindsTheWordMeant) {
    // The floor of 60 entries keeps the percentage thresholds meaningful; with only a handful of
    // entries, a single miss would swing the shares by many points.
    const int total = static_cast<int>(std::size(kMisspellings));
    ASSERT_GE(total, 60);
    int first = 0, inThree = 0;
    for (const Misspelling& m : kMisspellings) {
        // Each one is a miss of the lookup as the window makes it.
        ASSERT_EQ(lookupDefinition(m.typed, *s_lines).text, "Sorry I have no data on that word")
            << m.typed;

        // The search is only checked after the lookup has missed, which mirrors the window: a
        // suggestion is only offered for a word the dictionary does not have.
        const std::vector<std::string> got = m_suggester.suggest(m.typed);
        // The search ignores case, so "Weird" is as good as "weird" (the dictionary has only
        // the first).
        const auto at = std::find_if(got.begin(), got.end(), [&](const std::string& w) {
            return equalsFoldCp1252(w, m.meant);
        });
        if (at == got.begin())
            ++first;
        // Any position among the suggestions counts toward inThree, and each miss is printed with
        // what was offered instead.
        if (at != got.end())
            ++inThree;
        else
            std::printf("[ missed   ] %s -> %s, got: %s\n", m.typed, m.meant, joined(got).c_str());
        // A word that is found but not ranked first still counts as found, and it is printed so
        // the ranking can be inspected.
        if (at != got.end() && at != got.begin())
            std::printf("[ not first] %s -> %s, got: %s\n", m.typed, m.meant, joined(got).c_str());
    }
    // For example, with 100 entries, at least 97 meant words must appear somewhere among the
    // suggestions and at least 88 must be ranked first.
    const double firstShare = 100.0 * first / total, threeShare = 100.0 * inThree / total;
    std::printf("[ shares   ] %d misspellings: meant word among three %d (%.1f%%), first %d "
                "(%.1f%%)\n",
                total, inThree, threeShare, first, firstShare);
    EXPECT_GE(threeShare, 97.0);
    EXPECT_GE(firstShare, 88.0);
}

TEST_F(BundledSuggestions, HeadwordsAreNeverCorrected) {
    // Every 37th single-word headword of the whole dictionary, and the table's meant words.
    int checked = 0;
    // Starts at 1 because each candidate is judged by the line before it: a headword is the line
    // that follows kEntrySeparator. Sampling is by line index, so a headword is checked only when
    // its own line number is a multiple of 37.
    for (int i = 1; i < s_lines->lineCount(); ++i) {
        if (s_lines->line(i - 1) != kEntrySeparator || i % 37 != 0)
            continue;
        const std::string word(s_lines->line(i));
        // Multi-word headwords are skipped, since a typed word with a space is not what the
        // suggester is given here.
        if (word.find(' ') != std::string::npos)
            continue;
        // A word that is already a headword must produce no suggestion at all, not even itself.
        EXPECT_TRUE(m_suggester.suggest(word).empty()) << word;
        ++checked;
    }
    // The meant words are checked too, so that no entry in the table is one the suggester would
    // itself correct.
    for (const Misspelling& m : kMisspellings)
        EXPECT_TRUE(m_suggester.suggest(m.meant).empty()) << m.meant;
    // Guards against a sample that is too small, such as when the separator no longer matches and
    // almost no headwords are found.
    EXPECT_GT(checked, 1000);
}

TEST_F(BundledSuggestions, NothingCloseGivesNoSuggestion) {
    // Letter runs far from every word must produce an empty list, not the nearest words however
    // distant they are.
    for (const char* word : {"xqzvwk", "qqqqqqqq", "zxcvbnmlkj", "jjjjj"})
        EXPECT_TRUE(m_suggester.suggest(word).empty())
            << word << ": " << joined(m_suggester.suggest(word));
}

} // namespace
