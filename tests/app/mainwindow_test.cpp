// The main window as it opens: its settings, the welcome text and the dictionary loaded, its icon,
// its place on screens of every size, start-ups that fail, and the output pane's double click.
#include "tests/app/windowtest.h"

#include "app/inputline.h"
#include "app/qtidletimer.h"
#include "app/qtmemo.h"
#include "tests/app/offscreenscreen.h"

#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QIcon>
#include <QImage>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <cstdlib>
#include <filesystem>

namespace {

TEST_F(MainWindowTest, StartsWithItsSettingsAndTheWelcomeText) {
    writeContent();
    MainWindow& window = start();
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(window.windowTitle(), "Sovel 1.23");
    const Qt::WindowFlags flags = window.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
    EXPECT_EQ(window.inputLine()->height(), 25);
    EXPECT_EQ(window.findChild<QStatusBar*>("statusBar")->height(), 19);
    EXPECT_TRUE(window.outputPane()->isReadOnly());
    EXPECT_EQ(window.outputPane()->font().pixelSize(), 13);
    EXPECT_TRUE(window.outputPane()->font().bold());
    EXPECT_EQ(window.font().pixelSize(), 11);
    // The faces travel inside the program.
    EXPECT_TRUE(QFile::exists(":/fonts/LiberationSans-Regular.ttf"));
    EXPECT_TRUE(QFile::exists(":/fonts/LiberationSans-Bold.ttf"));
    EXPECT_EQ(QFontInfo(window.outputPane()->font()).family(), "Liberation Sans");
    EXPECT_EQ(window.idleTimer()->interval(), 20000);
    EXPECT_TRUE(window.idleTimer()->enabled());
    EXPECT_EQ(QApplication::focusWidget(), window.inputLine());

    const std::vector<std::string> welcome =
        crlfLines(QByteArray::fromStdString(window.outputMemo().text()));
    ASSERT_EQ(welcome.size(), 17u);
    EXPECT_EQ(welcome[0], "Hello and welcome to Sovel, the AI English dictionary.");
    EXPECT_EQ(welcome[4], "Type hello and see what happens. ");
    EXPECT_EQ(welcome[8], "Define x  ");
    EXPECT_EQ(welcome[10], "press enter to get a defintion of x.");
    // The dictionary is loaded from the files of the working directory.
    EXPECT_EQ(window.dictionary().line(1), "cat");
}

TEST_F(MainWindowTest, TheWindowIconIsDrawnFromTheBundledSvg) {
    writeContent();
    MainWindow& window = start();
    const QIcon icon = window.windowIcon();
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

TEST_F(MainWindowTest, OnASmallScreenTheWindowIsMovedAndIfNeedBeShrunkIntoIt) {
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
        m_window.reset();
        MainWindow& window = start();
        EXPECT_EQ(QRect(window.pos(), window.size()), c.client) << name;
        EXPECT_TRUE(c.screen.contains(QRect(window.pos(), window.size() + QSize(8, 31)))) << name;
        // What matters is drawn inside the window: the input line at its bottom showing what is
        // typed, the output pane with its scroll bar up to its right edge.
        typeInto(window.inputLine(), "hello");
        const QRect input(window.inputLine()->mapTo(&window, QPoint()), window.inputLine()->size());
        EXPECT_EQ(input.bottom(), window.rect().bottom()) << name;
        EXPECT_EQ(input.height(), 25) << name;
        EXPECT_GE(inkColumns(window.inputLine()), 10) << name;
        QScrollBar* bar = window.outputPane()->verticalScrollBar();
        EXPECT_TRUE(window.rect().contains(QRect(bar->mapTo(&window, QPoint()), bar->size())))
            << name;
        EXPECT_GE(bar->mapTo(&window, QPoint(bar->width(), 0)).x(), window.width() - 4) << name;
    }
    offscreenscreen::resize(QRect(0, 0, 1280, 1024));
}

TEST_F(MainWindowTest, AStartUpFailureShowsTheBoxBeforeTheWindowAndTheProgramGoesOn) {
    // No data files at all: the phrase load fails.
    MainWindow& window = start();
    EXPECT_EQ(m_boxes, std::vector<std::string>{"File not found."});
    EXPECT_EQ(m_boxWhileWindowShown, std::vector<bool>{false});
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.dictionary().line(0), kPlaceholderLine); // no load replaced the initial line
    EXPECT_FALSE(QFile::exists(path("log.txt")));

    // Without a log every Enter stops at its first log write; the trimmed input stays, with
    // Enter's line break at the caret, which writing the text put at the start.
    enter("  hello");
    EXPECT_EQ(m_boxes.back(), "I/O error 103.");
    EXPECT_EQ(window.inputMemo().text(), "\r\nhello");
    // File > Exit fails the same way and the program keeps running.
    window.exitAction()->trigger();
    EXPECT_EQ(m_boxes.size(), 3u);
    EXPECT_EQ(m_boxes.back(), "I/O error 103.");
}

TEST_F(MainWindowTest, AStartUpFailureAfterThePhraseLoadLeavesThePhrasesToTheConversation) {
    // Every step runs but the last: "settings.ini" cannot be written.
    writeContent();
    std::filesystem::create_symlink("nofolder/settings.ini", path("settings.ini").toStdString());
    MainWindow& window = start();
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_TRUE(m_boxes[0].starts_with("Unable to write to ")) << m_boxes[0];
    enter("hello");
    EXPECT_EQ(window.outputPane()->toPlainText(), "Hello there!");
    EXPECT_EQ(logLines().back(), "C: Hello there!hello");
}

TEST_F(MainWindowTest, DoubleClickOnTheOutputPaneChangesNothing) {
    writeContent();
    MainWindow& window = start();
    enter("hello");
    const std::string before = window.outputMemo().text();
    const QByteArray logBefore = readFile(path("log.txt"));
    QTest::mouseDClick(window.outputPane()->viewport(), Qt::LeftButton, {}, QPoint(10, 8));
    EXPECT_EQ(window.outputMemo().text(), before);
    EXPECT_EQ(readFile(path("log.txt")), logBefore);
    EXPECT_TRUE(m_boxes.empty());
}

} // namespace
