// Base64 encoding and the lenient decoding described in base64.h.
#include "crypto/base64.h"

#include "crypto/bytes.h"

#include <array>

namespace {

// A character's position in this string is the 6-bit value it encodes.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Lies outside 0 to 63, so no alphabet character can be taken for padding.
constexpr uint8_t kPadMark = 255;

constexpr std::array<uint8_t, 256> makeDecodeTable() {
    std::array<uint8_t, 256> t{}; // characters outside the alphabet stay 0
    for (int i = 0; i < 64; ++i)
        t[static_cast<uint8_t>(kAlphabet[i])] = static_cast<uint8_t>(i);
    // Written after the alphabet loop, so '=' maps to the pad mark and not to a value.
    t['='] = kPadMark;
    return t;
}
// Built at compile time, so decoding does no set-up at run time.
constexpr std::array<uint8_t, 256> kDecodeTable = makeDecodeTable();

std::size_t encode(const uint8_t* in, char* out, std::size_t count) {
    std::size_t i = 0;
    char* o = out;
    // i never passes count, so the unsigned difference cannot wrap; with count = 5 one triplet is
    // encoded here and 2 bytes are left for the tail.
    for (; count - i >= 3; i += 3) {
        const uint8_t b0 = in[i], b1 = in[i + 1], b2 = in[i + 2];
        *o++ = kAlphabet[b0 >> 2];
        *o++ = kAlphabet[((b0 & 3) << 4) | (b1 >> 4)];
        *o++ = kAlphabet[((b1 & 15) << 2) | (b2 >> 6)];
        *o++ = kAlphabet[b2 & 63];
    }
    // One leftover byte gives 2 characters of data plus "==", and two leftover bytes give 3 plus
    // "=", so the output is always a multiple of 4 long.
    if (count - i == 1) {
        const uint8_t b0 = in[i];
        *o++ = kAlphabet[b0 >> 2];
        *o++ = kAlphabet[(b0 & 3) << 4];
        *o++ = '=';
        *o++ = '=';
    } else if (count - i == 2) {
        const uint8_t b0 = in[i], b1 = in[i + 1];
        *o++ = kAlphabet[b0 >> 2];
        *o++ = kAlphabet[((b0 & 3) << 4) | (b1 >> 4)];
        *o++ = kAlphabet[(b1 & 15) << 2];
        *o++ = '=';
    }
    return static_cast<std::size_t>(o - out);
}

std::size_t decode(const uint8_t* in, uint8_t* out, std::size_t count) {
    uint8_t* o = out;
    // count / 4 whole quartets only: with 10 characters, two quartets are read and the last 2
    // characters are ignored.
    for (std::size_t q = 0; q < count / 4; ++q) {
        const uint8_t t0 = kDecodeTable[in[4 * q]], t1 = kDecodeTable[in[4 * q + 1]];
        const uint8_t t2 = kDecodeTable[in[4 * q + 2]], t3 = kDecodeTable[in[4 * q + 3]];
        // Every result is cut to 8 bits; a pad mark in t0 or t1 simply takes part as 255.
        *o++ = static_cast<uint8_t>((t0 << 2) | (t1 >> 4));
        // A pad in the third place yields one byte and skips the fourth place, so that character
        // is not read at all.
        if (t2 == kPadMark)
            continue;
        *o++ = static_cast<uint8_t>((t1 << 4) | (t2 >> 2));
        if (t3 == kPadMark)
            continue;
        *o++ = static_cast<uint8_t>((t2 << 6) | t3);
    }
    // The number of bytes actually written, which is below 3 per quartet only where padding cut a
    // quartet short.
    return static_cast<std::size_t>(o - out);
}

} // namespace

std::size_t encodeBase64(std::span<const uint8_t> bytes, std::span<char> text) {
    return encode(bytes.data(), text.data(), bytes.size());
}

std::size_t decodeBase64(std::span<const char> text, std::span<uint8_t> bytes) {
    // Reading the characters as unsigned bytes keeps the table index in 0 to 255 even where char
    // is signed.
    return decode(reinterpret_cast<const uint8_t*>(text.data()), bytes.data(), text.size());
}

std::string encodeBase64Text(const std::string& bytes) {
    // Exactly the encoded length: 4 bytes round up to two triplets, so 8 characters.
    std::string result(4 * ((bytes.size() + 2) / 3), '\0');
    encodeBase64(asBytes(bytes), result);
    return result;
}

std::string decodeBase64Text(const std::string& text) {
    std::string result(3 * (text.size() / 4), '\0');
    // Sized for the most bytes that could come out, then cut to what decoding wrote; a quartet
    // with '=' in its third place leaves 1 of its 3 bytes.
    result.resize(decodeBase64(text, asWritableBytes(result)));
    return result;
}
