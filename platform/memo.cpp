// The memo's line operations, defined once over its text.
#include "platform/memo.h"

namespace {
constexpr std::string_view kCrLf = "\r\n";

// Start offsets of the lines of text; an empty last line is left out.
std::vector<size_t> lineStarts(const std::string& text) {
    std::vector<size_t> starts;
    size_t pos = 0;
    // Each start is pushed before its break is looked for. So "a\r\nb" gives 0 and 3, "a\r\n"
    // gives only 0 (pos reaches the size and the loop ends), and empty text gives none.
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

void Memo::appendText(std::string_view s) {
    std::string whole = text();
    whole.append(s);
    setText(std::move(whole));
}

void Memo::addLine(std::string_view s) {
    const std::string whole = text();
    // Empty text or text ending in CR LF gets s plus a break; otherwise the break goes first, so
    // "x" then addLine("y") gives "x\r\ny". The add goes through the virtual appendText, so
    // TextMemo appends in place.
    if (whole.empty() || whole.ends_with(kCrLf)) {
        std::string add(s);
        add.append(kCrLf);
        appendText(add);
    } else {
        std::string add(kCrLf);
        add.append(s);
        appendText(add);
    }
}

int Memo::lineCount() const {
    return static_cast<int>(lineStarts(text()).size());
}

std::string Memo::line(int i) const {
    const std::string whole = text();
    const auto starts = lineStarts(whole);
    // Out-of-range numbers return "", which includes the empty last line after a final CR LF.
    if (i < 0 || static_cast<size_t>(i) >= starts.size())
        return {};
    const size_t begin = starts[i];
    const size_t br = whole.find(kCrLf, begin);
    // A last line without a CR LF runs to the end of the text.
    return whole.substr(begin, br == std::string::npos ? std::string::npos : br - begin);
}

void TextMemo::setText(std::string text) {
    m_text = std::move(text);
    ++m_setTextCount;
}

void TextMemo::appendText(std::string_view s) {
    m_text.append(s);
    ++m_setTextCount;
}

void TextMemo::refresh() {
    ++m_refreshCount;
    if (m_recordFrames)
        m_frames.push_back({m_text, m_caret});
}

void TextMemo::clearRecord() {
    // Only the record is reset; the text and the caret stay as they are.
    m_frames.clear();
    m_refreshCount = 0;
    m_setTextCount = 0;
}
