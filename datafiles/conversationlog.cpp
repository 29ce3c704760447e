// The conversation log.
#include "datafiles/conversationlog.h"

#include "platform/fileio.h"
#include "platform/files.h"
#include "platform/runtime.h"

#include <cerrno>
#include <cstdlib>

ConversationLog::ConversationLog(Runtime& runtime, std::function<void()> exitProcess)
    : m_runtime(runtime), m_exitProcess(std::move(exitProcess)) {
    if (!m_exitProcess)
        m_exitProcess = [] { std::_Exit(0); };
    m_file.setFlushEachLine(true);
    // A line written is a line kept: each one reaches the disk before the turn goes on.
    m_file.setSyncEachLine(true);
}

void ConversationLog::open() {
    const std::string path = currentDirPath("log.txt");
    if (fileExists(path)) {
        m_file.openAppend(path);
    } else {
        // The log is a diary of what the user typed: a new one is for its owner's eyes only.
        // Made for appending like an existing one, so another instance that writes to it too
        // never has its lines overwritten (nor emptied, when it made the file a moment before).
        m_file.createOrAppend(path, 0600);
        // Its name, too, must survive a power cut.
        if (fileio::syncFolderOf(path) != 0) {
            const int err = errno;
            try {
                m_file.close();
            } catch (const Exception&) {
            }
            throw InOutError(inOutCodeFromErrno(err, path));
        }
    }
    m_file.writeLine("");
    m_file.writeLine(m_runtime.dateTimeText());
}

void ConversationLog::appendLogLine(std::string_view text) {
    m_file.writeLine(text);
}

void ConversationLog::closeLogAndExit() {
    m_file.writeLine(m_runtime.dateTimeText());
    m_file.close();
    m_exitProcess();
}
