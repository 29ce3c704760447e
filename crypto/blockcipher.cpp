// The block cipher's byte and text operations, each handed to runMode.
#include "crypto/blockcipher.h"

#include "crypto/base64.h"
#include "crypto/bytes.h"

void BlockCipher::encipher(std::span<const uint8_t> in, std::span<uint8_t> out) {
    // The mode is whatever setCipherMode last set, and the object's chain goes on from the
    // previous call.
    runMode(m_cipherMode, Direction::Encipher, in, out);
}

void BlockCipher::decipher(std::span<const uint8_t> in, std::span<uint8_t> out) {
    runMode(m_cipherMode, Direction::Decipher, in, out);
}

std::string BlockCipher::encipherText(const std::string& text) {
    std::string result(text.size(), '\0');
    // CFB 8-bit works byte by byte with no padding, so the ciphertext is exactly as long as the
    // text before Base64 encodes it.
    runMode(CipherMode::Cfb8Bit, Direction::Encipher, asBytes(text), asWritableBytes(result));
    return encodeBase64Text(result);
}

std::string BlockCipher::decipherText(const std::string& text) {
    std::string result = decodeBase64Text(text);
    // Deciphers in place: in and out are the same buffer, which runMode allows.
    runMode(CipherMode::Cfb8Bit, Direction::Decipher, asBytes(result), asWritableBytes(result));
    return result;
}
