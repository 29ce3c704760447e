// The fault-injection fixture: a plan that fails the N-th file operation of a step (or only
// records them), and the checks that follow a failed or killed first start: the files under
// their final names old or complete, the log holding the lines written, and a next start that
// loads what a clean one loads.
#pragma once

#include "datafilestest.h"
#include "platform/fileio.h"
#include "startharness.h"

#include <cstddef>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace faultinjection {

// Records every operation and fails the failAt-th (counted from 1) with err.
class FaultPlan : public FileOpObserver {
public:
    struct Op {
        FileOp op;
        std::string path;
        int injected;
    };
    FaultPlan(size_t failAt, int err) : m_failAt(failAt), m_err(err) {}
    int beforeFileOp(FileOp op, const std::string& path) override {
        const int err = trace.size() + 1 == m_failAt ? m_err : 0;
        trace.push_back({op, path, err});
        return err;
    }
    std::vector<Op> trace;

private:
    size_t m_failAt;
    int m_err;
};

// Installs a plan for the scope, or until stop().
class Observing {
public:
    explicit Observing(FaultPlan& plan) { setFileOpObserver(&plan); }
    ~Observing() { stop(); }
    void stop() { setFileOpObserver(nullptr); }
};

// The final name a path stands for: ".data2.dat.<pid>.tmp" is written for "data2.dat".
std::string finalName(const std::string& path);
// The message an input/output error gives.
std::string ioMessage(int err);
// How many successful operations of a kind the trace holds for a final name.
size_t countOps(const std::vector<FaultPlan::Op>& trace, FileOp op, const std::string& name);
// "ENOSPC", "EIO" or "EACCES".
const char* errName(int err);
// The names in the working directory.
std::set<std::string> folderNames();
// How many file operations run makes with no fault.
size_t cleanOperationCount(const std::function<void()>& run);

class FaultInjectionTest : public datafilestest::InTempFolder {
protected:
    void SetUp() override;
    // The folder as installed: the phrase and dictionary sources alone.
    void freshInstall();
    // A clean first start: what every start after a fault must load, and the files it makes.
    void cleanReference();
    // The message the step must end with when the operation o fails with err.
    std::string expectedMessage(const std::vector<FaultPlan::Op>& trace, size_t index, int err);
    // Everything under its final name is old or complete, the log holds the lines written.
    void checkFiles(const std::vector<FaultPlan::Op>& trace, bool afterKill);
    // A start with no faults after a failed one loads what a clean start loads, and keeps the
    // log's earlier lines.
    void checkNextStart();

    std::string phrases, dictionary;
    startharness::Loaded reference;
    std::map<std::string, std::string> made;
};

} // namespace faultinjection
