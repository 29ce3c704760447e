// The dictionary file: the enciphered form checked against an independent CBC reference for
// every small length, the in-memory load, cut, damaged and garbage files refused, and the
// failures with their full paths.
#include "datafiles/dictionaryfile.h"
#include "datafilestest.h"
#include "dictionary/dictionarylines.h"
#include "platform/exception.h"
#include "refcipher.h"
#include "tests/support/fulldisk.h"
#include "tests/support/seededrandom.h"

#include <cctype>
#include <filesystem>
#include <random>

using namespace datafilestest;

namespace {

class DictionaryFileTest : public InTempFolder {
protected:
};

// The message a step fails with, or "no failure".
template <class Step> std::string message(Step&& step) {
    try {
        step();
    } catch (const Exception& e) {
        return e.message();
    }
    return "no failure";
}

std::string randomBytes(std::mt19937_64& random, size_t n) {
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(random());
    return s;
}

TEST_F(DictionaryFileTest, EncipheredFileMatchesTheReferenceAndRoundTripsForEveryLength) {
    std::mt19937_64 random = seededRandom();
    std::vector<size_t> lengths;
    for (size_t n = 0; n <= 40; ++n)
        lengths.push_back(n);
    for (size_t n : {8191u, 8192u, 8193u, 16384u + 5u, 100000u})
        lengths.push_back(n);
    for (size_t n : lengths) {
        SCOPED_TRACE(n);
        const std::string plain = randomBytes(random, n);
        writeBytes("data2.txt", plain);
        std::filesystem::remove("data2.dat");
        convertDictionarySource("");
        const std::string enciphered = readBytes("data2.dat");
        ASSERT_EQ(enciphered.size(), n) << "no header, no padding";
        EXPECT_EQ(enciphered, refcipher::dictionaryFile(plain, ""));
        EXPECT_EQ(decipherDictionaryText(full("data2.dat"), ""), plain);
        EXPECT_EQ(readBytes("data2.txt"), plain) << "the conversion leaves its source";
    }
}

TEST_F(DictionaryFileTest, LoadFillsTheLinesWithoutWritingAPlainFile) {
    writeBytes("data2.txt", "~~~\r\ncat\nA small animal.\r~~~\r\n");
    convertDictionarySource("pass");
    std::filesystem::remove("data2.txt");
    DictionaryLines lines;
    loadDictionaryFile(lines, "pass");
    ASSERT_EQ(lines.lineCount(), 4);
    EXPECT_EQ(lines.line(1), "cat");
    EXPECT_EQ(lines.line(2), "A small animal.");
    EXPECT_EQ(lines.line(3), "~~~");
    EXPECT_FALSE(exists("data2.txt"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 1)
        << "only data2.dat is in the folder";
}

// A file whose deciphered text is not laid out as a dictionary (cut short anywhere, emptied,
// damaged, garbage, made under another passphrase, no closing or opening separator, no entry) is
// refused by name and the lines keep what they held; every file with the layout loads whole,
// whatever its length and line ends.
TEST_F(DictionaryFileTest, CutOrDamagedFilesAreRefusedAndLaidOutOnesLoad) {
    std::mt19937_64 random = seededRandom();
    // Several chunks of the load, a length that is not whole blocks. A file cut within its short
    // last block (or at a block's edge) deciphers to the text's first bytes: when the cut takes
    // only the last line end, the dictionary is whole and loads. (A cut just after an inner
    // separator line would leave a shorter text of the same layout, which nothing can tell from a
    // whole one: the file has no length field. No cut below lands there.)
    std::string valid = "~~~\r\n";
    for (int n = 0; valid.size() < 3 * kDictionaryChunkBytes; ++n)
        valid += "word" + std::to_string(n) + "\r\nThe meaning of word " + std::to_string(n) +
                 ".\r\n~~~\r\n";
    valid += "zebra\r\nA striped animal";
    valid += std::string((13 - valid.size() % 8) % 8, '!') + ".\r\n~~~\r\n";
    ASSERT_EQ(valid.size() % 8, 5u);
    const std::string enciphered = refcipher::dictionaryFile(valid, "");
    const size_t size = enciphered.size();

    struct Row {
        std::string name;
        std::string file; // the bytes of data2.dat
        bool loads;
    };
    std::vector<Row> rows;
    // Cut short: nothing, within the first block, at block edges, at a chunk's edge, in the middle,
    // just before the end.
    for (size_t cut :
         {size_t(0), size_t(1), size_t(7), size_t(8), size_t(9), size_t(4096),
          kDictionaryChunkBytes, size / 2, size / 2 / 8 * 8, size - 9, size - 8, size - 3})
        rows.push_back({"cut at " + std::to_string(cut), enciphered.substr(0, cut), false});
    for (size_t cut : {size - 2, size - 1})
        rows.push_back({"cut at " + std::to_string(cut), enciphered.substr(0, cut), true});
    auto made = [](const std::string& plain) { return refcipher::dictionaryFile(plain, ""); };
    rows.push_back({"garbage", randomBytes(random, 1 << 20), false});
    rows.push_back({"another passphrase", refcipher::dictionaryFile(valid, "other"), false});
    rows.push_back({"one flipped byte at the end",
                    enciphered.substr(0, size - 3) + char(enciphered[size - 3] ^ 1) +
                        enciphered.substr(size - 2),
                    false});
    rows.push_back({"no closing separator", made(valid.substr(0, valid.size() - 5)), false});
    rows.push_back(
        {"closing separator not on its own line", made("~~~\r\ncat\r\nA cat.~~~"), false});
    rows.push_back({"a line after the closing separator", made(valid + "x\r\n"), false});
    rows.push_back({"no opening separator", made(valid.substr(5)), false});
    rows.push_back({"no entry: empty text", made(""), false});
    rows.push_back({"no entry: one separator", made("~~~\r\n"), false});
    rows.push_back({"no entry: two separators", made("~~~\r\n~~~\r\n"), false});
    rows.push_back({"no entry: a headword line that never ends", made("~~~\r\ncat~~~"), false});
    rows.push_back({"whole", enciphered, true});
    rows.push_back({"no line end after the last separator", made("~~~\r\ncat\r\n~~~"), true});
    rows.push_back({"LF and CR line ends", made("~~~\ncat\rA cat.\n~~~\r"), true});
    rows.push_back({"an empty headword line", made("~~~\r\n\r\n~~~\r\n"), true});

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        writeBytes("data2.dat", row.file);
        DictionaryLines lines;
        const std::string result = message([&] { loadDictionaryFile(lines, ""); });
        if (row.loads) {
            EXPECT_EQ(result, "no failure");
            DictionaryLines expected;
            expected.loadText(decipherDictionaryText("data2.dat", ""));
            EXPECT_EQ(lines.lineCount(), expected.lineCount());
            EXPECT_EQ(lines.line(lines.lineCount() - 1), "~~~");
        } else {
            EXPECT_EQ(result, "Damaged dictionary file " + full("data2.dat"));
            EXPECT_EQ(lines.lineCount(), 1);
            EXPECT_EQ(lines.line(0), kPlaceholderLine) << "the lines keep what they held";
        }
    }
}

TEST_F(DictionaryFileTest, FailuresNameTheFullPath) {
    DictionaryLines lines;
    EXPECT_EQ(message([&] { convertDictionarySource(""); }),
              "Cannot open file " + full("data2.txt"));
    EXPECT_FALSE(exists("data2.dat")) << "no empty data2.dat is left behind";
    EXPECT_EQ(message([&] { loadDictionaryFile(lines, ""); }),
              "Cannot open file " + full("data2.dat"));

    writeBytes("data2.txt", "~~~\r\ncat\r\n~~~\r\n");
    std::filesystem::create_directory("data2.dat");
    EXPECT_EQ(message([&] { convertDictionarySource(""); }),
              "Cannot create file " + full("data2.dat"));
    EXPECT_EQ(message([&] { loadDictionaryFile(lines, ""); }),
              "Cannot open file " + full("data2.dat"))
        << "a folder is no file to read";

    std::filesystem::remove("data2.dat");
    {
        FullDisk disk;
        EXPECT_EQ(message([&] { convertDictionarySource(""); }), "Disk full");
    }
    EXPECT_FALSE(exists("data2.dat")) << "no partial data2.dat is left behind";

    // A text too large for the memo: the old lines stay.
    std::filesystem::remove("data2.dat");
    convertDictionarySource("");
    DictionaryLines small(4);
    EXPECT_EQ(message([&] { loadDictionaryFile(small, ""); }), "Text exceeds memo capacity");
    EXPECT_EQ(small.lineCount(), 1);
    EXPECT_EQ(small.line(0), kPlaceholderLine);
}

// The lines and the answers of a load, for comparing two loads.
struct Loaded {
    std::vector<std::string> lines;
    std::vector<int> found; // findLine of every line in upper case
    bool operator==(const Loaded&) const = default;
};

Loaded loaded(const DictionaryLines& d) {
    Loaded out;
    for (int i = 0; i < d.lineCount(); ++i) {
        out.lines.emplace_back(d.line(i));
        std::string upper(d.line(i));
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        out.found.push_back(d.findLine(upper));
    }
    return out;
}

// Dictionary-like text with every kind of line end, so that the chunk edges fall before, inside
// and after CR LF pairs, in short lines and in lines long enough to wrap. From 8 bytes on it has
// the dictionary's layout (an opening separator, a headword, a closing separator); shorter, it
// cannot.
std::string dictionaryText(std::mt19937_64& random, size_t n) {
    static const char* const ends[] = {"\r\n", "\n", "\r", "\r\n", "\r\n"};
    const std::string opening = "~~~\n", closing = "\r~~~";
    std::string text;
    while (text.size() < n) {
        const int words = random() % 9 == 0 ? 40 : static_cast<int>(random() % 4);
        text += random() % 3 == 0 && !text.empty() ? "~~~" : "Word";
        for (int w = 0; w < words; ++w)
            text += random() % 2 ? " small" : " Animal\t";
        text += ends[random() % 5];
    }
    if (n < opening.size() + closing.size()) {
        text.resize(n);
        return text;
    }
    text.resize(n - opening.size() - closing.size());
    return opening + text + closing;
}

// Every split of the deciphering (threads, chunk sizes down to one block) loads the same lines
// as deciphering the file in one pass and loading the whole text; lengths around the chunk
// edges, odd chunk counts, a short last block. Files too short for the layout (the empty one
// among them) are refused alike by every split.
TEST_F(DictionaryFileTest, EverySplitOfTheDecipheringLoadsTheSameLines) {
    std::mt19937_64 random = seededRandom();
    struct Split {
        unsigned workers;
        size_t chunk;
    };
    const Split splits[] = {{0, 8},  {1, 8},   {3, 8},    {0, 24},   {2, 24},
                            {1, 64}, {2, 136}, {7, 4096}, {1, 65536}};
    std::vector<size_t> lengths = {0,  1,  7,  8,  9,  15,  16,  17, 23,
                                   24, 25, 63, 64, 65, 135, 136, 137};
    for (size_t n : {3 * 136 + 5, 5 * 4096, 5 * 4096 + 3, 300000})
        lengths.push_back(n);
    for (size_t n : lengths) {
        SCOPED_TRACE(n);
        const std::string plain = dictionaryText(random, n);
        writeBytes("data2.txt", plain);
        std::filesystem::remove("data2.dat");
        convertDictionarySource("");
        if (n < 8) {
            for (const Split& split : splits) {
                DictionaryLines lines;
                EXPECT_EQ(message([&] {
                              loadDictionaryText(lines, "data2.dat", "", split.workers,
                                                 split.chunk);
                          }),
                          "Damaged dictionary file " + full("data2.dat"));
                EXPECT_EQ(lines.line(0), kPlaceholderLine);
            }
            continue;
        }
        DictionaryLines whole;
        whole.loadText(decipherDictionaryText("data2.dat", ""));
        const Loaded expected = loaded(whole);
        {
            DictionaryLines plainLoad;
            plainLoad.loadText(plain);
            ASSERT_EQ(loaded(plainLoad), expected);
        }
        for (const Split& split : splits) {
            SCOPED_TRACE(testing::Message() << split.workers << " workers, chunk " << split.chunk);
            DictionaryLines lines;
            loadDictionaryText(lines, "data2.dat", "", split.workers, split.chunk);
            EXPECT_EQ(loaded(lines), expected);
        }
        DictionaryLines lines;
        loadDictionaryFile(lines, "");
        EXPECT_EQ(loaded(lines), expected);
    }
}

// The failures of every split: the same message, and the old lines stay.
TEST_F(DictionaryFileTest, EverySplitFailsAlike) {
    for (unsigned workers : {0u, 1u, 3u}) {
        SCOPED_TRACE(workers);
        std::filesystem::remove("data2.dat");
        DictionaryLines lines(64);
        EXPECT_EQ(message([&] { loadDictionaryText(lines, "data2.dat", "", workers, 8); }),
                  "Cannot open file " + full("data2.dat"));
        // Texts of the dictionary's layout of 65 and 64 bytes.
        auto entries = [](size_t n) {
            return "~~~\r\ncat\r\n" + std::string(n - 17, 'x') + "\r\n~~~\r\n";
        };
        writeBytes("data2.dat", refcipher::dictionaryFile(entries(64) + "x", ""));
        EXPECT_EQ(message([&] { loadDictionaryText(lines, "data2.dat", "", workers, 8); }),
                  "Damaged dictionary file " + full("data2.dat"));
        writeBytes("data2.dat", refcipher::dictionaryFile(entries(65), ""));
        EXPECT_EQ(message([&] { loadDictionaryText(lines, "data2.dat", "", workers, 8); }),
                  "Text exceeds memo capacity");
        EXPECT_EQ(loaded(lines).lines, std::vector<std::string>{std::string(kPlaceholderLine)});
        writeBytes("data2.dat", refcipher::dictionaryFile(entries(64), ""));
        EXPECT_EQ(message([&] { loadDictionaryText(lines, "data2.dat", "", workers, 8); }),
                  "no failure");
    }
}

} // namespace
