// The cipher library's failures: each carries a fixed English message.
#pragma once

#include "platform/exception.h"

class CipherError : public Exception {
public:
    using Exception::Exception;
};

class BlockCipherError : public CipherError {
public:
    using CipherError::CipherError;
};

// Derives directly from Exception, not from the cipher exceptions.
class HashError : public Exception {
public:
    using Exception::Exception;
};
