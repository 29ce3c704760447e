// The INI-file access and the settings file: integer reading, case-insensitive names, writes
// that keep other lines, the created file byte for byte, and the failures; a load reads the file
// once, and its values agree with the INI rules written out plainly over random files.
#include "datafiles/settings.h"
#include "datafilestest.h"
#include "platform/exception.h"
#include "platform/inifile.h"
#include "tests/support/fulldisk.h"
#include "tests/support/seededrandom.h"

#include <filesystem>
#include <optional>
#include <random>
#include <sys/inotify.h>
#include <unistd.h>

using namespace datafilestest;
using namespace std::string_literals;

namespace {

// The exact bytes a load writes when the file is missing: CR LF line ends, sections and keys in
// this order, money 0 and every other value 5.
const char* const kCreatedSettings = "[desires]\r\nmoney=0\r\nruntime=5\r\nvolume=5\r\n"
                                     "[emotions]\r\ninterest=5\r\nanger=5\r\nsex=5\r\n";

// Decimal with an optional sign, or '$' hex with an optional leading '-'. Values must fit 32 bits,
// and hex wraps, so "$FFFFFFFF" reads as -1. Whitespace, "0x", exponents and a doubled sign are
// all rejected.
TEST(IniIntegers, ReadInThePlatformsWay) {
    struct Case {
        const char* text;
        bool ok;
        int32_t value;
    };
    const Case cases[] = {
        {"0", true, 0},
        {"42", true, 42},
        {"+7", true, 7},
        {"-5", true, -5},
        {"$1F", true, 31},
        {"$1f", true, 31},
        {"-$10", true, -16},
        {"$FFFFFFFF", true, -1},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, INT32_MIN},
        {"2147483648", false, 0},
        {"$100000000", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"$", false, 0},
        {" 5", false, 0},
        {"5 ", false, 0},
        {"5x", false, 0},
        {"0x10", false, 0},
        {"1e3", false, 0},
        {"$G", false, 0},
        {"--5", false, 0},
    };
    for (const Case& c : cases) {
        // A sentinel that shows a failed read leaves the output untouched rather than zeroing it.
        int32_t value = 12345;
        EXPECT_EQ(parseIniInteger(c.text, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        } else {
            EXPECT_EQ(value, 12345) << "a failed read leaves the value: " << c.text;
        }
    }
}

// moodValue takes "0x"/"0X" as hex, otherwise reads a platform integer, then keeps the low eight
// bits. So "300" gives 300 & 255 = 44, "-1" gives 255, "$1FF" gives 511 & 255 = 255, and "256"
// gives 0. Unreadable text, an empty "0x", and a hex value beyond 32 bits give 0.
TEST(MoodValues, HexPrefixPlatformIntegersAndLowEightBits) {
    struct Case {
        const char* text;
        int value;
    };
    const Case cases[] = {
        {"0x1F", 31},        {"0X1f", 31},  {"0x", 0},    {"0x0", 0},   {"0xZZ", 0},
        {"0x-1", 0},         {"300", 44},   {"-1", 255},  {"$FF", 255}, {"$1FF", 255},
        {"256", 0},          {"abc", 0},    {"", 0},      {"7", 7},     {"0x123456789", 0},
        {"0xFFFFFFFF", 255}, {"00012", 12}, {"0x100", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(moodValue(c.text), c.value) << c.text;
}

class IniFileTest : public InTempFolder {};

TEST_F(IniFileTest, NamesAreCaseInsensitiveAndTheFirstSectionAndKeyWin) {
    // The file mixes LF and CR LF, a key before any section, padded names and values, a repeated
    // key, a '#' comment and a second [desires] section.
    writeBytes("t.ini", "; comment=1\r\nloose=1\n[Desires]\n  MONEY =  12  \r\nmoney=13\n"
                        "# money=14\n[other]\nmoney=99\n[desires]\nvolume=3\n");
    IniFile ini("t.ini");
    EXPECT_EQ(ini.fileName(), full("t.ini"));
    EXPECT_EQ(ini.readString("desires", "money", "d"), "12");
    EXPECT_EQ(ini.readInteger("DESIRES", "Money", -1), 12);
    EXPECT_EQ(ini.readString("other", "money", "d"), "99");
    // volume exists only in the second [desires] section, so the default shows that the later
    // section is ignored.
    EXPECT_EQ(ini.readString("desires", "volume", "d"), "d") << "only the first [desires] counts";
    EXPECT_EQ(ini.readString("desires", "loose", "d"), "d");
    EXPECT_EQ(ini.readString("missing", "money", "d"), "d");
    EXPECT_EQ(IniFile("absent.ini").readString("desires", "money", "d"), "d");
}

// Writing to a missing file creates it with CR LF line ends.
TEST_F(IniFileTest, WritesReachTheFileAndKeepOtherLines) {
    IniFile ini("t.ini");
    ini.writeInteger("desires", "money", 0);
    ini.writeInteger("desires", "runtime", 5);
    ini.writeString("emotions", "anger", "x");
    EXPECT_EQ(readBytes("t.ini"), "[desires]\r\nmoney=0\r\nruntime=5\r\n[emotions]\r\nanger=x\r\n");

    // Rewriting an existing file converts its LF line ends to CR LF and keeps comment, blank and
    // non-key lines.
    writeBytes("u.ini", "; kept\n[A]\nk=1\n\nother line\n[B]\nz=2\n");
    IniFile u("u.ini");
    // The section name and key match regardless of case; the header keeps its case, and the key
    // takes the written case.
    u.writeString("a", "K", "7");   // replaces the key where it stands
    // "new" lands after K=7 and before the blank line, because "other line" has no '=' and so is
    // not a key line.
    u.writeString("a", "new", "8"); // after the section's last key line
    // A key for the last section is appended at the end of the file.
    u.writeString("b", "y", "9");
    EXPECT_EQ(readBytes("u.ini"),
              "; kept\r\n[A]\r\nK=7\r\nnew=8\r\n\r\nother line\r\n[B]\r\nz=2\r\ny=9\r\n");
}

// Four ways a write fails: the name is a folder, the disk is full, the name is a dangling link, or
// the parent folder is missing. Each throws with the full path.
TEST_F(IniFileTest, WriteFailuresNameTheFullPath) {
    std::filesystem::create_directory("folder.ini");
    std::filesystem::create_symlink("nofolder/x.ini", "dangling.ini");
    for (const char* name : {"folder.ini", "full.ini", "dangling.ini", "nofolder/y.ini"}) {
        std::optional<FullDisk> disk;
        // The FullDisk lives only for this iteration, so the other names are written to a disk
        // with room.
        if (name == std::string("full.ini"))
            disk.emplace();
        try {
            IniFile(name).writeInteger("desires", "money", 0);
            ADD_FAILURE() << name << " was written";
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), "Unable to write to " + full(name));
        }
    }
}

class SettingsTest : public InTempFolder {
protected:
    void SetUp() override { InTempFolder::SetUp(); }
    MoodSettings moodSettings;
};

TEST_F(SettingsTest, MissingFileIsCreatedWithTheDefaultsInOrder) {
    loadMoodSettings(moodSettings);
    EXPECT_EQ(readBytes("settings.ini"), kCreatedSettings);
    EXPECT_EQ(moodSettings, (MoodSettings{0, 5, 5, 5, 5, 5}));
}

// An existing file is read, never rewritten. Keys absent from it read as 0, not as the creation
// defaults.
TEST_F(SettingsTest, ExistingFileIsOnlyReadAndMissingKeysReadAsZero) {
    const std::string text = "[desires]\r\nmoney=7\r\n";
    writeBytes("settings.ini", text);
    loadMoodSettings(moodSettings);
    EXPECT_EQ(moodSettings, (MoodSettings{7, 0, 0, 0, 0, 0}));
    EXPECT_EQ(readBytes("settings.ini"), text);

    // 0x1F gives 31, 300 wraps to 44, junk gives 0, $0A gives 10, -1 wraps to 255, and a bare "0x"
    // gives 0.
    writeBytes("settings.ini", "[desires]\nmoney=0x1F\nruntime=300\nvolume=junk\n"
                               "[emotions]\ninterest=$0A\nanger=-1\nsex=0x\n");
    loadMoodSettings(moodSettings);
    EXPECT_EQ(moodSettings, (MoodSettings{31, 44, 0, 10, 255, 0}));
}

TEST_F(SettingsTest, GarbageReadsAsZeroWithoutChangingTheFile) {
    // The file holds NUL and high bytes, an unclosed header, a key without '=', lines of bare CR
    // and a doubled bracket. A megabyte of '[' follows.
    std::string garbage = "\x00\xff[desires\nmoney\n=\n[[emotions]]\r\r\x1a\nanger==5\n"s;
    garbage += std::string(1 << 20, '[');
    writeBytes("settings.ini", garbage);
    // Nonzero starting values show that the load overwrites all six with 0, rather than leaving
    // them as they were.
    moodSettings = {1, 1, 1, 1, 1, 1};
    loadMoodSettings(moodSettings);
    EXPECT_EQ(moodSettings, (MoodSettings{}));
    EXPECT_EQ(readBytes("settings.ini"), garbage);
}

TEST_F(SettingsTest, FailedCreationLeavesTheValuesAtZero) {
    // A link into a folder that does not exist: the file is missing, and cannot be written.
    std::filesystem::create_symlink("nofolder/settings.ini", "settings.ini");
    try {
        loadMoodSettings(moodSettings);
        ADD_FAILURE() << "no failure";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), "Unable to write to " + full("settings.ini"));
    }
    // The exception comes after the values were reset, so a failed creation leaves zeros, not the
    // defaults.
    EXPECT_EQ(moodSettings, (MoodSettings{}));
}

// How often path is opened while work runs, seen through inotify.
template <class Work> int opensDuring(const std::string& path, Work work) {
    // The queue is non-blocking, so after work the read loop drains the queued events, and the
    // read fails once the queue is empty, ending the loop.
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    EXPECT_GE(fd, 0);
    EXPECT_GE(inotify_add_watch(fd, path.c_str(), IN_OPEN | IN_CLOSE), 0);
    work();
    int opens = 0;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
        for (ssize_t at = 0; at < n;) {
            // Each record is an inotify_event header followed by len name bytes, so the next
            // record starts that far on.
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // Only IN_OPEN events are counted; IN_CLOSE is watched but not counted.
            opens += (event->mask & IN_OPEN) != 0;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    close(fd);
    return opens;
}

// The six values come from one pass over the file, not one pass per key: a large file costs
// one read of it per load.
TEST_F(SettingsTest, ALoadReadsTheFileOnce) {
    writeBytes("settings.ini", "[desires]\r\nmoney=1\r\nruntime=2\r\nvolume=3\r\n[emotions]\r\n"
                               "interest=4\r\nanger=5\r\nsex=6\r\n[data]\r\npassphrase=pw\r\n");
    // The six mood values cost a single open, even though they span two sections.
    EXPECT_EQ(opensDuring("settings.ini", [this] { loadMoodSettings(moodSettings); }), 1);
    EXPECT_EQ(moodSettings, (MoodSettings{1, 2, 3, 4, 5, 6}));
    // The passphrase read is a separate load with its own single open.
    EXPECT_EQ(opensDuring("settings.ini", [] { EXPECT_EQ(dataPassphrase(), "pw"); }), 1);
}

// The INI rules one key at a time, written out as plainly as possible: lines split at LF (a last
// line without one counts, an empty rest does not), one CR dropped from a line's end, blanks,
// tabs and CR trimmed; the first section of the name, and in it the first key line, wins.
std::string modelRead(const std::string& text, const std::string& section, const std::string& key,
                      const std::string& defaultValue) {
    // A line of only blanks trims to "", not to a substring.
    auto trim = [](std::string t) {
        const char* blanks = " \t\r";
        const size_t first = t.find_first_not_of(blanks);
        if (first == std::string::npos)
            return std::string();
        return t.substr(first, t.find_last_not_of(blanks) - first + 1);
    };
    // Folds ASCII letters only; bytes like 0xFF stay as they are.
    auto lower = [](std::string t) {
        for (char& c : t)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return t;
    };
    std::vector<std::string> lines;
    // After the last LF, at moves past the end, so "a\n" gives one line, "a\n\n" gives "a" and "",
    // and "a\nb" gives "a" and "b".
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        at = end + 1;
    }
    // sectionSeen latches at the first matching header, so every later header of the same name
    // sets inSection to false.
    bool inSection = false, sectionSeen = false;
    for (const std::string& line : lines) {
        const std::string t = trim(line);
        // A header needs '[' first and a ']' anywhere. The name is the trimmed text before the
        // first ']', so "[data]x" is the data section, "[]" has an empty name, and "[Emotions" is
        // no header at all.
        if (t.size() >= 2 && t[0] == '[' && t.find(']') != std::string::npos) {
            const bool match = lower(trim(t.substr(1, t.find(']') - 1))) == lower(section);
            inSection = match && !sectionSeen;
            sectionSeen = sectionSeen || match;
            continue;
        }
        // A key line needs an '='. Its key is the trimmed text before the first '=', and its value
        // is the trimmed rest, so "anger==5" reads as "=5".
        if (!inSection || t.empty() || t[0] == ';' || t[0] == '#' ||
            t.find('=') == std::string::npos)
            continue;
        if (lower(trim(t.substr(0, t.find('=')))) == lower(key))
            return trim(t.substr(t.find('=') + 1));
    }
    return defaultValue;
}

TEST_F(SettingsTest, RandomFilesReadAsTheRulesSay) {
    std::mt19937_64 rng = seededRandom();
    // The list holds "\n" three times, to make line breaks more frequent. It also holds a real NUL
    // ("\0"s), a 0xFF byte and headers that are broken or oddly cased.
    const std::string pieces[] = {
        "[desires]",  "[ DESIRES ]", "[emotions]", "[Emotions", "[data]x", "[other]",
        "[]",         "money",       "Money",      "runtime",   "anger",   "sex",
        "passphrase", "Passphrase",  "=",          "==",        " ",       "\t",
        "\r",         "\n",          "\r\n",       "\n",        "\n",      ";",
        "#",          "[",           "]",          "7",         "0x1F",    "300",
        "x y",        "$0A",         "\0"s,        "\xff",
    };
    const char* const keys[][2] = {{"desires", "money"},  {"desires", "runtime"},
                                   {"desires", "volume"}, {"emotions", "interest"},
                                   {"emotions", "anger"}, {"emotions", "sex"}};
    for (int round = 0; round < 400; ++round) {
        std::string text;
        // Each file has 0 to 59 pieces, and one piece in three is followed by an LF.
        const int count = static_cast<int>(rng() % 60);
        for (int i = 0; i < count; ++i)
            text += pieces[rng() % std::size(pieces)] + (rng() % 3 ? "" : "\n");
        SCOPED_TRACE("file: " + ::testing::PrintToString(text));
        writeBytes("settings.ini", text);
        loadMoodSettings(moodSettings);
        const uint8_t got[6] = {moodSettings.money,    moodSettings.runtime, moodSettings.volume,
                                moodSettings.interest, moodSettings.anger,   moodSettings.sex};
        // Each mood value must equal moodValue applied to the model's string, with "0" for a
        // missing key.
        for (int k = 0; k < 6; ++k)
            ASSERT_EQ(got[k], moodValue(modelRead(text, keys[k][0], keys[k][1], "0")))
                << keys[k][1];
        ASSERT_EQ(dataPassphrase(), modelRead(text, "data", "passphrase", ""));
        IniFile ini("settings.ini");
        // A direct IniFile read with differently cased names must agree with the model's default
        // handling.
        ASSERT_EQ(ini.readString("Emotions", "SEX", "none"),
                  modelRead(text, "emotions", "sex", "none"));
        // However odd the file, a load must leave its bytes as they were.
        ASSERT_EQ(readBytes("settings.ini"), text);
    }
}

TEST_F(SettingsTest, PassphraseIsReadFromTheDataSectionOnly) {
    EXPECT_EQ(dataPassphrase(), "");
    // The passphrase read finds no file and must not create one, unlike loadMoodSettings.
    EXPECT_FALSE(exists("settings.ini")) << "reading the passphrase must not create the file";
    writeBytes("settings.ini", "[desires]\nmoney=1\n");
    EXPECT_EQ(dataPassphrase(), "");
    // The section and key match regardless of case, and the value's surrounding blanks are
    // trimmed.
    writeBytes("settings.ini", "[desires]\nmoney=1\n[Data]\nPassphrase = open sesame \n");
    EXPECT_EQ(dataPassphrase(), "open sesame");
}

} // namespace
