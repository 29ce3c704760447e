// The main window, where the user chats and looks words up, and the binding of its events.
//
//   output panel: the output pane (read-only; replies, entries, remarks) and a status bar, which
//                 shows "Did you mean: ...?" after a define that found nothing, until the next turn
//   input line (one line, at the bottom)  --every typed key-->  the engine's key press
//   idle timer (20 s, then 15 to 60 s)    --tick------------->  the engine's idle remark
//   menu bar: File > Exit or Ctrl+Q (closing stamp in the log, process ends), Help or F1 (the
//             help window), and the hidden build item (the translation merge)
//   Answers and remarks also go to a screen reader as notices as they start (screenreader.h).
//   Keys: Up/Down walk the input history, Page Up/Down in the input line scroll the pane;
//   Ctrl+plus/minus/0 and Ctrl+wheel zoom the text of the panes (kept in zoom.txt).
//   The dictionary's lines are no widget; startUp() loads them with the phrase table.
//
// Every handler shows a failure that leaves it in the error box and the program goes on.
#pragma once

#include "app/inputhistory.h"
#include "conversation/engine.h"
#include "conversation/phrasetable.h"
#include "datafiles/conversationlog.h"
#include "datafiles/settings.h"
#include "dictionary/dictionarylines.h"
#include "dictionary/spellingsuggester.h"

#include <QMainWindow>
#include <functional>
#include <memory>
#include <string>

class HelpWindow;
class InputLine;
class QAction;
class QFrame;
class QKeyEvent;
class QMenuBar;
class QMenu;
class QPlainTextEdit;
class QShortcut;
class QStatusBar;
class QtIdleTimer;
class QtMemo;
class Runtime;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // Runs startUp() (the start-up sequence, in the current working directory) before it
    // returns; a failure shows the error box and the window is built all the same. exitProcess
    // is what File > Exit calls after closing the log (by default the process ends at once).
    explicit MainWindow(Runtime& runtime, std::function<void()> exitProcess = {},
                        QWidget* parent = nullptr);
    ~MainWindow() override;

    // The help window Help shows; it is made after this window, as at program start.
    void setHelpWindow(HelpWindow* window);

    // The event handlers.
    void startUp();             // the start-up sequence, as the window is made
    void keyPressed(char key);  // a key typed in the input line
    void idleTick();            // the idle timer fired
    void exitProgram();         // File > Exit
    void showHelp();            // Help
    void runTranslationMerge(); // the hidden build item

    QPlainTextEdit* outputPane() const { return m_outputPane; }
    InputLine* inputLine() const { return m_inputLine; }
    const DictionaryLines& dictionary() const { return m_dictionary; }
    QStatusBar* outputStatusBar() const { return m_statusBar; }
    QtIdleTimer* idleTimer() const { return m_idleTimer; }
    QMenu* fileMenu() const { return m_fileMenu; }
    // The text size of the panes in percent of the normal size.
    int zoom() const { return m_zoom; }
    // Sets the text size (limited to the zoom's range), applies it and keeps it in the zoom file.
    void setZoom(int percent);
    QAction* exitAction() const { return m_exitAction; }
    QAction* helpAction() const { return m_helpAction; }
    QAction* mergeAction() const { return m_mergeAction; }

    // The output pane and the input line as the engine writes them: single-byte text with CR LF
    // line breaks (app/qtmemo.h).
    QtMemo& outputMemo() const;
    QtMemo& inputMemo() const;

protected:
    // Closing the window in any way is File > Exit.
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildMenu();
    void buildZoomKeys(QWidget* window);
    void applyZoom();
    // Up, Down, Page Up and Page Down in the input line; true when the key was used.
    bool inputLineKey(const QKeyEvent* event);

    Runtime& m_runtime;
    ConversationLog m_log;
    PhraseTable m_phrases;       // start-up fills it, the engine reads it
    MoodSettings m_moodSettings; // start-up reads them; kept for the whole run

    QFrame* m_outputPanel;
    QPlainTextEdit* m_outputPane;
    QStatusBar* m_statusBar;
    InputLine* m_inputLine;
    DictionaryLines m_dictionary;
    // After the dictionary: its background build reads the lines and is waited for first.
    SpellingSuggester m_suggester;
    // The "did you mean" text of this turn's miss, said with the turn's answer.
    std::string m_didYouMean;
    QMenuBar* m_menuBar;
    QMenu* m_fileMenu;
    QAction* m_exitAction;
    QAction* m_helpAction;
    QAction* m_mergeAction;
    // F10 opens the File menu, as on the usual desktops.
    QShortcut* m_menuKey;
    QtIdleTimer* m_idleTimer;

    QtMemo* m_outputMemo;
    QtMemo* m_inputMemo;
    std::unique_ptr<ConversationEngine> m_engine;
    HelpWindow* m_helpWindow = nullptr;
    InputHistory m_history;
    int m_zoom = 100;
    int m_wheelTurn = 0; // Ctrl+wheel turned short of a notch, in eighths of a degree
};
