// Writing a whole file so that a crash, a full disk or a power cut never leaves part of it under
// its name: under a temporary name first, put in place by a rename once complete and on disk.
#pragma once

#include <string>
#include <sys/types.h>

// A whole file written under a temporary name in the target's folder that no other process uses
// (".<name>.<pid>.tmp", or ".<name>.<pid>-<n>.tmp" when a process of another pid namespace has
// that one, so two processes writing one file never touch each other's): Begin creates it and
// locks it (flock) for as long as it exists, the caller writes through fd(), Commit flushes it to
// disk, closes it, renames it over the target and syncs the folder. Until the rename the target
// is untouched; a failure before it, Discard, or destroying an uncommitted object removes the
// temporary file. Temporary files of the target that no process holds locked (left by processes
// killed part-way) are removed by the next Begin; the lock, not the process number, decides, so
// this holds across pid namespaces.
//
// A target that is a link is replaced where the link points (also when that file does not exist
// yet), so the link keeps working; a link of another user's is refused (Begin throws, see
// fileio::refuseLinksOfOthers). A target that exists but is not a regular file is refused
// (EACCES, EISDIR for a folder). The new file takes the mode of the file it replaces; a new name
// gets createMode (less the umask).
class ReplacementFile {
public:
    ReplacementFile() = default;
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // 0, or the errno value of the failure.
    int begin(const std::string& target, mode_t createMode = 0666);
    int fd() const { return m_fd; }
    // 0, or the errno value of the failure. A failed folder sync comes after the rename: the
    // target then holds the complete new content.
    int commit();
    void discard();

private:
    int m_fd = -1;
    int m_lockFd = -1;    // holds the temporary file's lock while it exists
    std::string m_target; // the file that is replaced (links followed)
    std::string m_temp;
};

// The whole of text as the file at path, through a ReplacementFile: 0 or the errno value.
int writeWholeFile(const std::string& path, const std::string& text, mode_t createMode = 0666);
