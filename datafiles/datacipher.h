// The data-file cipher of one pass: a fresh TCL_blowfish owned by the given component and keyed
// from the SHA-1 digest of the passphrase. Every pass over a data file makes its own, so each file
// starts at the state right after keying; when the pass ends, also by a failure, the object is
// wiped and freed.
#pragma once

#include "crypto/blowfish.h"

#include <string>

class TComponent;

class DataCipherPass {
public:
    DataCipherPass(TComponent* owner, const std::string& passphrase);
    ~DataCipherPass();

    DataCipherPass(const DataCipherPass&) = delete;
    DataCipherPass& operator=(const DataCipherPass&) = delete;

    TCL_blowfish& operator*() const { return *m_cipher; }
    TCL_blowfish* operator->() const { return m_cipher; }

private:
    TCL_blowfish* m_cipher;
};
