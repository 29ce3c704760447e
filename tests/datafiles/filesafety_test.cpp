// Files that survive failures and hostile folders: a whole file written only when complete, a
// pipe, socket, device, link loop or folder under any data file's name ending the start in time
// with a message, and private modes for what the user wrote.
#include "datafilestest.h"
#include "platform/fileio.h"
#include "platform/inifile.h"
#include "platform/replacementfile.h"
#include "platform/textfile.h"
#include "startharness.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sched.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace datafilestest;
using namespace startharness;
namespace fs = std::filesystem;

namespace {

class FileSafetyTest : public InTempFolder {};

int modeOf(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return static_cast<int>(st.st_mode & 07777);
}

// A start that runs out of room part-way through "data2.dat" (a file size limit plays the full
// disk) leaves no partial "data2.dat" behind: the next start makes it again from "data2.txt" and
// loads the whole dictionary.
TEST_F(FileSafetyTest, DictionaryFileCutShortByAFullDiskIsNotTrusted) {
    writeBytes("data.txt", phraseSource(2000));
    const std::string dictionary = dictionarySource(45785);
    writeBytes("data2.txt", dictionary);

    const ChildStart cut = runStartInChild(10000, [] {
        std::signal(SIGXFSZ, SIG_IGN); // the write then fails with EFBIG instead
        const rlimit limit{12288, 12288};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    ASSERT_TRUE(cut.finished);
    EXPECT_EQ(cut.message, "I/O error 27") << "the write's failure is reported";
    EXPECT_FALSE(exists("data2.dat")) << "a partial file never takes the final name";
    EXPECT_EQ(readBytes("data2.txt"), dictionary);

    const Loaded next = runStart();
    EXPECT_EQ(next.message, "");
    fs::remove_all("clean");
    fs::create_directory("clean");
    fs::copy_file("data.txt", "clean/data.txt");
    writeBytes("clean/data2.txt", dictionary);
    fs::current_path("clean");
    const Loaded clean = runStart();
    fs::current_path("..");
    EXPECT_TRUE(next.dictionary == clean.dictionary)
        << next.dictionary.size() << " bytes of dictionary lines, " << clean.dictionary.size()
        << " from a clean start";
    const size_t last = dictionary.rfind("\r\nword") + 2;
    const std::string lastHeadword = dictionary.substr(last, dictionary.find('\r', last) - last);
    EXPECT_NE(next.dictionary.find("\n" + lastHeadword + "\n"), std::string::npos) << lastHeadword;
}

// A whole-file write that fails keeps the old file; one that succeeds replaces it completely.
TEST_F(FileSafetyTest, FailedRewriteKeepsTheOldFile) {
    writeBytes("data4.txt", "old content\r\n");
    {
        TextFile out;
        out.rewrite(full("data4.txt"));
        out.writeLine("new, but never finished");
        // Destroyed without close(): the write did not complete.
    }
    EXPECT_EQ(readBytes("data4.txt"), "old content\r\n");
    TextFile out;
    out.rewrite(full("data4.txt"));
    out.writeLine("new");
    EXPECT_EQ(readBytes("data4.txt"), "old content\r\n") << "still the old file before Close()";
    out.close();
    EXPECT_EQ(readBytes("data4.txt"), "new\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator("."), {}), 1) << "no temporary file is left";
}

// Two processes writing one file each write their own temporary file: the second does not take
// away the first's, so both replacements go through whole and none is left behind. A temporary
// file that no process holds goes at the next write of that file: one whose process is gone
// (killed part-way), one of the name older versions used, and one whose process number a live
// process has taken since; one that a live process holds stays.
TEST_F(FileSafetyTest, TemporaryFilesBelongToTheirProcess) {
    writeBytes("data4.txt", "old\r\n");
    ReplacementFile mine;
    ASSERT_EQ(mine.begin(full("data4.txt")), 0);
    ASSERT_EQ(::write(mine.fd(), "mine, ", 6), 6);
    const pid_t other = ::fork();
    if (other == 0)
        ::_exit(writeWholeFile(full("data4.txt"), "theirs\r\n") == 0 ? 0 : 1);
    int status = 0;
    ::waitpid(other, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other write failed";
    EXPECT_EQ(readBytes("data4.txt"), "theirs\r\n");
    ASSERT_EQ(::write(mine.fd(), "whole\r\n", 7), 7);
    EXPECT_EQ(mine.commit(), 0) << "the other process took this one's temporary file";
    EXPECT_EQ(readBytes("data4.txt"), "mine, whole\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator("."), {}), 1) << "a temporary file is left";

    // Left behind: by the finished child (its number no longer runs), by an older version, and
    // by a killed process whose number a running one has now (this one's parent). Held: one
    // that a live process (this test) has locked, under a number that runs nowhere here.
    const std::string gone = ".data4.txt." + std::to_string(other) + ".tmp";
    const std::string reused = ".data4.txt." + std::to_string(::getppid()) + ".tmp";
    const std::string held = ".data4.txt." + std::to_string(other) + "-1.tmp";
    for (const std::string& name : {gone, std::string(".data4.txt.tmp"), reused, held})
        writeBytes(name, "partial");
    const int holder = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    ASSERT_EQ(writeWholeFile(full("data4.txt"), "new\r\n"), 0);
    EXPECT_EQ(readBytes("data4.txt"), "new\r\n");
    EXPECT_FALSE(exists(gone));
    EXPECT_FALSE(exists(".data4.txt.tmp"));
    EXPECT_FALSE(exists(reused)) << "a temporary file nobody holds stayed for its number";
    EXPECT_TRUE(exists(held)) << "a temporary file in use was removed";
    ::close(holder);
}

// A number that no process has here, to give a process of another pid namespace.
pid_t freeProcessNumber() {
    for (pid_t n = 20000;; ++n)
        if (::kill(n, 0) != 0 && errno == ESRCH)
            return n;
}

// A replacement written by a process in another pid namespace (a container, a sandbox), whose
// number runs nowhere in this one: a replacement of the same file here, which cleans up
// temporary files, must leave the other's live one alone, and both go through.
TEST_F(FileSafetyTest, ATemporaryFileOfAProcessInAnotherPidNamespaceIsKept) {
    writeBytes("data4.txt", "old\r\n");
    int ready[2], go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t number = freeProcessNumber();
    const pid_t outer = ::fork();
    if (outer == 0) {
        // Outside the namespace: its first child is the namespace's first process, which sets
        // the number of the next and waits for it.
        if (::unshare(CLONE_NEWPID) != 0)
            ::_exit(77);
        const pid_t first = ::fork();
        if (first == 0) {
            const std::string last = std::to_string(number - 1);
            const int fd = ::open("/proc/sys/kernel/ns_last_pid", O_WRONLY);
            if (fd < 0 || ::write(fd, last.data(), last.size()) < 0)
                ::_exit(78);
            ::close(fd);
            const pid_t writer = ::fork();
            if (writer == 0) {
                ReplacementFile file;
                if (::getpid() != number || file.begin(full("data4.txt")) != 0 ||
                    ::write(file.fd(), "namespace, ", 11) != 11)
                    ::_exit(1);
                char c = 0;
                if (::write(ready[1], "r", 1) != 1 || ::read(go[0], &c, 1) != 1 ||
                    ::write(file.fd(), "whole\r\n", 7) != 7)
                    ::_exit(1);
                ::_exit(file.commit() == 0 ? 0 : 2);
            }
            int status = 0;
            ::waitpid(writer, &status, 0);
            ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 3);
        }
        int status = 0;
        ::waitpid(first, &status, 0);
        ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 3);
    }
    ::close(ready[1]);
    char c = 0;
    const bool started = ::read(ready[0], &c, 1) == 1;
    if (started) {
        const std::string theirs = ".data4.txt." + std::to_string(number) + ".tmp";
        EXPECT_TRUE(exists(theirs));
        EXPECT_EQ(writeWholeFile(full("data4.txt"), "host\r\n"), 0);
        EXPECT_EQ(readBytes("data4.txt"), "host\r\n");
        EXPECT_TRUE(exists(theirs)) << "the other namespace's live temporary file was removed";
        EXPECT_EQ(::write(go[1], "g", 1), 1);
    }
    int status = 0;
    ::waitpid(outer, &status, 0);
    ::close(ready[0]);
    ::close(go[0]);
    ::close(go[1]);
    if (WIFEXITED(status) && (WEXITSTATUS(status) == 77 || WEXITSTATUS(status) == 78))
        GTEST_SKIP() << "no new pid namespace here (unshare or ns_last_pid refused)";
    ASSERT_TRUE(started);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the replacement in the other namespace failed";
    EXPECT_EQ(readBytes("data4.txt"), "namespace, whole\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator("."), {}), 1) << "a temporary file is left";
}

// Hostile things under each data file's name. Each start must end within two seconds with the
// message that file's failed open gives (settings.ini reads only regular files and so goes on).
TEST_F(FileSafetyTest, PipesSocketsDevicesLoopsAndFoldersEndTheStartInTimeWithAMessage) {
    enum Kind { Fifo, Socket, CharDevice, LinkLoop, Folder };
    const char* const kindNames[] = {"FIFO", "socket", "link to /dev/zero", "link loop", "folder"};
    struct Row {
        const char* name;
        Kind kind;
        std::string message; // "%s" stands for the full path of name
    };
    const std::string denied = "File access denied";
    const std::string loop = "I/O error 40"; // ELOOP, as any failed open of a text file
    const std::string notFound = "File not found";
    const std::string cannotOpen = "Cannot open file %s";
    const std::string cannotCreate = "Cannot create file %s";
    const std::string unable = "Unable to write to %s";
    const std::vector<Row> rows{
        // A source that is no regular file is refused; one that is not even there by stat's
        // account (folder, loop) leaves the load to find no "data.dat".
        {"data.txt", Fifo, denied},
        {"data.txt", Socket, denied},
        {"data.txt", CharDevice, denied},
        {"data.txt", LinkLoop, notFound},
        {"data.txt", Folder, notFound},
        {"data.dat", Fifo, denied},
        {"data.dat", Socket, denied},
        {"data.dat", CharDevice, denied},
        {"data.dat", LinkLoop, loop},
        {"data.dat", Folder, denied},
        {"data2.txt", Fifo, cannotOpen},
        {"data2.txt", Socket, cannotOpen},
        {"data2.txt", CharDevice, cannotOpen},
        {"data2.txt", LinkLoop, cannotOpen},
        {"data2.txt", Folder, cannotOpen},
        {"data2.dat", Fifo, cannotOpen},
        {"data2.dat", Socket, cannotOpen},
        {"data2.dat", CharDevice, cannotOpen},
        {"data2.dat", LinkLoop, cannotCreate},
        {"data2.dat", Folder, cannotCreate},
        {"log.txt", Fifo, denied},
        {"log.txt", Socket, denied},
        {"log.txt", CharDevice, denied},
        {"log.txt", LinkLoop, loop},
        {"log.txt", Folder, denied},
        {"settings.ini", Fifo, ""},
        {"settings.ini", Socket, ""},
        {"settings.ini", CharDevice, ""},
        {"settings.ini", LinkLoop, unable},
        {"settings.ini", Folder, unable},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " as " + kindNames[row.kind]);
        for (const auto& entry : fs::directory_iterator("."))
            fs::remove_all(entry.path());
        writeBytes("data.txt", phraseSource(500));
        writeBytes("data2.txt", dictionarySource(500));
        fs::remove(row.name);
        switch (row.kind) {
        case Fifo:
            ASSERT_EQ(::mkfifo(row.name, 0600), 0);
            break;
        case Socket: {
            const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::snprintf(address.sun_path, sizeof address.sun_path, "%s", row.name);
            ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
            ::close(s); // the socket file stays
            break;
        }
        case CharDevice:
            fs::create_symlink("/dev/zero", row.name);
            break;
        case LinkLoop:
            fs::create_symlink(std::string(row.name) + ".loop", row.name);
            fs::create_symlink(row.name, std::string(row.name) + ".loop");
            break;
        case Folder:
            fs::create_directory(row.name);
            break;
        }
        std::string expected = row.message;
        if (const size_t at = expected.find("%s"); at != std::string::npos)
            expected.replace(at, 2, full(row.name));

        const ChildStart start = runStartInChild(2000);
        ASSERT_TRUE(start.finished) << "still running after " << start.seconds << " s";
        EXPECT_EQ(start.message, expected);
    }
}

// What the user wrote is private: a new log and a new settings file are for the owner only,
// whatever the umask; files that exist keep their modes, also when they are replaced.
TEST_F(FileSafetyTest, NewLogAndSettingsArePrivateAndExistingFilesKeepTheirModes) {
    const mode_t oldMask = ::umask(022);
    writeBytes("data.txt", phraseSource(500));
    writeBytes("data2.txt", dictionarySource(500));
    ASSERT_EQ(runStart().message, "");
    EXPECT_EQ(modeOf("log.txt"), 0600);
    EXPECT_EQ(modeOf("settings.ini"), 0600);
    EXPECT_EQ(modeOf("data.dat"), 0644);
    EXPECT_EQ(modeOf("data2.dat"), 0644);

    fs::permissions("log.txt", fs::perms(0640));
    fs::permissions("data.dat", fs::perms(0604));
    ASSERT_EQ(runStart().message, "");
    EXPECT_EQ(modeOf("log.txt"), 0640);
    EXPECT_EQ(modeOf("data.dat"), 0604) << "the rewritten phrase file keeps its mode";

    fs::permissions("settings.ini", fs::perms(0640));
    IniFile(full("settings.ini")).writeString("data", "note", "x");
    EXPECT_EQ(modeOf("settings.ini"), 0640);
    ::umask(oldMask);
}

} // namespace
