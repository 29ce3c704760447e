// The dictionary file's ciphering: the whole file as one CBC stream, file to file or into memory.
#include "datafiles/dictionaryfile.h"

#include "datafiles/datacipher.h"
#include "datafiles/datafileerror.h"
#include "dictionary/dictionarylines.h"
#include "platform/exception.h"
#include "platform/files.h"
#include "platform/filestream.h"

#include <algorithm>
#include <cstring>

namespace {

// The cipher's reads from a file whose input/output failures name it.
Cipher::ReadBytes readFrom(FileStream& file) {
    return [&file](std::span<uint8_t> buffer) {
        return onDataFile(file.path(), [&] { return file.read(buffer); });
    };
}

void cipherFile(const std::string& srcPath, const std::string& dstPath,
                const std::string& passphrase, bool encipher) {
    FileStream source(srcPath, FileStream::OpenRead);
    FileStream target(dstPath, FileStream::Create);
    {
        DataCipherPass cipher(passphrase);
        const Cipher::WriteBytes write = [&target](std::span<const uint8_t> bytes) {
            onDataFile(target.path(), [&] { target.write(bytes); });
        };
        if (encipher)
            cipher->encipherStream(source.size(), readFrom(source), write);
        else
            cipher->decipherStream(source.size(), readFrom(source), write);
    }
    onDataFile(target.path(), [&] { target.close(); });
    onDataFile(source.path(), [&] { source.close(); });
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
    FileStream source(srcPath, FileStream::OpenRead);
    const uint64_t size = source.size();
    // Refuse before reserving memory for a file the memo could never take.
    if (size > DictionaryLines::kCapacity)
        throw Exception("Text exceeds memo capacity");
    // The deciphered text lands in a string sized in advance, with no copy on the way.
    std::string text(size, '\0');
    size_t written = 0;
    {
        DataCipherPass cipher(passphrase);
        cipher->decipherStream(size, readFrom(source), [&](std::span<const uint8_t> bytes) {
            // The cipher writes at most what it read, and it reads at most the file's size, which
            // is the text's size; the check keeps a file that grew meanwhile from overrunning it.
            const size_t room = std::min(bytes.size(), text.size() - written);
            std::memcpy(text.data() + written, bytes.data(), room);
            written += room;
        });
    }
    text.resize(written); // a file that shrank while being read
    return text;
}

void convertDictionarySource(const std::string& passphrase) {
    encipherDictionaryFile(currentDirPath("data2.txt"), currentDirPath("data2.dat"), passphrase);
}
