// Fault injection over every file operation. For a complete first start and for a translation
// merge, the N-th file operation fails with ENOSPC, EIO and EACCES in turn, for every N up to
// the last operation of a clean run. After each run:
//  - the step ended with its message (the one its failure gives), and nothing crashed;
//  - every file under its final name holds its old content or its complete new one, the new one
//    only once its replacement went through, and no temporary file is left;
//  - a following start with no faults loads the same phrase table and dictionary as a clean
//    start, and the log holds every line written before the fault.
// killedstart_test.cpp kills a first start at each of its file operations instead.
#include "faultinjectionfixture.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>

using namespace datafilestest;
using namespace startharness;
namespace fs = std::filesystem;

namespace faultinjection {

TEST_F(FaultInjectionTest, EveryFailingOperationOfAFirstStartIsReportedAndLosesNothing) {
    ASSERT_NO_FATAL_FAILURE(cleanReference());
    const size_t operations =
        cleanOperationCount([] { runStart([] { setFileOpObserver(nullptr); }); });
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
                faulted = runStart([&] { observe.stop(); });
            }
            ASSERT_GE(plan.trace.size(), n);
            const FaultPlan::Op& o = plan.trace[n - 1];
            SCOPED_TRACE(std::string(errName(err)) + " at operation " + std::to_string(n) + ": " +
                         fileOpName(o.op) + " " + o.path);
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
    setUpMerge();
    ASSERT_EQ(runMerge(), "completed");
    const std::string merged = readBytes("data4.txt");
    ASSERT_NE(merged.find("SPANISH: diez"), std::string::npos);
    setUpMerge();
    const size_t operations = cleanOperationCount(runMerge);

    size_t runs = 0;
    for (int err : {ENOSPC, EIO, EACCES}) {
        for (size_t n = 1; n <= operations; ++n) {
            setUpMerge();
            FaultPlan plan(n, err);
            std::string result;
            {
                Observing observe(plan);
                result = runMerge();
            }
            const FaultPlan::Op& o = plan.trace[n - 1];
            SCOPED_TRACE(std::string(errName(err)) + " at operation " + std::to_string(n) + ": " +
                         fileOpName(o.op) + " " + o.path);
            EXPECT_EQ(result, ioMessage(err));
            const bool replaced = countOps(plan.trace, FileOp::Rename, "data4.txt") > 0;
            EXPECT_EQ(readBytes("data4.txt"), replaced ? merged : oldOutput);
            EXPECT_EQ(readBytes("data2.txt"), mergeSource);
            EXPECT_EQ(readBytes("soveldata/english-spanish.txt"), list);
            EXPECT_EQ(folderNames(),
                      (std::set<std::string>{"data2.txt", "data4.txt", "soveldata"}));
            EXPECT_EQ(runMerge(), "completed");
            EXPECT_EQ(readBytes("data4.txt"), merged);
            ++runs;
            if (HasFailure())
                return;
        }
    }
    std::printf("translation merge: %zu file operations, %zu injected faults\n", operations, runs);
}

} // namespace faultinjection
