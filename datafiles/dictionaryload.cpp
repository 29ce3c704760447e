// The dictionary load: "data2.dat" read in chunks, deciphered in place by a ChunkedDecipher while
// it is read, its layout checked from its first and last bytes, then bound to DictionaryLines.
#include "crypto/bytes.h"
#include "datafiles/chunkeddecipher.h"
#include "datafiles/datacipher.h"
#include "datafiles/datafileerror.h"
#include "datafiles/dictionaryfile.h"
#include "datafiles/dictionarylayout.h"
#include "dictionary/dictionarylines.h"
#include "platform/exception.h"
#include "platform/files.h"
#include "platform/filestream.h"
#include "platform/largebuffer.h"

#include <algorithm>
#include <span>
#include <string_view>
#include <thread>
#include <vector>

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
            return source.read({reinterpret_cast<uint8_t*>(piece.data()), want});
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
    const std::span<const uint8_t> tailBytes = asBytes(cipherTail);
    cipher->decipherCbcPart(from == 0 ? std::span<const uint8_t, 8>(iv)
                                      : tailBytes.subspan(from - 8 - tailStart).first<8>(),
                            tailBytes.subspan(from - tailStart), asWritableBytes(plainTail));
    const size_t closing = closingSeparatorStart(plainTail, length);
    // The start: as much of the deciphered text as the first headword line takes.
    size_t have = decipher.waitFor(std::min<size_t>(length, 4096));
    size_t headword;
    while ((headword = headwordLineEnd(std::string_view(text.data(), have), have >= length)) ==
           kNoAnswer)
        have = decipher.waitFor(std::min(length, have * 2));
    if (headword == 0 || closing == kNoAnswer || closing < headword)
        refuseDamagedDictionary(source.path());
    // Bound, not moved, until the load is done: a short text's bytes live inside the string.
    lines.loadText(std::move(text), decipher, workers + 1);
}
