// The INI-file access and the settings file: integer reading, case-insensitive names, writes
// that keep other lines, the created file byte for byte, and the failures.
#include "datafiles/settings.h"
#include "datafilestest.h"
#include "platform/exception.h"
#include "platform/inifile.h"
#include "tests/support/fulldisk.h"

#include <filesystem>
#include <optional>

using namespace datafilestest;
using namespace std::string_literals;

namespace {

const char* const createdSettings = "[desires]\r\nmoney=0\r\nruntime=5\r\nvolume=5\r\n"
                                    "[emotions]\r\ninterest=5\r\nanger=5\r\nsex=5\r\n";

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
        int32_t value = 12345;
        EXPECT_EQ(TryStrToInt(c.text, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        } else {
            EXPECT_EQ(value, 12345) << "a failed read leaves the value: " << c.text;
        }
    }
}

TEST(DriveValues, HexPrefixPlatformIntegersAndLowEightBits) {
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
        EXPECT_EQ(DriveValue(c.text), c.value) << c.text;
}

class IniFileTest : public InTempFolder {};

TEST_F(IniFileTest, NamesAreCaseInsensitiveAndTheFirstSectionAndKeyWin) {
    writeBytes("t.ini", "; comment=1\r\nloose=1\n[Desires]\n  MONEY =  12  \r\nmoney=13\n"
                        "# money=14\n[other]\nmoney=99\n[desires]\nvolume=3\n");
    TIniFile ini("t.ini");
    EXPECT_EQ(ini.FileName(), full("t.ini"));
    EXPECT_EQ(ini.ReadString("desires", "money", "d"), "12");
    EXPECT_EQ(ini.ReadInteger("DESIRES", "Money", -1), 12);
    EXPECT_EQ(ini.ReadString("other", "money", "d"), "99");
    EXPECT_EQ(ini.ReadString("desires", "volume", "d"), "d") << "only the first [desires] counts";
    EXPECT_EQ(ini.ReadString("desires", "loose", "d"), "d");
    EXPECT_EQ(ini.ReadString("missing", "money", "d"), "d");
    EXPECT_EQ(TIniFile("absent.ini").ReadString("desires", "money", "d"), "d");
}

TEST_F(IniFileTest, WritesReachTheFileAndKeepOtherLines) {
    TIniFile ini("t.ini");
    ini.WriteInteger("desires", "money", 0);
    ini.WriteInteger("desires", "runtime", 5);
    ini.WriteString("emotions", "anger", "x");
    EXPECT_EQ(readBytes("t.ini"), "[desires]\r\nmoney=0\r\nruntime=5\r\n[emotions]\r\nanger=x\r\n");

    writeBytes("u.ini", "; kept\n[A]\nk=1\n\nother line\n[B]\nz=2\n");
    TIniFile u("u.ini");
    u.WriteString("a", "K", "7");   // replaces the key where it stands
    u.WriteString("a", "new", "8"); // after the section's last key line
    u.WriteString("b", "y", "9");
    EXPECT_EQ(readBytes("u.ini"),
              "; kept\r\n[A]\r\nK=7\r\nnew=8\r\n\r\nother line\r\n[B]\r\nz=2\r\ny=9\r\n");
}

TEST_F(IniFileTest, WriteFailuresNameTheFullPath) {
    std::filesystem::create_directory("folder.ini");
    std::filesystem::create_symlink("nofolder/x.ini", "dangling.ini");
    for (const char* name : {"folder.ini", "full.ini", "dangling.ini", "nofolder/y.ini"}) {
        std::optional<FullDisk> disk;
        if (name == std::string("full.ini"))
            disk.emplace();
        try {
            TIniFile(name).WriteInteger("desires", "money", 0);
            ADD_FAILURE() << name << " was written";
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), "Unable to write to " + full(name));
        }
    }
}

class SettingsTest : public InTempFolder {
protected:
    void SetUp() override {
        InTempFolder::SetUp();
        DriveSettings = {};
    }
};

TEST_F(SettingsTest, MissingFileIsCreatedWithTheDefaultsInOrder) {
    LoadDriveSettings();
    EXPECT_EQ(readBytes("settings.ini"), createdSettings);
    EXPECT_EQ(DriveSettings, (TDriveSettings{0, 5, 5, 5, 5, 5}));
}

TEST_F(SettingsTest, ExistingFileIsOnlyReadAndMissingKeysReadAsZero) {
    const std::string text = "[desires]\r\nmoney=7\r\n";
    writeBytes("settings.ini", text);
    LoadDriveSettings();
    EXPECT_EQ(DriveSettings, (TDriveSettings{7, 0, 0, 0, 0, 0}));
    EXPECT_EQ(readBytes("settings.ini"), text);

    writeBytes("settings.ini", "[desires]\nmoney=0x1F\nruntime=300\nvolume=junk\n"
                               "[emotions]\ninterest=$0A\nanger=-1\nsex=0x\n");
    LoadDriveSettings();
    EXPECT_EQ(DriveSettings, (TDriveSettings{31, 44, 0, 10, 255, 0}));
}

TEST_F(SettingsTest, GarbageReadsAsZeroWithoutChangingTheFile) {
    std::string garbage = "\x00\xff[desires\nmoney\n=\n[[emotions]]\r\r\x1a\nanger==5\n"s;
    garbage += std::string(1 << 20, '[');
    writeBytes("settings.ini", garbage);
    DriveSettings = {1, 1, 1, 1, 1, 1};
    LoadDriveSettings();
    EXPECT_EQ(DriveSettings, (TDriveSettings{}));
    EXPECT_EQ(readBytes("settings.ini"), garbage);
}

TEST_F(SettingsTest, FailedCreationLeavesTheValuesAtZero) {
    // A link into a folder that does not exist: the file is missing, and cannot be written.
    std::filesystem::create_symlink("nofolder/settings.ini", "settings.ini");
    try {
        LoadDriveSettings();
        ADD_FAILURE() << "no failure";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), "Unable to write to " + full("settings.ini"));
    }
    EXPECT_EQ(DriveSettings, (TDriveSettings{}));
}

TEST_F(SettingsTest, PassphraseIsReadFromTheDataSectionOnly) {
    EXPECT_EQ(DataPassphrase(), "");
    EXPECT_FALSE(exists("settings.ini")) << "reading the passphrase must not create the file";
    writeBytes("settings.ini", "[desires]\nmoney=1\n");
    EXPECT_EQ(DataPassphrase(), "");
    writeBytes("settings.ini", "[desires]\nmoney=1\n[Data]\nPassphrase = open sesame \n");
    EXPECT_EQ(DataPassphrase(), "open sesame");
}

} // namespace
