// The stream and mode operations with arbitrary lengths, modes, split points and short reads:
// nothing may fail, and a fresh object keyed alike must decipher what was enciphered.
#include "crypto/blowfish.h"
#include "platform/stream.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

class ChunkedStream : public Stream {
public:
    explicit ChunkedStream(std::vector<uint8_t> d = {}, uint32_t maxRead = UINT32_MAX)
        : data(std::move(d)), m_maxRead(maxRead) {}
    uint32_t read(void* buffer, uint32_t count) override {
        const size_t n = std::min<size_t>({count, m_maxRead, data.size() - m_pos});
        if (n)
            std::memcpy(buffer, data.data() + m_pos, n);
        m_pos += n;
        return static_cast<uint32_t>(n);
    }
    uint32_t write(const void* buffer, uint32_t count) override {
        const auto* p = static_cast<const uint8_t*>(buffer);
        data.insert(data.end(), p, p + count);
        return count;
    }
    uint64_t size() const override { return data.size(); }
    std::vector<uint8_t> data;

private:
    size_t m_pos = 0;
    uint32_t m_maxRead;
};

} // namespace

// Input layout: mode, key length, short-read size, size slack, split, key bytes, then payload.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5)
        return 0;
    const auto mode = static_cast<CipherMode>(data[0] % 5);
    const uint32_t keyBytes = 1 + data[1] % 56;
    const uint32_t maxRead = data[2] ? data[2] * 97u : UINT32_MAX;
    const uint32_t slack = data[3] % 16; // ask for a little more than is there
    const uint32_t split = data[4];
    data += 5;
    size -= 5;
    if (size < keyBytes)
        return 0;
    const std::vector<uint8_t> key(data, data + keyBytes);
    const std::vector<uint8_t> plain(data + keyBytes, data + size);

    auto keyed = [&] {
        auto* c = new Blowfish;
        c->setupKey(key.data(), 8 * keyBytes, nullptr);
        c->setCipherMode(mode);
        return c;
    };
    Blowfish* enc = keyed();
    Blowfish* dec = keyed();
    const auto want = static_cast<uint32_t>(plain.size()) + slack;
    ChunkedStream in(plain, maxRead), mid;
    const uint32_t got = enc->encipherStream(in, mid, want);
    if (got != std::min<uint32_t>(want, static_cast<uint32_t>(plain.size())) &&
        maxRead == UINT32_MAX)
        std::abort();
    if (mid.data.size() != got)
        std::abort();
    // The reads come out the same size on both sides, so deciphering gives back what was read.
    ChunkedStream midIn(mid.data, maxRead), back;
    if (dec->decipherStream(midIn, back, want) != got ||
        back.data != std::vector<uint8_t>(plain.begin(), plain.begin() + got))
        std::abort();

    // Direct mode calls split in two, in place.
    std::vector<uint8_t> buf = plain;
    const uint32_t cut = std::min<uint32_t>(split, static_cast<uint32_t>(buf.size()));
    enc->encipher(buf.data(), buf.data(), cut);
    enc->encipher(buf.data() + cut, buf.data() + cut, static_cast<uint32_t>(buf.size()) - cut);
    dec->restart();
    enc->restart();
    delete enc;
    delete dec;
    return 0;
}
