// What the input line shows as the user types in the window: the typed text after every kind of
// turn, keys typed while a reply was typed, a long pasted line, and characters the code page
// lacks, which are left out.
#include "tests/app/windowtest.h"

#include "app/inputline.h"
#include "app/qtmemo.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTest>
#include <QTextDocument>

namespace {

// The typed text shows: far more inked columns than a caret, and the caret's line is the one in
// view.
void expectShowsTypedText(InputLine* line, const QString& typed, const char* when) {
    QCoreApplication::processEvents();
    const int letters = QString(typed).remove(' ').size();
    EXPECT_GE(inkColumns(line), 2 * letters) << when << ": '" << typed.toStdString() << "'";
    EXPECT_TRUE(line->viewport()->rect().contains(line->cursorRect())) << when;
}

TEST_F(MainWindowTest, TheInputLineShowsWhatIsTypedAfterEveryTurn) {
    writeContent();
    MainWindow& window = start();
    const QString turns[] = {"hello", "i am fine",  "define cat",     "define emu",
                             "hello", "define dog", "nothing to say", "hello"};
    int n = 0;
    for (const QString& text : turns) {
        typeInto(window.inputLine(), text);
        expectShowsTypedText(window.inputLine(), text, qPrintable(QString("turn %1").arg(++n)));
        QTest::keyClick(window.inputLine(), Qt::Key_Return);
        EXPECT_LE(inkColumns(window.inputLine()), 2)
            << "after turn " << n; // empty box, caret at most
    }
    EXPECT_EQ(logLines().size(), 2u + 2 * std::size(turns)); // every turn answered
}

TEST_F(MainWindowTest, TheInputLineShowsWhatIsTypedAfterInputsThatStayOnTheLine) {
    writeContent();
    MainWindow& window = start();
    enter("hello");
    enter("i am fine");
    // Inputs that end the turn early keep their text and Enter's line break; what is typed next
    // goes on the caret's line, which is the one shown.
    const QString kept[] = {"", "?!,", "  ", "hello"};
    for (const QString& text : kept) {
        enter(text);
        typeInto(window.inputLine(), "abc");
        expectShowsTypedText(window.inputLine(), "abc", qPrintable("after '" + text + "'"));
        QTest::keyClick(window.inputLine(), Qt::Key_Backspace);
        QTest::keyClick(window.inputLine(), Qt::Key_Backspace);
        QTest::keyClick(window.inputLine(), Qt::Key_Backspace);
    }
    // An input long enough to wrap: the end being typed stays in view.
    const QString longLine = QString("the quick brown fox jumps over the lazy dog ").repeated(4);
    typeInto(window.inputLine(), longLine + "tail");
    expectShowsTypedText(window.inputLine(), "tail", "long input");
    QTest::keyClick(window.inputLine(), Qt::Key_Return);
    typeInto(window.inputLine(), "after");
    expectShowsTypedText(window.inputLine(), "after", "after the long input");
}

TEST_F(MainWindowTest, TheInputLineShowsKeysTypedWhileAReplyWasTyped) {
    writeContent();
    MainWindow& window = start();
    for (int turn = 0; turn < 4; ++turn) {
        typeInto(window.inputLine(), "hello");
        // Keys pressed during the reply wait in the queue and reach the line after the turn.
        for (QChar c : QStringLiteral("i am fine"))
            QCoreApplication::postEvent(
                window.inputLine(),
                new QKeyEvent(QEvent::KeyPress,
                              c == ' ' ? Qt::Key_Space : Qt::Key_A + (c.unicode() - 'a'),
                              Qt::NoModifier, QString(c)));
        QTest::keyClick(window.inputLine(), Qt::Key_Return);
        expectShowsTypedText(window.inputLine(), "i am fine",
                             qPrintable(QString("turn %1").arg(turn)));
        QTest::keyClick(window.inputLine(), Qt::Key_Return);
    }
}

TEST_F(MainWindowTest, ALongPastedLineIsOneInputAndTheEndTypedAfterItShows) {
    writeContent();
    MainWindow& window = start();
    QString text;
    while (text.size() < 20000)
        text += QStringLiteral("hello there how are you today ");
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(window.inputLine(), Qt::Key_V, Qt::ControlModifier);
    typeInto(window.inputLine(), "tail");
    expectShowsTypedText(window.inputLine(), "tail", "after a long paste");
    // Held in pieces, so that a key costs the same at any length (see the input benchmark).
    EXPECT_GT(window.inputLine()->document()->blockCount(), 10);
    QTest::keyClick(window.inputLine(), Qt::Key_Return);
    const std::vector<std::string> lines = logLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2], "U: " + (text + "tail").toStdString());
    EXPECT_EQ(lines[3], "C: Hello there!hello");
}

TEST_F(MainWindowTest, CharactersOutsideTheCodePageAreLeftOutOfTheInput) {
    writeContent();
    writeFile(path("data2.txt"),
              QByteArray(kDictionary) + "cafe\r\nA small restaurant.\r\n~~~\r\n");
    MainWindow& window = start();
    struct Case {
        QString typed;
        std::vector<std::string> logged; // the turn's log lines
    };
    const Case cases[] = {
        // Answered as "hello" is, not as "hello ?" (the fallback).
        {QString::fromUtf16(u"hello \U0001F600"), {"U: hello", "C: Hello there!hello"}},
        // Nothing is left: an empty input, and the line shows nothing of it.
        {QString::fromUtf16(u"\u65E5\u672C\u8A9E"), {"U: "}},
        {QString::fromUtf16(u"\U0001F600"), {"U: "}},
        // Characters the code page holds stay.
        {QString::fromUtf16(u"caf\u00E9 \u2615 \u201Cok\u201D"),
         {"U: caf\xE9  \x93ok\x94", "C: Well I see."}},
        // An accented word, with an emoji the code page lacks: the entry of "cafe", found
        // without its accent (no log line, as for a singular).
        {QString::fromUtf16(u"define caf\u00E9\U0001F600"), {"U: define caf\xE9"}},
    };
    std::vector<std::string> expected = {"", stamp()};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        enter(c.typed);
        expected.insert(expected.end(), c.logged.begin(), c.logged.end());
        EXPECT_EQ(logLines(), expected);
        // The line holds only Enter's line break: no "?" and nothing left to join the next input.
        QCoreApplication::processEvents();
        EXPECT_EQ(window.inputLine()->toPlainText(), "\n");
        EXPECT_LE(inkColumns(window.inputLine()), 2);
    }
    EXPECT_EQ(window.outputMemo().text(), "\r\ncafe\r\nA small restaurant.\r\n\r\n");
    EXPECT_TRUE(m_boxes.empty());
}

} // namespace
