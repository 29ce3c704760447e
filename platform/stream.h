// A byte stream read and written at its current position. The cipher library's stream
// operations work through this interface; files and memory buffers implement it.
#pragma once

#include <cstdint>

class Stream {
public:
    virtual ~Stream() = default;
    // Reads up to count bytes into buffer and returns how many were read (0 at the end).
    virtual uint32_t read(void* buffer, uint32_t count) = 0;
    // Writes count bytes from buffer and returns how many were written.
    virtual uint32_t write(const void* buffer, uint32_t count) = 0;
    virtual uint64_t size() const = 0;
};
