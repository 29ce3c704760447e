// A whole file written under a temporary name and put in place once complete and on disk (see
// replacementfile.h).
#include "platform/replacementfile.h"

#include "platform/fileio.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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
        fileio::remove(folder + entry);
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
    m_temp = folder + "." + name + "." + std::to_string(::getpid()) + ".tmp";
    // One under this process's own name (a process of the same number that was killed) is
    // removed too, so the new one is made fresh (and never through a link planted under its name).
    struct stat old {};
    if (::lstat(m_temp.c_str(), &old) == 0 && fileio::remove(m_temp) != 0) {
        const int err = errno;
        m_temp.clear();
        return err;
    }
    m_fd = fileio::open(m_temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, createMode);
    if (m_fd < 0) {
        const int err = errno;
        m_temp.clear();
        return err;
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
