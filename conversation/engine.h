// The conversation engine as the main window binds it: the key press that answers a line the
// user entered, the idle timer's tick that types a remark now and then, and the typing of text
// into the output pane a character at a time. It reads the phrase table it is given, shows text
// through OutputView and works the timer and the clock through platform interfaces, so it runs
// the same under the window and under the tests' fakes.
#pragma once

#include "conversation/outputview.h"
#include "conversation/turnlog.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class IdleTimer;
class PhraseTable;
class Runtime;

// The answer to a dictionary request, which the engine shows in the cleared output pane in one
// edit.
struct LookupAnswer {
    std::string text;
    // Where the caret goes, with a repaint right after; none leaves both as showing the text
    // left them.
    std::optional<int> caret;
    // The line for the conversation log, if the answer has one.
    std::optional<std::string> logLine;
};

class ConversationEngine {
public:
    // A dictionary request: the answer for word (the window binds lookupDefinition with its
    // dictionary).
    using Lookup = std::function<LookupAnswer(const std::string& word)>;
    // Told once of each answer and each idle remark as a whole when it starts to show (the
    // window hands it to a screen reader, which then speaks it while it is typed): a reply, a
    // fallback reply (opener, blank, closer) or a remark before its first character is typed;
    // a dictionary answer, which is shown at once, right after it stands in the pane. Always
    // after the turn's "U: " line and before the answer's own log line. A remark that an input
    // turn cuts short has been told all the same.
    using OutputStarts = std::function<void(const std::string& text)>;

    // phrases is read, never written, and must outlive the engine: the window owns it and
    // start-up fills it, possibly after the engine was made.
    ConversationEngine(const PhraseTable& phrases, OutputView& outputPane, OutputView& inputLine,
                       IdleTimer& idleTimer, Runtime& runtime, TurnLog& log, Lookup lookup);

    // A key press in the input line, before the line inserts the key (13 is Enter, which runs a
    // turn). line is the input line's text; only Enter reads it, so other keys may pass it
    // empty. Failures of the log leave this function as exceptions; the turn stops where it
    // failed. The input is the trimmed line with its inner control characters (a CR LF pair
    // counting as one) made blanks.
    void keyPressed(char key, std::string_view line);
    // One tick of the idle timer: maybe clear the pane, set a new interval, type a remark.
    void idleTick();
    // Types text at the end of the output pane, a character at a time with a random pause of
    // 0 to 399 ms after each; with runEvents, pending window events run between characters,
    // each character goes after whatever the pane holds by then, and an input turn run in
    // between ends the typing (with its remark's closing line break) there.
    void typeText(std::string_view text, bool runEvents);

    void setOnOutputStarts(OutputStarts handler) { m_onOutputStarts = std::move(handler); }

private:
    void outputStarts(const std::string& text) const;
    // typeText without running events, whose first pauses were drawn before.
    void typeWithPauses(std::string_view text, const std::vector<int>& pauses);

    const PhraseTable& m_phrases;
    OutputView& m_outputPane;
    OutputView& m_inputLine;
    IdleTimer& m_idleTimer;
    Runtime& m_runtime;
    TurnLog& m_log;
    Lookup m_lookup;
    OutputStarts m_onOutputStarts;
    // Enter turns started so far: typing that runs events stops when this moves.
    unsigned m_turnsStarted = 0;
};
