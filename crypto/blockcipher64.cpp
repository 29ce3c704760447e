// BlockCipher64: keying, the IV and the running chain, the one choice of mode, and the default
// block primitives for a cipher that supplies only single blocks.
#include "crypto/blockcipher64.h"

#include "crypto/bytes.h"
#include "crypto/modes.h"

#include <algorithm>
#include <cstring>

// ============================================================================================
// Keying, IV and chain
// ============================================================================================

BlockCipher64::BlockCipher64() {
    // Until keying, the IV and the chain hold a fill pattern rather than key-derived data.
    wipeBytes(m_initVector, 0xFF, 8);
    wipeBytes(m_chainVector, 0xFF, 8);
}

// The call is qualified, and inside a destructor virtual dispatch would reach no subclass override
// anyway.
BlockCipher64::~BlockCipher64() {
    // A subclass destructor has normally wiped already; this covers a direct subclass that
    // keeps no key material of its own.
    if (m_keyReady)
        BlockCipher64::wipe();
}

void BlockCipher64::checkKey() const {
    // Every operation that reads or uses the IV, the chain or the key schedule checks this first.
    if (!m_keyReady)
        throw BlockCipherError("Cipher not initialized");
}

void BlockCipher64::setupKey(std::span<const uint8_t> key, uint32_t sizeBits,
                             std::span<const uint8_t, 8> iv) {
    Cipher::setupKey(key, sizeBits);
    // loadIv checks the key, so it must follow keying; it then overwrites whatever IV keying left
    // and restarts the chain from the given one.
    loadIv(iv);
}

void BlockCipher64::finishKeying(std::span<const uint8_t> key, uint32_t sizeBits) {
    expandKey(key, sizeBits);
    // The default IV is the zero block enciphered under the new key, so it changes with the key;
    // restart then copies it into the chain.
    std::memset(m_initVector, 0, 8);
    encipherBlock(m_initVector, m_initVector);
    restart();
}

void BlockCipher64::wipe() {
    wipeBytes(m_initVector, 0xFF, 8);
    wipeBytes(m_chainVector, 0xFF, 8);
    BlockCipher::wipe();
}

void BlockCipher64::restart() {
    checkKey();
    // Resets the running chain that runMode advances from call to call back to the IV.
    std::memcpy(m_chainVector, m_initVector, 8);
}

void BlockCipher64::loadIv(std::span<const uint8_t, 8> iv) {
    checkKey();
    // Restarting right away makes the next runMode call begin from the new IV instead of the old
    // chain.
    std::memcpy(m_initVector, iv.data(), 8);
    restart();
}

void BlockCipher64::getChainVector(std::span<uint8_t, 8> dest) const {
    checkKey();
    std::memcpy(dest.data(), m_chainVector, 8);
}

// ============================================================================================
// The one choice of mode
// ============================================================================================

void BlockCipher64::runMode(CipherMode mode, Direction direction, std::span<const uint8_t> in,
                            std::span<uint8_t> out) {
    checkKey();
    // The mode functions advance the object's own chain through this wrapper, so the next call, in
    // any mode, continues where this one stopped.
    const ChainBlock chain(m_chainVector);
    const bool enciphering = direction == Direction::Encipher;
    switch (mode) {
    case CipherMode::Cbc:
        if (enciphering)
            cbcEncipher(*this, chain, in, out);
        else
            cbcDecipher(*this, chain, in, out);
        break;
    case CipherMode::Cfb8Bit:
        if (enciphering)
            cfb8BitEncipher(*this, chain, in, out);
        else
            cfb8BitDecipher(*this, chain, in, out);
        break;
    case CipherMode::CfbBlock:
        if (enciphering)
            cfbBlockEncipher(*this, chain, in, out);
        else
            cfbBlockDecipher(*this, chain, in, out);
        break;
    case CipherMode::Ofb:
        // OFB and CTR use one function for both directions, because each XORs the data with a
        // keystream that does not depend on the direction.
        ofbCipher(*this, chain, in, out);
        break;
    case CipherMode::Ctr:
        ctrCipher(*this, chain, in, out);
        break;
    }
}

void BlockCipher64::decipherCbcPart(std::span<const uint8_t, 8> previous,
                                    std::span<const uint8_t> in, std::span<uint8_t> out) const {
    checkKey();
    // A chain of this call's own: the object's is left alone.
    uint8_t chain[8];
    // Starting from the given preceding ciphertext block, a stretch of CBC ciphertext can be
    // deciphered on its own without disturbing the object's chain.
    std::memcpy(chain, previous.data(), 8);
    cbcDecipher(*this, chain, in, out);
}

// ============================================================================================
// Default block primitives
// ============================================================================================

void BlockCipher64::encipherBlocks(std::span<const uint8_t> in, std::span<uint8_t> out) const {
    // Only whole 8-byte blocks are processed: with 20 bytes in, blocks at 0 and 8 are handled and
    // bytes 16 to 19 are left untouched.
    for (std::size_t at = 0; at + 8 <= in.size(); at += 8)
        encipherBlock(in.subspan(at).first<8>(), out.subspan(at).first<8>());
}

void BlockCipher64::decipherBlocks(std::span<const uint8_t> in, std::span<uint8_t> out) const {
    for (std::size_t at = 0; at + 8 <= in.size(); at += 8)
        decipherBlock(in.subspan(at).first<8>(), out.subspan(at).first<8>());
}

void BlockCipher64::encipherCbcBlocks(std::span<uint8_t, 8> previous, std::span<const uint8_t> in,
                                      std::span<uint8_t> out) const {
    for (std::size_t at = 0; at + 8 <= in.size(); at += 8) {
        // Each block is chained through the one before it, so this runs block by block; previous
        // ends up holding the last ciphertext block, ready for the next call.
        xorBlock(previous.data(), previous.data(), &in[at]);
        encipherBlocks(previous, previous);
        // in[at] was read before out[at] is written, so in and out may be the same buffer.
        std::memcpy(&out[at], previous.data(), 8);
    }
}

void BlockCipher64::decipherCfb8BitBytes(std::span<uint8_t, 8> feedback,
                                         std::span<const uint8_t> in,
                                         std::span<uint8_t> out) const {
    // For the batch's byte k the register is window[k..k+7], window being the register followed
    // by the batch's ciphertext bytes. Copying the ciphertext first is what makes in == out safe.
    uint8_t window[8 + kBatchBlocks];
    uint8_t regs[8 * kBatchBlocks];
    uint8_t keys[8 * kBatchBlocks];
    const uint8_t* src = in.data();
    uint8_t* dst = out.data();
    // Deciphering can build all registers in advance because the ciphertext that feeds them is
    // already known, so up to kBatchBlocks of them go through encipherBlocks in one call.
    for (std::size_t n = in.size(); n > 0;) {
        const std::size_t m = std::min(n, kBatchBlocks);
        std::memcpy(window, feedback.data(), 8);
        std::memcpy(window + 8, src, m);
        for (std::size_t k = 0; k < m; ++k)
            std::memcpy(regs + 8 * k, window + k, 8);
        encipherBlocks({regs, 8 * m}, keys);
        for (std::size_t k = 0; k < m; ++k)
            dst[k] = window[8 + k] ^ keys[8 * k];
        // The new register is the last 8 bytes of the window: with m = 3 and register f0 to f7
        // followed by ciphertext c0 c1 c2, it becomes f3 to f7 then c0 c1 c2.
        std::memcpy(feedback.data(), window + m, 8);
        n -= m;
        src += m;
        dst += m;
    }
}
