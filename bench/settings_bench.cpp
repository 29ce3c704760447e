// Loading "settings.ini" as start-up does (dataPassphrase, then loadMoodSettings) from files of
// growing size in three shapes, to show the time per MB stays flat: many short lines, one huge
// line, many sections. The six mood keys and the passphrase stand at the end of the file, so
// every pass reads all of it, and their values are checked after each load.
//
//   sovel_bench_settings [MB...]   sizes to measure (default 1 8 80)
//
// Each case runs in a child process of its own, so the peak memory printed is that case's alone
// (the child's peak resident size less that of a child that loads nothing).
#include "datafiles/settings.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const kTailSections = "[desires]\r\nmoney=1\r\nruntime=2\r\nvolume=3\r\n"
                                  "[emotions]\r\ninterest=4\r\nanger=5\r\nsex=6\r\n"
                                  "[data]\r\npassphrase=pw\r\n";

// About mb MB of filler in the given shape, then the sections the load looks for.
void writeSettings(const fs::path& path, const std::string& shape, size_t mb) {
    std::ofstream out(path, std::ios::binary);
    const size_t target = mb << 20;
    std::string chunk;
    if (shape == "lines") {
        // Short key lines in a section of its own: every line is looked at as a key line.
        out << "[filler]\r\n";
        for (int i = 0; chunk.size() < (1 << 20); ++i)
            chunk.append("k").append(std::to_string(i % 1000)).append("=v\r\n");
    } else if (shape == "oneline") {
        // One comment line as long as the file.
        out << ";";
        chunk.assign(1 << 20, 'x');
    } else {
        // A section header and one key per section.
        for (int i = 0; chunk.size() < (1 << 20); ++i)
            chunk.append("[s").append(std::to_string(i)).append("]\r\nk=v\r\n");
    }
    for (size_t written = 0; written < target; written += chunk.size())
        out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    out << "\r\n" << kTailSections;
}

struct Result {
    double passphraseSeconds = 0, loadSeconds = 0;
    bool ok = false;
};

// Runs work in a child process; returns its result and the child's peak resident size in KB.
template <class Work> Result inChild(Work work, long& peakKb) {
    int fds[2];
    if (pipe(fds) != 0)
        std::exit(1);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const Result r = work();
        if (write(fds[1], &r, sizeof r) != sizeof r)
            _exit(1);
        _exit(0);
    }
    close(fds[1]);
    Result r;
    if (read(fds[0], &r, sizeof r) != sizeof r)
        r.ok = false;
    close(fds[0]);
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    peakKb = usage.ru_maxrss;
    return r;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    std::vector<size_t> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::strtoul(argv[i], nullptr, 10));
    if (sizes.empty())
        sizes = {1, 8, 80};

    fs::path dir = fs::temp_directory_path();
    dir /= "sovel-settings-bench-" + std::to_string(getpid());
    fs::create_directories(dir);
    if (chdir(dir.c_str()) != 0)
        return 1;

    long baseKb = 0;
    inChild([] { return Result{0, 0, true}; }, baseKb);

    std::printf("%-9s %8s %12s %12s %10s %12s\n", "shape", "MB", "passphrase s", "load s",
                "load s/MB", "peak mem MB");
    bool allOk = true;
    for (const char* shape : {"lines", "oneline", "sections"}) {
        for (size_t mb : sizes) {
            writeSettings(dir / "settings.ini", shape, mb);
            const double exactMb =
                static_cast<double>(fs::file_size(dir / "settings.ini")) / (1 << 20);
            long peakKb = 0;
            const Result r = inChild(
                [] {
                    Result r;
                    auto start = std::chrono::steady_clock::now();
                    const std::string passphrase = dataPassphrase();
                    r.passphraseSeconds = secondsSince(start);
                    start = std::chrono::steady_clock::now();
                    MoodSettings moods;
                    loadMoodSettings(moods);
                    r.loadSeconds = secondsSince(start);
                    r.ok = passphrase == "pw" && moods == MoodSettings{1, 2, 3, 4, 5, 6};
                    return r;
                },
                peakKb);
            allOk = allOk && r.ok;
            std::printf("%-9s %8.1f %12.3f %12.3f %10.4f %12.1f%s\n", shape, exactMb,
                        r.passphraseSeconds, r.loadSeconds, r.loadSeconds / exactMb,
                        static_cast<double>(peakKb - baseKb) / 1024, r.ok ? "" : "  WRONG VALUES");
            std::fflush(stdout);
        }
    }
    fs::remove_all(dir);
    return allOk ? 0 : 1;
}
