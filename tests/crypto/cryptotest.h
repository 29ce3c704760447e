// Helpers for the cipher library tests: hex conversion, the vector-file reader, random bytes from
// the shared seeded generator (tests/support/seededrandom.h), and memory streams that can hand
// out short reads.
#pragma once

#include "platform/stream.h"
#include "tests/support/seededrandom.h"

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

Bytes fromHex(const std::string& hex);
std::string toHex(const void* data, std::size_t size);
inline std::string toHex(const Bytes& b) {
    return toHex(b.data(), b.size());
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

// A growable byte buffer read and written at its position.
class MemoryStream : public Stream {
public:
    MemoryStream() = default;
    explicit MemoryStream(Bytes data) : m_data(std::move(data)) {}
    uint32_t read(void* buffer, uint32_t count) override;
    uint32_t write(const void* buffer, uint32_t count) override;
    uint64_t size() const override { return m_data.size(); }

    const Bytes& data() const { return m_data; }
    std::vector<uint32_t> readRequests; // every count asked of Read, in order
    int writeCalls = 0;
    uint32_t maxRead = UINT32_MAX; // lower it to make Read return short counts

private:
    Bytes m_data;
    std::size_t m_pos = 0;
};
