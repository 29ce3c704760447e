// The five chaining modes of BlockCipher64 over Blowfish against a plain one-block-at-a-time
// model built on OpenSSL's Blowfish ECB (modereference.h), and against OpenSSL's own CBC, CFB and
// OFB where they agree: every mode and length, round trips, in-place buffers, splits across calls
// and CBC deciphered in parts. modestate_test.cpp covers the tail rules, the counter, the IV and
// chain vector, and the unkeyed and wiped states.
#include "modereference.h"

#include <gtest/gtest.h>
#include <openssl/blowfish.h>

#include <cstring>

// Every mode and length: the same output as the model, in place or not, the same chain vector
// afterwards, and a fresh object keyed alike deciphers it back, again in place or not.
template <class CipherType> void checkEveryModeAndLength(std::mt19937_64& rng) {
    for (CipherMode m : allModes) {
        for (std::size_t n : testLengths()) {
            SCOPED_TRACE(std::string(modeName(m)) + " length " + std::to_string(n));
            const Bytes plain = randomBytes(rng, n);
            ReferenceModes ref(kTestKey, nullptr);
            const Bytes expected = ref.run(m, true, plain);
            KeyedAs<CipherType> a, b, c, d;
            const Bytes got = a.run(m, true, plain);
            ASSERT_EQ(toHex(got), toHex(expected));
            ASSERT_EQ(toHex(b.runInPlace(m, true, plain)), toHex(expected));
            ASSERT_EQ(toHex(a.chain()), toHex(ref.chain, 8));
            ASSERT_EQ(toHex(c.run(m, false, got)), toHex(plain));
            ASSERT_EQ(toHex(d.runInPlace(m, false, got)), toHex(plain));
            ASSERT_EQ(toHex(c.chain()), toHex(ref.chain, 8)) << "both sides end on the same chain";
        }
    }
}

TEST(Modes, EveryModeAndLengthAgreesWithTheModelAndRoundTrips) {
    auto rng = seededRandom();
    checkEveryModeAndLength<Blowfish>(rng);
}

TEST(Modes, TheUnbatchedBlockPathsAgreeToo) {
    auto rng = seededRandom();
    checkEveryModeAndLength<UnbatchedBlowfish>(rng);
}

// OpenSSL's own chaining routines, started from our IV, where their semantics are ours: CBC for
// whole blocks; 64-bit CFB and OFB for one call of any length.
TEST(Modes, AgreeWithOpenSslChainingRoutines) {
    auto rng = seededRandom();
    BF_KEY key;
    BF_set_key(&key, static_cast<int>(kTestKey.size()), kTestKey.data());
    for (std::size_t n : {0, 5, 8, 24, 37, 8192, 8197}) {
        SCOPED_TRACE("length " + std::to_string(n));
        const Bytes plain = randomBytes(rng, n);
        Bytes expected(n);
        uint8_t iv[8];
        if (n % 8 == 0) {
            Keyed k;
            std::memcpy(iv, k.chain().data(), 8);
            BF_cbc_encrypt(plain.data(), expected.data(), static_cast<long>(n), &key, iv,
                           BF_ENCRYPT);
            EXPECT_EQ(toHex(k.run(CipherMode::Cbc, true, plain)), toHex(expected)) << "CBC";
        }
        {
            Keyed k;
            std::memcpy(iv, k.chain().data(), 8);
            int num = 0;
            BF_cfb64_encrypt(plain.data(), expected.data(), static_cast<long>(n), &key, iv, &num,
                             BF_ENCRYPT);
            EXPECT_EQ(toHex(k.run(CipherMode::CfbBlock, true, plain)), toHex(expected))
                << "CFB block";
        }
        {
            Keyed k;
            std::memcpy(iv, k.chain().data(), 8);
            int num = 0;
            BF_ofb64_encrypt(plain.data(), expected.data(), static_cast<long>(n), &key, iv, &num);
            EXPECT_EQ(toHex(k.run(CipherMode::Ofb, true, plain)), toHex(expected)) << "OFB";
        }
    }
}

// CFB 8-bit gives the same bytes however the data is split; the block modes only when every
// split falls on a multiple of 8, since a tail uses up a whole chaining step.
TEST(Modes, SplittingAcrossCalls) {
    auto rng = seededRandom();
    const Bytes plain = randomBytes(rng, 200);
    for (CipherMode m : allModes) {
        SCOPED_TRACE(modeName(m));
        Keyed whole;
        const Bytes once = whole.run(m, true, plain);
        for (bool blockAligned : {true, false}) {
            Keyed split;
            Bytes joined;
            std::size_t pos = 0;
            bool anyUnaligned = false;
            while (pos < plain.size()) {
                std::size_t piece = rng() % 30;
                if (blockAligned)
                    piece = piece / 8 * 8;
                piece = std::min(piece, plain.size() - pos);
                anyUnaligned |= piece % 8 != 0 && pos + piece < plain.size();
                const Bytes part = split.run(m, true, Bytes(&plain[pos], &plain[pos] + piece));
                joined.insert(joined.end(), part.begin(), part.end());
                pos += piece;
            }
            if (blockAligned || m == CipherMode::Cfb8Bit) {
                EXPECT_EQ(toHex(joined), toHex(once)) << "aligned " << blockAligned;
            } else if (anyUnaligned) {
                EXPECT_NE(toHex(joined), toHex(once));
            }
        }
    }
}

// CBC deciphered in parts, in place and in any order, each part started from the ciphertext
// block before it: the bytes of one decipherCbc call over the whole, and the object's chain
// vector untouched.
TEST(Modes, CbcPartsFromTheirPreviousBlocksMatchTheWholeCall) {
    auto rng = seededRandom();
    for (std::size_t n : {0, 5, 8, 13, 16, 40, 61, 200}) {
        SCOPED_TRACE("length " + std::to_string(n));
        const Bytes plain = randomBytes(rng, n);
        Keyed enc, whole, parts;
        const Bytes cipher = enc.run(CipherMode::Cbc, true, plain);
        ASSERT_EQ(toHex(whole.run(CipherMode::Cbc, false, cipher)), toHex(plain));
        const Bytes iv = parts.chain();
        std::vector<std::size_t> cuts = {0};
        while (cuts.back() < n)
            cuts.push_back(std::min(n, cuts.back() + 8 * (rng() % 4)));
        cuts.push_back(n);
        Bytes buf = cipher;
        // Cuts fall on block boundaries, the last at the end; empty parts are left out.
        std::vector<Bytes> prev(cuts.size());
        for (std::size_t k = 0; k + 1 < cuts.size(); ++k)
            if (cuts[k] < cuts[k + 1])
                prev[k] =
                    cuts[k] == 0 ? iv : Bytes(cipher.data() + cuts[k] - 8, cipher.data() + cuts[k]);
        for (std::size_t k = cuts.size() - 1; k-- > 0;) // last part first
            if (cuts[k] < cuts[k + 1])
                parts.c.decipherCbcPart(blockOf(prev[k]),
                                        std::span(buf).subspan(cuts[k], cuts[k + 1] - cuts[k]),
                                        std::span(buf).subspan(cuts[k]));
        EXPECT_EQ(toHex(buf), toHex(plain));
        EXPECT_EQ(toHex(parts.chain()), toHex(iv));
    }
}
