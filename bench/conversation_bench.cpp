// One input turn's scoring over a full visited table (groups 0 to 1000) and 51 input words, on
// generated triggers of two to eight words drawn from a 2,000-word vocabulary. Goal: within 1 ms.
#include "conversation/phrasetable.h"
#include "conversation/scoring.h"
#include "platform/charcase.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

std::vector<std::string> makeVocabulary() {
    std::mt19937 gen(1);
    std::vector<std::string> words;
    for (int i = 0; i < 2000; ++i) {
        std::string w;
        const int len = 2 + static_cast<int>(gen() % 8);
        for (int j = 0; j < len; ++j)
            w += static_cast<char>('a' + gen() % 26);
        words.push_back(w);
    }
    return words;
}

PhraseTable makeTable(const std::vector<std::string>& vocab) {
    std::mt19937 gen(2);
    PhraseTable table;
    for (int g = 0; g < 1200; ++g) { // past 1000, so the visit limit is what stops the walk
        std::string t;
        const int n = 2 + static_cast<int>(gen() % 7);
        for (int i = 0; i < n; ++i) {
            std::string w = vocab[gen() % vocab.size()];
            if (gen() % 4 == 0)
                w[0] = static_cast<char>(w[0] - 32); // capitals to lower while matching
            if (i)
                t += ' ';
            t += w;
        }
        table[g][0] = t;
    }
    return table;
}

std::string makeInput(const std::vector<std::string>& vocab) {
    std::mt19937 gen(3);
    std::string s;
    for (int i = 0; i < 51; ++i) {
        if (i)
            s += ' ';
        s += vocab[gen() % 200]; // common words: many groups match
    }
    return s;
}

std::string probe(const std::string& word) {
    std::string p = " ";
    p += word;
    p += ' ';
    return p;
}

void BM_ScoreTurn(benchmark::State& state) {
    const auto vocab = makeVocabulary();
    const PhraseTable table = makeTable(vocab);
    const std::string input = makeInput(vocab);
    for (auto _ : state)
        benchmark::DoNotOptimize(scoreReply(table, normaliseInput(input)));
}
BENCHMARK(BM_ScoreTurn)->Unit(benchmark::kMicrosecond);

// The literal rule (search " word " in " trigger ") for comparison in the same run.
void BM_ScoreTurnLiteralSearch(benchmark::State& state) {
    const auto vocab = makeVocabulary();
    const PhraseTable table = makeTable(vocab);
    const std::string input = makeInput(vocab);
    for (auto _ : state) {
        const InputWords words = splitWords(normaliseInput(input));
        MatchScores scores{};
        for (int g = 0; g <= 1000; ++g) {
            std::string target = " ";
            target += lowerAz(table[g][0]);
            target += ' ';
            for (int i = 0; i < words.count && i < kInputWordCount; ++i)
                if (target.find(probe(words.words[i])) != std::string::npos)
                    scores[g] += 1;
        }
        benchmark::DoNotOptimize(scores.data());
    }
}
BENCHMARK(BM_ScoreTurnLiteralSearch)->Unit(benchmark::kMicrosecond);

} // namespace
