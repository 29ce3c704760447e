// Text files: the reading rules, writing with CR LF, and the failure numbers and messages.
#include "platform/files.h"
#include "platform/textfile.h"
#include "tests/support/fulldisk.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

// Opens the file, then reads until eof() is true, so an empty file gives no lines at all. openRead
// failures are not caught here; they leave the helper as an InOutError and fail the test that
// called it.
std::vector<std::string> readAll(const std::string& path) {
    TextFile f;
    f.openRead(path);
    std::vector<std::string> lines;
    while (!f.eof())
        lines.push_back(f.readLine());
    f.close();
    return lines;
}

// The name becomes the generated test name through the lambda at the end of the instantiation, so
// it must be a valid identifier. bytes are written to the file exactly as given, and lines are
// what readLine should return in order.
struct ReadCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
};

// Names the case in test listings instead of dumping the structure's bytes.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

class TextFileRead : public ::testing::TestWithParam<ReadCase> {};

// Each case writes its raw bytes into a fresh temporary folder and compares every line read back
// with the expected list.
TEST_P(TextFileRead, SplitsLinesByTheRuntimeRules) {
    TempDir dir;
    dir.write("f.txt", GetParam().bytes);
    EXPECT_EQ(readAll(dir.path("f.txt")), GetParam().lines);
}

// Worked case: "a\rb\r\nc\r" reads as "ab" and "c", because a CR outside a CR LF pair is dropped.
// A Ctrl-Z that begins a line ends the file, but one inside a line is kept. The "\x1a" literals
// are split from the "b" after them because a hex escape keeps consuming hex digits, and "\x1ab"
// would be a single escape.
INSTANTIATE_TEST_SUITE_P(
    Rules, TextFileRead,
    ::testing::Values(ReadCase{"Empty", "", {}}, ReadCase{"Lf", "a\nb\n", {"a", "b"}},
                      ReadCase{"CrLf", "a\r\nb\r\n", {"a", "b"}},
                      ReadCase{"NoFinalBreak", "a\r\nb", {"a", "b"}},
                      ReadCase{"LoneCrIsDropped", "a\rb\r\nc\r", {"ab", "c"}},
                      ReadCase{"EmptyLinesKept", "\r\n\r\nx\r\n", {"", "", "x"}},
                      ReadCase{"CtrlZAtLineStartEnds",
                               "a\r\n\x1a"
                               "b\r\n",
                               {"a"}},
                      ReadCase{"CtrlZInsideALineStays",
                               "a\x1a"
                               "b\r\nc",
                               {"a\x1a"
                                "b",
                                "c"}},
                      ReadCase{
                          "HighBytesUnchanged", "caf\xe9\n\x80\xff\n", {"caf\xe9", "\x80\xff"}}),
    [](const auto& info) { return std::string(info.param.name); });

// big alone is larger than a 64 KiB buffer, so that line spans several buffer fills. The file ends
// in "z" with no line break after it, which tests the last line together with the long lines.
TEST(TextFile, LongLinesAcrossTheReadBufferAndCrLfSplitBetweenReads) {
    TempDir dir;
    // Lines longer than the 64 KiB buffer, and a CR LF whose halves fall in two buffer fills.
    const std::string big(200000, 'x');
    const std::string edge(65535, 'y');
    dir.write("f.txt", big + "\r\n" + edge + "\r\nz");
    EXPECT_EQ(readAll(dir.path("f.txt")), (std::vector<std::string>{big, edge, "z"}));
}

// At end of file readLine returns "" every time and does not throw. restart() clears eof and reads
// from the first line again.
TEST(TextFile, ReadingAtTheEndGivesEmptyLinesAndRestartReadsAgain) {
    TempDir dir;
    dir.write("f.txt", "one\r\ntwo");
    TextFile f;
    f.openRead(dir.path("f.txt"));
    EXPECT_EQ(f.readLine(), "one");
    EXPECT_EQ(f.readLine(), "two");
    EXPECT_TRUE(f.eof());
    EXPECT_EQ(f.readLine(), "");
    EXPECT_EQ(f.readLine(), "");
    f.restart();
    EXPECT_FALSE(f.eof());
    EXPECT_EQ(f.readLine(), "one");
}

// writeLine adds CR LF even to an empty line and leaves high bytes unchanged. openAppend keeps
// what the file already holds, while create empties an existing file even if nothing is written
// afterwards.
TEST(TextFile, WritesCrLfCreateReplacesAndAppendKeeps) {
    TempDir dir;
    const std::string path = dir.path("w.txt");
    TextFile f;
    f.create(path);
    f.writeLine("a");
    f.writeLine("");
    f.close();
    EXPECT_EQ(dir.read("w.txt"), "a\r\n\r\n");
    f.openAppend(path);
    f.writeLine("b\xe9");
    f.close();
    EXPECT_EQ(dir.read("w.txt"), "a\r\n\r\nb\xe9\r\n");
    f.create(path);
    f.close();
    EXPECT_EQ(dir.read("w.txt"), "");
}

// The file is read while it is still open. This shows that, by default, each line has reached the
// system when writeLine returns, and that with setFlushEachLine(false) lines are held back until
// close.
TEST(TextFile, EachLineReachesTheSystemAsWritten) {
    TempDir dir;
    TextFile f;
    f.create(dir.path("w.txt"));
    f.writeLine("first");
    EXPECT_EQ(dir.read("w.txt"), "first\r\n"); // still open
    f.setFlushEachLine(false);
    f.writeLine("second");
    EXPECT_EQ(dir.read("w.txt"), "first\r\n");
    f.close();
    EXPECT_EQ(dir.read("w.txt"), "first\r\nsecond\r\n");
}

// Fails the test if op returns normally, and checks both the number and the text of the
// InOutError. Any other exception is not caught and propagates out of the test.
void expectIoError(int code, const std::string& message, const std::function<void()>& op) {
    try {
        op();
        ADD_FAILURE() << "no failure, expected " << message;
    } catch (const InOutError& e) {
        EXPECT_EQ(e.errorCode, code);
        EXPECT_EQ(e.message(), message);
    }
}

// The numbers for each kind of failure: a missing file gives 2 when reading or appending. A
// missing folder, or a path that runs through a plain file, gives 3. A folder opened as a file
// gives 5. After all these failures f is still not open.
TEST(TextFile, FailuresCarryTheRuntimeNumberAndMessage) {
    TempDir dir;
    TextFile f;
    expectIoError(2, "File not found", [&] { f.openRead(dir.path("missing.txt")); });
    expectIoError(2, "File not found", [&] { f.openAppend(dir.path("missing.txt")); });
    expectIoError(3, "Invalid filename", [&] { f.openRead(dir.path("nofolder/x.txt")); });
    expectIoError(3, "Invalid filename", [&] { f.create(dir.path("nofolder/x.txt")); });
    dir.write("plain", "x");
    expectIoError(3, "Invalid filename", [&] { f.openRead(dir.path("plain/x.txt")); });
    expectIoError(5, "File access denied", [&] { f.create(dir.path()); });
    expectIoError(5, "File access denied", [&] { f.openRead(dir.path()); });
    EXPECT_FALSE(f.isOpen());
}

// Mode 0444 stops opening for writing, except for root, which ignores permission bits. For root
// the test uses a file under /sys instead, and skips if that file is absent.
TEST(TextFile, ReadOnlyFileRefusesWriting) {
    TempDir dir;
    dir.write("ro.txt", "x");
    ::chmod(dir.path("ro.txt").c_str(), 0444);
    std::string path = dir.path("ro.txt");
    if (::geteuid() == 0) {
        // Permissions do not stop root; a file the kernel itself refuses to open for writing does.
        path = "/sys/kernel/notes";
        if (::access(path.c_str(), F_OK) != 0)
            GTEST_SKIP() << "running as root and no kernel read-only file to try";
    }
    TextFile f;
    expectIoError(5, "File access denied", [&] { f.openAppend(path); });
}

// While disk exists, a line that is flushed fails inside writeLine with 101, and the file stays
// open for another try. A line that is held back is written only at close, so the failure shows up
// there, and the file is closed anyway.
TEST(TextFile, FullDiskIsReportedOnTheLineAndTheFileStaysOpen) {
    TempDir dir;
    dir.write("log.txt", "");
    FullDisk disk;
    TextFile f;
    f.openAppend(dir.path("log.txt"));
    expectIoError(101, "Disk full", [&] { f.writeLine("hello"); });
    EXPECT_TRUE(f.isOpen());
    expectIoError(101, "Disk full", [&] { f.writeLine("again"); });
    f.setFlushEachLine(false);
    f.writeLine("buffered");
    expectIoError(101, "Disk full", [&] { f.close(); });
    EXPECT_FALSE(f.isOpen());
}

// Each error here has a number with no text in the table, so its message is "I/O error N": 103
// when the file was never opened, 105 when writing a file opened for reading, 104 when reading a
// file made by create.
TEST(TextFile, WrongModeOrNeverOpened) {
    TempDir dir;
    dir.write("f.txt", "x\r\n");
    TextFile f;
    expectIoError(103, "I/O error 103", [&] { f.writeLine("x"); });
    expectIoError(103, "I/O error 103", [&] { f.readLine(); });
    expectIoError(103, "I/O error 103", [&] { f.close(); });
    f.openRead(dir.path("f.txt"));
    expectIoError(105, "I/O error 105", [&] { f.writeLine("x"); });
    f.create(dir.path("g.txt"));
    expectIoError(104, "I/O error 104", [&] { f.readLine(); });
}

// Numbers with no entry in the table get "I/O error N". Most errno values pass through as their
// own number, as EPIPE does; the exceptions are the ones mapped to a runtime number. EIO is
// checked because, passed through unchanged, its value 5 would take on the text of runtime code 5.
TEST(InOutError, MessageTableAndErrnoMapping) {
    EXPECT_EQ(inOutErrorMessage(4), "Too many open files");
    EXPECT_EQ(inOutErrorMessage(100), "Read beyond end of file");
    EXPECT_EQ(inOutErrorMessage(106), "Invalid numeric input");
    EXPECT_EQ(inOutErrorMessage(32), "I/O error 32");
    EXPECT_EQ(inOutCodeFromErrno(EMFILE), 4);
    EXPECT_EQ(inOutCodeFromErrno(EROFS), 5);
    EXPECT_EQ(inOutCodeFromErrno(EPERM), 5);
    EXPECT_EQ(inOutCodeFromErrno(EDQUOT), 101);
    // errno 5 (EIO) must not read as "File access denied".
    EXPECT_NE(inOutErrorMessage(inOutCodeFromErrno(EIO)), "File access denied");
    EXPECT_EQ(inOutCodeFromErrno(EPIPE), EPIPE);
}

// The path is taken from the working directory at the time of the call. The comparison uses a
// canonical path because the directory reported after chdir has no symlinks in it. The old
// directory is restored before the assertions, so a failing check does not leave the test run in
// the temporary folder.
TEST(Files, CurrentDirPathFollowsTheDirectoryAtTheCall) {
    TempDir dir;
    const std::string old = std::filesystem::current_path().string();
    std::filesystem::current_path(dir.path());
    const std::string inside = currentDirPath("log.txt");
    std::filesystem::current_path(old);
    EXPECT_EQ(inside, std::filesystem::canonical(dir.path()).string() + "/log.txt");
    EXPECT_EQ(currentDirPath("log.txt"), old + "/log.txt");
}

// A folder is not counted as a file, and deleting a name that is already gone returns false.
TEST(Files, ExistsAndDelete) {
    TempDir dir;
    dir.write("a", "");
    EXPECT_TRUE(fileExists(dir.path("a")));
    EXPECT_FALSE(fileExists(dir.path())); // a folder is no file
    EXPECT_TRUE(deleteFile(dir.path("a")));
    EXPECT_FALSE(fileExists(dir.path("a")));
    EXPECT_FALSE(deleteFile(dir.path("a")));
}

} // namespace
