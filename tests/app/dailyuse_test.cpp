// What a day's use asks of the window beyond a turn: text made larger and smaller (and kept for
// the next run), lines entered earlier brought back, the pane scrolled from the input line, and an
// input line that can be found on a dark desktop.
#include "tests/app/windowtest.h"

#include "app/helpwindow.h"
#include "app/inputhistory.h"
#include "app/inputline.h"
#include "app/qtmemo.h"
#include "app/textzoom.h"

#include <QApplication>
#include <QImage>
#include <QMenuBar>
#include <QPalette>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <cstdlib>
#include <optional>

namespace {

// Pixels of a widget's rendered image much darker than its background: grows with the text.
int inkPixels(QWidget* widget) {
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int base = widget->palette().color(QPalette::Base).lightness();
    int pixels = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            pixels += base - image.pixelColor(x, y).lightness() > 96;
    return pixels;
}

// Turns the wheel by the given eighths of a degree (120 a notch) with Ctrl held.
void ctrlWheel(QWidget* widget, int eighths) {
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, eighths), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
}

TEST(TextZoom, StepsStayInRangeAndOnlyAValidFileCounts) {
    int percent = textzoom::kNormal;
    for (int i = 0; i < 20; ++i)
        percent = textzoom::larger(percent);
    EXPECT_EQ(percent, textzoom::kLargest);
    for (int i = 0; i < 40; ++i)
        percent = textzoom::smaller(percent);
    EXPECT_EQ(percent, textzoom::kSmallest);
    EXPECT_EQ(textzoom::larger(100), 110);
    EXPECT_EQ(textzoom::smaller(100), 90);
    EXPECT_EQ(textzoom::larger(130), 150); // between steps: the next one that way
    EXPECT_EQ(textzoom::smaller(130), 125);
    struct Case {
        const char* text;
        std::optional<int> percent;
    };
    const Case cases[] = {
        {"200\n", 200}, {"50", 50},     {"400 \r\n", 400}, {"49\n", {}},   {"401\n", {}},
        {"", {}},       {"x200\n", {}}, {"200x\n", {}},    {"-100\n", {}}, {"99999999999\n", {}}};
    for (const Case& c : cases)
        EXPECT_EQ(textzoom::parse(c.text), c.percent) << c.text;
}

TEST(InputHistory, WalksBackAndForthAndKeepsTheLineBeingWritten) {
    InputHistory history;
    EXPECT_EQ(history.older("draft"), std::nullopt); // nothing entered yet
    history.add("  first ");
    history.add(""); // not kept
    history.add("second");
    history.add("second"); // a repeat of the newest: not kept
    EXPECT_EQ(history.size(), 2);
    EXPECT_EQ(history.newer(), std::nullopt); // no walk going on
    EXPECT_EQ(history.older("draft"), "second");
    EXPECT_EQ(history.older("second"), "first");
    EXPECT_EQ(history.older("first"), std::nullopt); // the oldest stays
    EXPECT_EQ(history.newer(), "second");
    EXPECT_EQ(history.newer(), "draft");
    EXPECT_EQ(history.newer(), std::nullopt);
    // Only the newest entries are kept.
    for (int i = 0; i < InputHistory::kKept + 10; ++i)
        history.add(QString::number(i));
    EXPECT_EQ(history.size(), InputHistory::kKept);
    QString oldest;
    while (const auto line = history.older(""))
        oldest = *line;
    EXPECT_EQ(oldest, QString::number(10));
}

TEST_F(MainWindowTest, ZoomKeysAndTheWheelGrowTheDrawnTextAndTheSizeIsKept) {
    writeContent();
    const QByteArray settings = "[data]\r\npassphrase=\r\n; the user's own note\r\n";
    writeFile(path("settings.ini"), settings);
    MainWindow& window = start();
    HelpWindow help;
    window.setHelpWindow(&help);
    enter("define cat");
    typeInto(window.inputLine(), "word");
    const std::string entry = window.outputMemo().text();
    QPlainTextEdit* pane = window.outputPane();
    const int normalInk = inkPixels(pane);
    const int normalLineInk = inkColumns(window.inputLine());
    ASSERT_GT(normalInk, 0);

    // Ctrl+plus, then Ctrl+= four times: 110, 125, 150, 175, 200.
    QTest::keyClick(window.inputLine(), Qt::Key_Plus, Qt::ControlModifier);
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(window.inputLine(), Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(window.zoom(), 200);
    EXPECT_EQ(pane->font().pixelSize(), 26);
    EXPECT_EQ(help.helpText()->font().pixelSize(), 26);
    EXPECT_EQ(window.inputLine()->height(), 50);
    EXPECT_GT(inkPixels(pane), 2 * normalInk);
    EXPECT_GT(inkColumns(window.inputLine()), normalLineInk);
    // The menus keep their size; the dictionary's lines in the pane are the same lines.
    EXPECT_EQ(window.menuBar()->font().pixelSize(), 11);
    QTest::keyClick(window.inputLine(), Qt::Key_Return);
    enter("define cat");
    EXPECT_EQ(window.outputMemo().text(), entry);

    // Ctrl+wheel over the pane: a notch up, two down; a touchpad's small turns add up.
    ctrlWheel(pane->viewport(), 120);
    EXPECT_EQ(window.zoom(), 250);
    ctrlWheel(pane->viewport(), -240);
    EXPECT_EQ(window.zoom(), 175);
    ctrlWheel(pane->viewport(), 60);
    EXPECT_EQ(window.zoom(), 175);
    ctrlWheel(pane->viewport(), 60);
    EXPECT_EQ(window.zoom(), 200);
    ctrlWheel(help.helpText()->viewport(), -120);
    EXPECT_EQ(window.zoom(), 175);
    QTest::keyClick(window.inputLine(), Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(window.zoom(), 150);
    // Ctrl+0 draws the text as at first.
    QTest::keyClick(window.inputLine(), Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(window.zoom(), 100);
    EXPECT_EQ(inkPixels(pane), normalInk);
    // The ends of the range hold.
    for (int i = 0; i < 20; ++i)
        QTest::keyClick(window.inputLine(), Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(window.zoom(), 50);
    EXPECT_LT(inkPixels(pane), normalInk);
    for (int i = 0; i < 20; ++i)
        QTest::keyClick(window.inputLine(), Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(window.zoom(), 400);
    // None of the zoom keys reached the line or the conversation.
    EXPECT_EQ(window.inputMemo().text(), "\r\n");
    EXPECT_TRUE(m_boxes.empty());

    // The size comes back in the next run; the settings file is as it was, byte for byte.
    QTest::keyClick(window.inputLine(), Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(readFile(path("zoom.txt")), "300\n");
    m_window.reset();
    MainWindow& again = start();
    EXPECT_EQ(again.zoom(), 300);
    EXPECT_EQ(again.outputPane()->font().pixelSize(), 39);
    EXPECT_EQ(readFile(path("settings.ini")), settings);
    // A damaged zoom file gives the normal size.
    writeFile(path("zoom.txt"), "huge\n");
    m_window.reset();
    EXPECT_EQ(start().zoom(), 100);
}

TEST_F(MainWindowTest, UpAndDownBringBackEnteredLinesAndPageKeysScrollThePane) {
    writeContent();
    MainWindow& window = start();
    enter("hello");
    enter("define cat");
    typeInto(window.inputLine(), "half writ");
    const std::string draft = window.inputMemo().text(); // the Enter's line break, then the draft
    const auto key = [&](Qt::Key k) { QTest::keyClick(window.inputLine(), k); };
    key(Qt::Key_Up);
    EXPECT_EQ(window.inputMemo().text(), "define cat");
    key(Qt::Key_Up);
    EXPECT_EQ(window.inputMemo().text(), "hello");
    key(Qt::Key_Up);
    EXPECT_EQ(window.inputMemo().text(), "hello");
    EXPECT_GT(inkColumns(window.inputLine()), 20); // the line is drawn, not only held
    key(Qt::Key_Down);
    EXPECT_EQ(window.inputMemo().text(), "define cat");
    key(Qt::Key_Down);
    EXPECT_EQ(window.inputMemo().text(), draft);
    // A line brought back is entered as if typed: the turn is the same.
    key(Qt::Key_Up);
    key(Qt::Key_Up);
    QTest::keyClick(window.inputLine(), Qt::Key_Return);
    const std::vector<std::string> lines = logLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "U: hello");
    EXPECT_EQ(lines.back(), "C: Hello there!hello");

    // Page Down and Page Up in the input line scroll the pane; the keyboard stays in the line.
    std::string many;
    for (int i = 0; i < 200; ++i)
        many += "line " + std::to_string(i) + "\r\n";
    window.outputMemo().setText(many);
    QScrollBar* bar = window.outputPane()->verticalScrollBar();
    bar->setValue(0);
    const QImage top = window.outputPane()->grab().toImage();
    key(Qt::Key_PageDown);
    EXPECT_GT(bar->value(), 0);
    EXPECT_NE(window.outputPane()->grab().toImage(), top);
    key(Qt::Key_PageUp);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(window.outputPane()->grab().toImage(), top);
    EXPECT_EQ(window.outputMemo().text(), many);
}

TEST_F(MainWindowTest, TheInputLineHasAVisibleFrameInADarkPalette) {
    const QPalette before = QApplication::palette();
    QPalette dark = before;
    dark.setColor(QPalette::Window, QColor(53, 53, 53));
    dark.setColor(QPalette::Base, QColor(42, 42, 42));
    dark.setColor(QPalette::Button, QColor(53, 53, 53));
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(role, QColor(238, 238, 238));
    QApplication::setPalette(dark);
    writeContent();
    MainWindow& window = start();
    const QImage image = window.inputLine()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QApplication::setPalette(before);
    // The outermost ring of the line stands out from both the window and the box.
    const int background = QColor(53, 53, 53).lightness();
    int faint = 0, ring = 0;
    const auto look = [&](int x, int y) {
        ++ring;
        faint += std::abs(image.pixelColor(x, y).lightness() - background) < 64;
    };
    for (int x = 0; x < image.width(); ++x) {
        look(x, 0);
        look(x, image.height() - 1);
    }
    for (int y = 1; y < image.height() - 1; ++y) {
        look(0, y);
        look(image.width() - 1, y);
    }
    EXPECT_LT(faint, ring / 10) << faint << " of " << ring << " frame pixels are faint";
}

} // namespace
