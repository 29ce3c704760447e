// A memo (multi-line text control) as the engine sees it: single-byte text whose line breaks are
// CR LF. The line operations are defined once here from text()/setText(); the window mirrors the
// text into a widget by overriding the virtual members, and TextMemo is the plain string-backed
// memo that the tests use to watch what was shown.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class Memo {
public:
    virtual ~Memo() = default;

    virtual std::string text() const = 0;
    virtual void setText(std::string text) = 0;
    virtual void clear() { setText(std::string()); }
    // text() + s written back; overridden where appending is cheaper than replacing the text.
    virtual void appendText(std::string_view s);
    // Places the caret before character n (counted from 0).
    virtual void setCaretPosition(int n) = 0;
    // Repaints the control before returning.
    virtual void refresh() = 0;

    // Empty text or text ending in CR LF: text + s + CR LF; otherwise text + CR LF + s.
    void addLine(std::string_view s);
    // The lines between CR LF breaks; an empty last line is not counted.
    int lineCount() const;
    // Line i from 0; "" for a number past the end (or below 0).
    std::string line(int i) const;
};

// A memo that holds its text in a string. Every refresh() is recorded with the text and the caret
// at that moment (the tests read the sequence of frames a user would have seen).
class TextMemo : public Memo {
public:
    struct Frame {
        std::string text;
        int caret;
    };

    TextMemo() = default;
    explicit TextMemo(std::string text) : m_text(std::move(text)) {}

    std::string text() const override { return m_text; }
    const std::string& textRef() const { return m_text; }
    void setText(std::string text) override;
    void appendText(std::string_view s) override;
    void setCaretPosition(int n) override { m_caret = n; }
    void refresh() override;

    int caretPosition() const { return m_caret; }
    // Recording a frame copies the text; turn it off where only the count matters.
    void setRecordFrames(bool on) { m_recordFrames = on; }
    const std::vector<Frame>& frames() const { return m_frames; }
    int refreshCount() const { return m_refreshCount; }
    int setTextCount() const { return m_setTextCount; }
    void clearRecord();

private:
    std::string m_text;
    int m_caret = 0;
    bool m_recordFrames = true;
    std::vector<Frame> m_frames;
    int m_refreshCount = 0;
    int m_setTextCount = 0;
};
