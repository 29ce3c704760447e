// The memo's line operations, defined once over its text.
#include "platform/memo.h"

namespace {
constexpr std::string_view kCrLf = "\r\n";

// Start offsets of the lines of text; an empty last line is left out.
std::vector<size_t> lineStarts(const std::string& text) {
    std::vector<size_t> starts;
    size_t pos = 0;
    while (pos < text.size()) {
        starts.push_back(pos);
        const size_t br = text.find(kCrLf, pos);
        if (br == std::string::npos)
            break;
        pos = br + kCrLf.size();
    }
    return starts;
}
} // namespace

void TMemo::AppendText(std::string_view s) {
    std::string text = Text();
    text.append(s);
    SetText(std::move(text));
}

void TMemo::AddLine(std::string_view s) {
    const std::string text = Text();
    if (text.empty() || text.ends_with(kCrLf)) {
        std::string add(s);
        add.append(kCrLf);
        AppendText(add);
    } else {
        std::string add(kCrLf);
        add.append(s);
        AppendText(add);
    }
}

int TMemo::LineCount() const {
    return static_cast<int>(lineStarts(Text()).size());
}

std::string TMemo::Line(int i) const {
    const std::string text = Text();
    const auto starts = lineStarts(text);
    if (i < 0 || static_cast<size_t>(i) >= starts.size())
        return {};
    const size_t begin = starts[i];
    const size_t br = text.find(kCrLf, begin);
    return text.substr(begin, br == std::string::npos ? std::string::npos : br - begin);
}

void TextMemo::SetText(std::string text) {
    m_text = std::move(text);
    ++m_setTextCount;
}

void TextMemo::AppendText(std::string_view s) {
    m_text.append(s);
    ++m_setTextCount;
}

void TextMemo::Refresh() {
    ++m_refreshCount;
    if (m_recordFrames)
        m_frames.push_back({m_text, m_caret});
}

void TextMemo::ClearRecord() {
    m_frames.clear();
    m_refreshCount = 0;
    m_setTextCount = 0;
}
