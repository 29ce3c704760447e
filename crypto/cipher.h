// The cipher base: keying (from a key or from a passphrase through a hash), wiping, the byte, text
// and chunked operations. A concrete cipher is a final class that states its facts as constants
// (kId, kAlgorithm, kMaxKeySize in bits); maxKeySize() answers the last of them for code that
// holds only a Cipher, as the keying does.
//
// Keying has one way in, setupKey, which is not virtual: it checks the size and sets keyReady,
// and only then hands over to the cipher's own keying, a private virtual step that no caller can
// run on its own. So no key schedule can run on an object that is not keyed, and no object can be
// marked keyed without its schedule having run.
#pragma once

#include "crypto/cryptoerror.h"
#include "crypto/hash.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

class Cipher {
public:
    Cipher() = default;
    // Each subclass wipes its own key material in its destructor while keyReady() is true.
    virtual ~Cipher() = default;
    Cipher(const Cipher&) = delete;
    Cipher& operator=(const Cipher&) = delete;

    // The largest key the class takes, in bits; -1 here, which the size test reads as no limit.
    virtual int maxKeySize() const { return -1; }

    // Wipes a keyed object first, then checks the size: 0, not a multiple of 4, above
    // maxKeySize() (compared unsigned), or more whole bytes than key holds raises CipherError
    // "Invalid key size" and leaves the object unkeyed. Otherwise sets keyReady and runs the
    // cipher's own keying (finishKeying) on the first sizeBits / 8 bytes of key.
    void setupKey(std::span<const uint8_t> key, uint32_t sizeBits);
    // Overwrites key material and clears keyReady. Never raises.
    virtual void wipe();
    virtual void restart() {}
    // in.size() bytes from in into the start of out, which holds at least as many; in may be out.
    virtual void encipher(std::span<const uint8_t> in, std::span<uint8_t> out);
    virtual void decipher(std::span<const uint8_t> in, std::span<uint8_t> out);
    // Bytes -> Base64 text, and back.
    virtual std::string encipherText(const std::string& text);
    virtual std::string decipherText(const std::string& text);

    // Keys with the digest that a HashType object makes of passphrase's bytes, at most
    // maxKeySize() bits of it; HashType states its digest size as kHashSize. Any failure on the
    // way is replaced by CipherError "Unable to allocate sufficient memory for hash digest".
    template <class HashType> void setupFromPassphrase(const std::string& passphrase) {
        keyFromPassphrase(passphrase, HashType::kHashSize,
                          [] { return std::unique_ptr<Hash>(new HashType); });
    }

    // Where the chunked operations take their bytes from and put them: read fills the start of
    // the buffer it is given and returns how many bytes it put there (fewer at the end); write
    // takes every byte it is given.
    using ReadBytes = std::function<std::size_t(std::span<uint8_t> buffer)>;
    using WriteBytes = std::function<void(std::span<const uint8_t> bytes)>;

    // Reads size bytes in chunks of 8192 through one buffer, ciphers each chunk in place and
    // writes it out. The number of reads is fixed by size: a short read does not end the loop.
    // Returns the number of bytes actually read.
    uint64_t encipherStream(uint64_t size, const ReadBytes& read, const WriteBytes& write);
    uint64_t decipherStream(uint64_t size, const ReadBytes& read, const WriteBytes& write);

    bool keyReady() const { return m_keyReady; }

protected:
    bool m_keyReady = false;

private:
    // The cipher's own keying, run by setupKey alone, once the size has passed and keyReady is
    // set. This class holds no key material, so here it does nothing.
    virtual void finishKeying(std::span<const uint8_t> key, uint32_t sizeBits);

    // setupFromPassphrase's work: hashSizeBits from the hash class, makeHash for its one object.
    void keyFromPassphrase(const std::string& passphrase, int hashSizeBits,
                           const std::function<std::unique_ptr<Hash>()>& makeHash);
    uint64_t processStream(uint64_t size, const ReadBytes& read, const WriteBytes& write,
                           bool enciphering);
};
