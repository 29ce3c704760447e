// An independent reference for the data-file formats, built on OpenSSL's Blowfish block function
// and Base64 encoder: key = SHA-1 of the passphrase (20 bytes), IV = the encipherment of eight
// zero bytes, CFB 8-bit per phrase line with the chain running on, CBC over the whole dictionary
// with the short tail xored with E(CV).
#pragma once

#include <string>
#include <vector>

namespace refcipher {

// "data.dat" for these already trimmed lines: one Base64 line each, CR LF after every line.
std::string phraseFile(const std::vector<std::string>& lines, const std::string& passphrase);
// "data2.dat" for this plain text.
std::string dictionaryFile(const std::string& plain, const std::string& passphrase);
// The key and IV as hex, for the openssl command line.
std::string keyHex(const std::string& passphrase);
std::string ivHex(const std::string& passphrase);

} // namespace refcipher
