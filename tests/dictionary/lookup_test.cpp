// Tests of lookupDefinition: what the output pane is to show, the caret and repaint of a direct
// hit, the log line handed back, and the suffix rules with their line-0/1 quirk.
#include "dictionary/lookup.h"
#include "platform/charcase.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Headwords on lines 0 and 1 (before any separator), a blank line inside an entry, an accented
// capital, and an entry reached only through the "ies" rule.
const char* const kDictionary = "Glass\r\n"           // 0
                                "fly\r\n"             // 1
                                "~~~\r\n"             // 2
                                "cat\r\n"             // 3
                                "A small animal.\r\n" // 4
                                "\r\n"                // 5
                                "Kept as a pet.\r\n"  // 6
                                "~~~\r\n"             // 7
                                "\xC9t\xE9\r\n"       // 8
                                "Summer.\r\n"         // 9
                                " ~~~\r\n"            // 10: not a separator for the block
                                "~~~\r\n"             // 11
                                "city\r\n"            // 12
                                "A large town.\r\n"   // 13
                                "~~~\r\n";            // 14

const std::string kSorry = "Sorry I have no data on that word";
const std::string kDefined = "C: I outputted a defintion.";

} // namespace

TEST(LookupDefinition, AnswersEachKindOfRequest) {
    DictionaryLines lines;
    lines.loadText(kDictionary);
    struct Case {
        const char* what;
        std::string word;
        std::string pane;
        std::optional<std::string> log;
    };
    const std::string catBlock = "\r\ncat\r\nA small animal.\r\n\r\nKept as a pet.\r\n\r\n";
    const Case cases[] = {
        {"direct hit", "cat", catBlock, kDefined},
        {"direct hit ignores case, accented capital", "\xE9t\xE9",
         "\r\n\xC9t\xE9\r\nSummer.\r\n ~~~\r\n\r\n", kDefined},
        {"direct hit on line 0, word ending in s", "glass", "\r\nGlass\r\nfly\r\n\r\n", kDefined},
        {"direct hit on line 1", "fly", "\r\nfly\r\n\r\n", kDefined},
        {"trailing s removed", "cats", catBlock, std::nullopt},
        {"ies becomes y", "cities", "\r\ncity\r\nA large town.\r\n\r\n", std::nullopt},
        {"singular on line 1 counts as none", "flies", kSorry, "C: " + kSorry},
        {"singular on line 0 counts as none", "glasss", kSorry, "C: " + kSorry},
        {"leading blank is kept", " cat", kSorry, "C: " + kSorry},
        {"punctuation is kept", "cat?", kSorry, "C: " + kSorry},
        {"not found in either form", "dogs", kSorry, "C: " + kSorry},
        {"no rule applies", "dog", kSorry, "C: " + kSorry},
        {"s becomes the empty word: block from the first empty line", "s",
         "\r\n\r\nKept as a pet.\r\n\r\n", std::nullopt},
        {"the separator itself is found and starts the block", "~~~",
         "\r\n~~~\r\ncat\r\nA small animal.\r\n\r\nKept as a pet.\r\n\r\n", kDefined},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Definition answer = lookupDefinition(c.word, lines);
        EXPECT_EQ(answer.text, c.pane);
        EXPECT_EQ(answer.logLine, c.log);
        // A direct hit puts the caret at the top of the block, with a repaint; the other answers
        // ask for neither.
        EXPECT_EQ(answer.caret, c.log == kDefined ? std::optional<int>(1) : std::nullopt);
        EXPECT_EQ(answer.didYouMean, "");
    }
}

TEST(LookupDefinition, BlockStopsAtTheEndOfTheLinesWithoutASeparator) {
    DictionaryLines lines;
    lines.loadText("~~~\r\nend\r\nlast line");
    const Definition answer = lookupDefinition("END", lines);
    EXPECT_EQ(answer.logLine, kDefined);
    EXPECT_EQ(answer.text, "\r\nend\r\nlast line\r\n\r\n");
}

TEST(LookupDefinition, NotFoundAnswersWithTheNoDataText) {
    DictionaryLines lines;
    lines.loadText(kDictionary);
    const Definition answer = lookupDefinition("zebra", lines);
    EXPECT_EQ(answer.logLine, "C: " + kSorry);
    EXPECT_EQ(answer.text, kSorry);
}

TEST(LookupDefinition, AccentedWordsAreTriedOnceMoreWithoutTheirAccents) {
    DictionaryLines lines;
    lines.loadText("resume\r\n"              // 0: a hit here counts as none
                   "~~~\r\n"                 // 1
                   "cafe\r\n"                // 2
                   "A small restaurant.\r\n" // 3
                   "~~~\r\n"                 // 4
                   "naive\r\n"               // 5
                   "Innocent.\r\n"           // 6
                   "~~~\r\n"                 // 7
                   "\xE9t\xE9\r\n"           // 8: an accented headword, found as typed
                   "Summer.\r\n"             // 9
                   "~~~\r\n"                 // 10
                   "ete\r\n"                 // 11
                   "Not this one.\r\n"       // 12
                   "~~~\r\n");               // 13
    struct Case {
        std::string word;
        std::string pane;
        std::optional<std::string> log;
    };
    const std::string cafe = "\r\ncafe\r\nA small restaurant.\r\n\r\n";
    const std::string naive = "\r\nnaive\r\nInnocent.\r\n\r\n";
    const Case cases[] = {
        {"caf\xE9", cafe, std::nullopt},    // café
        {"caf\xC9", cafe, std::nullopt},    // cafÉ: the capital's accent too
        {"caf\xE9s", cafe, std::nullopt},   // cafés, through its singular
        {"na\xEFve", naive, std::nullopt},  // naïve
        {"na\xEFves", naive, std::nullopt}, // naïves
        {"\xE9t\xE9", "\r\n\xE9t\xE9\r\nSummer.\r\n\r\n", kDefined}, // été as typed wins
        {"r\xE9sum\xE9", kSorry, "C: " + kSorry}, // résumé: "resume" is on line 0
        {"\xE6on", kSorry, "C: " + kSorry},       // æon: æ is a letter of its own
        {"caffe", kSorry, "C: " + kSorry},        // no accents: as before
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        const Definition answer = lookupDefinition(c.word, lines);
        EXPECT_EQ(answer.logLine, c.log);
        EXPECT_EQ(answer.text, c.pane);
        if (!c.log) { // answered as a singular hit is: no caret, no repaint of its own
            EXPECT_EQ(answer.caret, std::nullopt);
        }
    }
}

TEST(LookupDefinition, TheAccentTableTakesOffDiacriticsOnly) {
    // Every accented letter of Windows-1252, then letters and signs that are not accented.
    const std::string accented = "\xC0\xC1\xC2\xC3\xC4\xC5\xC7\xC8\xC9\xCA\xCB\xCC\xCD\xCE\xCF"
                                 "\xD1\xD2\xD3\xD4\xD5\xD6\xD8\xD9\xDA\xDB\xDC\xDD"
                                 "\xE0\xE1\xE2\xE3\xE4\xE5\xE7\xE8\xE9\xEA\xEB\xEC\xED\xEE\xEF"
                                 "\xF1\xF2\xF3\xF4\xF5\xF6\xF8\xF9\xFA\xFB\xFC\xFD\xFF"
                                 "\x8A\x9A\x8E\x9E\x9F";
    EXPECT_EQ(unaccentCp1252(accented), "AAAAAACEEEEIIII"
                                        "NOOOOOOUUUUY"
                                        "aaaaaaceeeeiiii"
                                        "noooooouuuuyy"
                                        "SsZzY");
    const std::string others = "AZaz09 \xC6\xE6\x8C\x9C\xD0\xF0\xDE\xFE\xDF\xD7\xF7\x80\xA9";
    EXPECT_EQ(unaccentCp1252(others), others);
}
