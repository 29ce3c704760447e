// The conversation log: run records across runs, the stamps, failures, and the end of the process.
#include "datafiles/conversationlog.h"
#include "tests/support/fakeruntime.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class LogTest : public ::testing::Test {
protected:
    LogTest() : cwd(dir.path()) { rt.SetLocalTime(2024, 3, 5, 14, 3, 9); }

    TempDir dir;
    ScopedCwd cwd;
    FakeRuntime rt;
    int exits = 0;
};

TEST_F(LogTest, RunsAddRecordsAfterWhatEarlierRunsWrote) {
    {
        ConversationLog log(rt, [&] { ++exits; });
        log.OpenConversationLog();
        EXPECT_EQ(dir.read("log.txt"), "\r\n03/05/24 14:03:09\r\n"); // on disk at once
        log.AppendLogLine("U: Hi, there");
        log.AppendLogLine("U: two\r\nlines");
        // Ended without File > Exit: no closing stamp.
    }
    rt.SetLocalTime(2024, 3, 6, 0, 0, 0); // a run started at midnight: the date alone
    ConversationLog log(rt, [&] { ++exits; });
    log.OpenConversationLog();
    log.AppendLogLine("C: x");
    rt.SetLocalTime(2024, 3, 6, 0, 0, 1);
    EXPECT_EQ(exits, 0);
    log.CloseConversationLog();
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(log.IsOpen());
    EXPECT_EQ(dir.read("log.txt"), "\r\n03/05/24 14:03:09\r\nU: Hi, there\r\nU: two\r\nlines\r\n"
                                   "\r\n03/06/24\r\nC: x\r\n03/06/24 00:00:01\r\n");
}

TEST_F(LogTest, PathIsFixedWhenTheLogOpens) {
    ConversationLog log(rt, [] {});
    log.OpenConversationLog();
    EXPECT_EQ(log.Path(), std::filesystem::canonical(dir.path()).string() + "/log.txt");
    TempDir other;
    ScopedCwd moved(other.path());
    log.AppendLogLine("U: later");
    EXPECT_FALSE(std::filesystem::exists(other.path("log.txt")));
    EXPECT_EQ(dir.read("log.txt"), "\r\n03/05/24 14:03:09\r\nU: later\r\n");
}

TEST_F(LogTest, NotOpenFailsWith103AndExitDoesNotEndTheProcess) {
    ConversationLog log(rt, [&] { ++exits; });
    for (const auto& op : std::vector<std::function<void()>>{[&] { log.AppendLogLine("U: x"); },
                                                             [&] { log.CloseConversationLog(); }}) {
        try {
            op();
            ADD_FAILURE() << "no failure";
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.ErrorCode, 103);
            EXPECT_EQ(e.message(), "I/O error 103");
        }
    }
    EXPECT_EQ(exits, 0);
    EXPECT_FALSE(std::filesystem::exists(dir.path("log.txt")));
}

TEST_F(LogTest, OpenFailureLeavesTheLogNotOpen) {
    std::filesystem::create_directory(dir.path("log.txt"));
    ConversationLog log(rt, [] {});
    try {
        log.OpenConversationLog();
        ADD_FAILURE() << "a folder named log.txt was opened";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.message(), "File access denied");
    }
    EXPECT_FALSE(log.IsOpen());
}

TEST_F(LogTest, FullDiskIsReportedAndTheLogStaysOpen) {
    std::filesystem::create_symlink("/dev/full", dir.path("log.txt"));
    ConversationLog log(rt, [&] { ++exits; });
    EXPECT_THROW(log.OpenConversationLog(), EInOutError);
    EXPECT_TRUE(log.IsOpen());
    try {
        log.AppendLogLine("U: hello");
        ADD_FAILURE() << "the write to a full disk succeeded";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode, 101);
        EXPECT_EQ(e.message(), "Disk full");
    }
    EXPECT_THROW(log.CloseConversationLog(), EInOutError);
    EXPECT_EQ(exits, 0);
}

} // namespace
