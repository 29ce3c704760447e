// SHA-1 exactly as FIPS 180-1 gives it, as a hash component: start, feed bytes any number of
// times, finish into a 20-byte digest. Finishing or wiping leaves every field zero; the const
// accessors let that be checked from outside.
#pragma once

#include "crypto/cipherbase.h"

#include <cstdint>

class TCL_sha1 final : public TCL_hash {
public:
    explicit TCL_sha1(TComponent* owner = nullptr) : TCL_hash(owner) {}
    ~TCL_sha1() override;

    static int ClassId() { return 2; }
    static std::string ClassAlgorithm() { return "SHA1"; }
    static int ClassHashSize() { return 160; }
    // Known answers of FIPS 180-1 Appendices A and B.
    static bool ClassSelfCheck();
    // The descriptor handed to TCL_cipher::SetupFromPassphrase.
    static const TCL_hashclass& Class();

    int Id() const override { return ClassId(); }
    std::string Algorithm() const override { return ClassAlgorithm(); }
    int HashSize() const override { return ClassHashSize(); }
    bool SelfCheck() const override { return ClassSelfCheck(); }

    void StartDigest() override;
    // Raises ECL_hash "Hash not initialized" unless started; writes 20 bytes, then wipes.
    void FinishDigest(void* digest) override;
    void Wipe() override;
    // Raises ECL_hash "Hash not initialized" unless started, also for size 0.
    void HashBytes(const void* buffer, uint32_t size) override;

    uint32_t BitCountHigh() const { return m_bitCountHigh; }
    uint32_t BitCountLow() const { return m_bitCountLow; }
    uint32_t BufferFill() const { return m_bufferFill; }
    const uint32_t* DigestState() const { return m_digestState; }
    const uint8_t* BlockBuffer() const { return m_blockBuffer; }

private:
    void compressBlock();

    uint32_t m_bitCountHigh = 0;
    uint32_t m_bitCountLow = 0;
    uint32_t m_bufferFill = 0; // 0..63; every byte of m_blockBuffer from here on is zero
    uint32_t m_digestState[5] = {};
    uint8_t m_blockBuffer[64] = {};
};
