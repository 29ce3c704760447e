// Byte file streams over POSIX descriptors.
#include "platform/filestream.h"

#include "platform/exception.h"
#include "platform/ioerror.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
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
        m_fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
        // A folder opens for reading on POSIX but is no file to read.
        struct stat st;
        if (m_fd >= 0 && (fstat(m_fd, &st) != 0 || S_ISDIR(st.st_mode))) {
            ::close(m_fd);
            m_fd = -1;
        }
        if (m_fd < 0)
            throw Exception("Cannot open file " + m_path);
    } else {
        m_fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (m_fd < 0)
            throw Exception("Cannot create file " + m_path);
    }
}

TFileStream::~TFileStream() {
    if (m_fd >= 0)
        ::close(m_fd);
}

uint32_t TFileStream::Read(void* buffer, uint32_t count) {
    auto* out = static_cast<char*>(buffer);
    uint32_t done = 0;
    while (m_fd >= 0 && done < count) {
        ssize_t n = ::read(m_fd, out + done, count - done);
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
        ssize_t n = m_fd >= 0 ? ::write(m_fd, in + done, count - done) : (errno = EBADF, -1);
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
    if (::close(fd) != 0 && errno != EINTR)
        throw EInOutError(InOutCodeFromErrno(errno, m_path));
}
