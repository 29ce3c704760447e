// The main window: its controls and settings, the welcome text, and the binding of its events to
// the conversation engine, the log, the dictionary and the help window.
#include "app/sovel1.h"

#include "app/cp1252.h"
#include "app/errorbox.h"
#include "app/fonts.h"
#include "app/helpwindow.h"
#include "app/qtidletimer.h"
#include "app/qtmemo.h"
#include "app/screenreader.h"
#include "app/version.h"
#include "datafiles/startup.h"
#include "dictionary/lookup.h"
#include "dictionary/translationmerge.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QSvgRenderer>
#include <QVBoxLayout>
#include <algorithm>

// The icon's resources are in a static library: registered by hand, outside any namespace.
static void initIconResources() {
    Q_INIT_RESOURCE(sovelicon);
}

namespace {

// The form's outer frame at 96 dpi. Qt sizes the client area, so a nominal frame of 4 pixels a
// side and a caption of 23 is taken off.
constexpr int kLeft = 252, kTop = 88, kWidth = 859, kHeight = 628;
constexpr int kFrameX = 8, kFrameY = 31;
constexpr int kIdleInterval = 20000;

} // namespace

// ---- Form ---------------------------------------------------------------------------------

TForm1::TForm1(Runtime& runtime, std::function<void()> exitProcess, QWidget* parent)
    : QMainWindow(parent), m_runtime(runtime), m_log(runtime, std::move(exitProcess)) {
    fonts::loadBundledFonts();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Sovel " SOVEL_VERSION));
    setWindowIcon(programIcon());
    // Minimise and maximise only: no close button and no system menu.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowMinMaxButtonsHint);
    setFont(fonts::formFont());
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

    // The idle countdown starts with the window, before the start-up sequence.
    Timer1 = new QtIdleTimer(kIdleInterval, this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setOnTimer([this] { Timer1Timer(); });
    Timer1->SetEnabled(true);

    m_engine = std::make_unique<ConversationEngine>(
        *m_memo1, *m_memo2, *Timer1, m_runtime, m_log,
        [this](const std::string& word) { return LookupDefinition(word, *m_memo1, Memo3); });
    // Finished answers and remarks go to a screen reader as a whole, on one line: the lines of
    // a dictionary entry joined with blanks, runs of blanks said as one.
    m_engine->SetOnOutputDone([this](const std::string& text) {
        screenreader::announce(centralWidget(), cp1252::toQString(text).simplified());
    });

    FormCreate();
}

TForm1::~TForm1() {
    Timer1->SetEnabled(false);
}

void TForm1::buildControls() {
    auto* client = new QWidget(this);
    auto* column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    Panel1 = new QFrame(client);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(1);
    auto* panel = new QVBoxLayout(Panel1);
    panel->setContentsMargins(1, 1, 1, 1);
    panel->setSpacing(0);

    Memo1 = new QPlainTextEdit(Panel1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    // Read-only, with a caret that the arrows, Page Up/Down and Home/End move, so that the pane
    // can be read a line at a time (a screen reader reads the caret's line).
    Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Memo1->setAccessibleName(QStringLiteral("Sovel says"));
    Memo1->setAccessibleDescription(
        QStringLiteral("Replies, dictionary entries and remarks. Read-only: the arrow keys move "
                       "through the text."));
    Memo1->setFont(fonts::memoFont());
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setTabChangesFocus(true);
    // Typed output adds a character at a time; nothing in the pane is ever undone.
    Memo1->setUndoRedoEnabled(false);
    panel->addWidget(Memo1, 1);

    StatusBar1 = new QStatusBar(Panel1);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setFixedHeight(19);
    StatusBar1->setSizeGripEnabled(false);
    panel->addWidget(StatusBar1);

    Memo2 = new InputLine(client);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    Memo2->setFont(fonts::memoFont());
    Memo2->setFixedHeight(25);
    Memo2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo2->setTabChangesFocus(true);
    Memo2->setOnKeyPress([this](char key) { Memo2KeyPress(key); });
    Memo2->setAccessibleName(QStringLiteral("You say"));
    Memo2->setAccessibleDescription(
        QStringLiteral("Type a message, or define and a word, and press Enter. F1 opens Help."));

    column->addWidget(Panel1, 1);
    column->addWidget(Memo2);
    setCentralWidget(client);
    // Tab order 0: the input line has the focus when the window opens.
    setTabOrder(Memo2, Memo1);
    Memo2->setFocus();

    m_memo1 = new QtMemo(Memo1, this);
    m_memo2 = new QtMemo(Memo2, this);
    std::string welcome;
    for (const QString& line : welcomeLines())
        welcome += cp1252::fromQString(line) + "\r\n";
    m_memo1->SetText(welcome);
}

void TForm1::buildMenu() {
    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));

    // The underlined letters open the menus from the keyboard: Alt+F opens File with Exit
    // chosen, Alt+H runs Help. Alt alone moves into the menu bar.
    About1 = MainMenu1->addMenu(QStringLiteral("&File"));
    About1->setObjectName(QStringLiteral("About1"));
    Exit1 = About1->addAction(QStringLiteral("Exit"));
    Exit1->setObjectName(QStringLiteral("Exit1"));
    Exit1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(Exit1, &QAction::triggered, this, [this] { Exit1Click(); });

    // A top-level item with its own action, no sub-menu.
    Help1 = MainMenu1->addAction(QStringLiteral("&Help"));
    Help1->setObjectName(QStringLiteral("Help1"));
    Help1->setShortcut(QKeySequence(Qt::Key_F1));
    connect(Help1, &QAction::triggered, this, [this] { Help1Click(); });

    // The maker's merge command: in the menu bar but never shown, with no short-cut.
    build1 = MainMenu1->addAction(QStringLiteral("build"));
    build1->setObjectName(QStringLiteral("build1"));
    build1->setVisible(false);
    connect(build1, &QAction::triggered, this, [this] { build1Click(); });

    MenuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    MenuKey->setObjectName(QStringLiteral("MenuKey"));
    connect(MenuKey, &QShortcut::activated, this, [this] {
        MainMenu1->setActiveAction(About1->menuAction());
        About1->setActiveAction(Exit1);
    });
}

QRect TForm1::fittedFrame(const QRect& available) {
    // Each way: no larger than the area, then moved back just far enough to end inside it, but
    // never past its left or top edge (the caption and the menu stay on the screen).
    const int width = std::min(kWidth, available.width());
    const int height = std::min(kHeight, available.height());
    const int left = std::max(available.left(), std::min(kLeft, available.right() + 1 - width));
    const int top = std::max(available.top(), std::min(kTop, available.bottom() + 1 - height));
    return QRect(left, top, width, height);
}

QIcon TForm1::programIcon() {
    static const QIcon icon = [] {
        initIconResources();
        QIcon drawn;
        QSvgRenderer svg(QStringLiteral(":/icons/sovel.svg"));
        if (!svg.isValid())
            return drawn;
        for (int size : {16, 24, 32, 48, 64, 128, 256}) {
            QPixmap pixmap(size, size);
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            svg.render(&painter);
            painter.end();
            drawn.addPixmap(pixmap);
        }
        return drawn;
    }();
    return icon;
}

QStringList TForm1::welcomeLines() {
    return {
        QStringLiteral("Hello and welcome to Sovel, the AI English dictionary."),
        QString(),
        QStringLiteral("Sovel has Artificial Intelligence, you can chat to it like a person and "
                       "it will try to respond as you would expect a person to."),
        QString(),
        QStringLiteral("Type hello and see what happens. "),
        QString(),
        QStringLiteral("To access the dictionary simply type :"),
        QString(),
        QStringLiteral("Define x  "),
        QString(),
        QStringLiteral("press enter to get a defintion of x."),
        QString(),
        QStringLiteral("Thanks"),
        QString(),
        QStringLiteral("Written by the Sovel team"),
        QStringLiteral("https://sovel.example.org"),
        QStringLiteral("hello@sovel.example.org"),
    };
}

TMemo& TForm1::memo1() const {
    return *m_memo1;
}
TMemo& TForm1::memo2() const {
    return *m_memo2;
}

// ---- Event handlers -----------------------------------------------------------------------

void TForm1::FormCreate() {
    // The window is not shown yet, so the box stands on its own.
    errorbox::guard(nullptr, [this] { RunStartupSequence(m_runtime, Memo3, m_log, this); });
}

void TForm1::Memo2KeyPress(char key) {
    errorbox::guard(this, [&] { m_engine->Memo2KeyPress(key); });
}

void TForm1::Timer1Timer() {
    errorbox::guard(this, [this] { m_engine->Timer1Timer(); });
}

void TForm1::Exit1Click() {
    // Ends the process from inside CloseConversationLog; it returns only when the closing write
    // failed, and then the program goes on.
    errorbox::guard(this, [this] { m_log.CloseConversationLog(); });
}

void TForm1::setHelpWindow(HelpWindow* window) {
    m_helpWindow = window;
    // Closing help gives the keyboard back to this window, also without a window manager.
    if (m_helpWindow)
        m_helpWindow->installEventFilter(this);
}

void TForm1::Help1Click() {
    if (!m_helpWindow)
        return;
    m_helpWindow->show();
    m_helpWindow->raise();
    m_helpWindow->activateWindow();
}

void TForm1::build1Click() {
    errorbox::guard(this, [this] {
        MergeTranslations(m_runtime, [this](const std::string& text) { m_memo2->SetText(text); });
    });
}

void TForm1::closeEvent(QCloseEvent* event) {
    event->accept();
    QCoreApplication::quit();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_helpWindow && event->type() == QEvent::Hide && isVisible()) {
        activateWindow();
        raise();
    }
    return QMainWindow::eventFilter(watched, event);
}
