// Byte file streams: a file opened for reading or created for writing, read and written at the
// current position. The data-file passes feed the cipher's chunked operations from these. A created
// file is written under a temporary name and put in place by a successful close(); until then, and
// for good when anything fails, a file of that name keeps its old content. Opening for reading
// takes only a regular file and never blocks. Opening and creating fail with "Cannot open file %s"
// / "Cannot create file %s" (the full path); a failed read or write raises too, so a full disk
// never passes as success.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

class ReplacementFile;

class FileStream {
public:
    enum Mode {
        OpenRead, // an existing file, read only
        Create,   // a new file, replacing any file of that name when close() succeeds
    };

    FileStream(const std::string& path, Mode mode);
    ~FileStream();

    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    // Reads until the buffer is full or the file ends, and returns the bytes read: a short result
    // means the end was reached.
    std::size_t read(std::span<uint8_t> buffer);
    // Writes every byte or raises (the message of the failure, e.g. "Disk full").
    void write(std::span<const uint8_t> bytes);
    uint64_t size() const;

    // Closes the file (a created one is flushed to disk and put in place); a failure that only
    // shows at closing (delayed write errors) raises.
    void close();
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
    int m_fd = -1;
    std::unique_ptr<ReplacementFile> m_replacement; // a created file until close()
};
