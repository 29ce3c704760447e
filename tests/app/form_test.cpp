// The main window and the help window driven as a user drives them: typed keys, menu items, the
// idle timer. Each test runs in a fresh working directory with a small phrase file and dictionary,
// a runtime whose pauses return at once, and the error box intercepted.
#include "app/cp1252.h"
#include "app/desktopwait.h"
#include "app/errorbox.h"
#include "app/qtidletimer.h"
#include "app/sovel1.h"
#include "app/sovelUnit2.h"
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
#include <filesystem>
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
void enterLine(TForm1& form, const QString& line) {
    typeInto(form.Memo2, line);
    QTest::keyClick(form.Memo2, Qt::Key_Return);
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
    }

    static bool anyFormVisible() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TForm1*>(w) && w->isVisible())
                return true;
        return false;
    }

    void writeContent() {
        writeFile(path("data.txt"), kPhrases);
        writeFile(path("data2.txt"), kDictionary);
    }

    TForm1& start() {
        m_form = std::make_unique<TForm1>(m_runtime, [] { throw std::logic_error("exit"); });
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
    std::unique_ptr<TForm1> m_form;
};

// ---- Window as created ----------------------------------------------------------------------

TEST_F(FormTest, StartsWithTheFormSettingsAndTheWelcomeText) {
    writeContent();
    TForm1& form = start();
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(form.windowTitle(), "Sovel 1.23");
    const Qt::WindowFlags flags = form.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
    EXPECT_EQ(form.Memo2->height(), 25);
    EXPECT_EQ(form.StatusBar1->height(), 19);
    EXPECT_TRUE(form.Memo1->isReadOnly());
    EXPECT_EQ(form.Memo1->font().pixelSize(), 13);
    EXPECT_TRUE(form.Memo1->font().bold());
    EXPECT_EQ(form.font().pixelSize(), 11);
    // The faces travel inside the program.
    EXPECT_TRUE(QFile::exists(":/fonts/LiberationSans-Regular.ttf"));
    EXPECT_TRUE(QFile::exists(":/fonts/LiberationSans-Bold.ttf"));
    EXPECT_EQ(QFontInfo(form.Memo1->font()).family(), "Liberation Sans");
    EXPECT_EQ(form.Timer1->Interval(), 20000);
    EXPECT_TRUE(form.Timer1->Enabled());
    EXPECT_EQ(QApplication::focusWidget(), form.Memo2);

    const std::vector<std::string> welcome =
        crlfLines(QByteArray::fromStdString(form.memo1().Text()));
    ASSERT_EQ(welcome.size(), 17u);
    EXPECT_EQ(welcome[0], "Hello and welcome to Sovel, the AI English dictionary.");
    EXPECT_EQ(welcome[4], "Type hello and see what happens. ");
    EXPECT_EQ(welcome[8], "Define x  ");
    EXPECT_EQ(welcome[10], "press enter to get a defintion of x.");
    // The dictionary is loaded from the files of the working directory.
    EXPECT_EQ(form.Memo3.Line(1), "cat");
}

// ---- Input turns ----------------------------------------------------------------------------

TEST_F(FormTest, AChatTurnTypesTheReplyAndLogsBothLines) {
    writeContent();
    TForm1& form = start();
    enter("hello");
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(form.Memo1->toPlainText(), "Hello there!");
    EXPECT_EQ(m_runtime.Sleeps().size(), std::string("Hello there!").size());
    // Enter's own line break reaches the input line after the turn cleared it.
    EXPECT_EQ(form.memo2().Text(), "\r\n");
    EXPECT_TRUE(form.Timer1->Enabled());
    const std::vector<std::string> expected = {"", stamp(), "U: hello", "C: Hello there!hello"};
    EXPECT_EQ(logLines(), expected);
}

TEST_F(FormTest, DefineTurnsShowTheEntryAndLogOnlyADirectHit) {
    writeContent();
    TForm1& form = start();
    enter("Define Cat");
    EXPECT_EQ(form.memo1().Text(), "\r\ncat\r\nA small feline.\r\n\r\n");
    EXPECT_EQ(form.Memo1->textCursor().blockNumber(), 0); // the caret at the top of the block
    enter("define dogs"); // found as "dog" by the suffix rule: no answer line
    EXPECT_EQ(form.memo1().Text(), "\r\ndog\r\nA loyal canine.\r\n\r\n");
    enter("define emu");
    EXPECT_EQ(form.Memo1->toPlainText(), "Sorry I have no data on that word");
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
    TForm1& form = start();
    typeInto(form.Memo2, "hello");
    // The Enter waits in the queue until the remark processes messages after its first letter.
    QCoreApplication::postEvent(form.Memo2, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return,
                                                          Qt::NoModifier, QStringLiteral("\r")));
    form.Timer1Timer();
    // The turn cleared the pane, remark letter included; nothing of the remark follows it.
    EXPECT_EQ(form.memo1().Text(), "Hello there!");
    QCoreApplication::processEvents();
    EXPECT_EQ(form.Memo1->toPlainText(), "Hello there!");
    EXPECT_GE(form.Timer1->Interval(), 15000);
    EXPECT_LE(form.Timer1->Interval(), 59999);
    EXPECT_EQ(logLines().back(), "C: Hello there!hello");
}

TEST_F(FormTest, TheIdleTimerTicksThroughTheMessageLoop) {
    writeContent();
    TForm1& form = start();
    form.memo1().Clear();
    form.Timer1->SetInterval(5);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return form.memo1().Text().ends_with("Nice day.\r\n"); }, 3000));
    // Every key press in the input line restarts the countdown from the new interval.
    QTest::keyClick(form.Memo2, 'x');
    EXPECT_TRUE(form.Timer1->Enabled());
    EXPECT_GE(form.Timer1->Interval(), 15000);
}

// ---- What the input line shows --------------------------------------------------------------

// Columns of the input line's rendered text area that hold ink (a pixel much darker than the
// box's background). A caret alone makes one or two; typed letters make several each.
int inkColumns(TInputMemo* line) {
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
void expectShowsTypedText(TInputMemo* line, const QString& typed, const char* when) {
    QCoreApplication::processEvents();
    const int letters = QString(typed).remove(' ').size();
    EXPECT_GE(inkColumns(line), 2 * letters) << when << ": '" << typed.toStdString() << "'";
    EXPECT_TRUE(line->viewport()->rect().contains(line->cursorRect())) << when;
}

TEST_F(FormTest, TheInputLineShowsWhatIsTypedAfterEveryTurn) {
    writeContent();
    TForm1& form = start();
    const QString turns[] = {"hello", "i am fine",  "define cat",     "define emu",
                             "hello", "define dog", "nothing to say", "hello"};
    int n = 0;
    for (const QString& text : turns) {
        typeInto(form.Memo2, text);
        expectShowsTypedText(form.Memo2, text, qPrintable(QString("turn %1").arg(++n)));
        QTest::keyClick(form.Memo2, Qt::Key_Return);
        EXPECT_LE(inkColumns(form.Memo2), 2) << "after turn " << n; // empty box, caret at most
    }
    EXPECT_EQ(logLines().size(), 2u + 2 * std::size(turns)); // every turn answered
}

TEST_F(FormTest, TheInputLineShowsWhatIsTypedAfterInputsThatStayOnTheLine) {
    writeContent();
    TForm1& form = start();
    enter("hello");
    enter("i am fine");
    // Inputs that end the turn early keep their text and Enter's line break; what is typed next
    // goes on the caret's line, which is the one shown.
    const QString kept[] = {"", "?!,", "  ", "hello"};
    for (const QString& text : kept) {
        enter(text);
        typeInto(form.Memo2, "abc");
        expectShowsTypedText(form.Memo2, "abc", qPrintable("after '" + text + "'"));
        QTest::keyClick(form.Memo2, Qt::Key_Backspace);
        QTest::keyClick(form.Memo2, Qt::Key_Backspace);
        QTest::keyClick(form.Memo2, Qt::Key_Backspace);
    }
    // An input long enough to wrap: the end being typed stays in view.
    const QString longLine = QString("the quick brown fox jumps over the lazy dog ").repeated(4);
    typeInto(form.Memo2, longLine + "tail");
    expectShowsTypedText(form.Memo2, "tail", "long input");
    QTest::keyClick(form.Memo2, Qt::Key_Return);
    typeInto(form.Memo2, "after");
    expectShowsTypedText(form.Memo2, "after", "after the long input");
}

TEST_F(FormTest, TheInputLineShowsKeysTypedWhileAReplyWasTyped) {
    writeContent();
    TForm1& form = start();
    for (int turn = 0; turn < 4; ++turn) {
        typeInto(form.Memo2, "hello");
        // Keys pressed during the reply wait in the queue and reach the line after the turn.
        for (QChar c : QStringLiteral("i am fine"))
            QCoreApplication::postEvent(
                form.Memo2,
                new QKeyEvent(QEvent::KeyPress,
                              c == ' ' ? Qt::Key_Space : Qt::Key_A + (c.unicode() - 'a'),
                              Qt::NoModifier, QString(c)));
        QTest::keyClick(form.Memo2, Qt::Key_Return);
        expectShowsTypedText(form.Memo2, "i am fine", qPrintable(QString("turn %1").arg(turn)));
        QTest::keyClick(form.Memo2, Qt::Key_Return);
    }
}

TEST_F(FormTest, ALongPastedLineIsOneInputAndTheEndTypedAfterItShows) {
    writeContent();
    TForm1& form = start();
    QString text;
    while (text.size() < 20000)
        text += QStringLiteral("hello there how are you today ");
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(form.Memo2, Qt::Key_V, Qt::ControlModifier);
    typeInto(form.Memo2, "tail");
    expectShowsTypedText(form.Memo2, "tail", "after a long paste");
    // Held in pieces, so that a key costs the same at any length (see the input benchmark).
    EXPECT_GT(form.Memo2->document()->blockCount(), 10);
    QTest::keyClick(form.Memo2, Qt::Key_Return);
    const std::vector<std::string> lines = logLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2], "U: " + (text + "tail").toStdString());
    EXPECT_EQ(lines[3], "C: Hello there!hello");
}

TEST_F(FormTest, CharactersOutsideTheCodePageAreLeftOutOfTheInput) {
    writeContent();
    writeFile(path("data2.txt"),
              QByteArray(kDictionary) + "cafe\r\nA small restaurant.\r\n~~~\r\n");
    TForm1& form = start();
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
        EXPECT_EQ(form.Memo2->toPlainText(), "\n");
        EXPECT_LE(inkColumns(form.Memo2), 2);
    }
    EXPECT_EQ(form.memo1().Text(), "\r\ncafe\r\nA small restaurant.\r\n\r\n");
    EXPECT_TRUE(m_boxes.empty());
}

// ---- Menu and panes -------------------------------------------------------------------------

TEST_F(FormTest, HelpShowsTheOneHelpWindowAgainWithWhatWasTypedIntoIt) {
    writeContent();
    TForm1& form = start();
    TForm2 help;
    form.setHelpWindow(&help);
    EXPECT_FALSE(help.isVisible());
    form.Help1->trigger();
    EXPECT_TRUE(help.isVisible());
    EXPECT_EQ(help.windowTitle(), "Sovel Help");
    EXPECT_EQ(help.Memo1->toPlainText().split('\n').value(2),
              "Sovel has Artificial Intelligence, you can chat to it like a person and it will "
              "try to respond as you would expect a ");
    help.Memo1->moveCursor(QTextCursor::Start);
    QTest::keyClicks(help.Memo1, "my note ");
    help.close();
    EXPECT_FALSE(help.isVisible());
    form.Help1->trigger();
    EXPECT_TRUE(help.isVisible());
    EXPECT_TRUE(help.Memo1->toPlainText().startsWith("my note Hello and welcome"));
    int helpWindows = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        helpWindows += qobject_cast<TForm2*>(w) != nullptr;
    EXPECT_EQ(helpWindows, 1);
    // The main window stays usable while help is open.
    enter("hello");
    EXPECT_EQ(form.Memo1->toPlainText(), "Hello there!");
}

TEST_F(FormTest, DoubleClickOnTheOutputPaneChangesNothing) {
    writeContent();
    TForm1& form = start();
    enter("hello");
    const std::string before = form.memo1().Text();
    const QByteArray logBefore = readFile(path("log.txt"));
    QTest::mouseDClick(form.Memo1->viewport(), Qt::LeftButton, {}, QPoint(10, 8));
    EXPECT_EQ(form.memo1().Text(), before);
    EXPECT_EQ(readFile(path("log.txt")), logBefore);
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(FormTest, TheHiddenBuildItemIsInNoVisibleMenuAndRunsTheMerge) {
    writeContent();
    TForm1& form = start();
    QStringList visible;
    for (QAction* top : form.MainMenu1->actions()) {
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
    EXPECT_FALSE(form.build1->isVisible());
    EXPECT_TRUE(form.build1->shortcut().isEmpty());

    // Without the word list folder the merge fails before writing anything.
    writeFile(path("data2.txt"), kDictionary);
    form.build1->trigger();
    EXPECT_EQ(m_boxes, std::vector<std::string>{"Invalid filename."});
    EXPECT_FALSE(QFile::exists(path("data4.txt")));
    EXPECT_NE(form.memo2().Text(), "completed");

    ASSERT_TRUE(QDir(m_dirPath).mkdir("soveldata"));
    writeFile(path("soveldata/english-spanish.txt"), "Cat\tgato\r\n");
    form.build1->trigger();
    EXPECT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(form.memo2().Text(), "completed");
    const std::vector<std::string> merged = crlfLines(readFile(path("data4.txt")));
    const std::vector<std::string> expected = {"~~~", "cat", "A small feline.", "", "SPANISH: gato",
                                               "~~~", "dog", "A loyal canine.", "~~~",
                                               // the "headword" read at the end of the file
                                               ""};
    EXPECT_EQ(merged, expected);
}

TEST_F(FormTest, TheMenusOpenFromTheKeyboardAndTheirKeysNeverReachTheInputLine) {
    writeContent();
    TForm1& form = start();
    TForm2 help;
    form.setHelpWindow(&help);
    int builds = 0;
    QObject::connect(form.build1, &QAction::triggered, [&] { ++builds; });
    typeInto(form.Memo2, "ab");
    const auto openMenu = [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); };

    // F10 opens File with Exit chosen; moving along the menu bar never reaches the hidden item.
    QTest::keyClick(form.Memo2, Qt::Key_F10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return openMenu() == form.About1; }, 2000));
    EXPECT_EQ(form.About1->activeAction(), form.Exit1);
    for (int step = 0; step < 4; ++step) {
        QWidget* target = openMenu() ? static_cast<QWidget*>(openMenu()) : form.MainMenu1;
        QTest::keyClick(target, Qt::Key_Right);
        EXPECT_NE(form.MainMenu1->activeAction(), form.build1);
    }
    QTest::keyClick(openMenu() ? static_cast<QWidget*>(openMenu()) : form.MainMenu1,
                    Qt::Key_Escape);
    QTest::keyClick(form.MainMenu1, Qt::Key_Escape);
    QTRY_VERIFY(openMenu() == nullptr);

    // Alt+H runs Help.
    form.Memo2->setFocus();
    QTest::keyClick(form.Memo2, Qt::Key_H, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return help.isVisible(); }, 2000));
    help.hide();
    form.activateWindow();
    form.Memo2->setFocus();

    // Alt+F then Enter: File > Exit, which writes the closing stamp (here the test's process end
    // reports itself in the box instead of ending the process).
    QTest::keyClick(form.Memo2, Qt::Key_F, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return openMenu() == form.About1; }, 2000));
    EXPECT_EQ(form.About1->activeAction(), form.Exit1);
    QTest::keyClick(form.About1, Qt::Key_Return);
    EXPECT_EQ(m_boxes, std::vector<std::string>{"exit."});
    EXPECT_EQ(logLines().back(), stamp());

    // None of the menu keys reached the input line, and the hidden item never ran.
    EXPECT_EQ(form.memo2().Text(), "ab");
    EXPECT_EQ(builds, 0);
}

TEST_F(FormTest, TheWindowIconIsDrawnFromTheBundledSvg) {
    writeContent();
    TForm1& form = start();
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
    TForm1& form = start();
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
            inputDuringTurn.push_back(form.memo2().Text());
            closedDuringTurn |= !form.isVisible();
            deletedDuringTurn |= doomed.isNull();
        }
    };
    typeInto(form.Memo2, "hello");
    QTest::keyClick(form.Memo2, Qt::Key_Return);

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

std::vector<Notification> notifications(TForm1& form) {
    std::vector<Notification> found;
    collectNotifications(QAccessible::queryAccessibleInterface(&form), found);
    return found;
}

QStringList showingNotifications(TForm1& form) {
    QStringList names;
    for (const Notification& n : notifications(form))
        if (n.showing)
            names << n.name;
    return names;
}

TEST_F(FormTest, AnswersAndRemarksReachAScreenReaderOnceAsAWholeAndDrawNothing) {
    writeContent();
    TForm1& form = start();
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
             form.Timer1Timer();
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
    const QRect pane = form.Panel1->geometry();
    const QImage with = client->grab(pane).toImage();
    for (const Notification& n : notifications(form)) {
        ASSERT_NE(n.widget, nullptr);
        n.widget->hide();
    }
    EXPECT_EQ(client->grab(pane).toImage(), with);
}

TEST_F(FormTest, F1OpensHelpEscapeClosesItAndCtrlQExitsWithTheClosingStamp) {
    writeContent();
    TForm1& form = start();
    TForm2 help;
    form.setHelpWindow(&help);
    typeInto(form.Memo2, "ab");

    QTest::keyClick(form.Memo2, Qt::Key_F1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return help.isVisible(); }, 2000));
    EXPECT_GT(inkRows(help.Memo1->viewport()), 10); // the help text is drawn
    // Help is a window of its own for a screen reader, not a filler inside the application.
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&help);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name), "Sovel Help");

    const QString text = help.Memo1->toPlainText();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&help));
    EXPECT_EQ(QApplication::focusWidget(), help.Memo1);
    QTest::keyClick(help.Memo1, Qt::Key_Escape);
    EXPECT_FALSE(help.isVisible());
    EXPECT_EQ(help.Memo1->toPlainText(), text);
    // The keyboard is back in the main window.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &form; }, 2000));

    // Ctrl+Q is File > Exit: the closing stamp (the test's process end reports itself in the box).
    form.Memo2->setFocus();
    QTest::keyClick(form.Memo2, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(m_boxes, std::vector<std::string>{"exit."});
    EXPECT_EQ(logLines().back(), stamp());
    // None of these keys reached the input line.
    EXPECT_EQ(form.memo2().Text(), "ab");
}

TEST_F(FormTest, TheOutputPaneKeepsAKeyboardCaretAndTypedOutputStillLandsAtTheEnd) {
    writeContent();
    TForm1& form = start();
    std::string entry;
    for (int i = 0; i < 60; ++i)
        entry += "line " + std::to_string(i) + "\r\n";
    form.memo1().SetText(entry);
    QTest::keyClick(form.Memo2, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form.Memo1);
    QPlainTextEdit* pane = form.Memo1;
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
    EXPECT_EQ(form.memo1().Text(), entry);

    // A remark typed meanwhile lands at the end and leaves the caret and the view where they were.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(pane, Qt::Key_Down);
    const int scrolled = pane->verticalScrollBar()->value();
    m_runtime.QueueDraws({0});
    form.Timer1Timer();
    EXPECT_EQ(form.memo1().Text(), entry + "Nice day.\r\n");
    EXPECT_EQ(caretLine(), 5);
    EXPECT_EQ(pane->verticalScrollBar()->value(), scrolled);
    // A caret at the end moves on with the text.
    QTest::keyClick(pane, Qt::Key_End, Qt::ControlModifier);
    m_runtime.QueueDraws({0});
    form.Timer1Timer();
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
        {{0, 0, 1280, 1024}, {252, 88, 851, 597}}, // room enough: the form's own place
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
        TForm1& form = start();
        EXPECT_EQ(QRect(form.pos(), form.size()), c.client) << name;
        EXPECT_TRUE(c.screen.contains(QRect(form.pos(), form.size() + QSize(8, 31)))) << name;
        // What matters is drawn inside the window: the input line at its bottom showing what is
        // typed, the output pane with its scroll bar up to its right edge.
        typeInto(form.Memo2, "hello");
        const QRect input(form.Memo2->mapTo(&form, QPoint()), form.Memo2->size());
        EXPECT_EQ(input.bottom(), form.rect().bottom()) << name;
        EXPECT_EQ(input.height(), 25) << name;
        EXPECT_GE(inkColumns(form.Memo2), 10) << name;
        QScrollBar* bar = form.Memo1->verticalScrollBar();
        EXPECT_TRUE(form.rect().contains(QRect(bar->mapTo(&form, QPoint()), bar->size()))) << name;
        EXPECT_GE(bar->mapTo(&form, QPoint(bar->width(), 0)).x(), form.width() - 4) << name;
    }
    offscreenscreen::resize(QRect(0, 0, 1280, 1024));
}

// ---- Failures -------------------------------------------------------------------------------

TEST_F(FormTest, AStartUpFailureShowsTheBoxBeforeTheWindowAndTheProgramGoesOn) {
    // No data files at all: the phrase load fails.
    TForm1& form = start();
    EXPECT_EQ(m_boxes, std::vector<std::string>{"File not found."});
    EXPECT_EQ(m_boxWhileWindowShown, std::vector<bool>{false});
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.Memo3.Line(0), "Memo3"); // the dictionary memo keeps its design-time text
    EXPECT_FALSE(QFile::exists(path("log.txt")));

    // Without a log every Enter stops at its first log write; the trimmed input stays, with
    // Enter's line break at the caret, which writing the text put at the start.
    enter("  hello");
    EXPECT_EQ(m_boxes.back(), "I/O error 103.");
    EXPECT_EQ(form.memo2().Text(), "\r\nhello");
    // File > Exit fails the same way and the program keeps running.
    form.Exit1->trigger();
    EXPECT_EQ(m_boxes.size(), 3u);
    EXPECT_EQ(m_boxes.back(), "I/O error 103.");
}

TEST_F(FormTest, AStartUpFailureAfterThePhraseLoadLeavesThePhrasesToTheConversation) {
    // Every step runs but the last: "settings.ini" cannot be written.
    writeContent();
    std::filesystem::create_symlink("nofolder/settings.ini", path("settings.ini").toStdString());
    TForm1& form = start();
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_TRUE(m_boxes[0].starts_with("Unable to write to ")) << m_boxes[0];
    enter("hello");
    EXPECT_EQ(form.Memo1->toPlainText(), "Hello there!");
    EXPECT_EQ(logLines().back(), "C: Hello there!hello");
}

TEST_F(FormTest, ClosingTheWindowAnyOtherWayEndsTheLoopWithoutTheClosingStamp) {
    writeContent();
    TForm1& form = start();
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
        TForm1 form(m_runtime);
        form.show();
        enterLine(form, "hello");
        // File > Exit chosen while an idle remark is being typed.
        QMetaObject::invokeMethod(form.Exit1, &QAction::trigger, Qt::QueuedConnection);
        form.Timer1Timer();
        std::_Exit(3); // not reached when Exit ended the process
    };
    EXPECT_EXIT(runAndExit(), ::testing::ExitedWithCode(0), "");
    qunsetenv(kSharedDirVariable);
    const std::vector<std::string> expected = {"", stamp(), "U: hello", "C: Hello there!hello",
                                               stamp()};
    EXPECT_EQ(logLines(), expected);
}

} // namespace
