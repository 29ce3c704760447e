// The main window Form1 and its event handlers.
//
//   Panel1 (Memo1 output pane, read-only; StatusBar1, empty)   <- typed replies and remarks
//   Memo2 (one-line input at the bottom)  --key press-->  ConversationEngine::Memo2KeyPress
//   Timer1 (idle timer)                   --tick------->  ConversationEngine::Timer1Timer
//   MainMenu1: File > Exit or Ctrl+Q (log closing stamp, process ends), Help or F1 (Form2),
//              hidden build (merge)
//   Finished answers and remarks also go to a screen reader as notices (screenreader.h).
//   Memo3: the dictionary lines (not a widget); FormCreate runs the start-up sequence into them.
//
// Every handler shows a failure that leaves it in the error box and the program goes on.
#pragma once

#include "app/inputline.h"
#include "conversation/engine.h"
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
class HelpWindow;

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
    void setHelpWindow(HelpWindow* window);

    void FormCreate();
    void Memo2KeyPress(char key);
    void Timer1Timer();
    void Exit1Click();
    void Help1Click();
    void build1Click();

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
    InputLine* Memo2;
    DictionaryLines Memo3;
    QMenuBar* MainMenu1;
    QMenu* About1;
    QAction* Exit1;
    QAction* Help1;
    QAction* build1;
    // F10 opens the File menu, as on the usual desktops.
    QShortcut* MenuKey;
    QtIdleTimer* Timer1;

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
    QtMemo* m_memo1;
    QtMemo* m_memo2;
    std::unique_ptr<ConversationEngine> m_engine;
    HelpWindow* m_helpWindow = nullptr;
};
