// The cipher base over Blowfish: the key-size test, keying from a passphrase (with stand-in
// hash classes for the unusual cases), the text operations as one CFB 8-bit stream, and the
// chunked stream operations over memory streams.
#include "crypto/base64.h"
#include "crypto/blowfish.h"
#include "crypto/bytes.h"
#include "crypto/sha1.h"
#include "cryptotest.h"

#include <gtest/gtest.h>
#include <openssl/blowfish.h>

#include <cstring>
#include <stdexcept>

namespace {

Bytes encipherZeroBlock(Blowfish& c) {
    Bytes b(8, 0);
    c.encipherBlock(blockOf(b), blockOf(b));
    return b;
}

template <class E> std::string messageOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const E& e) {
        return e.what();
    }
    return "(no exception)";
}

// Stand-in hash classes: a 512-bit "digest" of bytes 0..63, one that fails while finishing,
// and one too small to key with. They count live objects.
int liveHashes = 0;

template <int Bits, bool FailOnFinish> class FakeHash : public Hash {
public:
    FakeHash() { ++liveHashes; }
    ~FakeHash() override { --liveHashes; }
    static constexpr int kHashSize = Bits;
    void startDigest() override { m_hashReady = true; }
    void wipe() override { m_hashReady = false; }
    void hashBytes(std::span<const uint8_t>) override {}
    void finishDigest(std::span<uint8_t> digest) override {
        if (FailOnFinish)
            throw std::runtime_error("finish failed");
        for (std::size_t i = 0; i < Bits / 8; ++i)
            digest[i] = static_cast<uint8_t>(i);
    }
};

Blowfish* keyedFromEmptyPassphrase() {
    auto* c = new Blowfish;
    c->setupFromPassphrase<Sha1>("");
    return c;
}

} // namespace

TEST(CipherBase, KeySizeTest) {
    const Bytes key(64, 0x5A);
    const std::pair<uint32_t, bool> cases[] = {
        {448, true}, {4, true},  {12, true}, {160, true},  {8, true},           {452, false},
        {0, false},  {6, false}, {1, false}, {456, false}, {0xFFFFFFFC, false},
    };
    for (const auto& [size, ok] : cases) {
        const uint32_t bits = size; // clang 14 cannot capture a structured binding
        Blowfish c;
        c.setupKey(key, 64); // keyed before: a failed keying leaves it unkeyed
        const std::string msg = messageOf<CipherError>([&] { c.setupKey(key, bits); });
        EXPECT_EQ(msg, ok ? "(no exception)" : "Invalid key size") << bits << " bits";
        EXPECT_EQ(c.keyReady(), ok) << bits << " bits";
    }
    // More whole bytes than the key holds is refused too: 24 bits from two bytes.
    Blowfish c;
    EXPECT_EQ(messageOf<CipherError>([&] { c.setupKey(std::span(key).first(2), 24); }),
              "Invalid key size");
    EXPECT_FALSE(c.keyReady());
}

// The data-file keying: SHA-1 of the passphrase's bytes as a 160-bit key, IV = E(0).
TEST(CipherBase, PassphraseKeysWithTheSha1Digest) {
    for (const std::string pass : {"", "Sovel passphrase"}) {
        uint8_t digest[20];
        Sha1 h;
        h.startDigest();
        h.hashBytes(asBytes(pass));
        h.finishDigest(digest);
        Blowfish viaPass, viaKey;
        viaPass.setupFromPassphrase<Sha1>(pass);
        viaKey.setupKey(digest, 160);
        EXPECT_EQ(toHex(encipherZeroBlock(viaPass)), toHex(encipherZeroBlock(viaKey)));
        Bytes chain(8);
        viaPass.getChainVector(blockOf(chain));
        EXPECT_EQ(toHex(chain), toHex(encipherZeroBlock(viaKey))) << "IV is E(0)";
    }
    // No bytes hashed for the empty passphrase: the digest is SHA-1 of nothing.
    const Bytes emptyDigest = fromHex("DA39A3EE5E6B4B0D3255BFEF95601890AFD80709");
    Blowfish a, b;
    a.setupFromPassphrase<Sha1>("");
    b.setupKey(emptyDigest, 160);
    EXPECT_EQ(toHex(encipherZeroBlock(a)), toHex(encipherZeroBlock(b)));
}

TEST(CipherBase, PassphraseWithALargerHashUsesTheFirstMaxKeySizeBits) {
    using Big = FakeHash<512, false>;
    Blowfish viaPass, viaKey;
    viaPass.setupFromPassphrase<Big>("x");
    EXPECT_EQ(liveHashes, 0) << "the hash object is freed before returning";
    Bytes key(56);
    for (int i = 0; i < 56; ++i)
        key[i] = static_cast<uint8_t>(i);
    viaKey.setupKey(key, 448);
    EXPECT_EQ(toHex(encipherZeroBlock(viaPass)), toHex(encipherZeroBlock(viaKey)));
}

// Any failure inside is replaced by the one message; the object, keyed before, is unkeyed.
TEST(CipherBase, PassphraseFailuresAreReplaced) {
    const std::string expected = "Unable to allocate sufficient memory for hash digest";
    const std::function<void(Blowfish&)> failing[] = {
        [](Blowfish& c) { c.setupFromPassphrase<FakeHash<160, true>>("p"); }, // hashing fails
        [](Blowfish& c) { c.setupFromPassphrase<FakeHash<16, false>>("p"); }, // 16 bits is fine...
        [](Blowfish& c) { c.setupFromPassphrase<FakeHash<2, false>>("p"); }}; // ...2 is rejected
    for (int i = 0; i < 3; ++i) {
        Blowfish c;
        c.setupFromPassphrase<Sha1>("before");
        const std::string msg = messageOf<CipherError>([&] { failing[i](c); });
        EXPECT_EQ(liveHashes, 0);
        if (i == 1) {
            EXPECT_EQ(msg, "(no exception)");
            EXPECT_TRUE(c.keyReady());
        } else {
            EXPECT_EQ(msg, expected) << "case " << i;
            EXPECT_FALSE(c.keyReady()) << "case " << i;
        }
    }
}

// encipherText is CFB 8-bit over the SHA-1("")-keyed Blowfish whatever CipherMode says,
// cross-checked with OpenSSL's Blowfish and a byte-at-a-time CFB 8-bit.
TEST(CipherBase, TextIsCfb8BitInBase64) {
    const Bytes key = fromHex("DA39A3EE5E6B4B0D3255BFEF95601890AFD80709");
    BF_KEY k;
    BF_set_key(&k, 20, key.data());
    uint8_t reg[8] = {};
    BF_ecb_encrypt(reg, reg, &k, BF_ENCRYPT);
    const std::string plain = "hello, how are you today?";
    std::string expected;
    for (char ch : plain) {
        uint8_t ks[8];
        BF_ecb_encrypt(reg, ks, &k, BF_ENCRYPT);
        const auto c = static_cast<uint8_t>(static_cast<uint8_t>(ch) ^ ks[0]);
        std::memmove(reg, reg + 1, 7);
        reg[7] = c;
        expected += static_cast<char>(c);
    }
    std::unique_ptr<Blowfish> c(keyedFromEmptyPassphrase());
    c->setCipherMode(CipherMode::Ctr);
    const std::string line = c->encipherText(plain);
    EXPECT_EQ(line, encodeBase64Text(expected));
    EXPECT_EQ(line.size(), 4 * ((plain.size() + 2) / 3));
    std::unique_ptr<Blowfish> d(keyedFromEmptyPassphrase());
    EXPECT_EQ(d->decipherText(line), plain);
}

TEST(CipherBase, TextCallsChainAsOneStream) {
    const std::vector<std::string> texts = {
        "first line", "", "second, a little longer line", "x", std::string(300, 'q'), "first line"};
    std::unique_ptr<Blowfish> enc(keyedFromEmptyPassphrase());
    std::unique_ptr<Blowfish> again(keyedFromEmptyPassphrase());
    std::vector<std::string> lines;
    for (const auto& t : texts) {
        lines.push_back(enc->encipherText(t));
        EXPECT_EQ(again->encipherText(t), lines.back()) << "objects keyed alike agree";
    }
    EXPECT_EQ(lines[1], "");
    EXPECT_NE(lines[0], lines[5]) << "same text, later in the stream";
    // The empty call did not move the chain: without it the next line is the same.
    std::unique_ptr<Blowfish> noEmpty(keyedFromEmptyPassphrase());
    noEmpty->encipherText(texts[0]);
    EXPECT_EQ(noEmpty->encipherText(texts[2]), lines[2]);

    std::unique_ptr<Blowfish> dec(keyedFromEmptyPassphrase());
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(dec->decipherText(lines[i]), texts[i]) << "text " << i;

    // Skipping a text: only the first eight bytes of the next can come out wrong.
    std::unique_ptr<Blowfish> skip(keyedFromEmptyPassphrase());
    const std::string out = skip->decipherText(lines[2]);
    ASSERT_EQ(out.size(), texts[2].size());
    EXPECT_EQ(out.substr(8), texts[2].substr(8));
    EXPECT_NE(out.substr(0, 8), texts[2].substr(0, 8));
}

TEST(CipherBase, TextOnUnkeyedObjectRaises) {
    Blowfish c;
    for (const std::string t : {"", "abc"}) {
        EXPECT_EQ(messageOf<BlockCipherError>([&] { c.encipherText(t); }),
                  "Cipher not initialized");
        EXPECT_EQ(messageOf<BlockCipherError>([&] { c.decipherText(encodeBase64Text(t)); }),
                  "Cipher not initialized");
    }
}

// Chunks of 8192 through one buffer: the same output as one call over everything, a number
// of reads fixed by the size, and a round trip for every length.
TEST(CipherBase, StreamsMatchOneCallAndRoundTrip) {
    auto rng = seededRandom();
    for (CipherMode mode : {CipherMode::Cbc, CipherMode::Cfb8Bit}) {
        for (uint32_t size : {1u, 7u, 8u, 13u, 8191u, 8192u, 8193u, 20000u, 3 * 8192u}) {
            SCOPED_TRACE("mode " + std::to_string(static_cast<int>(mode)) + " size " +
                         std::to_string(size));
            const Bytes plain = randomBytes(rng, size);
            std::unique_ptr<Blowfish> a(keyedFromEmptyPassphrase()), b(keyedFromEmptyPassphrase()),
                d(keyedFromEmptyPassphrase());
            a->setCipherMode(mode);
            b->setCipherMode(mode);
            d->setCipherMode(mode);
            MemoryStream in(plain), out;
            EXPECT_EQ(a->encipherStream(size, in.reader(), out.writer()), size);
            Bytes expected = plain;
            b->encipher(expected, expected);
            EXPECT_EQ(toHex(out.data()), toHex(expected));
            std::vector<uint32_t> reads(size / 8192, 8192);
            if (size % 8192)
                reads.push_back(size % 8192);
            EXPECT_EQ(in.readRequests, reads);

            MemoryStream cipherIn(out.data()), back;
            EXPECT_EQ(d->decipherStream(size, cipherIn.reader(), back.writer()), size);
            EXPECT_EQ(toHex(back.data()), toHex(plain));
        }
    }
}

// Short reads do not end the loop, and an input shorter than the size gives what is there.
TEST(CipherBase, StreamsWithShortReadsAndShortInput) {
    auto rng = seededRandom();
    const Bytes plain = randomBytes(rng, 20000);
    {
        std::unique_ptr<Blowfish> a(keyedFromEmptyPassphrase()), b(keyedFromEmptyPassphrase());
        MemoryStream in(plain), out;
        in.maxRead = 1003;
        EXPECT_EQ(a->encipherStream(20000, in.reader(), out.writer()), 3 * 1003u);
        EXPECT_EQ(in.readRequests, (std::vector<uint32_t>{8192, 8192, 20000 - 2 * 8192}));
        // Each chunk is its own call, so each 1003-byte piece ends in a CBC tail.
        Bytes expected(plain.begin(), plain.begin() + 3 * 1003);
        for (int i = 0; i < 3; ++i)
            b->encipher(std::span(expected).subspan(1003 * i, 1003),
                        std::span(expected).subspan(1003 * i, 1003));
        EXPECT_EQ(toHex(out.data()), toHex(expected));
    }
    {
        std::unique_ptr<Blowfish> a(keyedFromEmptyPassphrase());
        MemoryStream in(Bytes(plain.begin(), plain.begin() + 100)), out;
        EXPECT_EQ(a->encipherStream(20000, in.reader(), out.writer()), 100u);
        EXPECT_EQ(in.readRequests.size(), 3u);
        EXPECT_EQ(out.data().size(), 100u);
    }
}

TEST(CipherBase, StreamsOnUnkeyedObject) {
    Blowfish c;
    MemoryStream in(Bytes(100, 7)), out;
    EXPECT_EQ(c.encipherStream(0, in.reader(), out.writer()), 0u);
    EXPECT_EQ(c.decipherStream(0, in.reader(), out.writer()), 0u);
    EXPECT_TRUE(in.readRequests.empty());
    EXPECT_EQ(out.writeCalls, 0);
    EXPECT_EQ(messageOf<BlockCipherError>([&] { c.decipherStream(50, in.reader(), out.writer()); }),
              "Cipher not initialized");
    EXPECT_EQ(in.readRequests, std::vector<uint32_t>{50}) << "the first chunk is read";
    EXPECT_EQ(out.writeCalls, 0) << "but nothing written";
}
