// The hash base: an incremental digest, started, fed bytes any number of times and finished into
// the caller's buffer. A concrete hash is a final class that states its facts as constants (kId,
// kAlgorithm, kHashSize in bits) and wipes its state in its destructor while hashReady() is true.
#pragma once

#include <cstdint>
#include <string>

class Hash {
public:
    Hash() = default;
    virtual ~Hash() = default;
    Hash(const Hash&) = delete;
    Hash& operator=(const Hash&) = delete;

    virtual void startDigest() = 0;
    // digest must hold the class's kHashSize / 8 bytes.
    virtual void finishDigest(void* digest) = 0;
    virtual void wipe() = 0;
    virtual void hashBytes(const void* buffer, uint32_t size) = 0;

    // Feeds the bytes of text, no terminator and no length prefix.
    void hashText(const std::string& text) {
        hashBytes(text.data(), static_cast<uint32_t>(text.size()));
    }

    bool hashReady() const { return m_hashReady; }

protected:
    bool m_hashReady = false;
};
