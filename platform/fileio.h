// The one way the program touches files: open, create, read, write, flush to disk, close, rename,
// remove and truncate all pass through these calls, so a test can watch every operation and make
// any one of them fail with the error number of its choice. Each call behaves as the POSIX call of
// the same kind: -1 (or a negative count) with errno set on failure; EINTR is left to the caller.
//
// On top of them: opening a file that refuses anything but a regular file without ever blocking,
// and the sync of a folder. ReplacementFile (platform/replacementfile.h) writes a whole file
// through them; FolderLock (platform/folderlock.h) makes processes take turns on a folder.
#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

enum class FileOp { Open, Create, Read, Write, Flush, Close, Rename, Remove, Truncate };

const char* fileOpName(FileOp op);

// One operation as it ran, for an observer that follows what the program asked of the disk (a
// model of what a power cut keeps). The views are valid during the call only.
struct FileOpDetails {
    FileOp op = FileOp::Open;
    std::string_view path{};  // as beforeFileOp saw it
    int fd = -1;              // the descriptor used; for Open and Create, the one given (or -1)
    int flags = 0;            // Open and Create: the open(2) flags, O_CLOEXEC included
    std::string_view bytes{}; // Write: the bytes written, only those that the call took
    off_t offset = -1;        // Write: where in the file they went; Truncate: the new length
    std::string_view from{};  // Rename: the old name
    bool dataOnly = false;    // Flush: fdatasync(2) rather than fsync(2)
    long long result = 0;     // what the call gave: -1 when it failed
    int error = 0;            // the errno value of a failure, injected or not
};

// Sees every file operation before it runs. beforeFileOp gives 0 to let the operation run, or an
// errno value to make it fail with that number without touching the file (a failing close still
// releases its descriptor). path is the file the operation is about (for a rename, its target).
// afterFileOp then tells what the operation did, with its arguments and result.
// Tests only: the program runs with no observer, and then pays nothing for either call.
class FileOpObserver {
public:
    virtual ~FileOpObserver() = default;
    virtual int beforeFileOp(FileOp op, const std::string& path) = 0;
    virtual void afterFileOp(const FileOpDetails& /*details*/) {}
    // For a write that beforeFileOp lets run: how many of its count bytes the file takes. Fewer
    // makes the write short, as a disk that fills up part-way through it does; none fails it
    // with ENOSPC. By default the whole write goes through.
    virtual size_t writeRoom(const std::string& path, size_t count) {
        (void)path;
        return count;
    }
};

// Installs observer (nullptr removes it); the caller keeps it alive while it is installed.
void setFileOpObserver(FileOpObserver* observer);

namespace fileio {

// open(2); counted as Create when flags hold O_CREAT. O_CLOEXEC is always added.
int open(const std::string& path, int flags, mode_t mode = 0666);
ssize_t read(int fd, void* buffer, size_t count);
ssize_t write(int fd, const void* buffer, size_t count);
int sync(int fd);     // fsync(2): data and metadata on disk
int syncData(int fd); // fdatasync(2): the data, and the size when it changed
int close(int fd);
int rename(const std::string& from, const std::string& to);
int remove(const std::string& path);
int truncate(int fd, off_t length); // ftruncate(2)

// Opens an existing file for reading, following links (but no link of another user's). Never
// blocks (a FIFO without a writer, a device) and refuses what is not a regular file: -1 with errno
// EACCES (EISDIR for a folder). The descriptor it gives is back in blocking mode.
int openRegularForReading(const std::string& path);

// Opens a file for writing with the given open(2) flags (appending to the log, creating it), with
// the same refusals as openRegularForReading and never blocking: a FIFO or socket with no reader
// fails with EACCES too.
int openRegularForWriting(const std::string& path, int flags, mode_t mode);

// A data file is never reached through a symbolic link that another user owns (the rule the
// kernel applies to links in shared folders, applied everywhere): such a link could send the
// program's writes, run as another user or as root, into any file. Throws Exception naming the
// link when path is such a link, or leads through one; links of the user's own are followed.
// openRegularForReading, openRegularForWriting and ReplacementFile::begin check it first.
void refuseLinksOfOthers(const std::string& path);

// Syncs the folder that holds path, so a rename or a new name in it survives a power cut.
int syncFolderOf(const std::string& path);

} // namespace fileio
