// Error numbers and messages of the text files.
#include "platform/ioerror.h"

#include <cerrno>
#include <sys/stat.h>

InOutError::InOutError(int errorCode)
    : Exception(inOutErrorMessage(errorCode)), errorCode(errorCode) {}

std::string inOutErrorMessage(int errorCode) {
    switch (errorCode) {
    case kIoFileNotFound:
        return "File not found";
    case kIoInvalidFilename:
        return "Invalid filename";
    case kIoTooManyOpenFiles:
        return "Too many open files";
    case kIoAccessDenied:
        return "File access denied";
    case kIoReadBeyondEnd:
        return "Read beyond end of file";
    case kIoDiskFull:
        return "Disk full";
    case kIoInvalidNumericInput:
        return "Invalid numeric input";
    default:
        return "I/O error " + std::to_string(errorCode);
    }
}

namespace {
bool parentFolderExists(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return true; // relative to the current directory, which exists
    const std::string parent = slash == 0 ? std::string("/") : path.substr(0, slash);
    struct stat st {};
    return ::stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
} // namespace

int inOutCodeFromErrno(int err, const std::string& path) {
    switch (err) {
    case ENOENT:
        return parentFolderExists(path) ? kIoFileNotFound : kIoInvalidFilename;
    case ENOTDIR:
    case ENAMETOOLONG:
        return kIoInvalidFilename;
    case EMFILE:
    case ENFILE:
        return kIoTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return kIoAccessDenied;
    case ENOSPC:
    case EDQUOT:
        return kIoDiskFull;
    case EIO:
        // errno 5 would read as "File access denied"; use the number of a device I/O failure.
        return 1117;
    default:
        // Keep the OS number unless the program's own numbers above give it another meaning.
        if ((err >= kIoFileNotFound && err <= kIoAccessDenied) ||
            (err >= kIoReadBeyondEnd && err <= kIoInvalidNumericInput))
            return 1000 + err;
        return err;
    }
}
