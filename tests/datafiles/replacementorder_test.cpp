// The order of every whole-file replacement the program makes: the temporary file written,
// flushed to disk and closed, renamed over the old name, then the folder synced.
#include "powercutfixture.h"

#include "dictionary/translationmerge.h"
#include "platform/fileio.h"
#include "platform/files.h"
#include "platform/replacementfile.h"
#include "tests/support/fakeruntime.h"

#include <fcntl.h>
#include <regex>

using namespace datafilestest;
using namespace startharness;
namespace fs = std::filesystem;

namespace powercut {
namespace {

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
                steps += std::string(" ") + fileOpName(ops[j].op);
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
            steps += i + 1 < ops.size() ? ", then " + describeOp(ops[i + 1]) : ", then nothing";
        found.emplace_back(fs::path(ops[i].path).filename().string(), steps);
    }
    return found;
}

} // namespace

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
        mergeTranslations(runtime, [](const std::string&) {});
        ASSERT_EQ(writeWholeFile(full("note.txt"), "a whole file\n"), 0);
        recorder.stop();
        ops = recorder.ops();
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
                                                {"settings.ini", 1},
                                                {"data4.txt", 1},
                                                {"note.txt", 1}}));
}

} // namespace powercut
