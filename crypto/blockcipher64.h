// BlockCipher64: the base of every cipher with 8-byte blocks. It holds the IV and the running
// chain, finishes keying by setting the IV, and runs the chaining modes of crypto/modes.h on the
// chain over the block primitives that the concrete cipher supplies.
#pragma once

#include "crypto/blockcipher.h"

#include <cstddef>
#include <cstdint>
#include <span>

class BlockCipher64 : public BlockCipher {
public:
    static constexpr int kBlockSize = 64; // bits
    // Blocks the modes hand to the cipher at once where blocks are independent (fixed stack
    // temporaries).
    static constexpr std::size_t kBatchBlocks = 16;

    // Leaves the IV and chain as wipe does: eight 0xFF bytes each.
    BlockCipher64();
    ~BlockCipher64() override;

    using Cipher::setupKey;
    // Keys as setupKey(key, sizeBits) does, then takes iv as the IV in place of E(0).
    void setupKey(std::span<const uint8_t> key, uint32_t sizeBits, std::span<const uint8_t, 8> iv);
    void wipe() override;
    void restart() override;
    void loadIv(std::span<const uint8_t, 8> iv);
    // Copies out the running chain, not the IV.
    void getChainVector(std::span<uint8_t, 8> dest) const;

    // One block, in may be out. Unkeyed: BlockCipherError "Cipher not initialized", nothing
    // written.
    virtual void encipherBlock(std::span<const uint8_t, 8> in, std::span<uint8_t, 8> out) const = 0;
    virtual void decipherBlock(std::span<const uint8_t, 8> in, std::span<uint8_t, 8> out) const = 0;

    // Unkeyed: BlockCipherError "Cipher not initialized", nothing written (also for no bytes).
    void runMode(CipherMode mode, Direction direction, std::span<const uint8_t> in,
                 std::span<uint8_t> out) override;

    // CBC-deciphers in.size() bytes of a stream, previous being the ciphertext block before in[0]
    // (the IV at the stream's start), with the tail rule for a short last block as in CBC.
    // The object's chain is neither used nor changed, so parts of one stream may go to several
    // threads at once, each started from the last ciphertext block of the part before it (to be
    // saved before that part is deciphered in place). in may be out.
    // Unkeyed: BlockCipherError "Cipher not initialized".
    void decipherCbcPart(std::span<const uint8_t, 8> previous, std::span<const uint8_t> in,
                         std::span<uint8_t> out) const;

    // Read-only views for inspection (wiping is checked through them).
    std::span<const uint8_t, 8> initVector() const { return m_initVector; }
    std::span<const uint8_t, 8> chainVector() const { return m_chainVector; }

    // The block primitives the modes run on. They do not check the key: runMode and
    // decipherCbcPart do before any mode starts. in may be out.
    //
    // The whole blocks of in through the cipher, each on its own. The defaults take one block at
    // a time through encipherBlock and decipherBlock; a cipher overrides them to keep several
    // blocks in flight.
    virtual void encipherBlocks(std::span<const uint8_t> in, std::span<uint8_t> out) const;
    virtual void decipherBlocks(std::span<const uint8_t> in, std::span<uint8_t> out) const;
    // CBC-enciphers the whole blocks of in chaining from previous, which is left on the last
    // output block. The default goes through encipherBlocks; a cipher may keep the chain in
    // registers.
    virtual void encipherCbcBlocks(std::span<uint8_t, 8> previous, std::span<const uint8_t> in,
                                   std::span<uint8_t> out) const;
    // CFB 8-bit deciphering of in: feedback is the register (the 8 ciphertext bytes before in[0])
    // and is left on the last 8 ciphertext bytes. Every byte's register is known from the
    // ciphertext alone, so the default feeds batches of registers to encipherBlocks; a cipher may
    // build them straight from the input.
    virtual void decipherCfb8BitBytes(std::span<uint8_t, 8> feedback, std::span<const uint8_t> in,
                                      std::span<uint8_t> out) const;

private:
    // The keying that follows setupKey's size check: expands the key (expandKey), sets the IV to
    // E(eight zero bytes) under the new key and restarts the chain.
    void finishKeying(std::span<const uint8_t> key, uint32_t sizeBits) final;
    // The concrete cipher's key schedule: its tables from the first sizeBits / 8 bytes of key.
    // Private, so it runs only inside setupKey, with the size checked and keyReady set.
    virtual void expandKey(std::span<const uint8_t> key, uint32_t sizeBits) = 0;

    void checkKey() const;

    uint8_t m_initVector[8];
    uint8_t m_chainVector[8];
};
