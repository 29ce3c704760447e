// The main window: its controls and settings, the welcome text, and the binding of its events to
// the conversation engine, the log, the dictionary and the help window.
#include "app/sovel1.h"

#include "app/cp1252.h"
#include "app/errorbox.h"
#include "app/fonts.h"
#include "app/linepieces.h"
#include "app/qtidletimer.h"
#include "app/qtmemo.h"
#include "app/screenreader.h"
#include "app/sovelUnit2.h"
#include "app/version.h"
#include "crypto/blowfish.h"
#include "crypto/sha1.h"
#include "datafiles/startup.h"
#include "dictionary/lookup.h"
#include "dictionary/translationmerge.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QStatusBar>
#include <QSvgRenderer>
#include <QTextBlock>
#include <QTextLayout>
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

// ---- Input line ---------------------------------------------------------------------------

TInputMemo::TInputMemo(QWidget* parent) : QPlainTextEdit(parent) {
    // Text written by the program (the turn's trim, clear and the merge's "completed") moves the
    // caret as well; typing goes through keyPressEvent, which also ends here.
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &TInputMemo::showCaretLine);
    connect(this, &QPlainTextEdit::textChanged, this, &TInputMemo::showCaretLine);
    connect(document(), &QTextDocument::contentsChange, this, [this](int at, int, int added) {
        if (!m_editing)
            return;
        m_changedFrom = std::min(m_changedFrom, at);
        m_changedTo = std::max(m_changedTo, at + added);
    });
}

void TInputMemo::showCaretLine() {
    // QPlainTextEdit scrolls by layout lines: the scroll value is the number of the top line,
    // counting every wrapped line of every block before it.
    const QTextCursor cursor = textCursor();
    const QTextBlock block = cursor.block();
    int caretLine = block.firstLineNumber();
    if (const QTextLayout* layout = block.layout(); layout && layout->lineCount() > 0) {
        const QTextLine line = layout->lineForTextPosition(cursor.positionInBlock());
        if (line.isValid())
            caretLine += line.lineNumber();
    }
    const int lineHeight = std::max(1, fontMetrics().lineSpacing());
    const int linesInView = std::max(1, viewport()->height() / lineHeight);
    QScrollBar* bar = verticalScrollBar();
    if (bar->value() > caretLine)
        bar->setValue(caretLine);
    else if (bar->value() + linesInView <= caretLine)
        bar->setValue(caretLine - linesInView + 1);
}

void TInputMemo::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    showCaretLine();
}

void TInputMemo::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    if (m_onKeyPress && !text.isEmpty()) {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (enter) {
            m_onKeyPress(13);
        } else {
            handCharactersOver(text);
        }
    }
    if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) {
        // Undo and redo bring back states the line had, in pieces as they were then.
        QPlainTextEdit::keyPressEvent(event);
    } else {
        stepOverPieceBreak(event);
        const bool typed = !text.isEmpty() && text.at(0) >= QLatin1Char(' ') &&
                           text.at(0) != QChar(127) && !textCursor().hasSelection();
        const bool lineBreak = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        editInPieces([&] { QPlainTextEdit::keyPressEvent(event); }, text,
                     typed       ? EditKind::Typing
                     : lineBreak ? EditKind::LineBreak
                                 : EditKind::Other);
    }
    showCaretLine();
}

void TInputMemo::stepOverPieceBreak(const QKeyEvent* event) {
    QTextCursor caret = textCursor();
    if (caret.hasSelection())
        return;
    if (event->key() == Qt::Key_Backspace && caret.atBlockStart() &&
        linepieces::continuesLine(caret.block())) {
        caret.movePosition(QTextCursor::PreviousCharacter);
        setTextCursor(caret);
    } else if (event->key() == Qt::Key_Delete && caret.atBlockEnd() &&
               linepieces::continuesLine(caret.block().next())) {
        caret.movePosition(QTextCursor::NextCharacter);
        setTextCursor(caret);
    }
}

void TInputMemo::editInPieces(const std::function<void()>& edit, const QString& incoming,
                              EditKind kind) {
    if (m_editing) { // a paste inside a key press: the key's edit puts the line in pieces
        edit();
        return;
    }
    const QTextCursor caret = textCursor();
    const QTextBlock first = document()->findBlock(caret.selectionStart());
    const QTextBlock last = document()->findBlock(caret.selectionEnd());
    int length = first.length() + (last == first ? 0 : last.length());
    // A deletion at either end of a block can join it to its neighbour.
    if (kind != EditKind::Typing && caret.selectionStart() == first.position())
        length += first.previous().length();
    if (kind != EditKind::Typing && caret.selectionEnd() == last.position() + last.length() - 1)
        length += last.next().length();
    const bool cut = length + incoming.size() > linepieces::kLongestPiece;
    const bool pieces = linepieces::continuesLine(first) || linepieces::continuesLine(last) ||
                        linepieces::continuesLine(last.next());
    if (!cut && (kind == EditKind::Typing || !pieces)) {
        // The usual case, a line of ordinary length: the edit as the widget makes it.
        edit();
        return;
    }
    // Qt gives the block that is left when a selection from the start of a block is taken out
    // the format of the block where the selection ended; the block must keep the mark of the
    // one where it started. The cursor follows the selection's start through the edit.
    QTextCursor selectionStart(document());
    selectionStart.setPosition(caret.selectionStart());
    selectionStart.setKeepPositionOnInsert(true);
    const bool fromBlockStart = caret.hasSelection() && selectionStart.atBlockStart();
    const bool startContinued = linepieces::continuesLine(first);

    m_editing = true;
    m_changedFrom = document()->characterCount();
    m_changedTo = -1;
    edit();
    m_editing = false;
    if (m_changedTo < 0)
        return;
    // The tidying joins the edit's undo step when the widget made the edit one (a line break, a
    // selection replaced, a paste, a composed text): undo never brings back a block with the
    // wrong mark. After a typed or deleted character it is a step of its own, whose undo alone
    // cuts or joins pieces and so changes no character of the text.
    QTextCursor step(document());
    step.joinPreviousEditBlock();
    if (fromBlockStart && selectionStart.atBlockStart())
        linepieces::setContinuesLine(selectionStart.block(), startContinued);
    linepieces::tidy(*document(), m_changedFrom, m_changedTo, kind == EditKind::LineBreak);
    step.endEditBlock();
}

void TInputMemo::insertFromMimeData(const QMimeData* source) {
    const QString text = source && source->hasText() ? source->text() : QString();
    editInPieces([&] { QPlainTextEdit::insertFromMimeData(source); }, text, EditKind::Other);
}

QMimeData* TInputMemo::createMimeDataFromSelection() const {
    const QTextCursor caret = textCursor();
    if (!linepieces::crossesPieces(*document(), caret.selectionStart(), caret.selectionEnd()))
        return QPlainTextEdit::createMimeDataFromSelection();
    // The breaks between pieces are not part of the text.
    auto* data = new QMimeData;
    data->setText(linepieces::text(*document(), caret.selectionStart(), caret.selectionEnd()));
    return data;
}

void TInputMemo::contextMenuEvent(QContextMenuEvent* event) {
    const std::unique_ptr<QMenu> menu(createStandardContextMenu(event->pos()));
    // The menu's Cut and Delete take the selection out as the keys do, keeping the pieces of a
    // long line right (its Paste comes through insertFromMimeData).
    for (QAction* action : menu->actions()) {
        const bool cutting = action->objectName() == QLatin1String("edit-cut");
        if (!cutting && action->objectName() != QLatin1String("edit-delete"))
            continue;
        disconnect(action, &QAction::triggered, nullptr, nullptr);
        connect(action, &QAction::triggered, this, [this, cutting] {
            editInPieces(
                [&] {
                    if (cutting)
                        cut();
                    else
                        textCursor().removeSelectedText();
                },
                QString(), EditKind::Other);
        });
    }
    menu->exec(event->globalPos());
}

void TInputMemo::handCharactersOver(const QString& text) {
    // One handler call per character, in the code page's bytes. A character the code page lacks
    // is no part of the text the engine reads, but its key was pressed all the same: it reaches
    // the handler as 0, which is no Enter.
    for (const char32_t c : text.toUcs4())
        m_onKeyPress(cp1252::toByte(c).value_or('\0'));
}

void TInputMemo::inputMethodEvent(QInputMethodEvent* event) {
    if (m_onKeyPress)
        handCharactersOver(event->commitString());
    const QString commit = event->commitString();
    EditKind kind = EditKind::Other;
    if (commit.contains(QLatin1Char('\n')) || commit.contains(QChar::ParagraphSeparator))
        kind = EditKind::LineBreak;
    else if (!textCursor().hasSelection() && event->replacementLength() == 0)
        kind = EditKind::Typing;
    editInPieces([&] { QPlainTextEdit::inputMethodEvent(event); }, commit, kind);
    showCaretLine();
}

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

    CL_blowfish1 = new TCL_blowfish(this);
    CL_sha11 = new TCL_sha1(this);

    m_engine = std::make_unique<ConversationEngine>(
        m_phrases, *m_memo1, *m_memo2, *Timer1, m_runtime, m_log,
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
    Memo1->viewport()->installEventFilter(this);
    panel->addWidget(Memo1, 1);

    StatusBar1 = new QStatusBar(Panel1);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setFixedHeight(19);
    StatusBar1->setSizeGripEnabled(false);
    panel->addWidget(StatusBar1);

    Memo2 = new TInputMemo(client);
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
    errorbox::guard(nullptr,
                    [this] { RunStartupSequence(m_runtime, m_phrases, Memo3, m_log, this); });
}

void TForm1::Memo2KeyPress(char key) {
    errorbox::guard(this, [&] { m_engine->inputTurn(key); });
}

void TForm1::Timer1Timer() {
    errorbox::guard(this, [this] { m_engine->idleTick(); });
}

void TForm1::Exit1Click() {
    // Ends the process from inside CloseConversationLog; it returns only when the closing write
    // failed, and then the program goes on.
    errorbox::guard(this, [this] { m_log.CloseConversationLog(); });
}

void TForm1::setHelpWindow(TForm2* form) {
    m_form2 = form;
    // Closing help gives the keyboard back to this window, also without a window manager.
    if (m_form2)
        m_form2->installEventFilter(this);
}

void TForm1::Help1Click() {
    if (!m_form2)
        return;
    m_form2->show();
    m_form2->raise();
    m_form2->activateWindow();
}

void TForm1::build1Click() {
    errorbox::guard(this, [this] {
        MergeTranslations(m_runtime, [this](const std::string& text) { m_memo2->SetText(text); });
    });
}

void TForm1::Memo1DblClick() {}

void TForm1::closeEvent(QCloseEvent* event) {
    event->accept();
    QCoreApplication::quit();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_form2 && event->type() == QEvent::Hide && isVisible()) {
        activateWindow();
        raise();
    }
    if (watched == Memo1->viewport() && event->type() == QEvent::MouseButtonDblClick)
        Memo1DblClick();
    return QMainWindow::eventFilter(watched, event);
}
