// The dictionary layout check refuses every text the "define" lookup could trip over; the
// generator's text helpers keep lines whole; the real WordNet build answers typical requests.
#include "dictionary/dictionarylines.h"
#include "dictionary/lookup.h"
#include "platform/exception.h"
#include "tools/make-dictionary/builder.h"
#include "tools/make-dictionary/dictformat.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace makedict;

namespace {

// The about headword and licence notice that sound() carries in its first entry, with the notice
// split over two indented lines.
const CheckRules kRules{"about this dictionary", "Licence notice here."};

// Indexes that the bad cases use: 0 opening separator, 1 to 3 the about entry, 5 "cat", 7 cat's
// sense line, 8 separator, 9 "dog", 12 the closing separator.
std::vector<std::string> sound() {
    return {"~~~",
            "about this dictionary",
            "  Licence notice",
            "  here.",
            "~~~",
            "cat",
            "Noun:",
            " 1. a small furry animal",
            "~~~",
            "dog",
            "Noun:",
            " 1. a loyal animal",
            "~~~"};
}

// A line that the memo holds whole but the output pane, in its wider face, would break.
std::string widerThanThePaneOnly() {
    std::string line;
    while (paneWidth(line) <= kMaxPaneWidth)
        line += "mo ";
    return line;
}

struct BadCase {
    const char* name;
    std::vector<std::string> lines;
    const char* expected; // part of the first problem reported
};

} // namespace

TEST(DictionaryCheck, AcceptsSoundText) {
    EXPECT_TRUE(checkDictionary(sound(), kRules).empty());
}

TEST(DictionaryCheck, RefusesEachBrokenRule) {
    // `with` inserts a line before index at, so the old line at that index moves down one;
    // `replaced` overwrites that index in place.
    auto with = [](size_t at, std::string line) {
        auto l = sound();
        l.insert(l.begin() + at, line);
        return l;
    };
    auto replaced = [](size_t at, std::string line) {
        auto l = sound();
        l[at] = line;
        return l;
    };
    std::vector<BadCase> cases = {
        {"empty line", with(7, ""), "empty line"},
        {"blank-only line", with(7, "   "), "empty line"},
        {"text equal to a headword", with(7, "Dog"), "equals the headword"},
        {"text equal under Windows-1252 folding",
         [] {
             // Renames cat's headword and adds, inside dog's entry, a line that equals the new
             // headword only after Windows-1252 case folding.
             auto l = sound();
             l[5] = "caf\xE9";
             l.insert(l.begin() + 11, "CAF\xC9");
             return l;
         }(),
         "equals the headword"},
        {"too wide", with(7, std::string(120, 'm')), "wider than the memo"},
        {"too wide for the pane", with(7, widerThanThePaneOnly()), "wider than the output pane"},
        {"separator with blanks", with(7, " ~~~"), "separator with blanks"},
        {"no closing separator",
         [] {
             auto l = sound();
             // Drops the final "~~~", which leaves dog's entry unclosed.
             l.pop_back();
             return l;
         }(),
         "not followed"},
        {"missing headword", with(9, "~~~"), "separator follows a separator"},
        {"repeated headword", replaced(9, "CAT"), "repeats line"},
        {"wrong first entry", replaced(1, "aardvark"), "first entry must be"},
        {"licence missing", replaced(3, "elsewhere."), "lacks the notice"},
        {"control byte", with(7, "tab\there"), "control or unassigned"},
        {"unassigned Windows-1252 byte", with(7, "odd \x81 byte"), "control or unassigned"},
        {"headword with a blank", replaced(5, "cat "), "blanks around it"},
        {"no opening separator", std::vector<std::string>{"cat", "~~~"}, "must start"},
    };
    ASSERT_LE(lineWidth(widerThanThePaneOnly()), kMaxLineWidth);
    // The expected text may appear in any reported problem, not only the first, since one broken
    // line can trip several rules; the first problem is shown on failure.
    for (const BadCase& c : cases) {
        auto problems = checkDictionary(c.lines, kRules);
        ASSERT_FALSE(problems.empty()) << c.name;
        bool found = false;
        for (const auto& p : problems)
            found = found || p.find(c.expected) != std::string::npos;
        EXPECT_TRUE(found) << c.name << ": " << problems.front();
    }
}

TEST(DictionaryText, WrapKeepsEveryLineWithinTheWidthAndLosesNoWord) {
    std::string text;
    // Every seventh word is a wide "WWWWWW" word; the others are narrow, so breaks fall at uneven
    // points.
    for (int i = 0; i < 60; ++i)
        text += (i % 7 == 0 ? "WWWWWW" : "word") + std::to_string(i) + " ";
    // " 1. " starts the first line and four blanks start each later line; each line is checked
    // against 300, prefix included.
    auto lines = wrapText(text, " 1. ", "    ", 300);
    ASSERT_GT(lines.size(), 3u);
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_LE(lineWidth(lines[i]), 300) << lines[i];
        EXPECT_EQ(lines[i].substr(0, 4), i == 0 ? " 1. " : "    ");
        // The text ends with a blank, so rejoining the bodies with one blank each matches it
        // exactly only if no word is lost, split or repeated.
        joined += lines[i].substr(4) + " ";
    }
    EXPECT_EQ(joined, text);
}

// The pane's limit wraps on its own, wherever it is the narrower one.
TEST(DictionaryText, WrapKeepsEveryLineWithinThePaneWidth) {
    std::string text;
    for (int i = 0; i < 80; ++i)
        text += (i % 5 == 0 ? "WMW" : "wim") + std::to_string(i) + " ";
    // The memo limit of 10000 never binds, so each break here comes from the pane limit of 250.
    auto lines = wrapText(text, "", "  ", 10000, 250);
    ASSERT_GT(lines.size(), 3u);
    std::string joined;
    for (const std::string& line : lines) {
        EXPECT_LE(paneWidth(line), 250) << line;
        // Strips the first line's empty prefix or a later line's two-blank prefix before
        // rejoining.
        joined += line.substr(line.find_first_not_of(' ')) + " ";
    }
    EXPECT_EQ(joined, text);
    // Each line is full: its next word would not have fitted.
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        // Takes the first word of the next line, which starts after its two-blank prefix and ends
        // at the next blank.
        const std::string next = lines[i + 1].substr(2, lines[i + 1].find(' ', 2) - 2);
        EXPECT_GT(paneWidth(lines[i] + " " + next), 250) << lines[i];
    }
}

TEST(DictionaryText, ParseEntriesNeedsClosedEntries) {
    // "b" is a closed entry with no text lines; an entry that is never closed, or text before the
    // first separator, throws.
    auto entries = parseEntries({"~~~", "a", "x", "y", "~~~", "b", "~~~"});
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].headword, "a");
    EXPECT_EQ(entries[0].lines, (std::vector<std::string>{"x", "y"}));
    EXPECT_TRUE(entries[1].lines.empty());
    EXPECT_THROW(parseEntries({"~~~", "a", "x"}), Exception);
    EXPECT_THROW(parseEntries({"a", "~~~"}), Exception);
}

// Our entry files merge case-folded: the earlier file's spelling and lines come first.
TEST(DictionaryText, MergeEntriesJoinsFilesAndRefusesRepeatsWithinOne) {
    std::vector<Entry> functionWords{{"will", {"Modal verb: x"}}, {"the", {"Article: y"}}};
    std::vector<Entry> names{{"Bob", {"Name: b"}}, {"Will", {"Name: w"}}};
    // "will" and "Will" join under the first file's spelling, with lines in file order; "Bob"
    // comes after "the", so entries new in a later file follow the earlier file's entries.
    auto merged = mergeEntries({functionWords, names});
    ASSERT_EQ(merged.size(), 3u);
    EXPECT_EQ(merged[0].headword, "will");
    EXPECT_EQ(merged[0].lines, (std::vector<std::string>{"Modal verb: x", "Name: w"}));
    EXPECT_EQ(merged[2].headword, "Bob");
    // "bob" and "BOB" repeat within one file, which throws.
    EXPECT_THROW(mergeEntries({names, {{"bob", {"x"}}, {"BOB", {"y"}}}}), Exception);
}

// The whole build from Debian's WordNet: slow-ish (seconds), so one test covers the lot.
TEST(DictionaryBuild, WordNetDictionaryAnswersCommonRequests) {
    const std::string wordnet = "/usr/share/wordnet";
    const std::string copyright = "/usr/share/doc/wordnet-base/copyright";
    if (!std::filesystem::exists(wordnet + "/data.noun") || !std::filesystem::exists(copyright))
        GTEST_SKIP() << "wordnet-base is not installed";
    std::vector<std::vector<Entry>> handWritten;
    for (const char* file : {"function-words.txt", "given-names.txt"}) {
        std::ifstream in(std::string(SOVEL_CONTENT_DIR) + "/dictionary/" + file, std::ios::binary);
        ASSERT_TRUE(in) << file;
        std::vector<std::string> fileLines;
        // The hand-written files have CR LF line ends; std::getline leaves the CR, so it is
        // removed before parsing.
        for (std::string l; std::getline(in, l);) {
            if (!l.empty() && l.back() == '\r')
                l.pop_back();
            fileLines.push_back(l);
        }
        handWritten.push_back(parseEntries(fileLines));
    }
    auto lines = buildDictionary(wordnet, mergeEntries(handWritten), readLicence(copyright));
    // The built text must pass the same check that the real rules apply.
    ASSERT_TRUE(checkDictionary(lines, {kAboutHeadword, kLicenceNotice}).empty());

    // Joined with CR LF, as the program's dictionary file is, then loaded as the program loads it.
    std::string text;
    for (const auto& l : lines)
        text += l + "\r\n";
    DictionaryLines dict;
    dict.loadText(text);
    // Wrapping in the store must not have split any line.
    EXPECT_EQ(dict.lineCount(), static_cast<int>(lines.size()));

    // Each request must show the given text: inflected forms reach their base word, such as "went"
    // reaching "go" and "children" reaching "child"; "bill" must show both its WordNet sense and
    // the given name.
    struct {
        const char* word;
        const char* shows; // text that the answer must contain
    } cases[] = {
        {"the", "definite article"}, {"you", "Pronoun"},         {"went", "verb \"go\""},
        {"children", "\"child\""},   {"happened", "\"happen\""}, {"goes", "\"go\""},
        {"watches", "\"watch\""},    {"movies", "\"movie\""},    {"bigger", "\"big\""},
        {"dogs", "Canis"},           {"it", "Pronoun"},          {"who", "Pronoun"},
        {"gonna", "going to"},       {"ice cream", "Noun"},      {"dont", "do not"},
        {"joe", "Joseph"},           {"james", "man's given"},   {"bill", "money owed"},
        {"bill", "William"},
    };
    for (auto c : cases) {
        const std::string shown = lookupDefinition(c.word, dict).text;
        EXPECT_NE(shown.find(c.shows), std::string::npos)
            << c.word << " gave: " << shown.substr(0, 200);
    }
    // "it" as a pronoun comes before WordNet's "IT" (information technology) in one entry.
    const std::string it = lookupDefinition("it", dict).text;
    EXPECT_LT(it.find("Pronoun"), it.find("information technology"));
    // "will": the modal verb first, then the name, then WordNet's senses.
    const std::string will = lookupDefinition("will", dict).text;
    EXPECT_LT(will.find("Modal verb"), will.find("short form of William"));
    EXPECT_LT(will.find("short form of William"), will.find("volition"));
    // No empty line anywhere: a request that the rules strip to nothing must find nothing.
    EXPECT_EQ(dict.findLine(""), -1);
}
