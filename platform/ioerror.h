// The failure of a text-file operation: an input/output error number and the message that goes
// with it. The program reports its own fixed set of numbers and messages (2 for a file not found,
// 5 for access denied, 100 for a read beyond the end, ...), whatever the system; operating-system
// errors (errno values) are translated to them here, once.
#pragma once

#include "platform/exception.h"

#include <string>

class InOutError : public Exception {
public:
    explicit InOutError(int errorCode);
    int errorCode;
};

// Error numbers that the text files raise themselves.
inline constexpr int kIoFileNotFound = 2;
inline constexpr int kIoInvalidFilename = 3;
inline constexpr int kIoTooManyOpenFiles = 4;
inline constexpr int kIoAccessDenied = 5;
inline constexpr int kIoReadBeyondEnd = 100;
inline constexpr int kIoDiskFull = 101;
inline constexpr int kIoFileNotOpen = 103;
inline constexpr int kIoNotOpenForInput = 104;
inline constexpr int kIoNotOpenForOutput = 105;
inline constexpr int kIoInvalidNumericInput = 106;

// "File not found", "Invalid filename", ... or "I/O error <n>" for a number without a text.
std::string inOutErrorMessage(int errorCode);

// The runtime number for an errno value. ENOENT gives 2, or 3 when the folder of path is missing.
int inOutCodeFromErrno(int err, const std::string& path = {});
