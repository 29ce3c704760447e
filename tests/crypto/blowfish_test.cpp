// Blowfish: the published known answers, agreement with OpenSSL's Blowfish for keys of every
// length, the key sizes below one byte, rekeying, wiping and the unkeyed state.
#include "crypto/blowfish.h"
#include "cryptotest.h"

#include <gtest/gtest.h>
#include <openssl/blowfish.h>

#include <algorithm>
#include <cstring>

namespace {

Bytes encipherBlock(Blowfish& c, const Bytes& plain) {
    Bytes out(8);
    c.encipherBlock(blockOf(plain), blockOf(out));
    return out;
}

Bytes opensslEncipher(const Bytes& key, const Bytes& plain) {
    BF_KEY k;
    BF_set_key(&k, static_cast<int>(key.size()), key.data());
    Bytes out(8);
    BF_ecb_encrypt(plain.data(), out.data(), &k, BF_ENCRYPT);
    return out;
}

} // namespace

TEST(Blowfish, PublishedVectorsEncipherAndDecipher) {
    const auto records = readVectorFile("blowfish.vec");
    ASSERT_EQ(records.size(), 34u + 24u);
    Blowfish c;
    for (const auto& r : records) {
        SCOPED_TRACE("blowfish.vec line " + std::to_string(r.line));
        const Bytes key = fromHex(r.fields.at("Key"));
        const Bytes in = fromHex(r.fields.at("In"));
        const Bytes out = fromHex(r.fields.at("Out"));
        c.setupKey(key, static_cast<uint32_t>(8 * key.size()));
        EXPECT_EQ(toHex(encipherBlock(c, in)), toHex(out));
        Bytes back(8);
        c.decipherBlock(blockOf(out), blockOf(back));
        EXPECT_EQ(toHex(back), toHex(in));
    }
}

TEST(Blowfish, ClassQueriesAndSelfCheck) {
    EXPECT_TRUE(Blowfish::selfCheck());
    static_assert(Blowfish::kId == 5 && Blowfish::kMaxKeySize == 448 && Blowfish::kBlockSize == 64);
    EXPECT_EQ(Blowfish::kAlgorithm, "Blowfish");
    // Through a base reference the key size answers the same, and a new object is in CBC.
    Blowfish c;
    BlockCipher& base = c;
    EXPECT_EQ(base.maxKeySize(), 448);
    EXPECT_EQ(base.cipherMode(), CipherMode::Cbc);
}

// Random keys of every length 1..56 bytes, several blocks each, both directions.
TEST(Blowfish, AgreesWithOpenSslForEveryKeyLength) {
    auto rng = seededRandom();
    Blowfish c;
    for (std::size_t len = 1; len <= 56; ++len) {
        SCOPED_TRACE("key length " + std::to_string(len));
        const Bytes key = randomBytes(rng, len);
        c.setupKey(key, static_cast<uint32_t>(8 * len));
        BF_KEY k;
        BF_set_key(&k, static_cast<int>(len), key.data());
        for (int i = 0; i < 4; ++i) {
            const Bytes plain = randomBytes(rng, 8);
            Bytes expected(8), got(8), back(8);
            BF_ecb_encrypt(plain.data(), expected.data(), &k, BF_ENCRYPT);
            c.encipherBlock(blockOf(plain), blockOf(got));
            ASSERT_EQ(toHex(got), toHex(expected));
            c.decipherBlock(blockOf(got), blockOf(back));
            ASSERT_EQ(toHex(back), toHex(plain));
        }
    }
}

TEST(Blowfish, KeysThatAreNotWholeBytes) {
    const Bytes plain = fromHex("0123456789ABCDEF");
    Blowfish c;
    // 12 bits use key byte 0 only, like an 8-bit key.
    const uint8_t key12[2] = {0xA5, 0x3C};
    c.setupKey(key12, 12);
    EXPECT_EQ(toHex(encipherBlock(c, plain)), toHex(opensslEncipher({0xA5}, plain)));
    // 4 bits: no key byte at all; the P-array is left unxored, which is what an all-zero key
    // does too. The published vector for key 0000000000000000 therefore applies.
    const uint8_t key4 = 0xF0;
    c.setupKey({&key4, 1}, 4);
    EXPECT_EQ(toHex(encipherBlock(c, Bytes(8, 0))), "4EF997456198DD78");
    EXPECT_EQ(toHex(encipherBlock(c, plain)), toHex(opensslEncipher(Bytes(4, 0), plain)));
}

TEST(Blowfish, RekeyingDependsOnlyOnTheLastKey) {
    const Bytes k1 = fromHex("0123456789ABCDEF"), k2 = fromHex("FEDCBA98765432100011");
    const Bytes plain = fromHex("1122334455667788");
    Blowfish once;
    once.setupKey(k1, 64);
    Blowfish thrice;
    thrice.setupKey(k1, 64);
    thrice.setupKey(k2, 80);
    thrice.setupKey(k1, 64);
    EXPECT_EQ(toHex(encipherBlock(thrice, plain)), toHex(encipherBlock(once, plain)));
    EXPECT_TRUE(std::equal(std::begin(thrice.pArray()), std::end(thrice.pArray()),
                           std::begin(once.pArray())));
}

TEST(Blowfish, InPlaceEqualsSeparateBuffers) {
    const Bytes key = fromHex("7CA110454A1A6E57");
    Blowfish c;
    c.setupKey(key, 64);
    Bytes block = fromHex("01A1D6D039776742");
    c.encipherBlock(blockOf(block), blockOf(block));
    EXPECT_EQ(toHex(block), "59C68245EB05282B");
    c.decipherBlock(blockOf(block), blockOf(block));
    EXPECT_EQ(toHex(block), "01A1D6D039776742");
}

TEST(Blowfish, NewAndWipedObjectsHoldNoKey) {
    auto allFF = [](const Blowfish& c) {
        const auto* s = reinterpret_cast<const uint8_t*>(c.sBoxes());
        const auto* p = reinterpret_cast<const uint8_t*>(c.pArray());
        return std::all_of(s, s + 4096, [](uint8_t b) { return b == 0xFF; }) &&
               std::all_of(p, p + 72, [](uint8_t b) { return b == 0xFF; }) &&
               std::ranges::all_of(c.initVector(), [](uint8_t b) { return b == 0xFF; }) &&
               std::ranges::all_of(c.chainVector(), [](uint8_t b) { return b == 0xFF; });
    };
    Blowfish c;
    EXPECT_TRUE(allFF(c));
    EXPECT_FALSE(c.keyReady());
    uint8_t block[8] = {1, 2, 3, 4, 5, 6, 7, 8}, out[8] = {};
    EXPECT_THROW(c.encipherBlock(block, out), BlockCipherError);
    EXPECT_THROW(c.decipherBlock(block, out), BlockCipherError);
    EXPECT_TRUE(std::all_of(out, out + 8, [](uint8_t b) { return b == 0; })) << "output touched";

    const Bytes key = fromHex("0123456789ABCDEF");
    c.setupKey(key, 64);
    EXPECT_FALSE(allFF(c));
    c.wipe();
    EXPECT_TRUE(allFF(c));
    EXPECT_FALSE(c.keyReady());
    try {
        c.encipherBlock(block, out);
        FAIL() << "no exception";
    } catch (const BlockCipherError& e) {
        EXPECT_STREQ(e.what(), "Cipher not initialized");
    }
    c.wipe(); // a second wipe is harmless
    EXPECT_FALSE(c.keyReady());
}

// The key schedule is keying's own step: no caller can reach it but through setupKey, so no
// keyed tables can sit behind a false keyReady (which the destructor and wipe's callers take to
// mean there is nothing to wipe). A keying refused on a new, a keyed or a wiped object leaves
// the tables as wiped.
template <class CipherType>
concept KeyScheduleCallable = requires(CipherType& c, std::span<const uint8_t> key) {
    c.expandKey(key, 64u);
};
static_assert(!KeyScheduleCallable<Blowfish> && !KeyScheduleCallable<BlockCipher64>);

TEST(Blowfish, ARefusedKeyingLeavesNoKey) {
    const Bytes key = fromHex("0123456789ABCDEF");
    Blowfish fresh, keyed, wiped;
    keyed.setupKey(key, 64);
    wiped.setupKey(key, 64);
    wiped.wipe();
    for (Blowfish* c : {&fresh, &keyed, &wiped}) {
        try {
            c->setupKey(key, 0);
            ADD_FAILURE() << "no exception";
        } catch (const CipherError& e) {
            EXPECT_STREQ(e.what(), "Invalid key size");
        }
        EXPECT_FALSE(c->keyReady());
        const auto* s = reinterpret_cast<const uint8_t*>(c->sBoxes());
        const auto* p = reinterpret_cast<const uint8_t*>(c->pArray());
        EXPECT_TRUE(std::all_of(s, s + 4096, [](uint8_t b) { return b == 0xFF; }));
        EXPECT_TRUE(std::all_of(p, p + 72, [](uint8_t b) { return b == 0xFF; }));
    }
}

// The destructor of a keyed object wipes it: the storage it leaves behind holds 0xFF where the
// tables, the IV and the chain were (the wipe must survive the object's end).
TEST(Blowfish, DestructorWipesAKeyedObject) {
    alignas(Blowfish) unsigned char storage[sizeof(Blowfish)];
    auto* c = new (storage) Blowfish;
    const Bytes key = fromHex("0123456789ABCDEF");
    c->setupKey(key, 64);
    auto at = [&](const void* p) { return static_cast<const unsigned char*>(p) - storage; };
    const std::pair<std::ptrdiff_t, std::ptrdiff_t> parts[] = {{at(c->sBoxes()), 4096},
                                                               {at(c->pArray()), 72},
                                                               {at(c->initVector().data()), 8},
                                                               {at(c->chainVector().data()), 8}};
    auto allFF = [&](std::ptrdiff_t from, std::ptrdiff_t n) {
        return std::all_of(storage + from, storage + from + n,
                           [](unsigned char b) { return b == 0xFF; });
    };
    for (const auto& [from, n] : parts)
        EXPECT_FALSE(allFF(from, n)) << "keyed: offset " << from;
    c->~Blowfish();
    for (const auto& [from, n] : parts)
        EXPECT_TRUE(allFF(from, n)) << "destroyed: offset " << from;
}
