// "Did you mean" on the bundled dictionary (the plain text the content build makes) and its
// frequency list:
//   BM_BuildIndex   building the index, as the window's background thread does once; the
//                   counters give the bytes it holds and their share of the loaded dictionary's
//   BM_Miss/cold    one miss on an index just built, with the processor's caches flushed first
//                   (a 64 MB buffer read through), as the first miss of a session meets it
//   BM_Miss/warm    misses one after another over a list of misspellings
//   BM_FirstMissUnbuilt  a miss that has to build the index itself (none was started)
#include "dictionary/dictionarylines.h"
#include "dictionary/spellingsuggester.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::vector<std::string> kMisses = {
    "recieve", "seperate",     "definately",     "accomodate", "rythm",  "occured",  "embarass",
    "wierd",   "goverment",    "tommorow",       "existance",  "untill", "begining", "thier",
    "fone",    "nite",         "enuf",           "greatful",   "libary", "neice",    "xqzvwk",
    "truely",  "maintainance", "pronounciation", "wich",       "yatch"};

const DictionaryLines* dictionary() {
    static const std::unique_ptr<DictionaryLines> lines = [] {
        std::ifstream in(SOVEL_BUILT_DICTIONARY, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        if (text.str().empty())
            return std::unique_ptr<DictionaryLines>();
        auto l = std::make_unique<DictionaryLines>();
        l->loadText(text.str());
        return l;
    }();
    return lines.get();
}

bool ready(benchmark::State& state) {
    if (dictionary())
        return true;
    state.SkipWithError("no bundled dictionary: build with SOVEL_CONTENT=ON");
    return false;
}

void flushCaches() {
    static std::vector<char> buffer(64u << 20, 1);
    long sum = 0;
    for (size_t i = 0; i < buffer.size(); i += 64)
        sum += buffer[i]++;
    benchmark::DoNotOptimize(sum);
}

void BM_BuildIndex(benchmark::State& state) {
    if (!ready(state))
        return;
    size_t held = 0;
    for (auto _ : state) {
        SpellingSuggester s;
        s.setSource(*dictionary(), SOVEL_BUILT_FREQUENCY);
        s.buildInBackground();
        s.suggest("cat"); // waits for the build; a headword is answered at once
        held = s.bytesHeld();
    }
    state.counters["index_MB"] = held / 1e6;
    state.counters["share_of_dictionary"] =
        static_cast<double>(held) / static_cast<double>(dictionary()->bytesHeld());
}
BENCHMARK(BM_BuildIndex)->Unit(benchmark::kMillisecond)->Iterations(5);

// Misses over the list of misspellings on a built index; cold flushes the caches before each.
void BM_Miss(benchmark::State& state, bool cold) {
    if (!ready(state))
        return;
    SpellingSuggester s;
    s.setSource(*dictionary(), SOVEL_BUILT_FREQUENCY);
    s.suggest("cat");
    size_t i = 0;
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            flushCaches();
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(s.suggest(kMisses[i++ % kMisses.size()]));
    }
}
BENCHMARK_CAPTURE(BM_Miss, cold, true)->Unit(benchmark::kMillisecond)->Iterations(52);
BENCHMARK_CAPTURE(BM_Miss, warm, false)->Unit(benchmark::kMillisecond);

void BM_FirstMissUnbuilt(benchmark::State& state) {
    if (!ready(state))
        return;
    for (auto _ : state) {
        SpellingSuggester s;
        s.setSource(*dictionary(), SOVEL_BUILT_FREQUENCY);
        benchmark::DoNotOptimize(s.suggest("recieve"));
    }
}
BENCHMARK(BM_FirstMissUnbuilt)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
