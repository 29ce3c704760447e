// The data-file cipher of one pass.
#include "datafiles/datacipher.h"

#include "crypto/sha1.h"

DataCipherPass::DataCipherPass(Component* owner, const std::string& passphrase)
    : m_cipher(new Blowfish(owner)) {
    try {
        m_cipher->setupFromPassphrase(passphrase, Sha1::hashClass());
    } catch (...) {
        delete m_cipher;
        throw;
    }
}

DataCipherPass::~DataCipherPass() {
    m_cipher->wipe();
    delete m_cipher;
}
