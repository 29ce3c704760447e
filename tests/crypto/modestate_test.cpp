// The state the chaining modes of BlockCipher64 carry between calls: the tail rules (a short
// call uses up a whole chaining step), the counter's steps and carry near the top of its range,
// the IV and the chain vector, the dispatch by CipherMode, and the unkeyed and wiped states.
#include "crypto/modes.h"
#include "modereference.h"

#include <gtest/gtest.h>
#include <openssl/blowfish.h>

#include <algorithm>
#include <cstring>

// A CBC call of 13 bytes, then one of 8: the second chains from E(chain) left by the first tail,
// and both sides stay in step.
TEST(Modes, CbcTailThenBlockStaysInStep) {
    const Bytes plain = fromHex("00112233445566778899AABBCCDDEEFF0123456789");
    ASSERT_EQ(plain.size(), 21u);
    const Bytes first(plain.begin(), plain.begin() + 13), second(plain.begin() + 13, plain.end());
    ReferenceModes ref(kTestKey, nullptr);
    Keyed enc, dec;
    const Bytes c1 = enc.run(CipherMode::Cbc, true, first);
    const Bytes c2 = enc.run(CipherMode::Cbc, true, second);
    EXPECT_EQ(toHex(c1), toHex(ref.run(CipherMode::Cbc, true, first)));
    EXPECT_EQ(toHex(c2), toHex(ref.run(CipherMode::Cbc, true, second)));
    EXPECT_EQ(toHex(dec.run(CipherMode::Cbc, false, c1)), toHex(first));
    EXPECT_EQ(toHex(dec.run(CipherMode::Cbc, false, c2)), toHex(second));
    EXPECT_EQ(toHex(enc.chain()), toHex(dec.chain()));
}

// Five bytes right after keying are the input xor E(IV) in CBC, CFB block and OFB alike.
TEST(Modes, ShortCallRightAfterKeyingUsesEofIv) {
    Keyed k;
    Bytes eiv = k.chain();
    k.c.encipherBlock(blockOf(eiv), blockOf(eiv));
    const Bytes plain = fromHex("0102030405");
    for (CipherMode m : {CipherMode::Cbc, CipherMode::CfbBlock, CipherMode::Ofb}) {
        Keyed fresh;
        const Bytes out = fresh.run(m, true, plain);
        for (int j = 0; j < 5; ++j)
            EXPECT_EQ(out[j], plain[j] ^ eiv[j]) << modeName(m) << " byte " << j;
    }
}

TEST(Modes, StepCounterCarries) {
    const std::pair<const char*, const char*> cases[] = {
        {"0000000000000000", "0000000000000001"}, {"00000000000000FF", "0000000000000100"},
        {"00000000FFFFFFFF", "0000000100000000"}, {"12FFFFFFFFFFFFFF", "1300000000000000"},
        {"FFFFFFFFFFFFFFFF", "0000000000000000"},
    };
    for (const auto& [before, after] : cases) {
        Bytes c = fromHex(before);
        stepCounter(blockOf(c));
        EXPECT_EQ(toHex(c), after) << before;
    }
}

// The counter goes up once per block, tail included, and wraps to zero.
TEST(Modes, CtrStepsTheCounterPerBlockAndTail) {
    Keyed k;
    const Bytes iv = fromHex("FFFFFFFFFFFFFFFE");
    k.c.loadIv(blockOf(iv));
    k.run(CipherMode::Ctr, true, Bytes(9)); // one block and a tail: two steps
    EXPECT_EQ(toHex(k.chain()), "0000000000000000");
    k.run(CipherMode::Ctr, true, Bytes(0));
    EXPECT_EQ(toHex(k.chain()), "0000000000000000");
    k.run(CipherMode::Ctr, true, Bytes(1));
    EXPECT_EQ(toHex(k.chain()), "0000000000000001");
}

// Counts from 2^32 - 7 up, where a block count rounded up in 32 bits wraps to zero. The mode is
// run for real on a 1 KB buffer: the cipher's block hook ends the call by raising once three
// batches are through, before the output could pass the buffer's end. What was written must be
// full batches of counter blocks, as the model gives them.
TEST(Modes, CtrCountsNearTheTopOfTheRangeProgress) {
    struct Stop {};
    class StoppingBlowfish : public UnbatchedBlowfish {
    public:
        mutable std::vector<std::size_t> batches;

        void encipherBlocks(std::span<const uint8_t> in, std::span<uint8_t> out) const override {
            const std::size_t n = in.size() / 8;
            batches.push_back(n);
            if (batches.size() > 3 || n == 0)
                throw Stop{};
            UnbatchedBlowfish::encipherBlocks(in, out);
        }
    };
    enum Call { encipherCtr, decipherCtr, encipherInMode, decipherInMode };
    const Bytes iv = fromHex("FFFFFFFFFFFFFFF0"); // the counter wraps within the first batches
    auto rng = seededRandom();
    for (uint32_t count : {UINT32_MAX - 6, UINT32_MAX - 3, UINT32_MAX}) {
        for (Call call : {encipherCtr, decipherCtr, encipherInMode, decipherInMode}) {
            SCOPED_TRACE("count " + std::to_string(count) + " call " + std::to_string(call));
            KeyedAs<StoppingBlowfish> k(blockOf(iv));
            k.c.setCipherMode(CipherMode::Ctr);
            const Bytes in = randomBytes(rng, 1024);
            Bytes out(1024, 0);
            try {
                switch (call) {
                case encipherCtr:
                    k.c.runMode(CipherMode::Ctr, Direction::Encipher, {in.data(), count},
                                {out.data(), count});
                    break;
                case decipherCtr:
                    k.c.runMode(CipherMode::Ctr, Direction::Decipher, {in.data(), count},
                                {out.data(), count});
                    break;
                case encipherInMode:
                    k.c.encipher({in.data(), count}, {out.data(), count});
                    break;
                case decipherInMode:
                    k.c.decipher({in.data(), count}, {out.data(), count});
                    break;
                }
                FAIL() << "the call was not stopped";
            } catch (const Stop&) {
            }
            ASSERT_EQ(k.c.batches, (std::vector<std::size_t>{16, 16, 16, 16}));
            ReferenceModes ref(kTestKey, iv.data());
            const Bytes head(in.begin(), in.begin() + 384);
            EXPECT_EQ(toHex(out.data(), 384), toHex(ref.run(CipherMode::Ctr, true, head)));
            EXPECT_TRUE(std::all_of(out.begin() + 384, out.end(), [](uint8_t b) { return b == 0; }))
                << "written past the batches that were through";
            EXPECT_EQ(toHex(k.c.chainVector().data(), 8), "0000000000000030")
                << "16 steps per batch";
        }
    }
}

TEST(Modes, InitVectorAndChainVector) {
    Keyed noIv;
    Bytes zero(8, 0), e0(8);
    BF_KEY key;
    BF_set_key(&key, static_cast<int>(kTestKey.size()), kTestKey.data());
    BF_ecb_encrypt(zero.data(), e0.data(), &key, BF_ENCRYPT);
    EXPECT_EQ(toHex(noIv.chain()), toHex(e0)) << "no IV: E(0)";
    EXPECT_EQ(toHex(noIv.c.initVector().data(), 8), toHex(e0));

    const Bytes iv = fromHex("FEDCBA9876543210");
    Keyed withIv(blockOf(iv));
    EXPECT_EQ(toHex(withIv.chain()), toHex(iv));

    const Bytes loaded = fromHex("0011223344556677");
    withIv.c.loadIv(blockOf(loaded));
    EXPECT_EQ(toHex(withIv.chain()), toHex(loaded));
    withIv.run(CipherMode::Cfb8Bit, true, Bytes{0x42});
    EXPECT_NE(toHex(withIv.chain()), toHex(loaded));
    withIv.c.restart();
    EXPECT_EQ(toHex(withIv.chain()), toHex(loaded));
    // A count of 0 moves nothing.
    for (CipherMode m : allModes)
        withIv.run(m, true, Bytes());
    EXPECT_EQ(toHex(withIv.chain()), toHex(loaded));
    // Keying again starts from the new IV.
    withIv.run(CipherMode::Cbc, true, Bytes(16, 1));
    withIv.c.setupKey(kTestKey, 128, blockOf(iv));
    EXPECT_EQ(toHex(withIv.chain()), toHex(iv));
}

// Encipher and Decipher follow CipherMode; the chain carries over a change of mode.
TEST(Modes, DispatchFollowsCipherModeAndKeepsTheChain) {
    const Bytes plain = fromHex("000102030405060708090A0B0C0D0E0F10111213");
    for (CipherMode m : allModes) {
        Keyed viaMode, direct;
        viaMode.c.setCipherMode(m);
        Bytes out(plain.size());
        viaMode.c.encipher(plain, out);
        EXPECT_EQ(toHex(out), toHex(direct.run(m, true, plain))) << modeName(m);
        Bytes back(out.size());
        viaMode.c.decipher(out, back);
        EXPECT_EQ(toHex(back), toHex(direct.run(m, false, out))) << modeName(m);
        EXPECT_EQ(toHex(viaMode.chain()), toHex(direct.chain())) << modeName(m);
    }
    Keyed a, b;
    a.c.setCipherMode(CipherMode::Ofb);
    Bytes out(8);
    a.c.encipher(std::span(plain).first(8), out);
    a.c.setCipherMode(CipherMode::Cbc);
    a.c.encipher(std::span(plain).subspan(8, 8), out);
    b.run(CipherMode::Ofb, true, Bytes(plain.begin(), plain.begin() + 8));
    EXPECT_EQ(toHex(out),
              toHex(b.run(CipherMode::Cbc, true, Bytes(plain.begin() + 8, plain.begin() + 16))));
}

// Unkeyed and wiped objects raise before writing anything, also for a count of 0.
TEST(Modes, UnkeyedAndWipedObjectsRaise) {
    Blowfish fresh;
    Keyed wiped;
    wiped.c.wipe();
    for (Blowfish* c : {&fresh, &wiped.c}) {
        uint8_t in[16] = {1, 2, 3}, out[16] = {};
        for (CipherMode m : allModes) {
            for (bool enc : {true, false}) {
                for (uint32_t n : {0u, 3u, 16u}) {
                    try {
                        runMode(*c, m, enc, in, out, n);
                        ADD_FAILURE() << modeName(m) << " did not raise";
                    } catch (const BlockCipherError& e) {
                        EXPECT_STREQ(e.what(), "Cipher not initialized");
                    }
                }
            }
        }
        EXPECT_THROW(c->restart(), BlockCipherError);
        EXPECT_THROW(c->loadIv(std::span(in).first<8>()), BlockCipherError);
        EXPECT_THROW(c->getChainVector(std::span(out).first<8>()), BlockCipherError);
        EXPECT_THROW(c->encipher({in, 0}, {out, 0}), BlockCipherError);
        EXPECT_THROW(c->decipher({in, 0}, {out, 0}), BlockCipherError);
        EXPECT_TRUE(std::all_of(out, out + 16, [](uint8_t b) { return b == 0; }));
        EXPECT_TRUE(std::ranges::all_of(c->chainVector(), [](uint8_t b) { return b == 0xFF; }));
    }
}
