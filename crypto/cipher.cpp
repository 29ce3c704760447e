// The shared behaviour of every cipher: key-size checking, passphrase keying, the text operations
// over Base64 and the chunked stream operations.
#include "crypto/cipher.h"

#include "crypto/base64.h"
#include "crypto/bytes.h"

#include <memory>
#include <vector>

void Cipher::setupKey(std::span<const uint8_t> key, uint32_t sizeBits) {
    if (m_keyReady)
        wipe();
    // maxKeySize() is compared as unsigned, so a class answering -1 accepts every multiple of 4.
    if (sizeBits == 0 || sizeBits % 4 != 0 || sizeBits > static_cast<uint32_t>(maxKeySize()) ||
        sizeBits / 8 > key.size())
        throw CipherError("Invalid key size");
    // keyReady first: the cipher's keying enciphers under the new key (the IV of a block cipher).
    m_keyReady = true;
    finishKeying(key, sizeBits);
}

void Cipher::finishKeying(std::span<const uint8_t>, uint32_t) {}

void Cipher::wipe() {
    m_keyReady = false;
}

void Cipher::encipher(std::span<const uint8_t>, std::span<uint8_t>) {}
void Cipher::decipher(std::span<const uint8_t>, std::span<uint8_t>) {}

std::string Cipher::encipherText(const std::string& text) {
    std::string result(text.size(), '\0');
    encipher(asBytes(text), asWritableBytes(result));
    return encodeBase64Text(result);
}

std::string Cipher::decipherText(const std::string& text) {
    std::string result = decodeBase64Text(text);
    decipher(asBytes(result), asWritableBytes(result));
    return result;
}

void Cipher::keyFromPassphrase(const std::string& passphrase, int hashSize,
                               const std::function<std::unique_ptr<Hash>()>& makeHash) {
    if (m_keyReady)
        wipe();
    std::vector<uint8_t> digest;
    // The digest is key material: overwritten with 0xFF on every way out, failures included.
    struct DigestWiper {
        std::vector<uint8_t>& d;
        ~DigestWiper() { wipeBytes(d.data(), 0xFF, d.size()); }
    } wiper{digest};
    try {
        if (hashSize < 0)
            throw CipherError("negative hash size");
        digest.resize(static_cast<std::size_t>(hashSize) / 8);
        {
            // Made for this one digest and freed before keying.
            const std::unique_ptr<Hash> hash = makeHash();
            hash->startDigest();
            hash->hashBytes(asBytes(passphrase));
            hash->finishDigest(digest);
        }
        const int keySize = maxKeySize() < hashSize ? maxKeySize() : hashSize;
        setupKey(digest, static_cast<uint32_t>(keySize));
    } catch (...) {
        throw CipherError("Unable to allocate sufficient memory for hash digest");
    }
}

uint64_t Cipher::encipherStream(uint64_t size, const ReadBytes& read, const WriteBytes& write) {
    return processStream(size, read, write, true);
}

uint64_t Cipher::decipherStream(uint64_t size, const ReadBytes& read, const WriteBytes& write) {
    return processStream(size, read, write, false);
}

uint64_t Cipher::processStream(uint64_t size, const ReadBytes& read, const WriteBytes& write,
                               bool enciphering) {
    constexpr std::size_t chunkSize = 8192;
    uint8_t buffer[chunkSize];
    // The buffer holds plain text for a while; leave nothing of it on the stack.
    struct BufferWiper {
        uint8_t* b;
        ~BufferWiper() { wipeBytes(b, 0, chunkSize); }
    } wiper{buffer};

    uint64_t total = 0;
    auto pass = [&](std::size_t want) {
        std::size_t n = read(std::span<uint8_t>(buffer, want));
        if (n > want) // a reader never gets to claim more than the buffer took
            n = want;
        total += n;
        const std::span<uint8_t> chunk(buffer, n);
        if (enciphering)
            encipher(chunk, chunk);
        else
            decipher(chunk, chunk);
        write(chunk);
    };
    for (uint64_t i = 0; i < size / chunkSize; ++i)
        pass(chunkSize);
    if (size % chunkSize != 0)
        pass(size % chunkSize);
    return total;
}
