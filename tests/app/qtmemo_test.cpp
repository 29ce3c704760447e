// The memo adaptor: the engine's single-byte CR LF text shown in a QPlainTextEdit, and read back
// after the user typed into it.
#include "app/qtmemo.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <gtest/gtest.h>
#include <string>

class MemoTest : public ::testing::Test {
protected:
    QPlainTextEdit edit;
    QtMemo memo{&edit};
};

TEST_F(MemoTest, ShowsCrLfAsLineBreaksAndGivesBackTheExactBytes) {
    memo.SetText("caf\xE9\r\n\x80 5\r\n");
    EXPECT_EQ(edit.toPlainText(), QString::fromUtf16(u"caf\u00E9\n\u20AC 5\n"));
    EXPECT_EQ(memo.Text(), "caf\xE9\r\n\x80 5\r\n");
    EXPECT_EQ(memo.LineCount(), 2);
    EXPECT_EQ(memo.Line(1), "\x80 5");
}

TEST_F(MemoTest, ExtendingTheTextOnlyAppendsToTheDocument) {
    memo.SetText("first line\r\nsecond");
    int calls = 0, lastPosition = -1, lastRemoved = -1;
    QObject::connect(edit.document(), &QTextDocument::contentsChange,
                     [&](int position, int removed, int) {
                         ++calls;
                         lastPosition = position;
                         lastRemoved = removed;
                     });
    memo.SetText(memo.Text() + "!");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(lastPosition, int(QString("first line\nsecond").size()));
    EXPECT_EQ(lastRemoved, 0);
    memo.AppendText("\r\nthird");
    EXPECT_EQ(lastRemoved, 0);
    EXPECT_EQ(edit.toPlainText(), "first line\nsecond!\nthird");
    EXPECT_EQ(memo.Text(), "first line\r\nsecond!\r\nthird");
}

TEST_F(MemoTest, CrLfSplitAcrossTwoWritesShowsOneLineBreak) {
    memo.SetText("a\r");
    memo.SetText("a\r\nb");
    EXPECT_EQ(edit.toPlainText(), "a\nb");
    memo.SetText("x\r");
    memo.AppendText("\ny");
    EXPECT_EQ(edit.toPlainText(), "x\ny");
    EXPECT_EQ(memo.Text(), "x\r\ny");
}

TEST_F(MemoTest, ReplacingAndClearingReplaceTheDocument) {
    memo.SetText("long old text");
    memo.SetText("new");
    EXPECT_EQ(edit.toPlainText(), "new");
    memo.Clear();
    EXPECT_EQ(edit.toPlainText(), "");
    EXPECT_EQ(memo.Text(), "");
}

TEST_F(MemoTest, TypedCharactersOutsideTheCodePageAreNotReadBackAndGoWithTheNextWrite) {
    memo.SetText("hi");
    edit.moveCursor(QTextCursor::End);
    QTest::sendKeyEvent(QTest::Click, &edit, Qt::Key_unknown, QString::fromUtf16(u"\U0001F600"),
                        Qt::NoModifier);
    EXPECT_EQ(memo.Text(), "hi");
    // The same text written back still replaces what the widget shows.
    memo.SetText("hi");
    EXPECT_EQ(edit.toPlainText(), "hi");
    QTest::sendKeyEvent(QTest::Click, &edit, Qt::Key_unknown, QString::fromUtf16(u"\u65E5"),
                        Qt::NoModifier);
    memo.AppendText("!");
    EXPECT_EQ(edit.toPlainText(), "hi!");
    EXPECT_EQ(memo.Text(), "hi!");
}

TEST_F(MemoTest, TypedTextIsReadBackWithCrLfAndCodePageBytes) {
    memo.SetText("x");
    edit.moveCursor(QTextCursor::End);
    // Keys that produce letters of no ASCII key, as a keyboard layout delivers them.
    for (QChar c : QString::fromUtf16(u"\u00E9\u20AC"))
        QTest::sendKeyEvent(QTest::Click, &edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    QTest::keyClick(&edit, Qt::Key_Return);
    QTest::keyClicks(&edit, "z");
    EXPECT_EQ(memo.Text(), "x\xE9\x80\r\nz");
    // An engine write after the user edit starts from what the user typed.
    memo.AppendText("!");
    EXPECT_EQ(edit.toPlainText(), QString::fromUtf16(u"x\u00E9\u20AC\nz!"));
}

TEST_F(MemoTest, CaretPositionCountsCrLfAsTwoCharacters) {
    memo.SetText("\r\nab\r\ncd");
    memo.SetCaretPosition(1); // between CR and LF: still before the line's first letter
    EXPECT_EQ(edit.textCursor().position(), 0);
    memo.SetCaretPosition(2);
    EXPECT_EQ(edit.textCursor().position(), 1);
    memo.SetCaretPosition(7);
    EXPECT_EQ(edit.textCursor().position(), 5);
    memo.SetCaretPosition(1000); // past the end: at the end
    EXPECT_EQ(edit.textCursor().position(), 6);
}

// Counts paints of a widget.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

TEST_F(MemoTest, RefreshPaintsBeforeReturning) {
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    QCoreApplication::processEvents();
    PaintCounter counter;
    edit.viewport()->installEventFilter(&counter);
    memo.SetText("typed");
    EXPECT_EQ(counter.paints, 0); // a text change alone only schedules a paint
    memo.Refresh();
    EXPECT_EQ(counter.paints, 1);
}

TEST_F(MemoTest, AppendingLeavesTheCaretAndTheViewWhereTheyWere) {
    edit.resize(200, 60);
    edit.show();
    std::string entry;
    for (int i = 0; i < 50; ++i)
        entry += "line " + std::to_string(i) + "\r\n";
    memo.SetText(entry);
    memo.SetCaretPosition(1);
    const int caret = edit.textCursor().position();
    for (char c : std::string("a remark"))
        memo.AppendText(std::string_view(&c, 1));
    memo.SetText(memo.Text() + "!");
    EXPECT_EQ(edit.textCursor().position(), caret);
    EXPECT_EQ(edit.verticalScrollBar()->value(), 0);
    EXPECT_TRUE(edit.toPlainText().endsWith("line 49\na remark!"));
}
