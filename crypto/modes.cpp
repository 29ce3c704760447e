// The chaining modes. Where the direction allows it (CBC and CFB block deciphering, CFB 8-bit
// deciphering, CTR) the blocks of a batch are independent and go to the cipher together, so it
// can work on several at once; the rest are inherently sequential.
#include "crypto/modes.h"

#include "crypto/bytes.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

constexpr std::size_t kBatchBlocks = BlockCipher64::kBatchBlocks;

// CBC, CFB block and OFB end alike: chain := E(chain), and the tail (fewer than 8 bytes) is
// xored with its first bytes.
void cipherTail(const BlockCipher64& cipher, ChainBlock chain, std::span<const uint8_t> in,
                std::span<uint8_t> out) {
    if (in.empty())
        return;
    cipher.encipherBlocks(chain, chain);
    for (std::size_t j = 0; j < in.size(); ++j)
        out[j] = in[j] ^ chain[j];
}

// The decipher loop of the modes whose chaining value is the previous ciphertext block (CBC and
// CFB block), over the whole blocks of in. Each batch is laid out as window = the chain block
// followed by its ciphertext blocks, so block k's chaining value is window block k; copying the
// ciphertext first is what makes in == out safe. step(window, m, dst) writes the batch's m output
// blocks. The chain ends on the last ciphertext block.
template <class Step>
void decipherChainedBlocks(ChainBlock previous, std::span<const uint8_t> in, uint8_t* dst,
                           Step step) {
    uint8_t window[8 * (kBatchBlocks + 1)];
    const uint8_t* src = in.data();
    for (std::size_t q = in.size() / 8; q > 0;) {
        const std::size_t m = std::min(q, kBatchBlocks);
        std::memcpy(window, previous.data(), 8);
        std::memcpy(window + 8, src, 8 * m);
        step(window, m, dst);
        std::memcpy(previous.data(), window + 8 * m, 8);
        q -= m;
        src += 8 * m;
        dst += 8 * m;
    }
}

// The bytes of in's whole blocks; what follows them is the tail.
std::size_t wholeBlocks(std::span<const uint8_t> in) {
    return in.size() / 8 * 8;
}

} // namespace

void cbcEncipher(const BlockCipher64& cipher, ChainBlock previous, std::span<const uint8_t> in,
                 std::span<uint8_t> out) {
    const std::size_t whole = wholeBlocks(in);
    cipher.encipherCbcBlocks(previous, in.first(whole), out);
    // The tail's output does not enter the chain.
    cipherTail(cipher, previous, in.subspan(whole), out.subspan(whole));
}

void cbcDecipher(const BlockCipher64& cipher, ChainBlock previous, std::span<const uint8_t> in,
                 std::span<uint8_t> out) {
    const std::size_t whole = wholeBlocks(in);
    decipherChainedBlocks(previous, in.first(whole), out.data(),
                          [&cipher](const uint8_t* window, std::size_t m, uint8_t* batchOut) {
                              uint8_t plain[8 * kBatchBlocks];
                              cipher.decipherBlocks({window + 8, 8 * m}, plain);
                              for (std::size_t j = 0; j < 8 * m; ++j)
                                  batchOut[j] = plain[j] ^ window[j];
                          });
    cipherTail(cipher, previous, in.subspan(whole), out.subspan(whole));
}

void cfb8BitEncipher(const BlockCipher64& cipher, ChainBlock feedback, std::span<const uint8_t> in,
                     std::span<uint8_t> out) {
    // The register shifts as two 32-bit halves written whole, so the cipher's next loads are
    // served straight from these stores (a byte-wise shift would stall every byte).
    uint8_t* reg = feedback.data();
    uint32_t hi = load32be(reg), lo = load32be(reg + 4);
    uint8_t key[8];
    for (std::size_t i = 0; i < in.size(); ++i) {
        cipher.encipherBlocks(feedback, key);
        const uint8_t c = in[i] ^ key[0];
        hi = (hi << 8) | (lo >> 24);
        lo = (lo << 8) | c;
        store32be(reg, hi);
        store32be(reg + 4, lo);
        out[i] = c;
    }
}

void cfb8BitDecipher(const BlockCipher64& cipher, ChainBlock feedback, std::span<const uint8_t> in,
                     std::span<uint8_t> out) {
    cipher.decipherCfb8BitBytes(feedback, in, out);
}

void cfbBlockEncipher(const BlockCipher64& cipher, ChainBlock previous, std::span<const uint8_t> in,
                      std::span<uint8_t> out) {
    const std::size_t whole = wholeBlocks(in);
    for (std::size_t at = 0; at < whole; at += 8) {
        cipher.encipherBlocks(previous, previous);
        xorBlock(previous.data(), previous.data(), &in[at]);
        std::memcpy(&out[at], previous.data(), 8);
    }
    cipherTail(cipher, previous, in.subspan(whole), out.subspan(whole));
}

void cfbBlockDecipher(const BlockCipher64& cipher, ChainBlock previous, std::span<const uint8_t> in,
                      std::span<uint8_t> out) {
    const std::size_t whole = wholeBlocks(in);
    // Block k's feedback register is window block k.
    decipherChainedBlocks(previous, in.first(whole), out.data(),
                          [&cipher](const uint8_t* window, std::size_t m, uint8_t* batchOut) {
                              uint8_t keys[8 * kBatchBlocks];
                              cipher.encipherBlocks({window, 8 * m}, keys);
                              for (std::size_t j = 0; j < 8 * m; ++j)
                                  batchOut[j] = window[8 + j] ^ keys[j];
                          });
    cipherTail(cipher, previous, in.subspan(whole), out.subspan(whole));
}

void ofbCipher(const BlockCipher64& cipher, ChainBlock output, std::span<const uint8_t> in,
               std::span<uint8_t> out) {
    const std::size_t whole = wholeBlocks(in);
    for (std::size_t at = 0; at < whole; at += 8) {
        cipher.encipherBlocks(output, output);
        xorBlock(&out[at], &in[at], output.data());
    }
    cipherTail(cipher, output, in.subspan(whole), out.subspan(whole));
}

void ctrCipher(const BlockCipher64& cipher, ChainBlock counter, std::span<const uint8_t> in,
               std::span<uint8_t> out) {
    uint8_t counters[8 * kBatchBlocks];
    uint8_t keys[8 * kBatchBlocks];
    const uint8_t* src = in.data();
    uint8_t* dst = out.data();
    // The tail takes a whole counter step, like a full block, and uses as many bytes of its key
    // as it has. The blocks left are rounded up without adding first, so no count can wrap.
    for (std::size_t left = in.size(); left > 0;) {
        const std::size_t m = std::min(left / 8 + (left % 8 != 0), kBatchBlocks);
        for (std::size_t k = 0; k < m; ++k) {
            std::memcpy(counters + 8 * k, counter.data(), 8);
            stepCounter(counter);
        }
        cipher.encipherBlocks({counters, 8 * m}, keys);
        const std::size_t bytes = std::min(left, 8 * m);
        for (std::size_t j = 0; j < bytes; ++j)
            dst[j] = src[j] ^ keys[j];
        left -= bytes;
        src += bytes;
        dst += bytes;
    }
}

void stepCounter(ChainBlock counter) {
    std::size_t i = 7;
    while (++counter[i] == 0 && i > 0)
        --i;
}
