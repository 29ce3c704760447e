// Speed of the data-file loops over 1 MiB: CBC both ways (the dictionary file) and CFB 8-bit
// deciphering (the phrase file), ours against OpenSSL's Blowfish, plus one sequential block
// encipherment per byte as the yardstick for CFB 8-bit. Compare the rates within one run.
#include "crypto/blowfish.h"
#include "crypto/sha1.h"

#include <benchmark/benchmark.h>
#include <openssl/blowfish.h>

#include <cstring>
#include <vector>

namespace {

constexpr std::size_t dataSize = 1 << 20;
const uint8_t kEy[20] = {0xDA, 0x39, 0xA3, 0xEE, 0x5E, 0x6B, 0x4B, 0x0D, 0x32, 0x55,
                         0xBF, 0xEF, 0x95, 0x60, 0x18, 0x90, 0xAF, 0xD8, 0x07, 0x09};

std::vector<uint8_t> testData() {
    std::vector<uint8_t> d(dataSize);
    for (std::size_t i = 0; i < d.size(); ++i)
        d[i] = static_cast<uint8_t>(i * 131 + 7);
    return d;
}

void finish(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * dataSize);
}

void ours(benchmark::State& state, CipherMode mode, Direction direction) {
    Blowfish c;
    c.setupKey(kEy, 160);
    auto data = testData();
    for (auto _ : state) {
        c.runMode(mode, direction, {data.data(), dataSize}, {data.data(), dataSize});
        benchmark::ClobberMemory();
    }
    finish(state);
}

void BM_Ours_CBC_Encipher(benchmark::State& s) {
    ours(s, CipherMode::Cbc, Direction::Encipher);
}
void BM_Ours_CBC_Decipher(benchmark::State& s) {
    ours(s, CipherMode::Cbc, Direction::Decipher);
}
void BM_Ours_CFB8_Decipher(benchmark::State& s) {
    ours(s, CipherMode::Cfb8Bit, Direction::Decipher);
}
void BM_Ours_CFB8_Encipher(benchmark::State& s) {
    ours(s, CipherMode::Cfb8Bit, Direction::Encipher);
}

// The yardstick for CFB 8-bit: one block encipherment per byte, each waiting on the previous.
void BM_Ours_SequentialBlockPerByte(benchmark::State& state) {
    Blowfish c;
    c.setupKey(kEy, 160);
    auto data = testData();
    for (auto _ : state) {
        uint8_t reg[8] = {};
        for (std::size_t i = 0; i < dataSize; ++i) {
            c.encipherBlock(reg, reg);
            data[i] ^= reg[0];
        }
        benchmark::ClobberMemory();
    }
    finish(state);
}

void openssl(benchmark::State& state, int direction) {
    BF_KEY k;
    BF_set_key(&k, sizeof kEy, kEy);
    auto data = testData();
    for (auto _ : state) {
        uint8_t iv[8] = {};
        BF_cbc_encrypt(data.data(), data.data(), dataSize, &k, iv, direction);
        benchmark::ClobberMemory();
    }
    finish(state);
}

void BM_OpenSsl_CBC_Encipher(benchmark::State& s) {
    openssl(s, BF_ENCRYPT);
}
void BM_OpenSsl_CBC_Decipher(benchmark::State& s) {
    openssl(s, BF_DECRYPT);
}

// Keying: 521 block encipherments plus SHA-1 of the passphrase, once per file pass.
void BM_Ours_SetupFromPassphrase(benchmark::State& state) {
    Blowfish c;
    for (auto _ : state) {
        c.setupFromPassphrase<Sha1>("");
        benchmark::DoNotOptimize(c.initVector()[0]);
    }
}

} // namespace

BENCHMARK(BM_Ours_CBC_Encipher);
BENCHMARK(BM_OpenSsl_CBC_Encipher);
BENCHMARK(BM_Ours_CBC_Decipher);
BENCHMARK(BM_OpenSsl_CBC_Decipher);
BENCHMARK(BM_Ours_CFB8_Decipher);
BENCHMARK(BM_Ours_CFB8_Encipher);
BENCHMARK(BM_Ours_SequentialBlockPerByte);
BENCHMARK(BM_Ours_SetupFromPassphrase);

BENCHMARK_MAIN();
