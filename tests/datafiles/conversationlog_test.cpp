// The conversation log: run records across runs, the stamps, failures, and the end of the process.
#include "datafiles/conversationlog.h"
#include "platform/exception.h"
#include "platform/fileio.h"
#include "platform/textfile.h"
#include "tests/support/fakeruntime.h"
#include "tests/support/fulldisk.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <future>
#include <thread>
#include <vector>

namespace {

class LogTest : public ::testing::Test {
protected:
    LogTest() : cwd(dir.path()) { runtime.setLocalTime(2024, 3, 5, 14, 3, 9); }

    TempDir dir;
    ScopedCwd cwd;
    FakeRuntime runtime;
    int exits = 0;
};

TEST_F(LogTest, RunsAddRecordsAfterWhatEarlierRunsWrote) {
    {
        ConversationLog log(runtime, [&] { ++exits; });
        log.open();
        EXPECT_EQ(dir.read("log.txt"), "\r\n03/05/24 14:03:09\r\n"); // on disk at once
        log.appendLogLine("U: Hi, there");
        log.appendLogLine("U: two\r\nlines");
        // Ended without File > Exit: no closing stamp.
    }
    runtime.setLocalTime(2024, 3, 6, 0, 0, 0); // a run started at midnight: the date alone
    ConversationLog log(runtime, [&] { ++exits; });
    log.open();
    log.appendLogLine("C: x");
    runtime.setLocalTime(2024, 3, 6, 0, 0, 1);
    EXPECT_EQ(exits, 0);
    log.closeLogAndExit();
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(log.isOpen());
    EXPECT_EQ(dir.read("log.txt"), "\r\n03/05/24 14:03:09\r\nU: Hi, there\r\nU: two\r\nlines\r\n"
                                   "\r\n03/06/24\r\nC: x\r\n03/06/24 00:00:01\r\n");
}

TEST_F(LogTest, PathIsFixedWhenTheLogOpens) {
    ConversationLog log(runtime, [] {});
    log.open();
    EXPECT_EQ(log.path(), std::filesystem::canonical(dir.path()).string() + "/log.txt");
    TempDir other;
    ScopedCwd moved(other.path());
    log.appendLogLine("U: later");
    EXPECT_FALSE(std::filesystem::exists(other.path("log.txt")));
    EXPECT_EQ(dir.read("log.txt"), "\r\n03/05/24 14:03:09\r\nU: later\r\n");
}

TEST_F(LogTest, NotOpenFailsWith103AndExitDoesNotEndTheProcess) {
    ConversationLog log(runtime, [&] { ++exits; });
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
    ConversationLog log(runtime, [] {});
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
    ConversationLog log(runtime, [&] { ++exits; });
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
    ConversationLog log(runtime, [] {});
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
    ConversationLog log(runtime, [] {});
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

// Two windows on one log: while this one takes back a line the disk cut short, the other appends
// a line of its own (through the same text-file code, from another thread, at the very moment
// between the failed write and the cut). The other's line must come through whole and this one's
// part must go: the take-back never removes bytes another writer put in the file.
class NeighbourAppendsAtTheTakeBack : public DiskFillsUp {
public:
    explicit NeighbourAppendsAtTheTakeBack(std::string path)
        : DiskFillsUp(100, 0), m_path(std::move(path)) {}
    ~NeighbourAppendsAtTheTakeBack() override {
        if (m_neighbour.valid())
            m_neighbour.wait();
    }
    int beforeFileOp(FileOp op, const std::string& path) override {
        if (std::this_thread::get_id() != m_owner)
            return 0; // the neighbour's own operations run as they are
        if (op == FileOp::Truncate && !m_neighbour.valid()) {
            m_neighbour = std::async(std::launch::async, [this] {
                TextFile other;
                other.openAppend(m_path);
                other.writeLine("U: the neighbour's line");
                other.close();
            });
            // Time for the neighbour to write, when nothing holds it back.
            m_neighbour.wait_for(std::chrono::milliseconds(500));
        }
        return DiskFillsUp::beforeFileOp(op, path);
    }
    size_t writeRoom(const std::string& path, size_t count) override {
        if (std::this_thread::get_id() != m_owner)
            return count;
        return DiskFillsUp::writeRoom(path, count);
    }
    void waitForNeighbour() { m_neighbour.get(); }

private:
    std::string m_path;
    std::thread::id m_owner = std::this_thread::get_id();
    std::future<void> m_neighbour;
};

TEST_F(LogTest, TakeBackLeavesTheLineAnotherWriterAppendedMeanwhile) {
    ConversationLog log(runtime, [] {});
    log.open();
    log.appendLogLine("U: before");
    const std::string before = dir.read("log.txt");
    {
        NeighbourAppendsAtTheTakeBack disk(dir.path("log.txt"));
        try {
            log.appendLogLine("U: " + std::string(400, 'x'));
            ADD_FAILURE() << "a line cut short passed as written";
        } catch (const InOutError& e) {
            EXPECT_EQ(e.message(), "Disk full");
        }
        disk.waitForNeighbour();
    }
    EXPECT_EQ(dir.read("log.txt"), before + "U: the neighbour's line\r\n");
    log.appendLogLine("U: after");
    EXPECT_EQ(dir.read("log.txt"), before + "U: the neighbour's line\r\nU: after\r\n");
}

} // namespace
