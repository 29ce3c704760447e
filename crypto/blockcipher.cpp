// The block cipher's byte and text operations, each handed to runMode.
#include "crypto/blockcipher.h"

#include "crypto/base64.h"

void BlockCipher::encipher(const void* in, void* out, uint32_t count) {
    runMode(m_cipherMode, Direction::Encipher, in, out, count);
}

void BlockCipher::decipher(const void* in, void* out, uint32_t count) {
    runMode(m_cipherMode, Direction::Decipher, in, out, count);
}

std::string BlockCipher::encipherText(const std::string& text) {
    std::string result(text.size(), '\0');
    runMode(CipherMode::Cfb8Bit, Direction::Encipher, text.data(), result.data(), text.size());
    return encodeBase64Text(result);
}

std::string BlockCipher::decipherText(const std::string& text) {
    std::string result = decodeBase64Text(text);
    runMode(CipherMode::Cfb8Bit, Direction::Decipher, result.data(), result.data(), result.size());
    return result;
}
