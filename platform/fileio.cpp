// The file-operation seam over POSIX calls, and the safe opening built on it.
#include "platform/fileio.h"

#include "platform/exception.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

// ---- the seam ---------------------------------------------------------------------------------

namespace {

// Without an observer every call goes straight to the system. With one, the seam remembers
// which path each descriptor was opened from, so the observer sees a file name for reads and
// writes as well.
FileOpObserver* g_observer = nullptr;
std::mutex g_pathsMutex;
std::unordered_map<int, std::string>& openPaths() {
    static std::unordered_map<int, std::string> paths;
    return paths;
}

std::string pathOf(int fd) {
    std::lock_guard lock(g_pathsMutex);
    const auto it = openPaths().find(fd);
    return it == openPaths().end() ? std::string() : it->second;
}

// The injected error for the operation, or 0 to run it.
int injected(FileOp op, const std::string& path) {
    return g_observer ? g_observer->beforeFileOp(op, path) : 0;
}

int injectedOnFd(FileOp op, int fd) {
    return g_observer ? g_observer->beforeFileOp(op, pathOf(fd)) : 0;
}

// Tells an installed observer what an operation did, with the errno value of a failure, and gives
// back its result; errno stays as the operation left it.
long long reported(const FileOpDetails& details) {
    if (g_observer) {
        const int saved = errno;
        FileOpDetails told = details;
        told.error = details.result < 0 ? saved : 0;
        g_observer->afterFileOp(told);
        errno = saved;
    }
    return details.result;
}

// The same for an operation on a descriptor, named by the path it was opened from.
long long reportedOnFd(FileOp op, int fd, long long result, bool dataOnly = false) {
    if (g_observer)
        reported({.op = op, .path = pathOf(fd), .fd = fd, .dataOnly = dataOnly, .result = result});
    return result;
}

// A write with the bytes it took and where they went: the file position after the write is the
// end of what it wrote, also when appending.
ssize_t reportedWrite(int fd, const void* buffer, ssize_t result) {
    if (g_observer) {
        const int saved = errno;
        const size_t written = result > 0 ? static_cast<size_t>(result) : 0;
        const off_t end = result > 0 ? ::lseek(fd, 0, SEEK_CUR) : -1;
        errno = saved;
        reported({.op = FileOp::Write,
                  .path = pathOf(fd),
                  .fd = fd,
                  .bytes = std::string_view(static_cast<const char*>(buffer), written),
                  .offset = end >= 0 ? end - static_cast<off_t>(written) : -1,
                  .result = result});
    }
    return result;
}

// A truncation, with the length the file is cut to.
long long reportedTruncate(int fd, off_t length, long long result) {
    if (g_observer)
        reported({.op = FileOp::Truncate,
                  .path = pathOf(fd),
                  .fd = fd,
                  .offset = length,
                  .result = result});
    return result;
}

} // namespace

const char* fileOpName(FileOp op) {
    switch (op) {
    case FileOp::Open:
        return "open";
    case FileOp::Create:
        return "create";
    case FileOp::Read:
        return "read";
    case FileOp::Write:
        return "write";
    case FileOp::Flush:
        return "flush";
    case FileOp::Close:
        return "close";
    case FileOp::Rename:
        return "rename";
    case FileOp::Remove:
        return "remove";
    case FileOp::Truncate:
        return "truncate";
    }
    return "?";
}

void setFileOpObserver(FileOpObserver* observer) {
    g_observer = observer;
    std::lock_guard lock(g_pathsMutex);
    openPaths().clear();
}

namespace fileio {

int open(const std::string& path, int flags, mode_t mode) {
    const FileOp op = (flags & O_CREAT) ? FileOp::Create : FileOp::Open;
    if (int err = injected(op, path)) {
        errno = err;
        return static_cast<int>(
            reported({.op = op, .path = path, .flags = flags | O_CLOEXEC, .result = -1}));
    }
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    if (fd >= 0 && g_observer) {
        std::lock_guard lock(g_pathsMutex);
        openPaths()[fd] = path;
    }
    return static_cast<int>(
        reported({.op = op, .path = path, .fd = fd, .flags = flags | O_CLOEXEC, .result = fd}));
}

ssize_t read(int fd, void* buffer, size_t count) {
    if (int err = injectedOnFd(FileOp::Read, fd)) {
        errno = err;
        return reportedOnFd(FileOp::Read, fd, -1);
    }
    return reportedOnFd(FileOp::Read, fd, ::read(fd, buffer, count));
}

ssize_t write(int fd, const void* buffer, size_t count) {
    if (g_observer) {
        const std::string path = pathOf(fd);
        int err = g_observer->beforeFileOp(FileOp::Write, path);
        if (!err && count > 0) {
            count = std::min(count, g_observer->writeRoom(path, count));
            err = count == 0 ? ENOSPC : 0;
        }
        if (err) {
            errno = err;
            return reportedWrite(fd, buffer, -1);
        }
    }
    return reportedWrite(fd, buffer, ::write(fd, buffer, count));
}

int sync(int fd) {
    if (int err = injectedOnFd(FileOp::Flush, fd)) {
        errno = err;
        return static_cast<int>(reportedOnFd(FileOp::Flush, fd, -1));
    }
    return static_cast<int>(reportedOnFd(FileOp::Flush, fd, ::fsync(fd)));
}

int syncData(int fd) {
    if (int err = injectedOnFd(FileOp::Flush, fd)) {
        errno = err;
        return static_cast<int>(reportedOnFd(FileOp::Flush, fd, -1, true));
    }
    return static_cast<int>(reportedOnFd(FileOp::Flush, fd, ::fdatasync(fd), true));
}

int close(int fd) {
    const int err = injectedOnFd(FileOp::Close, fd);
    const std::string path = g_observer ? pathOf(fd) : std::string();
    if (g_observer) {
        std::lock_guard lock(g_pathsMutex);
        openPaths().erase(fd);
    }
    // The descriptor is released even when the close is made to fail, as close(2) does.
    const int result = ::close(fd);
    if (err) {
        errno = err;
        return static_cast<int>(
            reported({.op = FileOp::Close, .path = path, .fd = fd, .result = -1}));
    }
    return static_cast<int>(
        reported({.op = FileOp::Close, .path = path, .fd = fd, .result = result}));
}

int rename(const std::string& from, const std::string& to) {
    if (int err = injected(FileOp::Rename, to)) {
        errno = err;
        return static_cast<int>(
            reported({.op = FileOp::Rename, .path = to, .from = from, .result = -1}));
    }
    return static_cast<int>(reported({.op = FileOp::Rename,
                                      .path = to,
                                      .from = from,
                                      .result = ::rename(from.c_str(), to.c_str())}));
}

int remove(const std::string& path) {
    if (int err = injected(FileOp::Remove, path)) {
        errno = err;
        return static_cast<int>(reported({.op = FileOp::Remove, .path = path, .result = -1}));
    }
    return static_cast<int>(
        reported({.op = FileOp::Remove, .path = path, .result = ::unlink(path.c_str())}));
}

int truncate(int fd, off_t length) {
    if (int err = injectedOnFd(FileOp::Truncate, fd)) {
        errno = err;
        return static_cast<int>(reportedTruncate(fd, length, -1));
    }
    return static_cast<int>(reportedTruncate(fd, length, ::ftruncate(fd, length)));
}

// ---- safe opening -----------------------------------------------------------------------------

namespace {

// Keeps fd when it is a regular file (and puts it back into blocking mode); otherwise closes it
// and fails with EISDIR for a folder, EACCES for anything else.
int keepRegular(int fd) {
    if (fd < 0)
        return fd;
    struct stat st {};
    int err = 0;
    if (::fstat(fd, &st) != 0)
        err = errno;
    else if (S_ISDIR(st.st_mode))
        err = EISDIR;
    else if (!S_ISREG(st.st_mode))
        err = EACCES;
    if (err) {
        fileio::close(fd);
        errno = err;
        return -1;
    }
    const int fl = ::fcntl(fd, F_GETFL);
    if (fl >= 0)
        ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    return fd;
}

// Opens without waiting, then keeps only a regular file. ENXIO (a socket, a FIFO with no reader,
// a device with nothing behind it) only a special file gives: refused like one.
int openRegular(const std::string& path, int flags, mode_t mode) {
    refuseLinksOfOthers(path);
    const int fd = open(path, flags | O_NONBLOCK, mode);
    if (fd < 0 && errno == ENXIO)
        errno = EACCES;
    return keepRegular(fd);
}

} // namespace

void refuseLinksOfOthers(const std::string& path) {
    const uid_t user = ::geteuid();
    std::string at = path;
    for (int links = 0; links < 40; ++links) {
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return;
        if (st.st_uid != user)
            throw Exception(at + " is a symbolic link that belongs to another user: not followed");
        char buffer[PATH_MAX];
        const ssize_t n = ::readlink(at.c_str(), buffer, sizeof buffer - 1);
        if (n <= 0)
            return; // the open that follows meets what the link has become
        const std::string linked(buffer, static_cast<size_t>(n));
        const size_t slash = at.find_last_of('/');
        at = linked.front() == '/' || slash == std::string::npos ? linked
                                                                 : at.substr(0, slash + 1) + linked;
    }
}

int openRegularForReading(const std::string& path) {
    return openRegular(path, O_RDONLY, 0);
}

int openRegularForWriting(const std::string& path, int flags, mode_t mode) {
    return openRegular(path, flags, mode);
}

int syncFolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const std::string folder =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const int fd = open(folder, O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return errno;
    int err = sync(fd) == 0 ? 0 : errno;
    if (close(fd) != 0 && !err)
        err = errno;
    return err;
}

} // namespace fileio
