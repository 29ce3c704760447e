// The input line on its own: every typed character reaches the handler before the line inserts
// it, and a long line held in pieces reads, edits, copies and undoes as the text typed.
#include "app/inputline.h"
#include "app/linepieces.h"
#include "app/qtmemo.h"
#include "tests/support/seededrandom.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <string>
#include <vector>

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
        const std::string read = memo.text();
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
    std::mt19937_64 rng = seededRandom();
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
    EXPECT_EQ(memo.text(), "");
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

// A clipboard owner that answers one request for its text and then is gone, as a program that
// serves one paste and exits: every later request finds nothing and is counted. Held by the
// clipboard, which deletes it; the count lives with the test.
class OneShotOwner : public QMimeData {
public:
    OneShotOwner(QString text, int& lateRequests)
        : m_text(std::move(text)), m_lateRequests(lateRequests) {}
    QStringList formats() const override { return {QStringLiteral("text/plain")}; }
    bool hasFormat(const QString& type) const override { return formats().contains(type); }

protected:
    QVariant retrieveData(const QString& type, QMetaType) const override {
        if (m_answered) {
            ++m_lateRequests;
            return {};
        }
        if (type != QLatin1String("text/plain"))
            return {};
        m_answered = true;
        return m_text;
    }

private:
    QString m_text;
    int& m_lateRequests;
    mutable bool m_answered = false;
};

// Ctrl+V from an owner that answers once: the text it gave is pasted (a short line as it is, a
// line of a megabyte with CR LF breaks inside, into the middle of a long line, in pieces), the
// data object is not asked again after its one answer (the window system's clipboard deletes
// it when its owner leaves), and the pasted text is drawn.
TEST_F(LongLineTest, PasteFromAnOwnerThatAnswersOnceTakesItsTextWithOneRequest) {
    QString longLine;
    for (int i = 0; longLine.size() < 1000000; ++i)
        longLine += QStringLiteral("word%1 ").arg(i);
    struct Case {
        const char* name;
        QString before;
        int caret;
        QString pasted;
        QString expected; // the line's text afterwards, line breaks as '\n'
    };
    const QString start = QString(3000, QLatin1Char('s'));
    const Case cases[] = {
        {"short", "", 0, "hello there", "hello there"},
        {"long, into a long line", start, 1500, longLine + "\r\nnext\rlast",
         start.left(1500) + longLine + "\nnext\nlast" + start.mid(1500)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        line.clear();
        if (!c.before.isEmpty())
            paste(c.before);
        moveTo(c.caret, false);
        int lateRequests = 0;
        QGuiApplication::clipboard()->setMimeData(new OneShotOwner(c.pasted, lateRequests));
        QTest::keyClick(&line, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(lateRequests, 0) << "the data object was asked again after its owner left";
        model = c.expected;
        expectInPieces(c.name);
    }

    // What is drawn: the short paste's text shows as dark pixels on the light box.
    line.clear();
    int lateRequests = 0;
    QGuiApplication::clipboard()->setMimeData(new OneShotOwner("MMMM", lateRequests));
    const QImage empty = line.grab().toImage();
    QTest::keyClick(&line, Qt::Key_V, Qt::ControlModifier);
    const QImage pasted = line.grab().toImage();
    int changed = 0;
    for (int y = 0; y < pasted.height(); ++y)
        for (int x = 0; x < pasted.width(); ++x)
            changed += pasted.pixel(x, y) != empty.pixel(x, y);
    EXPECT_GT(changed, 20) << "the pasted text is not drawn";
}
