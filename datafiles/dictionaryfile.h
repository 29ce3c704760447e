// The dictionary file: "data2.dat", the dictionary text enciphered as one CBC stream (the short
// last block by the tail rule; no header, no padding, exactly as long as the text), and
// "data2.txt", the plain text it is made from on a first start. The ciphering is in
// dictionaryfile.cpp, the load in dictionaryload.cpp.
//
// Loading deciphers "data2.dat" in memory straight into DictionaryLines. No plain copy of the
// dictionary is written to disk at any point of a load.
#pragma once

#include <cstddef>
#include <string>

class DictionaryLines;

// Enciphers the file srcPath into dstPath (created, replacing any file). srcPath is opened first,
// so when it cannot be opened no dstPath is made. Messages: "Cannot open file %s",
// "Cannot create file %s", with the full path.
void encipherDictionaryFile(const std::string& srcPath, const std::string& dstPath,
                            const std::string& passphrase);

// The reverse, for the content maker: srcPath deciphered into the file dstPath.
void decipherDictionaryFile(const std::string& srcPath, const std::string& dstPath,
                            const std::string& passphrase);

// The deciphered text of srcPath, in memory.
std::string decipherDictionaryText(const std::string& srcPath, const std::string& passphrase);

// "data2.txt" of the working directory into "data2.dat" of the working directory. The source is
// left in place; start-up removes it once the dictionary has loaded from "data2.dat".
void convertDictionarySource(const std::string& passphrase);

// Deciphers "data2.dat" of the working directory into lines. Raises "Cannot open file %s" when
// it cannot be read, "Text exceeds memo capacity" when the text does not fit and "Damaged
// dictionary file %s" when the deciphered text does not have the dictionary's layout
// (dictionarylayout.h); lines keep their old content on a failure.
void loadDictionaryFile(DictionaryLines& lines, const std::string& passphrase);

// The chunk of the deciphering work of a load, in bytes (a multiple of the 8-byte block).
inline constexpr size_t kDictionaryChunkBytes = 128 * 1024;

// The load of loadDictionaryFile from srcPath, with the deciphering split into chunks of
// chunkBytes (rounded down to whole blocks) shared by workers threads and the calling thread,
// and the search index built by as many threads plus the calling one. The layout is checked
// before the lines are touched.
// Every split gives the same lines and the same failures at the same points.
void loadDictionaryText(DictionaryLines& lines, const std::string& srcPath,
                        const std::string& passphrase, unsigned workers, size_t chunkBytes);
