// The one-block-at-a-time model of the chaining modes (see modereference.h).
#include "modereference.h"

#include <cstring>

// The names are indexed by the enumerator's value, so their order follows CipherMode's numbering.
const char* modeName(CipherMode m) {
    static const char* names[] = {"CBC", "CFB8bit", "CFBblock", "OFB", "CTR"};
    return names[static_cast<int>(m)];
}

// Without an IV, the chain starts as the encipherment of eight zero bytes, the same IV the
// passphrase keying sets.
ReferenceModes::ReferenceModes(const Bytes& k, const uint8_t* iv) {
    BF_set_key(&key, static_cast<int>(k.size()), k.data());
    if (iv) {
        std::memcpy(chain, iv, 8);
    } else {
        std::memset(chain, 0, 8);
        e(chain);
    }
}

// Treats the eight bytes as one big-endian counter, so ...00FF becomes ...0100, and all-FF wraps
// to all zeros through unsigned overflow.
void ReferenceModes::increment(uint8_t* c) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | c[i];
    ++v;
    for (int i = 7; i >= 0; --i, v >>= 8)
        c[i] = static_cast<uint8_t>(v);
}

Bytes ReferenceModes::run(CipherMode mode, bool encipher, const Bytes& in) {
    Bytes out(in.size());
    const std::size_t full = in.size() / 8 * 8;
    // CFB 8-bit enciphers the chain once per byte and keeps only its first byte as keystream. The
    // ciphertext byte is shifted in as feedback: the output when enciphering, the input when
    // deciphering.
    if (mode == CipherMode::Cfb8Bit) {
        for (std::size_t i = 0; i < in.size(); ++i) {
            uint8_t k[8];
            std::memcpy(k, chain, 8);
            e(k);
            out[i] = in[i] ^ k[0];
            std::memmove(chain, chain + 1, 7);
            chain[7] = encipher ? out[i] : in[i];
        }
        return out;
    }
    // Only whole blocks go through here; the remaining 0 to 7 bytes are handled after the loop.
    for (std::size_t i = 0; i < full; i += 8) {
        uint8_t b[8], k[8];
        std::memcpy(b, &in[i], 8);
        switch (mode) {
        case CipherMode::Cbc:
            if (encipher) {
                for (int j = 0; j < 8; ++j)
                    b[j] ^= chain[j];
                e(b);
                std::memcpy(chain, b, 8);
            } else {
                d(b);
                for (int j = 0; j < 8; ++j)
                    b[j] ^= chain[j];
                // CBC deciphering must chain on the incoming ciphertext, which is saved before b
                // is overwritten.
                std::memcpy(chain, &in[i], 8);
            }
            break;
        case CipherMode::CfbBlock:
            std::memcpy(k, chain, 8);
            e(k);
            for (int j = 0; j < 8; ++j)
                b[j] ^= k[j];
            std::memcpy(chain, encipher ? b : &in[i], 8);
            break;
        case CipherMode::Ofb:
            // OFB advances the chain in place with the encipherment alone, so both directions do
            // the same thing.
            e(chain);
            for (int j = 0; j < 8; ++j)
                b[j] ^= chain[j];
            break;
        case CipherMode::Ctr:
            // CTR enciphers a copy of the counter and then steps it, so each block uses the next
            // counter value.
            std::memcpy(k, chain, 8);
            e(k);
            increment(chain);
            for (int j = 0; j < 8; ++j)
                b[j] ^= k[j];
            break;
        default:
            break;
        }
        std::memcpy(&out[i], b, 8);
    }
    // The final partial block XORs with one block of keystream. In every mode but CTR, CBC
    // included, that keystream is the enciphered chain, and it also becomes the new chain. For
    // example, 13 bytes give one block and a 5-byte tail that uses k[0..4].
    if (full < in.size()) {
        uint8_t k[8];
        if (mode == CipherMode::Ctr) {
            std::memcpy(k, chain, 8);
            e(k);
            increment(chain);
        } else {
            e(chain);
            std::memcpy(k, chain, 8);
        }
        for (std::size_t i = full; i < in.size(); ++i)
            out[i] = in[i] ^ k[i - full];
    }
    return out;
}

void runMode(BlockCipher64& c, CipherMode m, bool encipher, const uint8_t* in, uint8_t* out,
             std::size_t count) {
    // The input and output views have the same count, so the cipher works in place when they are
    // the same buffer.
    c.runMode(m, encipher ? Direction::Encipher : Direction::Decipher, {in, count}, {out, count});
}

// Lengths 0 to 40 cover the empty input, every tail length and several whole blocks. Lengths 8191,
// 8192 and 8193 sit around the 8192-byte chunk size.
std::vector<std::size_t> testLengths() {
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 40; ++n)
        lengths.push_back(n);
    for (std::size_t n : {8191, 8192, 8193})
        lengths.push_back(n);
    return lengths;
}
