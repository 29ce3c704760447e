// Power cuts at every file operation. Each scenario (a first start, a later start, settings
// writes, the translation merge, a run of log lines) runs once with every file operation
// recorded; a model of the disk then replays the record and, after each operation, works out what
// a power cut would leave: what was synced, plus every choice of the changes not yet synced (all
// of them while there are few, a sample beyond), and the same with the last write torn. Each such
// folder is checked, then written out for the next run:
//  - every data file is absent, its old content or a complete new one, never a partial one under
//    its final name; once the call that wrote it has returned, its newest content;
//  - the log holds its old content and then whole lines, at least those whose call returned;
//  - the sources are unchanged, and nothing but temporary files is left besides the known names;
//  - the next start (for the merge, the next merge) there works and loads what a clean one loads.
// What a cut may leave and the check of a folder are in cutexpectation.*, the recording and the
// cutting in powercutfixture.*, the scenarios in powercutscenarios.cpp. A short test here checks
// the model itself on a few operations; replacementorder_test.cpp checks the order of the steps
// of every whole-file replacement.
//
// SOVEL_POWERCUT_ROUNDS runs the scenarios that many times (1 by default), the rounds after the
// first with random sizes; SOVEL_TEST_SEED repeats a run.
#include "powercutfixture.h"

#include "platform/fileio.h"
#include "tests/support/seededrandom.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>

namespace powercut {

TEST_F(PowerCutTest, EveryFileSurvivesAPowerCutAtEveryOperation) {
    random = seededRandom();
    const char* roundsText = std::getenv("SOVEL_POWERCUT_ROUNDS");
    const int rounds = roundsText ? std::max(1, std::atoi(roundsText)) : 1;
    std::map<std::string, CutCounts> total;
    for (int round = 0; round < rounds && !HasFailure(); ++round) {
        Sizes s;
        if (round > 0) {
            // Sizes around the edges that matter: empty files, one piece or several of the
            // dictionary's 8 KiB and the text files' 64 KiB, and log lines from empty to long.
            const auto upTo = [&](size_t n) {
                return std::uniform_int_distribution<size_t>(0, n)(random);
            };
            s.phrases = upTo(150000);
            s.dictionary = upTo(40000);
            s.mergeSource = upTo(200000);
            s.logLines = upTo(10);
            s.longLine = upTo(9000);
            std::printf("round %d: phrases %zu, dictionary %zu, merge %zu, %zu log lines\n",
                        round + 1, s.phrases, s.dictionary, s.mergeSource, s.logLines);
        }
        const std::vector<std::pair<std::string, std::function<CutCounts(const Sizes&)>>> scenarios{
            {"first start", [&](const Sizes& z) { return firstStart(z); }},
            {"later start", [&](const Sizes& z) { return laterStart(z); }},
            {"settings writes", [&](const Sizes& z) { return settingsWrites(z); }},
            {"translation merge", [&](const Sizes& z) { return merge(z); }},
            {"log lines", [&](const Sizes& z) { return logLines(z); }}};
        for (const auto& [name, scenario] : scenarios) {
            const CutCounts c = scenario(s);
            CutCounts& t = total[name];
            t.operations += c.operations;
            t.states += c.states;
            t.distinct += c.distinct;
            // The other scenarios go on: each shows its own first fault.
        }
    }
    for (const auto& [name, c] : total) {
        EXPECT_GT(c.distinct, 1u) << name << ": no cut point left anything to check";
        if (rounds > 1)
            std::printf("%s, %d rounds: %zu file operations, %zu states (%zu distinct)\n",
                        name.c_str(), rounds, c.operations, c.states, c.distinct);
    }
}

// The model itself, on a few real operations: what each kind of sync puts on disk, and no more.
TEST_F(PowerCutTest, TheModelKeepsWhatEachSyncPromisesAndNoMore) {
    holdHere({{"old.txt", "old"}});
    DiskModel model(dir().string());
    std::vector<RecordedOp> ops;
    {
        FileOpRecorder recorder;
        const int fd = fileio::open(full("new.txt"), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(fileio::write(fd, "hello", 5), 5);
        ASSERT_EQ(fileio::syncData(fd), 0);
        ASSERT_EQ(fileio::write(fd, " world", 6), 6);
        ASSERT_EQ(fileio::close(fd), 0);
        ASSERT_EQ(fileio::rename(full("new.txt"), full("old.txt")), 0);
        ASSERT_EQ(fileio::syncFolderOf(full("old.txt")), 0);
        recorder.stop();
        ASSERT_TRUE(recorder.problems().empty());
        ops = recorder.ops();
    }
    ASSERT_EQ(ops.size(), 9u);
    size_t applied = 0;
    const auto applyUpTo = [&](size_t count) {
        for (; applied < count; ++applied)
            model.apply(ops[applied]);
    };
    // The data is synced, the name is not: a cut may lose the whole file.
    applyUpTo(3);
    ASSERT_EQ(model.pendingCount(), 1u);
    EXPECT_EQ(model.afterCut({false}), (FolderFiles{{"old.txt", "old"}}));
    EXPECT_EQ(model.afterCut({true}), (FolderFiles{{"new.txt", "hello"}, {"old.txt", "old"}}));
    // A write not synced may reach the disk in part.
    applyUpTo(4);
    ASSERT_EQ(model.pendingCount(), 2u);
    EXPECT_EQ(model.afterCut({true, true}, 1, 3),
              (FolderFiles{{"new.txt", "hello wo"}, {"old.txt", "old"}}));
    // Closing syncs nothing; a rename not yet synced may or may not have happened.
    applyUpTo(6);
    ASSERT_EQ(model.pendingCount(), 3u);
    EXPECT_EQ(model.afterCut({false, false, false}), (FolderFiles{{"old.txt", "old"}}));
    EXPECT_EQ(model.afterCut({false, false, true}), (FolderFiles{{"old.txt", "hello"}}));
    // The folder's sync keeps the names, not the data written since the file's own sync.
    applyUpTo(9);
    ASSERT_EQ(model.pendingCount(), 1u);
    EXPECT_EQ(model.afterCut({false}), (FolderFiles{{"old.txt", "hello"}}));
    EXPECT_EQ(model.afterCut({true}), (FolderFiles{{"old.txt", "hello world"}}));
    EXPECT_EQ(model.current(), model.afterCut({true}));
    // An operation it does not know stops the model instead of being passed over.
    RecordedOp unknown;
    unknown.op = static_cast<FileOp>(99);
    EXPECT_THROW(model.apply(unknown), std::logic_error);
}

} // namespace powercut
