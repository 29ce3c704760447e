// Base64: the RFC 4648 vectors, round trips of every byte value, and the lenient decoding rules
// (partial quartets, pads in odd places, padded quartets in the middle, foreign characters).
#include "crypto/base64.h"
#include "crypto/bytes.h"
#include "cryptotest.h"

#include <gtest/gtest.h>

#include <span>
#include <string>

using namespace std::string_literals;

TEST(Base64, Rfc4648Vectors) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(encodeBase64Text(plain), encoded);
        EXPECT_EQ(decodeBase64Text(encoded), plain);
    }
}

TEST(Base64, RoundTripOfAnyBytes) {
    auto rng = seededRandom();
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    for (std::size_t n = 0; n <= 40; ++n) {
        std::string s = n < 20 ? all.substr(256 - n) : all.substr(0, n); // 0xFF.. and 0x00..
        if (n > 30) {
            const Bytes r = randomBytes(rng, n);
            s.assign(r.begin(), r.end());
        }
        const std::string e = encodeBase64Text(s);
        ASSERT_EQ(e.size(), 4 * ((n + 2) / 3));
        EXPECT_EQ(e.find_first_not_of(
                      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
                  std::string::npos);
        EXPECT_EQ(decodeBase64Text(e), s) << "length " << n;
    }
    EXPECT_EQ(decodeBase64Text(encodeBase64Text(all)), all);
}

TEST(Base64, DecodingRules) {
    const std::pair<std::string, std::string> cases[] = {
        // 1 to 3 trailing characters are ignored.
        {"Zm9vY", "foo"},
        {"Zm9vYm", "foo"},
        {"Zm9vYmF", "foo"},
        {"Zg=", ""},
        {"Z", ""},
        // "=" in the third position: one byte, whatever is in the fourth.
        {"Zg=A", "f"},
        {"Zg==", "f"},
        // "=" in the fourth only: two bytes.
        {"Zm8=", "fo"},
        // Padded quartets in the middle do not stop decoding.
        {"Zg==Zm8=Zm9v", "f"
                         "fo"
                         "foo"},
        // A pad mark in position 1 or 2 enters the arithmetic as 255:
        // "=AAA": (255 << 2) | 0 = 0xFC, then 0, 0.  "A=AA": 255 >> 4 = 0x0F, (255 << 4) = 0xF0, 0.
        {"=AAA", "\xFC\x00\x00"s},
        {"A=AA", "\x0F\xF0\x00"s},
        {"A===", "\x0F"s},
        // Characters outside the alphabet count as 0 ("A"): the length rule stays exact.
        {"Zm9v\r\nYg", "foo\x00\x06\x20"s},
        {" m9v", "\x02\x6F\x6F"s},
        {"\x80\xFF\x00="s, "\x00\x00"s},
    };
    for (const auto& [text, bytes] : cases)
        EXPECT_EQ(toHex(decodeBase64Text(text).data(), decodeBase64Text(text).size()),
                  toHex(bytes.data(), bytes.size()))
            << "text \"" << text << "\"";
}

TEST(Base64, BufferFormsCountsAndBounds) {
    const std::string text = "Zm9vYmFy";
    // One guard byte past the room the caller must provide.
    Bytes out(7, 0xEE);
    EXPECT_EQ(decodeBase64(text, out), 6u);
    EXPECT_EQ(std::string(out.begin(), out.begin() + 6), "foobar");
    EXPECT_EQ(out[6], 0xEE);
    EXPECT_EQ(decodeBase64(std::span(text).first(3), out), 0u);
    char enc[9];
    enc[8] = '#';
    EXPECT_EQ(encodeBase64(asBytes("foobar"), enc), 8u);
    EXPECT_EQ(std::string(enc, 8), text);
    EXPECT_EQ(enc[8], '#');
    EXPECT_EQ(encodeBase64({}, enc), 0u);
    EXPECT_EQ(encodeBase64(asBytes("f"), enc), 4u);
}
