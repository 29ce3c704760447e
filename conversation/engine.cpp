// The input turn, typed output and idle remarks.
#include "conversation/engine.h"

#include "conversation/phrasetable.h"
#include "conversation/scoring.h"
#include "platform/charcase.h"
#include "platform/idletimer.h"
#include "platform/memo.h"
#include "platform/runtime.h"
#include "platform/trim.h"

#include <stdexcept>
#include <utility>

namespace {
constexpr char kEnter = 13;

} // namespace

ConversationEngine::ConversationEngine(TMemo& memo1, TMemo& memo2, IdleTimer& timer1,
                                       Runtime& runtime, TurnLog& log, Lookup lookup)
    : m_memo1(memo1), m_memo2(memo2), m_timer1(timer1), m_runtime(runtime), m_log(log),
      m_lookup(std::move(lookup)) {
    if (!m_lookup)
        throw std::invalid_argument("ConversationEngine needs a dictionary lookup");
}

void ConversationEngine::Memo2KeyPress(char key) {
    // 1-2: every key press restarts the idle countdown; only Enter goes on.
    m_timer1.SetEnabled(false);
    if (key != kEnter) {
        m_timer1.SetEnabled(true);
        return;
    }
    // 3-4: the trimmed input goes back into the line and into the log as typed.
    const std::string input(TrimText(m_memo2.Text()));
    m_memo2.SetText(input);
    m_log.AppendLogLine("U: " + input);
    // 5-8
    const std::string normalised = NormaliseInput(input);
    ResetScoring();
    m_memo1.Clear();
    if (normalised.empty()) {
        m_timer1.SetEnabled(true);
        return;
    }
    // 9: scored even when it turns out to be a dictionary request.
    const int wordCount = SplitWords(normalised);
    ScoreInput(wordCount);
    const GroupChoice choice = ChooseGroup();
    // 10-13
    const std::string request = LowerAZ(input);
    if (request.starts_with("define ")) {
        const auto line = m_lookup(request.substr(7));
        outputDone(m_memo1.Text());
        if (line)
            m_log.AppendLogLine(*line);
    } else if (choice.reply) {
        TypeText(PickResponse(choice.group, m_runtime), false);
        outputDone(m_memo1.Text());
        m_log.AppendLogLine("C: " + m_memo1.Text() + std::as_const(PhraseTable)[choice.group][0]);
    } else {
        // The closer is drawn only after the opener has been typed: the draws keep this order.
        TypeText(PickResponse(OpenerGroup, m_runtime), false);
        m_memo1.AppendText(" ");
        TypeText(PickResponse(CloserGroup, m_runtime), false);
        outputDone(m_memo1.Text());
        m_log.AppendLogLine("C: " + m_memo1.Text());
    }
    // 14-15
    m_memo2.Clear();
    m_timer1.SetEnabled(true);
}

void ConversationEngine::TypeText(std::string_view text, bool processMessages) {
    // Own the characters: a handler run in between may change whatever text came from.
    const std::string chars(text);
    for (const char c : chars) {
        m_memo1.AppendText(std::string_view(&c, 1));
        if (processMessages)
            m_runtime.ProcessMessages();
        m_runtime.Sleep(m_runtime.Random(400));
        m_memo1.Refresh();
    }
}

void ConversationEngine::Timer1Timer() {
    if (m_runtime.Random(5) == 2)
        m_memo1.Clear();
    m_timer1.SetInterval(15000 + m_runtime.Random(45000));
    const std::string remark = PickResponse(RemarkGroup, m_runtime);
    TypeText(remark, true);
    m_memo1.AppendText("\r\n");
    outputDone(remark);
}

void ConversationEngine::outputDone(const std::string& text) const {
    if (m_onOutputDone)
        m_onOutputDone(text);
}
