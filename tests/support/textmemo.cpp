// The string-backed output view and its record.
#include "tests/support/textmemo.h"

void TextMemo::setText(std::string text) {
    m_text = std::move(text);
    ++m_editCount;
}

void TextMemo::appendText(std::string_view s) {
    m_text.append(s);
    ++m_editCount;
}

void TextMemo::refresh() {
    ++m_refreshCount;
    m_frames.push_back({m_text, m_caret});
}
