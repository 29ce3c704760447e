// The chaining modes written out one block (or byte) at a time over OpenSSL's Blowfish, which the
// mode tests compare the library with, and the keyed objects the tests run: Blowfish itself, and a
// cipher that gives the base class nothing but its two block primitives.
#pragma once

#include "crypto/blowfish.h"
#include "cryptotest.h"

#include <openssl/blowfish.h>

#include <cstddef>
#include <cstdint>
#include <vector>

inline const Bytes testKey = fromHex("0123456789ABCDEFF0E1D2C3B4A59687");
inline constexpr TCL_ciphermode allModes[] = {cmCBC, cmCFB8bit, cmCFBblock, cmOFB, cmCTR};
const char* modeName(TCL_ciphermode m);

// The modes written out one block (or byte) at a time over OpenSSL's Blowfish, keeping the
// chaining vector across calls like the object does.
struct ReferenceModes {
    BF_KEY key;
    uint8_t cv[8];

    ReferenceModes(const Bytes& k, const uint8_t* iv);
    void e(uint8_t* b) { BF_ecb_encrypt(b, b, &key, BF_ENCRYPT); }
    void d(uint8_t* b) { BF_ecb_encrypt(b, b, &key, BF_DECRYPT); }
    static void increment(uint8_t* c);
    // The mode over in, from the chaining vector cv, which it leaves as the object would.
    Bytes run(TCL_ciphermode mode, bool encipher, const Bytes& in);
};

// The object's call for a mode and direction.
using ModeCall = void (TCL_blockcipher64::*)(const void*, void*, uint32_t);
ModeCall modeCall(TCL_ciphermode m, bool encipher);

// A 64-bit cipher that supplies nothing but the two block primitives (Blowfish's, from an inner
// object keyed alike): every mode then runs through the base class's one-block-at-a-time
// defaults, which Blowfish never uses but any other cipher would.
class UnbatchedBlowfish : public TCL_blockcipher64 {
public:
    int MaxKeySize() const override { return TCL_blowfish::ClassMaxKeySize(); }
    void Wipe() override {
        m_blowfish.Wipe();
        TCL_blockcipher64::Wipe();
    }
    void EncipherBlock(const void* in, void* out) override { m_blowfish.EncipherBlock(in, out); }
    void DecipherBlock(const void* in, void* out) override { m_blowfish.DecipherBlock(in, out); }

private:
    void ExpandKey(const void* key, uint32_t sizeBits) override {
        m_blowfish.SetupKey(key, sizeBits, nullptr);
    }

    TCL_blowfish m_blowfish;
};

// A cipher of the given class keyed with testKey (and iv, or the default one), run in a mode.
template <class Cipher> struct KeyedAs {
    Cipher c;
    explicit KeyedAs(const uint8_t* iv = nullptr) {
        c.SetupKey(testKey.data(), static_cast<uint32_t>(8 * testKey.size()), iv);
    }
    Bytes run(TCL_ciphermode m, bool encipher, const Bytes& in) {
        Bytes out(in.size());
        (c.*modeCall(m, encipher))(in.data(), out.data(), static_cast<uint32_t>(in.size()));
        return out;
    }
    Bytes runInPlace(TCL_ciphermode m, bool encipher, Bytes buf) {
        (c.*modeCall(m, encipher))(buf.data(), buf.data(), static_cast<uint32_t>(buf.size()));
        return buf;
    }
    Bytes cv() {
        Bytes v(8);
        c.GetChainVector(v.data());
        return v;
    }
};

using Keyed = KeyedAs<TCL_blowfish>;
// The lengths every mode is checked at: 0 to 40 bytes, and around 8 KiB.
std::vector<std::size_t> testLengths();
