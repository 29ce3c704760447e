// Tests of mergeTranslations over small files in a temporary working directory: the edge cases
// of the merge as a table, the missing-file failures, pending events run, and a cross-check
// against a literal re-implementation that searches the word list from its top per headword.
#include "dictionary/translationmerge.h"

#include "platform/charcase.h"
#include "platform/exception.h"
#include "platform/textfile.h"
#include "tests/support/fakeruntime.h"
#include "tests/support/seededrandom.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Writes in binary mode so the CR LF, lone LF and lone CR line ends in the test strings reach the
// file byte for byte.
void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Reads the whole file in binary mode, so the expected outputs compare line ends exactly.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs each test in a fresh temporary directory, made the working directory.
class MergeTest : public testing::Test {
protected:
    // The merge reads data2.txt from the working directory and the word list from
    // soveldata/english-spanish.txt. create_directory does not fail when the folder already
    // exists, so this can run once per table case.
    void writeInputs(const std::string& data2, const std::string& list) {
        writeFile("data2.txt", data2);
        fs::create_directory("soveldata");
        writeFile("soveldata/english-spanish.txt", list);
    }

    // Runs the merge; returns what the input line was set to ("" when it was not set).
    std::string merge() {
        // Stays empty unless mergeTranslations calls the setter, so a run that never reports shows
        // up as "".
        std::string inputLine;
        mergeTranslations(m_runtime, [&](const std::string& s) { inputLine = s; });
        return inputLine;
    }

    // A failure must throw before the input line is set. The text "no failure" makes a missing
    // exception show up as a readable mismatch against the expected message.
    std::string mergeFailure() {
        bool set = false;
        try {
            mergeTranslations(m_runtime, [&](const std::string&) { set = true; });
        } catch (const Exception& e) {
            EXPECT_FALSE(set);
            return e.what();
        }
        return "no failure";
    }

    FakeRuntime m_runtime;
    TempWorkDir m_dir;
};

// The plain algorithm the index must agree with: the list searched from its first line for every
// headword, and restarted after every search.
std::string referenceMerge(const std::string& source, const std::string& listPath) {
    TextFile data2, list, out;
    data2.openRead(source);
    list.openRead(listPath);
    out.create("reference.txt");
    // Strips every byte up to 32, which covers control characters as well as blanks, from both
    // ends.
    auto trim = [](std::string s) {
        while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32)
            s.pop_back();
        size_t b = 0;
        while (b < s.size() && static_cast<unsigned char>(s[b]) <= 32)
            ++b;
        return s.substr(b);
    };
    // pending is true once the current headword has been matched. remembered then holds that list
    // line's translation, because the search stops at the match.
    bool pending = false;
    std::string remembered;
    do {
        const std::string line = data2.readLine();
        // The translation is written only before a separator that is exactly "~~~", and before the
        // separator itself. In "headword with other capitals", "Cat" matches "cAT". "feline" is
        // copied, then the closing "~~~" writes "", "SPANISH: gato" and "~~~". Reading the
        // headword at the end of the file then writes one more empty line.
        if (pending && line == "~~~") {
            out.writeLine("");
            out.writeLine("SPANISH: " + remembered);
            pending = false;
        }
        out.writeLine(line);
        // A separator with blanks still starts an entry, but the reset below drops a translation
        // that the exact check above did not write.
        if (trim(line) == "~~~") {
            // The headword is the line straight after the separator and is compared untrimmed.
            // That is why "cat " never matches.
            const std::string headword = data2.readLine();
            out.writeLine(headword);
            pending = false;
            // Empty list lines are skipped. A line without a tab has an empty English word, so it
            // can match only an empty headword, and the whole trimmed line becomes the
            // translation. The search runs at least once even on an empty list.
            do {
                const std::string p = list.readLine();
                if (!p.empty()) {
                    const size_t tab = p.find('\t');
                    const std::string english = tab == std::string::npos ? "" : p.substr(0, tab);
                    remembered = trim(tab == std::string::npos ? p : p.substr(tab + 1));
                    if (lowerAz(trim(english)) == lowerAz(headword))
                        pending = true;
                }
            } while (!list.eof() && !pending);
            // Reopening restarts the search from the list's first line for every headword.
            list.close();
            list.openRead(listPath);
        }
    } while (!data2.eof());
    out.close();
    return readFile("reference.txt");
}

} // namespace

TEST_F(MergeTest, EdgeCases) {
    struct Case {
        const char* what;
        std::string data2;
        std::string list;
        std::string data4;
    };
    const std::string catEntry = "~~~\r\ncat\r\nfeline\r\n";
    const Case cases[] = {
        {"headword with other capitals", "~~~\r\nCat\r\nfeline\r\n~~~\r\n", "cAT\tgato\r\n",
         // Reading the headword after the last separator meets the end: an empty line.
         "~~~\r\nCat\r\nfeline\r\n\r\nSPANISH: gato\r\n~~~\r\n\r\n"},
        {"blank at the end of the headword", "~~~\r\ncat \r\nfeline\r\n~~~\r\n", "cat\tgato\r\n",
         "~~~\r\ncat \r\nfeline\r\n~~~\r\n\r\n"},
        {"two list lines for one word: the first wins", catEntry + "~~~\r\n",
         "dog\tperro\r\ncat\tgato\r\nCat\tminino\r\n",
         catEntry + "\r\nSPANISH: gato\r\n~~~\r\n\r\n"},
        {"English word and translation trimmed, later tabs kept", catEntry + "~~~\r\n",
         "  cat \t  el gato\tfelino \r\n",
         catEntry + "\r\nSPANISH: el gato\tfelino\r\n~~~\r\n\r\n"},
        {"line without a tab matches only an empty headword",
         catEntry + "~~~\r\n\r\nno word\r\n~~~\r\n", "sin tabulador \r\n",
         catEntry + "~~~\r\n\r\nno word\r\n\r\nSPANISH: sin tabulador\r\n~~~\r\n\r\n"},
        {"empty list lines are skipped, a line of blanks is not", "~~~\r\n\r\nx\r\n~~~\r\n",
         "\r\n   \r\n", "~~~\r\n\r\nx\r\n\r\nSPANISH: \r\n~~~\r\n\r\n"},
        {"headword not in the list", catEntry + "~~~\r\n", "dog\tperro\r\n",
         catEntry + "~~~\r\n\r\n"},
        {"no separator: copied unchanged (line ends made CR LF)", "cat\nfeline\rx\r\nend",
         "cat\tgato\r\n", "cat\r\nfelinex\r\nend\r\n"},
        {"separator with blanks starts an entry but drops the pending translation",
         catEntry + " ~~~\r\ndog\r\ncanine\r\n~~~\r\n", "cat\tgato\r\ndog\tperro\r\n",
         catEntry + " ~~~\r\ndog\r\ncanine\r\n\r\nSPANISH: perro\r\n~~~\r\n\r\n"},
        {"lines after the headword are never looked up", "~~~\r\nbig\r\ncat\r\n~~~\r\n",
         "cat\tgato\r\n", "~~~\r\nbig\r\ncat\r\n~~~\r\n\r\n"},
        {"last entry without a closing separator gets nothing", catEntry, "cat\tgato\r\n",
         catEntry},
        {"empty text: one pass writes one empty line", "", "cat\tgato\r\n", "\r\n"},
        {"empty list", catEntry + "~~~\r\n", "", catEntry + "~~~\r\n\r\n"},
    };
    // Each case overwrites the same files in the shared directory, so no case relies on state left
    // by an earlier one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeInputs(c.data2, c.list);
        // The old content proves the merge replaces data4.txt instead of appending to it.
        writeFile("data4.txt", "old content that must go");
        EXPECT_EQ(merge(), "completed");
        EXPECT_EQ(readFile("data4.txt"), c.data4);
        // The reference must produce the same bytes, so every row checks the merge and the
        // reference algorithm alike.
        EXPECT_EQ(referenceMerge("data2.txt", "soveldata/english-spanish.txt"), c.data4);
    }
}

TEST_F(MergeTest, MissingFilesFailBeforeTheOutputIsCreated) {
    struct Case {
        const char* what;
        bool data2, folder, list;
        std::string message;
    };
    const Case cases[] = {
        {"no data2.txt", false, true, true, "File not found"},
        {"no word list", true, true, false, "File not found"},
        {"no soveldata folder", true, false, false, "Invalid filename"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The directory is shared across the cases, so each case first removes what the previous
        // one made.
        fs::remove_all("soveldata");
        fs::remove("data2.txt");
        if (c.data2)
            writeFile("data2.txt", "plain text without entries\r\n");
        if (c.folder)
            fs::create_directory("soveldata");
        if (c.list)
            writeFile("soveldata/english-spanish.txt", "cat\tgato\r\n");
        EXPECT_EQ(mergeFailure(), c.message);
        // Each failure happens before data4.txt is created.
        EXPECT_FALSE(fs::exists("data4.txt"));
    }
}

// The window must stay responsive: pending events run through a long plain copy as well as
// at every headword.
TEST_F(MergeTest, ProcessesMessagesWhileItRuns) {
    // 5000 lines with no separator, then ten entries whose headword is in the list.
    std::string data2;
    for (int i = 0; i < 5000; ++i)
        data2 += "plain line\r\n";
    for (int i = 0; i < 10; ++i)
        data2 += "~~~\r\ncat\r\n";
    writeInputs(data2, "cat\tgato\r\n");
    EXPECT_EQ(merge(), "completed");
    // At least five calls must come during the 5000-line copy, plus one for each of the ten
    // headwords.
    EXPECT_GE(m_runtime.runPendingEventsCount(), 5 + 10);
}

TEST_F(MergeTest, MatchesTheClassicAlgorithmOnRandomFixtures) {
    std::mt19937_64 rng = seededRandom();
    // Headwords with trailing and inner blanks, empty and blank lines, different capitals, and
    // bytes above 127 that lowerAz leaves unchanged.
    const char* const words[] = {"cat", "Cat", "CAT ", "dog", "do g", "", " ", "fly", "\xC9t\xE9"};
    // Separators with blanks on either side, a lone tab, and a lone CR inside a line.
    const char* const others[] = {"~~~", " ~~~", "~~~ ", "a definition", "", "\t", "x\ry"};
    auto pick = [&](auto& array) { return std::string(array[rng() % std::size(array)]); };
    for (int round = 0; round < 20; ++round) {
        std::string data2, list;
        const int lines = std::uniform_int_distribution<int>(0, 300)(rng);
        for (int i = 0; i < lines; ++i) {
            // About one line in three is a word and the rest are separators or text. One line end
            // in ten is a bare LF.
            data2 += rng() % 3 == 0 ? pick(words) : pick(others);
            data2 += rng() % 10 == 0 ? "\n" : "\r\n";
        }
        const int pairs = std::uniform_int_distribution<int>(0, 12)(rng);
        for (int i = 0; i < pairs; ++i) {
            // Four kinds of list line: no tab, two tabs (the second kept in the translation),
            // empty, and blank-padded with a numbered translation.
            switch (rng() % 4) {
            case 0:
                list += pick(words);
                break; // no tab
            case 1:
                list += pick(words) + "\t" + pick(words) + "\tmore";
                break;
            case 2:
                break; // empty line
            default:
                list.append(" ").append(pick(words)).append(" \t trans" + std::to_string(i) + " ");
            }
            list += "\r\n";
        }
        writeInputs(data2, list);
        // ASSERT stops at the first round that differs, and the round number identifies it.
        ASSERT_EQ(merge(), "completed");
        ASSERT_EQ(readFile("data4.txt"),
                  referenceMerge("data2.txt", "soveldata/english-spanish.txt"))
            << "round " << round;
    }
}
