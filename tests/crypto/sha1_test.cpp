// SHA-1: FIPS 180-1 known answers, the lengths around the padding boundary against OpenSSL,
// feeding in pieces, the wiped state after finishing and destruction, and the not-ready errors.
#include "crypto/bytes.h"
#include "crypto/sha1.h"
#include "cryptotest.h"

#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <algorithm>
#include <span>
#include <string>

namespace {

// Hashes the whole buffer in a single hashBytes call between startDigest and finishDigest and
// returns the digest as hex, so it serves as the one-shot reference for the piecewise and OpenSSL
// comparisons below.
std::string digestOf(const void* data, std::size_t size) {
    Sha1 h;
    h.startDigest();
    h.hashBytes({static_cast<const uint8_t*>(data), size});
    uint8_t d[20];
    h.finishDigest(d);
    return toHex(d, 20);
}

// True only for the state a freshly built, finished or wiped object must be in: both bit-count
// words, the fill and every state word and buffer byte at zero, and hashReady false.
bool allFieldsZero(const Sha1& h) {
    return h.bitCountHigh() == 0 && h.bitCountLow() == 0 && h.bufferFill() == 0 &&
           std::ranges::all_of(h.digestState(), [](uint32_t w) { return w == 0; }) &&
           std::ranges::all_of(h.blockBuffer(), [](uint8_t b) { return b == 0; }) && !h.hashReady();
}

} // namespace

TEST(Sha1, FipsVectors) {
    const auto records = readVectorFile("sha1.vec");
    ASSERT_EQ(records.size(), 4u);
    for (const auto& r : records) {
        SCOPED_TRACE("sha1.vec line " + std::to_string(r.line));
        const Bytes piece = fromHex(r.fields.at("In"));
        // A record without Repeat is hashed once; with it, the same piece is fed that many times,
        // so a long message is built from a short record.
        const auto rep = r.fields.count("Repeat") ? std::stoul(r.fields.at("Repeat")) : 1ul;
        Sha1 h;
        h.startDigest();
        for (unsigned long i = 0; i < rep; ++i)
            h.hashBytes(piece);
        uint8_t d[20];
        h.finishDigest(d);
        EXPECT_EQ(toHex(d, 20), r.fields.at("Out"));
    }
}

TEST(Sha1, ClassQueriesAndSelfCheck) {
    EXPECT_TRUE(Sha1::selfCheck());
    // kHashSize counts bits, and 160 bits is the 20 bytes every digest buffer in this file holds.
    static_assert(Sha1::kId == 2 && Sha1::kHashSize == 160);
    EXPECT_EQ(Sha1::kAlgorithm, "SHA1");
}

// 55 bytes finish in one block, 56..63 need a second block for the length, 64 compress a full
// block while feeding.
TEST(Sha1, LengthsAroundThePaddingBoundary) {
    auto rng = seededRandom();
    // The boundary repeats one block later: 119 bytes plus the 0x80 byte and the 8-byte length
    // fill exactly 128, while 120 forces a third block.
    for (std::size_t len : {0, 1, 55, 56, 57, 63, 64, 65, 119, 120, 128, 1000}) {
        const Bytes msg = randomBytes(rng, len);
        uint8_t expected[20];
        SHA1(msg.data(), msg.size(), expected);
        EXPECT_EQ(digestOf(msg.data(), msg.size()), toHex(expected, 20)) << "length " << len;
    }
}

TEST(Sha1, FeedingInPiecesEqualsFeedingAtOnce) {
    auto rng = seededRandom();
    for (int round = 0; round < 50; ++round) {
        // Message lengths run from 0 to 399, so they span up to seven blocks.
        const Bytes msg = randomBytes(rng, rng() % 400);
        Sha1 h;
        h.startDigest();
        std::size_t pos = 0;
        while (pos < msg.size()) {
            // Pieces of 0 bytes and pieces crossing block boundaries both occur.
            const std::size_t piece = std::min<std::size_t>(rng() % 100, msg.size() - pos);
            h.hashBytes(std::span(msg).subspan(pos, piece));
            pos += piece;
        }
        uint8_t d[20];
        h.finishDigest(d);
        ASSERT_EQ(toHex(d, 20), digestOf(msg.data(), msg.size())) << "length " << msg.size();
    }
}

TEST(Sha1, EveryFieldIsZeroAfterFinishAndWipe) {
    Sha1 h;
    EXPECT_TRUE(allFieldsZero(h));
    h.startDigest();
    const std::string msg(70, 'x'); // leaves 6 bytes waiting and a non-zero bit count
    h.hashBytes(asBytes(msg));
    // 70 bytes is one full block of 64, compressed at once, plus 6 bytes left in the buffer; the
    // low bit-count word holds 560.
    EXPECT_EQ(h.bufferFill(), 6u);
    EXPECT_EQ(h.bitCountLow(), 70u * 8);
    uint8_t d[20];
    h.finishDigest(d);
    // Finishing returns the object to the same all-zero state as wipe does.
    EXPECT_TRUE(allFieldsZero(h));
    h.startDigest();
    h.hashBytes(asBytes(msg));
    h.wipe();
    EXPECT_TRUE(allFieldsZero(h));
}

// Destroyed in the middle of a digest, the object leaves zeros where its state was.
TEST(Sha1, DestructorWipesAStartedDigest) {
    // The object is built in a local byte array so its bytes can still be read after the
    // destructor has run.
    alignas(Sha1) unsigned char storage[sizeof(Sha1)];
    auto* h = new (storage) Sha1;
    h->startDigest();
    h->hashBytes(asBytes(std::string(70, 'x')));
    // The address is rebuilt as an offset into storage, so the later reads go through the byte
    // array rather than through the destroyed object.
    auto inStorage = [&](const void* p) {
        return storage + (static_cast<const unsigned char*>(p) - storage);
    };
    const unsigned char* state = inStorage(h->digestState().data());
    const unsigned char* buffer = inStorage(h->blockBuffer().data());
    auto zero = [](const unsigned char* p, std::size_t n) {
        return std::all_of(p, p + n, [](unsigned char b) { return b == 0; });
    };
    EXPECT_FALSE(zero(state, 20));
    // Only the first 6 buffer bytes are known to hold fed data; after destruction all 64 must be
    // zero.
    EXPECT_FALSE(zero(buffer, 6));
    h->~Sha1();
    EXPECT_TRUE(zero(state, 20));
    EXPECT_TRUE(zero(buffer, 64));
}

TEST(Sha1, NotReadyRaisesAndChangesNothing) {
    Sha1 h;
    uint8_t d[20] = {};
    // The call must raise HashError with this message and leave every field zero, so a refused
    // call changes nothing.
    auto expectNotReady = [&](auto&& call) {
        try {
            call();
            ADD_FAILURE() << "no exception";
        } catch (const HashError& e) {
            EXPECT_STREQ(e.what(), "Hash not initialized");
        }
        EXPECT_TRUE(allFieldsZero(h));
    };
    expectNotReady([&] { h.hashBytes({}); }); // also for no bytes
    expectNotReady([&] { h.hashBytes(asBytes("abc")); });
    expectNotReady([&] { h.finishDigest(d); });
    EXPECT_TRUE(std::all_of(d, d + 20, [](uint8_t b) { return b == 0; })) << "digest written";
    h.startDigest();
    h.finishDigest(d);
    // Finishing makes the object unready again, so a second finishDigest raises instead of writing
    // a digest.
    expectNotReady([&] { h.finishDigest(d); }); // finished is not ready
    // HashError is not a cipher exception.
    EXPECT_FALSE((std::is_base_of_v<CipherError, HashError>));
    EXPECT_TRUE((std::is_base_of_v<Exception, HashError>));
}

TEST(Sha1, StartDigestDiscardsWhatWasFed) {
    Sha1 h;
    h.startDigest();
    h.hashBytes(asBytes("something else entirely, longer than a block of sixty-four bytes...."));
    // A second startDigest drops the earlier input, and the empty hashBytes adds nothing, so the
    // result must equal SHA-1 of "abc", the FIPS 180-1 known answer.
    h.startDigest();
    h.hashBytes(asBytes(""));
    h.hashBytes(asBytes("abc"));
    uint8_t d[20];
    h.finishDigest(d);
    EXPECT_EQ(toHex(d, 20), "A9993E364706816ABA3E25717850C26C9CD0D89D");
}
