// The main window, where the user chats and looks words up, and the binding of its events.
//
//   output panel: the output pane (read-only; replies, entries, remarks) and an empty status bar
//   input line (one line, at the bottom)  --every typed key-->  the engine's input turn
//   idle timer (20 s, then 15 to 60 s)    --tick------------->  the engine's idle remark
//   menu bar: File > Exit or Ctrl+Q (closing stamp in the log, process ends), Help or F1 (the
//             help window), and the hidden build item (the translation merge)
//   Finished answers and remarks also go to a screen reader as notices (screenreader.h).
//   The dictionary's lines are no widget; startUp() loads them with the phrase table.
//
// Every handler shows a failure that leaves it in the error box and the program goes on.
#pragma once

#include "conversation/engine.h"
#include "conversation/phrasetable.h"
#include "datafiles/conversationlog.h"
#include "datafiles/settings.h"
#include "dictionary/dictionarylines.h"

#include <QMainWindow>
#include <functional>
#include <memory>
#include <string>

class HelpWindow;
class InputLine;
class QAction;
class QFrame;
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
    void inputTurn(char key);   // a key typed in the input line
    void idleTick();            // the idle timer fired
    void exitProgram();         // File > Exit
    void showHelp();            // Help
    void runTranslationMerge(); // the hidden build item

    QPlainTextEdit* outputPane() const { return m_outputPane; }
    InputLine* inputLine() const { return m_inputLine; }
    const DictionaryLines& dictionary() const { return m_dictionary; }
    QtIdleTimer* idleTimer() const { return m_idleTimer; }
    QMenu* fileMenu() const { return m_fileMenu; }
    QAction* exitAction() const { return m_exitAction; }
    QAction* helpAction() const { return m_helpAction; }
    QAction* mergeAction() const { return m_mergeAction; }

    // The output pane and the input line as the engine sees them: single-byte text with CR LF
    // line breaks (platform/memo.h).
    Memo& outputMemo() const;
    Memo& inputMemo() const;

protected:
    // Closing the window other than by File > Exit ends the program without the closing stamp.
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildMenu();

    Runtime& m_runtime;
    ConversationLog m_log;
    PhraseTable m_phrases;         // start-up fills it, the engine reads it
    DriveSettings m_driveSettings; // start-up reads them; kept for the whole run

    QFrame* m_outputPanel;
    QPlainTextEdit* m_outputPane;
    QStatusBar* m_statusBar;
    InputLine* m_inputLine;
    DictionaryLines m_dictionary;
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
};
