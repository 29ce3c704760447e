// The dictionary file: the enciphered form checked against an independent CBC reference for
// every small length, the in-memory load, garbage files and the failures with their full paths.
#include "datafiles/dictionaryfile.h"
#include "datafilestest.h"
#include "dictionary/dictionarylines.h"
#include "platform/component.h"
#include "platform/exception.h"
#include "refcipher.h"
#include "tests/support/fulldisk.h"

#include <filesystem>
#include <random>

using namespace datafilestest;

namespace {

class DictionaryFileTest : public InTempFolder {
protected:
    TComponent owner;
};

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
    auto message = [](auto&& step) -> std::string {
        try {
            step();
        } catch (const Exception& e) {
            return e.message();
        }
        return "no failure";
    };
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

} // namespace
