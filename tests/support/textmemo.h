// The engine's output pane or input line held in a string, for tests to watch what was shown:
// every refresh() is recorded with the text and the caret at that moment (the sequence of frames
// a user would have seen), and every edit is counted.
#pragma once

#include "conversation/outputview.h"

#include <string>
#include <string_view>
#include <vector>

class TextMemo : public OutputView {
public:
    struct Frame {
        std::string text;
        int caret;
    };

    TextMemo() = default;
    explicit TextMemo(std::string text) : m_text(std::move(text)) {}

    const std::string& textRef() const { return m_text; }
    void setText(std::string text) override;
    void clear() override { setText(std::string()); }
    void appendText(std::string_view s) override;
    void setCaretPosition(int n) override { m_caret = n; }
    void refresh() override;

    int caretPosition() const { return m_caret; }
    const std::vector<Frame>& frames() const { return m_frames; }
    int refreshCount() const { return m_refreshCount; }
    // setText and appendText calls: the edits a widget behind the view would have made.
    int editCount() const { return m_editCount; }

private:
    std::string m_text;
    int m_caret = 0;
    std::vector<Frame> m_frames;
    int m_refreshCount = 0;
    int m_editCount = 0;
};
