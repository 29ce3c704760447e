// The word list generator: dictd numbers, Windows-1252 conversion, first-sense extraction and
// one line per English word.
#include "platform/exception.h"
#include "tools/make-wordlist/wordlist.h"

#include <gtest/gtest.h>

using namespace makewordlist;

TEST(WordList, ConvertsUtf8ToWindows1252OrRefuses) {
    EXPECT_EQ(toCp1252("cesi\xC3\xB3n"), "cesi\xF3n");
    EXPECT_EQ(toCp1252("\xE2\x82\xAC 5"), "\x80 5"); // euro sign
    EXPECT_EQ(toCp1252("coche\xE2\x80\x90"
                       "cama"),
              "coche-cama");                         // Unicode hyphen
    EXPECT_EQ(toCp1252("\xC5\x93uvre"), "\x9Cuvre"); // oe ligature
    EXPECT_FALSE(toCp1252("\xE4\xB8\xAD"));          // not in the code page
    EXPECT_FALSE(toCp1252("bad \xC3"));              // cut short
    EXPECT_FALSE(toCp1252("bad \xC3("));             // not a continuation byte
}

TEST(WordList, DecodesIndexNumbers) {
    EXPECT_EQ(decodeIndexNumber("A"), 0u);
    EXPECT_EQ(decodeIndexNumber("BA"), 64u);
    EXPECT_EQ(decodeIndexNumber("EFb"), 4u * 4096 + 5 * 64 + 27);
    EXPECT_THROW(decodeIndexNumber("A*"), Exception);
}

TEST(WordList, TakesTheFirstSense) {
    auto numbered = parseArticle("abate /@beit/\n1. calmarse, sosegarse\n2. amainar\n");
    ASSERT_TRUE(numbered);
    EXPECT_EQ(numbered->english, "abate");
    EXPECT_EQ(numbered->translation, "calmarse, sosegarse");
    auto single = parseArticle("ABC /eibisi/\nabece, alfabeto\n");
    ASSERT_TRUE(single);
    EXPECT_EQ(single->english, "ABC");
    EXPECT_EQ(single->translation, "abece, alfabeto");
    EXPECT_FALSE(parseArticle("lonely /x/\n"));
    EXPECT_FALSE(parseArticle("no newline"));
}

TEST(WordList, OneLinePerWordFirstArticleWins) {
    // Articles: "a" twice (the second must be dropped), "Cat" then "cat" (same word).
    std::string data = "a /a/\n1. un, una\n2. por\n" // offset 0, 24 bytes
                       "a /aday/\naldia\n"           // offset 24, 15 bytes
                       "Cat /k/\ngato\n"             // offset 39, 13 bytes
                       "cat /k/\nfelino\n";          // offset 52, 15 bytes
    std::string index = "00databaseurl\tA\tB\n"
                        "a\tA\tY\n"
                        "a\tY\tP\n"
                        "cat\tn\tN\n"
                        "cat\t0\tP\n";
    size_t skipped = 99;
    auto pairs = readDatabase(index, data, &skipped);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].english, "a");
    EXPECT_EQ(pairs[0].translation, "un, una");
    EXPECT_EQ(pairs[1].english, "Cat");
    EXPECT_EQ(pairs[1].translation, "gato");
    EXPECT_EQ(skipped, 0u);
    EXPECT_THROW(readDatabase("a\tA\tzz\n", data, nullptr), Exception); // past the end
}
