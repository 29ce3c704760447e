// The dictionary file: conversion of the plain text and loading into DictionaryLines.
#include "datafiles/dictionaryfile.h"

#include "datafiles/datacipher.h"
#include "datafiles/datafileerror.h"
#include "dictionary/dictionarylines.h"
#include "platform/exception.h"
#include "platform/files.h"
#include "platform/filestream.h"
#include "platform/largebuffer.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// A stream that writes into a string sized in advance, so the deciphered text lands in the
// buffer DictionaryLines takes over, with no copy on the way.
class TextBufferStream : public Stream {
public:
    explicit TextBufferStream(std::string& text) : m_text(text) {}
    uint32_t read(void*, uint32_t) override { return 0; }
    uint32_t write(const void* buffer, uint32_t count) override {
        // The cipher writes at most what it read, and it reads at most the file's size, which
        // is the buffer's size; the check keeps a file that grew meanwhile from overrunning it.
        uint32_t room = static_cast<uint32_t>(std::min<uint64_t>(count, m_text.size() - m_pos));
        std::memcpy(m_text.data() + m_pos, buffer, room);
        m_pos += room;
        return room;
    }
    uint64_t size() const override { return m_pos; }
    size_t written() const { return m_pos; }

private:
    std::string& m_text;
    size_t m_pos = 0;
};

// The stream operations take a 32-bit size. Larger inputs go through in several calls of a
// whole number of 8192-byte chunks, which keeps the one CBC chain running exactly as one call
// would.
void cipherWhole(Cipher& cipher, Stream& in, Stream& out, uint64_t size, bool encipher) {
    constexpr uint64_t maxCall = 0xFFFFE000u; // the largest multiple of 8192 below 4 GiB
    do {
        uint32_t part = static_cast<uint32_t>(std::min(size, maxCall));
        if (encipher)
            cipher.encipherStream(in, out, part);
        else
            cipher.decipherStream(in, out, part);
        size -= part;
    } while (size > 0);
}

// A file stream whose input/output failures name its file.
class NamedStream : public Stream {
public:
    explicit NamedStream(FileStream& file) : m_file(file) {}
    uint32_t read(void* buffer, uint32_t count) override {
        return onDataFile(m_file.path(), [&] { return m_file.read(buffer, count); });
    }
    uint32_t write(const void* buffer, uint32_t count) override {
        return onDataFile(m_file.path(), [&] { return m_file.write(buffer, count); });
    }
    uint64_t size() const override { return m_file.size(); }
    void close() {
        onDataFile(m_file.path(), [&] { m_file.close(); });
    }

private:
    FileStream& m_file;
};

void cipherFile(const std::string& srcPath, const std::string& dstPath,
                const std::string& passphrase, bool encipher) {
    FileStream sourceFile(srcPath, FileStream::OpenRead);
    FileStream targetFile(dstPath, FileStream::Create);
    NamedStream source(sourceFile), target(targetFile);
    {
        DataCipherPass cipher(passphrase);
        cipherWhole(*cipher, source, target, source.size(), encipher);
    }
    target.close();
    source.close();
}

// The dictionary's CBC stream deciphered in place in chunks, by worker threads and by the
// thread that loads the lines, while that thread reads the file and then makes the lines.
//
// Chunk k starts from the last ciphertext block of chunk k-1, which the reader keeps aside
// before it hands chunk k-1 out, so any chunk can be deciphered as soon as it has been read.
// The load asks for bytes through waitFor; while the chunk it needs is not done, it deciphers
// the next unclaimed chunk itself, so with no workers everything runs on the calling thread,
// one chunk after the other.
class ChunkedDecipher : public TextArrival {
public:
    ChunkedDecipher(BlockCipher64& cipher, const uint8_t iv[8], char* buffer, size_t size,
                    unsigned workers, size_t chunkBytes)
        : m_cipher(cipher), m_buffer(buffer), m_chunk(chunkBytes), m_prev(size / chunkBytes + 1),
          m_done(size / chunkBytes + 1, 0) {
        std::memcpy(m_prev[0].data(), iv, 8);
        m_workers.reserve(workers);
        try {
            for (unsigned i = 0; i < workers; ++i)
                m_workers.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            // No more threads to be had: the loading thread does the rest of the work.
        }
    }

    ~ChunkedDecipher() override { stop(); }

    // The reader has the first length bytes of the file in the buffer; ended: the file is
    // whole (length is its size). Every chunk the new bytes complete goes out.
    void arrived(size_t length, bool ended) {
        std::lock_guard<std::mutex> lock(m_mutex);
        size_t chunks = ended ? (length + m_chunk - 1) / m_chunk : length / m_chunk;
        for (size_t k = m_chunksRead; k < chunks; ++k)
            if (k + 1 < m_prev.size() && (k + 1) * m_chunk <= length)
                std::memcpy(m_prev[k + 1].data(), m_buffer + (k + 1) * m_chunk - 8, 8);
        m_chunksRead = chunks;
        m_length = length;
        m_ended = ended;
        m_wake.notify_all();
    }

    size_t waitFor(size_t bytes) override {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (true) {
            const size_t ready = readyBytes();
            if (ready >= bytes || (m_ended && m_donePrefix == m_chunksRead))
                return ready;
            if (m_next < m_chunksRead) {
                decipherChunk(lock); // lend a hand rather than wait
                continue;
            }
            m_wake.wait(lock);
        }
    }

private:
    size_t readyBytes() const {
        return m_donePrefix == m_chunksRead && m_ended ? m_length : m_donePrefix * m_chunk;
    }

    // Claims the next chunk, deciphers it with the lock released, and records it; called with
    // the lock held and a chunk available.
    void decipherChunk(std::unique_lock<std::mutex>& lock) {
        const size_t k = m_next++;
        const size_t begin = k * m_chunk;
        const size_t count = std::min(m_chunk, m_length - begin);
        lock.unlock();
        m_cipher.decipherCbcPart(m_prev[k].data(), m_buffer + begin, m_buffer + begin, count);
        lock.lock();
        m_done[k] = 1;
        while (m_donePrefix < m_chunksRead && m_done[m_donePrefix])
            ++m_donePrefix;
        m_wake.notify_all();
    }

    void work() {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (true) {
            m_wake.wait(lock, [this] { return m_stop || m_next < m_chunksRead || m_ended; });
            if (m_stop || m_next >= m_chunksRead)
                return; // stopped, or the file ended and every chunk is out
            decipherChunk(lock);
        }
    }

    void stop() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
            m_wake.notify_all();
        }
        for (std::thread& t : m_workers)
            t.join();
        m_workers.clear();
    }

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

// ---- the layout check ------------------------------------------------------------------------
//
// The dictionary text opens with a separator line, the line after it is the first headword (not
// a separator), and its last line (the text less one final line end) is the separator that
// closes the last entry. A text cut short, emptied, or deciphered from damaged bytes or under
// another passphrase fails this, whatever its length; a valid text is judged from its first
// line or two and its last few bytes only.

constexpr size_t kNoAnswer = std::string_view::npos;

bool isLineEnd(char c) {
    return c == '\r' || c == '\n';
}

// Where the headword line after the opening separator ends (the offset just past its first
// line-end character); 0 when head shows the layout broken; kNoAnswer when head, the text's first
// bytes but not the whole text, ends before that is known.
size_t headwordLineEnd(std::string_view head, bool whole) {
    const size_t sep = kEntrySeparator.size();
    if (head.size() < sep + 2)
        return whole ? 0 : kNoAnswer;
    if (head.substr(0, sep) != kEntrySeparator || !isLineEnd(head[sep]))
        return 0;
    const size_t headword = head[sep] == '\r' && head[sep + 1] == '\n' ? sep + 2 : sep + 1;
    const size_t end = head.find_first_of("\r\n", headword);
    if (end == std::string_view::npos)
        return whole ? 0 : kNoAnswer; // a first line and nothing after the headword: no closing
    if (head.substr(headword, end - headword) == kEntrySeparator)
        return 0;
    return end + 1;
}

// Where the closing separator line starts in a text of size bytes whose last bytes are tail, or
// kNoAnswer when the last line is no separator.
size_t closingSeparatorStart(std::string_view tail, size_t size) {
    size_t n = tail.size();
    if (n >= 2 && tail[n - 2] == '\r' && tail[n - 1] == '\n')
        n -= 2;
    else if (n >= 1 && isLineEnd(tail[n - 1]))
        n -= 1;
    const size_t sep = kEntrySeparator.size();
    if (n < sep + 1 || tail.substr(n - sep, sep) != kEntrySeparator ||
        !isLineEnd(tail[n - sep - 1]))
        return kNoAnswer;
    return size - tail.size() + n - sep;
}

[[noreturn]] void refuseDamaged(const std::string& path) {
    throw Exception("Damaged dictionary file " + path);
}

} // namespace

void encipherDictionaryFile(const std::string& srcPath, const std::string& dstPath,
                            const std::string& passphrase) {
    cipherFile(srcPath, dstPath, passphrase, true);
}

void decipherDictionaryFile(const std::string& srcPath, const std::string& dstPath,
                            const std::string& passphrase) {
    cipherFile(srcPath, dstPath, passphrase, false);
}

std::string decipherDictionaryText(const std::string& srcPath, const std::string& passphrase) {
    FileStream sourceFile(srcPath, FileStream::OpenRead);
    NamedStream source(sourceFile);
    uint64_t size = source.size();
    // Refuse before reserving memory for a file the memo could never take.
    if (size > DictionaryLines::kCapacity)
        throw Exception("Text exceeds memo capacity");
    std::string text(size, '\0');
    TextBufferStream sink(text);
    {
        DataCipherPass cipher(passphrase);
        cipherWhole(*cipher, source, sink, size, false);
    }
    text.resize(sink.written()); // a file that shrank while being read
    return text;
}

void checkDictionaryLayout(std::string_view text, const std::string& path) {
    const size_t headword = headwordLineEnd(text, true);
    const size_t closing = closingSeparatorStart(text, text.size());
    if (headword == 0 || closing == kNoAnswer || closing < headword)
        refuseDamaged(path);
}

void convertDictionarySource(const std::string& passphrase) {
    encipherDictionaryFile(currentDirPath("data2.txt"), currentDirPath("data2.dat"), passphrase);
}

void loadDictionaryFile(DictionaryLines& lines, const std::string& passphrase) {
    // The machine's other cores decipher; this thread reads, then makes the lines and helps.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    loadDictionaryText(lines, currentDirPath("data2.dat"), passphrase, std::min(cores, 8u) - 1,
                       kDictionaryChunkBytes);
}

void loadDictionaryText(DictionaryLines& lines, const std::string& srcPath,
                        const std::string& passphrase, unsigned workers, size_t chunkBytes) {
    chunkBytes = std::max<size_t>(8, chunkBytes / 8 * 8);
    FileStream source(srcPath, FileStream::OpenRead);
    const uint64_t size = source.size();
    // Refuse before reserving memory for a file the memo could never take.
    if (size > DictionaryLines::kCapacity)
        throw Exception("Text exceeds memo capacity");
    // Room for the whole file, filled as it is read: no pass of zeros over it first. The buffer
    // never moves, since nothing goes past the room reserved.
    std::string text;
    text.reserve(size);
    adviseLargeBuffer(text.data(), size);
    DataCipherPass cipher(passphrase);
    uint8_t iv[8];
    cipher->getChainVector(iv); // the chain right after keying
    // Declared after the buffer and the cipher: its destructor stops and joins the workers
    // before either goes, on every way out.
    ChunkedDecipher decipher(*cipher, iv, text.data(), size, workers, chunkBytes);
    std::vector<char> piece(std::min<uint64_t>(chunkBytes, size));
    // The last bytes of the file as read, enciphered: the layout check deciphers the text's end
    // from them on its own, while the chunks are deciphered in place.
    constexpr size_t kTailBytes = 32;
    std::string cipherTail;
    while (true) {
        const size_t want = std::min<size_t>(chunkBytes, size - text.size());
        const size_t got = want == 0 ? 0 : onDataFile(source.path(), [&] {
            return source.read(piece.data(), uint32_t(want));
        });
        text.append(piece.data(), got);
        const size_t keep = std::min(got, kTailBytes);
        cipherTail.append(piece.data() + got - keep, keep);
        if (cipherTail.size() > kTailBytes)
            cipherTail.erase(0, cipherTail.size() - kTailBytes);
        // A short read is the end of the file (one that shrank since its size was taken).
        const bool ended = got < want || text.size() == size;
        decipher.arrived(text.size(), ended);
        if (ended)
            break;
    }

    // The layout, before anything of the lines changes. The end: from the first whole block
    // whose predecessor is in cipherTail (or from the file's start, after the IV).
    const size_t length = text.size();
    const size_t tailStart = length - cipherTail.size();
    const size_t from = tailStart == 0 ? 0 : (tailStart + 15) / 8 * 8;
    std::string plainTail(length - from, '\0');
    cipher->decipherCbcPart(
        from == 0 ? iv
                  : reinterpret_cast<const uint8_t*>(cipherTail.data()) + (from - 8 - tailStart),
        cipherTail.data() + (from - tailStart), plainTail.data(), plainTail.size());
    const size_t closing = closingSeparatorStart(plainTail, length);
    // The start: as much of the deciphered text as the first headword line takes.
    size_t have = decipher.waitFor(std::min<size_t>(length, 4096));
    size_t headword;
    while ((headword = headwordLineEnd(std::string_view(text.data(), have), have >= length)) ==
           kNoAnswer)
        have = decipher.waitFor(std::min(length, have * 2));
    if (headword == 0 || closing == kNoAnswer || closing < headword)
        refuseDamaged(source.path());
    // Bound, not moved, until the load is done: a short text's bytes live inside the string.
    lines.loadText(std::move(text), decipher, workers + 1);
}
