// Two instances in one folder, as when the menu entry is double-clicked: two processes whose file
// operations the test interleaves one at a time, in an order drawn from a seed. Their log lines
// interleave whole and none is lost; two starts, on a fresh folder and on an established one,
// both load complete files and leave complete files behind.
//
// The interleaving needs no timing: each child stops before every file operation (through the
// file seam) until the test lets it go on. A child that does not reach its next operation in a
// moment (it computes, or it waits for the other's lock) is let be, and the other goes on alone
// until it reports again; so the order is the seed's as far as the children allow it, and a
// slow machine only changes which interleavings a round tries. The seed is printed and
// SOVEL_TEST_SEED gives it back; SOVEL_TWO_STARTS_ROUNDS sets the rounds of each test (20 of the
// log, 10 of each kind of folder for the starts, by default).
#include "datafiles/conversationlog.h"
#include "datafilestest.h"
#include "platform/fileio.h"
#include "startharness.h"
#include "tests/support/fakeruntime.h"
#include "tests/support/seededrandom.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <poll.h>
#include <random>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

using namespace datafilestest;
using namespace startharness;
namespace fs = std::filesystem;

namespace {

// The rounds of a test: SOVEL_TWO_STARTS_ROUNDS, or the given default.
int rounds(int byDefault) {
    const char* text = std::getenv("SOVEL_TWO_STARTS_ROUNDS");
    return text ? std::max(1, std::atoi(text)) : byDefault;
}

// A child process that runs work() and stops before each of its steps until it is let go: a
// step is a file operation seen through the seam (or, for work that calls step() itself, one
// call). It tells the parent 's' when it stands before a step and, at the end, 'e' and what
// work() returned.
class Child : public FileOpObserver {
public:
    explicit Child(const std::function<std::string(Child&)>& work) {
        int up[2], down[2];
        if (::pipe(up) != 0 || ::pipe(down) != 0)
            std::abort();
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(up[0]);
            ::close(down[1]);
            m_up = up[1];
            m_down = down[0];
            setFileOpObserver(this);
            const std::string result = work(*this);
            setFileOpObserver(nullptr);
            send('e' + result);
            ::_exit(0);
        }
        ::close(up[1]);
        ::close(down[0]);
        m_up = up[0];
        m_down = down[1];
    }
    ~Child() override {
        ::close(m_up);
        ::close(m_down);
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }

    // In the child.
    void step() {
        send("s");
        char go;
        while (::read(m_down, &go, 1) < 0 && errno == EINTR) {
        }
    }
    int beforeFileOp(FileOp, const std::string&) override {
        step();
        return 0;
    }

    // In the parent.
    int reportFd() const { return m_up; }
    void go() { [[maybe_unused]] auto n = ::write(m_down, "g", 1); }
    // Reads what the child reported: true when it stands before a step, false when it ended
    // (its result is then in result()).
    bool readReport() {
        char c = 0;
        if (::read(m_up, &c, 1) == 1 && c == 's')
            return true;
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(m_up, buffer, sizeof buffer)) > 0)
            m_result.append(buffer, static_cast<size_t>(n));
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
        return false;
    }
    const std::string& result() const { return m_result; }

private:
    void send(const std::string& text) {
        [[maybe_unused]] auto n = ::write(m_up, text.data(), text.size());
    }

    pid_t m_pid = -1;
    int m_up = -1, m_down = -1;
    std::string m_result;
};

// Runs two children to their ends, letting one step go at a time: of two children that stand
// before a step, the seed picks; one that is slow to report (20 ms) is let be until it does.
// Fails the test when they take more than 60 seconds together.
void interleave(Child& a, Child& b, std::mt19937_64& random) {
    enum State { Running, Waiting, Ended };
    Child* children[2] = {&a, &b};
    State state[2] = {Running, Running};
    bool slow[2] = {false, false};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (state[0] != Ended || state[1] != Ended) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "the two children did not end within 60 seconds";
            return;
        }
        if (state[0] == Waiting && state[1] == Waiting) {
            const int c = static_cast<int>(random() % 2);
            state[c] = Running;
            children[c]->go();
            continue;
        }
        pollfd fds[2];
        int index[2];
        nfds_t count = 0;
        bool waiting = false, prompt = false;
        for (int c = 0; c < 2; ++c) {
            waiting |= state[c] == Waiting;
            if (state[c] == Running) {
                prompt |= !slow[c];
                index[count] = c;
                fds[count++] = {children[c]->reportFd(), POLLIN, 0};
            }
        }
        const int ready = ::poll(fds, count, !waiting ? 1000 : prompt ? 20 : 0);
        if (ready > 0) {
            for (nfds_t i = 0; i < count; ++i)
                if (fds[i].revents) {
                    const int c = index[i];
                    state[c] = children[c]->readReport() ? Waiting : Ended;
                    slow[c] = false;
                }
            continue;
        }
        if (!waiting)
            continue;
        // Nobody else reported in time: the one that stands before a step goes on.
        for (int c = 0; c < 2; ++c) {
            slow[c] |= state[c] == Running;
            if (state[c] == Waiting) {
                state[c] = Running;
                children[c]->go();
            }
        }
    }
}

class TwoInstancesTest : public InTempFolder {
protected:
    void SetUp() override {
        // What the files hold is checked, not how fast a disk syncs: a folder in memory, where
        // there is one, keeps the rounds quick.
        InTempFolder::setUpIn(TempDir::inMemoryBase());
    }
    void clearFolder() {
        for (const auto& e : fs::directory_iterator("."))
            fs::remove_all(e.path());
    }
};

// Two instances append to one log, each opening it (the first one making it) and writing its
// lines while the other writes too: every line of both is in the file, whole, in the order the
// writes were made.
TEST_F(TwoInstancesTest, LogLinesOfTwoInstancesInterleaveWholeAndNoneIsLost) {
    std::mt19937_64 random = seededRandom();
    for (int round = 0; round < rounds(20); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        clearFolder();
        const bool logThere = round % 3 == 2; // mostly a folder without a log, the harder case
        if (logThere)
            writeBytes("log.txt", "\r\nearlier run\r\n");
        // The lines each instance writes, of lengths drawn from the seed.
        std::vector<std::string> lines[2];
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 10; ++i)
                lines[c].push_back("U: " + std::string(1, char('A' + c)) + std::to_string(i) + " " +
                                   std::string(random() % 40, char('a' + c)));
        // Each instance stops before its opening and each of its lines, besides its file
        // operations, so that the seed also decides whose line goes first.
        auto instance = [&](int c) {
            return [&, c](Child& self) {
                FakeRuntime runtime;
                runtime.setLocalTime(2026, 12, 17, 5, 6, c);
                ConversationLog log(runtime, [] {});
                self.step();
                log.open();
                for (const std::string& line : lines[c]) {
                    self.step();
                    log.appendLogLine(line);
                }
                return std::string();
            };
        };
        Child a(instance(0)), b(instance(1));
        interleave(a, b, random);
        // The file holds every line of both, each whole.
        const std::string log = readBytes("log.txt");
        std::multiset<std::string> kept;
        size_t pos = 0;
        while (pos < log.size()) {
            const size_t end = log.find("\r\n", pos);
            ASSERT_NE(end, std::string::npos) << "a line without its end";
            kept.insert(log.substr(pos, end - pos));
            pos = end + 2;
        }
        std::multiset<std::string> written;
        if (logThere)
            written.insert({"", "earlier run"});
        for (int c = 0; c < 2; ++c) {
            FakeRuntime runtime;
            runtime.setLocalTime(2026, 12, 17, 5, 6, c);
            written.insert({"", runtime.dateTimeText()});
            written.insert(lines[c].begin(), lines[c].end());
        }
        ASSERT_EQ(kept, written) << log;
        // Each instance's own lines come in the order it wrote them.
        for (int c = 0; c < 2; ++c) {
            size_t at = 0;
            for (const std::string& line : lines[c])
                ASSERT_NE(at = log.find(line + "\r\n", at), std::string::npos) << line;
        }
        if (HasFailure())
            return;
    }
}

// Two first starts on a fresh folder, and two starts on an established one (where the phrase
// file is made again at every start): both load the complete phrase table and dictionary, show
// no failure, and leave the folder with its complete files and nothing else.
TEST_F(TwoInstancesTest, TwoStartsInOneFolderBothLoadCompleteFiles) {
    std::mt19937_64 random = seededRandom();
    const std::string phrases = phraseSource(2000), dictionary = dictionarySource(20000);
    auto freshInstall = [&] {
        clearFolder();
        writeBytes("data.txt", phrases);
        writeBytes("data2.txt", dictionary);
    };
    freshInstall();
    const Loaded reference = runStart();
    ASSERT_EQ(reference.message, "");
    std::map<std::string, std::string> made;
    for (const char* name : {"data.dat", "data2.dat", "log.txt", "settings.ini"})
        made[name] = readBytes(name);
    const std::string established = made["log.txt"];

    // What a start reports: its message, and fingerprints of what it loaded.
    auto summary = [](const Loaded& loaded) {
        std::string text = loaded.message;
        text.append("\n").append(std::to_string(std::hash<std::string>{}(loaded.phrases)));
        text.append(" ").append(std::to_string(std::hash<std::string>{}(loaded.dictionary)));
        text.append(loaded.logOpen ? " log" : " no log");
        return text;
    };
    auto start = [&](Child&) { return summary(runStart()); };
    const std::string expected = summary(reference);

    for (const bool fresh : {true, false}) {
        for (int round = 0; round < rounds(10); ++round) {
            SCOPED_TRACE(std::string(fresh ? "fresh" : "established") + " folder, round " +
                         std::to_string(round));
            freshInstall();
            if (!fresh) {
                for (const auto& [name, bytes] : made)
                    writeBytes(name, bytes);
                fs::remove("data2.txt");
            }
            Child a(start), b(start);
            interleave(a, b, random);
            EXPECT_EQ(a.result(), expected) << "first instance";
            EXPECT_EQ(b.result(), expected) << "second instance";
            std::set<std::string> names;
            for (const auto& e : fs::directory_iterator("."))
                names.insert(e.path().filename().string());
            EXPECT_EQ(names, (std::set<std::string>{"data.txt", "data.dat", "data2.dat", "log.txt",
                                                    "settings.ini"}));
            for (const char* name : {"data.dat", "data2.dat", "settings.ini"})
                EXPECT_TRUE(readBytes(name) == made[name]) << name << " is not complete";
            EXPECT_EQ(readBytes("log.txt"), (fresh ? "" : established) + established + established);
            if (HasFailure())
                return;
        }
    }
}

} // namespace
