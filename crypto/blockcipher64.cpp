// The five chaining modes for 64-bit blocks. Where the direction allows it (CBC and CFB
// deciphering, CFB 8-bit deciphering, CTR) the blocks of a batch are independent and go to the
// cipher together, so it can work on several at once; the rest are inherently sequential.
#include "crypto/blockcipher64.h"

#include "crypto/bytes.h"

#include <algorithm>
#include <cstring>

namespace {

// Blocks handed to the cipher at once by the parallel modes (fixed stack temporaries).
constexpr std::size_t kBatchBlocks = 16;

// dst := a xor b for one block, in two 32-bit halves: the block function reads and writes the
// chain vector in halves too, so a value stored here is forwarded straight to its next load
// instead of stalling the sequential chains (CBC, CFB block, OFB).
inline void xorBlock(uint8_t* dst, const uint8_t* a, const uint8_t* b) {
    for (int h = 0; h < 8; h += 4) {
        uint32_t x, y;
        std::memcpy(&x, a + h, 4);
        std::memcpy(&y, b + h, 4);
        x ^= y;
        std::memcpy(dst + h, &x, 4);
    }
}

// The decipher loop of the modes whose chaining value is the previous ciphertext block (CBC and
// CFB block), for q whole blocks. Each batch is laid out as chain = CV followed by its ciphertext
// blocks, so block k's chaining value is chain block k; copying the ciphertext first is what
// makes in == out safe. step(chain, m, dst) writes the batch's m output blocks. CV ends on the
// last ciphertext block; src and dst move past the blocks.
template <class Step>
void decipherChainedBlocks(uint8_t cv[8], const uint8_t*& src, uint8_t*& dst, std::size_t q,
                           Step step) {
    uint8_t chain[8 * (kBatchBlocks + 1)];
    while (q > 0) {
        const std::size_t m = std::min(q, kBatchBlocks);
        std::memcpy(chain, cv, 8);
        std::memcpy(chain + 8, src, 8 * m);
        step(chain, m, dst);
        std::memcpy(cv, chain + 8 * m, 8);
        q -= m;
        src += 8 * m;
        dst += 8 * m;
    }
}

} // namespace

// ============================================================================================
// Keying, IV and chain state
// ============================================================================================

BlockCipher64::BlockCipher64() {
    wipeBytes(m_initVector, 0xFF, 8);
    wipeBytes(m_chainVector, 0xFF, 8);
}

BlockCipher64::~BlockCipher64() {
    // A subclass destructor has normally wiped already; this covers a direct subclass that
    // keeps no key material of its own.
    if (m_keyReady)
        BlockCipher64::wipe();
}

void BlockCipher64::checkKey() const {
    if (!m_keyReady)
        throw BlockCipherError("Cipher not initialized");
}

void BlockCipher64::finishKeying(const void* key, uint32_t sizeBits, const void* iv) {
    expandKey(key, sizeBits);
    if (iv) {
        std::memcpy(m_initVector, iv, 8);
    } else {
        std::memset(m_initVector, 0, 8);
        encipherBlock(m_initVector, m_initVector);
    }
    restart();
}

void BlockCipher64::wipe() {
    wipeBytes(m_initVector, 0xFF, 8);
    wipeBytes(m_chainVector, 0xFF, 8);
    BlockCipher::wipe();
}

void BlockCipher64::restart() {
    checkKey();
    std::memcpy(m_chainVector, m_initVector, 8);
}

void BlockCipher64::loadIv(const void* iv) {
    checkKey();
    std::memcpy(m_initVector, iv, 8);
    restart();
}

void BlockCipher64::getChainVector(void* dest) {
    checkKey();
    std::memcpy(dest, m_chainVector, 8);
}

void BlockCipher64::stepCounter(uint8_t counter[8]) {
    int i = 7;
    while (++counter[i] == 0 && i > 0)
        --i;
}

void BlockCipher64::encipherBlocks(const uint8_t* in, uint8_t* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        encipherBlock(in + 8 * i, out + 8 * i);
}

void BlockCipher64::decipherBlocks(const uint8_t* in, uint8_t* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        decipherBlock(in + 8 * i, out + 8 * i);
}

void BlockCipher64::encipherCbcBlocks(uint8_t cv[8], const uint8_t* in, uint8_t* out,
                                      std::size_t n) {
    for (; n > 0; --n, in += 8, out += 8) {
        xorBlock(cv, cv, in);
        encipherBlocks(cv, cv, 1);
        std::memcpy(out, cv, 8);
    }
}

void BlockCipher64::cipherTail(const uint8_t* in, uint8_t* out, std::size_t r) {
    encipherBlocks(m_chainVector, m_chainVector, 1);
    for (std::size_t j = 0; j < r; ++j)
        out[j] = in[j] ^ m_chainVector[j];
}

// ============================================================================================
// The one choice of mode
// ============================================================================================

void BlockCipher64::runMode(CipherMode mode, Direction direction, std::span<const uint8_t> in,
                            std::span<uint8_t> out) {
    checkKey();
    const uint8_t* src = in.data();
    uint8_t* dst = out.data();
    const std::size_t count = in.size();
    switch (mode) {
    case CipherMode::Cbc:
        cbc(direction, src, dst, count);
        break;
    case CipherMode::Cfb8Bit:
        cfb8Bit(direction, src, dst, count);
        break;
    case CipherMode::CfbBlock:
        cfbBlock(direction, src, dst, count);
        break;
    case CipherMode::Ofb:
        ofb(src, dst, count);
        break;
    case CipherMode::Ctr:
        ctr(src, dst, count);
        break;
    }
}

// ============================================================================================
// CBC
// ============================================================================================

void BlockCipher64::cbc(Direction direction, const uint8_t* src, uint8_t* dst, std::size_t count) {
    if (direction == Direction::Encipher) {
        encipherCbcBlocks(m_chainVector, src, dst, count / 8);
        src += count / 8 * 8;
        dst += count / 8 * 8;
    } else {
        decipherCbcBlocks(m_chainVector, src, dst, count / 8);
    }
    // The tail's output does not enter CV, so both directions end on the same CV; deciphering
    // takes E, not D, for it: the same step as enciphering.
    if (count % 8)
        cipherTail(src, dst, count % 8);
}

void BlockCipher64::decipherCbcBlocks(uint8_t cv[8], const uint8_t*& src, uint8_t*& dst,
                                      std::size_t n) {
    decipherChainedBlocks(cv, src, dst, n,
                          [this](const uint8_t* chain, std::size_t m, uint8_t* batchOut) {
                              uint8_t plain[8 * kBatchBlocks];
                              decipherBlocks(chain + 8, plain, m);
                              for (std::size_t j = 0; j < 8 * m; ++j)
                                  batchOut[j] = plain[j] ^ chain[j];
                          });
}

void BlockCipher64::decipherCbcPart(const uint8_t prev[8], const void* in, void* out,
                                    std::size_t count) {
    checkKey();
    uint8_t cv[8];
    std::memcpy(cv, prev, 8);
    const auto* src = static_cast<const uint8_t*>(in);
    auto* dst = static_cast<uint8_t*>(out);
    decipherCbcBlocks(cv, src, dst, count / 8);
    // The tail rule of cipherTail, on the local chain.
    if (count % 8) {
        encipherBlocks(cv, cv, 1);
        for (std::size_t j = 0; j < count % 8; ++j)
            dst[j] = src[j] ^ cv[j];
    }
}

// ============================================================================================
// CFB 8-bit
// ============================================================================================

void BlockCipher64::cfb8Bit(Direction direction, const uint8_t* src, uint8_t* dst,
                            std::size_t count) {
    if (direction == Direction::Decipher) {
        decipherCfb8BitBytes(m_chainVector, src, dst, count);
        return;
    }
    // The register shifts as two 32-bit halves written whole, so the cipher's next loads are
    // served straight from these stores (a byte-wise shift would stall every byte).
    uint32_t hi = load32be(m_chainVector), lo = load32be(m_chainVector + 4);
    uint8_t k[8];
    for (std::size_t i = 0; i < count; ++i) {
        encipherBlocks(m_chainVector, k, 1);
        const uint8_t c = src[i] ^ k[0];
        hi = (hi << 8) | (lo >> 24);
        lo = (lo << 8) | c;
        store32be(m_chainVector, hi);
        store32be(m_chainVector + 4, lo);
        dst[i] = c;
    }
}

void BlockCipher64::decipherCfb8BitBytes(uint8_t cv[8], const uint8_t* in, uint8_t* out,
                                         std::size_t n) {
    // For the batch's byte k the register is window[k..k+7], window being CV followed by the
    // batch's ciphertext bytes. Copying the ciphertext first is what makes in == out safe.
    constexpr std::size_t batch = kBatchBlocks;
    uint8_t window[8 + batch];
    uint8_t regs[8 * batch];
    uint8_t keys[8 * batch];
    while (n > 0) {
        const std::size_t m = std::min(n, batch);
        std::memcpy(window, cv, 8);
        std::memcpy(window + 8, in, m);
        for (std::size_t k = 0; k < m; ++k)
            std::memcpy(regs + 8 * k, window + k, 8);
        encipherBlocks(regs, keys, m);
        for (std::size_t k = 0; k < m; ++k)
            out[k] = window[8 + k] ^ keys[8 * k];
        std::memcpy(cv, window + m, 8);
        n -= m;
        in += m;
        out += m;
    }
}

// ============================================================================================
// CFB block
// ============================================================================================

void BlockCipher64::cfbBlock(Direction direction, const uint8_t* src, uint8_t* dst,
                             std::size_t count) {
    if (direction == Direction::Encipher) {
        for (std::size_t q = count / 8; q > 0; --q, src += 8, dst += 8) {
            encipherBlocks(m_chainVector, m_chainVector, 1);
            xorBlock(m_chainVector, m_chainVector, src);
            std::memcpy(dst, m_chainVector, 8);
        }
    } else {
        // Block k's feedback register is chain block k.
        decipherChainedBlocks(m_chainVector, src, dst, count / 8,
                              [this](const uint8_t* chain, std::size_t m, uint8_t* batchOut) {
                                  uint8_t keys[8 * kBatchBlocks];
                                  encipherBlocks(chain, keys, m);
                                  for (std::size_t j = 0; j < 8 * m; ++j)
                                      batchOut[j] = chain[8 + j] ^ keys[j];
                              });
    }
    if (count % 8)
        cipherTail(src, dst, count % 8);
}

// ============================================================================================
// OFB (the same both ways)
// ============================================================================================

void BlockCipher64::ofb(const uint8_t* src, uint8_t* dst, std::size_t count) {
    for (std::size_t q = count / 8; q > 0; --q, src += 8, dst += 8) {
        encipherBlocks(m_chainVector, m_chainVector, 1);
        xorBlock(dst, src, m_chainVector);
    }
    if (count % 8)
        cipherTail(src, dst, count % 8);
}

// ============================================================================================
// CTR (the same both ways)
// ============================================================================================

void BlockCipher64::ctr(const uint8_t* src, uint8_t* dst, std::size_t count) {
    uint8_t counters[8 * kBatchBlocks];
    uint8_t keys[8 * kBatchBlocks];
    // The tail takes a whole counter step, like a full block, and uses r bytes of its key. The
    // blocks left are rounded up without adding first, so no count can wrap.
    for (std::size_t left = count; left > 0;) {
        const std::size_t m = std::min(left / 8 + (left % 8 != 0), kBatchBlocks);
        for (std::size_t k = 0; k < m; ++k) {
            std::memcpy(counters + 8 * k, m_chainVector, 8);
            stepCounter(m_chainVector);
        }
        encipherBlocks(counters, keys, m);
        const std::size_t bytes = std::min(left, 8 * m);
        for (std::size_t j = 0; j < bytes; ++j)
            dst[j] = src[j] ^ keys[j];
        left -= bytes;
        src += bytes;
        dst += bytes;
    }
}
