// The base classes of the cipher library: TCL_cipher (keying, wiping, buffer, text and stream
// operations), TCL_blockcipher (chaining mode and the block interface), TCL_hash (incremental
// digests), the hash class descriptor handed to SetupFromPassphrase, and the library's
// exception classes.
//
// Class-level queries are static functions named Class...() that answer without an object; the
// virtual instance accessors of the same meaning (Id(), Algorithm(), ...) return the same values.
// The setters SetId, SetAlgorithm, SetMaxKeySize, SetBlockSize and SetHashSize accept a value
// and ignore it: these describe the class, not the object.
//
// Keying has one way in, SetupKey, which is not virtual: it checks the size and sets KeyReady,
// and only then hands over to the cipher's own keying, a private virtual step that no caller can
// run on its own. So no key schedule can run on an object that is not keyed, and no object can be
// marked keyed without its schedule having run.
#pragma once

#include "platform/component.h"
#include "platform/exception.h"

#include <cstdint>
#include <string>

class TStream;

class ECL_cipher : public Exception {
public:
    using Exception::Exception;
};

class ECL_blockcipher : public ECL_cipher {
public:
    using ECL_cipher::ECL_cipher;
};

// Derives directly from Exception, not from the cipher exceptions.
class ECL_hash : public Exception {
public:
    using Exception::Exception;
};

enum TCL_ciphermode : uint8_t { cmCBC, cmCFB8bit, cmCFBblock, cmOFB, cmCTR };

// ============================================================================================
// Hash base
// ============================================================================================

class TCL_hash : public TComponent {
public:
    explicit TCL_hash(TComponent* owner = nullptr) : TComponent(owner) {}
    // A subclass wipes its own state in its destructor when HashReady() is still true.
    ~TCL_hash() override = default;

    static int ClassId() { return -1; }
    static std::string ClassAlgorithm() { return {}; }
    static int ClassHashSize() { return -1; }
    static bool ClassSelfCheck() { return false; }

    virtual int Id() const { return ClassId(); }
    virtual std::string Algorithm() const { return ClassAlgorithm(); }
    virtual int HashSize() const { return ClassHashSize(); }
    virtual bool SelfCheck() const { return ClassSelfCheck(); }
    void SetId(int) {}
    void SetAlgorithm(const std::string&) {}
    void SetHashSize(int) {}

    virtual void StartDigest() {}
    // digest must hold HashSize() / 8 bytes.
    virtual void FinishDigest(void* digest) { (void)digest; }
    virtual void Wipe() {}
    virtual void HashBytes(const void* buffer, uint32_t size) {
        (void)buffer;
        (void)size;
    }

    // Feeds the bytes of text, no terminator and no length prefix.
    void HashText(const std::string& text);

    bool HashReady() const { return m_hashReady; }

protected:
    bool m_hashReady = false;
};

// A hash class as SetupFromPassphrase receives it: the digest size answered without an object,
// and a factory for objects.
struct TCL_hashclass {
    int (*HashSize)(); // bits, answered without an object
    TCL_hash* (*Create)(TComponent* owner);
};

// ============================================================================================
// Cipher base
// ============================================================================================

class TCL_cipher : public TComponent {
public:
    explicit TCL_cipher(TComponent* owner = nullptr) : TComponent(owner) {}
    // Each subclass wipes its own key material in its destructor while KeyReady() is true.
    ~TCL_cipher() override = default;

    static int ClassId() { return -1; }
    static std::string ClassAlgorithm() { return {}; }
    static int ClassMaxKeySize() { return -1; }
    static bool ClassSelfCheck() { return false; }

    virtual int Id() const { return ClassId(); }
    virtual std::string Algorithm() const { return ClassAlgorithm(); }
    virtual int MaxKeySize() const { return ClassMaxKeySize(); }
    virtual bool SelfCheck() const { return ClassSelfCheck(); }
    void SetId(int) {}
    void SetAlgorithm(const std::string&) {}
    void SetMaxKeySize(int) {}

    // Wipes a keyed object first, then checks the size: 0, not a multiple of 4, or above
    // MaxKeySize() (compared unsigned) raises ECL_cipher "Invalid key size" and leaves the object
    // unkeyed. Otherwise sets KeyReady and runs the cipher's own keying (finishKeying). iv points
    // to one block or is nullptr.
    void SetupKey(const void* key, uint32_t sizeBits, const void* iv);
    // Overwrites key material and clears KeyReady. Never raises.
    virtual void Wipe();
    virtual void Restart() {}
    // in may equal out; the output is as long as the input.
    virtual void Encipher(const void* in, void* out, uint32_t count);
    virtual void Decipher(const void* in, void* out, uint32_t count);
    // Bytes -> Base64 text, and back.
    virtual std::string EncipherText(const std::string& text);
    virtual std::string DecipherText(const std::string& text);

    // Keys with the digest of passphrase (no IV), at most MaxKeySize() bits of it. Any failure on
    // the way is replaced by ECL_cipher "Unable to allocate sufficient memory for hash digest".
    void SetupFromPassphrase(const std::string& passphrase, const TCL_hashclass& hashClass);

    // Reads size bytes in chunks of 8192 through one buffer, ciphers each chunk in place and
    // writes it out. The number of reads is fixed by size: a short read does not end the loop.
    // Returns the number of bytes actually read.
    uint32_t EncipherStream(TStream& input, TStream& output, uint32_t size);
    uint32_t DecipherStream(TStream& input, TStream& output, uint32_t size);

    bool KeyReady() const { return m_keyReady; }

protected:
    bool m_keyReady = false;

private:
    // The cipher's own keying, run by SetupKey alone, once the size has passed and KeyReady is
    // set. This class holds no key material, so here it does nothing.
    virtual void finishKeying(const void* key, uint32_t sizeBits, const void* iv);

    uint32_t processStream(TStream& input, TStream& output, uint32_t size, bool encipher);
};

// ============================================================================================
// Block cipher base
// ============================================================================================

class TCL_blockcipher : public TCL_cipher {
public:
    explicit TCL_blockcipher(TComponent* owner = nullptr) : TCL_cipher(owner) {}

    static int ClassBlockSize() { return -1; }
    virtual int BlockSize() const { return ClassBlockSize(); }
    void SetBlockSize(int) {}

    // The mode Encipher and Decipher use; cmCBC on a new object.
    TCL_ciphermode CipherMode() const { return m_cipherMode; }
    void SetCipherMode(TCL_ciphermode mode) { m_cipherMode = mode; }

    // Dispatch on CipherMode() to the chaining operation of that mode; the chain is not restarted.
    void Encipher(const void* in, void* out, uint32_t count) override;
    void Decipher(const void* in, void* out, uint32_t count) override;
    // Always CFB 8-bit, whatever CipherMode() says; calls chain on from one to the next.
    std::string EncipherText(const std::string& text) override;
    std::string DecipherText(const std::string& text) override;

    // The operations below do nothing in this class; TCL_blockcipher64 and the concrete cipher
    // implement them.
    virtual void LoadIV(const void* iv) { (void)iv; }
    virtual void GetChainVector(void* dest) { (void)dest; }
    virtual void EncipherBlock(const void* in, void* out) {
        (void)in;
        (void)out;
    }
    virtual void DecipherBlock(const void* in, void* out) {
        (void)in;
        (void)out;
    }
    virtual void EncipherCBC(const void* in, void* out, uint32_t count) { noop(in, out, count); }
    virtual void DecipherCBC(const void* in, void* out, uint32_t count) { noop(in, out, count); }
    virtual void EncipherCFB8bit(const void* in, void* out, uint32_t count) {
        noop(in, out, count);
    }
    virtual void DecipherCFB8bit(const void* in, void* out, uint32_t count) {
        noop(in, out, count);
    }
    virtual void EncipherCFBblock(const void* in, void* out, uint32_t count) {
        noop(in, out, count);
    }
    virtual void DecipherCFBblock(const void* in, void* out, uint32_t count) {
        noop(in, out, count);
    }
    virtual void EncipherOFB(const void* in, void* out, uint32_t count) { noop(in, out, count); }
    virtual void DecipherOFB(const void* in, void* out, uint32_t count) { noop(in, out, count); }
    virtual void EncipherCTR(const void* in, void* out, uint32_t count) { noop(in, out, count); }
    virtual void DecipherCTR(const void* in, void* out, uint32_t count) { noop(in, out, count); }

private:
    static void noop(const void*, void*, uint32_t) {}

    TCL_ciphermode m_cipherMode = cmCBC;
};
