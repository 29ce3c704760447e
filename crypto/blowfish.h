// TCL_blowfish: the Blowfish block cipher (64-bit blocks, 16 rounds, keys of up to 448 bits)
// on top of the chaining modes of TCL_blockcipher64.
//
// Key sizes are checked by SetupKey (multiples of 4 bits, 4 to 448); the schedule uses the
// size / 8 whole key bytes. A 4-bit key holds no whole byte: it is taken as an empty key, so
// the P-array is not xored with anything and the rest of the schedule runs as usual. That gives
// the same tables as any all-zero key (00000000, for instance).
#pragma once

#include "crypto/blockciphers.h"

#include <cstdint>

// The published initial values (hexadecimal digits of pi); defined in blowfish_tables.cpp.
extern const uint32_t InitialPArray[18];
extern const uint32_t InitialSBoxes[4][256];

class TCL_blowfish final : public TCL_blockcipher64 {
public:
    // The tables start as Wipe leaves them: every byte 0xFF.
    explicit TCL_blowfish(TComponent* owner = nullptr);
    ~TCL_blowfish() override;

    static int ClassId() { return 5; }
    static std::string ClassAlgorithm() { return "Blowfish"; }
    static int ClassMaxKeySize() { return 448; }
    // Two vectors of the published ECB set, enciphered and deciphered.
    static bool ClassSelfCheck();

    int Id() const override { return ClassId(); }
    std::string Algorithm() const override { return ClassAlgorithm(); }
    int MaxKeySize() const override { return ClassMaxKeySize(); }
    bool SelfCheck() const override { return ClassSelfCheck(); }

    // Overwrites the tables with 0xFF, then the IV and chain (TCL_blockcipher64).
    void Wipe() override;
    // One 8-byte block, halves big-endian; in may equal out. Unkeyed: ECL_blockcipher
    // "Cipher not initialized", nothing written.
    void EncipherBlock(const void* in, void* out) override;
    void DecipherBlock(const void* in, void* out) override;

    const uint32_t (&SBoxes() const)[4][256] { return m_sBoxes; }
    const uint32_t (&PArray() const)[18] { return m_pArray; }

private:
    // The key schedule, run only by SetupKey (through TCL_blockcipher64) with KeyReady set.
    void ExpandKey(const void* key, uint32_t sizeBits) override;
    void encipherBlocks(const uint8_t* in, uint8_t* out, std::size_t n) override;
    void decipherBlocks(const uint8_t* in, uint8_t* out, std::size_t n) override;
    void encipherCBCBlocks(uint8_t cv[8], const uint8_t* in, uint8_t* out, std::size_t n) override;
    void decipherCFB8bitBytes(uint8_t cv[8], const uint8_t* in, uint8_t* out,
                              std::size_t n) override;

    uint32_t m_sBoxes[4][256];
    uint32_t m_pArray[18];
};
