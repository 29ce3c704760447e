// The main window: its controls and settings, and the binding of its events to the conversation
// engine, the log, the dictionary and the help window.
#include "app/mainwindow.h"

#include "app/cp1252.h"
#include "app/errorbox.h"
#include "app/fonts.h"
#include "app/helpwindow.h"
#include "app/inputline.h"
#include "app/linepieces.h"
#include "app/programicon.h"
#include "app/qtidletimer.h"
#include "app/qtmemo.h"
#include "app/screenreader.h"
#include "app/textzoom.h"
#include "app/version.h"
#include "app/welcometext.h"
#include "datafiles/startup.h"
#include "dictionary/lookup.h"
#include "dictionary/translationmerge.h"
#include "platform/files.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QStatusBar>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <utility>

namespace {

// The window's outer frame where the screen has room for it, at 96 dpi. Qt sizes the client
// area, so a nominal frame of 4 pixels a side and a caption of 23 is taken off.
constexpr int kLeft = 252, kTop = 88, kWidth = 859, kHeight = 628;
constexpr int kFrameX = 8, kFrameY = 31;
// The first idle remark is due this long after the window is made.
constexpr int kIdleInterval = 20000;
// The input line's height at the normal text size.
constexpr int kInputLineHeight = 25;
// The "did you mean" index is built this long after the window is made, clear of its first
// paint, or at the first key typed if that comes sooner.
constexpr int kSuggesterDelay = 1500;
constexpr char kEnter = 13;

// The window's outer frame on a screen with this available area: at its usual place and size
// when they fit, otherwise moved, and shrunk if need be, into the area.
QRect fittedFrame(const QRect& available) {
    // Each way: no larger than the area, then moved back just far enough to end inside it, but
    // never past its left or top edge (the caption and the menu stay on the screen).
    const int width = std::min(kWidth, available.width());
    const int height = std::min(kHeight, available.height());
    const int left = std::max(available.left(), std::min(kLeft, available.right() + 1 - width));
    const int top = std::max(available.top(), std::min(kTop, available.bottom() + 1 - height));
    return QRect(left, top, width, height);
}

} // namespace

// ---- Construction ---------------------------------------------------------------------------

MainWindow::MainWindow(Runtime& runtime, std::function<void()> exitProcess, QWidget* parent)
    : QMainWindow(parent), m_runtime(runtime), m_log(runtime, std::move(exitProcess)) {
    fonts::loadBundledFonts();
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Sovel " SOVEL_VERSION));
    setWindowIcon(programIcon());
    // Minimise and maximise only: no close button and no system menu.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowMinMaxButtonsHint);
    setFont(fonts::windowFont());
    screenreader::installRoles();
    QScreen* screen = QGuiApplication::screenAt(QPoint(kLeft, kTop));
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect frame =
        screen ? fittedFrame(screen->availableGeometry()) : QRect(kLeft, kTop, kWidth, kHeight);
    move(frame.topLeft());
    resize(frame.width() - kFrameX, frame.height() - kFrameY);

    buildControls();
    buildMenu();
    buildZoomKeys(this);
    // The text size the user chose in an earlier run (the working directory is the data folder).
    m_zoom = textzoom::load(textzoom::kFileName);
    applyZoom();

    // The idle countdown starts with the window, before the start-up sequence.
    m_idleTimer = new QtIdleTimer(kIdleInterval, this);
    m_idleTimer->setObjectName(QStringLiteral("idleTimer"));
    m_idleTimer->setOnTimer([this] { idleTick(); });
    m_idleTimer->setEnabled(true);

    m_engine = std::make_unique<ConversationEngine>(
        m_phrases, *m_outputMemo, *m_inputMemo, *m_idleTimer, m_runtime, m_log,
        [this](const std::string& word) {
            Definition answer = lookupDefinition(word, m_dictionary, m_suggester);
            m_didYouMean = std::move(answer.didYouMean);
            return LookupAnswer{std::move(answer.text), answer.caret, std::move(answer.logLine)};
        });
    // Answers and remarks go to a screen reader as a whole as they start to show, on one line:
    // the lines of a dictionary entry joined with blanks, runs of blanks said as one. A miss's
    // suggestions come into the status bar once its answer stands in the pane, and are said
    // after it.
    m_engine->setOnOutputStarts([this](const std::string& text) {
        std::string said = text;
        if (!m_didYouMean.empty()) {
            m_statusBar->showMessage(cp1252::toQString(m_didYouMean));
            said += ". " + std::exchange(m_didYouMean, std::string());
        }
        screenreader::announce(centralWidget(), cp1252::toQString(said).simplified());
    });

    startUp();
    QTimer::singleShot(kSuggesterDelay, this, [this] { m_suggester.buildInBackground(); });
}

MainWindow::~MainWindow() {
    m_idleTimer->setEnabled(false);
    m_suggester.reset();
}

void MainWindow::buildControls() {
    auto* client = new QWidget(this);
    auto* column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_outputPanel = new QFrame(client);
    m_outputPanel->setObjectName(QStringLiteral("outputPanel"));
    m_outputPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_outputPanel->setLineWidth(1);
    auto* panel = new QVBoxLayout(m_outputPanel);
    panel->setContentsMargins(1, 1, 1, 1);
    panel->setSpacing(0);

    m_outputPane = new QPlainTextEdit(m_outputPanel);
    m_outputPane->setObjectName(QStringLiteral("outputPane"));
    m_outputPane->setReadOnly(true);
    // Read-only, with a caret that the arrows, Page Up/Down and Home/End move, so that the pane
    // can be read a line at a time (a screen reader reads the caret's line).
    m_outputPane->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_outputPane->setAccessibleName(QStringLiteral("Sovel says"));
    m_outputPane->setAccessibleDescription(
        QStringLiteral("Replies, dictionary entries and remarks. Read-only: the arrow keys move "
                       "through the text."));
    m_outputPane->setFont(fonts::paneFont());
    m_outputPane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_outputPane->setTabChangesFocus(true);
    // Typed output adds a character at a time; nothing in the pane is ever undone.
    m_outputPane->setUndoRedoEnabled(false);
    panel->addWidget(m_outputPane, 1);

    m_statusBar = new QStatusBar(m_outputPanel);
    m_statusBar->setObjectName(QStringLiteral("statusBar"));
    m_statusBar->setFixedHeight(19);
    m_statusBar->setSizeGripEnabled(false);
    panel->addWidget(m_statusBar);

    m_inputLine = new InputLine(client);
    m_inputLine->setObjectName(QStringLiteral("inputLine"));
    m_inputLine->setFont(fonts::paneFont());
    m_inputLine->setFixedHeight(kInputLineHeight);
    // A plain frame in the palette's text colour: the line stays visible in dark palettes too,
    // where the styled sunken frame all but vanishes into the background.
    m_inputLine->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_inputLine->setLineWidth(1);
    m_inputLine->installEventFilter(this);
    m_inputLine->viewport()->installEventFilter(this);
    m_outputPane->viewport()->installEventFilter(this);
    m_inputLine->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_inputLine->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_inputLine->setTabChangesFocus(true);
    m_inputLine->setOnKeyPress([this](char key) { keyPressed(key); });
    m_inputLine->setAccessibleName(QStringLiteral("You say"));
    m_inputLine->setAccessibleDescription(
        QStringLiteral("Type a message, or define and a word, and press Enter. F1 opens Help."));

    column->addWidget(m_outputPanel, 1);
    column->addWidget(m_inputLine);
    setCentralWidget(client);
    // The input line comes first in the tab order and has the focus when the window opens.
    setTabOrder(m_inputLine, m_outputPane);
    m_inputLine->setFocus();

    m_outputMemo = new QtMemo(m_outputPane, this);
    m_inputMemo = new QtMemo(m_inputLine, this);
    std::string welcome;
    for (const QString& line : welcometext::paneLines())
        welcome += cp1252::fromQString(line) + "\r\n";
    m_outputMemo->setText(welcome);
}

// ---- Menu and keys --------------------------------------------------------------------------

void MainWindow::buildMenu() {
    m_menuBar = menuBar();
    m_menuBar->setObjectName(QStringLiteral("menuBar"));

    // The underlined letters open the menus from the keyboard: Alt+F opens File with Exit
    // chosen, Alt+H runs Help. Alt alone moves into the menu bar.
    m_fileMenu = m_menuBar->addMenu(QStringLiteral("&File"));
    m_fileMenu->setObjectName(QStringLiteral("fileMenu"));
    m_exitAction = m_fileMenu->addAction(QStringLiteral("Exit"));
    m_exitAction->setObjectName(QStringLiteral("exitAction"));
    m_exitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(m_exitAction, &QAction::triggered, this, [this] { exitProgram(); });

    // A top-level item with its own action, no sub-menu.
    m_helpAction = m_menuBar->addAction(QStringLiteral("&Help"));
    m_helpAction->setObjectName(QStringLiteral("helpAction"));
    m_helpAction->setShortcut(QKeySequence(Qt::Key_F1));
    connect(m_helpAction, &QAction::triggered, this, [this] { showHelp(); });

    // The maker's merge command: in the menu bar but never shown, with no short-cut.
    m_mergeAction = m_menuBar->addAction(QStringLiteral("build"));
    m_mergeAction->setObjectName(QStringLiteral("mergeAction"));
    m_mergeAction->setVisible(false);
    connect(m_mergeAction, &QAction::triggered, this, [this] { runTranslationMerge(); });

    m_menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    m_menuKey->setObjectName(QStringLiteral("menuKey"));
    connect(m_menuKey, &QShortcut::activated, this, [this] {
        m_menuBar->setActiveAction(m_fileMenu->menuAction());
        m_fileMenu->setActiveAction(m_exitAction);
    });
}

QtMemo& MainWindow::outputMemo() const {
    return *m_outputMemo;
}
QtMemo& MainWindow::inputMemo() const {
    return *m_inputMemo;
}

// ---- Event handlers -------------------------------------------------------------------------

void MainWindow::startUp() {
    // The window is not shown yet, so the box stands on its own.
    m_suggester.reset(); // it reads the dictionary, which is about to be loaded
    errorbox::guard(nullptr, [this] {
        runStartupSequence(m_runtime, m_phrases, m_dictionary, m_log, m_moodSettings);
    });
    m_suggester.setSource(m_dictionary, currentDirPath(kFrequencyFile));
}

void MainWindow::keyPressed(char key) {
    m_suggester.buildInBackground();
    // The engine reads the line only for Enter: other keys pass none, and the line is not
    // converted at every key.
    std::string line;
    if (key == kEnter) {
        m_history.add(linepieces::text(*m_inputLine->document()));
        // A turn's suggestions stand until the next turn starts.
        m_statusBar->clearMessage();
        m_didYouMean.clear();
        line = m_inputMemo->text();
    }
    errorbox::guard(this, [&] { m_engine->keyPressed(key, line); });
}

void MainWindow::idleTick() {
    errorbox::guard(this, [this] { m_engine->idleTick(); });
}

void MainWindow::exitProgram() {
    // Ends the process from inside closeLogAndExit; it returns only when the closing write
    // failed, and then the program goes on.
    errorbox::guard(this, [this] { m_log.closeLogAndExit(); });
}

void MainWindow::setHelpWindow(HelpWindow* window) {
    m_helpWindow = window;
    // Closing help gives the keyboard back to this window, also without a window manager.
    if (m_helpWindow) {
        m_helpWindow->installEventFilter(this);
        m_helpWindow->helpText()->viewport()->installEventFilter(this);
        buildZoomKeys(m_helpWindow);
        applyZoom();
    }
}

// ---- Zoom and the input line's keys ---------------------------------------------------------

void MainWindow::buildZoomKeys(QWidget* window) {
    const auto bind = [this, window](QKeySequence keys, auto action) {
        auto* shortcut = new QShortcut(keys, window);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    // Ctrl+plus is Ctrl+= on most layouts (plus is the shifted key), so both count.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal),
          QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Equal)})
        bind(keys, [this] { setZoom(textzoom::larger(m_zoom)); });
    bind(QKeySequence(Qt::CTRL | Qt::Key_Minus), [this] { setZoom(textzoom::smaller(m_zoom)); });
    bind(QKeySequence(Qt::CTRL | Qt::Key_0), [this] { setZoom(textzoom::kNormal); });
}

void MainWindow::setZoom(int percent) {
    const int zoom = std::clamp(percent, textzoom::kSmallest, textzoom::kLargest);
    if (zoom == m_zoom)
        return;
    m_zoom = zoom;
    applyZoom();
    // A size that cannot be kept still applies to this run.
    textzoom::save(textzoom::kFileName, m_zoom);
}

void MainWindow::applyZoom() {
    // Only the visible panes: the dictionary's line wrapping uses its own width tables and does
    // not change, and the menus keep the window's font.
    const QFont font = fonts::paneFont(m_zoom);
    m_outputPane->setFont(font);
    m_inputLine->setFont(font);
    m_inputLine->setFixedHeight(std::max(1, (kInputLineHeight * m_zoom + 50) / 100));
    m_inputLine->showCaretLine();
    if (m_helpWindow)
        m_helpWindow->helpText()->setFont(font);
}

bool MainWindow::inputLineKey(const QKeyEvent* event) {
    if (event->modifiers() & ~Qt::KeypadModifier)
        return false;
    const auto showLine = [this](const QString& line) {
        m_inputLine->setPlainText(line);
        m_inputLine->moveCursor(QTextCursor::End);
    };
    switch (event->key()) {
    case Qt::Key_Up:
        if (const auto line = m_history.older(linepieces::text(*m_inputLine->document())))
            showLine(*line);
        return true;
    case Qt::Key_Down:
        if (const auto line = m_history.newer())
            showLine(*line);
        return true;
    case Qt::Key_PageUp:
        m_outputPane->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
        return true;
    case Qt::Key_PageDown:
        m_outputPane->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        return true;
    default:
        return false;
    }
}

void MainWindow::showHelp() {
    if (!m_helpWindow)
        return;
    m_helpWindow->show();
    m_helpWindow->raise();
    m_helpWindow->activateWindow();
}

void MainWindow::runTranslationMerge() {
    errorbox::guard(this, [this] {
        mergeTranslations(m_runtime,
                          [this](const std::string& text) { m_inputMemo->setText(text); });
    });
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // However the window is closed (a compositor's close button on Wayland, Alt+F4, the window
    // manager), it is File > Exit: the closing stamp, then the process ends. When the stamp
    // cannot be written the error box says so and the window closes all the same: the user asked
    // to leave, and a window that refuses every close would keep them there.
    exitProgram();
    event->accept();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_inputLine && event->type() == QEvent::KeyPress &&
        inputLineKey(static_cast<QKeyEvent*>(event)))
        return true;
    if (event->type() == QEvent::Wheel && watched != m_inputLine) {
        // Ctrl+wheel over a pane's text: a step per notch (120 eighths of a degree); the finer
        // turns of a touchpad add up to notches.
        const auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            m_wheelTurn += wheel->angleDelta().y();
            const int notches = m_wheelTurn / 120;
            m_wheelTurn %= 120;
            int zoom = m_zoom;
            for (int i = 0; i < notches; ++i)
                zoom = textzoom::larger(zoom);
            for (int i = 0; i > notches; --i)
                zoom = textzoom::smaller(zoom);
            setZoom(zoom);
            return true;
        }
    }
    if (watched == m_helpWindow && event->type() == QEvent::Hide && isVisible()) {
        activateWindow();
        raise();
    }
    return QMainWindow::eventFilter(watched, event);
}
