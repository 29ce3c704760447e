// OpenSSL-based reference of the data-file formats (tests only).
#include "refcipher.h"

#include <openssl/blowfish.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <cstring>

namespace refcipher {

namespace {

// Holds the Blowfish key schedule and the IV that both file formats chain from. The key is the
// passphrase's 20-byte SHA-1 digest. The IV is eight zero bytes enciphered once under that key, so
// it depends only on the passphrase.
struct Keyed {
    BF_KEY key;
    unsigned char iv[8];
    explicit Keyed(const std::string& passphrase) {
        unsigned char digest[20];
        SHA1(reinterpret_cast<const unsigned char*>(passphrase.data()), passphrase.size(), digest);
        BF_set_key(&key, 20, digest);
        unsigned char zero[8] = {};
        BF_ecb_encrypt(zero, iv, &key, BF_ENCRYPT);
    }
    // Enciphers one 8-byte block in place. Both formats use only the encrypt direction: CFB and
    // the CBC tail xor with enciphered data.
    void encipherBlock(unsigned char* block) const {
        BF_ecb_encrypt(block, block, &key, BF_ENCRYPT);
    }
};

// Writes two lowercase digits per byte, high nibble first; for example, byte 0x3A gives "3a".
std::string hex(const unsigned char* bytes, size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += digits[bytes[i] >> 4];
        s += digits[bytes[i] & 15];
    }
    return s;
}

} // namespace

// CFB with 8-bit feedback. For each plain byte, a copy of the 8-byte register is enciphered, and
// its first byte is xored with the plain byte. The register then shifts left one byte and takes
// the cipher byte. The register is never reset between lines, so each line's cipher depends on
// every line before it.
std::string phraseFile(const std::vector<std::string>& lines, const std::string& passphrase) {
    Keyed k(passphrase);
    unsigned char feedback[8];
    std::memcpy(feedback, k.iv, 8);
    std::string file;
    for (const std::string& line : lines) {
        std::string cipher(line.size(), '\0');
        for (size_t i = 0; i < line.size(); ++i) {
            unsigned char block[8];
            std::memcpy(block, feedback, 8);
            k.encipherBlock(block);
            unsigned char c = static_cast<unsigned char>(line[i]) ^ block[0];
            std::memmove(feedback, feedback + 1, 7);
            feedback[7] = c;
            cipher[i] = static_cast<char>(c);
        }
        // Allows four characters per started group of three bytes, plus one for the NUL that
        // EVP_EncodeBlock writes. For 5 cipher bytes that is 4*((5+2)/3)+1 = 9. The returned
        // count, 8, then trims the NUL. An empty line gives an empty Base64 string and a bare CR
        // LF.
        std::string b64(4 * ((cipher.size() + 2) / 3) + 1, '\0');
        int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(b64.data()),
                                reinterpret_cast<const unsigned char*>(cipher.data()),
                                static_cast<int>(cipher.size()));
        b64.resize(static_cast<size_t>(n));
        file += b64 + "\r\n";
    }
    return file;
}

std::string dictionaryFile(const std::string& plain, const std::string& passphrase) {
    Keyed k(passphrase);
    unsigned char previous[8];
    std::memcpy(previous, k.iv, 8);
    std::string out = plain;
    // Rounds down to whole blocks; for example, 35 bytes give 32 chained bytes and a 3-byte tail.
    size_t full = plain.size() / 8 * 8;
    for (size_t off = 0; off < full; off += 8) {
        for (int j = 0; j < 8; ++j)
            previous[j] ^= static_cast<unsigned char>(out[off + j]);
        k.encipherBlock(previous);
        std::memcpy(out.data() + off, previous, 8);
    }
    // No padding: the last cipher block, or the IV when there are no whole blocks, is enciphered
    // once more, and the tail is xored with its first bytes. The output therefore keeps the plain
    // text's length.
    if (full < plain.size()) {
        k.encipherBlock(previous);
        for (size_t i = full; i < plain.size(); ++i)
            out[i] = static_cast<char>(static_cast<unsigned char>(out[i]) ^ previous[i - full]);
    }
    return out;
}

// 40 hex digits of the same digest that Keyed uses as the key.
std::string keyHex(const std::string& passphrase) {
    unsigned char digest[20];
    SHA1(reinterpret_cast<const unsigned char*>(passphrase.data()), passphrase.size(), digest);
    return hex(digest, 20);
}

// 16 hex digits: the enciphered zero block.
std::string ivHex(const std::string& passphrase) {
    return hex(Keyed(passphrase).iv, 8);
}

} // namespace refcipher
