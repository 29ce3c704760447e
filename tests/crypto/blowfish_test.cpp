// Blowfish: the published known answers, agreement with OpenSSL's Blowfish for keys of every
// length, the key sizes below one byte, rekeying, wiping and the unkeyed state.
#include "crypto/blowfish.h"
#include "cryptotest.h"

#include <gtest/gtest.h>
#include <openssl/blowfish.h>

#include <algorithm>
#include <cstring>

namespace {

Bytes encipherBlock(TCL_blowfish& c, const Bytes& plain) {
    Bytes out(8);
    c.EncipherBlock(plain.data(), out.data());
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
    TCL_blowfish c;
    for (const auto& r : records) {
        SCOPED_TRACE("blowfish.vec line " + std::to_string(r.line));
        const Bytes key = fromHex(r.fields.at("Key"));
        const Bytes in = fromHex(r.fields.at("In"));
        const Bytes out = fromHex(r.fields.at("Out"));
        c.SetupKey(key.data(), static_cast<uint32_t>(8 * key.size()), nullptr);
        EXPECT_EQ(toHex(encipherBlock(c, in)), toHex(out));
        Bytes back(8);
        c.DecipherBlock(out.data(), back.data());
        EXPECT_EQ(toHex(back), toHex(in));
    }
}

TEST(Blowfish, ClassQueriesAndSelfCheck) {
    EXPECT_TRUE(TCL_blowfish::ClassSelfCheck());
    TCL_blowfish c;
    EXPECT_TRUE(c.SelfCheck());
    EXPECT_EQ(TCL_blowfish::ClassId(), 5);
    EXPECT_EQ(TCL_blowfish::ClassAlgorithm(), "Blowfish");
    EXPECT_EQ(TCL_blowfish::ClassMaxKeySize(), 448);
    EXPECT_EQ(TCL_blowfish::ClassBlockSize(), 64);
    // Through a base pointer the virtual accessors answer the same; writes change nothing.
    TCL_blockcipher& base = c;
    base.SetId(1);
    base.SetAlgorithm("x");
    base.SetMaxKeySize(8);
    base.SetBlockSize(8);
    EXPECT_EQ(base.Id(), 5);
    EXPECT_EQ(base.Algorithm(), "Blowfish");
    EXPECT_EQ(base.MaxKeySize(), 448);
    EXPECT_EQ(base.BlockSize(), 64);
    EXPECT_EQ(base.CipherMode(), cmCBC);
}

// Random keys of every length 1..56 bytes, several blocks each, both directions.
TEST(Blowfish, AgreesWithOpenSslForEveryKeyLength) {
    auto rng = SeededRandom();
    TCL_blowfish c;
    for (std::size_t len = 1; len <= 56; ++len) {
        SCOPED_TRACE("key length " + std::to_string(len));
        const Bytes key = randomBytes(rng, len);
        c.SetupKey(key.data(), static_cast<uint32_t>(8 * len), nullptr);
        BF_KEY k;
        BF_set_key(&k, static_cast<int>(len), key.data());
        for (int i = 0; i < 4; ++i) {
            const Bytes plain = randomBytes(rng, 8);
            Bytes expected(8), got(8), back(8);
            BF_ecb_encrypt(plain.data(), expected.data(), &k, BF_ENCRYPT);
            c.EncipherBlock(plain.data(), got.data());
            ASSERT_EQ(toHex(got), toHex(expected));
            c.DecipherBlock(got.data(), back.data());
            ASSERT_EQ(toHex(back), toHex(plain));
        }
    }
}

TEST(Blowfish, KeysThatAreNotWholeBytes) {
    const Bytes plain = fromHex("0123456789ABCDEF");
    TCL_blowfish c;
    // 12 bits use key byte 0 only, like an 8-bit key.
    const uint8_t key12[2] = {0xA5, 0x3C};
    c.SetupKey(key12, 12, nullptr);
    EXPECT_EQ(toHex(encipherBlock(c, plain)), toHex(opensslEncipher({0xA5}, plain)));
    // 4 bits: no key byte at all; the P-array is left unxored, which is what an all-zero key
    // does too. The published vector for key 0000000000000000 therefore applies.
    const uint8_t key4 = 0xF0;
    c.SetupKey(&key4, 4, nullptr);
    EXPECT_EQ(toHex(encipherBlock(c, Bytes(8, 0))), "4EF997456198DD78");
    EXPECT_EQ(toHex(encipherBlock(c, plain)), toHex(opensslEncipher(Bytes(4, 0), plain)));
}

TEST(Blowfish, RekeyingDependsOnlyOnTheLastKey) {
    const Bytes k1 = fromHex("0123456789ABCDEF"), k2 = fromHex("FEDCBA98765432100011");
    const Bytes plain = fromHex("1122334455667788");
    TCL_blowfish once;
    once.SetupKey(k1.data(), 64, nullptr);
    TCL_blowfish thrice;
    thrice.SetupKey(k1.data(), 64, nullptr);
    thrice.SetupKey(k2.data(), 80, nullptr);
    thrice.SetupKey(k1.data(), 64, nullptr);
    EXPECT_EQ(toHex(encipherBlock(thrice, plain)), toHex(encipherBlock(once, plain)));
    EXPECT_TRUE(std::equal(std::begin(thrice.PArray()), std::end(thrice.PArray()),
                           std::begin(once.PArray())));
}

TEST(Blowfish, InPlaceEqualsSeparateBuffers) {
    const Bytes key = fromHex("7CA110454A1A6E57");
    TCL_blowfish c;
    c.SetupKey(key.data(), 64, nullptr);
    Bytes block = fromHex("01A1D6D039776742");
    c.EncipherBlock(block.data(), block.data());
    EXPECT_EQ(toHex(block), "59C68245EB05282B");
    c.DecipherBlock(block.data(), block.data());
    EXPECT_EQ(toHex(block), "01A1D6D039776742");
}

TEST(Blowfish, NewAndWipedObjectsHoldNoKey) {
    auto allFF = [](const TCL_blowfish& c) {
        const auto* s = reinterpret_cast<const uint8_t*>(c.SBoxes());
        const auto* p = reinterpret_cast<const uint8_t*>(c.PArray());
        return std::all_of(s, s + 4096, [](uint8_t b) { return b == 0xFF; }) &&
               std::all_of(p, p + 72, [](uint8_t b) { return b == 0xFF; }) &&
               std::all_of(c.InitVector(), c.InitVector() + 8,
                           [](uint8_t b) { return b == 0xFF; }) &&
               std::all_of(c.ChainVector(), c.ChainVector() + 8,
                           [](uint8_t b) { return b == 0xFF; });
    };
    TCL_blowfish c;
    EXPECT_TRUE(allFF(c));
    EXPECT_FALSE(c.KeyReady());
    uint8_t block[8] = {1, 2, 3, 4, 5, 6, 7, 8}, out[8] = {};
    EXPECT_THROW(c.EncipherBlock(block, out), ECL_blockcipher);
    EXPECT_THROW(c.DecipherBlock(block, out), ECL_blockcipher);
    EXPECT_TRUE(std::all_of(out, out + 8, [](uint8_t b) { return b == 0; })) << "output touched";

    const Bytes key = fromHex("0123456789ABCDEF");
    c.SetupKey(key.data(), 64, nullptr);
    EXPECT_FALSE(allFF(c));
    c.Wipe();
    EXPECT_TRUE(allFF(c));
    EXPECT_FALSE(c.KeyReady());
    try {
        c.EncipherBlock(block, out);
        FAIL() << "no exception";
    } catch (const ECL_blockcipher& e) {
        EXPECT_STREQ(e.what(), "Cipher not initialized");
    }
    c.Wipe(); // a second wipe is harmless
    EXPECT_FALSE(c.KeyReady());
}

// The key schedule is keying's own step: no caller can reach it but through SetupKey, so no
// keyed tables can sit behind a false KeyReady (which the destructor and Wipe's callers take to
// mean there is nothing to wipe). A keying refused on a new, a keyed or a wiped object leaves
// the tables as wiped.
template <class Cipher>
concept KeyScheduleCallable = requires(Cipher& c, const void* key) {
    c.ExpandKey(key, 64u);
};
static_assert(!KeyScheduleCallable<TCL_blowfish> && !KeyScheduleCallable<TCL_blockcipher64>);

TEST(Blowfish, ARefusedKeyingLeavesNoKey) {
    const Bytes key = fromHex("0123456789ABCDEF");
    TCL_blowfish fresh, keyed, wiped;
    keyed.SetupKey(key.data(), 64, nullptr);
    wiped.SetupKey(key.data(), 64, nullptr);
    wiped.Wipe();
    for (TCL_blowfish* c : {&fresh, &keyed, &wiped}) {
        try {
            c->SetupKey(key.data(), 0, nullptr);
            ADD_FAILURE() << "no exception";
        } catch (const ECL_cipher& e) {
            EXPECT_STREQ(e.what(), "Invalid key size");
        }
        EXPECT_FALSE(c->KeyReady());
        const auto* s = reinterpret_cast<const uint8_t*>(c->SBoxes());
        const auto* p = reinterpret_cast<const uint8_t*>(c->PArray());
        EXPECT_TRUE(std::all_of(s, s + 4096, [](uint8_t b) { return b == 0xFF; }));
        EXPECT_TRUE(std::all_of(p, p + 72, [](uint8_t b) { return b == 0xFF; }));
    }
}

// The destructor of a keyed object wipes it; the owner frees what it still owns.
TEST(Blowfish, OwnerFreesItsCiphers) {
    TComponent owner;
    auto* c = new TCL_blowfish(&owner);
    const Bytes key = fromHex("0123456789ABCDEF");
    c->SetupKey(key.data(), 64, nullptr);
    EXPECT_EQ(owner.ComponentCount(), 1);
    delete c;
    EXPECT_EQ(owner.ComponentCount(), 0);
    new TCL_blowfish(&owner); // freed by owner's destructor (ASan would report a leak)
    EXPECT_EQ(owner.ComponentCount(), 1);
}
