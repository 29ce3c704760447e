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
    m_file.SetFlushEachLine(true);
    // A line written is a line kept: each one reaches the disk before the turn goes on.
    m_file.SetSyncEachLine(true);
}

void ConversationLog::OpenConversationLog() {
    const std::string path = CurrentDirPath("log.txt");
    if (FileExists(path)) {
        m_file.OpenAppend(path);
    } else {
        // The log is a diary of what the user typed: a new one is for its owner's eyes only.
        // Made for appending like an existing one, so another instance that writes to it too
        // never has its lines overwritten (nor emptied, when it made the file a moment before).
        m_file.CreateOrAppend(path, 0600);
        // Its name, too, must survive a power cut.
        if (fileio::SyncFolderOf(path) != 0) {
            const int err = errno;
            try {
                m_file.Close();
            } catch (const Exception&) {
            }
            throw EInOutError(InOutCodeFromErrno(err, path));
        }
    }
    m_file.WriteLine("");
    m_file.WriteLine(m_runtime.DateTimeText());
}

void ConversationLog::AppendLogLine(std::string_view text) {
    m_file.WriteLine(text);
}

void ConversationLog::CloseConversationLog() {
    m_file.WriteLine(m_runtime.DateTimeText());
    m_file.Close();
    m_exitProcess();
}
