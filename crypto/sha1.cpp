// SHA-1 (FIPS 180-1): the block compression, padding with the 64-bit bit count, and wiping of
// every intermediate value after each block and at the end.
#include "crypto/sha1.h"

#include "crypto/bytes.h"

#include <cstring>

namespace {

// Called only with 1, 5 and 30, so the right shift by 32 - n stays below 32.
inline uint32_t rotl(uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}

} // namespace

Sha1::~Sha1() {
    // Finishing or wiping already zeroes every field, so only a digest left mid-way needs wiping
    // here.
    if (m_hashReady)
        wipe();
}

void Sha1::startDigest() {
    // Resets the counts, fill and buffer, so a digest left half done does not leak into the new
    // one.
    wipe();
    m_digestState[0] = 0x67452301;
    m_digestState[1] = 0xEFCDAB89;
    m_digestState[2] = 0x98BADCFE;
    m_digestState[3] = 0x10325476;
    m_digestState[4] = 0xC3D2E1F0;
    m_hashReady = true;
}

void Sha1::hashBytes(std::span<const uint8_t> bytes) {
    if (!m_hashReady)
        throw HashError("Hash not initialized");
    // The 64-bit bit count, modulo 2^64, kept as two 32-bit halves.
    const uint64_t bitCount =
        ((static_cast<uint64_t>(m_bitCountHigh) << 32) | m_bitCountLow) + (bytes.size() << 3);
    m_bitCountHigh = static_cast<uint32_t>(bitCount >> 32);
    m_bitCountLow = static_cast<uint32_t>(bitCount);

    while (!bytes.empty()) {
        // With 60 bytes buffered and 10 fed, 4 complete the block and are compressed, and the
        // other 6 leave m_bufferFill at 6.
        const std::size_t room = 64 - m_bufferFill;
        if (bytes.size() >= room) {
            std::memcpy(m_blockBuffer + m_bufferFill, bytes.data(), room);
            bytes = bytes.subspan(room);
            compressBlock();
        } else {
            std::memcpy(m_blockBuffer + m_bufferFill, bytes.data(), bytes.size());
            m_bufferFill += static_cast<uint32_t>(bytes.size());
            bytes = {};
        }
    }
}

void Sha1::finishDigest(std::span<uint8_t> digest) {
    if (!m_hashReady)
        throw HashError("Hash not initialized");
    // m_bufferFill is at most 63 here, so the index stays in the block; the bytes after it are
    // already zero.
    m_blockBuffer[m_bufferFill] = 0x80;
    // No room left for the length: this block ends with the 0x80 and zeros, a fresh one follows.
    if (m_bufferFill >= 56)
        compressBlock();
    // After an extra compressBlock the buffer is all zero, so the second block holds only the
    // length.
    store32be(m_blockBuffer + 56, m_bitCountHigh);
    store32be(m_blockBuffer + 60, m_bitCountLow);
    compressBlock();
    // The digest span must hold at least 20 bytes.
    const std::span<uint8_t, 20> out = digest.first<20>();
    for (std::size_t i = 0; i < 5; ++i)
        store32be(&out[4 * i], m_digestState[i]);
    // Leaves the object unstarted, so hashing again needs startDigest.
    wipe();
}

void Sha1::wipe() {
    m_bitCountHigh = 0;
    m_bitCountLow = 0;
    m_bufferFill = 0;
    wipeBytes(m_blockBuffer, 0, sizeof m_blockBuffer);
    wipeBytes(m_digestState, 0, sizeof m_digestState);
    m_hashReady = false;
}

void Sha1::compressBlock() {
    // compressBlock resets the fill and ends by zeroing the buffer, which keeps the rule that
    // bytes from m_bufferFill on are zero.
    m_bufferFill = 0;
    uint32_t w[80];
    for (int t = 0; t < 16; ++t)
        w[t] = load32be(m_blockBuffer + 4 * t);
    for (int t = 16; t < 80; ++t)
        w[t] = rotl(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);

    uint32_t a = m_digestState[0], b = m_digestState[1], c = m_digestState[2], d = m_digestState[3],
             e = m_digestState[4];
    // One round: the new a mixes the rotated a, the round function, e, the constant and the
    // schedule word, and the other registers move down one place.
    auto step = [&](uint32_t f, uint32_t k, uint32_t wt) {
        const uint32_t temp = rotl(a, 5) + f + e + k + wt;
        e = d;
        d = c;
        c = rotl(b, 30);
        b = a;
        a = temp;
    };
    for (int t = 0; t < 20; ++t)
        step((b & c) | (~b & d), 0x5A827999, w[t]);
    for (int t = 20; t < 40; ++t)
        step(b ^ c ^ d, 0x6ED9EBA1, w[t]);
    for (int t = 40; t < 60; ++t)
        step((b & c) | (b & d) | (c & d), 0x8F1BBCDC, w[t]);
    for (int t = 60; t < 80; ++t)
        step(b ^ c ^ d, 0xCA62C1D6, w[t]);
    m_digestState[0] += a;
    m_digestState[1] += b;
    m_digestState[2] += c;
    m_digestState[3] += d;
    m_digestState[4] += e;

    // The message schedule and the block are wiped after each block so no plain text stays on the
    // stack or in the object.
    wipeBytes(w, 0, sizeof w);
    wipeBytes(m_blockBuffer, 0, sizeof m_blockBuffer);
}

bool Sha1::selfCheck() {
    static const uint8_t digestA[20] = {0xA9, 0x99, 0x3E, 0x36, 0x47, 0x06, 0x81, 0x6A, 0xBA, 0x3E,
                                        0x25, 0x71, 0x78, 0x50, 0xC2, 0x6C, 0x9C, 0xD0, 0xD8, 0x9D};
    static const uint8_t digestB[20] = {0x84, 0x98, 0x3E, 0x44, 0x1C, 0x3B, 0xD2, 0x6E, 0xBA, 0xAE,
                                        0x4A, 0xA1, 0xF9, 0x51, 0x29, 0xE5, 0xE5, 0x46, 0x70, 0xF1};
    Sha1 hash;
    uint8_t scratch[20];
    hash.startDigest();
    hash.hashBytes(asBytes("abc"));
    hash.finishDigest(scratch);
    const bool okA = std::memcmp(scratch, digestA, 20) == 0;
    hash.startDigest();
    // This 56-byte message fills the block to 56 in finishDigest, which checks the path where
    // padding needs a second block; "abc" fits in one block.
    hash.hashBytes(asBytes("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"));
    hash.finishDigest(scratch);
    const bool okB = std::memcmp(scratch, digestB, 20) == 0;
    return okA && okB;
}
