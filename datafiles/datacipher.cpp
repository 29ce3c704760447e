// The data-file cipher of one pass.
#include "datafiles/datacipher.h"

#include "crypto/sha1.h"

DataCipherPass::DataCipherPass(TComponent* owner, const std::string& passphrase)
    : m_cipher(new TCL_blowfish(owner)) {
    try {
        m_cipher->SetupFromPassphrase(passphrase, TCL_sha1::Class());
    } catch (...) {
        delete m_cipher;
        throw;
    }
}

DataCipherPass::~DataCipherPass() {
    m_cipher->Wipe();
    delete m_cipher;
}
