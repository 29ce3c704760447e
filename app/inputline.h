// The input line at the bottom of the main window, where the user types.
#pragma once

#include <QPlainTextEdit>
#include <functional>

// The input line: hands every key that produces a character to a handler before the control
// acts on it, then lets the control insert it (Enter inserts its line break after the turn).
// Letters composed by an input method (dead keys, compose sequences) count as typed keys too.
//
// The box is one line high and holds several lines (the Enter's line break stays in it after a
// turn, and a long input wraps), so it keeps the caret's line in view after every change: on its
// own QPlainTextEdit can be left scrolled past the last line, showing a blank box.
//
// A line longer than linepieces::kLongestPiece is held in pieces (app/linepieces.h), so that a key
// press costs the same however long the line is. The user's edits keep the pieces in bounds;
// copying, and the memo adaptor reading the text, join them again.
class InputLine : public QPlainTextEdit {
    Q_OBJECT
public:
    using KeyPressHandler = std::function<void(char key)>;
    explicit InputLine(QWidget* parent = nullptr);
    void setOnKeyPress(KeyPressHandler handler) { m_onKeyPress = std::move(handler); }

    // Scrolls so that the caret's line is among the lines in view.
    void showCaretLine();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void handCharactersOver(const QString& text);
    // What an edit of the user's can do to the pieces of a long line.
    enum class EditKind {
        Typing,    // adds characters without a line break and replaces none: a cut at most
        LineBreak, // may put in a line break, which takes over the mark of the piece it splits
        Other,     // deletes, pastes, moves: cuts and joins
    };
    // Runs an edit of the user's that puts incoming at the caret (a key, a composed text, a
    // paste), then puts the line back in pieces around what it changed.
    void editInPieces(const std::function<void()>& edit, const QString& incoming, EditKind kind);
    // Whether a line of text is longer than the longest piece.
    static bool hasLongLine(const QString& text);
    // Puts text in place of the selection with its long lines already in pieces.
    void insertInPieces(const QString& text);
    // Backspace or Delete at the break between two pieces: the caret goes to the other side of
    // the break, which is no character, so that the key deletes the character next to it.
    void stepOverPieceBreak(const QKeyEvent* event);

    KeyPressHandler m_onKeyPress;
    bool m_editing = false; // inside editInPieces (a paste inside a key press)
    int m_changedFrom = 0;  // what the edit changed, as the document reports it
    int m_changedTo = -1;
};
