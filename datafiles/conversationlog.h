// The conversation log, "log.txt" in the current working directory: each run adds an empty line
// and an opening time stamp, then one line per input and answer, and a closing time stamp when
// the run ends through File > Exit. Every line is flushed to the disk (fdatasync) as it is
// written, so neither a run that ends any other way nor a power cut loses a line, and a full
// disk shows on its line. A new log is created with mode 0600.
//
// The file is always written at its end (O_APPEND), each line in one write, so two instances
// started in one folder interleave whole lines and lose none; a line that fails part-way (a full
// disk) is taken back, so the file only ever holds whole lines.
#pragma once

#include "conversation/turnlog.h"
#include "platform/textfile.h"

#include <functional>
#include <string>
#include <string_view>

class Runtime;

class ConversationLog : public TurnLog {
public:
    // The stamps come from runtime.dateTimeText(); exitProcess ends the process at the end of
    // closeLogAndExit (by default at once, with no further clean-up).
    explicit ConversationLog(Runtime& runtime, std::function<void()> exitProcess = {});

    // Binds the log to the current directory's "log.txt", appends to it when it exists or
    // creates it, and writes an empty line and the time stamp. A failure to open leaves the log
    // not open.
    void open();
    // The text and CR LF; a log that is not open fails with "I/O error 103".
    void appendLogLine(std::string_view text) override;
    // The closing stamp, close, then the end of the process. If the stamp or the close fails,
    // the failure is thrown and the process goes on.
    void closeLogAndExit();

    bool isOpen() const { return m_file.isOpen(); }
    const std::string& path() const { return m_file.path(); }

private:
    Runtime& m_runtime;
    std::function<void()> m_exitProcess;
    TextFile m_file;
};
