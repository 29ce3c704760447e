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

inline const Bytes kTestKey = fromHex("0123456789ABCDEFF0E1D2C3B4A59687");
inline constexpr CipherMode allModes[] = {CipherMode::Cbc, CipherMode::Cfb8Bit,
                                          CipherMode::CfbBlock, CipherMode::Ofb, CipherMode::Ctr};
const char* modeName(CipherMode m);

// The modes written out one block (or byte) at a time over OpenSSL's Blowfish, keeping the
// chaining vector across calls like the object does.
struct ReferenceModes {
    BF_KEY key;
    uint8_t chain[8];

    ReferenceModes(const Bytes& k, const uint8_t* iv);
    void e(uint8_t* b) { BF_ecb_encrypt(b, b, &key, BF_ENCRYPT); }
    void d(uint8_t* b) { BF_ecb_encrypt(b, b, &key, BF_DECRYPT); }
    static void increment(uint8_t* c);
    // The mode over in, from the chain block, which it leaves as the object would.
    Bytes run(CipherMode mode, bool encipher, const Bytes& in);
};

// The object's run of a mode in a direction.
void runMode(BlockCipher64& c, CipherMode m, bool encipher, const uint8_t* in, uint8_t* out,
             std::size_t count);

// A 64-bit cipher that supplies nothing but the two block primitives (Blowfish's, from an inner
// object keyed alike): every mode then runs through the base class's one-block-at-a-time
// defaults, which Blowfish never uses but any other cipher would.
class UnbatchedBlowfish : public BlockCipher64 {
public:
    int maxKeySize() const override { return Blowfish::kMaxKeySize; }
    void wipe() override {
        m_blowfish.wipe();
        BlockCipher64::wipe();
    }
    void encipherBlock(std::span<const uint8_t, 8> in, std::span<uint8_t, 8> out) const override {
        m_blowfish.encipherBlock(in, out);
    }
    void decipherBlock(std::span<const uint8_t, 8> in, std::span<uint8_t, 8> out) const override {
        m_blowfish.decipherBlock(in, out);
    }

private:
    void expandKey(std::span<const uint8_t> key, uint32_t sizeBits) override {
        m_blowfish.setupKey(key, sizeBits);
    }

    Blowfish m_blowfish;
};

// A cipher of the given class keyed with testKey (and iv, or the default one), run in a mode.
template <class CipherType> struct KeyedAs {
    CipherType c;
    KeyedAs() { c.setupKey(kTestKey, static_cast<uint32_t>(8 * kTestKey.size())); }
    explicit KeyedAs(std::span<const uint8_t, 8> iv) {
        c.setupKey(kTestKey, static_cast<uint32_t>(8 * kTestKey.size()), iv);
    }
    Bytes run(CipherMode m, bool encipher, const Bytes& in) {
        Bytes out(in.size());
        runMode(c, m, encipher, in.data(), out.data(), in.size());
        return out;
    }
    Bytes runInPlace(CipherMode m, bool encipher, Bytes buf) {
        runMode(c, m, encipher, buf.data(), buf.data(), buf.size());
        return buf;
    }
    Bytes chain() {
        Bytes v(8);
        c.getChainVector(blockOf(v));
        return v;
    }
};

using Keyed = KeyedAs<Blowfish>;
// The lengths every mode is checked at: 0 to 40 bytes, and around 8 KiB.
std::vector<std::size_t> testLengths();
