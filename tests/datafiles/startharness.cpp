// The first-start harness shared by the crash-safety and fault-injection tests.
#include "startharness.h"

#include "conversation/phrasetable.h"
#include "datafiles/conversationlog.h"
#include "datafiles/settings.h"
#include "datafiles/startup.h"
#include "dictionary/dictionarylines.h"
#include "dictionary/translationmerge.h"
#include "platform/exception.h"
#include "tests/support/fakeruntime.h"

#include <chrono>
#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace startharness {

// Groups are added until the size is reached, so the text can pass it by up to one group. Group g
// has a trigger line, then 1 + g % 4 indented responses (group 0 one, group 3 four), then a blank
// line.
std::string phraseSource(size_t bytes) {
    std::string text;
    for (int g = 0; text.size() < bytes; ++g) {
        text += "trigger phrase " + std::to_string(g) + "\r\n";
        for (int r = 0; r < 1 + g % 4; ++r)
            text += "  Response " + std::to_string(r) + " of group " + std::to_string(g) + ".\r\n";
        text += "\r\n";
    }
    return text;
}

std::string dictionarySource(size_t bytes) {
    std::string text = "~~~\r\n";
    // Each entry is a headword, one definition line and a "~~~" line. The text stops once the size
    // is reached, so it can pass it by up to one entry.
    for (int n = 0; text.size() < bytes; ++n)
        text += "word" + std::to_string(n) + "\r\nn. The meaning of word number " +
                std::to_string(n) + ", told at some length.\r\n~~~\r\n";
    return text;
}

Loaded runStart(const std::function<void()>& afterSequence) {
    FakeRuntime runtime;
    runtime.setLocalTime(2026, 12, 17, 5, 6, 7);
    PhraseTable phrases;
    DictionaryLines lines;
    ConversationLog log{runtime, [] {}};
    Loaded loaded;
    try {
        // A failure is caught, so the snapshot below also records what a partly run sequence left.
        runStartupSequence(runtime, phrases, lines, log, loaded.moods);
    } catch (const Exception& e) {
        loaded.message = e.message();
    }
    if (afterSequence)
        afterSequence();
    // Read through the const table: the writing access would make room for every group.
    const PhraseTable& table = phrases;
    // Slots are listed group by group and slot by slot as "g/s text", so two snapshots compare as
    // strings.
    for (int g = 0; g < kPhraseGroupCount; ++g)
        for (int s = 0; s < kPhraseSlotCount; ++s)
            if (!table[g][s].empty())
                loaded.phrases +=
                    std::to_string(g) + "/" + std::to_string(s) + " " + table[g][s] + "\n";
    for (int i = 0; i < lines.lineCount(); ++i)
        loaded.dictionary.append(lines.line(i)).append("\n");
    loaded.logOpen = log.isOpen();
    return loaded;
}

ChildStart runStartInChild(int timeoutMs, const std::function<void()>& setup) {
    int fds[2];
    // Without a pipe the default result says the run did not finish.
    if (::pipe(fds) != 0)
        return {};
    const auto began = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    // The child runs setup and the start, sends its message, and leaves by _exit. That skips the
    // exit handlers and stdio flushing it shares with the test process.
    if (pid == 0) {
        ::close(fds[0]);
        if (setup)
            setup();
        const std::string message = runStart().message;
        [[maybe_unused]] auto n = ::write(fds[1], message.data(), message.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    ChildStart result;
    std::string message;
    bool eof = false;
    // The deadline runs from before the fork. After a poll timeout or interruption the loop checks
    // the time again, and a read of 0 or an error ends it.
    while (!eof) {
        const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now() - began)
                               .count();
        if (spent >= timeoutMs)
            break;
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(timeoutMs - spent)) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n > 0)
            message.append(buffer, static_cast<size_t>(n));
        else
            eof = true;
    }
    ::close(fds[0]);
    // No EOF in time means the child is still running, so it is killed; waitpid reaps it in either
    // case.
    if (!eof)
        ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    // A run that was killed, crashed or exited nonzero is not finished, even if it had written its
    // message.
    result.finished = eof && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    result.message = message;
    return result;
}

// Keeps the last text passed to the input-line callback, or the failure's message instead.
std::string runMerge() {
    FakeRuntime runtime;
    std::string result;
    try {
        mergeTranslations(runtime, [&](const std::string& text) { result = text; });
    } catch (const Exception& e) {
        result = e.message();
    }
    return result;
}

} // namespace startharness
