// The conversation log.
#include "datafiles/conversationlog.h"

#include "platform/files.h"
#include "platform/runtime.h"

#include <cstdlib>

ConversationLog::ConversationLog(Runtime& runtime, std::function<void()> exitProcess)
    : m_runtime(runtime), m_exitProcess(std::move(exitProcess)) {
    if (!m_exitProcess)
        m_exitProcess = [] { std::_Exit(0); };
    m_file.SetFlushEachLine(true);
}

void ConversationLog::OpenConversationLog() {
    const std::string path = CurrentDirPath("log.txt");
    if (FileExists(path))
        m_file.OpenAppend(path);
    else
        m_file.Create(path);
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
