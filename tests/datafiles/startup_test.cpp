// The start-up sequence in a temporary working folder: a fresh installation, a second start,
// a shipped folder without sources, and the failure of each step in turn with what the run is
// left with.
#include "conversation/phrasetable.h"
#include "datafiles/conversationlog.h"
#include "datafiles/settings.h"
#include "datafiles/startup.h"
#include "datafilestest.h"
#include "dictionary/dictionarylines.h"
#include "platform/exception.h"
#include "refcipher.h"
#include "tests/support/fakeruntime.h"
#include "tests/support/fulldisk.h"
#include "tests/support/tempdir.h"

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <optional>
#include <sys/file.h>
#include <unistd.h>

using namespace datafilestest;
namespace fs = std::filesystem;

namespace {

const char* const kPhraseSource = "hello\nHi there!\n\nbye\nSee you\n\nremark\nHmm.\n";
const char* const kDictionarySource = "~~~\r\ncat\r\nA small animal.\r\n~~~\r\n";

class StartupTest : public InTempFolder {
protected:
    void SetUp() override {
        InTempFolder::SetUp();
        runtime.setUtcMilliseconds(12345678);
    }
    // Runs the sequence and gives back its failure message, or "" when it completed.
    std::string start() {
        try {
            runStartupSequence(runtime, phraseTable, lines, log, moodSettings);
        } catch (const Exception& e) {
            return e.message();
        }
        return "";
    }
    void writeSources() {
        writeBytes("data.txt", kPhraseSource);
        writeBytes("data2.txt", kDictionarySource);
    }
    bool phrasesLoaded() const { return phraseTable[2][1] == "Hmm."; }
    bool dictionaryLoaded() const { return lines.findLine("CAT") == 1; }

    FakeRuntime runtime;
    PhraseTable phraseTable;
    MoodSettings moodSettings;
    DictionaryLines lines;
    ConversationLog log{runtime, [] {}};
};

TEST_F(StartupTest, FreshInstallationMakesTheDataFilesAndRemovesThePlainDictionary) {
    writeSources();
    EXPECT_EQ(start(), "");
    EXPECT_EQ(runtime.seeds(), std::vector<uint32_t>{12345678});
    EXPECT_TRUE(phrasesLoaded());
    EXPECT_TRUE(dictionaryLoaded());
    EXPECT_TRUE(log.isOpen());
    EXPECT_EQ(moodSettings, (MoodSettings{0, 5, 5, 5, 5, 5}));
    for (const char* made : {"data.dat", "data2.dat", "log.txt", "settings.ini"})
        EXPECT_TRUE(exists(made)) << made;
    EXPECT_FALSE(exists("data2.txt"));
    EXPECT_EQ(readBytes("data.txt"), kPhraseSource);
    EXPECT_EQ(fs::file_size("data2.dat"), std::string(kDictionarySource).size());
}

TEST_F(StartupTest, SecondStartRewritesOnlyThePhraseFileAndLeavesAPlainDictionaryAlone) {
    writeSources();
    ASSERT_EQ(start(), "");
    const std::string phrases = readBytes("data.dat");
    const std::string dictionary = readBytes("data2.dat");
    const auto dictionaryTime = fs::last_write_time("data2.dat");
    writeBytes("settings.ini", "[desires]\r\nmoney=9\r\n");
    // A plain dictionary beside data2.dat is neither read nor touched.
    writeBytes("data2.txt", "~~~\r\ndog\r\n~~~\r\n");
    const auto plainTime = fs::last_write_time("data2.txt");

    phraseTable.clear();
    ConversationLog secondLog{runtime, [] {}};
    DictionaryLines secondLines;
    runStartupSequence(runtime, phraseTable, secondLines, secondLog, moodSettings);
    EXPECT_EQ(readBytes("data.dat"), phrases);
    EXPECT_TRUE(phrasesLoaded());
    EXPECT_EQ(readBytes("data2.dat"), dictionary);
    EXPECT_EQ(fs::last_write_time("data2.dat"), dictionaryTime);
    EXPECT_EQ(secondLines.findLine("cat"), 1);
    EXPECT_EQ(secondLines.findLine("dog"), -1);
    EXPECT_EQ(readBytes("data2.txt"), "~~~\r\ndog\r\n~~~\r\n");
    EXPECT_EQ(fs::last_write_time("data2.txt"), plainTime);
    EXPECT_EQ(readBytes("settings.ini"), "[desires]\r\nmoney=9\r\n");
    EXPECT_EQ(moodSettings, (MoodSettings{9, 0, 0, 0, 0, 0}));
}

TEST_F(StartupTest, ShippedFolderWithoutSourcesWritesNoPlainText) {
    writeSources();
    ASSERT_EQ(start(), "");
    fs::remove("data.txt");
    fs::remove("log.txt");
    phraseTable.clear();
    DictionaryLines again;
    ConversationLog secondLog{runtime, [] {}};
    runStartupSequence(runtime, phraseTable, again, secondLog, moodSettings);
    EXPECT_TRUE(phrasesLoaded());
    EXPECT_EQ(again.findLine("cat"), 1);
    EXPECT_FALSE(exists("data.txt"));
    EXPECT_FALSE(exists("data2.txt"));
}

// Each step failing in turn: the message, and what the run has afterwards.
TEST_F(StartupTest, EachFailingStepEndsTheSequenceWithItsMessage) {
    struct Row {
        const char* name;
        std::function<void()> setup;
        std::function<std::string(const StartupTest&)> message;
        bool phrases, dictionary;
        std::optional<bool> logOpen; // not checked when empty
        bool settings;
    };
    auto text = [](std::string m) { return [m](const StartupTest&) { return m; }; };
    auto withPath = [](std::string m, std::string name) {
        return [m, name](const StartupTest& t) { return m + t.full(name); };
    };
    std::optional<FullDisk> fullDisk; // a full disk for one row
    const Row rows[] = {
        {"no data files at all", [] {}, text("File not found"), false, false, false, false},
        {"data.dat cannot be created",
         [&] {
             writeSources();
             fs::create_directory("data.dat");
         },
         text("File access denied"), false, false, false, false},
        {"data.dat on a full disk",
         [&] {
             writeSources();
             fullDisk.emplace("data.dat");
         },
         text("Disk full"), false, false, false, false},
        {"no dictionary file",
         [&] {
             writeSources();
             fs::remove("data2.txt");
         },
         withPath("Cannot open file ", "data2.txt"), true, false, false, false},
        {"data2.dat cannot be created",
         [&] {
             writeSources();
             fs::create_symlink("nofolder/data2.dat", "data2.dat");
         },
         withPath("Cannot create file ", "data2.dat"), true, false, false, false},
        {"data2.dat cut short",
         [&] {
             writeSources();
             fs::remove("data2.txt");
             writeBytes("data2.dat",
                        refcipher::dictionaryFile(kDictionarySource, "").substr(0, 20));
         },
         withPath("Damaged dictionary file ", "data2.dat"), true, false, false, false},
        {"log.txt cannot be created",
         [&] {
             writeSources();
             fs::create_directory("log.txt");
         },
         text("File access denied"), true, true, false, false},
        {"log.txt on a full disk",
         [&] {
             writeSources();
             fullDisk.emplace("log.txt");
         },
         text("Disk full"), true, true, std::nullopt, false},
        {"settings.ini cannot be written",
         [&] {
             writeSources();
             fs::create_symlink("nofolder/settings.ini", "settings.ini");
         },
         withPath("Unable to write to ", "settings.ini"), true, true, true, false},
        {"everything in place", [&] { writeSources(); }, text(""), true, true, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (const auto& entry : fs::directory_iterator(dir()))
            fs::remove_all(entry.path());
        phraseTable.clear();
        moodSettings = {};
        DictionaryLines rowLines;
        ConversationLog rowLog{runtime, [] {}};
        row.setup();
        std::string message;
        try {
            runStartupSequence(runtime, phraseTable, rowLines, rowLog, moodSettings);
        } catch (const Exception& e) {
            message = e.message();
        }
        fullDisk.reset();
        EXPECT_EQ(message, row.message(*this));
        EXPECT_EQ(phrasesLoaded(), row.phrases);
        EXPECT_EQ(rowLines.findLine("cat") == 1, row.dictionary);
        if (!row.dictionary) {
            EXPECT_EQ(rowLines.line(0), kPlaceholderLine) << "the initial text stays";
        }
        if (row.logOpen) {
            EXPECT_EQ(rowLog.isOpen(), *row.logOpen);
        }
        EXPECT_EQ(moodSettings == (MoodSettings{0, 5, 5, 5, 5, 5}), row.settings);
        if (!row.logOpen.value_or(true)) {
            EXPECT_FALSE(fs::is_regular_file("log.txt"));
        }
    }
}

// Links under the data files' names, planted in the folder by another user and pointing outside
// it: to existing files (the phrase files, the log) and to names that do not exist yet (the
// dictionary file and the settings, which a start creates). Each is refused with a message that
// names it, and nothing outside changes or appears; the same links owned by the user are
// followed as before. Needs root, to give a link to another user.
TEST_F(StartupTest, LinksOfAnotherUserAreRefusedAndTheUsersOwnAreFollowed) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can plant a link that another user owns";
    constexpr uid_t kOtherUser = 4242;
    struct Case {
        const char* name;
        bool targetExists;
    };
    const Case cases[] = {
        {"data.txt", true}, {"data.dat", true},      {"data2.dat", false},
        {"log.txt", true},  {"settings.ini", false},
    };
    for (const Case& c : cases) {
        for (const bool othersLink : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (othersLink ? ", another user's link" : ", own"));
            TempDir outside;
            for (const char* name :
                 {"data.txt", "data.dat", "data2.dat", "log.txt", "settings.ini", "data2.txt"})
                fs::remove(name);
            writeSources();
            if (std::string(c.name) == "data.dat") { // a folder that has no phrase source
                fs::remove("data.txt");
                outside.write(c.name, refcipher::phraseFile({"hello", "Hi there!", ""}, ""));
            }
            const std::string target = outside.path(c.name);
            if (std::string(c.name) == "data.txt")
                fs::rename("data.txt", target);
            else if (std::string(c.name) == "log.txt")
                outside.write(c.name, "outside\r\n");
            fs::create_symlink(target, c.name);
            if (othersLink) {
                ASSERT_EQ(::lchown(c.name, kOtherUser, kOtherUser), 0);
            }
            const std::string before = c.targetExists ? readBytes(target) : "";

            std::string message;
            try {
                PhraseTable phrases;
                DictionaryLines dictionary;
                ConversationLog runLog{runtime, [] {}};
                runStartupSequence(runtime, phrases, dictionary, runLog, moodSettings);
            } catch (const Exception& e) {
                message = e.message();
            }
            if (othersLink) {
                EXPECT_EQ(message, full(c.name) +
                                       " is a symbolic link that belongs to another user: "
                                       "not followed");
                EXPECT_EQ(exists(target), c.targetExists);
                if (c.targetExists) {
                    EXPECT_EQ(readBytes(target), before);
                }
            } else {
                EXPECT_EQ(message, "");
                EXPECT_TRUE(exists(target));
                EXPECT_TRUE(fs::is_symlink(c.name)) << "the link was replaced by a file";
            }
        }
    }
}

// A runtime that records what a start said about its wait for the folder, and lets the other
// holder of the folder's lock go after a few calls.
class WaitWatchingRuntime : public FakeRuntime {
public:
    void waitingForFolder(bool waiting) override {
        calls.push_back(waiting);
        if (waiting && calls.size() == 3 && release)
            release();
    }
    std::vector<bool> calls;
    std::function<void()> release;
};

// Another process's lock on the folder (a second open of the folder takes the lock as another
// process would): the start says at once that it waits, keeps saying so while it waits, goes on
// by itself when the lock is free and says so; a free folder gives no word at all.
TEST_F(StartupTest, AStartThatWaitsForTheFolderSaysSoAndGoesOnWhenItIsFree) {
    writeSources();
    WaitWatchingRuntime watching;
    int other = ::open(dir().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    watching.release = [&] {
        ::close(other);
        other = -1;
    };
    PhraseTable phrases;
    DictionaryLines dictionary;
    ConversationLog runLog{watching, [] {}};
    runStartupSequence(watching, phrases, dictionary, runLog, moodSettings);
    EXPECT_EQ(other, -1) << "the start went on while the other held the folder";
    EXPECT_EQ(watching.calls, (std::vector<bool>{true, true, true, false}));
    EXPECT_EQ(dictionary.findLine("cat"), 1);

    WaitWatchingRuntime free;
    PhraseTable secondPhrases;
    DictionaryLines secondDictionary;
    ConversationLog secondLog{free, [] {}};
    runStartupSequence(free, secondPhrases, secondDictionary, secondLog, moodSettings);
    EXPECT_TRUE(free.calls.empty());
}

} // namespace
