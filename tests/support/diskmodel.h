// What a power cut leaves on disk, worked out from the operations the file seam reports.
//
// FileOpRecorder keeps every operation with its details while the program runs. DiskModel then
// replays them one at a time over a copy of the folder as it was before, and keeps two views of
// every file and folder: what the program sees, and what has reached stable storage. A power cut
// after any operation leaves the stable view with any of the changes not yet synced added, in the
// order they were made (afterCut). It relies on these POSIX rules, and on nothing stronger:
//  - fsync(2) or fdatasync(2) of a file puts its data and its size on disk, not its name;
//  - a new name, a rename or a removal is on disk only after fsync(2) of the folder holding it;
//  - a rename is atomic: the new name holds the old file or the new one, never a mix;
//  - closing a file puts nothing on disk, and a write not yet synced may have reached the disk in
//    part only (a prefix of its bytes).
// An operation the model does not know, or one that contradicts it (a file opened that the model
// does not have), throws std::logic_error: a model that silently skipped it would prove nothing.
#pragma once

#include "platform/fileio.h"

#include <cstddef>
#include <map>
#include <string>
#include <vector>

// One operation as the seam reported it, with its path made absolute.
struct RecordedOp {
    FileOp op = FileOp::Open;
    std::string path;
    int fd = -1;
    int flags = 0;
    std::string bytes;
    long long offset = -1;
    std::string from; // a rename's old name, absolute
    bool dataOnly = false;
    long long result = 0;
    int error = 0;
};

// "write 8192 bytes at 0 to /tmp/x/.data2.dat.tmp (fd 5)" and the like, for messages.
std::string describeOp(const RecordedOp& op);

// Installs itself for its lifetime and records every operation. An operation that reaches
// beforeFileOp but is never reported to afterFileOp (a seam call that does not tell its details)
// is a problem: the model could not follow it.
class FileOpRecorder : public FileOpObserver {
public:
    FileOpRecorder();
    ~FileOpRecorder() override;
    FileOpRecorder(const FileOpRecorder&) = delete;
    FileOpRecorder& operator=(const FileOpRecorder&) = delete;

    int beforeFileOp(FileOp op, const std::string& path) override;
    void afterFileOp(const FileOpDetails& details) override;

    // Uninstalls the recorder before its end.
    void stop();
    const std::vector<RecordedOp>& ops() const { return m_ops; }
    // What could not be recorded; empty when every operation was.
    std::vector<std::string> problems() const;

private:
    bool m_installed = true;
    bool m_awaiting = false; // beforeFileOp seen, afterFileOp not yet
    FileOp m_awaitedOp = FileOp::Open;
    std::string m_awaitedPath;
    std::vector<RecordedOp> m_ops;
    std::vector<std::string> m_problems;
};

// Files by their name relative to the model's root ("soveldata/english-spanish.txt"); a folder
// other than the root is listed with a trailing '/' and no content.
using FolderFiles = std::map<std::string, std::string>;

// Reads the files and folders under root as they are on disk.
FolderFiles readFolder(const std::string& root);
// Makes root (an existing, empty folder) hold exactly files.
void writeFolder(const std::string& root, const FolderFiles& files);

class DiskModel {
public:
    // Starts from what is under root (regular files and folders only), all of it on disk.
    explicit DiskModel(const std::string& root);

    // Follows one more operation of the program.
    void apply(const RecordedOp& op);

    // The changes made since their file or folder was last synced, oldest first.
    size_t pendingCount() const { return m_pending.size(); }
    std::string describePending(size_t index) const;
    bool pendingIsWrite(size_t index) const;
    size_t pendingWriteSize(size_t index) const;

    // What a power cut leaves now: the stable view with the pending changes i for which
    // reached[i] holds, in their order. When tornChange is one of them and a write, only its first
    // tornBytes bytes reached the disk.
    static constexpr size_t kNone = static_cast<size_t>(-1);
    FolderFiles afterCut(const std::vector<bool>& reached, size_t tornChange = kNone,
                         size_t tornBytes = 0) const;
    // What the program sees now: every change applied.
    FolderFiles current() const;

private:
    struct Inode {
        std::string stable; // on disk
        std::string seen;   // as the program sees it
        std::string name;   // the last name it had, for messages
    };
    struct Folder {
        std::map<std::string, size_t> stable, seen; // name -> inode
    };
    struct Handle {
        bool isFolder = false;
        std::string folder; // the folder itself, or the one holding the file
        size_t inode = 0;
    };
    enum class Kind { Write, Truncate, Link, Unlink, Rename };
    struct Change {
        Kind kind;
        size_t inode;
        std::string folder;
        std::string name;     // Link, Unlink; Rename: the new name
        std::string fromName; // Rename
        size_t offset = 0;    // Write; Truncate: the new size
        std::string bytes;    // Write
    };

    // Splits an absolute path into its folder (relative to the root, "" for the root) and name;
    // a folder itself gives its own key and an empty name.
    std::pair<std::string, std::string> locate(const std::string& path) const;

    std::string m_root;
    std::vector<Inode> m_inodes;
    std::map<std::string, Folder> m_folders;
    std::map<int, Handle> m_handles;
    std::vector<Change> m_pending;
};
