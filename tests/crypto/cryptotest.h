// Helpers for the cipher library tests: hex conversion, the vector-file reader, random bytes from
// the shared seeded generator (tests/support/seededrandom.h), and memory streams for the chunked
// operations that can hand out short reads.
#pragma once

#include "crypto/cipher.h"
#include "tests/support/seededrandom.h"

#include <cstdint>
#include <map>
#include <random>
#include <span>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

Bytes fromHex(const std::string& hex);
std::string toHex(const void* data, std::size_t size);
inline std::string toHex(const Bytes& b) {
    return toHex(b.data(), b.size());
}

// The first 8 bytes of b as one block.
inline std::span<uint8_t, 8> blockOf(Bytes& b) {
    return std::span<uint8_t>(b).first<8>();
}
inline std::span<const uint8_t, 8> blockOf(const Bytes& b) {
    return std::span<const uint8_t>(b).first<8>();
}

// One record of a vector file: the "[Section]" it is in and its "Name = value" fields. A record
// ends at a blank line.
struct VectorRecord {
    std::string section;
    int line = 0; // where the record starts, for failure messages
    std::map<std::string, std::string> fields;
};
std::vector<VectorRecord> readVectorFile(const std::string& name);

// n bytes drawn from the generator.
Bytes randomBytes(std::mt19937_64& rng, std::size_t n);

// A growable byte buffer read and written at its position; reader() and writer() hand it to the
// cipher's chunked operations.
class MemoryStream {
public:
    MemoryStream() = default;
    explicit MemoryStream(Bytes data) : m_data(std::move(data)) {}
    std::size_t read(std::span<uint8_t> buffer);
    void write(std::span<const uint8_t> bytes);
    Cipher::ReadBytes reader() {
        return [this](std::span<uint8_t> buffer) { return read(buffer); };
    }
    Cipher::WriteBytes writer() {
        return [this](std::span<const uint8_t> bytes) { write(bytes); };
    }

    const Bytes& data() const { return m_data; }
    std::vector<uint32_t> readRequests; // every count asked of Read, in order
    int writeCalls = 0;
    uint32_t maxRead = UINT32_MAX; // lower it to make Read return short counts

private:
    Bytes m_data;
    std::size_t m_pos = 0;
};
