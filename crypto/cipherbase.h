// The base classes of the cipher library: Cipher (keying, wiping, buffer, text and stream
// operations), BlockCipher (chaining mode and the block interface), Hash (incremental
// digests), the hash class descriptor handed to setupFromPassphrase, and the library's
// exception classes.
//
// Class-level queries are static functions named Class...() that answer without an object; the
// virtual instance accessors of the same meaning (id(), algorithm(), ...) return the same values.
// The setters setId, setAlgorithm, setMaxKeySize, setBlockSize and setHashSize accept a value
// and ignore it: these describe the class, not the object.
//
// Keying has one way in, setupKey, which is not virtual: it checks the size and sets keyReady,
// and only then hands over to the cipher's own keying, a private virtual step that no caller can
// run on its own. So no key schedule can run on an object that is not keyed, and no object can be
// marked keyed without its schedule having run.
#pragma once

#include "platform/exception.h"

#include <cstdint>
#include <string>

class Stream;

class CipherError : public Exception {
public:
    using Exception::Exception;
};

class BlockCipherError : public CipherError {
public:
    using CipherError::CipherError;
};

// Derives directly from Exception, not from the cipher exceptions.
class HashError : public Exception {
public:
    using Exception::Exception;
};

// The chaining mode that encipher() and decipher() use.
enum class CipherMode : uint8_t { Cbc, Cfb8Bit, CfbBlock, Ofb, Ctr };

// ============================================================================================
// Hash base
// ============================================================================================

class Hash {
public:
    Hash() = default;
    // A subclass wipes its own state in its destructor when hashReady() is still true.
    virtual ~Hash() = default;
    Hash(const Hash&) = delete;
    Hash& operator=(const Hash&) = delete;

    static int classId() { return -1; }
    static std::string classAlgorithm() { return {}; }
    static int classHashSize() { return -1; }
    static bool classSelfCheck() { return false; }

    virtual int id() const { return classId(); }
    virtual std::string algorithm() const { return classAlgorithm(); }
    virtual int hashSize() const { return classHashSize(); }
    virtual bool selfCheck() const { return classSelfCheck(); }
    void setId(int) {}
    void setAlgorithm(const std::string&) {}
    void setHashSize(int) {}

    virtual void startDigest() {}
    // digest must hold hashSize() / 8 bytes.
    virtual void finishDigest(void* digest) { (void)digest; }
    virtual void wipe() {}
    virtual void hashBytes(const void* buffer, uint32_t size) {
        (void)buffer;
        (void)size;
    }

    // Feeds the bytes of text, no terminator and no length prefix.
    void hashText(const std::string& text);

    bool hashReady() const { return m_hashReady; }

protected:
    bool m_hashReady = false;
};

// A hash class as setupFromPassphrase receives it: the digest size answered without an object,
// and a factory for objects.
struct HashClass {
    int (*hashSize)(); // bits, answered without an object
    Hash* (*create)();
};

// ============================================================================================
// Cipher base
// ============================================================================================

class Cipher {
public:
    Cipher() = default;
    // Each subclass wipes its own key material in its destructor while keyReady() is true.
    virtual ~Cipher() = default;
    Cipher(const Cipher&) = delete;
    Cipher& operator=(const Cipher&) = delete;

    static int classId() { return -1; }
    static std::string classAlgorithm() { return {}; }
    static int classMaxKeySize() { return -1; }
    static bool classSelfCheck() { return false; }

    virtual int id() const { return classId(); }
    virtual std::string algorithm() const { return classAlgorithm(); }
    virtual int maxKeySize() const { return classMaxKeySize(); }
    virtual bool selfCheck() const { return classSelfCheck(); }
    void setId(int) {}
    void setAlgorithm(const std::string&) {}
    void setMaxKeySize(int) {}

    // Wipes a keyed object first, then checks the size: 0, not a multiple of 4, or above
    // maxKeySize() (compared unsigned) raises CipherError "Invalid key size" and leaves the object
    // unkeyed. Otherwise sets keyReady and runs the cipher's own keying (finishKeying). iv points
    // to one block or is nullptr.
    void setupKey(const void* key, uint32_t sizeBits, const void* iv);
    // Overwrites key material and clears keyReady. Never raises.
    virtual void wipe();
    virtual void restart() {}
    // in may equal out; the output is as long as the input.
    virtual void encipher(const void* in, void* out, uint32_t count);
    virtual void decipher(const void* in, void* out, uint32_t count);
    // Bytes -> Base64 text, and back.
    virtual std::string encipherText(const std::string& text);
    virtual std::string decipherText(const std::string& text);

    // Keys with the digest of passphrase (no IV), at most maxKeySize() bits of it. Any failure on
    // the way is replaced by CipherError "Unable to allocate sufficient memory for hash digest".
    void setupFromPassphrase(const std::string& passphrase, const HashClass& hashClass);

    // Reads size bytes in chunks of 8192 through one buffer, ciphers each chunk in place and
    // writes it out. The number of reads is fixed by size: a short read does not end the loop.
    // Returns the number of bytes actually read.
    uint32_t encipherStream(Stream& input, Stream& output, uint32_t size);
    uint32_t decipherStream(Stream& input, Stream& output, uint32_t size);

    bool keyReady() const { return m_keyReady; }

protected:
    bool m_keyReady = false;

private:
    // The cipher's own keying, run by setupKey alone, once the size has passed and keyReady is
    // set. This class holds no key material, so here it does nothing.
    virtual void finishKeying(const void* key, uint32_t sizeBits, const void* iv);

    uint32_t processStream(Stream& input, Stream& output, uint32_t size, bool encipher);
};

// ============================================================================================
// Block cipher base
// ============================================================================================

class BlockCipher : public Cipher {
public:
    static int classBlockSize() { return -1; }
    virtual int blockSize() const { return classBlockSize(); }
    void setBlockSize(int) {}

    // The mode Encipher and Decipher use; CipherMode::Cbc on a new object.
    CipherMode cipherMode() const { return m_cipherMode; }
    void setCipherMode(CipherMode mode) { m_cipherMode = mode; }

    // Dispatch on CipherMode() to the chaining operation of that mode; the chain is not restarted.
    void encipher(const void* in, void* out, uint32_t count) override;
    void decipher(const void* in, void* out, uint32_t count) override;
    // Always CFB 8-bit, whatever CipherMode() says; calls chain on from one to the next.
    std::string encipherText(const std::string& text) override;
    std::string decipherText(const std::string& text) override;

    // The operations below do nothing in this class; BlockCipher64 and the concrete cipher
    // implement them.
    virtual void loadIv(const void* iv) { (void)iv; }
    virtual void getChainVector(void* dest) { (void)dest; }
    virtual void encipherBlock(const void* in, void* out) {
        (void)in;
        (void)out;
    }
    virtual void decipherBlock(const void* in, void* out) {
        (void)in;
        (void)out;
    }
    virtual void encipherCbc(const void* in, void* out, uint32_t count) { noop(in, out, count); }
    virtual void decipherCbc(const void* in, void* out, uint32_t count) { noop(in, out, count); }
    virtual void encipherCfb8Bit(const void* in, void* out, uint32_t count) {
        noop(in, out, count);
    }
    virtual void decipherCfb8Bit(const void* in, void* out, uint32_t count) {
        noop(in, out, count);
    }
    virtual void encipherCfbBlock(const void* in, void* out, uint32_t count) {
        noop(in, out, count);
    }
    virtual void decipherCfbBlock(const void* in, void* out, uint32_t count) {
        noop(in, out, count);
    }
    virtual void encipherOfb(const void* in, void* out, uint32_t count) { noop(in, out, count); }
    virtual void decipherOfb(const void* in, void* out, uint32_t count) { noop(in, out, count); }
    virtual void encipherCtr(const void* in, void* out, uint32_t count) { noop(in, out, count); }
    virtual void decipherCtr(const void* in, void* out, uint32_t count) { noop(in, out, count); }

private:
    static void noop(const void*, void*, uint32_t) {}

    CipherMode m_cipherMode = CipherMode::Cbc;
};
