// The chunked and mode operations with arbitrary lengths, modes, split points and short reads:
// nothing may fail, and a fresh object keyed alike must decipher what was enciphered.
#include "crypto/blowfish.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Bytes handed out in reads of at most maxRead, and collected from writes.
class ChunkedStream {
public:
    explicit ChunkedStream(std::vector<uint8_t> d = {}, uint32_t maxRead = UINT32_MAX)
        : data(std::move(d)), m_maxRead(maxRead) {}
    Cipher::ReadBytes reader() {
        return [this](std::span<uint8_t> buffer) {
            const size_t n = std::min<size_t>({buffer.size(), m_maxRead, data.size() - m_pos});
            if (n)
                std::memcpy(buffer.data(), data.data() + m_pos, n);
            m_pos += n;
            return n;
        };
    }
    Cipher::WriteBytes writer() {
        return [this](std::span<const uint8_t> bytes) {
            data.insert(data.end(), bytes.begin(), bytes.end());
        };
    }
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
        c->setupKey(key, 8 * keyBytes);
        c->setCipherMode(mode);
        return c;
    };
    Blowfish* enc = keyed();
    Blowfish* dec = keyed();
    const auto want = static_cast<uint32_t>(plain.size()) + slack;
    ChunkedStream in(plain, maxRead), mid;
    const auto got = static_cast<uint32_t>(enc->encipherStream(want, in.reader(), mid.writer()));
    if (got != std::min<uint32_t>(want, static_cast<uint32_t>(plain.size())) &&
        maxRead == UINT32_MAX)
        std::abort();
    if (mid.data.size() != got)
        std::abort();
    // The reads come out the same size on both sides, so deciphering gives back what was read.
    ChunkedStream midIn(mid.data, maxRead), back;
    if (dec->decipherStream(want, midIn.reader(), back.writer()) != got ||
        back.data != std::vector<uint8_t>(plain.begin(), plain.begin() + got))
        std::abort();

    // Direct mode calls split in two, in place.
    std::vector<uint8_t> buf = plain;
    const uint32_t cut = std::min<uint32_t>(split, static_cast<uint32_t>(buf.size()));
    const std::span<uint8_t> whole(buf);
    enc->encipher(whole.first(cut), whole.first(cut));
    enc->encipher(whole.subspan(cut), whole.subspan(cut));
    dec->restart();
    enc->restart();
    delete enc;
    delete dec;
    return 0;
}
