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
// Two short tests check the model itself on a few operations, and the order of the steps of
// every whole-file replacement.
//
// SOVEL_POWERCUT_ROUNDS runs the scenarios that many times (1 by default), the rounds after the
// first with random sizes; SOVEL_TEST_SEED repeats a run.
#include "datafiles/conversationlog.h"
#include "datafiles/settings.h"
#include "datafilestest.h"
#include "dictionary/translationmerge.h"
#include "platform/exception.h"
#include "platform/fileio.h"
#include "platform/files.h"
#include "platform/inifile.h"
#include "startharness.h"
#include "tests/support/diskmodel.h"
#include "tests/support/fakeruntime.h"
#include "tests/support/seededrandom.h"
#include "tests/support/tempdir.h"

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <set>
#include <stdexcept>
#include <unistd.h>

using namespace datafilestest;
using namespace startharness;
namespace fs = std::filesystem;

namespace {

using Content = std::optional<std::string>; // nullopt: no such file

Content contentOf(const FolderFiles& files, const std::string& name) {
    const auto it = files.find(name);
    return it == files.end() ? Content() : Content(it->second);
}

std::string describe(const Content& c) {
    return c ? std::to_string(c->size()) + " bytes" : "absent";
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Paths in a message as names in the folder.
std::string relative(const std::string& text, const std::string& root) {
    return replaceAll(replaceAll(text, root + "/", ""), root, "the folder");
}

// Where the line that starts at pos ends, its CR LF included.
size_t lineEnd(const std::string& text, size_t pos) {
    const size_t crlf = text.find("\r\n", pos);
    return crlf == std::string::npos ? text.size() : crlf + 2;
}

// The settings file after its first `keys` key lines were written, one key per write.
std::string settingsAfter(const std::string& complete, size_t keys) {
    size_t pos = 0, seen = 0;
    while (keys > 0 && pos < complete.size()) {
        const size_t end = lineEnd(complete, pos);
        if (complete.substr(pos, end - pos).find('=') != std::string::npos && ++seen == keys)
            return complete.substr(0, end);
        pos = end;
    }
    return complete.substr(0, pos);
}

// The lines of a text of CR LF lines, each with its CR LF.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t pos = 0; pos < text.size();) {
        const size_t end = lineEnd(text, pos);
        lines.push_back(text.substr(pos, end - pos));
        pos = end;
    }
    return lines;
}

// What a scenario may leave after a cut, and what must have survived once each call returned.
struct Expectation {
    // Each data file's contents, oldest first: the old one (nullopt when there was none), then
    // every complete new one in the order they are written.
    std::map<std::string, std::vector<Content>> versions;
    // Sources that stay as they are; one may go only once the file it was made into is complete.
    struct Source {
        std::string bytes;
        std::string goneOnlyAfter; // "": never
    };
    std::map<std::string, Source> sources;
    // The log before the scenario (nullopt: none), and the lines it writes, each with its CR LF
    // (an entry with line breaks of its own counts as one).
    Content logBefore;
    std::vector<std::string> logLines;
    // After the n-th call returned: the least version of each data file, and the least number of
    // log lines, that a cut may leave.
    struct Floor {
        std::map<std::string, size_t> version;
        size_t logLines = 0;
    };
    std::vector<Floor> floors;
    // The floor once every call has returned: the newest of everything.
    Floor everything() const {
        Floor f;
        for (const auto& [name, v] : versions)
            f.version[name] = v.size() - 1;
        f.logLines = logLines.size();
        return f;
    }
};

bool isTemporaryOf(const std::string& name, const Expectation& e) {
    if (name.size() < 6 || name.front() != '.' || !name.ends_with(".tmp"))
        return false;
    for (const auto& [file, versions] : e.versions)
        if (name.starts_with("." + file))
            return true;
    return false;
}

// What is wrong with the folder a cut left, or "". returned: how many calls had returned; torn:
// the last write reached the disk only in part, which may leave part of a log line that was
// still being written.
std::string cutProblem(const Expectation& e, const FolderFiles& files, size_t returned, bool torn) {
    const Expectation::Floor none;
    const Expectation::Floor& floor = returned == 0 ? none : e.floors.at(returned - 1);
    for (const auto& [name, versions] : e.versions) {
        const Content now = contentOf(files, name);
        size_t newest = versions.size();
        for (size_t v = 0; v < versions.size(); ++v)
            if (versions[v] == now)
                newest = v;
        if (newest == versions.size())
            return name + " is " + describe(now) +
                   ": neither its old content nor a complete new one";
        const auto least = floor.version.find(name);
        if (least != floor.version.end() && newest < least->second)
            return name + " is " + describe(now) + ", older than the content written by a call " +
                   "that had returned (version " + std::to_string(newest) + " of " +
                   std::to_string(least->second) + ")";
    }
    for (const auto& [name, source] : e.sources) {
        const Content now = contentOf(files, name);
        if (now && *now != source.bytes)
            return "the source " + name + " changed";
        if (!now &&
            (source.goneOnlyAfter.empty() ||
             contentOf(files, source.goneOnlyAfter) != e.versions.at(source.goneOnlyAfter).back()))
            return "the source " + name + " is gone before what it was made into is complete";
    }
    const Content log = contentOf(files, "log.txt");
    if (!log && (e.logBefore || floor.logLines > 0))
        return "the log is gone";
    if (log) {
        const std::string before = e.logBefore.value_or("");
        if (!log->starts_with(before))
            return "the log lost what it held before";
        size_t pos = before.size(), lines = 0;
        while (lines < e.logLines.size() &&
               log->compare(pos, e.logLines[lines].size(), e.logLines[lines]) == 0) {
            pos += e.logLines[lines].size();
            ++lines;
        }
        const std::string rest = log->substr(pos);
        const bool partOfNext = torn && lines < e.logLines.size() && !rest.empty() &&
                                e.logLines[lines].starts_with(rest);
        if (!rest.empty() && !partOfNext)
            return "the log holds " + std::to_string(rest.size()) +
                   " bytes after its last whole line that are no line it wrote";
        if (lines < floor.logLines)
            return "the log holds " + std::to_string(lines) + " of the " +
                   std::to_string(floor.logLines) + " lines whose call had returned";
    }
    for (const auto& [name, bytes] : files) {
        const bool known = name.back() == '/' || name == "log.txt" || e.versions.count(name) ||
                           e.sources.count(name) || isTemporaryOf(name, e);
        if (!known)
            return "an unexpected file is left: " + name;
    }
    return "";
}

// One way a cut can leave the disk: which pending changes reached it, and the last write torn.
struct Choice {
    std::vector<bool> reached;
    size_t torn = DiskModel::kNone;
    size_t tornBytes = 0;
};

// Every combination of the pending changes while there are at most kExhaustive of them; beyond,
// none, all, each alone, each left out, each prefix in the order they were made, and a random
// sample. Each combination that includes the last pending write is tried again with that write
// torn at a random length.
constexpr size_t kExhaustive = 8;

std::vector<Choice> choicesAt(const DiskModel& model, std::mt19937_64& random) {
    const size_t n = model.PendingCount();
    std::vector<std::vector<bool>> sets;
    if (n <= kExhaustive) {
        for (size_t mask = 0; mask < (size_t{1} << n); ++mask) {
            std::vector<bool> s(n);
            for (size_t i = 0; i < n; ++i)
                s[i] = (mask >> i) & 1;
            sets.push_back(std::move(s));
        }
    } else {
        for (size_t i = 0; i <= n; ++i) {
            std::vector<bool> prefix(n, false), alone(n, false), leftOut(n, true);
            std::fill(prefix.begin(), prefix.begin() + static_cast<std::ptrdiff_t>(i), true);
            sets.push_back(prefix);
            if (i < n) {
                alone[i] = true;
                leftOut[i] = false;
                sets.push_back(alone);
                sets.push_back(leftOut);
            }
        }
        for (int k = 0; k < 64; ++k) {
            std::vector<bool> s(n);
            for (size_t i = 0; i < n; ++i)
                s[i] = random() & 1;
            sets.push_back(std::move(s));
        }
    }
    size_t lastWrite = DiskModel::kNone;
    for (size_t i = 0; i < n; ++i)
        if (model.PendingIsWrite(i))
            lastWrite = i;
    std::vector<Choice> choices;
    for (auto& s : sets) {
        if (lastWrite != DiskModel::kNone && s[lastWrite] &&
            model.PendingWriteSize(lastWrite) >= 2) {
            const size_t size = model.PendingWriteSize(lastWrite);
            choices.push_back(
                {s, lastWrite, std::uniform_int_distribution<size_t>(1, size - 1)(random)});
        }
        choices.push_back({std::move(s)});
    }
    return choices;
}

size_t hashOf(const FolderFiles& files) {
    size_t h = files.size();
    for (const auto& [name, bytes] : files) {
        h = h * 1000003u ^ std::hash<std::string>{}(name);
        h = h * 1000003u ^ std::hash<std::string>{}(bytes);
    }
    return h;
}

struct CutCounts {
    size_t operations = 0;
    size_t states = 0;   // folders a cut was worked out to leave, over all cut points
    size_t distinct = 0; // different ones among them, each checked by a next run
    size_t cutPoints() const { return operations + 1; }
};

// A folder next to the test's, where each folder a cut leaves is written out for the next run.
class ScratchFolder {
public:
    explicit ScratchFolder(const fs::path& beside) {
        std::string pattern = (beside.parent_path() / "sovel-cut-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a folder like " + pattern);
        m_path = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    // Empties the folder and writes files into it.
    void Hold(const FolderFiles& files) {
        for (const auto& e : fs::directory_iterator(m_path))
            fs::remove_all(e.path());
        WriteFolder(m_path, files);
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

class PowerCutTest : public InTempFolder {
protected:
    void SetUp() override {
        // Hundreds of folders are written and started in: in memory, where there is room.
        if (fs::is_directory("/dev/shm") && ::access("/dev/shm", W_OK) == 0)
            InTempFolder::SetUpIn("/dev/shm");
        else
            InTempFolder::SetUp();
        scratch.emplace(dir());
    }
    void TearDown() override {
        scratch.reset();
        InTempFolder::TearDown();
    }

    void holdHere(const FolderFiles& files) {
        for (const auto& e : fs::directory_iterator("."))
            fs::remove_all(e.path());
        WriteFolder(dir().string(), files);
    }

    // Runs a scenario in the test's folder with every file operation recorded; run calls
    // returned() after each call whose effect must then survive. Then cuts the power after every
    // operation in turn and checks each folder the cut can leave, and the next run there
    // (nextProblem, called in that folder, gives what is wrong or ""). Stops at the first fault.
    CutCounts cutEverywhere(const std::string& scenario,
                            const std::function<void(const std::function<void()>&)>& run,
                            const Expectation& e,
                            const std::function<std::string(const FolderFiles&)>& nextProblem) {
        CutCounts counts;
        const auto began = std::chrono::steady_clock::now();
        const std::string root = dir().string();
        std::optional<DiskModel> model;
        try {
            model.emplace(root);
        } catch (const std::logic_error& x) {
            ADD_FAILURE() << scenario << ": " << x.what();
            return counts;
        }
        std::vector<size_t> returnedAt;
        std::vector<FolderFiles> seenAt;
        std::vector<RecordedOp> ops;
        {
            FileOpRecorder recorder;
            run([&] {
                returnedAt.push_back(recorder.Ops().size());
                seenAt.push_back(ReadFolder(root));
            });
            recorder.Stop();
            for (const std::string& problem : recorder.Problems())
                ADD_FAILURE() << scenario << ": " << problem;
            ops = recorder.Ops();
        }
        const FolderFiles finalFolder = ReadFolder(root);
        if (returnedAt.size() != e.floors.size()) {
            ADD_FAILURE() << scenario << ": " << returnedAt.size() << " calls returned, "
                          << e.floors.size() << " expected";
            return counts;
        }
        counts.operations = ops.size();
        std::set<std::tuple<size_t, size_t, bool>> checked;
        std::set<size_t> started;
        for (size_t k = 0; k <= ops.size(); ++k) {
            size_t returned = 0;
            for (size_t i = 0; i < returnedAt.size(); ++i) {
                if (returnedAt[i] > k)
                    continue;
                ++returned;
                // The model must see what the program saw, or its cuts prove nothing.
                if (returnedAt[i] == k && model->Current() != seenAt[i]) {
                    ADD_FAILURE() << scenario << ": the model lost track of the folder by call "
                                  << i + 1;
                    return counts;
                }
            }
            for (const Choice& c : choicesAt(*model, random)) {
                const FolderFiles files = model->AfterCut(c.reached, c.torn, c.tornBytes);
                const size_t h = hashOf(files);
                ++counts.states;
                std::string problem;
                if (checked.insert({h, returned, c.torn != DiskModel::kNone}).second)
                    problem = cutProblem(e, files, returned, c.torn != DiskModel::kNone);
                if (problem.empty() && started.insert(h).second) {
                    ++counts.distinct;
                    scratch->Hold(files);
                    ScopedCwd inScratch(scratch->path());
                    problem = nextProblem(files);
                    if (!problem.empty())
                        problem = "after the cut, " + problem;
                }
                if (!problem.empty()) {
                    ADD_FAILURE() << scenario << ": " << problem << "\n"
                                  << relative(cutContext(ops, k, *model, c), root);
                    return counts;
                }
            }
            if (k == ops.size())
                break;
            try {
                model->Apply(ops[k]);
            } catch (const std::logic_error& x) {
                ADD_FAILURE() << scenario << ": " << relative(x.what(), root);
                return counts;
            }
        }
        if (model->Current() != finalFolder)
            ADD_FAILURE() << scenario << ": the model does not end where the folder did";
        std::printf(
            "%s: %zu file operations, %zu cut points, %zu states after a cut (%zu "
            "distinct, each run again), %.1f s\n",
            scenario.c_str(), counts.operations, counts.cutPoints(), counts.states, counts.distinct,
            std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
        return counts;
    }

    static std::string cutContext(const std::vector<RecordedOp>& ops, size_t k,
                                  const DiskModel& model, const Choice& c) {
        std::string text = "power cut after operation " + std::to_string(k) + " of " +
                           std::to_string(ops.size()) + ":\n";
        for (size_t j = k > 8 ? k - 8 : 0; j < k; ++j)
            text += "  done " + DescribeOp(ops[j]) + "\n";
        if (k < ops.size())
            text += "  not done " + DescribeOp(ops[k]) + "\n";
        text += "changes not yet synced:" + std::string(model.PendingCount() ? "\n" : " none\n");
        for (size_t i = 0; i < model.PendingCount(); ++i) {
            std::string how = c.reached[i] ? "reached the disk: " : "lost: ";
            if (i == c.torn)
                how = "torn after " + std::to_string(c.tornBytes) + " bytes: ";
            text += "  " + how + model.DescribePending(i) + "\n";
        }
        return text;
    }

    // ---- what clean runs give ------------------------------------------------------------------

    // A clean first start from these sources: the files it makes and what it loads.
    struct Reference {
        FolderFiles made;
        Loaded loaded;
    };
    Reference cleanFirstStart(const std::string& phrases, const std::string& dictionary) {
        scratch->Hold({{"data.txt", phrases}, {"data2.txt", dictionary}});
        ScopedCwd inScratch(scratch->path());
        Reference r;
        r.loaded = runStart();
        r.made = ReadFolder(scratch->path());
        EXPECT_EQ(r.loaded.message, "");
        return r;
    }

    // The drive values a start takes from this settings file (nullopt: none, so it is made).
    TDriveSettings driveFor(const Content& settings) {
        scratch->Hold(settings ? FolderFiles{{"settings.ini", *settings}} : FolderFiles{});
        ScopedCwd inScratch(scratch->path());
        DriveSettings = {};
        LoadDriveSettings();
        return DriveSettings;
    }

    // The next start in the folder a cut left loads what a clean start loads, takes the drive
    // values its settings file holds, and adds one run record to the log.
    std::function<std::string(const FolderFiles&)> nextStartChecks(const Reference& ref) {
        return [this, &ref](const FolderFiles& cut) -> std::string {
            const Content settings = contentOf(cut, "settings.ini");
            auto expected = drives.find(settings);
            if (expected == drives.end())
                return "no drive values known for settings.ini of " + describe(settings);
            const Content log = contentOf(cut, "log.txt");
            const Loaded next = runStart();
            if (!next.message.empty())
                return "the next start fails: " + next.message;
            if (next.phrases != ref.loaded.phrases)
                return "the next start loads another phrase table";
            if (next.dictionary != ref.loaded.dictionary)
                return "the next start loads another dictionary";
            if (!(DriveSettings == expected->second))
                return "the next start takes other drive values";
            if (readBytes("log.txt") != log.value_or("") + ref.made.at("log.txt"))
                return "the next start's log is not the log the cut left and one run record";
            return "";
        };
    }

    void learnDrives(const std::vector<Content>& settingsVersions) {
        for (const Content& v : settingsVersions)
            if (!drives.count(v))
                drives[v] = driveFor(v);
    }

    // ---- the scenarios -------------------------------------------------------------------------

    struct Sizes {
        size_t phrases = 2000;
        size_t dictionary = 20000;   // three pieces of the dictionary file's 8 KiB writes
        size_t mergeSource = 150000; // three pieces of the text files' 64 KiB buffer
        size_t logLines = 6;
        size_t longLine = 5000; // one log line longer than a page
    };

    // A first start from the sources alone.
    CutCounts firstStart(const Sizes& s) {
        const std::string phrases = phraseSource(s.phrases);
        const std::string dictionary = dictionarySource(s.dictionary);
        const Reference ref = cleanFirstStart(phrases, dictionary);
        Expectation e;
        const std::string& settings = ref.made.at("settings.ini");
        e.versions["data.dat"] = {Content(), ref.made.at("data.dat")};
        e.versions["data2.dat"] = {Content(), ref.made.at("data2.dat")};
        e.versions["settings.ini"] = {Content()};
        for (size_t keys = 1; keys <= 6; ++keys)
            e.versions["settings.ini"].push_back(settingsAfter(settings, keys));
        EXPECT_EQ(e.versions["settings.ini"].back(), settings);
        e.sources["data.txt"] = {phrases, ""};
        e.sources["data2.txt"] = {dictionary, "data2.dat"};
        e.logLines = linesOf(ref.made.at("log.txt"));
        e.floors = {e.everything()};
        learnDrives(e.versions["settings.ini"]);

        holdHere({{"data.txt", phrases}, {"data2.txt", dictionary}});
        return cutEverywhere(
            "first start",
            [](const std::function<void()>& returned) {
                EXPECT_EQ(runStart().message, "");
                returned();
            },
            e, nextStartChecks(ref));
    }

    // A start after an earlier one, with the phrase source edited since: the phrase file is
    // written anew over the old one and the log grows.
    CutCounts laterStart(const Sizes& s) {
        const std::string dictionary = dictionarySource(s.dictionary);
        const Reference before = cleanFirstStart(phraseSource(s.phrases), dictionary);
        const std::string edited = phraseSource(s.phrases + 700) + "one more trigger\r\nYes.\r\n";
        const Reference ref = cleanFirstStart(edited, dictionary);
        FolderFiles installed = before.made;
        installed["data.txt"] = edited;
        Expectation e;
        e.versions["data.dat"] = {before.made.at("data.dat"), ref.made.at("data.dat")};
        e.versions["data2.dat"] = {before.made.at("data2.dat")};
        e.versions["settings.ini"] = {before.made.at("settings.ini")};
        e.sources["data.txt"] = {edited, ""};
        e.logBefore = before.made.at("log.txt");
        e.logLines = linesOf(ref.made.at("log.txt"));
        e.floors = {e.everything()};
        learnDrives(e.versions["settings.ini"]);

        holdHere(installed);
        return cutEverywhere(
            "later start",
            [](const std::function<void()>& returned) {
                EXPECT_EQ(runStart().message, "");
                returned();
            },
            e, nextStartChecks(ref));
    }

    // The settings file made with its six keys, then two keys changed in the existing file.
    CutCounts settingsWrites(const Sizes& s) {
        const Reference ref =
            cleanFirstStart(phraseSource(s.phrases), dictionarySource(s.dictionary));
        FolderFiles installed = ref.made;
        installed.erase("settings.ini");
        const auto writes = [](const std::function<void()>& returned) {
            LoadDriveSettings();
            returned();
            TIniFile ini(CurrentDirPath("settings.ini"));
            ini.WriteInteger("desires", "money", 7);
            returned();
            ini.WriteString("emotions", "anger", "0x1F");
            returned();
        };
        // The contents a clean run gives after each call.
        std::vector<std::string> after;
        scratch->Hold(installed);
        {
            ScopedCwd inScratch(scratch->path());
            writes([&] { after.push_back(readBytes("settings.ini")); });
        }
        Expectation e;
        auto& versions = e.versions["settings.ini"];
        versions = {Content()};
        for (size_t keys = 1; keys <= 6; ++keys)
            versions.push_back(settingsAfter(after.at(0), keys));
        EXPECT_EQ(versions.back(), after.at(0));
        versions.push_back(after.at(1));
        versions.push_back(after.at(2));
        e.versions["data.dat"] = {ref.made.at("data.dat")};
        e.versions["data2.dat"] = {ref.made.at("data2.dat")};
        e.sources["data.txt"] = {ref.made.at("data.txt"), ""};
        e.logBefore = ref.made.at("log.txt");
        for (size_t version : {6, 7, 8})
            e.floors.push_back({{{"settings.ini", version}}, 0});
        learnDrives(versions);

        holdHere(installed);
        return cutEverywhere("settings writes", writes, e, nextStartChecks(ref));
    }

    // The translation merge over an older output.
    CutCounts merge(const Sizes& s) {
        const std::string source = dictionarySource(s.mergeSource);
        const std::string list = "word3\tpalabra tres\r\nWORD10\tdiez\r\nnothing\tnada\r\n";
        const FolderFiles installed{{"data2.txt", source},
                                    {"soveldata/", ""},
                                    {"soveldata/english-spanish.txt", list},
                                    {"data4.txt", "the old data4.txt\r\n"}};
        const auto runMerge = [] {
            FakeRuntime runtime;
            std::string result;
            try {
                MergeTranslations(runtime, [&](const std::string& text) { result = text; });
            } catch (const Exception& x) {
                result = x.message();
            }
            return result;
        };
        scratch->Hold(installed);
        std::string merged;
        {
            ScopedCwd inScratch(scratch->path());
            EXPECT_EQ(runMerge(), "completed");
            merged = readBytes("data4.txt");
        }
        EXPECT_NE(merged.find("SPANISH: diez"), std::string::npos);
        Expectation e;
        e.versions["data4.txt"] = {installed.at("data4.txt"), merged};
        e.sources["data2.txt"] = {source, ""};
        e.sources["soveldata/english-spanish.txt"] = {list, ""};
        e.floors = {e.everything()};

        holdHere(installed);
        return cutEverywhere(
            "translation merge",
            [&](const std::function<void()>& returned) {
                EXPECT_EQ(runMerge(), "completed");
                returned();
            },
            e,
            [&](const FolderFiles&) -> std::string {
                const std::string result = runMerge();
                if (result != "completed")
                    return "the next merge fails: " + result;
                if (readBytes("data4.txt") != merged)
                    return "the next merge writes another data4.txt";
                return "";
            });
    }

    // A run's log, new since the user removed the old one (a later start keeps an old log): the
    // log made, lines of input turns (one a pasted text with line breaks, one longer than a
    // page), and File > Exit.
    CutCounts logLines(const Sizes& s) {
        const Reference ref =
            cleanFirstStart(phraseSource(s.phrases), dictionarySource(s.dictionary));
        std::vector<std::string> entries;
        for (size_t i = 0; i < s.logLines; ++i)
            entries.push_back((i % 2 ? "C: answer " : "U: input ") + std::to_string(i));
        if (!entries.empty())
            entries.back() += "\r\nand a second pasted line";
        if (entries.size() > 1)
            entries[entries.size() / 2] += " " + std::string(s.longLine, 'x');
        FakeRuntime runtime;
        runtime.SetLocalTime(2026, 12, 18, 9, 30, 0);
        const std::string stamp = runtime.DateTimeText();
        Expectation e;
        e.versions["data.dat"] = {ref.made.at("data.dat")};
        e.versions["data2.dat"] = {ref.made.at("data2.dat")};
        e.versions["settings.ini"] = {ref.made.at("settings.ini")};
        e.sources["data.txt"] = {ref.made.at("data.txt"), ""};
        e.logLines = {"\r\n", stamp + "\r\n"};
        for (const std::string& entry : entries)
            e.logLines.push_back(entry + "\r\n");
        e.logLines.push_back(stamp + "\r\n");
        for (size_t lines = 2; lines <= e.logLines.size(); ++lines)
            e.floors.push_back({{}, lines});
        learnDrives(e.versions["settings.ini"]);

        FolderFiles installed = ref.made;
        installed.erase("log.txt");
        holdHere(installed);
        return cutEverywhere(
            "log lines",
            [&](const std::function<void()>& returned) {
                ConversationLog log(runtime, [] {});
                log.OpenConversationLog();
                returned();
                for (const std::string& entry : entries) {
                    log.AppendLogLine(entry);
                    returned();
                }
                log.CloseConversationLog();
                returned();
            },
            e, nextStartChecks(ref));
    }

    std::optional<ScratchFolder> scratch;
    std::mt19937_64 random; // seeded by the test that draws from it
    std::map<Content, TDriveSettings> drives;
};

TEST_F(PowerCutTest, EveryFileSurvivesAPowerCutAtEveryOperation) {
    random = SeededRandom();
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
        const int fd = fileio::Open(full("new.txt"), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(fileio::Write(fd, "hello", 5), 5);
        ASSERT_EQ(fileio::SyncData(fd), 0);
        ASSERT_EQ(fileio::Write(fd, " world", 6), 6);
        ASSERT_EQ(fileio::Close(fd), 0);
        ASSERT_EQ(fileio::Rename(full("new.txt"), full("old.txt")), 0);
        ASSERT_EQ(fileio::SyncFolderOf(full("old.txt")), 0);
        recorder.Stop();
        ASSERT_TRUE(recorder.Problems().empty());
        ops = recorder.Ops();
    }
    ASSERT_EQ(ops.size(), 9u);
    size_t applied = 0;
    const auto applyUpTo = [&](size_t count) {
        for (; applied < count; ++applied)
            model.Apply(ops[applied]);
    };
    // The data is synced, the name is not: a cut may lose the whole file.
    applyUpTo(3);
    ASSERT_EQ(model.PendingCount(), 1u);
    EXPECT_EQ(model.AfterCut({false}), (FolderFiles{{"old.txt", "old"}}));
    EXPECT_EQ(model.AfterCut({true}), (FolderFiles{{"new.txt", "hello"}, {"old.txt", "old"}}));
    // A write not synced may reach the disk in part.
    applyUpTo(4);
    ASSERT_EQ(model.PendingCount(), 2u);
    EXPECT_EQ(model.AfterCut({true, true}, 1, 3),
              (FolderFiles{{"new.txt", "hello wo"}, {"old.txt", "old"}}));
    // Closing syncs nothing; a rename not yet synced may or may not have happened.
    applyUpTo(6);
    ASSERT_EQ(model.PendingCount(), 3u);
    EXPECT_EQ(model.AfterCut({false, false, false}), (FolderFiles{{"old.txt", "old"}}));
    EXPECT_EQ(model.AfterCut({false, false, true}), (FolderFiles{{"old.txt", "hello"}}));
    // The folder's sync keeps the names, not the data written since the file's own sync.
    applyUpTo(9);
    ASSERT_EQ(model.PendingCount(), 1u);
    EXPECT_EQ(model.AfterCut({false}), (FolderFiles{{"old.txt", "hello"}}));
    EXPECT_EQ(model.AfterCut({true}), (FolderFiles{{"old.txt", "hello world"}}));
    EXPECT_EQ(model.Current(), model.AfterCut({true}));
    // An operation it does not know stops the model instead of being passed over.
    RecordedOp unknown;
    unknown.op = static_cast<FileOp>(99);
    EXPECT_THROW(model.Apply(unknown), std::logic_error);
}

// ---- the order of a replacement ---------------------------------------------------------------

// Each whole-file replacement in a record, as the words of its steps: from the creation of the
// temporary file, what happens to its descriptor (write, flush, close), the rename, then the
// sync of the folder when the next three operations open, flush and close it.
std::vector<std::pair<std::string, std::string>> replacements(const std::vector<RecordedOp>& ops) {
    std::vector<std::pair<std::string, std::string>> found;
    for (size_t i = 0; i < ops.size(); ++i) {
        if (ops[i].op != FileOp::Rename || ops[i].result != 0)
            continue;
        std::string steps;
        size_t c = i;
        while (c-- > 0 && !(ops[c].op == FileOp::Create && ops[c].path == ops[i].from)) {
        }
        if (c == static_cast<size_t>(-1)) {
            steps = "no creation of " + ops[i].from;
        } else {
            steps = "create";
            for (size_t j = c + 1; j < i; ++j) {
                if (ops[j].fd != ops[c].fd || ops[j].op == FileOp::Open ||
                    ops[j].op == FileOp::Create)
                    continue;
                steps += std::string(" ") + FileOpName(ops[j].op);
                if (ops[j].op == FileOp::Close)
                    break; // the number may be given again after this
            }
        }
        steps += " rename";
        const std::string folder = fs::path(ops[i].path).parent_path().string();
        const bool folderSync = i + 3 < ops.size() && ops[i + 1].op == FileOp::Open &&
                                ops[i + 1].path == folder && (ops[i + 1].flags & O_DIRECTORY) &&
                                ops[i + 2].op == FileOp::Flush && ops[i + 2].fd == ops[i + 1].fd &&
                                ops[i + 3].op == FileOp::Close && ops[i + 3].fd == ops[i + 1].fd;
        if (folderSync)
            steps += " folder-sync";
        else
            steps += i + 1 < ops.size() ? ", then " + DescribeOp(ops[i + 1]) : ", then nothing";
        found.emplace_back(fs::path(ops[i].path).filename().string(), steps);
    }
    return found;
}

// Every file written whole goes to its temporary file, is flushed to disk and closed, takes its
// name by a rename, and then the folder is synced so that the rename survives a power cut.
TEST_F(PowerCutTest, EveryReplacementWritesSyncsClosesRenamesThenSyncsTheFolder) {
    holdHere({{"data.txt", phraseSource(2000)},
              {"data2.txt", dictionarySource(20000)},
              {"soveldata/", ""},
              {"soveldata/english-spanish.txt", "word3\tpalabra tres\r\n"}});
    std::vector<RecordedOp> ops;
    {
        FileOpRecorder recorder;
        // The dictionary's text is written again for the merge, which needs it.
        ASSERT_EQ(runStart().message, "");
        writeBytes("data2.txt", dictionarySource(20000));
        FakeRuntime runtime;
        MergeTranslations(runtime, [](const std::string&) {});
        ASSERT_EQ(WriteWholeFile(full("note.txt"), "a whole file\n"), 0);
        recorder.Stop();
        ops = recorder.Ops();
    }
    const std::regex order("create( write)+ flush close rename folder-sync");
    std::map<std::string, int> seen;
    for (const auto& [name, steps] : replacements(ops)) {
        ++seen[name];
        EXPECT_TRUE(std::regex_match(steps, order))
            << name << ": " << relative(steps, dir().string());
    }
    EXPECT_EQ(seen, (std::map<std::string, int>{{"data.dat", 1},
                                                {"data2.dat", 1},
                                                {"settings.ini", 6},
                                                {"data4.txt", 1},
                                                {"note.txt", 1}}));
}

} // namespace
