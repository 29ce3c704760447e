// BlockCipher64: the base of every cipher with 8-byte blocks. It holds the IV and the
// chaining vector, finishes keying by setting the IV, and runs the five chaining modes, one
// routine each for both directions, on top of the concrete cipher's block primitives.
//
// Every mode writes exactly count bytes: a tail shorter than a block is xored with E(CV) (with
// E of the counter in CTR), and that step is used up, so only splits at multiples of 8 bytes
// leave the output unchanged (CFB 8-bit is split-invariant). in may equal out; buffers that
// overlap partially are not supported.
#pragma once

#include "crypto/blockcipher.h"

#include <cstddef>
#include <cstdint>

class BlockCipher64 : public BlockCipher {
public:
    static constexpr int kBlockSize = 64; // bits

    // Leaves the IV and chaining vector as wipe does: eight 0xFF bytes each.
    BlockCipher64();
    ~BlockCipher64() override;

    void wipe() override;
    void restart() override;
    void loadIv(const void* iv) override;
    // Copies out the running chaining vector, not the IV.
    void getChainVector(void* dest) override;

    // Unkeyed: BlockCipherError "Cipher not initialized", nothing written (also for count 0).
    void runMode(CipherMode mode, Direction direction, std::span<const uint8_t> in,
                 std::span<uint8_t> out) override;

    // CBC-deciphers count bytes of a stream, prev being the ciphertext block before in[0] (the
    // IV at the stream's start), with the tail rule for a short last block as in CBC.
    // The object's chaining vector is neither used nor changed, so parts of one stream may go
    // to several threads at once, each started from the last ciphertext block of the part
    // before it (to be saved before that part is deciphered in place). in may equal out.
    // Unkeyed: BlockCipherError "Cipher not initialized".
    void decipherCbcPart(const uint8_t prev[8], const void* in, void* out, std::size_t count);

    // Adds 1 modulo 2^64 to the 8-byte big-endian counter.
    static void stepCounter(uint8_t counter[8]);

    // Read-only views for inspection (wiping is checked through them).
    const uint8_t* initVector() const { return m_initVector; }
    const uint8_t* chainVector() const { return m_chainVector; }

protected:
    // n independent blocks through the cipher, the key already checked; in may equal out.
    // The modes hand every block to these two. The defaults call encipherBlock and decipherBlock
    // one block at a time; a cipher overrides them to keep several blocks in flight.
    virtual void encipherBlocks(const uint8_t* in, uint8_t* out, std::size_t n);
    virtual void decipherBlocks(const uint8_t* in, uint8_t* out, std::size_t n);
    // CBC-enciphers n whole blocks chaining from cv, which is left on the last output block.
    // The default goes through encipherBlocks; a cipher may keep the chain in registers.
    virtual void encipherCbcBlocks(uint8_t cv[8], const uint8_t* in, uint8_t* out, std::size_t n);
    // CFB 8-bit deciphering of n bytes, the key already checked: cv is the feedback register
    // (the 8 ciphertext bytes before in[0]) and is left on the last 8 ciphertext bytes; in may
    // equal out. Every byte's register is known from the ciphertext alone, so the default feeds
    // batches of registers to encipherBlocks; a cipher may read them straight from the input.
    virtual void decipherCfb8BitBytes(uint8_t cv[8], const uint8_t* in, uint8_t* out,
                                      std::size_t n);

private:
    // The keying that follows setupKey's size check: expands the key (expandKey), then sets the
    // IV to the 8 bytes given, or to E(eight zero bytes) under the new key when iv is nullptr,
    // and restarts the chain.
    void finishKeying(const void* key, uint32_t sizeBits, const void* iv) final;
    // The concrete cipher's key schedule: its tables from the first sizeBits / 8 bytes of key.
    // Private, so it runs only inside setupKey, with the size checked and keyReady set.
    virtual void expandKey(const void* key, uint32_t sizeBits) = 0;

    void checkKey() const;
    // The modes, one routine each over the running chain; src and dst hold count bytes.
    void cbc(Direction direction, const uint8_t* src, uint8_t* dst, std::size_t count);
    void cfb8Bit(Direction direction, const uint8_t* src, uint8_t* dst, std::size_t count);
    void cfbBlock(Direction direction, const uint8_t* src, uint8_t* dst, std::size_t count);
    // OFB and CTR are the same both ways.
    void ofb(const uint8_t* src, uint8_t* dst, std::size_t count);
    void ctr(const uint8_t* src, uint8_t* dst, std::size_t count);
    // The CBC decipher loop over n whole blocks from cv; src, dst and cv move past them. Reads
    // nothing of the object but the cipher's tables, so threads may run it side by side.
    void decipherCbcBlocks(uint8_t cv[8], const uint8_t*& src, uint8_t*& dst, std::size_t n);
    // CBC, CFB block and OFB end alike: CV := E(CV), the tail is xored with its first r bytes.
    void cipherTail(const uint8_t* in, uint8_t* out, std::size_t r);

    uint8_t m_initVector[8];
    uint8_t m_chainVector[8];
};
