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
    // An absolute path is returned unchanged; when getcwd fails, the relative path is kept as
    // given.
    if (!path.empty() && path[0] == '/')
        return path;
    char buffer[PATH_MAX];
    if (!getcwd(buffer, sizeof buffer))
        return path;
    return std::string(buffer) + "/" + path;
}

} // namespace

FileStream::FileStream(const std::string& path, Mode mode) : m_path(fullPath(path)) {
    if (mode == OpenRead) {
        // Only a regular file is read, and opening never waits (a FIFO, a device).
        m_fd = fileio::openRegularForReading(m_path);
        if (m_fd < 0)
            throw Exception("Cannot open file " + m_path);
    } else {
        m_replacement = std::make_unique<ReplacementFile>();
        if (m_replacement->begin(m_path) != 0)
            throw Exception("Cannot create file " + m_path);
        // m_replacement owns this descriptor, so the destructor and close() leave its closing to
        // the ReplacementFile.
        m_fd = m_replacement->fd();
    }
}

FileStream::~FileStream() {
    if (m_replacement)
        m_replacement.reset(); // an unfinished file is removed; the old one stays
    else if (m_fd >= 0)
        fileio::close(m_fd);
}

std::size_t FileStream::read(std::span<uint8_t> buffer) {
    uint8_t* out = buffer.data();
    const std::size_t count = buffer.size();
    std::size_t done = 0;
    // read(2) may return fewer bytes than asked, so the loop continues until the buffer is full, 0
    // marks the end, or an error other than EINTR raises; a closed stream returns 0.
    while (m_fd >= 0 && done < count) {
        ssize_t n = fileio::read(m_fd, out + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw InOutError(inOutCodeFromErrno(errno, m_path));
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

void FileStream::write(std::span<const uint8_t> bytes) {
    const uint8_t* in = bytes.data();
    const std::size_t count = bytes.size();
    std::size_t done = 0;
    while (done < count) {
        ssize_t n = m_fd >= 0 ? fileio::write(m_fd, in + done, count - done) : (errno = EBADF, -1);
        if (n < 0 && errno == EINTR)
            continue;
        // A write that takes no bytes without an error is reported as ENOSPC, so the loop cannot
        // spin forever.
        if (n <= 0)
            throw InOutError(inOutCodeFromErrno(n < 0 ? errno : ENOSPC, m_path));
        done += static_cast<std::size_t>(n);
    }
}

uint64_t FileStream::size() const {
    struct stat st;
    // A closed stream or a failed fstat gives 0, the same as an empty file.
    if (m_fd < 0 || fstat(m_fd, &st) != 0)
        return 0;
    return static_cast<uint64_t>(st.st_size);
}

void FileStream::close() {
    if (m_fd < 0)
        return;
    int fd = m_fd;
    // m_fd is cleared before anything can throw, so a second close() returns at once.
    m_fd = -1;
    if (m_replacement) {
        // Moved out so that the ReplacementFile is destroyed on return, whether commit succeeds or
        // raises; commit returns an errno value, 0 for success.
        const std::unique_ptr<ReplacementFile> replacement = std::move(m_replacement);
        if (const int err = replacement->commit())
            throw InOutError(inOutCodeFromErrno(err, m_path));
        return;
    }
    if (fileio::close(fd) != 0 && errno != EINTR)
        throw InOutError(inOutCodeFromErrno(errno, m_path));
}
