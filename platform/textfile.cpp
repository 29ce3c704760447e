// Text files over POSIX descriptors with our own read buffer, so line reading stays fast on big
// files and every failure keeps its errno for the input/output error number it is reported with.
#include "platform/textfile.h"

#include "platform/fileio.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr size_t kBufferSize = 64 * 1024;
constexpr char kCtrlZ = 26;
} // namespace

TextFile::~TextFile() {
    closeQuietly();
}

void TextFile::open(const std::string& path, int flags, Mode mode, mode_t createMode) {
    closeQuietly();
    int fd;
    do {
        fd = mode == Mode::Input ? fileio::openRegularForReading(path)
                                 : fileio::openRegularForWriting(path, flags, createMode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        throw InOutError(inOutCodeFromErrno(errno, path));
    attach(fd, path, mode);
}

void TextFile::attach(int fd, const std::string& path, Mode mode) {
    m_fd = fd;
    m_mode = mode;
    m_append = false;
    m_path = path;
    m_atEnd = false;
    m_pos = m_len = 0;
    m_out.clear();
    if (mode == Mode::Input && m_buffer.size() != kBufferSize)
        m_buffer.resize(kBufferSize);
}

void TextFile::openRead(const std::string& path) {
    open(path, O_RDONLY, Mode::Input);
}

void TextFile::create(const std::string& path, mode_t mode) {
    open(path, O_WRONLY | O_CREAT | O_TRUNC, Mode::Output, mode);
}

void TextFile::rewrite(const std::string& path) {
    closeQuietly();
    auto replacement = std::make_unique<ReplacementFile>();
    if (const int err = replacement->begin(path))
        throw InOutError(inOutCodeFromErrno(err, path));
    attach(replacement->fd(), path, Mode::Output);
    m_replacement = std::move(replacement);
}

void TextFile::openAppend(const std::string& path) {
    open(path, O_WRONLY | O_APPEND, Mode::Output);
    m_append = true;
}

void TextFile::createOrAppend(const std::string& path, mode_t mode) {
    open(path, O_WRONLY | O_APPEND | O_CREAT, Mode::Output, mode);
    m_append = true;
}

void TextFile::requireInput() {
    if (m_mode == Mode::Closed)
        throw InOutError(kIoFileNotOpen);
    if (m_mode != Mode::Input)
        throw InOutError(kIoNotOpenForInput);
}

bool TextFile::fill() {
    m_pos = 0;
    m_len = 0;
    for (;;) {
        const ssize_t n = fileio::read(m_fd, m_buffer.data(), m_buffer.size());
        if (n > 0) {
            m_len = static_cast<size_t>(n);
            return true;
        }
        if (n == 0)
            return false;
        if (errno != EINTR)
            throw InOutError(inOutCodeFromErrno(errno, m_path));
    }
}

bool TextFile::eof() {
    requireInput();
    if (m_atEnd)
        return true;
    if (m_pos == m_len && !fill()) {
        m_atEnd = true;
        return true;
    }
    if (m_buffer[m_pos] == kCtrlZ) {
        m_atEnd = true;
        return true;
    }
    return false;
}

std::string TextFile::readLine() {
    std::string line;
    if (eof())
        return line;
    for (;;) {
        if (m_pos == m_len && !fill()) {
            m_atEnd = true;
            break;
        }
        const char* start = m_buffer.data() + m_pos;
        const size_t avail = m_len - m_pos;
        const void* lf = std::memchr(start, '\n', avail);
        const size_t take = lf ? static_cast<size_t>(static_cast<const char*>(lf) - start) : avail;
        line.append(start, take);
        m_pos += take;
        if (lf) {
            ++m_pos; // the LF itself
            break;
        }
    }
    // A CR before the LF belongs to the line end, and a lone CR is dropped: either way every CR
    // goes.
    if (line.find('\r') != std::string::npos)
        std::erase(line, '\r');
    return line;
}

void TextFile::restart() {
    requireInput();
    if (::lseek(m_fd, 0, SEEK_SET) < 0)
        throw InOutError(inOutCodeFromErrno(errno, m_path));
    m_pos = m_len = 0;
    m_atEnd = false;
}

void TextFile::writeLine(std::string_view text) {
    if (m_mode == Mode::Closed)
        throw InOutError(kIoFileNotOpen);
    if (m_mode != Mode::Output)
        throw InOutError(kIoNotOpenForOutput);
    m_out.append(text);
    m_out.append("\r\n");
    if (m_flushEachLine || m_syncEachLine || m_out.size() >= kBufferSize)
        flush();
    if (m_syncEachLine && fileio::syncData(m_fd) != 0)
        throw InOutError(inOutCodeFromErrno(errno, m_path));
}

namespace {
// Holds flock(2) on a file opened for appending while one flush writes to it. Every process that
// appends through TextFile takes it, so no other writer adds a line between a failed write and
// its take-back: a take-back cuts only this process's own bytes. A file system without such
// locks leaves the flush unlocked, as it was without the lock.
class AppendLock {
public:
    AppendLock(int fd, bool append) : m_fd(append ? fd : -1) {
        if (m_fd < 0)
            return;
        int result;
        do {
            result = ::flock(m_fd, LOCK_EX);
        } while (result != 0 && errno == EINTR);
        if (result != 0)
            m_fd = -1;
    }
    ~AppendLock() {
        if (m_fd >= 0)
            ::flock(m_fd, LOCK_UN);
    }
    AppendLock(const AppendLock&) = delete;
    AppendLock& operator=(const AppendLock&) = delete;

private:
    int m_fd;
};
} // namespace

void TextFile::flush() {
    if (m_mode != Mode::Output || m_out.empty())
        return;
    const AppendLock lock(m_fd, m_append);
    size_t done = 0;
    while (done < m_out.size()) {
        const ssize_t n = fileio::write(m_fd, m_out.data() + done, m_out.size() - done);
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            const int err = n < 0 ? errno : ENOSPC; // a write that takes nothing: no room
            // The failure is reported on this line, which is dropped (the part that went out
            // taken back from a file written at its end), so a later line is not held back by
            // it.
            m_out.clear();
            takeBack(done);
            throw InOutError(inOutCodeFromErrno(err, m_path));
        }
        done += static_cast<size_t>(n);
    }
    m_out.clear();
}

// After a failed flush of a file opened for appending: removes the written bytes that went out
// before the failure, the start of a line without its end. After a write with O_APPEND the
// offset is the end of what it wrote, so those bytes are the last `written` before it. The flush
// holds the append lock, so no writer that takes it appended after them; when the file has grown
// past them all the same (a writer that does not lock) they stay: cutting there would take that
// writer's line too. A failure to cut is not reported; the write's failure is.
void TextFile::takeBack(size_t written) {
    if (!m_append || written == 0)
        return;
    const off_t end = ::lseek(m_fd, 0, SEEK_CUR);
    struct stat st {};
    if (end < static_cast<off_t>(written) || ::fstat(m_fd, &st) != 0 || st.st_size != end)
        return;
    [[maybe_unused]] int ignored = fileio::truncate(m_fd, end - static_cast<off_t>(written));
}

void TextFile::close() {
    if (m_mode == Mode::Closed)
        throw InOutError(kIoFileNotOpen);
    try {
        flush();
    } catch (...) {
        closeQuietly();
        throw;
    }
    const int fd = m_fd;
    m_fd = -1;
    m_mode = Mode::Closed;
    if (m_replacement) {
        // The descriptor belongs to the replacement, which closes it and puts the file in place.
        const std::unique_ptr<ReplacementFile> replacement = std::move(m_replacement);
        if (const int err = replacement->commit())
            throw InOutError(inOutCodeFromErrno(err, m_path));
        return;
    }
    if (fileio::close(fd) < 0 && errno != EINTR)
        throw InOutError(inOutCodeFromErrno(errno, m_path));
}

void TextFile::closeQuietly() {
    if (m_replacement) {
        // An unfinished rewrite leaves the old file as it was.
        m_replacement.reset();
        m_fd = -1;
    }
    if (m_fd >= 0) {
        if (m_mode == Mode::Output && !m_out.empty()) {
            // Best effort: a destructor cannot report.
            [[maybe_unused]] auto n = fileio::write(m_fd, m_out.data(), m_out.size());
        }
        fileio::close(m_fd);
    }
    m_fd = -1;
    m_mode = Mode::Closed;
    m_out.clear();
}
