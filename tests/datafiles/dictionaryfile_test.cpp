// The dictionary file: the enciphered form checked against an independent CBC reference for
// every small length, the in-memory load, garbage files and the failures with their full paths.
#include "datafiles/dictionaryfile.h"
#include "datafilestest.h"
#include "dictionary/dictionarylines.h"
#include "platform/component.h"
#include "platform/exception.h"
#include "refcipher.h"
#include "tests/support/fulldisk.h"

#include <cctype>
#include <filesystem>
#include <random>

using namespace datafilestest;

namespace {

class DictionaryFileTest : public InTempFolder {
protected:
    TComponent owner;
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

std::string randomBytes(std::mt19937& random, size_t n) {
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(random());
    return s;
}

TEST_F(DictionaryFileTest, EncipheredFileMatchesTheReferenceAndRoundTripsForEveryLength) {
    std::mt19937 random(11);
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
        ConvertDictionarySource("", &owner);
        const std::string enciphered = readBytes("data2.dat");
        ASSERT_EQ(enciphered.size(), n) << "no header, no padding";
        EXPECT_EQ(enciphered, refcipher::dictionaryFile(plain, ""));
        EXPECT_EQ(DecipherDictionaryText(full("data2.dat"), "", &owner), plain);
        EXPECT_EQ(readBytes("data2.txt"), plain) << "the conversion leaves its source";
    }
}

TEST_F(DictionaryFileTest, LoadFillsTheLinesWithoutWritingAPlainFile) {
    writeBytes("data2.txt", "~~~\r\ncat\nA small animal.\r~~~\r\n");
    ConvertDictionarySource("pass", &owner);
    std::filesystem::remove("data2.txt");
    DictionaryLines lines;
    LoadDictionaryFile(lines, "pass", &owner);
    ASSERT_EQ(lines.LineCount(), 4);
    EXPECT_EQ(lines.Line(1), "cat");
    EXPECT_EQ(lines.Line(2), "A small animal.");
    EXPECT_EQ(lines.Line(3), "~~~");
    EXPECT_FALSE(exists("data2.txt"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 1)
        << "only data2.dat is in the folder";

    // Another passphrase gives unreadable text, and no failure.
    ASSERT_NO_THROW(LoadDictionaryFile(lines, "", &owner));
    EXPECT_NE(lines.Line(1), "cat");
}

TEST_F(DictionaryFileTest, EveryGarbageFileLoadsHarmlessly) {
    std::mt19937 random(5);
    for (size_t n = 0; n <= 70; ++n) {
        SCOPED_TRACE(n);
        writeBytes("data2.dat", randomBytes(random, n));
        DictionaryLines lines;
        ASSERT_NO_THROW(LoadDictionaryFile(lines, "", &owner));
        EXPECT_EQ(DecipherDictionaryText("data2.dat", "", &owner).size(), n);
    }
    writeBytes("data2.dat", randomBytes(random, 1 << 20));
    DictionaryLines lines;
    EXPECT_NO_THROW(LoadDictionaryFile(lines, "", &owner));
}

TEST_F(DictionaryFileTest, FailuresNameTheFullPath) {
    DictionaryLines lines;
    EXPECT_EQ(message([&] { ConvertDictionarySource("", &owner); }),
              "Cannot open file " + full("data2.txt"));
    EXPECT_FALSE(exists("data2.dat")) << "no empty data2.dat is left behind";
    EXPECT_EQ(message([&] { LoadDictionaryFile(lines, "", &owner); }),
              "Cannot open file " + full("data2.dat"));

    writeBytes("data2.txt", "some text");
    std::filesystem::create_directory("data2.dat");
    EXPECT_EQ(message([&] { ConvertDictionarySource("", &owner); }),
              "Cannot create file " + full("data2.dat"));
    EXPECT_EQ(message([&] { LoadDictionaryFile(lines, "", &owner); }),
              "Cannot open file " + full("data2.dat"))
        << "a folder is no file to read";

    std::filesystem::remove("data2.dat");
    {
        FullDisk disk;
        EXPECT_EQ(message([&] { ConvertDictionarySource("", &owner); }), "Disk full");
    }
    EXPECT_FALSE(exists("data2.dat")) << "no partial data2.dat is left behind";

    // A text too large for the memo: the old lines stay.
    std::filesystem::remove("data2.dat");
    ConvertDictionarySource("", &owner);
    DictionaryLines small(4);
    EXPECT_EQ(message([&] { LoadDictionaryFile(small, "", &owner); }),
              "Text exceeds memo capacity");
    EXPECT_EQ(small.LineCount(), 1);
    EXPECT_EQ(small.Line(0), "Memo3");
}

// The lines and the answers of a load, for comparing two loads.
struct Loaded {
    std::vector<std::string> lines;
    std::vector<int> found; // FindLine of every line in upper case
    bool operator==(const Loaded&) const = default;
};

Loaded loaded(const DictionaryLines& d) {
    Loaded out;
    for (int i = 0; i < d.LineCount(); ++i) {
        out.lines.emplace_back(d.Line(i));
        std::string upper(d.Line(i));
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        out.found.push_back(d.FindLine(upper));
    }
    return out;
}

// Dictionary-like text with every kind of line end, so that the chunk edges fall before, inside
// and after CR LF pairs, in short lines and in lines long enough to wrap.
std::string dictionaryText(std::mt19937& random, size_t n) {
    static const char* const ends[] = {"\r\n", "\n", "\r", "\r\n", "\r\n"};
    std::string text;
    while (text.size() < n) {
        const int words = random() % 9 == 0 ? 40 : static_cast<int>(random() % 4);
        text += random() % 3 == 0 ? "~~~" : "Word";
        for (int w = 0; w < words; ++w)
            text += random() % 2 ? " small" : " Animal\t";
        text += ends[random() % 5];
    }
    text.resize(n);
    return text;
}

// Every split of the deciphering (threads, chunk sizes down to one block) loads the same lines
// as deciphering the file in one pass and loading the whole text; lengths around the chunk
// edges, odd chunk counts, a short last block, the empty file.
TEST_F(DictionaryFileTest, EverySplitOfTheDecipheringLoadsTheSameLines) {
    std::mt19937 random(13);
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
        ConvertDictionarySource("", &owner);
        DictionaryLines whole;
        whole.LoadText(DecipherDictionaryText("data2.dat", "", &owner));
        const Loaded expected = loaded(whole);
        {
            DictionaryLines plainLoad;
            plainLoad.LoadText(plain);
            ASSERT_EQ(loaded(plainLoad), expected);
        }
        for (const Split& split : splits) {
            SCOPED_TRACE(testing::Message() << split.workers << " workers, chunk " << split.chunk);
            DictionaryLines lines;
            LoadDictionaryText(lines, "data2.dat", "", &owner, split.workers, split.chunk);
            EXPECT_EQ(loaded(lines), expected);
        }
        DictionaryLines lines;
        LoadDictionaryFile(lines, "", &owner);
        EXPECT_EQ(loaded(lines), expected);
    }
}

// The failures of every split: the same message, and the old lines stay.
TEST_F(DictionaryFileTest, EverySplitFailsAlike) {
    for (unsigned workers : {0u, 1u, 3u}) {
        SCOPED_TRACE(workers);
        std::filesystem::remove("data2.dat");
        DictionaryLines lines(64);
        EXPECT_EQ(message([&] { LoadDictionaryText(lines, "data2.dat", "", &owner, workers, 8); }),
                  "Cannot open file " + full("data2.dat"));
        writeBytes("data2.dat", std::string(65, 'x'));
        EXPECT_EQ(message([&] { LoadDictionaryText(lines, "data2.dat", "", &owner, workers, 8); }),
                  "Text exceeds memo capacity");
        EXPECT_EQ(loaded(lines).lines, std::vector<std::string>{"Memo3"});
        writeBytes("data2.dat", std::string(64, 'x'));
        EXPECT_EQ(message([&] { LoadDictionaryText(lines, "data2.dat", "", &owner, workers, 8); }),
                  "no failure");
    }
}

} // namespace
