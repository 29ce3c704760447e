// The output pane for those who do not read it by eye: each finished answer and remark reaches a
// screen reader once, as a whole, and the pane keeps a caret that the keyboard moves while typed
// output still lands at its end.
#include "tests/app/windowtest.h"

#include "app/inputline.h"
#include "app/qtmemo.h"

#include <QAccessible>
#include <QApplication>
#include <QFrame>
#include <QImage>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <functional>

namespace {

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

std::vector<Notification> notifications(MainWindow& window) {
    std::vector<Notification> found;
    collectNotifications(QAccessible::queryAccessibleInterface(&window), found);
    return found;
}

QStringList showingNotifications(MainWindow& window) {
    QStringList names;
    for (const Notification& n : notifications(window))
        if (n.showing)
            names << n.name;
    return names;
}

TEST_F(MainWindowTest, AnswersAndRemarksReachAScreenReaderOnceAsAWholeAndDrawNothing) {
    writeContent();
    MainWindow& window = start();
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
             m_runtime.queueDraws({0});
             window.idleTick();
         },
         "Nice day."},
        {[&] { enter("?!"); }, ""}, // no answer, nothing said
    };
    QStringList said;
    for (const Step& step : steps) {
        step.act();
        if (!step.said.isEmpty())
            said << step.said;
        EXPECT_EQ(showingNotifications(window), QStringList(said.last()))
            << said.last().toStdString();
    }
    // Never said twice: the notifications still held are the last ones said, once each.
    QStringList held;
    for (const Notification& n : notifications(window))
        held << n.name;
    ASSERT_FALSE(held.isEmpty());
    EXPECT_EQ(held, said.mid(said.size() - held.size()));

    // Sighted users see no change: the window draws the same without them.
    enter("hello");
    QWidget* client = window.centralWidget();
    const QRect pane = window.findChild<QFrame*>("outputPanel")->geometry();
    const QImage with = client->grab(pane).toImage();
    for (const Notification& n : notifications(window)) {
        ASSERT_NE(n.widget, nullptr);
        n.widget->hide();
    }
    EXPECT_EQ(client->grab(pane).toImage(), with);
}

TEST_F(MainWindowTest, TheOutputPaneKeepsAKeyboardCaretAndTypedOutputStillLandsAtTheEnd) {
    writeContent();
    MainWindow& window = start();
    std::string entry;
    for (int i = 0; i < 60; ++i)
        entry += "line " + std::to_string(i) + "\r\n";
    window.outputMemo().setText(entry);
    QTest::keyClick(window.inputLine(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), window.outputPane());
    QPlainTextEdit* pane = window.outputPane();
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
    EXPECT_EQ(window.outputMemo().text(), entry);

    // A remark typed meanwhile lands at the end and leaves the caret and the view where they were.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(pane, Qt::Key_Down);
    const int scrolled = pane->verticalScrollBar()->value();
    m_runtime.queueDraws({0});
    window.idleTick();
    EXPECT_EQ(window.outputMemo().text(), entry + "Nice day.\r\n");
    EXPECT_EQ(caretLine(), 5);
    EXPECT_EQ(pane->verticalScrollBar()->value(), scrolled);
    // A caret at the end moves on with the text.
    QTest::keyClick(pane, Qt::Key_End, Qt::ControlModifier);
    m_runtime.queueDraws({0});
    window.idleTick();
    EXPECT_EQ(pane->textCursor().position(), pane->document()->characterCount() - 1);
}

} // namespace
