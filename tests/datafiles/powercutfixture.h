// The power-cut fixture: runs a scenario with every file operation recorded, then replays the
// record on the disk model and, after each operation, checks every folder a power cut could leave
// and the next run in it. The scenarios it runs (a first start, a later start, settings writes,
// the translation merge, a run of log lines) are in powercutscenarios.cpp.
#pragma once

#include "cutexpectation.h"
#include "datafiles/settings.h"
#include "datafilestest.h"
#include "startharness.h"
#include "tests/support/diskmodel.h"
#include "tests/support/tempdir.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace powercut {

// A folder next to the test's, where each folder a cut leaves is written out for the next run.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::filesystem::path& beside) : m_dir(beside.parent_path()) {}
    // Empties the folder and writes files into it.
    void hold(const FolderFiles& files) {
        for (const auto& e : std::filesystem::directory_iterator(m_dir.path()))
            std::filesystem::remove_all(e.path());
        writeFolder(m_dir.path(), files);
    }
    std::string path() const { return m_dir.path(); }

private:
    TempDir m_dir;
};

class PowerCutTest : public datafilestest::InTempFolder {
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes the test's folder hold exactly these files.
    void holdHere(const FolderFiles& files);

    // Runs a scenario in the test's folder with every file operation recorded; run calls
    // returned() after each call whose effect must then survive. Then cuts the power after every
    // operation in turn and checks each folder the cut can leave, and the next run there
    // (nextProblem, called in that folder, gives what is wrong or ""). Stops at the first fault.
    CutCounts cutEverywhere(const std::string& scenario,
                            const std::function<void(const std::function<void()>&)>& run,
                            const Expectation& e,
                            const std::function<std::string(const FolderFiles&)>& nextProblem);

    // ---- what clean runs give ------------------------------------------------------------------

    // A clean first start from these sources: the files it makes and what it loads.
    struct Reference {
        FolderFiles made;
        startharness::Loaded loaded;
    };
    Reference cleanFirstStart(const std::string& phrases, const std::string& dictionary);

    // The mood values a start takes from this settings file (nullopt: none, so it is made).
    MoodSettings moodsFor(const Content& settings);

    // The next start in the folder a cut left loads what a clean start loads, takes the mood
    // values its settings file holds, and adds one run record to the log.
    std::function<std::string(const FolderFiles&)> nextStartChecks(const Reference& ref);

    // Notes the mood values of each settings file a scenario may leave, for nextStartChecks.
    void learnMoods(const std::vector<Content>& settingsVersions);

    // ---- the scenarios -------------------------------------------------------------------------

    // The sizes of the sources and of the log a round uses.
    struct Sizes {
        size_t phrases = 2000;
        size_t dictionary = 20000;   // three pieces of the dictionary file's 8 KiB writes
        size_t mergeSource = 150000; // three pieces of the text files' 64 KiB buffer
        size_t logLines = 6;
        size_t longLine = 5000; // one log line longer than a page
    };

    // A first start from the sources alone.
    CutCounts firstStart(const Sizes& s);
    // A start after an earlier one, with the phrase source edited since: the phrase file is
    // written anew over the old one and the log grows.
    CutCounts laterStart(const Sizes& s);
    // The settings file made with its six keys, then two keys changed in the existing file.
    CutCounts settingsWrites(const Sizes& s);
    // The translation merge over an older output.
    CutCounts merge(const Sizes& s);
    // A run's log, new since the user removed the old one (a later start keeps an old log): the
    // log made, lines of input turns (one a pasted text with line breaks, one longer than a
    // page), and File > Exit.
    CutCounts logLines(const Sizes& s);

    std::optional<ScratchFolder> scratch;
    std::mt19937_64 random; // seeded by the test that draws from it
    std::map<Content, MoodSettings> moods;
};

} // namespace powercut
