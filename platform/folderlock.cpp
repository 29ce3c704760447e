// An exclusive lock on a folder, held for the object's lifetime (see folderlock.h).
#include "platform/folderlock.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

FolderLock::FolderLock(const std::string& folder,
                       const std::function<void(bool waiting)>& waiting) {
    // Not a file operation of the seam: the lock reads and writes nothing.
    m_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0)
        return;
    int result;
    if (waiting) {
        // Asked for without blocking, so that the wait can be told about while it lasts.
        bool waited = false;
        for (;;) {
            result = ::flock(m_fd, LOCK_EX | LOCK_NB);
            if (result == 0 || (errno != EWOULDBLOCK && errno != EINTR))
                break;
            if (errno == EWOULDBLOCK) {
                waiting(true);
                waited = true;
                const timespec pause{0, 50'000'000};
                ::nanosleep(&pause, nullptr);
            }
        }
        if (waited)
            waiting(false);
    } else {
        do {
            result = ::flock(m_fd, LOCK_EX);
        } while (result != 0 && errno == EINTR);
    }
    if (result != 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

FolderLock::~FolderLock() {
    if (m_fd >= 0)
        ::close(m_fd); // releases the lock
}
