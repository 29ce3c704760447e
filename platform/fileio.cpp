// The file-operation seam over POSIX calls, and the safe opening and replacing built on it.
#include "platform/fileio.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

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
    return g_observer ? g_observer->BeforeFileOp(op, path) : 0;
}

int injectedOnFd(FileOp op, int fd) {
    return g_observer ? g_observer->BeforeFileOp(op, pathOf(fd)) : 0;
}

} // namespace

const char* FileOpName(FileOp op) {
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

void SetFileOpObserver(FileOpObserver* observer) {
    g_observer = observer;
    std::lock_guard lock(g_pathsMutex);
    openPaths().clear();
}

namespace fileio {

int Open(const std::string& path, int flags, mode_t mode) {
    if (int err = injected((flags & O_CREAT) ? FileOp::Create : FileOp::Open, path)) {
        errno = err;
        return -1;
    }
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    if (fd >= 0 && g_observer) {
        std::lock_guard lock(g_pathsMutex);
        openPaths()[fd] = path;
    }
    return fd;
}

ssize_t Read(int fd, void* buffer, size_t count) {
    if (int err = injectedOnFd(FileOp::Read, fd)) {
        errno = err;
        return -1;
    }
    return ::read(fd, buffer, count);
}

ssize_t Write(int fd, const void* buffer, size_t count) {
    if (g_observer) {
        const std::string path = pathOf(fd);
        int err = g_observer->BeforeFileOp(FileOp::Write, path);
        if (!err && count > 0) {
            count = std::min(count, g_observer->WriteRoom(path, count));
            err = count == 0 ? ENOSPC : 0;
        }
        if (err) {
            errno = err;
            return -1;
        }
    }
    return ::write(fd, buffer, count);
}

int Sync(int fd) {
    if (int err = injectedOnFd(FileOp::Flush, fd)) {
        errno = err;
        return -1;
    }
    return ::fsync(fd);
}

int SyncData(int fd) {
    if (int err = injectedOnFd(FileOp::Flush, fd)) {
        errno = err;
        return -1;
    }
    return ::fdatasync(fd);
}

int Close(int fd) {
    const int err = injectedOnFd(FileOp::Close, fd);
    if (g_observer) {
        std::lock_guard lock(g_pathsMutex);
        openPaths().erase(fd);
    }
    // The descriptor is released even when the close is made to fail, as close(2) does.
    const int result = ::close(fd);
    if (err) {
        errno = err;
        return -1;
    }
    return result;
}

int Rename(const std::string& from, const std::string& to) {
    if (int err = injected(FileOp::Rename, to)) {
        errno = err;
        return -1;
    }
    return ::rename(from.c_str(), to.c_str());
}

int Remove(const std::string& path) {
    if (int err = injected(FileOp::Remove, path)) {
        errno = err;
        return -1;
    }
    return ::unlink(path.c_str());
}

int Truncate(int fd, off_t length) {
    if (int err = injectedOnFd(FileOp::Truncate, fd)) {
        errno = err;
        return -1;
    }
    return ::ftruncate(fd, length);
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
        fileio::Close(fd);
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
    const int fd = Open(path, flags | O_NONBLOCK, mode);
    if (fd < 0 && errno == ENXIO)
        errno = EACCES;
    return keepRegular(fd);
}

} // namespace

int OpenRegularForReading(const std::string& path) {
    return openRegular(path, O_RDONLY, 0);
}

int OpenRegularForWriting(const std::string& path, int flags, mode_t mode) {
    return openRegular(path, flags, mode);
}

int SyncFolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const std::string folder =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const int fd = Open(folder, O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return errno;
    int err = Sync(fd) == 0 ? 0 : errno;
    if (Close(fd) != 0 && !err)
        err = errno;
    return err;
}

} // namespace fileio

// ---- whole-file replacement -------------------------------------------------------------------

namespace {

// The process a name in the folder is a temporary file of `name` for: ".<name>.<pid>.tmp" gives
// the pid, ".<name>.tmp" (the name older versions used, for every process alike) 0, anything
// else -1.
long temporaryOwner(const std::string& entry, const std::string& name) {
    if (entry == "." + name + ".tmp")
        return 0;
    const std::string prefix = "." + name + ".";
    if (entry.size() <= prefix.size() + 4 || entry.compare(0, prefix.size(), prefix) != 0 ||
        !entry.ends_with(".tmp"))
        return -1;
    const std::string digits = entry.substr(prefix.size(), entry.size() - prefix.size() - 4);
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::strtol(digits.c_str(), nullptr, 10);
}

bool processRuns(long pid) {
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH);
}

// Removes the temporary files of name in folder ("" for the working directory) whose process no
// longer runs. A process that still runs keeps its own: it may be writing it right now.
void removeStaleTemporaries(const std::string& folder, const std::string& name) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return;
    std::vector<std::string> stale;
    while (const dirent* e = ::readdir(dir)) {
        const long owner = temporaryOwner(e->d_name, name);
        if (owner == 0 || (owner > 0 && owner != ::getpid() && !processRuns(owner)))
            stale.emplace_back(e->d_name);
    }
    ::closedir(dir);
    for (const std::string& entry : stale)
        fileio::Remove(folder + entry);
}

} // namespace

ReplacementFile::~ReplacementFile() {
    Discard();
}

int ReplacementFile::Begin(const std::string& target, mode_t createMode) {
    Discard();
    m_target = target;
    struct stat st {};
    // Replace the file a link names, not the link; a dangling link names the file to create.
    for (int links = 0; ::lstat(m_target.c_str(), &st) == 0 && S_ISLNK(st.st_mode); ++links) {
        char buffer[PATH_MAX];
        const ssize_t n = ::readlink(m_target.c_str(), buffer, sizeof buffer - 1);
        if (links == 40 || n < 0)
            return links == 40 ? ELOOP : errno;
        const std::string linked(buffer, static_cast<size_t>(n));
        const size_t slash = m_target.find_last_of('/');
        m_target = linked.front() == '/' || slash == std::string::npos
                       ? linked
                       : m_target.substr(0, slash + 1) + linked;
    }
    bool replacing = false;
    if (::stat(m_target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return EISDIR;
        if (!S_ISREG(st.st_mode))
            return EACCES;
        replacing = true;
    }

    const size_t slash = m_target.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "" : m_target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? m_target : m_target.substr(slash + 1);
    removeStaleTemporaries(folder, name);
    m_temp = folder + "." + name + "." + std::to_string(::getpid()) + ".tmp";
    // One under this process's own name (a process of the same number that was killed) is
    // removed too, so the new one is made fresh (and never through a link planted under its name).
    struct stat old {};
    if (::lstat(m_temp.c_str(), &old) == 0 && fileio::Remove(m_temp) != 0) {
        const int err = errno;
        m_temp.clear();
        return err;
    }
    m_fd = fileio::Open(m_temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, createMode);
    if (m_fd < 0) {
        const int err = errno;
        m_temp.clear();
        return err;
    }
    if (replacing)
        ::fchmod(m_fd, st.st_mode & 07777);
    return 0;
}

int ReplacementFile::Commit() {
    if (m_fd < 0)
        return EBADF;
    int err = fileio::Sync(m_fd) == 0 ? 0 : errno;
    const int fd = m_fd;
    m_fd = -1;
    if (fileio::Close(fd) != 0 && !err)
        err = errno;
    if (!err && fileio::Rename(m_temp, m_target) != 0)
        err = errno;
    if (err) {
        Discard();
        return err;
    }
    m_temp.clear();
    return fileio::SyncFolderOf(m_target);
}

void ReplacementFile::Discard() {
    if (m_fd >= 0) {
        fileio::Close(m_fd);
        m_fd = -1;
    }
    if (!m_temp.empty()) {
        fileio::Remove(m_temp);
        m_temp.clear();
    }
}

// ---- folder lock -------------------------------------------------------------------------------

FolderLock::FolderLock(const std::string& folder) {
    // Not a file operation of the seam: the lock reads and writes nothing.
    m_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0)
        return;
    int result;
    do {
        result = ::flock(m_fd, LOCK_EX);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

FolderLock::~FolderLock() {
    if (m_fd >= 0)
        ::close(m_fd); // releases the lock
}

int WriteWholeFile(const std::string& path, const std::string& text, mode_t createMode) {
    ReplacementFile file;
    if (int err = file.Begin(path, createMode))
        return err;
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = fileio::Write(file.Fd(), text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : ENOSPC;
        done += static_cast<size_t>(n);
    }
    return file.Commit();
}
