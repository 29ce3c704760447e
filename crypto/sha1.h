// SHA-1 exactly as FIPS 180-1 gives it, as a hash object: start, feed bytes any number of
// times, finish into a 20-byte digest. Finishing or wiping leaves every field zero; the const
// accessors let that be checked from outside.
#pragma once

#include "crypto/cryptoerror.h"
#include "crypto/hash.h"

#include <cstdint>
#include <span>
#include <string_view>

class Sha1 final : public Hash {
public:
    Sha1() = default;
    ~Sha1() override;

    static constexpr int kId = 2;
    static constexpr std::string_view kAlgorithm = "SHA1";
    static constexpr int kHashSize = 160; // bits
    // Known answers of FIPS 180-1 Appendices A and B.
    static bool selfCheck();

    void startDigest() override;
    // Raises HashError "Hash not initialized" unless started; writes the 20 bytes, then wipes.
    void finishDigest(std::span<uint8_t> digest) override;
    void wipe() override;
    // Raises HashError "Hash not initialized" unless started, also for no bytes.
    void hashBytes(std::span<const uint8_t> bytes) override;

    uint32_t bitCountHigh() const { return m_bitCountHigh; }
    uint32_t bitCountLow() const { return m_bitCountLow; }
    uint32_t bufferFill() const { return m_bufferFill; }
    std::span<const uint32_t, 5> digestState() const { return m_digestState; }
    std::span<const uint8_t, 64> blockBuffer() const { return m_blockBuffer; }

private:
    void compressBlock();

    uint32_t m_bitCountHigh = 0;
    uint32_t m_bitCountLow = 0;
    uint32_t m_bufferFill = 0; // 0..63; every byte of m_blockBuffer from here on is zero
    uint32_t m_digestState[5] = {};
    uint8_t m_blockBuffer[64] = {};
};
