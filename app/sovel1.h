// The main window Form1 and its event handlers.
//
//   Panel1 (Memo1 output pane, read-only; StatusBar1, empty)   <- typed replies and remarks
//   Memo2 (one-line input at the bottom)  --key press-->  ConversationEngine::inputTurn
//   Timer1 (idle timer)                   --tick------->  ConversationEngine::idleTick
//   MainMenu1: File > Exit or Ctrl+Q (log closing stamp, process ends), Help or F1 (Form2),
//              hidden build (merge)
//   Finished answers and remarks also go to a screen reader as notices (screenreader.h).
//   Memo3: the dictionary lines (not a widget); FormCreate runs the start-up sequence into them.
//
// Every handler shows a failure that leaves it in the error box and the program goes on.
#pragma once

#include "conversation/engine.h"
#include "conversation/phrasetable.h"
#include "datafiles/conversationlog.h"
#include "dictionary/dictionarylines.h"
#include "platform/component.h"

#include <QIcon>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <functional>
#include <memory>
#include <string>

class QAction;
class QFrame;
class QMenu;
class QShortcut;
class QStatusBar;
class QtIdleTimer;
class QtMemo;
class Runtime;
class TCL_blowfish;
class TCL_sha1;
class TForm2;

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
class TInputMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    using KeyPressHandler = std::function<void(char key)>;
    explicit TInputMemo(QWidget* parent = nullptr);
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
    // Backspace or Delete at the break between two pieces: the caret goes to the other side of
    // the break, which is no character, so that the key deletes the character next to it.
    void stepOverPieceBreak(const QKeyEvent* event);

    KeyPressHandler m_onKeyPress;
    bool m_editing = false; // inside editInPieces (a paste inside a key press)
    int m_changedFrom = 0;  // what the edit changed, as the document reports it
    int m_changedTo = -1;
};

class TForm1 : public QMainWindow, public TComponent {
    Q_OBJECT
public:
    // Runs FormCreate (the start-up sequence, in the current working directory) before it
    // returns; a failure shows the error box and the window is built all the same. exitProcess
    // is what File > Exit calls after closing the log (by default the process ends at once).
    explicit TForm1(Runtime& runtime, std::function<void()> exitProcess = {},
                    QWidget* parent = nullptr);
    ~TForm1() override;

    // The help window Help shows; it is made after this window, as at program start.
    void setHelpWindow(TForm2* form);

    void FormCreate();
    void Memo2KeyPress(char key);
    void Timer1Timer();
    void Exit1Click();
    void Help1Click();
    void build1Click();
    void Memo1DblClick();

    // The welcome text of the output pane, one entry a line.
    static QStringList welcomeLines();
    // The window's outer frame on a screen with this available area: at the form's place and size
    // when they fit, otherwise moved, and shrunk if need be, into the area.
    static QRect fittedFrame(const QRect& available);
    // The window icon, drawn from the bundled SVG at the usual icon sizes.
    static QIcon programIcon();

    // Controls, named as in the form description.
    QFrame* Panel1;
    QPlainTextEdit* Memo1;
    QStatusBar* StatusBar1;
    TInputMemo* Memo2;
    DictionaryLines Memo3;
    QMenuBar* MainMenu1;
    QMenu* About1;
    QAction* Exit1;
    QAction* Help1;
    QAction* build1;
    // F10 opens the File menu, as on the usual desktops.
    QShortcut* MenuKey;
    QtIdleTimer* Timer1;
    // Design-time cipher components the form carries; nothing uses them.
    TCL_blowfish* CL_blowfish1;
    TCL_sha1* CL_sha11;

    // The engine's view of the memos.
    TMemo& memo1() const;
    TMemo& memo2() const;
    ConversationLog& log() { return m_log; }

protected:
    // Closing the window other than by File > Exit ends the program without the closing stamp.
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildMenu();

    Runtime& m_runtime;
    ConversationLog m_log;
    PhraseTable m_phrases; // start-up fills it, the engine reads it
    QtMemo* m_memo1;
    QtMemo* m_memo2;
    std::unique_ptr<ConversationEngine> m_engine;
    TForm2* m_form2 = nullptr;
};
