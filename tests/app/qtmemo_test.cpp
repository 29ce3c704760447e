// The memo adaptor: the engine's single-byte CR LF text shown in a QPlainTextEdit, and read back
// after the user typed into it.
#include "app/qtmemo.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <gtest/gtest.h>
#include <string>

// Each test gets a fresh edit and a memo bound to it; edit is declared first, so it is built
// before the memo and destroyed after it.
class MemoTest : public ::testing::Test {
protected:
    QPlainTextEdit edit;
    QtMemo memo{&edit};
};

TEST_F(MemoTest, ShowsCrLfAsLineBreaksAndGivesBackTheExactBytes) {
    // Each single byte becomes one character in the widget, as the expected string shows, and
    // text() turns each back into the same byte, with every line break again CR LF.
    memo.setText("caf\xE9\r\n\x80 5\r\n");
    EXPECT_EQ(edit.toPlainText(), QString::fromUtf16(u"caf\u00E9\n\u20AC 5\n"));
    EXPECT_EQ(memo.text(), "caf\xE9\r\n\x80 5\r\n");
}

TEST_F(MemoTest, ExtendingTheTextOnlyAppendsToTheDocument) {
    memo.setText("first line\r\nsecond");
    int calls = 0, lastPosition = -1, lastRemoved = -1;
    // contentsChange gives the position, the characters removed and the characters added, so one
    // call with nothing removed shows an append rather than a replaced document.
    QObject::connect(edit.document(), &QTextDocument::contentsChange,
                     [&](int position, int removed, int) {
                         ++calls;
                         lastPosition = position;
                         lastRemoved = removed;
                     });
    memo.setText(memo.text() + "!");
    EXPECT_EQ(calls, 1);
    // Worked number: "first line" (10), one line break (1) and "second" (6) put the append at 17,
    // since the widget holds CR LF as one character.
    EXPECT_EQ(lastPosition, int(QString("first line\nsecond").size()));
    EXPECT_EQ(lastRemoved, 0);
    memo.appendText("\r\nthird");
    EXPECT_EQ(lastRemoved, 0);
    EXPECT_EQ(edit.toPlainText(), "first line\nsecond!\nthird");
    EXPECT_EQ(memo.text(), "first line\r\nsecond!\r\nthird");
}

TEST_F(MemoTest, CrLfSplitAcrossTwoWritesShowsOneLineBreak) {
    // The lone CR must not become a break of its own once the LF arrives in the next write.
    memo.setText("a\r");
    memo.setText("a\r\nb");
    EXPECT_EQ(edit.toPlainText(), "a\nb");
    memo.setText("x\r");
    memo.appendText("\ny");
    EXPECT_EQ(edit.toPlainText(), "x\ny");
    EXPECT_EQ(memo.text(), "x\r\ny");
}

TEST_F(MemoTest, ReplacingAndClearingReplaceTheDocument) {
    memo.setText("long old text");
    memo.setText("new");
    EXPECT_EQ(edit.toPlainText(), "new");
    memo.clear();
    EXPECT_EQ(edit.toPlainText(), "");
    EXPECT_EQ(memo.text(), "");
}

TEST_F(MemoTest, TypedCharactersOutsideTheCodePageAreNotReadBackAndGoWithTheNextWrite) {
    memo.setText("hi");
    edit.moveCursor(QTextCursor::End);
    // This character has no single byte in the code page, so text() leaves it out and still
    // returns "hi".
    QTest::sendKeyEvent(QTest::Click, &edit, Qt::Key_unknown, QString::fromUtf16(u"\U0001F600"),
                        Qt::NoModifier);
    EXPECT_EQ(memo.text(), "hi");
    // The same text written back still replaces what the widget shows.
    memo.setText("hi");
    EXPECT_EQ(edit.toPlainText(), "hi");
    // Another such character is typed; the next append starts again from the text the memo can
    // read back, so the widget then shows "hi!" without it.
    QTest::sendKeyEvent(QTest::Click, &edit, Qt::Key_unknown, QString::fromUtf16(u"\u65E5"),
                        Qt::NoModifier);
    memo.appendText("!");
    EXPECT_EQ(edit.toPlainText(), "hi!");
    EXPECT_EQ(memo.text(), "hi!");
}

TEST_F(MemoTest, TypedTextIsReadBackWithCrLfAndCodePageBytes) {
    memo.setText("x");
    edit.moveCursor(QTextCursor::End);
    // Keys that produce letters of no ASCII key, as a keyboard layout delivers them.
    for (QChar c : QString::fromUtf16(u"\u00E9\u20AC"))
        QTest::sendKeyEvent(QTest::Click, &edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    QTest::keyClick(&edit, Qt::Key_Return);
    QTest::keyClicks(&edit, "z");
    // Trace: the two typed letters come back as the bytes E9 and 80, and Return comes back as CR
    // LF before "z".
    EXPECT_EQ(memo.text(), "x\xE9\x80\r\nz");
    // An engine write after the user edit starts from what the user typed.
    memo.appendText("!");
    EXPECT_EQ(edit.toPlainText(), QString::fromUtf16(u"x\u00E9\u20AC\nz!"));
}

TEST_F(MemoTest, CaretPositionCountsCrLfAsTwoCharacters) {
    memo.setText("\r\nab\r\ncd");
    // Byte 2 is "a", widget position 1; byte 7 is "d", position 5 in "\nab\ncd"; 1000 is clamped
    // to the length, 6.
    memo.setCaretPosition(1); // between CR and LF: still before the line's first letter
    EXPECT_EQ(edit.textCursor().position(), 0);
    memo.setCaretPosition(2);
    EXPECT_EQ(edit.textCursor().position(), 1);
    memo.setCaretPosition(7);
    EXPECT_EQ(edit.textCursor().position(), 5);
    memo.setCaretPosition(1000); // past the end: at the end
    EXPECT_EQ(edit.textCursor().position(), 6);
}

// Counts paints of a widget.
class PaintCounter : public QObject {
public:
    int paints = 0;
    // Returning false lets every paint reach the viewport; the filter only counts.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

TEST_F(MemoTest, RefreshPaintsBeforeReturning) {
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    // Paints queued by showing the window are flushed here so they are not counted below.
    QCoreApplication::processEvents();
    PaintCounter counter;
    edit.viewport()->installEventFilter(&counter);
    memo.setText("typed");
    EXPECT_EQ(counter.paints, 0); // a text change alone only schedules a paint
    memo.refresh();
    EXPECT_EQ(counter.paints, 1);
}

TEST_F(MemoTest, AppendingLeavesTheCaretAndTheViewWhereTheyWere) {
    // Sixty pixels is too short for 50 lines, so the view could scroll if an append moved it.
    edit.resize(200, 60);
    edit.show();
    std::string entry;
    for (int i = 0; i < 50; ++i)
        entry += "line " + std::to_string(i) + "\r\n";
    memo.setText(entry);
    memo.setCaretPosition(1);
    const int caret = edit.textCursor().position();
    // Bytes are appended one at a time, then setText only extends the text; neither may move the
    // caret or scroll.
    for (char c : std::string("a remark"))
        memo.appendText(std::string_view(&c, 1));
    memo.setText(memo.text() + "!");
    EXPECT_EQ(edit.textCursor().position(), caret);
    EXPECT_EQ(edit.verticalScrollBar()->value(), 0);
    EXPECT_TRUE(edit.toPlainText().endsWith("line 49\na remark!"));
}
