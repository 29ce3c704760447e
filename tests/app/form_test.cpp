// The main window and the help window driven as a user drives them: typed keys, menu items, the
// idle timer. Each test runs in a fresh working directory with a small phrase file and dictionary,
// a runtime whose pauses return at once, and the error box intercepted.
#include "app/cp1252.h"
#include "app/errorbox.h"
#include "app/qtidletimer.h"
#include "app/sovel1.h"
#include "app/sovelUnit2.h"
#include "conversation/phrasetable.h"
#include "platform/memo.h"
#include "tests/support/fakeruntime.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <unistd.h>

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
// (as a keyboard layout delivers accented letters).
void typeInto(QWidget* widget, const QString& text) {
    for (QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(widget, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Types a line into the input line and presses Enter.
void enterLine(TForm1& form, const QString& line) {
    typeInto(form.Memo2, line);
    QTest::keyClick(form.Memo2, Qt::Key_Return);
}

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
    FakeRuntime m_runtime;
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

TEST_F(FormTest, AKeyPressDuringAnIdleRemarkRunsItsTurnBetweenTwoCharacters) {
    writeContent();
    TForm1& form = start();
    typeInto(form.Memo2, "hello");
    // The Enter waits in the queue until the remark processes messages after its first letter.
    QCoreApplication::postEvent(form.Memo2, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return,
                                                          Qt::NoModifier, QStringLiteral("\r")));
    form.Timer1Timer();
    // The turn cleared the pane, remark letter included; the rest of the remark follows it.
    EXPECT_EQ(form.memo1().Text(), "Hello there!ice day.\r\n");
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
        visible << top->text();
        if (top->menu())
            for (QAction* item : top->menu()->actions())
                if (item->isVisible())
                    visible << top->text() + ">" + item->text();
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
