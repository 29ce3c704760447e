// Arbitrary bytes as Base64 text: the buffer and string decoders must agree and stay inside
// their buffers, and decipherText must take any line without failing.
#include "crypto/base64.h"
#include "crypto/blowfish.h"
#include "crypto/sha1.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    // Exactly the promised room, so ASan catches any write past it.
    std::vector<uint8_t> out(3 * (size / 4));
    const size_t n = decodeBase64(text, out);
    const std::string decoded = decodeBase64Text(text);
    if (n > out.size() || decoded.size() != n ||
        std::memcmp(decoded.data(), out.data(), decoded.size()) != 0)
        std::abort();

    // Decoding what was encoded gives the bytes back.
    if (decodeBase64Text(encodeBase64Text(text)) != text)
        std::abort();

    static Blowfish* cipher = [] {
        auto* c = new Blowfish;
        c->setupFromPassphrase<Sha1>("");
        return c;
    }();
    const std::string plain = cipher->decipherText(text);
    if (plain.size() != decoded.size())
        std::abort();
    return 0;
}
