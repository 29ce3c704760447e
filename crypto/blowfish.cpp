// Blowfish: the key schedule, the block function and its four-way interleaved form. The rounds
// are fully unrolled with the half exchange folded away; the interleaved form keeps four
// independent blocks in flight, which the parallel chaining directions feed it. CFB 8-bit
// deciphering has its own eight-lane form that builds each block straight from the ciphertext.
#include "crypto/blowfish.h"

#include "crypto/bytes.h"

#include <cstring>
#include <utility>

namespace {

using Boxes = const uint32_t (*)[256];

// F(x) = ((S0[x3] + S1[x2]) ^ S2[x1]) + S3[x0]. Indexing the boxes as rows (not one flat
// array) lets the compiler fold each box offset into the load.
[[gnu::always_inline]] inline uint32_t f(Boxes s, uint32_t x) {
    return ((s[0][x >> 24] + s[1][(x >> 16) & 0xFF]) ^ s[2][(x >> 8) & 0xFF]) + s[3][x & 0xFF];
}

// Sixteen rounds; on return l and r are the output halves in block order.
[[gnu::always_inline]] inline void encipher1(const uint32_t* p, Boxes s, uint32_t& l, uint32_t& r) {
    l ^= p[0];
#pragma GCC unroll 8
    for (int i = 1; i < 17; i += 2) {
        r ^= p[i]; // the subkey first, so only F stands on the dependency chain
        r ^= f(s, l);
        l ^= p[i + 1];
        l ^= f(s, r);
    }
    r ^= p[17];
    std::swap(l, r);
}

[[gnu::always_inline]] inline void decipher1(const uint32_t* p, Boxes s, uint32_t& l, uint32_t& r) {
    l ^= p[17];
#pragma GCC unroll 8
    for (int i = 16; i > 0; i -= 2) {
        r ^= p[i];
        r ^= f(s, l);
        l ^= p[i - 1];
        l ^= f(s, r);
    }
    r ^= p[0];
    std::swap(l, r);
}

// Four independent blocks at once (measured best of 2 to 8): the rounds of one block wait on table
// loads, so interleaving keeps the load units busy.
constexpr std::size_t kWays = 4;
template <bool Encipher>
[[gnu::always_inline]] inline void cipherN(const uint32_t* p, Boxes s, const uint8_t* in,
                                           uint8_t* out) {
    uint32_t l[kWays], r[kWays];
    const uint32_t first = Encipher ? p[0] : p[17];
#pragma GCC unroll 16
    for (std::size_t b = 0; b < kWays; ++b) {
        l[b] = load32be(in + 8 * b) ^ first;
        r[b] = load32be(in + 8 * b + 4);
    }
#pragma GCC unroll 8
    for (int k = 0; k < 8; ++k) {
        const uint32_t pa = Encipher ? p[2 * k + 1] : p[16 - 2 * k];
        const uint32_t pb = Encipher ? p[2 * k + 2] : p[15 - 2 * k];
#pragma GCC unroll 16
        for (std::size_t b = 0; b < kWays; ++b)
            r[b] ^= pa ^ f(s, l[b]);
#pragma GCC unroll 16
        for (std::size_t b = 0; b < kWays; ++b)
            l[b] ^= pb ^ f(s, r[b]);
    }
    const uint32_t last = Encipher ? p[17] : p[0];
#pragma GCC unroll 16
    for (std::size_t b = 0; b < kWays; ++b) {
        store32be(out + 8 * b, r[b] ^ last);
        store32be(out + 8 * b + 4, l[b]);
    }
}

// One block from in to out, which may be the same.
template <bool Encipher>
[[gnu::always_inline]] inline void cipher1(const uint32_t* p, Boxes s, const uint8_t* in,
                                           uint8_t* out) {
    uint32_t l = load32be(in), r = load32be(in + 4);
    if constexpr (Encipher)
        encipher1(p, s, l, r);
    else
        decipher1(p, s, l, r);
    store32be(out, l);
    store32be(out + 4, r);
}

// The whole blocks of in, four at a time while there are four, then one by one.
template <bool Encipher>
[[gnu::always_inline]] inline void
cipherBlocks(const uint32_t* p, Boxes s, std::span<const uint8_t> in, std::span<uint8_t> out) {
    const uint8_t* src = in.data();
    uint8_t* dst = out.data();
    std::size_t n = in.size() / 8;
    for (; n >= kWays; n -= kWays, src += 8 * kWays, dst += 8 * kWays)
        cipherN<Encipher>(p, s, src, dst);
    for (; n > 0; --n, src += 8, dst += 8)
        cipher1<Encipher>(p, s, src, dst);
}

// CFB 8-bit deciphering, W bytes at once. win holds the 8 ciphertext bytes before the group and
// cur the group's ciphertext, both big-endian with the earliest byte on top. Byte j's feedback
// register is the 8 bytes before it: win shifted up by j bytes with cur's first j bytes moved in,
// so the registers come from two words already in hand, with no copy through memory. Only the
// first key byte of each block is used, so the last half-round is left for the compiler to drop.
// Returns the W key bytes, earliest on top. Eight lanes measured best of 4 to 8 here, though
// some lane halves spill: unlike cipherN there are no block loads and stores to compete with.
template <int W>
[[gnu::always_inline]] inline uint64_t cfb8Keys(const uint32_t* p, Boxes s, uint64_t win,
                                                uint64_t cur) {
    uint32_t l[W], r[W];
#pragma GCC unroll 16
    for (int j = 0; j < W; ++j) {
        const uint64_t reg = j == 0 ? win : (win << (8 * j)) | (cur >> (64 - 8 * j));
        l[j] = static_cast<uint32_t>(reg >> 32) ^ p[0];
        r[j] = static_cast<uint32_t>(reg);
    }
#pragma GCC unroll 8
    for (int k = 0; k < 8; ++k) {
        // One load of each subkey for all lanes.
        const uint32_t pa = p[2 * k + 1];
        const uint32_t pb = p[2 * k + 2];
#pragma GCC unroll 16
        for (int j = 0; j < W; ++j)
            r[j] ^= pa ^ f(s, l[j]);
#pragma GCC unroll 16
        for (int j = 0; j < W; ++j)
            l[j] ^= pb ^ f(s, r[j]);
    }
    uint64_t keys = 0;
#pragma GCC unroll 16
    for (int j = 0; j < W; ++j)
        keys |= static_cast<uint64_t>((r[j] ^ p[17]) >> 24) << (56 - 8 * j);
    return keys;
}

} // namespace

Blowfish::Blowfish() {
    wipeBytes(m_sBoxes, 0xFF, sizeof m_sBoxes);
    wipeBytes(m_pArray, 0xFF, sizeof m_pArray);
}

Blowfish::~Blowfish() {
    if (m_keyReady)
        Blowfish::wipe();
}

void Blowfish::wipe() {
    wipeBytes(m_sBoxes, 0xFF, sizeof m_sBoxes);
    wipeBytes(m_pArray, 0xFF, sizeof m_pArray);
    BlockCipher64::wipe();
}

void Blowfish::expandKey(std::span<const uint8_t> key, uint32_t sizeBits) {
    // No keyReady test here: only setupKey reaches this, after setting it, so keyed tables never
    // sit behind a false keyReady that neither the destructor nor a caller would think to wipe.
    // Bits of a trailing partial byte are ignored.
    const std::span<const uint8_t> k = key.first(sizeBits / 8);
    std::memcpy(m_sBoxes, kInitialSBoxes, sizeof m_sBoxes);
    std::memcpy(m_pArray, kInitialPArray, sizeof m_pArray);
    // The key bytes are an endless cycle running on from one P entry into the next. With no
    // whole byte (a 4-bit key) there is nothing to xor in.
    if (!k.empty()) {
        const std::size_t n = k.size();
        std::size_t j = 0;
        for (uint32_t& p : m_pArray) {
            uint32_t w = 0;
            for (std::size_t b = 0; b < 4; ++b)
                w = (w << 8) | k[(j + b) % n];
            p ^= w;
            j = (j + 4) % n;
        }
    }
    // 9 + 512 chained encipherments, each with the tables as updated so far.
    Boxes s = m_sBoxes;
    uint32_t l = 0, r = 0;
    for (int i = 0; i < 18; i += 2) {
        encipher1(m_pArray, s, l, r);
        m_pArray[i] = l;
        m_pArray[i + 1] = r;
    }
    for (auto& box : m_sBoxes) {
        for (int i = 0; i < 256; i += 2) {
            encipher1(m_pArray, s, l, r);
            box[i] = l;
            box[i + 1] = r;
        }
    }
}

void Blowfish::encipherBlock(std::span<const uint8_t, 8> in, std::span<uint8_t, 8> out) const {
    if (!m_keyReady)
        throw BlockCipherError("Cipher not initialized");
    cipher1<true>(m_pArray, m_sBoxes, in.data(), out.data());
}

void Blowfish::decipherBlock(std::span<const uint8_t, 8> in, std::span<uint8_t, 8> out) const {
    if (!m_keyReady)
        throw BlockCipherError("Cipher not initialized");
    cipher1<false>(m_pArray, m_sBoxes, in.data(), out.data());
}

void Blowfish::encipherBlocks(std::span<const uint8_t> in, std::span<uint8_t> out) const {
    cipherBlocks<true>(m_pArray, m_sBoxes, in, out);
}

void Blowfish::decipherBlocks(std::span<const uint8_t> in, std::span<uint8_t> out) const {
    cipherBlocks<false>(m_pArray, m_sBoxes, in, out);
}

void Blowfish::encipherCbcBlocks(std::span<uint8_t, 8> previous, std::span<const uint8_t> in,
                                 std::span<uint8_t> out) const {
    // The chain stays in registers from block to block.
    const uint8_t* src = in.data();
    uint8_t* dst = out.data();
    uint32_t l = load32be(previous.data()), r = load32be(previous.data() + 4);
    for (std::size_t n = in.size() / 8; n > 0; --n, src += 8, dst += 8) {
        l ^= load32be(src);
        r ^= load32be(src + 4);
        encipher1(m_pArray, m_sBoxes, l, r);
        store32be(dst, l);
        store32be(dst + 4, r);
    }
    store32be(previous.data(), l);
    store32be(previous.data() + 4, r);
}

void Blowfish::decipherCfb8BitBytes(std::span<uint8_t, 8> feedback, std::span<const uint8_t> in,
                                    std::span<uint8_t> out) const {
    const uint32_t* p = m_pArray;
    Boxes s = m_sBoxes;
    const uint8_t* src = in.data();
    uint8_t* dst = out.data();
    std::size_t n = in.size();
    uint64_t win = load64be(feedback.data());
    for (; n >= 8; n -= 8, src += 8, dst += 8) {
        // The group's ciphertext is read whole before its output is written, and the next group
        // takes it from win, so in may be out.
        const uint64_t cur = load64be(src);
        store64be(dst, cur ^ cfb8Keys<8>(p, s, win, cur));
        win = cur;
    }
    if (n > 0) {
        // The last 1 to 7 bytes go through a zero-padded group; the padding's lanes are unused.
        uint8_t tail[8] = {};
        std::memcpy(tail, src, n);
        const uint64_t cur = load64be(tail);
        const uint64_t keys = n > 4 ? cfb8Keys<8>(p, s, win, cur) : cfb8Keys<4>(p, s, win, cur);
        store64be(tail, cur ^ keys);
        std::memcpy(dst, tail, n);
        win = (win << (8 * n)) | (cur >> (64 - 8 * n));
    }
    store64be(feedback.data(), win);
}

bool Blowfish::selfCheck() {
    struct Vector {
        uint8_t key[8], plain[8], cipher[8];
    };
    static const Vector vectors[2] = {
        {{0, 0, 0, 0, 0, 0, 0, 0},
         {0, 0, 0, 0, 0, 0, 0, 0},
         {0x4E, 0xF9, 0x97, 0x45, 0x61, 0x98, 0xDD, 0x78}},
        {{0x7C, 0xA1, 0x10, 0x45, 0x4A, 0x1A, 0x6E, 0x57},
         {0x01, 0xA1, 0xD6, 0xD0, 0x39, 0x77, 0x67, 0x42},
         {0x59, 0xC6, 0x82, 0x45, 0xEB, 0x05, 0x28, 0x2B}},
    };
    Blowfish cipher;
    bool ok = true;
    for (const Vector& v : vectors) {
        uint8_t scratch[8];
        cipher.setupKey(v.key, 64);
        cipher.encipherBlock(v.plain, scratch);
        ok = (std::memcmp(scratch, v.cipher, 8) == 0) && ok;
        cipher.restart();
        cipher.decipherBlock(scratch, scratch);
        ok = (std::memcmp(scratch, v.plain, 8) == 0) && ok;
        cipher.wipe();
    }
    return ok;
}
