// Input turns and idle remarks through the window: what the output pane shows and the log keeps,
// a turn run in the middle of a remark, the idle timer's ticks, and the window answering the
// desktop during a turn while nothing else runs.
#include "tests/app/windowtest.h"

#include "app/inputline.h"
#include "app/qtidletimer.h"
#include "app/qtmemo.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

namespace {

TEST_F(MainWindowTest, AChatTurnTypesTheReplyAndLogsBothLines) {
    writeContent();
    MainWindow& window = start();
    enter("hello");
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(window.outputPane()->toPlainText(), "Hello there!");
    EXPECT_EQ(m_runtime.sleeps().size(), std::string("Hello there!").size());
    // Enter's own line break reaches the input line after the turn cleared it.
    EXPECT_EQ(window.inputMemo().text(), "\r\n");
    EXPECT_TRUE(window.idleTimer()->enabled());
    const std::vector<std::string> expected = {"", stamp(), "U: hello", "C: Hello there!hello"};
    EXPECT_EQ(logLines(), expected);
}

TEST_F(MainWindowTest, DefineTurnsShowTheEntryAndLogOnlyADirectHit) {
    writeContent();
    MainWindow& window = start();
    enter("Define Cat");
    EXPECT_EQ(window.outputMemo().text(), "\r\ncat\r\nA small feline.\r\n\r\n");
    EXPECT_EQ(window.outputPane()->textCursor().blockNumber(),
              0);         // the caret at the top of the block
    enter("define dogs"); // found as "dog" by the suffix rule: no answer line
    EXPECT_EQ(window.outputMemo().text(), "\r\ndog\r\nA loyal canine.\r\n\r\n");
    enter("define emu");
    EXPECT_EQ(window.outputPane()->toPlainText(), "Sorry I have no data on that word");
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

TEST_F(MainWindowTest, TypedAccentedLettersReachTheLogAsWindows1252) {
    writeContent();
    start();
    enter(QString::fromUtf16(u"caf\u00E9 \u20AC5"));
    const std::vector<std::string> lines = logLines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[2], "U: caf\xE9 \x80"
                        "5");
}

TEST_F(MainWindowTest, AnEnterDuringAnIdleRemarkRunsItsTurnBetweenTwoCharactersAndEndsTheRemark) {
    writeContent();
    MainWindow& window = start();
    typeInto(window.inputLine(), "hello");
    // The Enter waits in the queue until the remark processes messages after its first letter.
    QCoreApplication::postEvent(
        window.inputLine(),
        new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")));
    window.idleTick();
    // The turn cleared the pane, remark letter included; nothing of the remark follows it.
    EXPECT_EQ(window.outputMemo().text(), "Hello there!");
    QCoreApplication::processEvents();
    EXPECT_EQ(window.outputPane()->toPlainText(), "Hello there!");
    EXPECT_GE(window.idleTimer()->interval(), 15000);
    EXPECT_LE(window.idleTimer()->interval(), 59999);
    EXPECT_EQ(logLines().back(), "C: Hello there!hello");
}

TEST_F(MainWindowTest, TheIdleTimerTicksThroughTheMessageLoop) {
    writeContent();
    MainWindow& window = start();
    window.outputMemo().clear();
    window.idleTimer()->setInterval(5);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return window.outputMemo().text().ends_with("Nice day.\r\n"); }, 3000));
    // Every key press in the input line restarts the countdown from the new interval.
    QTest::keyClick(window.inputLine(), 'x');
    EXPECT_TRUE(window.idleTimer()->enabled());
    EXPECT_GE(window.idleTimer()->interval(), 15000);
}

TEST_F(MainWindowTest, DuringATurnTheWindowAnswersTheDesktopAndRunsNothingElse) {
    writeContent();
    MainWindow& window = start();
    QWindow* handle = window.windowHandle();
    ASSERT_NE(handle, nullptr);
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
    handle->installEventFilter(&counter);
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
                Wsi::handleKeyEvent<Wsi::AsynchronousDelivery>(handle, QEvent::KeyPress, key,
                                                               Qt::NoModifier, QString(c));
                Wsi::handleKeyEvent<Wsi::AsynchronousDelivery>(handle, QEvent::KeyRelease, key,
                                                               Qt::NoModifier, QString(c));
            }
            Wsi::handleKeyEvent<Wsi::AsynchronousDelivery>(handle, QEvent::KeyPress, Qt::Key_Return,
                                                           Qt::NoModifier, QStringLiteral("\r"));
            Wsi::handleCloseEvent<Wsi::AsynchronousDelivery>(handle);
            Wsi::handleExposeEvent<Wsi::AsynchronousDelivery>(handle,
                                                              QRect(QPoint(), handle->size()));
            QObject::connect(&dueAtOnce, &QTimer::timeout, [&] { timerRan = true; });
            dueAtOnce.start();
            // An object let go inside the turn is deleted once the turn has returned.
            doomed = new QObject;
            doomed->deleteLater();
            exposes = 0;
            return;
        }
        if (m_runtime.sleeps().size() <= std::string("Hello there!").size()) {
            inputDuringTurn.push_back(window.inputMemo().text());
            closedDuringTurn |= !window.isVisible();
            deletedDuringTurn |= doomed.isNull();
        }
    };
    typeInto(window.inputLine(), "hello");
    QTest::keyClick(window.inputLine(), Qt::Key_Return);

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

    // Then what waited runs in its order: the keys, the Enter's turn, the timer, the close,
    // which is File > Exit (the test's process end reports itself in the box).
    EXPECT_TRUE(QTest::qWaitFor([&] { return !m_boxes.empty(); }, 3000));
    EXPECT_EQ(m_boxes, std::vector<std::string>{"exit."});
    EXPECT_TRUE(timerRan);
    EXPECT_TRUE(doomed.isNull());
    const std::vector<std::string> lines = logLines();
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[4], "U: ok");
    EXPECT_EQ(lines[5], "C: Well I see.");
    EXPECT_EQ(lines[6], stamp());
}

} // namespace
