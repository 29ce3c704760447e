// Blowfish: the Blowfish block cipher (64-bit blocks, 16 rounds, keys of up to 448 bits)
// on top of the chaining modes of BlockCipher64.
//
// Key sizes are checked by setupKey (multiples of 4 bits, 4 to 448); the schedule uses the
// size / 8 whole key bytes. A 4-bit key holds no whole byte: it is taken as an empty key, so
// the P-array is not xored with anything and the rest of the schedule runs as usual. That gives
// the same tables as any all-zero key (00000000, for instance).
#pragma once

#include "crypto/blockcipher64.h"

#include <cstdint>
#include <string_view>

// The published initial values (hexadecimal digits of pi); defined in blowfish_tables.cpp.
extern const uint32_t kInitialPArray[18];
extern const uint32_t kInitialSBoxes[4][256];

class Blowfish final : public BlockCipher64 {
public:
    // The tables start as wipe leaves them: every byte 0xFF.
    Blowfish();
    ~Blowfish() override;

    static constexpr int kId = 5;
    static constexpr std::string_view kAlgorithm = "Blowfish";
    static constexpr int kMaxKeySize = 448; // bits
    // Two vectors of the published ECB set, enciphered and deciphered.
    static bool selfCheck();

    int maxKeySize() const override { return kMaxKeySize; }

    // Overwrites the tables with 0xFF, then the IV and chain (BlockCipher64).
    void wipe() override;
    // One block, halves big-endian; in may be out. Unkeyed: BlockCipherError
    // "Cipher not initialized", nothing written.
    void encipherBlock(std::span<const uint8_t, 8> in, std::span<uint8_t, 8> out) const override;
    void decipherBlock(std::span<const uint8_t, 8> in, std::span<uint8_t, 8> out) const override;

    // The block primitives of the modes: four blocks in flight, the CBC chain kept in registers,
    // CFB 8-bit registers built straight from the ciphertext.
    void encipherBlocks(std::span<const uint8_t> in, std::span<uint8_t> out) const override;
    void decipherBlocks(std::span<const uint8_t> in, std::span<uint8_t> out) const override;
    void encipherCbcBlocks(std::span<uint8_t, 8> previous, std::span<const uint8_t> in,
                           std::span<uint8_t> out) const override;
    void decipherCfb8BitBytes(std::span<uint8_t, 8> feedback, std::span<const uint8_t> in,
                              std::span<uint8_t> out) const override;

    const uint32_t (&sBoxes() const)[4][256] { return m_sBoxes; }
    const uint32_t (&pArray() const)[18] { return m_pArray; }

private:
    // The key schedule, run only by setupKey (through BlockCipher64) with keyReady set.
    void expandKey(std::span<const uint8_t> key, uint32_t sizeBits) override;

    uint32_t m_sBoxes[4][256];
    uint32_t m_pArray[18];
};
