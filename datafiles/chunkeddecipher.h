// The dictionary's CBC stream deciphered in place in chunks, by worker threads and by the
// thread that loads the lines, while that thread reads the file and then makes the lines.
//
// Chunk k starts from the last ciphertext block of chunk k-1, which the reader keeps aside
// before it hands chunk k-1 out, so any chunk can be deciphered as soon as it has been read.
// The load asks for bytes through waitFor; while the chunk it needs is not done, it deciphers
// the next unclaimed chunk itself, so with no workers everything runs on the calling thread,
// one chunk after the other.
#pragma once

#include "dictionary/dictionarylines.h"

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class BlockCipher64;

class ChunkedDecipher : public TextArrival {
public:
    // buffer will hold the file's size bytes as they are read; iv is the chain right after
    // keying. As many of workers threads as can be had start at once.
    ChunkedDecipher(BlockCipher64& cipher, const uint8_t iv[8], char* buffer, size_t size,
                    unsigned workers, size_t chunkBytes);
    // Stops and joins the workers.
    ~ChunkedDecipher() override;

    ChunkedDecipher(const ChunkedDecipher&) = delete;
    ChunkedDecipher& operator=(const ChunkedDecipher&) = delete;

    // The reader has the first length bytes of the file in the buffer; ended: the file is
    // whole (length is its size). Every chunk the new bytes complete goes out.
    void arrived(size_t length, bool ended);

    size_t waitFor(size_t bytes) override;

private:
    size_t readyBytes() const;
    // Claims the next chunk, deciphers it with the lock released, and records it; called with
    // the lock held and a chunk available.
    void decipherChunk(std::unique_lock<std::mutex>& lock);
    void work();
    void stop();

    BlockCipher64& m_cipher;
    char* const m_buffer;
    const size_t m_chunk;
    std::vector<std::array<uint8_t, 8>> m_prev; // ciphertext block before chunk k
    std::vector<char> m_done;                   // chunk k deciphered
    std::mutex m_mutex;
    std::condition_variable m_wake;
    size_t m_chunksRead = 0; // chunks wholly in the buffer (the last may be short)
    size_t m_length = 0;     // bytes in the buffer
    bool m_ended = false;    // the file has been read to its end
    size_t m_next = 0;       // next chunk to claim
    size_t m_donePrefix = 0; // chunks 0..m_donePrefix-1 are deciphered
    bool m_stop = false;
    std::vector<std::thread> m_workers;
};
