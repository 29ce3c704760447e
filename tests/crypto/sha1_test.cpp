// SHA-1: FIPS 180-1 known answers, the lengths around the padding boundary against OpenSSL,
// feeding in pieces, the wiped state after finishing, and the not-ready errors.
#include "crypto/sha1.h"
#include "cryptotest.h"

#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <algorithm>
#include <string>

namespace {

std::string digestOf(const void* data, std::size_t size) {
    TCL_sha1 h;
    h.StartDigest();
    h.HashBytes(data, static_cast<uint32_t>(size));
    uint8_t d[20];
    h.FinishDigest(d);
    return toHex(d, 20);
}

bool allFieldsZero(const TCL_sha1& h) {
    return h.BitCountHigh() == 0 && h.BitCountLow() == 0 && h.BufferFill() == 0 &&
           std::all_of(h.DigestState(), h.DigestState() + 5, [](uint32_t w) { return w == 0; }) &&
           std::all_of(h.BlockBuffer(), h.BlockBuffer() + 64, [](uint8_t b) { return b == 0; }) &&
           !h.HashReady();
}

} // namespace

TEST(Sha1, FipsVectors) {
    const auto records = readVectorFile("sha1.vec");
    ASSERT_EQ(records.size(), 4u);
    for (const auto& r : records) {
        SCOPED_TRACE("sha1.vec line " + std::to_string(r.line));
        const Bytes piece = fromHex(r.fields.at("In"));
        const auto rep = r.fields.count("Repeat") ? std::stoul(r.fields.at("Repeat")) : 1ul;
        TCL_sha1 h;
        h.StartDigest();
        for (unsigned long i = 0; i < rep; ++i)
            h.HashBytes(piece.data(), static_cast<uint32_t>(piece.size()));
        uint8_t d[20];
        h.FinishDigest(d);
        EXPECT_EQ(toHex(d, 20), r.fields.at("Out"));
    }
}

TEST(Sha1, ClassQueriesAndSelfCheck) {
    EXPECT_TRUE(TCL_sha1::ClassSelfCheck());
    EXPECT_EQ(TCL_sha1::ClassId(), 2);
    EXPECT_EQ(TCL_sha1::ClassAlgorithm(), "SHA1");
    EXPECT_EQ(TCL_sha1::ClassHashSize(), 160);
    EXPECT_EQ(TCL_sha1::Class().HashSize(), 160);
    TCL_hash* h = TCL_sha1::Class().Create(nullptr);
    h->SetHashSize(8);
    EXPECT_EQ(h->HashSize(), 160);
    EXPECT_EQ(h->Id(), 2);
    EXPECT_EQ(h->Algorithm(), "SHA1");
    EXPECT_TRUE(h->SelfCheck());
    delete h;
}

// 55 bytes finish in one block, 56..63 need a second block for the length, 64 compress a full
// block while feeding.
TEST(Sha1, LengthsAroundThePaddingBoundary) {
    auto rng = SeededRandom();
    for (std::size_t len : {0, 1, 55, 56, 57, 63, 64, 65, 119, 120, 128, 1000}) {
        const Bytes msg = randomBytes(rng, len);
        uint8_t expected[20];
        SHA1(msg.data(), msg.size(), expected);
        EXPECT_EQ(digestOf(msg.data(), msg.size()), toHex(expected, 20)) << "length " << len;
    }
}

TEST(Sha1, FeedingInPiecesEqualsFeedingAtOnce) {
    auto rng = SeededRandom();
    for (int round = 0; round < 50; ++round) {
        const Bytes msg = randomBytes(rng, rng() % 400);
        TCL_sha1 h;
        h.StartDigest();
        std::size_t pos = 0;
        while (pos < msg.size()) {
            // Pieces of 0 bytes and pieces crossing block boundaries both occur.
            const std::size_t piece = std::min<std::size_t>(rng() % 100, msg.size() - pos);
            h.HashBytes(msg.data() + pos, static_cast<uint32_t>(piece));
            pos += piece;
        }
        uint8_t d[20];
        h.FinishDigest(d);
        ASSERT_EQ(toHex(d, 20), digestOf(msg.data(), msg.size())) << "length " << msg.size();
    }
}

TEST(Sha1, EveryFieldIsZeroAfterFinishAndWipe) {
    TCL_sha1 h;
    EXPECT_TRUE(allFieldsZero(h));
    h.StartDigest();
    const std::string msg(70, 'x'); // leaves 6 bytes waiting and a non-zero bit count
    h.HashText(msg);
    EXPECT_EQ(h.BufferFill(), 6u);
    EXPECT_EQ(h.BitCountLow(), 70u * 8);
    uint8_t d[20];
    h.FinishDigest(d);
    EXPECT_TRUE(allFieldsZero(h));
    h.StartDigest();
    h.HashText(msg);
    h.Wipe();
    EXPECT_TRUE(allFieldsZero(h));
}

TEST(Sha1, NotReadyRaisesAndChangesNothing) {
    TCL_sha1 h;
    uint8_t d[20] = {};
    auto expectNotReady = [&](auto&& call) {
        try {
            call();
            ADD_FAILURE() << "no exception";
        } catch (const ECL_hash& e) {
            EXPECT_STREQ(e.what(), "Hash not initialized");
        }
        EXPECT_TRUE(allFieldsZero(h));
    };
    expectNotReady([&] { h.HashBytes("", 0); }); // also for size 0
    expectNotReady([&] { h.HashText("abc"); });
    expectNotReady([&] { h.FinishDigest(d); });
    EXPECT_TRUE(std::all_of(d, d + 20, [](uint8_t b) { return b == 0; })) << "digest written";
    h.StartDigest();
    h.FinishDigest(d);
    expectNotReady([&] { h.FinishDigest(d); }); // finished is not ready
    // ECL_hash is not a cipher exception.
    EXPECT_FALSE((std::is_base_of_v<ECL_cipher, ECL_hash>));
    EXPECT_TRUE((std::is_base_of_v<Exception, ECL_hash>));
}

TEST(Sha1, StartDigestDiscardsWhatWasFed) {
    TCL_sha1 h;
    h.StartDigest();
    h.HashText("something else entirely, longer than a block of sixty-four bytes....");
    h.StartDigest();
    h.HashText("");
    h.HashText("abc");
    uint8_t d[20];
    h.FinishDigest(d);
    EXPECT_EQ(toHex(d, 20), "A9993E364706816ABA3E25717850C26C9CD0D89D");
}
