// What a power cut may leave in a folder, and the check of a folder a cut left: each data file
// absent, its old content or a complete new one (once the call that wrote it returned, the
// newest); the log its old content and then whole lines; the sources unchanged; nothing else but
// temporary files. Also the combinations of not-yet-synced changes a cut is tried with.
#pragma once

#include "tests/support/diskmodel.h"

#include <cstddef>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace powercut {

using Content = std::optional<std::string>; // nullopt: no such file

// A file's content in a folder, or nullopt when it has none.
Content contentOf(const FolderFiles& files, const std::string& name);
// "12 bytes" or "absent", for messages.
std::string describe(const Content& c);
// Paths in a message as names in the folder.
std::string relative(const std::string& text, const std::string& root);
// The settings file after its first `keys` key lines were written, one key per write.
std::string settingsAfter(const std::string& complete, size_t keys);
// The lines of a text of CR LF lines, each with its CR LF.
std::vector<std::string> linesOf(const std::string& text);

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

// What is wrong with the folder a cut left, or "". returned: how many calls had returned; torn:
// the last write reached the disk only in part, which may leave part of a log line that was
// still being written.
std::string cutProblem(const Expectation& e, const FolderFiles& files, size_t returned, bool torn);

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
std::vector<Choice> choicesAt(const DiskModel& model, std::mt19937_64& random);

// A hash of a folder's names and contents, to try each different folder once.
size_t hashOf(const FolderFiles& files);

// What cutting the power everywhere in one scenario came to.
struct CutCounts {
    size_t operations = 0;
    size_t states = 0;   // folders a cut was worked out to leave, over all cut points
    size_t distinct = 0; // different ones among them, each checked by a next run
    size_t cutPoints() const { return operations + 1; }
};

} // namespace powercut
