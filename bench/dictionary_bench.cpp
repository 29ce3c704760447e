// Benchmarks of the dictionary at full size, on generated data shaped like a real English
// dictionary: 150,000 entries, about 1.5 million lines and 40 MB of text, a few lines too long
// for the memo. Reports load time, memory held per text byte, line search found and not found
// (with a plain scan beside it for scale) and the translation merge of the whole text.
#include "dictionary/dictionarylines.h"
#include "dictionary/translationmerge.h"
#include "platform/runtime.h"

#include <benchmark/benchmark.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kEntries = 150000;

struct Dictionary {
    std::string text;
    std::vector<std::string> headwords;
};

std::string randomWord(std::mt19937& rng, int minLen, int maxLen) {
    std::string w(std::uniform_int_distribution<int>(minLen, maxLen)(rng), 'a');
    for (char& c : w)
        c = static_cast<char>('a' + rng() % 26);
    return w;
}

// ~~~, a headword (unique: a number spelled in letters after a random stem), eight text lines
// of about 25 characters, one in twenty of them a gloss of 200 characters that wraps.
const Dictionary& generated() {
    static const Dictionary d = [] {
        Dictionary d;
        std::mt19937 rng(42);
        d.text.reserve(42u << 20);
        for (int e = 0; e < kEntries; ++e) {
            std::string head = randomWord(rng, 3, 8);
            for (int n = e; n > 0; n /= 26)
                head += static_cast<char>('a' + n % 26);
            if (e % 7 == 0)
                head[0] = static_cast<char>(head[0] - 32); // some capitals
            d.headwords.push_back(head);
            d.text += "~~~\r\n" + head + "\r\n";
            for (int l = 0; l < 8; ++l) {
                const int target = rng() % 20 == 0 ? 200 : (l == 3 ? 0 : 22);
                std::string line;
                while (static_cast<int>(line.size()) < target)
                    line += randomWord(rng, 2, 9) + " ";
                d.text += line + "\r\n";
            }
        }
        d.text += "~~~\r\n";
        return d;
    }();
    return d;
}

const DictionaryLines& loaded() {
    static const DictionaryLines lines = [] {
        DictionaryLines l;
        l.loadText(generated().text);
        return l;
    }();
    return lines;
}

void BM_LoadText(benchmark::State& state) {
    const std::string& text = generated().text;
    DictionaryLines lines;
    for (auto _ : state) {
        state.PauseTiming();
        std::string copy = text;
        state.ResumeTiming();
        lines.loadText(std::move(copy));
        benchmark::DoNotOptimize(lines.lineCount());
    }
    state.counters["lines"] = lines.lineCount();
    state.counters["text_MB"] = text.size() / 1e6;
    state.counters["held_per_text_byte"] = double(lines.bytesHeld()) / double(text.size());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_LoadText)->Unit(benchmark::kMillisecond);

// Headwords spread over the whole text, typed in lower case.
void BM_FindLine_Found(benchmark::State& state) {
    const DictionaryLines& lines = loaded();
    std::vector<std::string> probes;
    std::mt19937 rng(1);
    for (int i = 0; i < 1024; ++i) {
        std::string w = generated().headwords[rng() % kEntries];
        w[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(w[0])));
        probes.push_back(w);
    }
    size_t i = 0;
    int64_t found = 0;
    for (auto _ : state) {
        found += lines.findLine(probes[i++ & 1023]) >= 0;
    }
    if (found != state.iterations())
        state.SkipWithError("a headword was not found");
}
BENCHMARK(BM_FindLine_Found)->Unit(benchmark::kMicrosecond);

void BM_FindLine_NotFound(benchmark::State& state) {
    const DictionaryLines& lines = loaded();
    std::vector<std::string> probes;
    std::mt19937 rng(2);
    for (int i = 0; i < 1024; ++i)
        probes.push_back(randomWord(rng, 3, 8) + "-zz"); // never in the text
    size_t i = 0;
    int64_t found = 0;
    for (auto _ : state)
        found += lines.findLine(probes[i++ & 1023]) >= 0;
    if (found != 0)
        state.SkipWithError("an absent word was found");
}
BENCHMARK(BM_FindLine_NotFound)->Unit(benchmark::kMicrosecond);

// For scale: a scan of every line, as a memo's own search would do it, for a word not there.
void BM_FindLine_PlainScan(benchmark::State& state) {
    const DictionaryLines& lines = loaded();
    const std::string probe = "absent-word";
    for (auto _ : state) {
        int hit = -1;
        for (int i = 0; i < lines.lineCount() && hit < 0; ++i)
            if (lines.line(i).size() == probe.size() && lines.line(i) == probe)
                hit = i;
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_FindLine_PlainScan)->Unit(benchmark::kMicrosecond);

// The whole generated text against a list of 70,000 pairs: every third headword and 20,000
// words that are no headword.
void BM_MergeTranslations(benchmark::State& state) {
    const fs::path oldDir = fs::current_path();
    std::string tmpl = (fs::temp_directory_path() / "sovel-merge-bench-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const fs::path dir = tmpl;
    fs::current_path(dir);
    {
        std::ofstream(dir / "data2.txt", std::ios::binary) << generated().text;
        fs::create_directory(dir / "soveldata");
        std::ofstream list(dir / "soveldata" / "english-spanish.txt", std::ios::binary);
        std::mt19937 rng(3);
        for (int e = 0; e < kEntries; e += 3)
            list << generated().headwords[e] << "\t" << randomWord(rng, 4, 12) << "\r\n";
        for (int i = 0; i < 20000; ++i)
            list << randomWord(rng, 4, 10) << "\t" << randomWord(rng, 4, 10) << "\r\n";
    }
    SystemRuntime runtime;
    int64_t messageSteps = 0;
    runtime.setRunPendingEvents([&] { ++messageSteps; });
    for (auto _ : state) {
        std::string result;
        mergeTranslations(runtime, [&](const std::string& s) { result = s; });
        if (result != "completed")
            state.SkipWithError("merge did not complete");
    }
    state.counters["data4_MB"] = fs::file_size(dir / "data4.txt") / 1e6;
    state.counters["message_steps"] = double(messageSteps) / double(state.iterations());
    fs::current_path(oldDir);
    fs::remove_all(dir);
}
BENCHMARK(BM_MergeTranslations)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
