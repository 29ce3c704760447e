// Byte file streams over POSIX descriptors.
#include "platform/filestream.h"

#include "platform/exception.h"
#include "platform/fileio.h"
#include "platform/ioerror.h"
#include "platform/replacementfile.h"

#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The path as the messages show it: relative names are completed with the working directory.
std::string fullPath(const std::string& path) {
    if (!path.empty() && path[0] == '/')
        return path;
    char buffer[PATH_MAX];
    if (!getcwd(buffer, sizeof buffer))
        return path;
    return std::string(buffer) + "/" + path;
}

} // namespace

TFileStream::TFileStream(const std::string& path, Mode mode) : m_path(fullPath(path)) {
    if (mode == fmOpenRead) {
        // Only a regular file is read, and opening never waits (a FIFO, a device).
        m_fd = fileio::OpenRegularForReading(m_path);
        if (m_fd < 0)
            throw Exception("Cannot open file " + m_path);
    } else {
        m_replacement = std::make_unique<ReplacementFile>();
        if (m_replacement->Begin(m_path) != 0)
            throw Exception("Cannot create file " + m_path);
        m_fd = m_replacement->Fd();
    }
}

TFileStream::~TFileStream() {
    if (m_replacement)
        m_replacement.reset(); // an unfinished file is removed; the old one stays
    else if (m_fd >= 0)
        fileio::Close(m_fd);
}

uint32_t TFileStream::Read(void* buffer, uint32_t count) {
    auto* out = static_cast<char*>(buffer);
    uint32_t done = 0;
    while (m_fd >= 0 && done < count) {
        ssize_t n = fileio::Read(m_fd, out + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw EInOutError(InOutCodeFromErrno(errno, m_path));
        if (n == 0)
            break;
        done += static_cast<uint32_t>(n);
    }
    return done;
}

uint32_t TFileStream::Write(const void* buffer, uint32_t count) {
    const auto* in = static_cast<const char*>(buffer);
    uint32_t done = 0;
    while (done < count) {
        ssize_t n = m_fd >= 0 ? fileio::Write(m_fd, in + done, count - done) : (errno = EBADF, -1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw EInOutError(InOutCodeFromErrno(n < 0 ? errno : ENOSPC, m_path));
        done += static_cast<uint32_t>(n);
    }
    return done;
}

uint64_t TFileStream::Size() const {
    struct stat st;
    if (m_fd < 0 || fstat(m_fd, &st) != 0)
        return 0;
    return static_cast<uint64_t>(st.st_size);
}

void TFileStream::Close() {
    if (m_fd < 0)
        return;
    int fd = m_fd;
    m_fd = -1;
    if (m_replacement) {
        const std::unique_ptr<ReplacementFile> replacement = std::move(m_replacement);
        if (const int err = replacement->Commit())
            throw EInOutError(InOutCodeFromErrno(err, m_path));
        return;
    }
    if (fileio::Close(fd) != 0 && errno != EINTR)
        throw EInOutError(InOutCodeFromErrno(errno, m_path));
}
