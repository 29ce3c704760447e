// The start-up sequence over a full-size data folder (a dictionary of at least 30 MB, a phrase
// file of 5,000 groups), from the first existence test to the settings, side by side with
// OpenSSL's Blowfish CBC deciphering the same dictionary bytes read from the same file.
//
//   sovel_bench_startup --make-folder DIR [MB]   writes the plain data.txt and data2.txt only
//   sovel_bench_startup [benchmark options]      makes its own folder in /tmp and measures
//   sovel_bench_startup --folder DIR [options]   measures a copy of the data folder DIR (its
//                                                data files and settings; the log is left out)
#include "conversation/phrasetable.h"
#include "datafiles/conversationlog.h"
#include "datafiles/dictionaryfile.h"
#include "datafiles/phrasefile.h"
#include "datafiles/settings.h"
#include "datafiles/startup.h"
#include "dictionary/dictionarylines.h"
#include "platform/runtime.h"

#include <benchmark/benchmark.h>
#include <openssl/blowfish.h>
#include <openssl/sha.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kPhraseGroups = 5000;

// Words of dictionary-like text; lines run from a few words to well past the memo's width, so
// the load wraps some of them.
std::string makeDictionary(size_t minBytes) {
    static const char* const words[] = {
        "the",   "of",        "a",     "to",       "or",     "in",         "that",
        "which", "something", "used",  "person",   "act",    "state",      "quality",
        "being", "having",    "small", "large",    "made",   "especially", "form",
        "water", "animal",    "plant", "relating", "common", "process",    "without"};
    std::mt19937 random(1);
    std::string text;
    text.reserve(minBytes + 4096);
    text += "~~~\r\n";
    for (int entry = 0; text.size() < minBytes; ++entry) {
        text += "word" + std::to_string(entry) + "\r\n";
        int lines = 1 + static_cast<int>(random() % 5);
        for (int l = 0; l < lines; ++l) {
            int count = 3 + static_cast<int>(random() % 40);
            for (int w = 0; w < count; ++w) {
                if (w)
                    text += ' ';
                text += words[random() % std::size(words)];
            }
            text += ".\r\n";
        }
        text += "~~~\r\n";
    }
    // A length that is a multiple of 8: the OpenSSL yardstick has no tail rule. The padding
    // goes into the last definition, so the text still ends with its separator line.
    while (text.size() % 8)
        text.insert(text.size() - 7, 1, '.');
    return text;
}

std::string makePhrases() {
    std::string text;
    for (int g = 0; g < kPhraseGroups; ++g) {
        text += "trigger words number " + std::to_string(g) + "\r\n";
        for (int r = 0; r < 1 + g % 6; ++r)
            text += "A canned response of some length, number " + std::to_string(r) + ".\r\n";
        text += "\r\n";
    }
    return text;
}

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

void makeSources(const fs::path& dir, size_t megabytes) {
    fs::create_directories(dir);
    writeFile(dir / "data.txt", makePhrases());
    writeFile(dir / "data2.txt", makeDictionary(megabytes << 20));
}

fs::path madeFolder;   // removed at the end of the run
fs::path sourceFolder; // --folder: the data folder to copy instead of a generated one

// A shipped folder: data.dat and data2.dat only, made once per run; or a copy of the given one.
const fs::path& benchFolder() {
    static const fs::path dir = [] {
        fs::path d =
            fs::temp_directory_path() / ("sovel-bench-startup-" + std::to_string(getpid()));
        madeFolder = d;
        if (!sourceFolder.empty()) {
            fs::create_directories(d);
            for (const char* name :
                 {"data.txt", "data.dat", "data2.txt", "data2.dat", "settings.ini"})
                if (fs::is_regular_file(sourceFolder / name))
                    fs::copy_file(sourceFolder / name, d / name);
            return d;
        }
        makeSources(d, 30);
        fs::path old = fs::current_path();
        fs::current_path(d);
        convertPhraseSource("");
        convertDictionarySource("");
        fs::remove("data.txt");
        fs::remove("data2.txt");
        fs::current_path(old);
        return d;
    }();
    return dir;
}

void BM_StartupSequence(benchmark::State& state) {
    fs::current_path(benchFolder());
    SystemRuntime runtime;
    PhraseTable phrases;
    for (auto _ : state) {
        DictionaryLines lines;
        ConversationLog log(runtime, [] {});
        MoodSettings moods;
        runStartupSequence(runtime, phrases, lines, log, moods);
        benchmark::DoNotOptimize(lines.lineCount());
        state.PauseTiming();
        phrases.clear(); // the destructors of lines and log run here too, untimed
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * fs::file_size("data2.dat"));
}

// Only the dictionary step's deciphering, into memory.
void BM_DictionaryDecipher(benchmark::State& state) {
    fs::current_path(benchFolder());
    for (auto _ : state)
        benchmark::DoNotOptimize(decipherDictionaryText("data2.dat", "").size());
    state.SetBytesProcessed(state.iterations() * fs::file_size("data2.dat"));
}

// The yardstick: read the file and decipher it with OpenSSL's Blowfish CBC, same key and IV.
void BM_OpenSslBlowfishCbcDecipher(benchmark::State& state) {
    fs::current_path(benchFolder());
    unsigned char digest[20];
    SHA1(nullptr, 0, digest);
    BF_KEY key;
    BF_set_key(&key, 20, digest);
    unsigned char iv0[8] = {};
    BF_ecb_encrypt(iv0, iv0, &key, BF_ENCRYPT);
    const size_t size = fs::file_size("data2.dat");
    for (auto _ : state) {
        std::string in(size, '\0'), out(size, '\0');
        std::ifstream("data2.dat", std::ios::binary).read(in.data(), static_cast<long>(size));
        unsigned char iv[8];
        std::memcpy(iv, iv0, 8);
        BF_cbc_encrypt(reinterpret_cast<const unsigned char*>(in.data()),
                       reinterpret_cast<unsigned char*>(out.data()), static_cast<long>(size), &key,
                       iv, BF_DECRYPT);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * size);
}

BENCHMARK(BM_StartupSequence)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DictionaryDecipher)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_OpenSslBlowfishCbcDecipher)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--make-folder") == 0) {
        makeSources(argv[2], argc >= 4 ? std::stoul(argv[3]) : 30);
        return 0;
    }
    if (argc >= 3 && std::strcmp(argv[1], "--folder") == 0) {
        sourceFolder = fs::absolute(argv[2]);
        argv[2] = argv[0];
        argc -= 2;
        argv += 2;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!madeFolder.empty())
        fs::remove_all(madeFolder);
    return 0;
}
