// A whole file written under a temporary name and put in place once complete and on disk (see
// replacementfile.h).
#include "platform/replacementfile.h"

#include "platform/fileio.h"

#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Whether a name in the folder is a temporary file of `name`: ".<name>.<pid>.tmp" or
// ".<name>.<pid>-<n>.tmp" (ours), or ".<name>.tmp" (the name older versions used).
bool isTemporaryOf(const std::string& entry, const std::string& name) {
    if (entry == "." + name + ".tmp")
        return true;
    const std::string prefix = "." + name + ".";
    if (entry.size() <= prefix.size() + 4 || entry.compare(0, prefix.size(), prefix) != 0 ||
        !entry.ends_with(".tmp"))
        return false;
    const std::string tag = entry.substr(prefix.size(), entry.size() - prefix.size() - 4);
    return tag.size() <= 24 && tag.find_first_not_of("0123456789-") == std::string::npos;
}

// A temporary file in use is locked (flock) by the process that writes it, for as long as it
// exists under its temporary name. Unlike a process number, the lock holds across pid namespaces
// (a container, a sandbox) and goes with its process however it dies. Takes it without waiting.
bool lockWithoutWaiting(int fd) {
    int result;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

// Removes the temporary files of name in folder ("" for the working directory) that no process
// holds: each is locked first, so one that a live process writes, in this namespace or another,
// stays. A link under such a name is removed (the link, not what it names).
void removeStaleTemporaries(const std::string& folder, const std::string& name) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return;
    std::vector<std::string> candidates;
    while (const dirent* e = ::readdir(dir))
        if (isTemporaryOf(e->d_name, name))
            candidates.emplace_back(e->d_name);
    ::closedir(dir);
    for (const std::string& entry : candidates) {
        const std::string path = folder + entry;
        // Not a file operation of the seam: the lock reads and writes nothing.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            struct stat st {};
            if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
                fileio::remove(path);
            continue;
        }
        if (lockWithoutWaiting(fd))
            fileio::remove(path); // removed while locked: nobody takes it up meanwhile
        ::close(fd);
    }
}

// Whether fd is still the file under path (no other process removed or replaced it).
bool stillNamed(int fd, const std::string& path) {
    struct stat opened {
    }, named{};
    return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

} // namespace

ReplacementFile::~ReplacementFile() {
    discard();
}

int ReplacementFile::begin(const std::string& target, mode_t createMode) {
    discard();
    fileio::refuseLinksOfOthers(target);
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
    // A name this process's number gives may be in use by a live process of another pid
    // namespace: then the next one is tried. The new file is locked at once; one that another
    // start's clean-up took away before the lock (it found it unlocked) is made again.
    const std::string base = folder + "." + name + "." + std::to_string(::getpid());
    for (int attempt = 0;; ++attempt) {
        m_temp = base;
        if (attempt > 0)
            m_temp.append("-").append(std::to_string(attempt));
        m_temp.append(".tmp");
        m_fd = fileio::open(m_temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, createMode);
        if (m_fd < 0) {
            const int err = errno;
            if (err == EEXIST && attempt < 100)
                continue;
            m_temp.clear();
            return err;
        }
        m_lockFd = ::open(m_temp.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (m_lockFd >= 0 && lockWithoutWaiting(m_lockFd) && stillNamed(m_fd, m_temp) &&
            stillNamed(m_lockFd, m_temp))
            break;
        if (m_lockFd >= 0)
            ::close(m_lockFd);
        m_lockFd = -1;
        fileio::close(m_fd);
        m_fd = -1;
        if (attempt == 100) {
            m_temp.clear();
            return EEXIST;
        }
    }
    if (replacing)
        ::fchmod(m_fd, st.st_mode & 07777);
    return 0;
}

int ReplacementFile::commit() {
    if (m_fd < 0)
        return EBADF;
    int err = fileio::sync(m_fd) == 0 ? 0 : errno;
    const int fd = m_fd;
    m_fd = -1;
    if (fileio::close(fd) != 0 && !err)
        err = errno;
    if (!err && fileio::rename(m_temp, m_target) != 0)
        err = errno;
    if (err) {
        discard();
        return err;
    }
    // The lock is held up to the rename, so no clean-up takes the file before it.
    ::close(m_lockFd);
    m_lockFd = -1;
    m_temp.clear();
    return fileio::syncFolderOf(m_target);
}

void ReplacementFile::discard() {
    if (m_fd >= 0) {
        fileio::close(m_fd);
        m_fd = -1;
    }
    if (!m_temp.empty()) {
        fileio::remove(m_temp);
        m_temp.clear();
    }
    if (m_lockFd >= 0) {
        ::close(m_lockFd);
        m_lockFd = -1;
    }
}

int writeWholeFile(const std::string& path, const std::string& text, mode_t createMode) {
    ReplacementFile file;
    if (int err = file.begin(path, createMode))
        return err;
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = fileio::write(file.fd(), text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : ENOSPC;
        done += static_cast<size_t>(n);
    }
    return file.commit();
}
