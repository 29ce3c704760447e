// A memo (multi-line text control) as the engine sees it: single-byte text whose line breaks are
// CR LF. The line operations are defined once here from Text/SetText; the window mirrors the text
// into a widget by overriding the virtual members, and TextMemo is the plain string-backed memo
// that the tests use to watch what was shown.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class TMemo {
public:
    virtual ~TMemo() = default;

    virtual std::string Text() const = 0;
    virtual void SetText(std::string text) = 0;
    virtual void Clear() { SetText(std::string()); }
    // Text() + s written back; overridden where appending is cheaper than replacing the text.
    virtual void AppendText(std::string_view s);
    // Places the caret before character n (counted from 0).
    virtual void SetCaretPosition(int n) = 0;
    // Repaints the control before returning.
    virtual void Refresh() = 0;

    // Empty text or text ending in CR LF: text + s + CR LF; otherwise text + CR LF + s.
    void AddLine(std::string_view s);
    // The lines between CR LF breaks; an empty last line is not counted.
    int LineCount() const;
    // Line i from 0; "" for a number past the end (or below 0).
    std::string Line(int i) const;
};

// A memo that holds its text in a string. Every Refresh is recorded with the text and the caret
// at that moment (the tests read the sequence of frames a user would have seen).
class TextMemo : public TMemo {
public:
    struct Frame {
        std::string text;
        int caret;
    };

    TextMemo() = default;
    explicit TextMemo(std::string text) : m_text(std::move(text)) {}

    std::string Text() const override { return m_text; }
    const std::string& TextRef() const { return m_text; }
    void SetText(std::string text) override;
    void AppendText(std::string_view s) override;
    void SetCaretPosition(int n) override { m_caret = n; }
    void Refresh() override;

    int CaretPosition() const { return m_caret; }
    // Recording a frame copies the text; turn it off where only the count matters.
    void SetRecordFrames(bool on) { m_recordFrames = on; }
    const std::vector<Frame>& Frames() const { return m_frames; }
    int RefreshCount() const { return m_refreshCount; }
    int SetTextCount() const { return m_setTextCount; }
    void ClearRecord();

private:
    std::string m_text;
    int m_caret = 0;
    bool m_recordFrames = true;
    std::vector<Frame> m_frames;
    int m_refreshCount = 0;
    int m_setTextCount = 0;
};
