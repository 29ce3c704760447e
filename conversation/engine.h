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

class IdleTimer;
class PhraseTable;
class Runtime;
class Memo;

class ConversationEngine {
public:
    // A dictionary request: shows the entry for word in the output pane and hands back the log
    // line, if there is one (the window binds lookupDefinition with its dictionary).
    using Lookup = std::function<std::optional<std::string>(const std::string& word)>;
    // Told once of each answer and each idle remark when it stands in the output pane in full
    // (the window hands it to a screen reader): a turn's answer as the pane's text (reply,
    // fallback reply or dictionary answer) right after it is shown and before its log line; a
    // remark as its own text once it has been typed (not a remark an input turn cut short).
    using OutputDone = std::function<void(const std::string& text)>;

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

    void setOnOutputDone(OutputDone handler) { m_onOutputDone = std::move(handler); }

private:
    void outputDone(const std::string& text) const;

    const PhraseTable& m_phrases;
    Memo& m_outputPane;
    Memo& m_inputLine;
    IdleTimer& m_idleTimer;
    Runtime& m_runtime;
    TurnLog& m_log;
    Lookup m_lookup;
    OutputDone m_onOutputDone;
    // Enter turns started so far: typing with message processing stops when this moves.
    unsigned m_turnsStarted = 0;
};
