// The five chaining modes of TCL_blockcipher64 over Blowfish: every mode against a plain
// one-block-at-a-time model built on OpenSSL's Blowfish ECB and against OpenSSL's own CBC, CFB and
// OFB where they agree; round trips, in-place buffers, splits across calls, the tail rules, the
// counter carry, the IV and chain vector, and the unkeyed and wiped states.
#include "crypto/blowfish.h"
#include "cryptotest.h"

#include <gtest/gtest.h>
#include <openssl/blowfish.h>

#include <cstring>
#include <functional>

namespace {

const Bytes testKey = fromHex("0123456789ABCDEFF0E1D2C3B4A59687");
const TCL_ciphermode allModes[] = {cmCBC, cmCFB8bit, cmCFBblock, cmOFB, cmCTR};
const char* modeName(TCL_ciphermode m) {
    static const char* names[] = {"CBC", "CFB8bit", "CFBblock", "OFB", "CTR"};
    return names[m];
}

// The modes written out one block (or byte) at a time over OpenSSL's Blowfish, keeping the
// chaining vector across calls like the object does.
struct ReferenceModes {
    BF_KEY key;
    uint8_t cv[8];

    ReferenceModes(const Bytes& k, const uint8_t* iv) {
        BF_set_key(&key, static_cast<int>(k.size()), k.data());
        if (iv) {
            std::memcpy(cv, iv, 8);
        } else {
            std::memset(cv, 0, 8);
            e(cv);
        }
    }
    void e(uint8_t* b) { BF_ecb_encrypt(b, b, &key, BF_ENCRYPT); }
    void d(uint8_t* b) { BF_ecb_encrypt(b, b, &key, BF_DECRYPT); }
    static void increment(uint8_t* c) {
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i)
            v = (v << 8) | c[i];
        ++v;
        for (int i = 7; i >= 0; --i, v >>= 8)
            c[i] = static_cast<uint8_t>(v);
    }

    Bytes run(TCL_ciphermode mode, bool encipher, const Bytes& in) {
        Bytes out(in.size());
        const std::size_t full = in.size() / 8 * 8;
        if (mode == cmCFB8bit) {
            for (std::size_t i = 0; i < in.size(); ++i) {
                uint8_t k[8];
                std::memcpy(k, cv, 8);
                e(k);
                out[i] = in[i] ^ k[0];
                std::memmove(cv, cv + 1, 7);
                cv[7] = encipher ? out[i] : in[i];
            }
            return out;
        }
        for (std::size_t i = 0; i < full; i += 8) {
            uint8_t b[8], k[8];
            std::memcpy(b, &in[i], 8);
            switch (mode) {
            case cmCBC:
                if (encipher) {
                    for (int j = 0; j < 8; ++j)
                        b[j] ^= cv[j];
                    e(b);
                    std::memcpy(cv, b, 8);
                } else {
                    d(b);
                    for (int j = 0; j < 8; ++j)
                        b[j] ^= cv[j];
                    std::memcpy(cv, &in[i], 8);
                }
                break;
            case cmCFBblock:
                std::memcpy(k, cv, 8);
                e(k);
                for (int j = 0; j < 8; ++j)
                    b[j] ^= k[j];
                std::memcpy(cv, encipher ? b : &in[i], 8);
                break;
            case cmOFB:
                e(cv);
                for (int j = 0; j < 8; ++j)
                    b[j] ^= cv[j];
                break;
            case cmCTR:
                std::memcpy(k, cv, 8);
                e(k);
                increment(cv);
                for (int j = 0; j < 8; ++j)
                    b[j] ^= k[j];
                break;
            default:
                break;
            }
            std::memcpy(&out[i], b, 8);
        }
        if (full < in.size()) {
            uint8_t k[8];
            if (mode == cmCTR) {
                std::memcpy(k, cv, 8);
                e(k);
                increment(cv);
            } else {
                e(cv);
                std::memcpy(k, cv, 8);
            }
            for (std::size_t i = full; i < in.size(); ++i)
                out[i] = in[i] ^ k[i - full];
        }
        return out;
    }
};

using ModeCall = void (TCL_blockcipher64::*)(const void*, void*, uint32_t);
ModeCall modeCall(TCL_ciphermode m, bool encipher) {
    static const ModeCall enc[] = {
        &TCL_blockcipher64::EncipherCBC, &TCL_blockcipher64::EncipherCFB8bit,
        &TCL_blockcipher64::EncipherCFBblock, &TCL_blockcipher64::EncipherOFB,
        &TCL_blockcipher64::EncipherCTR};
    static const ModeCall dec[] = {
        &TCL_blockcipher64::DecipherCBC, &TCL_blockcipher64::DecipherCFB8bit,
        &TCL_blockcipher64::DecipherCFBblock, &TCL_blockcipher64::DecipherOFB,
        &TCL_blockcipher64::DecipherCTR};
    return encipher ? enc[m] : dec[m];
}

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

std::vector<std::size_t> testLengths() {
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 40; ++n)
        lengths.push_back(n);
    for (std::size_t n : {8191, 8192, 8193})
        lengths.push_back(n);
    return lengths;
}

} // namespace

// Every mode and length: the same output as the model, in place or not, the same chain vector
// afterwards, and a fresh object keyed alike deciphers it back, again in place or not.
template <class Cipher> void checkEveryModeAndLength(std::mt19937_64& rng) {
    for (TCL_ciphermode m : allModes) {
        for (std::size_t n : testLengths()) {
            SCOPED_TRACE(std::string(modeName(m)) + " length " + std::to_string(n));
            const Bytes plain = randomBytes(rng, n);
            ReferenceModes ref(testKey, nullptr);
            const Bytes expected = ref.run(m, true, plain);
            KeyedAs<Cipher> a, b, c, d;
            const Bytes got = a.run(m, true, plain);
            ASSERT_EQ(toHex(got), toHex(expected));
            ASSERT_EQ(toHex(b.runInPlace(m, true, plain)), toHex(expected));
            ASSERT_EQ(toHex(a.cv()), toHex(ref.cv, 8));
            ASSERT_EQ(toHex(c.run(m, false, got)), toHex(plain));
            ASSERT_EQ(toHex(d.runInPlace(m, false, got)), toHex(plain));
            ASSERT_EQ(toHex(c.cv()), toHex(ref.cv, 8)) << "both sides end on the same CV";
        }
    }
}

TEST(Modes, EveryModeAndLengthAgreesWithTheModelAndRoundTrips) {
    auto rng = SeededRandom();
    checkEveryModeAndLength<TCL_blowfish>(rng);
}

TEST(Modes, TheUnbatchedBlockPathsAgreeToo) {
    auto rng = SeededRandom();
    checkEveryModeAndLength<UnbatchedBlowfish>(rng);
}

// OpenSSL's own chaining routines, started from our IV, where their semantics are ours: CBC for
// whole blocks; 64-bit CFB and OFB for one call of any length.
TEST(Modes, AgreeWithOpenSslChainingRoutines) {
    auto rng = SeededRandom();
    BF_KEY key;
    BF_set_key(&key, static_cast<int>(testKey.size()), testKey.data());
    for (std::size_t n : {0, 5, 8, 24, 37, 8192, 8197}) {
        SCOPED_TRACE("length " + std::to_string(n));
        const Bytes plain = randomBytes(rng, n);
        Bytes expected(n);
        uint8_t iv[8];
        if (n % 8 == 0) {
            Keyed k;
            std::memcpy(iv, k.cv().data(), 8);
            BF_cbc_encrypt(plain.data(), expected.data(), static_cast<long>(n), &key, iv,
                           BF_ENCRYPT);
            EXPECT_EQ(toHex(k.run(cmCBC, true, plain)), toHex(expected)) << "CBC";
        }
        {
            Keyed k;
            std::memcpy(iv, k.cv().data(), 8);
            int num = 0;
            BF_cfb64_encrypt(plain.data(), expected.data(), static_cast<long>(n), &key, iv, &num,
                             BF_ENCRYPT);
            EXPECT_EQ(toHex(k.run(cmCFBblock, true, plain)), toHex(expected)) << "CFB block";
        }
        {
            Keyed k;
            std::memcpy(iv, k.cv().data(), 8);
            int num = 0;
            BF_ofb64_encrypt(plain.data(), expected.data(), static_cast<long>(n), &key, iv, &num);
            EXPECT_EQ(toHex(k.run(cmOFB, true, plain)), toHex(expected)) << "OFB";
        }
    }
}

// CFB 8-bit gives the same bytes however the data is split; the block modes only when every
// split falls on a multiple of 8, since a tail uses up a whole chaining step.
TEST(Modes, SplittingAcrossCalls) {
    auto rng = SeededRandom();
    const Bytes plain = randomBytes(rng, 200);
    for (TCL_ciphermode m : allModes) {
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
            if (blockAligned || m == cmCFB8bit) {
                EXPECT_EQ(toHex(joined), toHex(once)) << "aligned " << blockAligned;
            } else if (anyUnaligned) {
                EXPECT_NE(toHex(joined), toHex(once));
            }
        }
    }
}

// CBC deciphered in parts, in place and in any order, each part started from the ciphertext
// block before it: the bytes of one DecipherCBC call over the whole, and the object's chain
// vector untouched.
TEST(Modes, CbcPartsFromTheirPreviousBlocksMatchTheWholeCall) {
    auto rng = SeededRandom();
    for (std::size_t n : {0, 5, 8, 13, 16, 40, 61, 200}) {
        SCOPED_TRACE("length " + std::to_string(n));
        const Bytes plain = randomBytes(rng, n);
        Keyed enc, whole, parts;
        const Bytes cipher = enc.run(cmCBC, true, plain);
        ASSERT_EQ(toHex(whole.run(cmCBC, false, cipher)), toHex(plain));
        const Bytes iv = parts.cv();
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
                parts.c.DecipherCBCPart(prev[k].data(), buf.data() + cuts[k], buf.data() + cuts[k],
                                        cuts[k + 1] - cuts[k]);
        EXPECT_EQ(toHex(buf), toHex(plain));
        EXPECT_EQ(toHex(parts.cv()), toHex(iv));
    }
}

// A CBC call of 13 bytes, then one of 8: the second chains from E(CV) left by the first tail,
// and both sides stay in step.
TEST(Modes, CbcTailThenBlockStaysInStep) {
    const Bytes plain = fromHex("00112233445566778899AABBCCDDEEFF0123456789");
    ASSERT_EQ(plain.size(), 21u);
    const Bytes first(plain.begin(), plain.begin() + 13), second(plain.begin() + 13, plain.end());
    ReferenceModes ref(testKey, nullptr);
    Keyed enc, dec;
    const Bytes c1 = enc.run(cmCBC, true, first);
    const Bytes c2 = enc.run(cmCBC, true, second);
    EXPECT_EQ(toHex(c1), toHex(ref.run(cmCBC, true, first)));
    EXPECT_EQ(toHex(c2), toHex(ref.run(cmCBC, true, second)));
    EXPECT_EQ(toHex(dec.run(cmCBC, false, c1)), toHex(first));
    EXPECT_EQ(toHex(dec.run(cmCBC, false, c2)), toHex(second));
    EXPECT_EQ(toHex(enc.cv()), toHex(dec.cv()));
}

// Five bytes right after keying are the input xor E(IV) in CBC, CFB block and OFB alike.
TEST(Modes, ShortCallRightAfterKeyingUsesEofIv) {
    Keyed k;
    Bytes eiv = k.cv();
    k.c.EncipherBlock(eiv.data(), eiv.data());
    const Bytes plain = fromHex("0102030405");
    for (TCL_ciphermode m : {cmCBC, cmCFBblock, cmOFB}) {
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
        TCL_blockcipher64::StepCounter(c.data());
        EXPECT_EQ(toHex(c), after) << before;
    }
}

// The counter goes up once per block, tail included, and wraps to zero.
TEST(Modes, CtrStepsTheCounterPerBlockAndTail) {
    Keyed k;
    const Bytes iv = fromHex("FFFFFFFFFFFFFFFE");
    k.c.LoadIV(iv.data());
    k.run(cmCTR, true, Bytes(9)); // one block and a tail: two steps
    EXPECT_EQ(toHex(k.cv()), "0000000000000000");
    k.run(cmCTR, true, Bytes(0));
    EXPECT_EQ(toHex(k.cv()), "0000000000000000");
    k.run(cmCTR, true, Bytes(1));
    EXPECT_EQ(toHex(k.cv()), "0000000000000001");
}

// Counts from 2^32 - 7 up, where a block count rounded up in 32 bits wraps to zero. The mode is
// run for real on a 1 KB buffer: the cipher's block hook ends the call by raising once three
// batches are through, before the output could pass the buffer's end. What was written must be
// full batches of counter blocks, as the model gives them.
TEST(Modes, CtrCountsNearTheTopOfTheRangeProgress) {
    struct Stop {};
    class StoppingBlowfish : public UnbatchedBlowfish {
    public:
        std::vector<std::size_t> batches;

    protected:
        void encipherBlocks(const uint8_t* in, uint8_t* out, std::size_t n) override {
            batches.push_back(n);
            if (batches.size() > 3 || n == 0)
                throw Stop{};
            UnbatchedBlowfish::encipherBlocks(in, out, n);
        }
    };
    enum Call { encipherCtr, decipherCtr, encipherInMode, decipherInMode };
    const Bytes iv = fromHex("FFFFFFFFFFFFFFF0"); // the counter wraps within the first batches
    auto rng = SeededRandom();
    for (uint32_t count : {UINT32_MAX - 6, UINT32_MAX - 3, UINT32_MAX}) {
        for (Call call : {encipherCtr, decipherCtr, encipherInMode, decipherInMode}) {
            SCOPED_TRACE("count " + std::to_string(count) + " call " + std::to_string(call));
            KeyedAs<StoppingBlowfish> k(iv.data());
            k.c.SetCipherMode(cmCTR);
            const Bytes in = randomBytes(rng, 1024);
            Bytes out(1024, 0);
            try {
                switch (call) {
                case encipherCtr:
                    k.c.EncipherCTR(in.data(), out.data(), count);
                    break;
                case decipherCtr:
                    k.c.DecipherCTR(in.data(), out.data(), count);
                    break;
                case encipherInMode:
                    k.c.Encipher(in.data(), out.data(), count);
                    break;
                case decipherInMode:
                    k.c.Decipher(in.data(), out.data(), count);
                    break;
                }
                FAIL() << "the call was not stopped";
            } catch (const Stop&) {
            }
            ASSERT_EQ(k.c.batches, (std::vector<std::size_t>{16, 16, 16, 16}));
            ReferenceModes ref(testKey, iv.data());
            const Bytes head(in.begin(), in.begin() + 384);
            EXPECT_EQ(toHex(out.data(), 384), toHex(ref.run(cmCTR, true, head)));
            EXPECT_TRUE(std::all_of(out.begin() + 384, out.end(), [](uint8_t b) { return b == 0; }))
                << "written past the batches that were through";
            EXPECT_EQ(toHex(k.c.ChainVector(), 8), "0000000000000030") << "16 steps per batch";
        }
    }
}

TEST(Modes, InitVectorAndChainVector) {
    Keyed noIv;
    Bytes zero(8, 0), e0(8);
    BF_KEY key;
    BF_set_key(&key, static_cast<int>(testKey.size()), testKey.data());
    BF_ecb_encrypt(zero.data(), e0.data(), &key, BF_ENCRYPT);
    EXPECT_EQ(toHex(noIv.cv()), toHex(e0)) << "no IV: E(0)";
    EXPECT_EQ(toHex(noIv.c.InitVector(), 8), toHex(e0));

    const Bytes iv = fromHex("FEDCBA9876543210");
    Keyed withIv(iv.data());
    EXPECT_EQ(toHex(withIv.cv()), toHex(iv));

    const Bytes loaded = fromHex("0011223344556677");
    withIv.c.LoadIV(loaded.data());
    EXPECT_EQ(toHex(withIv.cv()), toHex(loaded));
    withIv.run(cmCFB8bit, true, Bytes{0x42});
    EXPECT_NE(toHex(withIv.cv()), toHex(loaded));
    withIv.c.Restart();
    EXPECT_EQ(toHex(withIv.cv()), toHex(loaded));
    // A count of 0 moves nothing.
    for (TCL_ciphermode m : allModes)
        withIv.run(m, true, Bytes());
    EXPECT_EQ(toHex(withIv.cv()), toHex(loaded));
    // Keying again starts from the new IV.
    withIv.run(cmCBC, true, Bytes(16, 1));
    withIv.c.SetupKey(testKey.data(), 128, iv.data());
    EXPECT_EQ(toHex(withIv.cv()), toHex(iv));
}

// Encipher and Decipher follow CipherMode; the chain carries over a change of mode.
TEST(Modes, DispatchFollowsCipherModeAndKeepsTheChain) {
    const Bytes plain = fromHex("000102030405060708090A0B0C0D0E0F10111213");
    for (TCL_ciphermode m : allModes) {
        Keyed viaMode, direct;
        viaMode.c.SetCipherMode(m);
        Bytes out(plain.size());
        viaMode.c.Encipher(plain.data(), out.data(), static_cast<uint32_t>(plain.size()));
        EXPECT_EQ(toHex(out), toHex(direct.run(m, true, plain))) << modeName(m);
        Bytes back(out.size());
        viaMode.c.Decipher(out.data(), back.data(), static_cast<uint32_t>(out.size()));
        EXPECT_EQ(toHex(back), toHex(direct.run(m, false, out))) << modeName(m);
        EXPECT_EQ(toHex(viaMode.cv()), toHex(direct.cv())) << modeName(m);
    }
    Keyed a, b;
    a.c.SetCipherMode(cmOFB);
    Bytes out(8);
    a.c.Encipher(plain.data(), out.data(), 8);
    a.c.SetCipherMode(cmCBC);
    a.c.Encipher(plain.data() + 8, out.data(), 8);
    b.run(cmOFB, true, Bytes(plain.begin(), plain.begin() + 8));
    EXPECT_EQ(toHex(out), toHex(b.run(cmCBC, true, Bytes(plain.begin() + 8, plain.begin() + 16))));
}

// Unkeyed and wiped objects raise before writing anything, also for a count of 0.
TEST(Modes, UnkeyedAndWipedObjectsRaise) {
    TCL_blowfish fresh;
    Keyed wiped;
    wiped.c.Wipe();
    for (TCL_blowfish* c : {&fresh, &wiped.c}) {
        uint8_t in[16] = {1, 2, 3}, out[16] = {};
        for (TCL_ciphermode m : allModes) {
            for (bool enc : {true, false}) {
                for (uint32_t n : {0u, 3u, 16u}) {
                    try {
                        (c->*modeCall(m, enc))(in, out, n);
                        ADD_FAILURE() << modeName(m) << " did not raise";
                    } catch (const ECL_blockcipher& e) {
                        EXPECT_STREQ(e.what(), "Cipher not initialized");
                    }
                }
            }
        }
        EXPECT_THROW(c->Restart(), ECL_blockcipher);
        EXPECT_THROW(c->LoadIV(in), ECL_blockcipher);
        EXPECT_THROW(c->GetChainVector(out), ECL_blockcipher);
        EXPECT_THROW(c->Encipher(in, out, 0), ECL_blockcipher);
        EXPECT_THROW(c->Decipher(in, out, 0), ECL_blockcipher);
        EXPECT_TRUE(std::all_of(out, out + 16, [](uint8_t b) { return b == 0; }));
        EXPECT_TRUE(std::all_of(c->ChainVector(), c->ChainVector() + 8,
                                [](uint8_t b) { return b == 0xFF; }));
    }
}
