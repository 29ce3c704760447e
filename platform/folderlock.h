// Turns between the processes that work on the files of one folder.
#pragma once

#include <functional>
#include <string>

// An exclusive lock on a folder (flock(2) on the folder itself, so no file is made for it), held
// from construction to destruction; the constructor waits while another process holds it. The
// lock goes with the process that holds it: one that dies, however it dies, blocks nobody. Where
// the folder cannot be locked (it cannot be opened, or its file system has no such locks) the
// object holds nothing and the work goes on unlocked, as it would without the lock.
class FolderLock {
public:
    // With waiting, a lock held by another process is not waited for in silence: waiting(true)
    // is called at once and again about every 50 ms while the lock is busy, and waiting(false)
    // once it is taken.
    explicit FolderLock(const std::string& folder,
                        const std::function<void(bool waiting)>& waiting = {});
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};
