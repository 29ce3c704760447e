// The fault-injection fixture (see faultinjectionfixture.h).
#include "faultinjectionfixture.h"

#include "platform/ioerror.h"

#include <filesystem>
#include <unistd.h>

using namespace datafilestest;
using namespace startharness;
namespace fs = std::filesystem;

namespace faultinjection {

namespace {

std::string baseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The first `lines` lines of a text of CR LF lines.
std::string firstLines(const std::string& text, size_t lines) {
    size_t pos = 0;
    for (size_t i = 0; i < lines && pos < text.size(); ++i)
        pos = text.find("\r\n", pos) + 2;
    return text.substr(0, pos);
}

} // namespace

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
    return inOutErrorMessage(inOutCodeFromErrno(err));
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

std::set<std::string> folderNames() {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator("."))
        names.insert(e.path().filename().string());
    return names;
}

size_t cleanOperationCount(const std::function<void()>& run) {
    FaultPlan none(0, 0);
    Observing observe(none);
    run();
    return none.trace.size();
}

void FaultInjectionTest::SetUp() {
    // The drivers check what each step leaves behind, not how fast the disk is: a folder in
    // memory, where there is one, keeps thousands of starts quick.
    InTempFolder::setUpIn(TempDir::inMemoryBase());
    // The dictionary file is written and read in several 8 KiB pieces, so a fault can land
    // after part of it is on disk. (A phrase source big enough for several pieces of the text
    // files' 64 KiB buffer would make every start slow; the merge below covers those.)
    phrases = phraseSource(2000);
    dictionary = dictionarySource(20000);
}

void FaultInjectionTest::freshInstall() {
    for (const auto& e : fs::directory_iterator("."))
        fs::remove_all(e.path());
    writeBytes("data.txt", phrases);
    writeBytes("data2.txt", dictionary);
}

void FaultInjectionTest::cleanReference() {
    freshInstall();
    reference = runStart();
    ASSERT_EQ(reference.message, "");
    for (const char* name : {"data.dat", "data2.dat", "log.txt", "settings.ini"})
        made[name] = readBytes(name);
    freshInstall();
}

std::string FaultInjectionTest::expectedMessage(const std::vector<FaultPlan::Op>& trace,
                                                size_t index, int err) {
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

void FaultInjectionTest::checkFiles(const std::vector<FaultPlan::Op>& trace, bool afterKill) {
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
        // The settings file holds all of its keys or none: one with some missing would stay
        // so for good, as an existing file is only read.
        EXPECT_TRUE(settings.empty() || settings == made["settings.ini"])
            << "settings: " << settings;
    } else {
        EXPECT_EQ(log, firstLines(made["log.txt"], countOps(trace, FileOp::Write, "log.txt")));
        EXPECT_EQ(settings, countOps(trace, FileOp::Rename, "settings.ini") == 0
                                ? std::string()
                                : made["settings.ini"]);
    }
    for (const std::string& name : folderNames()) {
        const bool known = name == "data.txt" || name == "data.dat" || name == "data2.txt" ||
                           name == "data2.dat" || name == "log.txt" || name == "settings.ini";
        const bool temporary = afterKill && finalName(name) != name;
        EXPECT_TRUE(known || temporary) << "left behind: " << name;
    }
}

void FaultInjectionTest::checkNextStart() {
    const std::string logBefore = exists("log.txt") ? readBytes("log.txt") : "";
    const Loaded next = runStart();
    EXPECT_EQ(next.message, "");
    EXPECT_TRUE(next.phrases == reference.phrases) << "phrase table differs";
    EXPECT_TRUE(next.dictionary == reference.dictionary) << "dictionary differs";
    EXPECT_EQ(readBytes("log.txt"), logBefore + made["log.txt"]);
    // The plain dictionary goes once "data2.dat" holds it, also when the start that made it was
    // killed before removing it.
    EXPECT_FALSE(exists("data2.txt")) << "the plain dictionary stayed in the folder";
    EXPECT_EQ(readBytes("settings.ini"), made["settings.ini"]);
}

} // namespace faultinjection
