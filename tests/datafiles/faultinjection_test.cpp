// Fault injection over every file operation. For a complete first start and for a translation
// merge, the N-th file operation fails with ENOSPC, EIO and EACCES in turn, for every N up to
// the last operation of a clean run; a second driver kills a child running a first start at each
// of its file operations in turn. After each run:
//  - the step ended with its message (the one its failure gives), and nothing crashed;
//  - every file under its final name holds its old content or its complete new one, the new one
//    only once its replacement went through, and no temporary file is left (after a kill, a
//    temporary file may stay; the next write of that file replaces it);
//  - a following start with no faults loads the same phrase table and dictionary as a clean
//    start, and the log holds every line written before the fault.
#include "datafilestest.h"
#include "dictionary/translationmerge.h"
#include "platform/exception.h"
#include "platform/fileio.h"
#include "platform/ioerror.h"
#include "startharness.h"
#include "tests/support/fakeruntime.h"
#include "tests/support/seededrandom.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

using namespace datafilestest;
using namespace startharness;
namespace fs = std::filesystem;

namespace {

// Records every operation and fails the failAt-th (counted from 1) with err.
class FaultPlan : public FileOpObserver {
public:
    struct Op {
        FileOp op;
        std::string path;
        int injected;
    };
    FaultPlan(size_t failAt, int err) : m_failAt(failAt), m_err(err) {}
    int BeforeFileOp(FileOp op, const std::string& path) override {
        const int err = trace.size() + 1 == m_failAt ? m_err : 0;
        trace.push_back({op, path, err});
        return err;
    }
    std::vector<Op> trace;

private:
    size_t m_failAt;
    int m_err;
};

// Installs a plan for the scope, or until Stop().
class Observing {
public:
    explicit Observing(FaultPlan& plan) { SetFileOpObserver(&plan); }
    ~Observing() { Stop(); }
    void Stop() { SetFileOpObserver(nullptr); }
};

std::string baseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The final name a path stands for: ".data2.dat.<pid>.tmp" is written for "data2.dat".
std::string finalName(const std::string& path) {
    std::string name = baseName(path);
    if (name.size() > 5 && name.front() == '.' && name.ends_with(".tmp")) {
        name = name.substr(1, name.size() - 5);
        const size_t dot = name.find_last_of('.');
        if (dot != std::string::npos && name.find_first_not_of("0123456789", dot + 1) == name.npos)
            name.erase(dot);
    }
    return name;
}

std::string ioMessage(int err) {
    return InOutErrorMessage(InOutCodeFromErrno(err));
}

// How many successful operations of a kind the trace holds for a final name.
size_t countOps(const std::vector<FaultPlan::Op>& trace, FileOp op, const std::string& name) {
    size_t n = 0;
    for (const auto& o : trace)
        if (o.op == op && !o.injected && finalName(o.path) == name)
            ++n;
    return n;
}

const char* errName(int err) {
    return err == ENOSPC ? "ENOSPC" : err == EIO ? "EIO" : "EACCES";
}

// The content of a settings file after its first `keys` key lines were written, each write
// adding one key: the complete file's lines up to that key line.
std::string settingsAfter(const std::string& complete, size_t keys) {
    if (keys == 0)
        return {};
    size_t pos = 0, seen = 0;
    while (pos < complete.size()) {
        const size_t end = complete.find("\r\n", pos) + 2;
        if (complete.substr(pos, end - pos).find('=') != std::string::npos && ++seen == keys)
            return complete.substr(0, end);
        pos = end;
    }
    return complete;
}

// The first `lines` lines of a text of CR LF lines.
std::string firstLines(const std::string& text, size_t lines) {
    size_t pos = 0;
    for (size_t i = 0; i < lines && pos < text.size(); ++i)
        pos = text.find("\r\n", pos) + 2;
    return text.substr(0, pos);
}

std::set<std::string> folderNames() {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator("."))
        names.insert(e.path().filename().string());
    return names;
}

class FaultInjectionTest : public InTempFolder {
protected:
    void SetUp() override {
        // The drivers check what each step leaves behind, not how fast the disk is: a folder in
        // memory, where there is one, keeps thousands of starts quick.
        if (std::filesystem::is_directory("/dev/shm") && ::access("/dev/shm", W_OK) == 0)
            InTempFolder::SetUpIn("/dev/shm");
        else
            InTempFolder::SetUp();
        // The dictionary file is written and read in several 8 KiB pieces, so a fault can land
        // after part of it is on disk. (A phrase source big enough for several pieces of the text
        // files' 64 KiB buffer would make every start slow; the merge below covers those.)
        phrases = phraseSource(2000);
        dictionary = dictionarySource(20000);
    }
    void freshInstall() {
        for (const auto& e : fs::directory_iterator("."))
            fs::remove_all(e.path());
        writeBytes("data.txt", phrases);
        writeBytes("data2.txt", dictionary);
    }
    // A clean first start: what every start after a fault must load, and the files it makes.
    void cleanReference() {
        freshInstall();
        reference = runStart();
        ASSERT_EQ(reference.message, "");
        for (const char* name : {"data.dat", "data2.dat", "log.txt", "settings.ini"})
            made[name] = readBytes(name);
        freshInstall();
    }

    // The message the step must end with when the operation o fails with err.
    std::string expectedMessage(const std::vector<FaultPlan::Op>& trace, size_t index, int err) {
        const FaultPlan::Op& o = trace[index];
        // A folder's sync belongs to the file last named before it.
        std::string name = finalName(o.path);
        for (size_t i = index; fs::is_directory(o.path) && i-- > 0;)
            if (!fs::is_directory(trace[i].path)) {
                name = finalName(trace[i].path);
                break;
            }
        bool phrasesBegun = false;
        for (size_t i = 0; i < index; ++i)
            phrasesBegun |= finalName(trace[i].path) == "data.txt";
        if (name == "settings.ini")
            // Reading the passphrase before the phrase step never fails; the settings step's
            // writes all fail alike.
            return phrasesBegun ? "Unable to write to " + full(name) : "";
        if (name == "data2.txt" || name == "data2.dat") {
            if (o.op == FileOp::Open && !fs::is_directory(o.path))
                return "Cannot open file " + full(name);
            if (o.op == FileOp::Create)
                return "Cannot create file " + full(name);
            if (o.op == FileOp::Remove && name == "data2.txt")
                return ""; // removing the plain text after the load: a failure is ignored
            if (o.op == FileOp::Close && o.path == full("data2.dat"))
                return ""; // closing the file the load only read tells nothing
        }
        return ioMessage(err);
    }

    // Everything under its final name is old or complete, the log holds the lines written.
    void checkFiles(const std::vector<FaultPlan::Op>& trace, bool afterKill) {
        EXPECT_EQ(readBytes("data.txt"), phrases);
        for (const char* name : {"data.dat", "data2.dat"}) {
            if (!afterKill && countOps(trace, FileOp::Rename, name) == 0) {
                EXPECT_FALSE(exists(name)) << name << " appeared without its replacement";
            } else if (exists(name)) {
                EXPECT_TRUE(readBytes(name) == made[name]) << name << " is partial";
            }
        }
        if (exists("data2.txt"))
            EXPECT_EQ(readBytes("data2.txt"), dictionary);
        else
            EXPECT_TRUE(readBytes("data2.dat") == made["data2.dat"]) << "plain text gone too early";
        const std::string log = exists("log.txt") ? readBytes("log.txt") : "";
        const std::string settings = exists("settings.ini") ? readBytes("settings.ini") : "";
        if (afterKill) {
            bool linePrefix = false;
            for (size_t n = 0; n <= 2; ++n)
                linePrefix |= log == firstLines(made["log.txt"], n);
            EXPECT_TRUE(linePrefix) << "log: " << log;
            bool keyPrefix = false;
            for (size_t n = 0; n <= 6; ++n)
                keyPrefix |= settings == settingsAfter(made["settings.ini"], n);
            EXPECT_TRUE(keyPrefix) << "settings: " << settings;
        } else {
            EXPECT_EQ(log, firstLines(made["log.txt"], countOps(trace, FileOp::Write, "log.txt")));
            EXPECT_EQ(settings, settingsAfter(made["settings.ini"],
                                              countOps(trace, FileOp::Rename, "settings.ini")));
        }
        for (const std::string& name : folderNames()) {
            const bool known = name == "data.txt" || name == "data.dat" || name == "data2.txt" ||
                               name == "data2.dat" || name == "log.txt" || name == "settings.ini";
            const bool temporary = afterKill && finalName(name) != name;
            EXPECT_TRUE(known || temporary) << "left behind: " << name;
        }
    }

    // A start with no faults after a failed one loads what a clean start loads, and keeps the
    // log's earlier lines.
    void checkNextStart() {
        const std::string logBefore = exists("log.txt") ? readBytes("log.txt") : "";
        const Loaded next = runStart();
        EXPECT_EQ(next.message, "");
        EXPECT_TRUE(next.phrases == reference.phrases) << "phrase table differs";
        EXPECT_TRUE(next.dictionary == reference.dictionary) << "dictionary differs";
        EXPECT_EQ(readBytes("log.txt"), logBefore + made["log.txt"]);
    }

    std::string phrases, dictionary;
    Loaded reference;
    std::map<std::string, std::string> made;
};

size_t cleanOperationCount(const std::function<void()>& run) {
    FaultPlan none(0, 0);
    Observing observe(none);
    run();
    return none.trace.size();
}

TEST_F(FaultInjectionTest, EveryFailingOperationOfAFirstStartIsReportedAndLosesNothing) {
    ASSERT_NO_FATAL_FAILURE(cleanReference());
    const size_t operations =
        cleanOperationCount([] { runStart([] { SetFileOpObserver(nullptr); }); });
    ASSERT_GT(operations, 30u);
    size_t runs = 0;
    for (int err : {ENOSPC, EIO, EACCES}) {
        for (size_t n = 1; n <= operations; ++n) {
            freshInstall();
            FaultPlan plan(n, err);
            Loaded faulted;
            {
                // The operations of the start only: the log's release after it is no part of it.
                Observing observe(plan);
                faulted = runStart([&] { observe.Stop(); });
            }
            ASSERT_GE(plan.trace.size(), n);
            const FaultPlan::Op& o = plan.trace[n - 1];
            SCOPED_TRACE(std::string(errName(err)) + " at operation " + std::to_string(n) + ": " +
                         FileOpName(o.op) + " " + o.path);
            EXPECT_EQ(faulted.message, expectedMessage(plan.trace, n - 1, err));
            checkFiles(plan.trace, false);
            checkNextStart();
            ++runs;
            if (HasFailure())
                return;
        }
    }
    std::printf("first start: %zu file operations, %zu injected faults\n", operations, runs);
}

TEST_F(FaultInjectionTest, EveryFailingOperationOfATranslationMergeKeepsTheOldOutput) {
    // Big enough to be read, and written, in several pieces of the text files' 64 KiB buffer.
    const std::string mergeSource = dictionarySource(150000);
    const std::string list = "word3\tpalabra tres\r\nWORD10\tdiez\r\nnothing\tnada\r\n";
    const std::string oldOutput = "the old data4.txt\r\n";
    auto setUpMerge = [&] {
        for (const auto& e : fs::directory_iterator("."))
            fs::remove_all(e.path());
        writeBytes("data2.txt", mergeSource);
        fs::create_directory("soveldata");
        writeBytes("soveldata/english-spanish.txt", list);
        writeBytes("data4.txt", oldOutput);
    };
    // The merge's message, or "completed" when it went through.
    auto merge = [] {
        FakeRuntime runtime;
        std::string result;
        try {
            MergeTranslations(runtime, [&](const std::string& text) { result = text; });
        } catch (const Exception& e) {
            result = e.message();
        }
        return result;
    };
    setUpMerge();
    ASSERT_EQ(merge(), "completed");
    const std::string merged = readBytes("data4.txt");
    ASSERT_NE(merged.find("SPANISH: diez"), std::string::npos);
    setUpMerge();
    const size_t operations = cleanOperationCount(merge);

    size_t runs = 0;
    for (int err : {ENOSPC, EIO, EACCES}) {
        for (size_t n = 1; n <= operations; ++n) {
            setUpMerge();
            FaultPlan plan(n, err);
            std::string result;
            {
                Observing observe(plan);
                result = merge();
            }
            const FaultPlan::Op& o = plan.trace[n - 1];
            SCOPED_TRACE(std::string(errName(err)) + " at operation " + std::to_string(n) + ": " +
                         FileOpName(o.op) + " " + o.path);
            EXPECT_EQ(result, ioMessage(err));
            const bool replaced = countOps(plan.trace, FileOp::Rename, "data4.txt") > 0;
            EXPECT_EQ(readBytes("data4.txt"), replaced ? merged : oldOutput);
            EXPECT_EQ(readBytes("data2.txt"), mergeSource);
            EXPECT_EQ(readBytes("soveldata/english-spanish.txt"), list);
            EXPECT_EQ(folderNames(),
                      (std::set<std::string>{"data2.txt", "data4.txt", "soveldata"}));
            EXPECT_EQ(merge(), "completed");
            EXPECT_EQ(readBytes("data4.txt"), merged);
            ++runs;
            if (HasFailure())
                return;
        }
    }
    std::printf("translation merge: %zu file operations, %zu injected faults\n", operations, runs);
}

// Kills a child in the middle of a first start at its k-th file operation, counted through the
// file seam, just before the operation runs (so right after the one before it). The kills go
// round every operation of a start, in an order drawn from a seed, so that with at least as many
// kills as a start has operations each operation, every write among them, is met; with fewer,
// a random share of them. SOVEL_KILL_MOMENTS sets how many kills (200 by default); the order
// comes from the shared seeded generator, so SOVEL_TEST_SEED repeats a run.
TEST_F(FaultInjectionTest, FirstStartKilledAtEachFileOperationLosesNothing) {
    ASSERT_NO_FATAL_FAILURE(cleanReference());
    const char* momentsText = std::getenv("SOVEL_KILL_MOMENTS");
    const int moments = momentsText ? std::atoi(momentsText) : 200;
    std::mt19937_64 random = SeededRandom();
    const uint64_t seed = TestSeed();
    std::printf("kill driver: %d kills\n", moments);

    FaultPlan clean(0, 0);
    {
        Observing observe(clean);
        runStart([&] { observe.Stop(); });
    }
    const size_t operations = clean.trace.size();
    ASSERT_GT(operations, 30u);
    // The operation numbers, every one once per round, each round in its own order.
    std::vector<size_t> order;
    while (order.size() < static_cast<size_t>(moments)) {
        std::vector<size_t> round(operations);
        std::iota(round.begin(), round.end(), size_t(1));
        std::shuffle(round.begin(), round.end(), random);
        order.insert(order.end(), round.begin(), round.end());
    }
    order.resize(static_cast<size_t>(moments));

    // Stops the process dead at its k-th file operation.
    class KillAt : public FileOpObserver {
    public:
        explicit KillAt(size_t k) : m_k(k) {}
        int BeforeFileOp(FileOp, const std::string&) override {
            if (++m_seen == m_k)
                ::kill(::getpid(), SIGKILL);
            return 0;
        }

    private:
        size_t m_k, m_seen = 0;
    };

    std::set<size_t> met;
    for (size_t k : order) {
        freshInstall();
        const FaultPlan::Op& o = clean.trace[k - 1];
        SCOPED_TRACE("killed at operation " + std::to_string(k) + " of " +
                     std::to_string(operations) + " (" + FileOpName(o.op) + " " + o.path +
                     "), seed " + std::to_string(seed));
        const pid_t pid = ::fork();
        if (pid == 0) {
            KillAt killer(k);
            SetFileOpObserver(&killer);
            runStart();
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the start ended before its operation " << k;
        met.insert(k);
        checkFiles({}, true);
        checkNextStart();
        if (HasFailure())
            return;
    }
    size_t writes = 0, writesMet = 0;
    for (size_t k = 1; k <= operations; ++k)
        if (clean.trace[k - 1].op == FileOp::Write) {
            ++writes;
            writesMet += met.count(k);
        }
    std::printf("kill driver: %zu of the %zu file operations of a start met, %zu of its %zu "
                "writes\n",
                met.size(), operations, writesMet, writes);
}

} // namespace
