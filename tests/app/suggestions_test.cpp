// "Did you mean" in the window: after a define that finds nothing the status bar draws the
// suggestions and a screen reader's notice says them after the answer; the pane and the log are
// as for any miss, and the next turn clears the bar.
#include "tests/app/windowtest.h"

#include "app/screenreader.h"

#include <QAccessible>
#include <QImage>
#include <QPlainTextEdit>
#include <QStatusBar>

namespace {

// Columns of the status bar's rendered image that hold text (pixels much darker than its
// background).
int drawnColumns(QStatusBar* bar) {
    const QImage image = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int background = image.pixelColor(image.width() - 1, image.height() / 2).lightness();
    int columns = 0;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (background - image.pixelColor(x, y).lightness() > 96) {
                ++columns;
                break;
            }
    return columns;
}

// The name and role a screen reader gets from the newest notice.
struct Notice {
    QString name;
    QAccessible::Role role;
};
Notice lastNotice(MainWindow& window) {
    const auto notices =
        window.centralWidget()->findChildren<ScreenReaderNotice*>(Qt::FindDirectChildrenOnly);
    if (notices.isEmpty())
        return {QString(), QAccessible::NoRole};
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(notices.last());
    return {a->text(QAccessible::Name), a->role()};
}

TEST_F(MainWindowTest, AMissShowsTheSuggestionsUntilTheNextTurn) {
    writeFile(path("data.txt"), kPhrases);
    writeFile(path("data2.txt"), "~~~\r\nreceive\r\nTo get.\r\n~~~\r\nrelieve\r\nTo ease.\r\n"
                                 "~~~\r\ncat\r\nA small feline.\r\n~~~\r\n");
    MainWindow& window = start();
    QStatusBar* bar = window.outputStatusBar();
    EXPECT_EQ(drawnColumns(bar), 0); // empty at the start

    enter("define recieve");
    // The pane and the log as for any miss.
    EXPECT_EQ(window.outputPane()->toPlainText(), "Sorry I have no data on that word");
    // The bar draws the suggestions, and the notice says them after the answer.
    EXPECT_EQ(bar->currentMessage(), "Did you mean: receive, relieve?");
    const int drawn = drawnColumns(bar);
    EXPECT_GT(drawn, 100) << "the suggestions are not drawn";
    Notice said = lastNotice(window);
    EXPECT_EQ(said.name, "Sorry I have no data on that word. Did you mean: receive, relieve?");
    EXPECT_EQ(said.role, QAccessible::Notification);

    // The next turn clears the bar; its own answer is said alone.
    enter("hello");
    EXPECT_EQ(bar->currentMessage(), "");
    EXPECT_EQ(drawnColumns(bar), 0);
    EXPECT_EQ(lastNotice(window).name, "Hello there!");

    // A miss with nothing close leaves the bar empty, and a hit clears it too.
    enter("define recieve");
    EXPECT_GT(drawnColumns(bar), 0);
    enter("define xqzvwk");
    EXPECT_EQ(window.outputPane()->toPlainText(), "Sorry I have no data on that word");
    EXPECT_EQ(drawnColumns(bar), 0);
    EXPECT_EQ(lastNotice(window).name, "Sorry I have no data on that word");
    enter("define relieve");
    EXPECT_EQ(drawnColumns(bar), 0);

    const std::vector<std::string> expected = {"",
                                               stamp(),
                                               "U: define recieve",
                                               "C: Sorry I have no data on that word",
                                               "U: hello",
                                               "C: Hello there!hello",
                                               "U: define recieve",
                                               "C: Sorry I have no data on that word",
                                               "U: define xqzvwk",
                                               "C: Sorry I have no data on that word",
                                               "U: define relieve",
                                               "C: I outputted a defintion."};
    EXPECT_EQ(logLines(), expected);
    EXPECT_TRUE(m_boxes.empty());
}

} // namespace
