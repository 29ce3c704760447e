// The menus, their keys and the ways out: Help and the one help window, the hidden build item,
// the keyboard's way through the menus, F1, Escape and Ctrl+Q, File > Exit ending the process
// with the closing stamp, and a close by other means that is File > Exit too.
#include "tests/app/windowtest.h"

#include "app/helpwindow.h"
#include "app/inputline.h"
#include "app/qtmemo.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <cstdlib>

namespace {

TEST_F(MainWindowTest, HelpShowsTheOneHelpWindowAgainWithWhatWasTypedIntoIt) {
    writeContent();
    MainWindow& window = start();
    HelpWindow help;
    window.setHelpWindow(&help);
    EXPECT_FALSE(help.isVisible());
    window.helpAction()->trigger();
    EXPECT_TRUE(help.isVisible());
    EXPECT_EQ(help.windowTitle(), "Sovel Help");
    EXPECT_EQ(help.helpText()->toPlainText().split('\n').value(2),
              "Sovel has Artificial Intelligence, you can chat to it like a person and it will "
              "try to respond as you would expect a ");
    help.helpText()->moveCursor(QTextCursor::Start);
    QTest::keyClicks(help.helpText(), "my note ");
    help.close();
    EXPECT_FALSE(help.isVisible());
    window.helpAction()->trigger();
    EXPECT_TRUE(help.isVisible());
    EXPECT_TRUE(help.helpText()->toPlainText().startsWith("my note Hello and welcome"));
    int helpWindows = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        helpWindows += qobject_cast<HelpWindow*>(w) != nullptr;
    EXPECT_EQ(helpWindows, 1);
    // The main window stays usable while help is open.
    enter("hello");
    EXPECT_EQ(window.outputPane()->toPlainText(), "Hello there!");
}

TEST_F(MainWindowTest, TheHiddenBuildItemIsInNoVisibleMenuAndRunsTheMerge) {
    writeContent();
    MainWindow& window = start();
    QStringList visible;
    for (QAction* top : window.menuBar()->actions()) {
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
    EXPECT_FALSE(window.mergeAction()->isVisible());
    EXPECT_TRUE(window.mergeAction()->shortcut().isEmpty());

    // Without the word list folder the merge fails before writing anything.
    writeFile(path("data2.txt"), kDictionary);
    window.mergeAction()->trigger();
    EXPECT_EQ(m_boxes, std::vector<std::string>{"Invalid filename."});
    EXPECT_FALSE(QFile::exists(path("data4.txt")));
    EXPECT_NE(window.inputMemo().text(), "completed");

    ASSERT_TRUE(QDir(m_dirPath).mkdir("soveldata"));
    writeFile(path("soveldata/english-spanish.txt"), "Cat\tgato\r\n");
    window.mergeAction()->trigger();
    EXPECT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(window.inputMemo().text(), "completed");
    const std::vector<std::string> merged = crlfLines(readFile(path("data4.txt")));
    const std::vector<std::string> expected = {"~~~", "cat", "A small feline.", "", "SPANISH: gato",
                                               "~~~", "dog", "A loyal canine.", "~~~",
                                               // the "headword" read at the end of the file
                                               ""};
    EXPECT_EQ(merged, expected);
}

TEST_F(MainWindowTest, TheMenusOpenFromTheKeyboardAndTheirKeysNeverReachTheInputLine) {
    writeContent();
    MainWindow& window = start();
    HelpWindow help;
    window.setHelpWindow(&help);
    int builds = 0;
    QObject::connect(window.mergeAction(), &QAction::triggered, [&] { ++builds; });
    typeInto(window.inputLine(), "ab");
    const auto openMenu = [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); };

    // F10 opens File with Exit chosen; moving along the menu bar never reaches the hidden item.
    QTest::keyClick(window.inputLine(), Qt::Key_F10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return openMenu() == window.fileMenu(); }, 2000));
    EXPECT_EQ(window.fileMenu()->activeAction(), window.exitAction());
    for (int step = 0; step < 4; ++step) {
        QWidget* target = openMenu() ? static_cast<QWidget*>(openMenu()) : window.menuBar();
        QTest::keyClick(target, Qt::Key_Right);
        EXPECT_NE(window.menuBar()->activeAction(), window.mergeAction());
    }
    QTest::keyClick(openMenu() ? static_cast<QWidget*>(openMenu()) : window.menuBar(),
                    Qt::Key_Escape);
    QTest::keyClick(window.menuBar(), Qt::Key_Escape);
    QTRY_VERIFY(openMenu() == nullptr);

    // Alt+H runs Help.
    window.inputLine()->setFocus();
    QTest::keyClick(window.inputLine(), Qt::Key_H, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return help.isVisible(); }, 2000));
    help.hide();
    window.activateWindow();
    window.inputLine()->setFocus();

    // Alt+F then Enter: File > Exit, which writes the closing stamp (here the test's process end
    // reports itself in the box instead of ending the process).
    QTest::keyClick(window.inputLine(), Qt::Key_F, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return openMenu() == window.fileMenu(); }, 2000));
    EXPECT_EQ(window.fileMenu()->activeAction(), window.exitAction());
    QTest::keyClick(window.fileMenu(), Qt::Key_Return);
    EXPECT_EQ(m_boxes, std::vector<std::string>{"exit."});
    EXPECT_EQ(logLines().back(), stamp());

    // None of the menu keys reached the input line, and the hidden item never ran.
    EXPECT_EQ(window.inputMemo().text(), "ab");
    EXPECT_EQ(builds, 0);
}

TEST_F(MainWindowTest, F1OpensHelpEscapeClosesItAndCtrlQExitsWithTheClosingStamp) {
    writeContent();
    MainWindow& window = start();
    HelpWindow help;
    window.setHelpWindow(&help);
    typeInto(window.inputLine(), "ab");

    QTest::keyClick(window.inputLine(), Qt::Key_F1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return help.isVisible(); }, 2000));
    EXPECT_GT(inkRows(help.helpText()->viewport()), 10); // the help text is drawn
    // Help is a window of its own for a screen reader, not a filler inside the application.
    QAccessibleInterface* helpAccessible = QAccessible::queryAccessibleInterface(&help);
    ASSERT_NE(helpAccessible, nullptr);
    EXPECT_EQ(helpAccessible->role(), QAccessible::Window);
    EXPECT_EQ(helpAccessible->text(QAccessible::Name), "Sovel Help");

    const QString text = help.helpText()->toPlainText();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&help));
    EXPECT_EQ(QApplication::focusWidget(), help.helpText());
    QTest::keyClick(help.helpText(), Qt::Key_Escape);
    EXPECT_FALSE(help.isVisible());
    EXPECT_EQ(help.helpText()->toPlainText(), text);
    // The keyboard is back in the main window.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }, 2000));

    // Ctrl+Q is File > Exit: the closing stamp (the test's process end reports itself in the box).
    window.inputLine()->setFocus();
    QTest::keyClick(window.inputLine(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(m_boxes, std::vector<std::string>{"exit."});
    EXPECT_EQ(logLines().back(), stamp());
    // None of these keys reached the input line.
    EXPECT_EQ(window.inputMemo().text(), "ab");
}

TEST_F(MainWindowTest, ClosingTheWindowAnyWayIsFileExit) {
    writeContent();
    MainWindow& window = start();
    enter("hello");
    // The close a window manager or a compositor's close button asks for, as Alt+F4 does.
    window.close();
    // The closing stamp, then the process end (the test's reports itself in the box).
    EXPECT_EQ(m_boxes, std::vector<std::string>{"exit."});
    const std::vector<std::string> expected = {"", stamp(), "U: hello", "C: Hello there!hello",
                                               stamp()};
    EXPECT_EQ(logLines(), expected);
    // The test's process end fails as a failed stamp would: the box, and the window closes all
    // the same rather than refusing to go.
    EXPECT_FALSE(window.isVisible());
}

TEST_F(MainWindowTest, FileExitWritesTheClosingStampAndEndsTheProcessEvenInsideARemark) {
    writeContent();
    // The child runs this test again from its start, in a fresh process, in this folder.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    qputenv(kSharedDirVariable, m_dirPath.toLocal8Bit());
    const auto runAndExit = [this] {
        // Exit by the real process end, as in the program.
        MainWindow window(m_runtime);
        window.show();
        enterLine(window, "hello");
        // File > Exit chosen while an idle remark is being typed.
        QMetaObject::invokeMethod(window.exitAction(), &QAction::trigger, Qt::QueuedConnection);
        window.idleTick();
        std::_Exit(3); // not reached when Exit ended the process
    };
    EXPECT_EXIT(runAndExit(), ::testing::ExitedWithCode(0), "");
    qunsetenv(kSharedDirVariable);
    const std::vector<std::string> expected = {"", stamp(), "U: hello", "C: Hello there!hello",
                                               stamp()};
    EXPECT_EQ(logLines(), expected);
}

} // namespace
