// A first start killed at each of its file operations: after a kill, every file under its final
// name holds its old content or its complete new one (a temporary file may stay; the next write
// of that file replaces it), the log and the settings file hold whole lines, and a following
// start with no faults loads what a clean start loads.
#include "faultinjectionfixture.h"
#include "tests/support/seededrandom.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <random>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

using namespace startharness;

namespace faultinjection {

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
    std::mt19937_64 random = seededRandom();
    const uint64_t seed = testSeed();
    std::printf("kill driver: %d kills\n", moments);

    FaultPlan clean(0, 0);
    {
        Observing observe(clean);
        runStart([&] { observe.stop(); });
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
        int beforeFileOp(FileOp, const std::string&) override {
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
                     std::to_string(operations) + " (" + fileOpName(o.op) + " " + o.path +
                     "), seed " + std::to_string(seed));
        const pid_t pid = ::fork();
        if (pid == 0) {
            KillAt killer(k);
            setFileOpObserver(&killer);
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

} // namespace faultinjection
