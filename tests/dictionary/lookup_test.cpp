// Tests of LookupDefinition: what the output pane shows, the caret and repaint of a direct hit,
// the log line handed back, and the suffix rules with their line-0/1 quirk.
#include "dictionary/lookup.h"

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
    lines.LoadText(kDictionary);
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
        TextMemo memo;
        const std::optional<std::string> log = LookupDefinition(c.word, memo, lines);
        EXPECT_EQ(memo.Text(), c.pane);
        EXPECT_EQ(log, c.log);
        if (log == kDefined) {
            // Caret at the top of the block, and the block was on screen when it was repainted.
            ASSERT_EQ(memo.Frames().size(), 1u);
            EXPECT_EQ(memo.Frames()[0].text, c.pane);
            EXPECT_EQ(memo.Frames()[0].caret, 1);
        } else {
            EXPECT_EQ(memo.RefreshCount(), 0);
            EXPECT_EQ(memo.CaretPosition(), 0);
        }
    }
}

TEST(LookupDefinition, BlockStopsAtTheEndOfTheLinesWithoutASeparator) {
    DictionaryLines lines;
    lines.LoadText("~~~\r\nend\r\nlast line");
    TextMemo memo;
    EXPECT_EQ(LookupDefinition("END", memo, lines), kDefined);
    EXPECT_EQ(memo.Text(), "\r\nend\r\nlast line\r\n\r\n");
}

TEST(LookupDefinition, NotFoundReplacesWhateverThePaneHeld) {
    DictionaryLines lines;
    lines.LoadText(kDictionary);
    TextMemo memo("left over");
    EXPECT_EQ(LookupDefinition("zebra", memo, lines), "C: " + kSorry);
    EXPECT_EQ(memo.Text(), kSorry);
}
