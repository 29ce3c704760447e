// The data-file cipher of one pass: a fresh Blowfish keyed from the SHA-1 digest of the
// passphrase. Every pass over a data file makes its own, so each file starts at the state right
// after keying; when the pass ends, also by a failure, the object is wiped and freed.
#pragma once

#include "crypto/blowfish.h"

#include <string>

class DataCipherPass {
public:
    explicit DataCipherPass(const std::string& passphrase);
    ~DataCipherPass();

    DataCipherPass(const DataCipherPass&) = delete;
    DataCipherPass& operator=(const DataCipherPass&) = delete;

    Blowfish& operator*() { return m_cipher; }
    Blowfish* operator->() { return &m_cipher; }

private:
    Blowfish m_cipher;
};
