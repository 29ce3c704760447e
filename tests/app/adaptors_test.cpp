// The pieces between the engine and Qt: Windows-1252 conversion, the memo adaptor, the idle timer
// adaptor and the error box hook.
#include "app/cp1252.h"
#include "app/errorbox.h"
#include "app/inputline.h"
#include "app/linepieces.h"
#include "app/qtidletimer.h"
#include "app/qtmemo.h"
#include "platform/exception.h"
#include "tests/support/seededrandom.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <set>
#include <vector>

// ---- Windows-1252 ---------------------------------------------------------------------------

TEST(Cp1252, EveryByteSurvivesTheRoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    const QString shown = cp1252::toQString(all);
    ASSERT_EQ(shown.size(), 256);
    EXPECT_EQ(cp1252::fromQString(shown), all);
}

TEST(Cp1252, MapsTheCodePageCharacters) {
    struct Case {
        unsigned char byte;
        char16_t unicode;
    };
    const Case cases[] = {
        {0x41, u'A'},   {0x80, 0x20AC}, {0x8A, 0x0160}, {0x92, 0x2019}, {0x96, 0x2013},
        {0x9F, 0x0178}, {0x81, 0x0081}, {0xA0, 0x00A0}, {0xE9, 0x00E9}, {0xFF, 0x00FF},
    };
    for (const Case& c : cases) {
        const std::string byte(1, static_cast<char>(c.byte));
        EXPECT_EQ(cp1252::toQString(byte), QString(QChar(c.unicode))) << int(c.byte);
        EXPECT_EQ(cp1252::fromQString(QString(QChar(c.unicode))), byte) << int(c.byte);
    }
}

TEST(Cp1252, CharactersOutsideTheCodePageAreLeftOut) {
    struct Case {
        QString text;
        std::string bytes;
        bool leftOut;
    };
    const Case cases[] = {
        // U+0100, a CJK character, U+0080 (a C1 control the code page puts the euro sign on), an
        // emoji (a surrogate pair, one character) and a lone surrogate.
        {QString::fromUtf16(u"a\u0100b\u4E2Dc\u0080d\U0001F600e"), "abcde", true},
        {QString::fromUtf16(u"\U0001F600\u65E5"), "", true},
        {QString(QChar(0xD800)) + "x", "x", true},
        {QString::fromUtf16(u"caf\u00E9 \u20AC?"), "caf\xE9 \x80?", false},
    };
    for (const Case& c : cases) {
        bool leftOut = !c.leftOut;
        EXPECT_EQ(cp1252::fromQString(c.text, &leftOut), c.bytes);
        EXPECT_EQ(leftOut, c.leftOut) << c.bytes;
    }
}

// ---- Memo adaptor ---------------------------------------------------------------------------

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

// ---- Idle timer -----------------------------------------------------------------------------

TEST(QtIdleTimerTest, TicksOnlyWhileEnabled) {
    QtIdleTimer timer(20);
    int ticks = 0;
    timer.setOnTimer([&] { ++ticks; });
    QTest::qWait(80);
    EXPECT_EQ(ticks, 0); // created disabled
    timer.SetEnabled(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 2; }, 2000));
    timer.SetEnabled(false);
    const int stopped = ticks;
    QTest::qWait(80);
    EXPECT_EQ(ticks, stopped);
}

TEST(QtIdleTimerTest, RestartingPostponesTheTick) {
    QtIdleTimer timer(200);
    int ticks = 0;
    timer.setOnTimer([&] { ++ticks; });
    timer.SetEnabled(true);
    // Keep restarting, as key presses do, for well over one interval.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 500) {
        timer.SetEnabled(false);
        timer.SetEnabled(true);
        QTest::qWait(20);
    }
    EXPECT_EQ(ticks, 0);
    timer.SetInterval(10);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 1; }, 2000));
}

TEST(QtIdleTimerTest, ATickThatSetsTheIntervalCanRunNestedInsideItself) {
    // The idle remark sets a new interval and then processes messages while it types; a tick
    // that falls due meanwhile runs inside it.
    QtIdleTimer timer(10);
    int depth = 0, deepest = 0, ticks = 0;
    timer.setOnTimer([&] {
        ++ticks;
        ++depth;
        deepest = std::max(deepest, depth);
        timer.SetInterval(10);
        if (depth == 1) {
            QElapsedTimer clock;
            clock.start();
            while (deepest < 2 && clock.elapsed() < 2000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        --depth;
    });
    timer.SetEnabled(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 2; }, 3000));
    timer.SetEnabled(false);
    EXPECT_EQ(deepest, 2);
}

TEST(QtIdleTimerTest, TicksOnTimeNeverEarly) {
    // Eight timers of 2000 ms started 13 ms apart, so that their due times fall at different
    // fractions of a second: a coarse timer would move several of them by up to 100 ms, to the
    // nearest round fraction, early as often as late. A busy machine only makes a tick late, so
    // no tick may be early, and the best must be on time.
    constexpr int kTimers = 8, kInterval = 2000;
    std::vector<std::unique_ptr<QtIdleTimer>> timers;
    std::vector<QElapsedTimer> clocks(kTimers);
    std::vector<qint64> ticked(kTimers, -1);
    for (int i = 0; i < kTimers; ++i) {
        timers.push_back(std::make_unique<QtIdleTimer>(kInterval));
        QtIdleTimer* timer = timers.back().get();
        timer->setOnTimer([&, i, timer] {
            if (ticked[i] < 0)
                ticked[i] = clocks[i].elapsed();
            timer->SetEnabled(false);
        });
        clocks[i].start();
        timer->SetEnabled(true);
        QTest::qWait(13);
    }
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return std::none_of(ticked.begin(), ticked.end(), [](qint64 t) { return t < 0; }); },
        10000));
    QStringList shown;
    for (int i = 0; i < kTimers; ++i) {
        EXPECT_GE(ticked[i], kInterval - 10) << "timer " << i << " ticked early";
        shown << QString::number(ticked[i]);
    }
    ::testing::Test::RecordProperty("ticked_ms", shown.join(' ').toStdString());
    EXPECT_LE(*std::min_element(ticked.begin(), ticked.end()), kInterval + 40);
}

// ---- Error box ------------------------------------------------------------------------------

TEST(ErrorBoxTest, AFailureLeavingAHandlerShowsItsMessageWithAFullStop) {
    std::vector<std::string> shown;
    const auto previous =
        errorbox::setPresenter([&](QWidget*, const std::string& text) { shown.push_back(text); });
    bool after = false;
    errorbox::guard(nullptr, [] { throw Exception("File not found"); });
    errorbox::guard(nullptr, [&] { after = true; });
    errorbox::setPresenter(previous);
    EXPECT_TRUE(after);
    EXPECT_EQ(shown, std::vector<std::string>{"File not found."});
}

// ---- Input line -----------------------------------------------------------------------------

TEST(InputLineTest, EveryTypedCharacterReachesTheHandlerBeforeTheLineInsertsIt) {
    InputLine line;
    std::vector<std::pair<int, QString>> seen; // key code and the line's text at that moment
    line.setOnKeyPress(
        [&](char key) { seen.emplace_back(static_cast<unsigned char>(key), line.toPlainText()); });
    QTest::keyClicks(&line, "a");
    QTest::keyClick(&line, Qt::Key_Return);
    QTest::keyClick(&line, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::sendKeyEvent(QTest::Click, &line, Qt::Key_unknown, QString(QChar(0x20AC)),
                        Qt::NoModifier);
    // A key whose character the code page lacks is a key press, but no character of the text.
    QTest::sendKeyEvent(QTest::Click, &line, Qt::Key_unknown, QString::fromUtf16(u"\U0001F600"),
                        Qt::NoModifier);
    QTest::keyClick(&line, Qt::Key_Shift); // no character: not a key press for the handler
    QTest::keyClick(&line, Qt::Key_Left);
    // A letter composed by an input method (a dead key, for instance).
    QInputMethodEvent composed;
    composed.setCommitString(QString(QChar(0xE9)));
    QCoreApplication::sendEvent(&line, &composed);

    const std::vector<std::pair<int, QString>> expected = {
        {'a', ""},
        {13, "a"},
        {13, "a\n"},
        {0x80, "a\n\n"},
        {0, QString::fromUtf16(u"a\n\n\u20AC")},
        {0xE9, QString::fromUtf16(u"a\n\n\u20AC\U0001F600")}};
    EXPECT_EQ(seen, expected);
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

// ---- Long input lines -----------------------------------------------------------------------

// The input line with its memo adaptor, driven by keys as a user drives it, beside a plain
// string of what the user has typed so far.
class LongLineTest : public ::testing::Test {
protected:
    LongLineTest() {
        line.resize(850, 25);
        line.show();
    }

    // The position in the document of the model's position p; at a break between pieces, the
    // end of the first piece or the start of the next (the two sides of one place in the text).
    int documentPosition(int p, bool laterSide) const {
        int seen = 0;
        for (QTextBlock b = line.document()->begin(); b.isValid(); b = b.next()) {
            if (b != line.document()->begin() && !linepieces::continuesLine(b))
                ++seen; // a line break
            const int length = b.length() - 1;
            const bool laterPieceStartsHere =
                laterSide && p == seen + length && linepieces::continuesLine(b.next());
            if (p <= seen + length && !laterPieceStartsHere)
                return b.position() + (p - seen);
            seen += length;
        }
        return line.document()->characterCount() - 1;
    }
    void moveTo(int p, bool laterSide) {
        QTextCursor cursor = line.textCursor();
        cursor.setPosition(documentPosition(p, laterSide));
        line.setTextCursor(cursor);
    }
    void selectRange(int from, int to, bool laterSide) {
        QTextCursor cursor = line.textCursor();
        cursor.setPosition(documentPosition(from, laterSide));
        cursor.setPosition(documentPosition(to, true), QTextCursor::KeepAnchor);
        line.setTextCursor(cursor);
    }
    void paste(const QString& text) {
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(&line, Qt::Key_V, Qt::ControlModifier);
    }

    // The adaptor reads the model's text, and every block is a piece of bounded length.
    void expectInPieces(const std::string& when) {
        std::string crlf;
        for (char c : model.toStdString()) {
            if (c == '\n')
                crlf += '\r';
            crlf += c;
        }
        const std::string read = memo.Text();
        if (read != crlf) {
            // Where the two part, with a little of each around it (the texts are long).
            const size_t at =
                std::mismatch(read.begin(), read.begin() + std::min(read.size(), crlf.size()),
                              crlf.begin())
                    .first -
                read.begin();
            const size_t from = at < 20 ? 0 : at - 20;
            FAIL() << when << ": the text read differs at " << at << " of " << crlf.size()
                   << "\n read:     ..." << read.substr(from, 60) << "\n expected: ..."
                   << crlf.substr(from, 60);
        }
        for (QTextBlock b = line.document()->begin(); b.isValid(); b = b.next())
            ASSERT_LE(b.length() - 1, linepieces::kLongestPiece) << when;
    }
    // The model's positions of the breaks between pieces.
    std::vector<int> breakPositions() const {
        std::vector<int> at;
        int seen = 0;
        for (QTextBlock b = line.document()->begin(); b.isValid(); b = b.next()) {
            if (linepieces::continuesLine(b))
                at.push_back(seen);
            else if (b != line.document()->begin())
                ++seen;
            seen += b.length() - 1;
        }
        return at;
    }
    int pieceBreaks() const {
        int breaks = 0;
        for (QTextBlock b = line.document()->begin(); b.isValid(); b = b.next())
            breaks += linepieces::continuesLine(b);
        return breaks;
    }

    InputLine line;
    QtMemo memo{&line};
    QString model;
};

TEST_F(LongLineTest, EditsAnywhereInALongLineGiveTheTextTypedAndUndoGivesItBack) {
    std::mt19937_64 rng =
        SeededRandom("LongLineTest.EditsAnywhereInALongLineGiveTheTextTypedAndUndoGivesItBack");
    const auto draw = [&rng](int n) { return static_cast<int>(rng() % unsigned(n)); };
    const auto words = [&](int size) {
        QString text;
        while (text.size() < size)
            text += QString(QChar('a' + draw(26))).repeated(1 + draw(7)) + ' ';
        return text.left(size);
    };
    paste(words(6000));
    model = words(0) + QGuiApplication::clipboard()->text();
    expectInPieces("first paste");
    ASSERT_GT(pieceBreaks(), 5);

    int maxBreaks = 0;
    std::set<QString> texts = {QString(), model}; // every text the line has had
    for (int step = 0; step < 400; ++step) {
        // One edit in three at a break between pieces (on either side of it) or at the start
        // of a line.
        std::vector<int> breaks = breakPositions();
        for (int i = 0; i < model.size(); ++i)
            if (model[i] == QLatin1Char('\n'))
                breaks.push_back(i + 1);
        const int p = !breaks.empty() && draw(3) == 0 ? breaks[draw(int(breaks.size()))]
                                                      : draw(int(model.size()) + 1);
        const bool laterSide = draw(2) == 1;
        moveTo(p, laterSide);
        std::string what;
        switch (draw(8)) {
        case 0:
        case 1: {
            const char c = draw(5) == 0 ? ' ' : char('a' + draw(26));
            QTest::keyClick(&line, c);
            model.insert(p, QLatin1Char(c));
            what = "type";
            break;
        }
        case 2:
            QTest::keyClick(&line, Qt::Key_Backspace);
            if (p > 0)
                model.remove(p - 1, 1);
            what = "backspace";
            break;
        case 3:
            QTest::keyClick(&line, Qt::Key_Delete);
            model.remove(p, 1);
            what = "delete";
            break;
        case 4:
            QTest::keyClick(&line, Qt::Key_Return);
            model.insert(p, QLatin1Char('\n'));
            what = "enter";
            break;
        case 5: {
            const QString chunk = words(1 + draw(draw(4) == 0 ? 3000 : 40)) +
                                  (draw(3) == 0 ? QStringLiteral("\nnext line") : QString());
            paste(chunk);
            model.insert(p, chunk);
            what = "paste";
            break;
        }
        default: {
            const int to = std::min<int>(int(model.size()), p + 1 + draw(draw(4) == 0 ? 2500 : 30));
            if (to == p) // at the end: nothing to select
                break;
            selectRange(p, to, laterSide);
            QTest::keyClick(&line, Qt::Key_Delete);
            model.remove(p, to - p);
            what = "delete selection";
            break;
        }
        }
        expectInPieces("step " + std::to_string(step) + ": " + what + " at " + std::to_string(p));
        maxBreaks = std::max(maxBreaks, pieceBreaks());
        texts.insert(model);
    }
    EXPECT_GT(maxBreaks, 5);

    // Undo goes back through texts the line has had to the empty line, redo to the last text.
    const QString last = model;
    const auto expectAnEarlierText = [&](const char* what) {
        const QString now = linepieces::text(*line.document());
        ASSERT_TRUE(texts.count(now)) << what << " gave a text the line never had";
    };
    while (line.document()->isUndoAvailable()) {
        QTest::keyClick(&line, Qt::Key_Z, Qt::ControlModifier);
        expectAnEarlierText("undo");
    }
    EXPECT_EQ(memo.Text(), "");
    while (line.document()->isRedoAvailable()) {
        QTest::keyClick(&line, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        expectAnEarlierText("redo");
    }
    model = last;
    expectInPieces("after undo and redo");
}

TEST_F(LongLineTest, CopyJoinsThePiecesAndAShortenedLineIsOneBlockAgain) {
    // Two long lines.
    QString text;
    for (int i = 0; text.size() < 3000; ++i)
        text += QStringLiteral("word%1 ").arg(i);
    paste(text + '\n' + text);
    model = text + '\n' + text;
    expectInPieces("pasted");
    ASSERT_GE(pieceBreaks(), 4);

    // A selection over the breaks is copied as the characters typed.
    selectRange(100, 2900, false);
    QTest::keyClick(&line, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text.mid(100, 2800));

    // The context menu's Cut and Delete of a selection from the start of a block that ends in a
    // block of the other kind: from a piece of the first line into the second line, and from
    // the start of the second line into one of its pieces.
    struct Case {
        const char* item;
        int from;
        int to;
    };
    const int secondLine = int(text.size()) + 1;
    const Case cases[] = {
        {"edit-cut", breakPositions().front(), secondLine + 200},
        {"edit-delete", secondLine, secondLine + 1500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        line.clear();
        paste(text + '\n' + text);
        model = text + '\n' + text;
        selectRange(c.from, c.to, true);
        QTimer::singleShot(0, [item = c.item] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            for (QAction* action : menu->actions())
                if (action->objectName() == QLatin1String(item))
                    action->trigger();
            menu->close();
        });
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5),
                                line.mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(line.viewport(), &click);
        if (QLatin1String(c.item) == QLatin1String("edit-cut")) {
            EXPECT_EQ(QGuiApplication::clipboard()->text(), model.mid(c.from, c.to - c.from));
        }
        model.remove(c.from, c.to - c.from);
        expectInPieces(c.item);
    }

    // Deleting back to a short line leaves it one block, as an ordinary line is.
    line.clear();
    paste(text);
    model = text;
    moveTo(int(model.size()), false);
    while (model.size() > 10) {
        QTest::keyClick(&line, Qt::Key_Backspace);
        model.chop(1);
    }
    expectInPieces("shortened");
    EXPECT_EQ(line.document()->blockCount(), 1);
}
