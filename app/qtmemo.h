// The output pane or the input line as the engine writes it (an OutputView), shown in a
// QPlainTextEdit, and read back by the window. The engine's text is single-byte with CR LF line
// breaks; the widget shows it as Windows-1252 with ordinary line breaks. The engine's text is
// kept here as the authority for what the program wrote, and re-read from the widget only after
// the user edited it, so reading the text back costs no conversion on a long pane. Characters
// the user typed that the code page lacks are not part of the text read back.
#pragma once

#include "conversation/outputview.h"

#include <QObject>
#include <string>

class QPlainTextEdit;

class QtMemo : public QObject, public OutputView {
    Q_OBJECT
public:
    // The widget is not owned; it must outlive the memo.
    explicit QtMemo(QPlainTextEdit* edit, QObject* parent = nullptr);

    // The text as the engine's: what the program wrote, or the user's edit of it.
    std::string text() const;
    // A text that extends the current one only appends the new characters to the widget, which
    // keeps character-by-character typing cheap however long the pane is; any other text
    // replaces the widget's document and puts the caret at the start.
    //
    // Appending leaves the caret, and so the view, where it was: a remark typed under a long
    // dictionary entry does not pull the reader away from the top of the entry, and a caret
    // already at the end moves on with the new text.
    void setText(std::string text) override;
    void clear() override { setText(std::string()); }
    void appendText(std::string_view s) override;
    // Counts CR LF as two characters, as the engine's text does.
    void setCaretPosition(int n) override;
    // Paints the widget before returning, without running the message loop.
    void refresh() override;

    QPlainTextEdit* widget() const { return m_edit; }

private:
    // The engine's text, re-read from the widget first when the user edited it.
    const std::string& currentText() const;
    void onContentsChanged();
    void replaceDocument(const std::string& text);
    // Appends tail to the widget; false when the old end and the tail would join into one line
    // break (a CR at the end and an LF at the start), which needs a full replace.
    bool appendToDocument(std::string_view tail);

    QPlainTextEdit* m_edit;
    mutable std::string m_text;
    mutable bool m_stale = false; // the user changed the widget since m_text was written
    bool m_writing = false;       // our own change is going on: not a user edit
    // The widget shows characters that m_text left out (outside the code page), so the next
    // write replaces the widget's text even when m_text would not change.
    mutable bool m_leftOut = false;
};
