// The main window and the help window driven as a user drives them: typed keys, menu items, the
// idle timer. Each test runs in a fresh working directory with a small phrase file and dictionary,
// a runtime whose pauses return at once, and the error box intercepted.
#include "app/cp1252.h"
#include "app/desktopwait.h"
#include "app/errorbox.h"
#include "app/helpwindow.h"
#include "app/inputline.h"
#include "app/mainwindow.h"
#include "app/qtidletimer.h"
#include "conversation/phrasetable.h"
#include "platform/memo.h"
#include "tests/app/offscreenscreen.h"
#include "tests/support/fakeruntime.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QFrame>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>
#include <qpa/qwindowsysteminterface.h>
#include <unistd.h>

// Qt values in the failure messages as text (found by argument-dependent lookup, in the global
// namespace with the Qt types).
static void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
static void PrintTo(const QRect& r, std::ostream* os) {
    *os << r.width() << 'x' << r.height() << '+' << r.x() << '+' << r.y();
}

namespace {

// Groups 0 to 2 are the opener, closer and remark groups.
const char* const kPhrases = "opener\r\nWell\r\n\r\n"
                             "closer\r\nI see.\r\n\r\n"
                             "remark\r\nNice day.\r\n\r\n"
                             "hello\r\nHello there!\r\n";
const char* const kDictionary = "~~~\r\ncat\r\nA small feline.\r\n~~~\r\n"
                                "dog\r\nA loyal canine.\r\n~~~\r\n";

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The lines of a CR LF text file, as single-byte strings.
std::vector<std::string> crlfLines(const QByteArray& bytes) {
    std::vector<std::string> lines;
    std::string text = bytes.toStdString();
    size_t start = 0;
    for (size_t br = text.find("\r\n"); br != std::string::npos; br = text.find("\r\n", start)) {
        lines.push_back(text.substr(start, br - start));
        start = br + 2;
    }
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

// Types text into a widget: ASCII through the keyboard, other characters as the text of a key
// (as a keyboard layout or an emoji picker delivers them).
void typeInto(QWidget* widget, const QString& text) {
    for (const char32_t c : text.toUcs4()) {
        if (c < 0x80)
            QTest::keyClick(widget, static_cast<char>(c));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString::fromUcs4(&c, 1),
                                Qt::NoModifier);
    }
}

// Types a line into the input line and presses Enter.
void enterLine(MainWindow& form, const QString& line) {
    typeInto(form.inputLine(), line);
    QTest::keyClick(form.inputLine(), Qt::Key_Return);
}

// The test runtime, whose pauses return at once unless a test makes them answer the desktop as the
// program's pauses do; a test can also act at each pause.
class PausingRuntime : public FakeRuntime {
public:
    void Sleep(int milliseconds) override {
        FakeRuntime::Sleep(milliseconds);
        if (onPause)
            onPause();
        if (answerDesktop)
            desktopwait::pause(2);
    }
    std::function<void()> onPause;
    bool answerDesktop = false;
};

class FormTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // A death test's child process works in its parent's folder.
        if (!qEnvironmentVariableIsEmpty(kSharedDirVariable))
            m_dirPath = qEnvironmentVariable(kSharedDirVariable);
        m_oldDir = QDir::currentPath();
        // The program works in the directory it was started in; the test starts it here.
        ASSERT_TRUE(QDir::setCurrent(m_dirPath));
        ResetPhraseTable();
        m_previousBox = errorbox::setPresenter([this](QWidget*, const std::string& text) {
            m_boxes.push_back(text);
            m_boxWhileWindowShown.push_back(anyFormVisible());
        });
        m_runtime.SetLocalTime(2024, 5, 6, 7, 8, 9);
        m_runtime.SetOnProcessMessages([] { QCoreApplication::processEvents(); });
    }

    void TearDown() override {
        m_form.reset();
        errorbox::setPresenter(m_previousBox);
        QDir::setCurrent(m_oldDir);
        ResetPhraseTable();
    }

    static bool anyFormVisible() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<MainWindow*>(w) && w->isVisible())
                return true;
        return false;
    }

    void writeContent() {
        writeFile(path("data.txt"), kPhrases);
        writeFile(path("data2.txt"), kDictionary);
    }

    MainWindow& start() {
        m_form = std::make_unique<MainWindow>(m_runtime, [] { throw std::logic_error("exit"); });
        m_form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_form.get()));
        return *m_form;
    }

    void enter(const QString& line) { enterLine(*m_form, line); }

    QString path(const char* name) const { return m_dirPath + '/' + QLatin1String(name); }
    std::vector<std::string> logLines() const { return crlfLines(readFile(path("log.txt"))); }
    std::string stamp() { return m_runtime.DateTimeText(); }

    static constexpr const char* kSharedDirVariable = "SOVEL_APP_TEST_DIR";

    QTemporaryDir m_dir;
    QString m_dirPath = m_dir.path();
    QString m_oldDir;
    PausingRuntime m_runtime;
    errorbox::Presenter m_previousBox;
    std::vector<std::string> m_boxes;
    std::vector<bool> m_boxWhileWindowShown;
    std::unique_ptr<MainWindow> m_form;
};

// ---- Window as created ----------------------------------------------------------------------

TEST_F(FormTest, StartsWithTheFormSettingsAndTheWelcomeText) {
    writeContent();
    MainWindow& form = start();
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(form.windowTitle(), "Sovel 1.23");
    const Qt::WindowFlags flags = form.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
    EXPECT_EQ(form.inputLine()->height(), 25);
    EXPECT_EQ(form.findChild<QStatusBar*>("statusBar")->height(), 19);
    EXPECT_TRUE(form.outputPane()->isReadOnly());
    EXPECT_EQ(form.outputPane()->font().pixelSize(), 13);
    EXPECT_TRUE(form.outputPane()->font().bold());
    EXPECT_EQ(form.font().pixelSize(), 11);
    // The faces travel inside the program.
    EXPECT_TRUE(QFile::exists(":/fonts/LiberationSans-Regular.ttf"));
    EXPECT_TRUE(QFile::exists(":/fonts/LiberationSans-Bold.ttf"));
    EXPECT_EQ(QFontInfo(form.outputPane()->font()).family(), "Liberation Sans");
    EXPECT_EQ(form.idleTimer()->Interval(), 20000);
    EXPECT_TRUE(form.idleTimer()->Enabled());
    EXPECT_EQ(QApplication::focusWidget(), form.inputLine());

    const std::vector<std::string> welcome =
        crlfLines(QByteArray::fromStdString(form.outputMemo().Text()));
    ASSERT_EQ(welcome.size(), 17u);
    EXPECT_EQ(welcome[0], "Hello and welcome to Sovel, the AI English dictionary.");
    EXPECT_EQ(welcome[4], "Type hello and see what happens. ");
    EXPECT_EQ(welcome[8], "Define x  ");
    EXPECT_EQ(welcome[10], "press enter to get a defintion of x.");
    // The dictionary is loaded from the files of the working directory.
    EXPECT_EQ(form.dictionary().Line(1), "cat");
}

// ---- Input turns ----------------------------------------------------------------------------

TEST_F(FormTest, AChatTurnTypesTheReplyAndLogsBothLines) {
    writeContent();
    MainWindow& form = start();
    enter("hello");
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(form.outputPane()->toPlainText(), "Hello there!");
    EXPECT_EQ(m_runtime.Sleeps().size(), std::string("Hello there!").size());
    // Enter's own line break reaches the input line after the turn cleared it.
    EXPECT_EQ(form.inputMemo().Text(), "\r\n");
    EXPECT_TRUE(form.idleTimer()->Enabled());
    const std::vector<std::string> expected = {"", stamp(), "U: hello", "C: Hello there!hello"};
    EXPECT_EQ(logLines(), expected);
}

TEST_F(FormTest, DefineTurnsShowTheEntryAndLogOnlyADirectHit) {
    writeContent();
    MainWindow& form = start();
    enter("Define Cat");
    EXPECT_EQ(form.outputMemo().Text(), "\r\ncat\r\nA small feline.\r\n\r\n");
    EXPECT_EQ(form.outputPane()->textCursor().blockNumber(),
              0);         // the caret at the top of the block
    enter("define dogs"); // found as "dog" by the suffix rule: no answer line
    EXPECT_EQ(form.outputMemo().Text(), "\r\ndog\r\nA loyal canine.\r\n\r\n");
    enter("define emu");
    EXPECT_EQ(form.outputPane()->toPlainText(), "Sorry I have no data on that word");
    const std::vector<std::string> expected = {"",
                                               stamp(),
                                               "U: Define Cat",
                                               "C: I outputted a defintion.",
                                               "U: define dogs",
                                               "U: define emu",
                                               "C: Sorry I have no data on that word"};
    EXPECT_EQ(logLines(), expected);
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(FormTest, TypedAccentedLettersReachTheLogAsWindows1252) {
    writeContent();
    start();
    enter(QString::fromUtf16(u"caf\u00E9 \u20AC5"));
    const std::vector<std::string> lines = logLines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[2], "U: caf\xE9 \x80"
                        "5");
}

TEST_F(FormTest, AnEnterDuringAnIdleRemarkRunsItsTurnBetweenTwoCharactersAndEndsTheRemark) {
    writeContent();
    MainWindow& form = start();
    typeInto(form.inputLine(), "hello");
    // The Enter waits in the queue until the remark processes messages after its first letter.
    QCoreApplication::postEvent(
        form.inputLine(),
        new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")));
    form.idleTick();
    // The turn cleared the pane, remark letter included; nothing of the remark follows it.
    EXPECT_EQ(form.outputMemo().Text(), "Hello there!");
    QCoreApplication::processEvents();
    EXPECT_EQ(form.outputPane()->toPlainText(), "Hello there!");
    EXPECT_GE(form.idleTimer()->Interval(), 15000);
    EXPECT_LE(form.idleTimer()->Interval(), 59999);
    EXPECT_EQ(logLines().back(), "C: Hello there!hello");
}

TEST_F(FormTest, TheIdleTimerTicksThroughTheMessageLoop) {
    writeContent();
    MainWindow& form = start();
    form.outputMemo().Clear();
    form.idleTimer()->SetInterval(5);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return form.outputMemo().Text().ends_with("Nice day.\r\n"); }, 3000));
    // Every key press in the input line restarts the countdown from the new interval.
    QTest::keyClick(form.inputLine(), 'x');
    EXPECT_TRUE(form.idleTimer()->Enabled());
    EXPECT_GE(form.idleTimer()->Interval(), 15000);
}

// ---- What the input line shows --------------------------------------------------------------

// Columns of the input line's rendered text area that hold ink (a pixel much darker than the
// box's background). A caret alone makes one or two; typed letters make several each.
int inkColumns(InputLine* line) {
    const QImage image = line->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QColor base = line->palette().color(QPalette::Base);
    const int frame = line->frameWidth();
    int columns = 0;
    for (int x = frame; x < image.width() - frame; ++x) {
        for (int y = frame; y < image.height() - frame; ++y) {
            const QColor c = image.pixelColor(x, y);
            if (base.lightness() - c.lightness() > 96) {
                ++columns;
                break;
            }
        }
    }
    return columns;
}

// Rows of a widget's rendered image that hold ink, as inkColumns counts columns.
int inkRows(QWidget* widget) {
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QColor base = widget->palette().color(QPalette::Base);
    int rows = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (base.lightness() - image.pixelColor(x, y).lightness() > 96) {
                ++rows;
                break;
            }
        }
    }
    return rows;
}

// The typed text shows: far more inked columns than a caret, and the caret's line is the one in
// view.
void expectShowsTypedText(InputLine* line, const QString& typed, const char* when) {
    QCoreApplication::processEvents();
    const int letters = QString(typed).remove(' ').size();
    EXPECT_GE(inkColumns(line), 2 * letters) << when << ": '" << typed.toStdString() << "'";
    EXPECT_TRUE(line->viewport()->rect().contains(line->cursorRect())) << when;
}

TEST_F(FormTest, TheInputLineShowsWhatIsTypedAfterEveryTurn) {
    writeContent();
    MainWindow& form = start();
    const QString turns[] = {"hello", "i am fine",  "define cat",     "define emu",
                             "hello", "define dog", "nothing to say", "hello"};
    int n = 0;
    for (const QString& text : turns) {
        typeInto(form.inputLine(), text);
        expectShowsTypedText(form.inputLine(), text, qPrintable(QString("turn %1").arg(++n)));
        QTest::keyClick(form.inputLine(), Qt::Key_Return);
        EXPECT_LE(inkColumns(form.inputLine()), 2)
            << "after turn " << n; // empty box, caret at most
    }
    EXPECT_EQ(logLines().size(), 2u + 2 * std::size(turns)); // every turn answered
}

TEST_F(FormTest, TheInputLineShowsWhatIsTypedAfterInputsThatStayOnTheLine) {
    writeContent();
    MainWindow& form = start();
    enter("hello");
    enter("i am fine");
    // Inputs that end the turn early keep their text and Enter's line break; what is typed next
    // goes on the caret's line, which is the one shown.
    const QString kept[] = {"", "?!,", "  ", "hello"};
    for (const QString& text : kept) {
        enter(text);
        typeInto(form.inputLine(), "abc");
        expectShowsTypedText(form.inputLine(), "abc", qPrintable("after '" + text + "'"));
        QTest::keyClick(form.inputLine(), Qt::Key_Backspace);
        QTest::keyClick(form.inputLine(), Qt::Key_Backspace);
        QTest::keyClick(form.inputLine(), Qt::Key_Backspace);
    }
    // An input long enough to wrap: the end being typed stays in view.
    const QString longLine = QString("the quick brown fox jumps over the lazy dog ").repeated(4);
    typeInto(form.inputLine(), longLine + "tail");
    expectShowsTypedText(form.inputLine(), "tail", "long input");
    QTest::keyClick(form.inputLine(), Qt::Key_Return);
    typeInto(form.inputLine(), "after");
    expectShowsTypedText(form.inputLine(), "after", "after the long input");
}

TEST_F(FormTest, TheInputLineShowsKeysTypedWhileAReplyWasTyped) {
    writeContent();
    MainWindow& form = start();
    for (int turn = 0; turn < 4; ++turn) {
        typeInto(form.inputLine(), "hello");
        // Keys pressed during the reply wait in the queue and reach the line after the turn.
        for (QChar c : QStringLiteral("i am fine"))
            QCoreApplication::postEvent(
                form.inputLine(),
                new QKeyEvent(QEvent::KeyPress,
                              c == ' ' ? Qt::Key_Space : Qt::Key_A + (c.unicode() - 'a'),
                              Qt::NoModifier, QString(c)));
        QTest::keyClick(form.inputLine(), Qt::Key_Return);
        expectShowsTypedText(form.inputLine(), "i am fine",
                             qPrintable(QString("turn %1").arg(turn)));
        QTest::keyClick(form.inputLine(), Qt::Key_Return);
    }
}

TEST_F(FormTest, ALongPastedLineIsOneInputAndTheEndTypedAfterItShows) {
    writeContent();
    MainWindow& form = start();
    QString text;
    while (text.size() < 20000)
        text += QStringLiteral("hello there how are you today ");
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(form.inputLine(), Qt::Key_V, Qt::ControlModifier);
    typeInto(form.inputLine(), "tail");
    expectShowsTypedText(form.inputLine(), "tail", "after a long paste");
    // Held in pieces, so that a key costs the same at any length (see the input benchmark).
    EXPECT_GT(form.inputLine()->document()->blockCount(), 10);
    QTest::keyClick(form.inputLine(), Qt::Key_Return);
    const std::vector<std::string> lines = logLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2], "U: " + (text + "tail").toStdString());
    EXPECT_EQ(lines[3], "C: Hello there!hello");
}

TEST_F(FormTest, CharactersOutsideTheCodePageAreLeftOutOfTheInput) {
    writeContent();
    writeFile(path("data2.txt"),
              QByteArray(kDictionary) + "cafe\r\nA small restaurant.\r\n~~~\r\n");
    MainWindow& form = start();
    struct Case {
        QString typed;
        std::vector<std::string> logged; // the turn's log lines
    };
    const Case cases[] = {
        // Answered as "hello" is, not as "hello ?" (the fallback).
        {QString::fromUtf16(u"hello \U0001F600"), {"U: hello", "C: Hello there!hello"}},
        // Nothing is left: an empty input, and the line shows nothing of it.
        {QString::fromUtf16(u"\u65E5\u672C\u8A9E"), {"U: "}},
        {QString::fromUtf16(u"\U0001F600"), {"U: "}},
        // Characters the code page holds stay.
        {QString::fromUtf16(u"caf\u00E9 \u2615 \u201Cok\u201D"),
         {"U: caf\xE9  \x93ok\x94", "C: Well I see."}},
        // An accented word, with an emoji the code page lacks: the entry of "cafe", found
        // without its accent (no log line, as for a singular).
        {QString::fromUtf16(u"define caf\u00E9\U0001F600"), {"U: define caf\xE9"}},
    };
    std::vector<std::string> expected = {"", stamp()};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        enter(c.typed);
        expected.insert(expected.end(), c.logged.begin(), c.logged.end());
        EXPECT_EQ(logLines(), expected);
        // The line holds only Enter's line break: no "?" and nothing left to join the next input.
        QCoreApplication::processEvents();
        EXPECT_EQ(form.inputLine()->toPlainText(), "\n");
        EXPECT_LE(inkColumns(form.inputLine()), 2);
    }
    EXPECT_EQ(form.outputMemo().Text(), "\r\ncafe\r\nA small restaurant.\r\n\r\n");
    EXPECT_TRUE(m_boxes.empty());
}

// ---- Menu and panes -------------------------------------------------------------------------

TEST_F(FormTest, HelpShowsTheOneHelpWindowAgainWithWhatWasTypedIntoIt) {
    writeContent();
    MainWindow& form = start();
    HelpWindow help;
    form.setHelpWindow(&help);
    EXPECT_FALSE(help.isVisible());
    form.helpAction()->trigger();
    EXPECT_TRUE(help.isVisible());
    EXPECT_EQ(help.windowTitle(), "Sovel Help");
    EXPECT_EQ(help.helpText()->toPlainText().split('\n').value(2),
              "Sovel has Artificial Intelligence, you can chat to it like a person and it will "
              "try to respond as you would expect a ");
    help.helpText()->moveCursor(QTextCursor::Start);
    QTest::keyClicks(help.helpText(), "my note ");
    help.close();
    EXPECT_FALSE(help.isVisible());
    form.helpAction()->trigger();
    EXPECT_TRUE(help.isVisible());
    EXPECT_TRUE(help.helpText()->toPlainText().startsWith("my note Hello and welcome"));
    int helpWindows = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        helpWindows += qobject_cast<HelpWindow*>(w) != nullptr;
    EXPECT_EQ(helpWindows, 1);
    // The main window stays usable while help is open.
    enter("hello");
    EXPECT_EQ(form.outputPane()->toPlainText(), "Hello there!");
}

TEST_F(FormTest, DoubleClickOnTheOutputPaneChangesNothing) {
    writeContent();
    MainWindow& form = start();
    enter("hello");
    const std::string before = form.outputMemo().Text();
    const QByteArray logBefore = readFile(path("log.txt"));
    QTest::mouseDClick(form.outputPane()->viewport(), Qt::LeftButton, {}, QPoint(10, 8));
    EXPECT_EQ(form.outputMemo().Text(), before);
    EXPECT_EQ(readFile(path("log.txt")), logBefore);
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(FormTest, TheHiddenBuildItemIsInNoVisibleMenuAndRunsTheMerge) {
    writeContent();
    MainWindow& form = start();
    QStringList visible;
    for (QAction* top : form.menuBar()->actions()) {
        if (!top->isVisible())
            continue;
        // The captions as shown: "&" only marks the underlined letter.
        const QString caption = QString(top->text()).remove('&');
        visible << caption;
        if (top->menu())
            for (QAction* item : top->menu()->actions())
                if (item->isVisible())
                    visible << caption + ">" + QString(item->text()).remove('&');
    }
    EXPECT_EQ(visible, (QStringList{"File", "File>Exit", "Help"}));
    EXPECT_FALSE(form.mergeAction()->isVisible());
    EXPECT_TRUE(form.mergeAction()->shortcut().isEmpty());

    // Without the word list folder the merge fails before writing anything.
    writeFile(path("data2.txt"), kDictionary);
    form.mergeAction()->trigger();
    EXPECT_EQ(m_boxes, std::vector<std::string>{"Invalid filename."});
    EXPECT_FALSE(QFile::exists(path("data4.txt")));
    EXPECT_NE(form.inputMemo().Text(), "completed");

    ASSERT_TRUE(QDir(m_dirPath).mkdir("soveldata"));
    writeFile(path("soveldata/english-spanish.txt"), "Cat\tgato\r\n");
    form.mergeAction()->trigger();
    EXPECT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(form.inputMemo().Text(), "completed");
    const std::vector<std::string> merged = crlfLines(readFile(path("data4.txt")));
    const std::vector<std::string> expected = {"~~~", "cat", "A small feline.", "", "SPANISH: gato",
                                               "~~~", "dog", "A loyal canine.", "~~~",
                                               // the "headword" read at the end of the file
                                               ""};
    EXPECT_EQ(merged, expected);
}

TEST_F(FormTest, TheMenusOpenFromTheKeyboardAndTheirKeysNeverReachTheInputLine) {
    writeContent();
    MainWindow& form = start();
    HelpWindow help;
    form.setHelpWindow(&help);
    int builds = 0;
    QObject::connect(form.mergeAction(), &QAction::triggered, [&] { ++builds; });
    typeInto(form.inputLine(), "ab");
    const auto openMenu = [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); };

    // F10 opens File with Exit chosen; moving along the menu bar never reaches the hidden item.
    QTest::keyClick(form.inputLine(), Qt::Key_F10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return openMenu() == form.fileMenu(); }, 2000));
    EXPECT_EQ(form.fileMenu()->activeAction(), form.exitAction());
    for (int step = 0; step < 4; ++step) {
        QWidget* target = openMenu() ? static_cast<QWidget*>(openMenu()) : form.menuBar();
        QTest::keyClick(target, Qt::Key_Right);
        EXPECT_NE(form.menuBar()->activeAction(), form.mergeAction());
    }
    QTest::keyClick(openMenu() ? static_cast<QWidget*>(openMenu()) : form.menuBar(),
                    Qt::Key_Escape);
    QTest::keyClick(form.menuBar(), Qt::Key_Escape);
    QTRY_VERIFY(openMenu() == nullptr);

    // Alt+H runs Help.
    form.inputLine()->setFocus();
    QTest::keyClick(form.inputLine(), Qt::Key_H, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return help.isVisible(); }, 2000));
    help.hide();
    form.activateWindow();
    form.inputLine()->setFocus();

    // Alt+F then Enter: File > Exit, which writes the closing stamp (here the test's process end
    // reports itself in the box instead of ending the process).
    QTest::keyClick(form.inputLine(), Qt::Key_F, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return openMenu() == form.fileMenu(); }, 2000));
    EXPECT_EQ(form.fileMenu()->activeAction(), form.exitAction());
    QTest::keyClick(form.fileMenu(), Qt::Key_Return);
    EXPECT_EQ(m_boxes, std::vector<std::string>{"exit."});
    EXPECT_EQ(logLines().back(), stamp());

    // None of the menu keys reached the input line, and the hidden item never ran.
    EXPECT_EQ(form.inputMemo().Text(), "ab");
    EXPECT_EQ(builds, 0);
}

TEST_F(FormTest, TheWindowIconIsDrawnFromTheBundledSvg) {
    writeContent();
    MainWindow& form = start();
    const QIcon icon = form.windowIcon();
    ASSERT_FALSE(icon.isNull());
    for (int size : {16, 32, 48, 128}) {
        const QImage image = icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(image.size(), QSize(size, size));
        int opaque = 0, bubbleBlue = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const QColor c = image.pixelColor(x, y);
                opaque += c.alpha() > 200;
                // The speech bubble's fill, #2f6db5.
                bubbleBlue += c.alpha() > 200 && std::abs(c.red() - 0x2f) < 24 &&
                              std::abs(c.green() - 0x6d) < 24 && std::abs(c.blue() - 0xb5) < 24;
            }
        }
        EXPECT_GT(opaque, size * size / 2) << size;
        EXPECT_GT(bubbleBlue, size * size / 8) << size;
    }
}

TEST_F(FormTest, DuringATurnTheWindowAnswersTheDesktopAndRunsNothingElse) {
    writeContent();
    MainWindow& form = start();
    QWindow* window = form.windowHandle();
    ASSERT_NE(window, nullptr);
    // Exposes reach the window (which then puts its drawn image back on the screen).
    int exposes = 0;
    struct ExposeCounter : QObject {
        int* count = nullptr;
        bool eventFilter(QObject*, QEvent* event) override {
            *count += event->type() == QEvent::Expose;
            return false;
        }
    } counter;
    counter.count = &exposes;
    window->installEventFilter(&counter);
    QTimer dueAtOnce; // a timer that would fire at the next chance
    dueAtOnce.setSingleShot(true);
    dueAtOnce.setInterval(0);

    // At the first pause of the reply the desktop and the user act: keys typed (an Enter among
    // them), a close request, an uncovered window, a timer due at once.
    bool queued = false, timerRan = false, closedDuringTurn = false, deletedDuringTurn = false;
    QPointer<QObject> doomed;
    std::vector<std::string> inputDuringTurn;
    m_runtime.answerDesktop = true;
    m_runtime.onPause = [&] {
        if (!queued) {
            queued = true;
            using Wsi = QWindowSystemInterface;
            for (QChar c : QStringLiteral("ok")) {
                const int key = Qt::Key_A + (c.unicode() - 'a');
                Wsi::handleKeyEvent<Wsi::AsynchronousDelivery>(window, QEvent::KeyPress, key,
                                                               Qt::NoModifier, QString(c));
                Wsi::handleKeyEvent<Wsi::AsynchronousDelivery>(window, QEvent::KeyRelease, key,
                                                               Qt::NoModifier, QString(c));
            }
            Wsi::handleKeyEvent<Wsi::AsynchronousDelivery>(window, QEvent::KeyPress, Qt::Key_Return,
                                                           Qt::NoModifier, QStringLiteral("\r"));
            Wsi::handleCloseEvent<Wsi::AsynchronousDelivery>(window);
            Wsi::handleExposeEvent<Wsi::AsynchronousDelivery>(window,
                                                              QRect(QPoint(), window->size()));
            QObject::connect(&dueAtOnce, &QTimer::timeout, [&] { timerRan = true; });
            dueAtOnce.start();
            // An object let go inside the turn is deleted once the turn has returned.
            doomed = new QObject;
            doomed->deleteLater();
            exposes = 0;
            return;
        }
        if (m_runtime.Sleeps().size() <= std::string("Hello there!").size()) {
            inputDuringTurn.push_back(form.inputMemo().Text());
            closedDuringTurn |= !form.isVisible();
            deletedDuringTurn |= doomed.isNull();
        }
    };
    typeInto(form.inputLine(), "hello");
    QTest::keyClick(form.inputLine(), Qt::Key_Return);

    // The turn ran to its end with nothing but the repaint in between.
    EXPECT_GT(exposes, 0) << "the uncovered window was not repainted during the turn";
    EXPECT_FALSE(timerRan);
    EXPECT_FALSE(closedDuringTurn);
    EXPECT_FALSE(deletedDuringTurn);
    ASSERT_EQ(inputDuringTurn.size(), std::string("Hello there!").size() - 1);
    for (const std::string& text : inputDuringTurn)
        EXPECT_EQ(text, "hello");
    const std::vector<std::string> afterFirst = {"", stamp(), "U: hello", "C: Hello there!hello"};
    EXPECT_EQ(logLines(), afterFirst);

    // Then what waited runs in its order: the keys, the Enter's turn, the timer, the close.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }, 3000));
    EXPECT_TRUE(timerRan);
    EXPECT_TRUE(doomed.isNull());
    const std::vector<std::string> lines = logLines();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[4], "U: ok");
    EXPECT_EQ(lines[5], "C: Well I see.");
}

// ---- Screen reader and keyboard -------------------------------------------------------------

// The notifications in the window's accessible tree, oldest first: a screen reader speaks one
// when it becomes showing.
struct Notification {
    QString name;
    bool showing;
    QWidget* widget;
};

void collectNotifications(QAccessibleInterface* node, std::vector<Notification>& found) {
    if (!node)
        return;
    if (node->role() == QAccessible::Notification)
        found.push_back({node->text(QAccessible::Name), !node->state().invisible,
                         qobject_cast<QWidget*>(node->object())});
    for (int i = 0; i < node->childCount(); ++i)
        collectNotifications(node->child(i), found);
}

std::vector<Notification> notifications(MainWindow& form) {
    std::vector<Notification> found;
    collectNotifications(QAccessible::queryAccessibleInterface(&form), found);
    return found;
}

QStringList showingNotifications(MainWindow& form) {
    QStringList names;
    for (const Notification& n : notifications(form))
        if (n.showing)
            names << n.name;
    return names;
}

TEST_F(FormTest, AnswersAndRemarksReachAScreenReaderOnceAsAWholeAndDrawNothing) {
    writeContent();
    MainWindow& form = start();
    // Each finished answer, and then each remark, is shown as a notification of its own, named
    // with the whole text; the earlier ones are no longer showing.
    struct Step {
        std::function<void()> act;
        QString said; // empty: nothing new said
    };
    const std::vector<Step> steps = {
        {[&] { enter("hello"); }, "Hello there!"},
        {[&] { enter("Define Cat"); }, "cat A small feline."},
        {[&] { enter("define emu"); }, "Sorry I have no data on that word"},
        {[&] {
             m_runtime.QueueDraws({0});
             form.idleTick();
         },
         "Nice day."},
        {[&] { enter("?!"); }, ""}, // no answer, nothing said
    };
    QStringList said;
    for (const Step& step : steps) {
        step.act();
        if (!step.said.isEmpty())
            said << step.said;
        EXPECT_EQ(showingNotifications(form), QStringList(said.last()))
            << said.last().toStdString();
    }
    // Never said twice: the notifications still held are the last ones said, once each.
    QStringList held;
    for (const Notification& n : notifications(form))
        held << n.name;
    ASSERT_FALSE(held.isEmpty());
    EXPECT_EQ(held, said.mid(said.size() - held.size()));

    // Sighted users see no change: the window draws the same without them.
    enter("hello");
    QWidget* client = form.centralWidget();
    const QRect pane = form.findChild<QFrame*>("outputPanel")->geometry();
    const QImage with = client->grab(pane).toImage();
    for (const Notification& n : notifications(form)) {
        ASSERT_NE(n.widget, nullptr);
        n.widget->hide();
    }
    EXPECT_EQ(client->grab(pane).toImage(), with);
}

TEST_F(FormTest, F1OpensHelpEscapeClosesItAndCtrlQExitsWithTheClosingStamp) {
    writeContent();
    MainWindow& form = start();
    HelpWindow help;
    form.setHelpWindow(&help);
    typeInto(form.inputLine(), "ab");

    QTest::keyClick(form.inputLine(), Qt::Key_F1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return help.isVisible(); }, 2000));
    EXPECT_GT(inkRows(help.helpText()->viewport()), 10); // the help text is drawn
    // Help is a window of its own for a screen reader, not a filler inside the application.
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&help);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name), "Sovel Help");

    const QString text = help.helpText()->toPlainText();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&help));
    EXPECT_EQ(QApplication::focusWidget(), help.helpText());
    QTest::keyClick(help.helpText(), Qt::Key_Escape);
    EXPECT_FALSE(help.isVisible());
    EXPECT_EQ(help.helpText()->toPlainText(), text);
    // The keyboard is back in the main window.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &form; }, 2000));

    // Ctrl+Q is File > Exit: the closing stamp (the test's process end reports itself in the box).
    form.inputLine()->setFocus();
    QTest::keyClick(form.inputLine(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(m_boxes, std::vector<std::string>{"exit."});
    EXPECT_EQ(logLines().back(), stamp());
    // None of these keys reached the input line.
    EXPECT_EQ(form.inputMemo().Text(), "ab");
}

TEST_F(FormTest, TheOutputPaneKeepsAKeyboardCaretAndTypedOutputStillLandsAtTheEnd) {
    writeContent();
    MainWindow& form = start();
    std::string entry;
    for (int i = 0; i < 60; ++i)
        entry += "line " + std::to_string(i) + "\r\n";
    form.outputMemo().SetText(entry);
    QTest::keyClick(form.inputLine(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form.outputPane());
    QPlainTextEdit* pane = form.outputPane();
    const auto caretLine = [&] { return pane->textCursor().blockNumber(); };
    const auto caretInView = [&] { return pane->viewport()->rect().contains(pane->cursorRect()); };

    QTest::keyClick(pane, Qt::Key_Down);
    QTest::keyClick(pane, Qt::Key_Down);
    EXPECT_EQ(caretLine(), 2);
    QTest::keyClick(pane, Qt::Key_End);
    EXPECT_EQ(pane->textCursor().positionInBlock(), 6); // after "line 2"
    QTest::keyClick(pane, Qt::Key_Home);
    EXPECT_EQ(pane->textCursor().positionInBlock(), 0);
    QTest::keyClick(pane, Qt::Key_PageDown);
    EXPECT_GT(caretLine(), 10);
    EXPECT_GT(pane->verticalScrollBar()->value(), 0); // the view follows the caret
    EXPECT_TRUE(caretInView());
    QTest::keyClick(pane, Qt::Key_PageUp);
    EXPECT_EQ(caretLine(), 2);
    QTest::keyClick(pane, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(caretLine(), 60);
    EXPECT_TRUE(caretInView());
    QTest::keyClick(pane, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(pane->textCursor().position(), 0);
    EXPECT_EQ(pane->verticalScrollBar()->value(), 0);
    // It stays read-only.
    QTest::keyClicks(pane, "x y");
    QTest::keyClick(pane, Qt::Key_Backspace);
    QTest::keyClick(pane, Qt::Key_Return);
    EXPECT_EQ(form.outputMemo().Text(), entry);

    // A remark typed meanwhile lands at the end and leaves the caret and the view where they were.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(pane, Qt::Key_Down);
    const int scrolled = pane->verticalScrollBar()->value();
    m_runtime.QueueDraws({0});
    form.idleTick();
    EXPECT_EQ(form.outputMemo().Text(), entry + "Nice day.\r\n");
    EXPECT_EQ(caretLine(), 5);
    EXPECT_EQ(pane->verticalScrollBar()->value(), scrolled);
    // A caret at the end moves on with the text.
    QTest::keyClick(pane, Qt::Key_End, Qt::ControlModifier);
    m_runtime.QueueDraws({0});
    form.idleTick();
    EXPECT_EQ(pane->textCursor().position(), pane->document()->characterCount() - 1);
}

TEST_F(FormTest, OnASmallScreenTheWindowIsMovedAndIfNeedBeShrunkIntoIt) {
    writeContent();
    if (!offscreenscreen::resize(QRect(0, 0, 1280, 1024)))
        GTEST_SKIP() << "the screen can be resized on the offscreen platform only";
    struct Case {
        QRect screen;
        QRect client; // the window's client area (its frame is 8 wider and 31 higher)
    };
    const std::vector<Case> cases = {
        {{0, 0, 1280, 1024}, {252, 88, 851, 597}}, // room enough: the window's usual place
        {{0, 0, 1024, 768}, {165, 88, 851, 597}},  // moved left only
        {{100, 50, 900, 700}, {141, 88, 851, 597}},
        {{0, 0, 800, 600}, {0, 0, 792, 569}}, // moved and shrunk
        {{0, 0, 640, 480}, {0, 0, 632, 449}},
    };
    for (const Case& c : cases) {
        const std::string name = QString("%1x%2+%3+%4")
                                     .arg(c.screen.width())
                                     .arg(c.screen.height())
                                     .arg(c.screen.x())
                                     .arg(c.screen.y())
                                     .toStdString();
        ASSERT_TRUE(offscreenscreen::resize(c.screen)) << name;
        m_form.reset();
        MainWindow& form = start();
        EXPECT_EQ(QRect(form.pos(), form.size()), c.client) << name;
        EXPECT_TRUE(c.screen.contains(QRect(form.pos(), form.size() + QSize(8, 31)))) << name;
        // What matters is drawn inside the window: the input line at its bottom showing what is
        // typed, the output pane with its scroll bar up to its right edge.
        typeInto(form.inputLine(), "hello");
        const QRect input(form.inputLine()->mapTo(&form, QPoint()), form.inputLine()->size());
        EXPECT_EQ(input.bottom(), form.rect().bottom()) << name;
        EXPECT_EQ(input.height(), 25) << name;
        EXPECT_GE(inkColumns(form.inputLine()), 10) << name;
        QScrollBar* bar = form.outputPane()->verticalScrollBar();
        EXPECT_TRUE(form.rect().contains(QRect(bar->mapTo(&form, QPoint()), bar->size()))) << name;
        EXPECT_GE(bar->mapTo(&form, QPoint(bar->width(), 0)).x(), form.width() - 4) << name;
    }
    offscreenscreen::resize(QRect(0, 0, 1280, 1024));
}

// ---- Failures -------------------------------------------------------------------------------

TEST_F(FormTest, AStartUpFailureShowsTheBoxBeforeTheWindowAndTheProgramGoesOn) {
    // No data files at all: the phrase load fails.
    MainWindow& form = start();
    EXPECT_EQ(m_boxes, std::vector<std::string>{"File not found."});
    EXPECT_EQ(m_boxWhileWindowShown, std::vector<bool>{false});
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.dictionary().Line(0), "Memo3"); // no load replaced the initial line
    EXPECT_FALSE(QFile::exists(path("log.txt")));

    // Without a log every Enter stops at its first log write; the trimmed input stays, with
    // Enter's line break at the caret, which writing the text put at the start.
    enter("  hello");
    EXPECT_EQ(m_boxes.back(), "I/O error 103.");
    EXPECT_EQ(form.inputMemo().Text(), "\r\nhello");
    // File > Exit fails the same way and the program keeps running.
    form.exitAction()->trigger();
    EXPECT_EQ(m_boxes.size(), 3u);
    EXPECT_EQ(m_boxes.back(), "I/O error 103.");
}

TEST_F(FormTest, ClosingTheWindowAnyOtherWayEndsTheLoopWithoutTheClosingStamp) {
    writeContent();
    MainWindow& form = start();
    enter("hello");
    QTimer::singleShot(0, &form, [&] { form.close(); });
    QTimer watchdog; // ends a loop that the close did not end
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(9); });
    watchdog.start(5000);
    EXPECT_EQ(QApplication::exec(), 0);
    const std::vector<std::string> expected = {"", stamp(), "U: hello", "C: Hello there!hello"};
    EXPECT_EQ(logLines(), expected);
}

TEST_F(FormTest, FileExitWritesTheClosingStampAndEndsTheProcessEvenInsideARemark) {
    writeContent();
    // The child runs this test again from its start, in a fresh process, in this folder.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    qputenv(kSharedDirVariable, m_dirPath.toLocal8Bit());
    const auto runAndExit = [this] {
        // Exit by the real process end, as in the program.
        MainWindow form(m_runtime);
        form.show();
        enterLine(form, "hello");
        // File > Exit chosen while an idle remark is being typed.
        QMetaObject::invokeMethod(form.exitAction(), &QAction::trigger, Qt::QueuedConnection);
        form.idleTick();
        std::_Exit(3); // not reached when Exit ended the process
    };
    EXPECT_EXIT(runAndExit(), ::testing::ExitedWithCode(0), "");
    qunsetenv(kSharedDirVariable);
    const std::vector<std::string> expected = {"", stamp(), "U: hello", "C: Hello there!hello",
                                               stamp()};
    EXPECT_EQ(logLines(), expected);
}

} // namespace
