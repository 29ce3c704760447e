// A log line flushed to disk (fdatasync) against one only handed to the operating system, side
// by side in one run, and both against the typing time of a typical reply: a turn writes two log
// lines ("U: " and "C: ") and types its reply one character at a time with pauses of 0 to 399 ms
// (199.5 ms on average). The share of a turn's typing time that the flushes take is printed as
// the counter sync_share_pct (goal: below 5).
//
//   log_bench [--dir DIR] [benchmark options]   measures in DIR (default: the working folder;
//                                               use a folder on the disk the user's data is on)
#include "datafiles/conversationlog.h"
#include "platform/runtime.h"
#include "platform/textfile.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

fs::path g_dir = ".";
double g_replyChars = 0; // mean length of a response in the bundled phrase source

constexpr double kMeanPauseSeconds = 0.1995; // a draw of 0 to 399 ms

// The mean length of the responses (the lines after each group's trigger) of the phrase source.
double meanResponseLength(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    bool inGroup = false;
    double chars = 0, count = 0;
    while (std::getline(in, line)) {
        while (!line.empty() && static_cast<unsigned char>(line.back()) <= 32)
            line.pop_back();
        if (line.empty()) {
            inGroup = false;
            continue;
        }
        if (inGroup) {
            chars += static_cast<double>(line.size());
            ++count;
        }
        inGroup = true;
    }
    return count > 0 ? chars / count : 0;
}

// One log line of a typical turn's length.
const std::string& turnLine() {
    static const std::string line = "C: " + std::string(static_cast<size_t>(g_replyChars), 'x');
    return line;
}

void reportShare(benchmark::State& state, double secondsPerLine) {
    const double typing = g_replyChars * kMeanPauseSeconds;
    state.counters["reply_chars"] = g_replyChars;
    state.counters["turn_typing_ms"] = typing * 1e3;
    state.counters["sync_share_pct"] = typing > 0 ? 100.0 * 2 * secondsPerLine / typing : 0;
}

// The log as the program writes it: every line flushed to disk.
void BM_LogLineSynced(benchmark::State& state) {
    const fs::path folder = g_dir / "log-bench-synced";
    fs::create_directories(folder);
    const fs::path old = fs::current_path();
    fs::current_path(folder);
    SystemRuntime runtime;
    double seconds = 0;
    {
        ConversationLog log(runtime, [] {});
        log.open();
        for (auto _ : state) {
            const auto t0 = std::chrono::steady_clock::now();
            log.appendLogLine(turnLine());
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        }
    }
    fs::current_path(old);
    fs::remove_all(folder);
    reportShare(state, seconds / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_LogLineSynced)->Unit(benchmark::kMicrosecond);

// The same lines only handed to the operating system, as the log did before.
void BM_LogLineUnsynced(benchmark::State& state) {
    const fs::path folder = g_dir / "log-bench-unsynced";
    fs::create_directories(folder);
    double seconds = 0;
    {
        TextFile file;
        file.create((folder / "log.txt").string());
        for (auto _ : state) {
            const auto t0 = std::chrono::steady_clock::now();
            file.writeLine(turnLine());
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        }
        file.close();
    }
    fs::remove_all(folder);
    reportShare(state, seconds / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_LogLineUnsynced)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--dir") == 0) {
            g_dir = argv[i + 1];
            for (int j = i; j + 2 <= argc; ++j)
                argv[j] = argv[j + 2];
            argc -= 2;
            break;
        }
    g_replyChars = meanResponseLength(SOVEL_PHRASE_SOURCE);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
