// The threaded, chunked CBC decipher of the dictionary load.
#include "datafiles/chunkeddecipher.h"

#include "crypto/blockcipher64.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <system_error>

ChunkedDecipher::ChunkedDecipher(BlockCipher64& cipher, const uint8_t iv[8], char* buffer,
                                 size_t size, unsigned workers, size_t chunkBytes)
    : m_cipher(cipher), m_buffer(buffer), m_chunk(chunkBytes), m_prev(size / chunkBytes + 1),
      m_done(size / chunkBytes + 1, 0) {
    // Chunk 0 chains from the IV. Every later slot is filled by arrived from the ciphertext before
    // that chunk is deciphered in place.
    std::memcpy(m_prev[0].data(), iv, 8);
    m_workers.reserve(workers);
    // A thread that cannot be started ends the loop, and the ones already running stay; waitFor
    // takes up the rest.
    try {
        for (unsigned i = 0; i < workers; ++i)
            m_workers.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
        // No more threads to be had: the loading thread does the rest of the work.
    }
}

ChunkedDecipher::~ChunkedDecipher() {
    stop();
}

void ChunkedDecipher::arrived(size_t length, bool ended) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Until the file ends, only whole chunks count. With 128 KiB chunks, 300 KiB read gives 2
    // chunks, then 3 once ended.
    size_t chunks = ended ? (length + m_chunk - 1) / m_chunk : length / m_chunk;
    // Each newly complete chunk's last ciphertext block is saved before m_chunksRead lets anyone
    // claim that chunk and overwrite it.
    for (size_t k = m_chunksRead; k < chunks; ++k)
        if (k + 1 < m_prev.size() && (k + 1) * m_chunk <= length)
            std::memcpy(m_prev[k + 1].data(), m_buffer + (k + 1) * m_chunk - 8, 8);
    m_chunksRead = chunks;
    m_length = length;
    m_ended = ended;
    m_wake.notify_all();
}

size_t ChunkedDecipher::waitFor(size_t bytes) {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (true) {
        const size_t ready = readyBytes();
        // Also returns once everything read is deciphered at the end, so asking past the length
        // cannot block.
        if (ready >= bytes || (m_ended && m_donePrefix == m_chunksRead))
            return ready;
        if (m_next < m_chunksRead) {
            decipherChunk(lock); // lend a hand rather than wait
            continue;
        }
        m_wake.wait(lock);
    }
}

size_t ChunkedDecipher::readyBytes() const {
    // Only a finished file counts its short last chunk exactly: 300 KiB gives 300 KiB, not 384.
    return m_donePrefix == m_chunksRead && m_ended ? m_length : m_donePrefix * m_chunk;
}

void ChunkedDecipher::decipherChunk(std::unique_lock<std::mutex>& lock) {
    const size_t k = m_next++;
    const size_t begin = k * m_chunk;
    const size_t count = std::min(m_chunk, m_length - begin);
    // Unlocked so chunks run in parallel; chunk k alone uses its bytes and its chain slot.
    lock.unlock();
    const std::span<uint8_t> part(reinterpret_cast<uint8_t*>(m_buffer) + begin, count);
    m_cipher.decipherCbcPart(m_prev[k], part, part);
    lock.lock();
    m_done[k] = 1;
    // Chunks finish out of order, so the prefix grows only over an unbroken run.
    while (m_donePrefix < m_chunksRead && m_done[m_donePrefix])
        ++m_donePrefix;
    m_wake.notify_all();
}

void ChunkedDecipher::work() {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (true) {
        m_wake.wait(lock, [this] { return m_stop || m_next < m_chunksRead || m_ended; });
        if (m_stop || m_next >= m_chunksRead)
            return; // stopped, or the file ended and every chunk is out
        decipherChunk(lock);
    }
}

void ChunkedDecipher::stop() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
        m_wake.notify_all();
    }
    // Joined outside the lock, because a worker needs the lock to see m_stop; a worker in
    // mid-chunk finishes that chunk first.
    for (std::thread& t : m_workers)
        t.join();
    m_workers.clear();
}
