// The small byte vocabulary of the cipher library: big-endian loads and stores (every multi-byte
// value inside the library is big-endian whatever the processor), the bytes of a string as a
// span, the xor of two blocks, and the one wipe helper through which key material, digests and
// scratch buffers are overwritten.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

inline uint32_t load32be(const void* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    if constexpr (std::endian::native == std::endian::little)
        v = __builtin_bswap32(v);
    return v;
}

inline void store32be(void* p, uint32_t v) {
    if constexpr (std::endian::native == std::endian::little)
        v = __builtin_bswap32(v);
    std::memcpy(p, &v, 4);
}

inline uint64_t load64be(const void* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::little)
        v = __builtin_bswap64(v);
    return v;
}

inline void store64be(void* p, uint64_t v) {
    if constexpr (std::endian::native == std::endian::little)
        v = __builtin_bswap64(v);
    std::memcpy(p, &v, 8);
}

inline std::span<const uint8_t> asBytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

inline std::span<uint8_t> asWritableBytes(std::string& text) {
    return {reinterpret_cast<uint8_t*>(text.data()), text.size()};
}

// dst := a xor b for one 8-byte block, in two 32-bit halves: the block functions read and write
// a chain block in halves too, so a value stored here is forwarded straight to its next load
// instead of stalling the sequential chains (CBC, CFB block, OFB).
inline void xorBlock(uint8_t* dst, const uint8_t* a, const uint8_t* b) {
    for (int h = 0; h < 8; h += 4) {
        uint32_t x, y;
        std::memcpy(&x, a + h, 4);
        std::memcpy(&y, b + h, 4);
        x ^= y;
        std::memcpy(dst + h, &x, 4);
    }
}

// Fills count bytes at p with value. The empty asm tells the compiler the memory is still looked
// at, so the stores survive even when the buffer dies right afterwards.
// An empty range may come with a null pointer, which memset must not see.
inline void wipeBytes(void* p, uint8_t value, std::size_t count) {
    if (count == 0)
        return;
    std::memset(p, value, count);
    asm volatile("" : : "r"(p) : "memory");
}
