// The conversation log: run records across runs, the stamps, failures, and the end of the process.
#include "datafiles/conversationlog.h"
#include "platform/exception.h"
#include "platform/fileio.h"
#include "tests/support/fakeruntime.h"
#include "tests/support/fulldisk.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <vector>

namespace {

class LogTest : public ::testing::Test {
protected:
    LogTest() : cwd(dir.path()) { rt.setLocalTime(2024, 3, 5, 14, 3, 9); }

    TempDir dir;
    ScopedCwd cwd;
    FakeRuntime rt;
    int exits = 0;
};

TEST_F(LogTest, RunsAddRecordsAfterWhatEarlierRunsWrote) {
    {
        ConversationLog log(rt, [&] { ++exits; });
        log.open();
        EXPECT_EQ(dir.read("log.txt"), "\r\n03/05/24 14:03:09\r\n"); // on disk at once
        log.appendLogLine("U: Hi, there");
        log.appendLogLine("U: two\r\nlines");
        // Ended without File > Exit: no closing stamp.
    }
    rt.setLocalTime(2024, 3, 6, 0, 0, 0); // a run started at midnight: the date alone
    ConversationLog log(rt, [&] { ++exits; });
    log.open();
    log.appendLogLine("C: x");
    rt.setLocalTime(2024, 3, 6, 0, 0, 1);
    EXPECT_EQ(exits, 0);
    log.closeLogAndExit();
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(log.isOpen());
    EXPECT_EQ(dir.read("log.txt"), "\r\n03/05/24 14:03:09\r\nU: Hi, there\r\nU: two\r\nlines\r\n"
                                   "\r\n03/06/24\r\nC: x\r\n03/06/24 00:00:01\r\n");
}

TEST_F(LogTest, PathIsFixedWhenTheLogOpens) {
    ConversationLog log(rt, [] {});
    log.open();
    EXPECT_EQ(log.path(), std::filesystem::canonical(dir.path()).string() + "/log.txt");
    TempDir other;
    ScopedCwd moved(other.path());
    log.appendLogLine("U: later");
    EXPECT_FALSE(std::filesystem::exists(other.path("log.txt")));
    EXPECT_EQ(dir.read("log.txt"), "\r\n03/05/24 14:03:09\r\nU: later\r\n");
}

TEST_F(LogTest, NotOpenFailsWith103AndExitDoesNotEndTheProcess) {
    ConversationLog log(rt, [&] { ++exits; });
    for (const auto& op : std::vector<std::function<void()>>{[&] { log.appendLogLine("U: x"); },
                                                             [&] { log.closeLogAndExit(); }}) {
        try {
            op();
            ADD_FAILURE() << "no failure";
        } catch (const InOutError& e) {
            EXPECT_EQ(e.errorCode, 103);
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
        log.open();
        ADD_FAILURE() << "a folder named log.txt was opened";
    } catch (const InOutError& e) {
        EXPECT_EQ(e.message(), "File access denied");
    }
    EXPECT_FALSE(log.isOpen());
}

TEST_F(LogTest, FullDiskIsReportedAndTheLogStaysOpen) {
    FullDisk disk;
    ConversationLog log(rt, [&] { ++exits; });
    EXPECT_THROW(log.open(), InOutError);
    EXPECT_TRUE(log.isOpen());
    try {
        log.appendLogLine("U: hello");
        ADD_FAILURE() << "the write to a full disk succeeded";
    } catch (const InOutError& e) {
        EXPECT_EQ(e.errorCode, 101);
        EXPECT_EQ(e.message(), "Disk full");
    }
    EXPECT_THROW(log.closeLogAndExit(), InOutError);
    EXPECT_EQ(exits, 0);
}

} // namespace

namespace {

// Records every file operation and fails the ones of one kind when asked.
class OpRecorder : public FileOpObserver {
public:
    OpRecorder() { setFileOpObserver(this); }
    ~OpRecorder() override { setFileOpObserver(nullptr); }
    int beforeFileOp(FileOp op, const std::string& path) override {
        ops.push_back(op);
        paths.push_back(path);
        return op == failing ? failWith : 0;
    }
    std::vector<FileOp> ops;
    std::vector<std::string> paths;
    FileOp failing = FileOp::Open;
    int failWith = 0;
};

// Every line reaches the disk before the turn goes on: each write to the log is followed by a
// flush to disk before the call returns, and a failed flush is reported like a failed write.
TEST_F(LogTest, EveryLineIsFlushedToDiskBeforeTheCallReturns) {
    ConversationLog log(rt, [] {});
    OpRecorder recorder;
    log.open();
    for (const char* line : {"U: hello", "C: Hi there!"}) {
        recorder.ops.clear();
        log.appendLogLine(line);
        EXPECT_EQ(recorder.ops, (std::vector<FileOp>{FileOp::Write, FileOp::Flush})) << line;
    }
    recorder.failing = FileOp::Flush;
    recorder.failWith = EIO;
    try {
        log.appendLogLine("U: lost?");
        ADD_FAILURE() << "a failed flush passed as success";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), "I/O error 1117");
    }
    EXPECT_TRUE(log.isOpen()) << "the log stays open after a failed write";
}

} // namespace

namespace {

// A disk that fills up in the middle of a write: the first `room` bytes written go through (the
// write that reaches the limit comes back short), every write after that fails with ENOSPC. The
// take-back of the part that went out can be made to fail too.
class DiskFillsUp : public FileOpObserver {
public:
    DiskFillsUp(size_t room, int truncateError) : m_room(room), m_truncateError(truncateError) {
        setFileOpObserver(this);
    }
    ~DiskFillsUp() override { setFileOpObserver(nullptr); }
    int beforeFileOp(FileOp op, const std::string&) override {
        ops.push_back(op);
        if (op == FileOp::Truncate)
            return m_truncateError;
        return op == FileOp::Write && m_room == 0 ? ENOSPC : 0;
    }
    size_t writeRoom(const std::string&, size_t count) override {
        const size_t taken = std::min(count, m_room);
        m_room -= taken;
        return taken;
    }
    std::vector<FileOp> ops;

private:
    size_t m_room;
    int m_truncateError;
};

// A line that the disk cuts short is taken back through the seam: the failure is reported as the
// full disk it is, the log holds whole lines only, and the next line starts on a line of its own.
// When the take-back fails too, the write's failure is still the one reported.
TEST_F(LogTest, LineCutShortByAFullDiskIsTakenBack) {
    ConversationLog log(rt, [] {});
    log.open();
    log.appendLogLine("U: before");
    std::string before = dir.read("log.txt");
    const std::string longLine = "U: " + std::string(400, 'x');
    for (const int truncateError : {0, EIO}) {
        SCOPED_TRACE(truncateError ? "the take-back fails" : "the take-back works");
        DiskFillsUp disk(100, truncateError);
        try {
            log.appendLogLine(longLine);
            ADD_FAILURE() << "a line cut short passed as written";
        } catch (const InOutError& e) {
            EXPECT_EQ(e.message(), "Disk full");
        }
        EXPECT_NE(std::find(disk.ops.begin(), disk.ops.end(), FileOp::Truncate), disk.ops.end());
        EXPECT_EQ(dir.read("log.txt"), before + (truncateError ? longLine.substr(0, 100) : ""));
        EXPECT_TRUE(log.isOpen());
        if (truncateError)
            break;
        // Room again: the next line is whole, right after the last whole one.
        setFileOpObserver(nullptr);
        log.appendLogLine("U: after");
        before += "U: after\r\n";
        EXPECT_EQ(dir.read("log.txt"), before);
    }
}

} // namespace
