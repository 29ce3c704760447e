// The phrase file: conversion checked byte for byte against an independent reference, the load's
// group structure, the table's limits, garbage files and the failures.
#include "conversation/phrasetable.h"
#include "datafiles/phrasefile.h"
#include "datafilestest.h"
#include "platform/textfile.h"
#include "refcipher.h"
#include "tests/support/fulldisk.h"
#include "tests/support/seededrandom.h"

#include <filesystem>
#include <memory>
#include <random>

using namespace datafilestest;
using namespace std::string_literals;

namespace {

// Each test writes data.txt or data.dat into the working folder and loads into the fixture's
// phrases table.
class PhraseFileTest : public InTempFolder {
protected:
    // Loads data.dat into phrases with the given passphrase and returns the counts the load
    // reports; the file object must still be open afterwards, since later start-up steps go on
    // using it.
    PhraseLoadStats load(const std::string& passphrase = "") {
        TextFile file;
        PhraseLoadStats stats = loadPhraseFile(phrases, file, passphrase);
        EXPECT_TRUE(file.isOpen()) << "data.dat stays open for the start-up sequence";
        return stats;
    }
    // Kept across loads within a test, so tests that load more than once clear it first.
    PhraseTable phrases;
};

TEST_F(PhraseFileTest, ConversionMatchesTheReferenceAndLoadsIntoGroups) {
    // The source mixes CR LF and LF endings, to check that both end a line.
    writeBytes("data.txt", "  hello there \t\r\n"
                           "Hi!\n"
                           "\x01Hello  you\x7f\x1f\n" // control codes trimmed; 0x7f is kept
                           " \t \n"                   // blanks only: ends the group
                           "bye\n"
                           "\n"
                           "remark one\n"
                           "remark two"); // the last group needs no empty line
    convertPhraseSource("");
    const std::vector<std::string> trimmed = {"hello there", "Hi!", "Hello  you\x7f", "",
                                              "bye",         "",    "remark one",     "remark two"};
    EXPECT_EQ(readBytes("data.dat"), refcipher::phraseFile(trimmed, ""));
    // A second conversion must write the same bytes again, so the output depends only on the text
    // and the passphrase.
    convertPhraseSource("");
    EXPECT_EQ(readBytes("data.dat"), refcipher::phraseFile(trimmed, "")) << "not byte-identical";
    EXPECT_EQ(readBytes("data.txt").substr(0, 2), "  ") << "the source is left as it is";

    PhraseLoadStats stats = load();
    // Three groups are closed by the blank-only line, the empty line and the end of the file.
    EXPECT_EQ(stats.groupsRead, 3u);
    EXPECT_EQ(stats.linesRead, 9u); // eight lines and the empty line read at the end
    const PhraseGroup g0{"hello there", "Hi!", "Hello  you\x7f"};
    const PhraseGroup g1{"bye"};
    const PhraseGroup g2{"remark one", "remark two"};
    EXPECT_EQ(phrases[0], g0);
    EXPECT_EQ(phrases[1], g1);
    EXPECT_EQ(phrases[2], g2);
    // Slots past the last loaded group stay empty.
    EXPECT_EQ(phrases[3], PhraseGroup{});
}

TEST_F(PhraseFileTest, EmptySourceGivesOneEmptyLineAndAnEmptyTable) {
    writeBytes("data.txt", "");
    convertPhraseSource("");
    // An empty source still converts to one CR LF line, which loads as a single empty group.
    EXPECT_EQ(readBytes("data.dat"), "\r\n");
    PhraseLoadStats stats = load();
    EXPECT_EQ(stats.groupsRead, 1u);
    EXPECT_EQ(phrases[0], PhraseGroup{});
}

TEST_F(PhraseFileTest, LinesAndGroupsPastTheTableAreDroppedWithTheChainKeptInStep) {
    std::string text;
    // Group 0 gets 40 lines, but the slots hold 26 (indexes 0 to 25), so 14 are dropped.
    for (int i = 0; i < 40; ++i) // a group of 40 lines: 14 more than the slots
        text += "line " + std::to_string(i) + "\n";
    text += "\n";
    // With group 0 this makes kPhraseGroupCount + 2 groups; the last two do not fit, and each
    // drops its 2 lines, giving 14 + 4 dropped lines.
    for (int g = 1; g < kPhraseGroupCount + 2; ++g) // two groups more than the table holds
        text += "trigger " + std::to_string(g) + "\nanswer " + std::to_string(g) + "\n\n";
    writeBytes("data.txt", text);
    convertPhraseSource("");
    PhraseLoadStats stats = load();
    EXPECT_EQ(stats.groupsRead, uint64_t(kPhraseGroupCount) + 2);
    EXPECT_EQ(stats.groupsDropped, 2u);
    EXPECT_EQ(stats.linesDropped, 14u + 2 * 2);
    EXPECT_EQ(phrases[0][25], "line 25");
    // The 26 kept lines of group 0 count as 25 responses.
    EXPECT_EQ(phrases.responseCount(0), 25);
    EXPECT_EQ(phrases[1], (PhraseGroup{"trigger 1", "answer 1"}));
    // The last slot holds the group numbered kPhraseGroupCount - 1, so the groups after it are the
    // ones dropped.
    const int last = kPhraseGroupCount - 1;
    EXPECT_EQ(phrases[last],
              (PhraseGroup{"trigger " + std::to_string(last), "answer " + std::to_string(last)}));
}

TEST_F(PhraseFileTest, AGroupOfExactly26LinesFillsEverySlot) {
    std::string text;
    for (int i = 0; i < 26; ++i)
        text += "line " + std::to_string(i) + "\n";
    writeBytes("data.txt", text + "\nnext\n");
    convertPhraseSource("");
    PhraseLoadStats stats = load();
    EXPECT_EQ(stats.linesDropped, 0u);
    EXPECT_EQ(phrases[0][25], "line 25");
    EXPECT_EQ(phrases[1][0], "next");
}

TEST_F(PhraseFileTest, GarbageFilesLoadWithoutFailing) {
    std::mt19937_64 random = seededRandom();
    std::string binary(1 << 16, '\0');
    for (char& c : binary)
        c = static_cast<char>(random());
    std::string manyGroups;
    for (int i = 0; i < 30000; ++i)
        manyGroups += "QUJD\r\n\r\n";
    std::string longGroup;
    for (int i = 0; i < 40; ++i)
        longGroup += "QUJDRA==\r\n";
    struct Case {
        const char* name;
        std::string bytes;
        // Zero means the group count is not checked, as for inputs whose structure is arbitrary.
        uint64_t groups; // 0: not checked
    };
    const Case cases[] = {
        {"not Base64", "this is {not} base64!\r\n***\r\n\r\n%%%\n", 0},
        {"binary bytes", binary, 0},
        {"a line of 4 MB", std::string(4 << 20, 'A') + "\r\n", 1},
        {"a line of 3 MB of pads", std::string(3 << 20, '='), 1},
        {"30,000 groups", manyGroups, 30000},
        {"a group of 40 lines", longGroup, 1},
        {"Ctrl-Z at a line start ends the file", "QUJD\r\n\x1a\r\nQUJD\r\n\r\nQUJD\r\n"s, 1},
        {"lone CRs do not end lines", "QUJD\rQUJD\r\rQUJD\r\n\r\nQUJD"s, 2},
        {"1 to 3 characters decipher to nothing", "QUJD\r\nQ\r\nQUJD\r\nQU\r\nQUJ\r\n", 3},
        {"NUL bytes", "\0\0\0\0\r\n\0\r\n"s, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared so that groups from the previous case cannot hide a case that loads nothing.
        phrases.clear();
        // Written straight to data.dat, without conversion, so the loader meets bytes it never
        // produced.
        writeBytes("data.dat", c.bytes);
        PhraseLoadStats stats;
        ASSERT_NO_THROW(stats = load());
        if (c.groups) {
            EXPECT_EQ(stats.groupsRead, c.groups);
        }
    }
}

TEST_F(PhraseFileTest, AnotherPassphraseGarblesButDoesNotFail) {
    writeBytes("data.txt", "hello there\nhi\n");
    convertPhraseSource("secret");
    EXPECT_EQ(readBytes("data.dat"), refcipher::phraseFile({"hello there", "hi"}, "secret"));
    // A wrong passphrase must still load, only with other text.
    ASSERT_NO_THROW(load(""));
    EXPECT_NE(phrases[0][0], "hello there");
    phrases.clear();
    load("secret");
    EXPECT_EQ(phrases[0], (PhraseGroup{"hello there", "hi"}));
}

TEST_F(PhraseFileTest, Failures) {
    // No data.dat: "File not found" and nothing loaded.
    try {
        load();
        ADD_FAILURE() << "loaded without data.dat";
    } catch (const InOutError& e) {
        EXPECT_EQ(e.message(), "File not found");
    }
    EXPECT_EQ(phrases[0][0], "");

    // No source: the conversion stops before data.dat is made.
    EXPECT_THROW(convertPhraseSource(""), InOutError);
    EXPECT_FALSE(exists("data.dat"));

    // data.dat cannot be created: the source is left unchanged.
    writeBytes("data.txt", "a\n");
    // A folder under the name data.dat makes the file impossible to create.
    std::filesystem::create_directory("data.dat");
    EXPECT_THROW(convertPhraseSource(""), InOutError);
    EXPECT_EQ(readBytes("data.txt"), "a\n");

    // A full disk is reported, not passed over.
    std::filesystem::remove("data.dat");
    // While disk exists, the conversion is expected to fail with "Disk full".
    FullDisk disk;
    try {
        convertPhraseSource("");
        ADD_FAILURE() << "wrote to a full disk";
    } catch (const InOutError& e) {
        EXPECT_EQ(e.message(), "Disk full");
    }
}

TEST_F(PhraseFileTest, LoadingTheSourceEqualsConvertingAndLoading) {
    // The two empty lines after "c" give an empty group between the first group and "d", so "d"
    // lands in slot 2; the line after Ctrl-Z is expected to leave the table unchanged.
    writeBytes("data.txt", "a b\n c \n\n\nd\n\x1a\nafter Ctrl-Z\n"s);
    PhraseTable fromSource;
    // Reads data.txt directly, without going through data.dat.
    loadPhraseSource(fromSource, "data.txt", "");
    convertPhraseSource("");
    load();
    EXPECT_TRUE(phrases == fromSource);
    EXPECT_EQ(phrases[2][0], "d");
}

} // namespace
