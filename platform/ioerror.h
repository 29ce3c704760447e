// The failure of a text-file operation: an input/output error number and the message that goes
// with it. These numbers and messages are what the program has always reported (2 for a file not
// found, 5 for access denied, 100 for a read beyond the end, ...), so they stay as they are;
// operating-system errors (errno values) are translated to them here, once.
#pragma once

#include "platform/exception.h"

#include <string>

class InOutError : public Exception {
public:
    explicit InOutError(int errorCode);
    int errorCode;
};

// Error numbers that the text files raise themselves.
inline constexpr int ioFileNotFound = 2;
inline constexpr int ioInvalidFilename = 3;
inline constexpr int ioTooManyOpenFiles = 4;
inline constexpr int ioAccessDenied = 5;
inline constexpr int ioReadBeyondEnd = 100;
inline constexpr int ioDiskFull = 101;
inline constexpr int ioFileNotOpen = 103;
inline constexpr int ioNotOpenForInput = 104;
inline constexpr int ioNotOpenForOutput = 105;
inline constexpr int ioInvalidNumericInput = 106;

// "File not found", "Invalid filename", ... or "I/O error <n>" for a number without a text.
std::string inOutErrorMessage(int errorCode);

// The runtime number for an errno value. ENOENT gives 2, or 3 when the folder of path is missing.
int inOutCodeFromErrno(int err, const std::string& path = {});
