// Test helpers of the cipher library tests (see cryptotest.h).
#include "cryptotest.h"

#include <cstring>
#include <fstream>
#include <stdexcept>

// Reads the text two digits at a time, so a trailing odd digit is dropped (for example "0A1" gives
// the single byte 0x0A); a pair that is not hex makes std::stoul throw.
Bytes fromHex(const std::string& hex) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// Writes two uppercase digits per byte, high nibble first, so 0x5A becomes "5A".
std::string toHex(const void* data, std::size_t size) {
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    const auto* p = static_cast<const uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

// Strips spaces, tabs and carriage returns from both ends, so files with CRLF line ends read the
// same as LF files; a line of only these characters becomes empty.
static std::string trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// A blank line or a "[Section]" line ends the current record, while a '#' line is skipped without
// ending it. A record takes its section and starting line from its first field, and a repeated
// name overwrites the earlier value.
std::vector<VectorRecord> readVectorFile(const std::string& name) {
    const std::string path = std::string(SOVEL_CRYPTO_TEST_DATA) + "/" + name;
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot open " + path);
    std::vector<VectorRecord> records;
    std::string section, line;
    VectorRecord current;
    int lineNo = 0;
    // Only records holding at least one field are kept, so runs of blank lines add no empty
    // records.
    auto flush = [&] {
        if (!current.fields.empty())
            records.push_back(current);
        current = VectorRecord{};
    };
    while (std::getline(in, line)) {
        ++lineNo;
        line = trimmed(line);
        if (line.empty()) {
            flush();
        } else if (line[0] == '#') {
            continue;
        } else if (line[0] == '[') {
            flush();
            section = line.substr(1, line.find(']') - 1);
        } else {
            const auto eq = line.find('=');
            if (eq == std::string::npos)
                throw std::runtime_error(path + ":" + std::to_string(lineNo) + ": no '='");
            if (current.fields.empty()) {
                current.section = section;
                current.line = lineNo;
            }
            current.fields[trimmed(line.substr(0, eq))] = trimmed(line.substr(eq + 1));
        }
    }
    // Keeps the last record when the file does not end with a blank line.
    flush();
    return records;
}

Bytes randomBytes(std::mt19937_64& rng, std::size_t n) {
    Bytes b(n);
    // Each byte is the low eight bits of one 64-bit draw, so n bytes use n draws.
    for (auto& x : b)
        x = static_cast<uint8_t>(rng());
    return b;
}

// Logs every request, even one asked after the data ran out. It returns the smallest of the
// request, maxRead and what remains, so with maxRead 1003 a request of 8192 gives 1003.
std::size_t MemoryStream::read(std::span<uint8_t> buffer) {
    const auto count = static_cast<uint32_t>(buffer.size());
    readRequests.push_back(count);
    const std::size_t n = std::min<std::size_t>(std::min(count, maxRead), m_data.size() - m_pos);
    if (n)
        std::memcpy(buffer.data(), m_data.data() + m_pos, n);
    m_pos += n;
    return n;
}

void MemoryStream::write(std::span<const uint8_t> bytes) {
    // Counts every call, empty ones included. It overwrites from the position and grows the buffer
    // only past its end.
    ++writeCalls;
    if (m_pos + bytes.size() > m_data.size())
        m_data.resize(m_pos + bytes.size());
    if (!bytes.empty())
        std::memcpy(m_data.data() + m_pos, bytes.data(), bytes.size());
    m_pos += bytes.size();
}
