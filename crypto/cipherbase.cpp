// The shared behaviour of every cipher and hash: key-size checking, passphrase keying, the
// text operations over Base64 and the chunked stream operations.
#include "crypto/cipherbase.h"

#include "crypto/base64.h"
#include "crypto/bytes.h"
#include "platform/stream.h"

#include <memory>
#include <vector>

// ============================================================================================
// TCL_hash
// ============================================================================================

void TCL_hash::HashText(const std::string& text) {
    // Feeds the string's bytes as they are, with no terminator or length; a size above 32 bits
    // would be cut by the cast.
    HashBytes(text.data(), static_cast<uint32_t>(text.size()));
}

// ============================================================================================
// TCL_cipher
// ============================================================================================

void TCL_cipher::SetupKey(const void* key, uint32_t sizeBits, const void* iv) {
    // Wiping comes before the size check, so a rejected size leaves the object unkeyed instead of
    // still holding the old key.
    if (m_keyReady)
        Wipe();
    // MaxKeySize() is compared as unsigned, so a class answering -1 accepts every multiple of 4.
    if (sizeBits == 0 || sizeBits % 4 != 0 || sizeBits > static_cast<uint32_t>(MaxKeySize()))
        throw ECL_cipher("Invalid key size");
    // KeyReady first: the cipher's keying enciphers under the new key (the IV of a block cipher).
    m_keyReady = true;
    // Virtual step: a subclass runs its key schedule here; the base version below does nothing.
    finishKeying(key, sizeBits, iv);
}

void TCL_cipher::finishKeying(const void*, uint32_t, const void*) {}

// The base holds no key material, so clearing the flag is all it does; subclasses that override it
// clear their own state.
void TCL_cipher::Wipe() {
    m_keyReady = false;
}

// The base Encipher and Decipher leave out untouched, so EncipherText on a class that overrides
// neither encodes the zero-filled result buffer.
void TCL_cipher::Encipher(const void*, void*, uint32_t) {}
void TCL_cipher::Decipher(const void*, void*, uint32_t) {}

std::string TCL_cipher::EncipherText(const std::string& text) {
    // Out of place: result has the input's length, and Encipher writes into it.
    std::string result(text.size(), '\0');
    Encipher(text.data(), result.data(), static_cast<uint32_t>(text.size()));
    return EncodeBase64Text(result);
}

std::string TCL_cipher::DecipherText(const std::string& text) {
    std::string result = DecodeBase64Text(text);
    // In place on the decoded bytes, so the plain text is as long as the Base64 decoded to.
    Decipher(result.data(), result.data(), static_cast<uint32_t>(result.size()));
    return result;
}

void TCL_cipher::SetupFromPassphrase(const std::string& passphrase,
                                     const TCL_hashclass& hashClass) {
    if (m_keyReady)
        Wipe();
    std::vector<uint8_t> digest;
    // The digest is key material: overwritten with 0xFF on every way out, failures included.
    struct DigestWiper {
        std::vector<uint8_t>& d;
        ~DigestWiper() { wipeBytes(d.data(), 0xFF, d.size()); }
    } wiper{digest};
    try {
        const int hashSize = hashClass.HashSize();
        if (hashSize < 0)
            throw ECL_cipher("negative hash size");
        // HashSize is in bits, so a 160-bit hash gives a 20-byte digest.
        digest.resize(static_cast<std::size_t>(hashSize) / 8);
        {
            // Owned by this cipher for its short life; freed before keying.
            std::unique_ptr<TCL_hash> hash(hashClass.Create(this));
            if (!hash)
                throw ECL_cipher("no hash object");
            hash->StartDigest();
            hash->HashText(passphrase);
            hash->FinishDigest(digest.data());
        }
        // The key is the smaller of the two bit sizes: a MaxKeySize of 448 with a 160-bit hash
        // keys with all 160 bits, while a MaxKeySize of 128 keys with 128.
        const int keySize = MaxKeySize() < hashSize ? MaxKeySize() : hashSize;
        SetupKey(digest.data(), static_cast<uint32_t>(keySize), nullptr);
    } catch (...) {
        // Every failure, including "Invalid key size" from SetupKey and a missing hash object,
        // leaves under this one message.
        throw ECL_cipher("Unable to allocate sufficient memory for hash digest");
    }
}

uint32_t TCL_cipher::EncipherStream(TStream& input, TStream& output, uint32_t size) {
    return processStream(input, output, size, true);
}

uint32_t TCL_cipher::DecipherStream(TStream& input, TStream& output, uint32_t size) {
    return processStream(input, output, size, false);
}

uint32_t TCL_cipher::processStream(TStream& input, TStream& output, uint32_t size, bool encipher) {
    constexpr uint32_t chunkSize = 8192;
    // One 8192-byte stack buffer serves every chunk, and each chunk is ciphered in place.
    uint8_t buffer[chunkSize];
    // The buffer holds plain text for a while; leave nothing of it on the stack.
    struct BufferWiper {
        uint8_t* b;
        ~BufferWiper() { wipeBytes(b, 0, chunkSize); }
    } wiper{buffer};

    uint32_t total = 0;
    auto pass = [&](uint32_t want) {
        uint32_t n = input.Read(buffer, want);
        if (n > want) // a stream never gets to claim more than the buffer took
            n = want;
        // total counts bytes actually read, and the output receives only those n bytes.
        total += n;
        if (encipher)
            Encipher(buffer, buffer, n);
        else
            Decipher(buffer, buffer, n);
        output.Write(buffer, n);
    };
    // For size 20000: two passes of 8192, then one of 20000 % 8192 = 3616.
    for (uint32_t i = 0; i < size / chunkSize; ++i)
        pass(chunkSize);
    if (size % chunkSize != 0)
        pass(size % chunkSize);
    return total;
}

// ============================================================================================
// TCL_blockcipher
// ============================================================================================

void TCL_blockcipher::Encipher(const void* in, void* out, uint32_t count) {
    // There is no default case, so a mode outside these five leaves out unwritten.
    switch (m_cipherMode) {
    case cmCBC:
        EncipherCBC(in, out, count);
        break;
    case cmCFB8bit:
        EncipherCFB8bit(in, out, count);
        break;
    case cmCFBblock:
        EncipherCFBblock(in, out, count);
        break;
    case cmOFB:
        EncipherOFB(in, out, count);
        break;
    case cmCTR:
        EncipherCTR(in, out, count);
        break;
    }
}

void TCL_blockcipher::Decipher(const void* in, void* out, uint32_t count) {
    switch (m_cipherMode) {
    case cmCBC:
        DecipherCBC(in, out, count);
        break;
    case cmCFB8bit:
        DecipherCFB8bit(in, out, count);
        break;
    case cmCFBblock:
        DecipherCFBblock(in, out, count);
        break;
    case cmOFB:
        DecipherOFB(in, out, count);
        break;
    case cmCTR:
        DecipherCTR(in, out, count);
        break;
    }
}

std::string TCL_blockcipher::EncipherText(const std::string& text) {
    std::string result(text.size(), '\0');
    // The text operations always use CFB 8-bit, so text of any length needs no padding.
    EncipherCFB8bit(text.data(), result.data(), static_cast<uint32_t>(text.size()));
    return EncodeBase64Text(result);
}

std::string TCL_blockcipher::DecipherText(const std::string& text) {
    std::string result = DecodeBase64Text(text);
    DecipherCFB8bit(result.data(), result.data(), static_cast<uint32_t>(result.size()));
    return result;
}
