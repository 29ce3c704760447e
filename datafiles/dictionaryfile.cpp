// The dictionary file: conversion of the plain text and loading into DictionaryLines.
#include "datafiles/dictionaryfile.h"

#include "datafiles/datacipher.h"
#include "dictionary/dictionarylines.h"
#include "platform/exception.h"
#include "platform/files.h"
#include "platform/filestream.h"

#include <cstring>

namespace {

// A stream that writes into a string sized in advance, so the deciphered text lands in the
// buffer DictionaryLines takes over, with no copy on the way.
class TextBufferStream : public TStream {
public:
    explicit TextBufferStream(std::string& text) : m_text(text) {}
    uint32_t Read(void*, uint32_t) override { return 0; }
    uint32_t Write(const void* buffer, uint32_t count) override {
        // The cipher writes at most what it read, and it reads at most the file's size, which
        // is the buffer's size; the check keeps a file that grew meanwhile from overrunning it.
        uint32_t room = static_cast<uint32_t>(std::min<uint64_t>(count, m_text.size() - m_pos));
        std::memcpy(m_text.data() + m_pos, buffer, room);
        m_pos += room;
        return room;
    }
    uint64_t Size() const override { return m_pos; }
    size_t Written() const { return m_pos; }

private:
    std::string& m_text;
    size_t m_pos = 0;
};

// The stream operations take a 32-bit size. Larger inputs go through in several calls of a
// whole number of 8192-byte chunks, which keeps the one CBC chain running exactly as one call
// would.
void cipherWhole(TCL_cipher& cipher, TStream& in, TStream& out, uint64_t size, bool encipher) {
    constexpr uint64_t maxCall = 0xFFFFE000u; // the largest multiple of 8192 below 4 GiB
    do {
        uint32_t part = static_cast<uint32_t>(std::min(size, maxCall));
        if (encipher)
            cipher.EncipherStream(in, out, part);
        else
            cipher.DecipherStream(in, out, part);
        size -= part;
    } while (size > 0);
}

void cipherFile(const std::string& srcPath, const std::string& dstPath,
                const std::string& passphrase, TComponent* owner, bool encipher) {
    TFileStream source(srcPath, TFileStream::fmOpenRead);
    TFileStream target(dstPath, TFileStream::fmCreate);
    {
        DataCipherPass cipher(owner, passphrase);
        cipherWhole(*cipher, source, target, source.Size(), encipher);
    }
    target.Close();
    source.Close();
}

} // namespace

void EncipherDictionaryFile(const std::string& srcPath, const std::string& dstPath,
                            const std::string& passphrase, TComponent* owner) {
    cipherFile(srcPath, dstPath, passphrase, owner, true);
}

void DecipherDictionaryFile(const std::string& srcPath, const std::string& dstPath,
                            const std::string& passphrase, TComponent* owner) {
    cipherFile(srcPath, dstPath, passphrase, owner, false);
}

std::string DecipherDictionaryText(const std::string& srcPath, const std::string& passphrase,
                                   TComponent* owner) {
    TFileStream source(srcPath, TFileStream::fmOpenRead);
    uint64_t size = source.Size();
    // Refuse before reserving memory for a file the memo could never take.
    if (size > DictionaryLines::kCapacity)
        throw Exception("Text exceeds memo capacity");
    std::string text(size, '\0');
    TextBufferStream sink(text);
    {
        DataCipherPass cipher(owner, passphrase);
        cipherWhole(*cipher, source, sink, size, false);
    }
    text.resize(sink.Written()); // a file that shrank while being read
    return text;
}

void ConvertDictionarySource(const std::string& passphrase, TComponent* owner) {
    EncipherDictionaryFile(CurrentDirPath("data2.txt"), CurrentDirPath("data2.dat"), passphrase,
                           owner);
}

void LoadDictionaryFile(DictionaryLines& lines, const std::string& passphrase, TComponent* owner) {
    lines.LoadText(DecipherDictionaryText(CurrentDirPath("data2.dat"), passphrase, owner));
}
