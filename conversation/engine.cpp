// The input turn, typed output and idle remarks.
#include "conversation/engine.h"

#include "conversation/phrasetable.h"
#include "conversation/scoring.h"
#include "platform/charcase.h"
#include "platform/idletimer.h"
#include "platform/runtime.h"
#include "platform/trim.h"

#include <stdexcept>
#include <utility>

namespace {
constexpr char kEnter = 13;

// The input with every control character (codes 0 to 31, and 127) inside it made a blank; a CR LF
// pair, one line break, makes one blank. The log writes a record a line, so a pasted line break
// must not reach it: it would end the "U: " record early and start a line of the user's choosing.
std::string blankControls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 32 && c != 127) {
            out.push_back(text[i]);
            continue;
        }
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        out.push_back(' ');
    }
    return out;
}

} // namespace

ConversationEngine::ConversationEngine(const PhraseTable& phrases, OutputView& outputPane,
                                       OutputView& inputLine, IdleTimer& idleTimer,
                                       Runtime& runtime, TurnLog& log, Lookup lookup)
    : m_phrases(phrases), m_outputPane(outputPane), m_inputLine(inputLine), m_idleTimer(idleTimer),
      m_runtime(runtime), m_log(log), m_lookup(std::move(lookup)) {
    if (!m_lookup)
        throw std::invalid_argument("ConversationEngine needs a dictionary lookup");
}

void ConversationEngine::keyPressed(char key, std::string_view line) {
    // Every key press restarts the idle countdown (off and on again); only Enter goes on to a
    // turn, and the key itself reaches the input line after this returns.
    m_idleTimer.setEnabled(false);
    if (key != kEnter) {
        m_idleTimer.setEnabled(true);
        return;
    }
    // An idle remark being typed around this turn ends with it (see typeText).
    ++m_turnsStarted;
    // The trimmed input goes back into the line and into the log as typed, but for the control
    // characters inside it, which are blanks from here on. A log that cannot be written stops
    // the turn here, with the idle timer still off until the next key.
    const std::string input = blankControls(trimText(line));
    m_inputLine.setText(input);
    m_log.appendLogLine("U: " + input);
    // The pane is cleared for the answer; an input of nothing but blanks and the marks that
    // normalising removes gets no answer and stays in the input line.
    const std::string normalised = normaliseInput(input);
    if (normalised.empty()) {
        m_outputPane.clear();
        m_idleTimer.setEnabled(true);
        return;
    }
    // Every input that is left with some text is scored, a dictionary request too (whose
    // answer then does not use the choice).
    const GroupChoice choice = scoreReply(m_phrases, normalised);
    // The answer: a dictionary entry for "define <word>" (the word lowered A to Z, its marks
    // kept), else a response of the chosen group logged with its trigger as stored, else the
    // fallback reply of an opener and a closer. A typed answer is told before the pane is
    // cleared for it (nothing is drawn in between): a screen reader, which works through the
    // pane's changes in order, then speaks it first. An entry is shown in one edit, so that the
    // pane changes once and a screen reader hears of one insertion, and is told right after.
    // No window events run while a turn types, so the pane holds just what the turn
    // wrote when its log line is made.
    const std::string request = lowerAz(input);
    if (request.starts_with("define ")) {
        m_outputPane.clear();
        const LookupAnswer answer = m_lookup(request.substr(7));
        m_outputPane.appendText(answer.text);
        if (answer.caret) {
            m_outputPane.setCaretPosition(*answer.caret);
            m_outputPane.refresh();
        }
        outputStarts(answer.text);
        if (answer.logLine)
            m_log.appendLogLine(*answer.logLine);
    } else if (choice.reply) {
        const std::string reply = m_phrases.pickResponse(choice.group, m_runtime);
        outputStarts(reply);
        m_outputPane.clear();
        typeText(reply, false);
        m_log.appendLogLine("C: " + reply + m_phrases[choice.group][0]);
    } else {
        // The closer is drawn only after the pauses of the opener's characters: the draws keep
        // this order. The pauses are drawn ahead so that the whole reply can be told before its
        // first character is typed. The space between them is not typed: no pause and no
        // repaint of its own.
        const std::string opener = m_phrases.pickResponse(kOpenerGroup, m_runtime);
        std::vector<int> pauses;
        pauses.reserve(opener.size());
        for (size_t i = 0; i < opener.size(); ++i)
            pauses.push_back(m_runtime.random(400));
        const std::string closer = m_phrases.pickResponse(kCloserGroup, m_runtime);
        outputStarts(opener + " " + closer);
        m_outputPane.clear();
        typeWithPauses(opener, pauses);
        m_outputPane.appendText(" ");
        typeText(closer, false);
        m_log.appendLogLine("C: " + opener + " " + closer);
    }
    // The turn is over: an empty line for the next input, and the idle countdown starts anew.
    m_inputLine.clear();
    m_idleTimer.setEnabled(true);
}

void ConversationEngine::typeText(std::string_view text, bool runEvents) {
    // Own the characters: a handler run in between may change whatever text came from.
    const std::string chars(text);
    const unsigned turns = m_turnsStarted;
    for (const char c : chars) {
        m_outputPane.appendText(std::string_view(&c, 1));
        if (runEvents) {
            m_runtime.runPendingEvents();
            // An input turn ran in between: it cleared the pane and typed its answer, which the
            // rest of this text must not run on from.
            if (m_turnsStarted != turns)
                return;
        }
        m_runtime.sleep(m_runtime.random(400));
        m_outputPane.refresh();
    }
}

void ConversationEngine::typeWithPauses(std::string_view text, const std::vector<int>& pauses) {
    for (size_t i = 0; i < text.size(); ++i) {
        m_outputPane.appendText(text.substr(i, 1));
        m_runtime.sleep(pauses[i]);
        m_outputPane.refresh();
    }
}

void ConversationEngine::idleTick() {
    // The draws come in this order: the clearing (one tick in five), the next interval (15 to
    // 60 seconds, 60 itself excluded; typing this remark counts in it), the remark, then one
    // pause per character.
    if (m_runtime.random(5) == 2)
        m_outputPane.clear();
    m_idleTimer.setInterval(15000 + m_runtime.random(45000));
    const std::string remark = m_phrases.pickResponse(kRemarkGroup, m_runtime);
    const unsigned turns = m_turnsStarted;
    outputStarts(remark);
    typeText(remark, true);
    // A remark cut short by an input turn leaves the turn's answer as the pane's last line.
    if (m_turnsStarted != turns)
        return;
    m_outputPane.appendText("\r\n");
}

void ConversationEngine::outputStarts(const std::string& text) const {
    if (m_onOutputStarts)
        m_onOutputStarts(text);
}
