// The power-cut fixture: recording a scenario, cutting the power after each of its operations on
// the disk model, and the clean runs the cuts are compared with (see powercutfixture.h).
#include "powercutfixture.h"

#include "platform/files.h"
#include "platform/inifile.h"

#include <chrono>
#include <cstdio>
#include <set>
#include <stdexcept>
#include <tuple>
#include <unistd.h>

using namespace datafilestest;
using namespace startharness;
namespace fs = std::filesystem;

namespace powercut {

namespace {

// The operations before a cut, the one it interrupted and the changes not yet synced, with what
// the choice made of each, for a failure's message.
std::string cutContext(const std::vector<RecordedOp>& ops, size_t k, const DiskModel& model,
                       const Choice& c) {
    // Operation k is the first the cut stops, so k operations were done: 0 is a cut before any,
    // and ops.size() is a cut after the last.
    std::string text = "power cut after operation " + std::to_string(k) + " of " +
                       std::to_string(ops.size()) + ":\n";
    // Only the eight operations before the cut are listed: for k = 12 that is operations 4 to 11,
    // and for k below 8 the list starts at 0.
    for (size_t j = k > 8 ? k - 8 : 0; j < k; ++j)
        text += "  done " + describeOp(ops[j]) + "\n";
    // With k equal to ops.size() no operation was interrupted, so there is no "not done" line.
    if (k < ops.size())
        text += "  not done " + describeOp(ops[k]) + "\n";
    text += "changes not yet synced:" + std::string(model.pendingCount() ? "\n" : " none\n");
    // Pending change i pairs with c.reached[i]. The torn one is labelled by its byte count instead
    // of reached or lost.
    for (size_t i = 0; i < model.pendingCount(); ++i) {
        std::string how = c.reached[i] ? "reached the disk: " : "lost: ";
        if (i == c.torn)
            how = "torn after " + std::to_string(c.tornBytes) + " bytes: ";
        text += "  " + how + model.describePending(i) + "\n";
    }
    return text;
}

} // namespace

// The scratch folder is made beside dir(), so it can only be placed once setUpIn has made the
// test's folder.
void PowerCutTest::SetUp() {
    // Hundreds of folders are written and started in: in memory, where there is room.
    InTempFolder::setUpIn(TempDir::inMemoryBase());
    scratch.emplace(dir());
}

// The scratch folder is dropped before the base class tears down the test's folder.
void PowerCutTest::TearDown() {
    scratch.reset();
    InTempFolder::TearDown();
}

// The loop empties the working directory while the files go to dir(). The two agree only while the
// test runs in its own folder.
void PowerCutTest::holdHere(const FolderFiles& files) {
    for (const auto& e : fs::directory_iterator("."))
        fs::remove_all(e.path());
    writeFolder(dir().string(), files);
}

// A scenario's calls and the expectation's floors must pair one to one. Any mismatch stops the
// scenario before any cut is checked.
CutCounts PowerCutTest::cutEverywhere(
    const std::string& scenario, const std::function<void(const std::function<void()>&)>& run,
    const Expectation& e, const std::function<std::string(const FolderFiles&)>& nextProblem) {
    CutCounts counts;
    const auto began = std::chrono::steady_clock::now();
    const std::string root = dir().string();
    std::optional<DiskModel> model;
    // A folder the model cannot take in stops the scenario with zero counts.
    try {
        model.emplace(root);
    } catch (const std::logic_error& x) {
        ADD_FAILURE() << scenario << ": " << x.what();
        return counts;
    }
    // returnedAt[i] is how many operations were recorded when call i returned, and seenAt[i] is
    // the folder as the program left it then.
    std::vector<size_t> returnedAt;
    std::vector<FolderFiles> seenAt;
    std::vector<RecordedOp> ops;
    {
        FileOpRecorder recorder;
        run([&] {
            returnedAt.push_back(recorder.ops().size());
            seenAt.push_back(readFolder(root));
        });
        recorder.stop();
        for (const std::string& problem : recorder.problems())
            ADD_FAILURE() << scenario << ": " << problem;
        ops = recorder.ops();
    }
    const FolderFiles finalFolder = readFolder(root);
    // Each floor belongs to one returned call, so a different count means the scenario and its
    // expectation disagree.
    if (returnedAt.size() != e.floors.size()) {
        ADD_FAILURE() << scenario << ": " << returnedAt.size() << " calls returned, "
                      << e.floors.size() << " expected";
        return counts;
    }
    counts.operations = ops.size();
    std::set<std::tuple<size_t, size_t, bool>> checked;
    std::set<size_t> started;
    // At the top of each pass the model has applied exactly k operations, so the choices drawn are
    // the cut between operation k-1 and operation k.
    for (size_t k = 0; k <= ops.size(); ++k) {
        // The calls whose effects must survive are those that returned within the first k
        // operations. With returnedAt {3, 7} and k = 5, that is 1.
        size_t returned = 0;
        for (size_t i = 0; i < returnedAt.size(); ++i) {
            if (returnedAt[i] > k)
                continue;
            ++returned;
            // The model must see what the program saw, or its cuts prove nothing.
            if (returnedAt[i] == k && model->current() != seenAt[i]) {
                ADD_FAILURE() << scenario << ": the model lost track of the folder by call "
                              << i + 1;
                return counts;
            }
        }
        for (const Choice& c : choicesAt(*model, random)) {
            const FolderFiles files = model->afterCut(c.reached, c.torn, c.tornBytes);
            const size_t h = hashOf(files);
            ++counts.states;
            std::string problem;
            // The same folder under the same number of returned calls and the same tornness gives
            // the same verdict, so it is judged once.
            if (checked.insert({h, returned, c.torn != DiskModel::kNone}).second)
                problem = cutProblem(e, files, returned, c.torn != DiskModel::kNone);
            // The next run depends only on the files, so each distinct folder that passes the cut
            // check is started in once, whatever the floor.
            if (problem.empty() && started.insert(h).second) {
                ++counts.distinct;
                // The next run works on a copy in the scratch folder, so the test's folder and the
                // model's root stay as the recording left them.
                scratch->hold(files);
                ScopedCwd inScratch(scratch->path());
                problem = nextProblem(files);
                if (!problem.empty())
                    problem = "after the cut, " + problem;
            }
            // The first fault ends the scenario. Its context names paths relative to the test's
            // folder.
            if (!problem.empty()) {
                ADD_FAILURE() << scenario << ": " << problem << "\n"
                              << relative(cutContext(ops, k, *model, c), root);
                return counts;
            }
        }
        // After the last cut point no operation is left to apply.
        if (k == ops.size())
            break;
        try {
            // An operation the model does not know throws rather than being skipped.
            model->apply(ops[k]);
        } catch (const std::logic_error& x) {
            ADD_FAILURE() << scenario << ": " << relative(x.what(), root);
            return counts;
        }
    }
    // With every operation applied, the model must agree with the folder the real run left.
    if (model->current() != finalFolder)
        ADD_FAILURE() << scenario << ": the model does not end where the folder did";
    std::printf("%s: %zu file operations, %zu cut points, %zu states after a cut (%zu "
                "distinct, each run again), %.1f s\n",
                scenario.c_str(), counts.operations, counts.cutPoints(), counts.states,
                counts.distinct,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
    return counts;
}

// The clean run is made in the scratch folder, so the test's folder is untouched. made holds the
// sources as well as the files the start wrote.
PowerCutTest::Reference PowerCutTest::cleanFirstStart(const std::string& phrases,
                                                      const std::string& dictionary) {
    scratch->hold({{"data.txt", phrases}, {"data2.txt", dictionary}});
    ScopedCwd inScratch(scratch->path());
    Reference r;
    r.loaded = runStart();
    r.made = readFolder(scratch->path());
    EXPECT_EQ(r.loaded.message, "");
    return r;
}

MoodSettings PowerCutTest::moodsFor(const Content& settings) {
    // Without a settings content the folder is left empty, so the start makes its own settings
    // file.
    scratch->hold(settings ? FolderFiles{{"settings.ini", *settings}} : FolderFiles{});
    ScopedCwd inScratch(scratch->path());
    MoodSettings moods;
    loadMoodSettings(moods);
    return moods;
}

// The lambda keeps ref by reference, so ref must outlive every call of it.
std::function<std::string(const FolderFiles&)> PowerCutTest::nextStartChecks(const Reference& ref) {
    return [this, &ref](const FolderFiles& cut) -> std::string {
        const Content settings = contentOf(cut, "settings.ini");
        // A settings content missing here means learnMoods was not given that version.
        auto expected = moods.find(settings);
        if (expected == moods.end())
            return "no mood values known for settings.ini of " + describe(settings);
        // The log is taken from the cut's files before the start appends its own record.
        const Content log = contentOf(cut, "log.txt");
        const Loaded next = runStart();
        if (!next.message.empty())
            return "the next start fails: " + next.message;
        if (next.phrases != ref.loaded.phrases)
            return "the next start loads another phrase table";
        if (next.dictionary != ref.loaded.dictionary)
            return "the next start loads another dictionary";
        if (!(next.moods == expected->second))
            return "the next start takes other mood values";
        // If the cut left "A\r\n" as the log, the next start must leave "A\r\n" followed by the
        // log a clean first start writes. With no log, only the latter.
        if (readBytes("log.txt") != log.value_or("") + ref.made.at("log.txt"))
            return "the next start's log is not the log the cut left and one run record";
        return "";
    };
}

// moodsFor rewrites the scratch folder, so this must run before cutEverywhere starts using it.
void PowerCutTest::learnMoods(const std::vector<Content>& settingsVersions) {
    for (const Content& v : settingsVersions)
        if (!moods.count(v))
            moods[v] = moodsFor(v);
}

} // namespace powercut
