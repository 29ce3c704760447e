// The data-file cipher of one pass.
#include "datafiles/datacipher.h"

#include "crypto/sha1.h"

// A keying that fails leaves the object unkeyed, and the member's destructor frees it.
DataCipherPass::DataCipherPass(const std::string& passphrase) {
    m_cipher.setupFromPassphrase<Sha1>(passphrase);
}

DataCipherPass::~DataCipherPass() {
    m_cipher.wipe();
}
