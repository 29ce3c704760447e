// The conversation engine as the main window binds it: the input turn that answers a line the
// user entered, the idle timer's tick that types a remark now and then, and the typing of text
// into the output pane a character at a time. It reads the phrase table it is given and works
// on the window's parts through platform interfaces, so it runs the same under the window and
// under the tests' fakes.
#pragma once

#include "conversation/turnlog.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class IdleTimer;
class PhraseTable;
class Runtime;
class Memo;

class ConversationEngine {
public:
    // A dictionary request: shows the entry for word in the output pane and hands back the log
    // line, if there is one (the window binds lookupDefinition with its dictionary).
    using Lookup = std::function<std::optional<std::string>(const std::string& word)>;
    // Told once of each answer and each idle remark as a whole when it starts to show (the
    // window hands it to a screen reader, which then speaks it while it is typed): a reply, a
    // fallback reply (opener, blank, closer) or a remark before its first character is typed;
    // a dictionary answer, which is shown at once, right after it stands in the pane. Always
    // after the turn's "U: " line and before the answer's own log line. A remark that an input
    // turn cuts short has been told all the same.
    using OutputStarts = std::function<void(const std::string& text)>;

    // phrases is read, never written, and must outlive the engine: the window owns it and
    // start-up fills it, possibly after the engine was made.
    ConversationEngine(const PhraseTable& phrases, Memo& outputPane, Memo& inputLine,
                       IdleTimer& idleTimer, Runtime& runtime, TurnLog& log, Lookup lookup);

    // A key press in the input line, before the line inserts the key (13 is Enter). Failures of
    // the log leave this function as exceptions; the turn stops where it failed. The input is the
    // trimmed line with its inner control characters (a CR LF pair counting as one) made blanks.
    void inputTurn(char key);
    // One tick of the idle timer: maybe clear the pane, set a new interval, type a remark.
    void idleTick();
    // Types text at the end of the output pane, a character at a time with a random pause of
    // 0 to 399 ms after each; with processMessages, pending window messages run between
    // characters and the pane's text is read afresh for each one, and an input turn run in
    // between ends the typing (with its remark's closing line break) there.
    void typeText(std::string_view text, bool processMessages);

    void setOnOutputStarts(OutputStarts handler) { m_onOutputStarts = std::move(handler); }

private:
    void outputStarts(const std::string& text) const;
    // typeText without message processing, whose first pauses were drawn before.
    void typeWithPauses(std::string_view text, const std::vector<int>& pauses);

    const PhraseTable& m_phrases;
    Memo& m_outputPane;
    Memo& m_inputLine;
    IdleTimer& m_idleTimer;
    Runtime& m_runtime;
    TurnLog& m_log;
    Lookup m_lookup;
    OutputStarts m_onOutputStarts;
    // Enter turns started so far: typing with message processing stops when this moves.
    unsigned m_turnsStarted = 0;
};
