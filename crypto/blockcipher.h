// The block cipher base: the chaining mode that encipher() and decipher() use and the text
// operations (always CFB 8-bit), all of them through runMode, the one place that picks the mode's
// function. A block cipher states its block size as the constant kBlockSize; its block
// operations take blocks of that fixed size (BlockCipher64 for 8-byte blocks).
#pragma once

#include "crypto/cipher.h"

#include <cstdint>
#include <span>
#include <string>

// The chaining mode that encipher() and decipher() use.
enum class CipherMode : uint8_t { Cbc, Cfb8Bit, CfbBlock, Ofb, Ctr };

enum class Direction : uint8_t { Encipher, Decipher };

class BlockCipher : public Cipher {
public:
    // The mode encipher and decipher use; CipherMode::Cbc on a new object.
    CipherMode cipherMode() const { return m_cipherMode; }
    void setCipherMode(CipherMode mode) { m_cipherMode = mode; }

    // runMode in cipherMode(); the chain is not restarted.
    void encipher(std::span<const uint8_t> in, std::span<uint8_t> out) override;
    void decipher(std::span<const uint8_t> in, std::span<uint8_t> out) override;
    // Always CFB 8-bit, whatever cipherMode() says; calls chain on from one to the next.
    std::string encipherText(const std::string& text) override;
    std::string decipherText(const std::string& text) override;

    // in.size() bytes from in into the start of out through mode in the given direction, on the
    // object's running chain (which goes on from call to call, also across a change of mode).
    // in may be out; buffers that overlap partially are not supported.
    virtual void runMode(CipherMode mode, Direction direction, std::span<const uint8_t> in,
                         std::span<uint8_t> out) = 0;

private:
    CipherMode m_cipherMode = CipherMode::Cbc;
};
