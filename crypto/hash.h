// The hash base: an incremental digest, started, fed bytes any number of times and finished into
// the caller's buffer. A concrete hash is a final class that states its facts as constants (kId,
// kAlgorithm, kHashSize in bits) and wipes its state in its destructor while hashReady() is true.
// Text is fed as its bytes (asBytes in crypto/bytes.h), with no terminator and no length prefix.
#pragma once

#include <cstdint>
#include <span>

class Hash {
public:
    Hash() = default;
    virtual ~Hash() = default;
    Hash(const Hash&) = delete;
    Hash& operator=(const Hash&) = delete;

    virtual void startDigest() = 0;
    // digest holds exactly the class's kHashSize / 8 bytes.
    virtual void finishDigest(std::span<uint8_t> digest) = 0;
    virtual void wipe() = 0;
    virtual void hashBytes(std::span<const uint8_t> bytes) = 0;

    bool hashReady() const { return m_hashReady; }

protected:
    bool m_hashReady = false;
};
