// One text file, read and written by the rules below, used for the phrase source, the log and the
// merge command's files.
//
// Reading: a line ends at LF or at CR LF; a CR not followed by LF is dropped from the line; lines
// have no length limit; a Ctrl-Z (code 26) where a line would begin is the end of the file;
// reading at the end yields "" and no failure. Writing: every line is followed by CR LF.
// Failures throw InOutError with its error number and message; a file that was never opened
// fails with 103, reading a file opened for writing with 104, writing one opened for reading
// with 105.
#pragma once

#include "platform/ioerror.h"
#include "platform/replacementfile.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TextFile {
public:
    TextFile() = default;
    ~TextFile(); // closes without reporting: call close() to see a failure of the last flush
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    // Opening never blocks and takes only a regular file (after following links): a FIFO, a
    // socket, a device or a folder under the name fails with 5, "File access denied".

    // Opens an existing file for reading from its first line.
    void openRead(const std::string& path);
    // Creates the file, or empties it when it exists, for writing; a new file gets mode (less
    // the umask).
    void create(const std::string& path, mode_t mode = 0666);
    // Writes the file anew as a whole: the lines go to a temporary file in the same folder, and
    // only a successful close() puts it in place of path (ReplacementFile). Until then, and for
    // good when anything fails, the file at path keeps its old content.
    void rewrite(const std::string& path);
    // Opens an existing file for writing at its end (a missing file fails with 2, not created).
    // Every write goes to the end of the file as it is at that moment, also when another process
    // appends to the same file: each flush is one write, so lines from two processes interleave
    // whole. A flush that fails after part of it went out takes the file back to its length
    // before the flush (when nothing was appended after that part meanwhile), so a line is in
    // the file whole or not at all.
    void openAppend(const std::string& path);
    // The same, creating the file (with mode, less the umask) when it does not exist.
    void createOrAppend(const std::string& path, mode_t mode = 0666);

    // The next line without its line end; "" at the end of the file.
    std::string readLine();
    // True when no line is left: at the end of the data or before a Ctrl-Z at a line start.
    bool eof();
    // Reads again from the first line.
    void restart();

    // Writes text followed by CR LF. With flushEachLine on (the default) the line reaches the
    // operating system before the call returns, so a failure (a full disk) is reported on the
    // line that met it. Without it lines collect in a buffer that is written when full, on
    // flush() and on close().
    void writeLine(std::string_view text);
    void flush();
    void setFlushEachLine(bool on) { m_flushEachLine = on; }
    // With syncEachLine on, every line is also flushed to the disk (fdatasync) before writeLine
    // returns, so a power cut loses no line that was written.
    void setSyncEachLine(bool on) { m_syncEachLine = on; }

    // Writes what is buffered and closes (after rewrite: puts the new file in place); a file
    // that is not open fails with 103.
    void close();
    bool isOpen() const { return m_fd >= 0; }
    const std::string& path() const { return m_path; }

private:
    enum class Mode { Closed, Input, Output };
    void open(const std::string& path, int flags, Mode mode, mode_t createMode = 0666);
    void attach(int fd, const std::string& path, Mode mode);
    bool fill(); // reads more into the buffer; false at the end of the data
    void requireInput();
    void closeQuietly();
    void takeBack(size_t written);

    int m_fd = -1;
    Mode m_mode = Mode::Closed;
    std::string m_path;
    bool m_append = false; // writes go to the end of the file
    bool m_flushEachLine = true;
    bool m_syncEachLine = false;
    std::unique_ptr<ReplacementFile> m_replacement; // set between rewrite() and close()
    bool m_atEnd = false; // met the end of the data or a Ctrl-Z at a line start
    std::vector<char> m_buffer;
    size_t m_pos = 0;  // reading: next unread byte in m_buffer
    size_t m_len = 0;  // reading: bytes held in m_buffer
    std::string m_out; // writing: bytes not yet handed to the operating system
};
