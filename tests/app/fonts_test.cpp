// The faces the windows draw with: the bundled face is the one drawn, the width tables that the
// dictionary store and the dictionary generator use agree with it, the output pane's text width
// is the real one, and what is drawn breaks lines only where the text breaks them.
#include "app/cp1252.h"
#include "app/errorbox.h"
#include "app/helpwindow.h"
#include "app/inputline.h"
#include "app/mainwindow.h"
#include "app/welcometext.h"
#include "dictionary/glyphwidths.h"
#include "tests/support/fakeruntime.h"
#include "tests/support/seededrandom.h"
#include "tests/support/tempdir.h"

#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QImage>
#include <QRawFont>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <gtest/gtest.h>

#include <random>

namespace {

// Width that a Windows-1252 line without trailing blanks needs in the output pane's face, from
// the tables: its advances and its last glyph's ink past its advance.
double paneWidth(const std::string& line) {
    long units =
        line.empty() ? 0 : glyphwidths::kPaneOverhang[static_cast<unsigned char>(line.back())];
    for (char c : line)
        units += glyphwidths::kPaneAdvance[static_cast<unsigned char>(c)];
    return double(units) / glyphwidths::kPaneUnit;
}

// Which text rows of a grabbed viewport hold ink: row k spans rowHeight pixels from
// top + k * rowHeight, and counts as inked when a pixel of its middle rows (through the small
// letters) is much darker than the background. A line broken in two pushes every later line one
// row down, so the pattern shows each break that the text does not have.
std::vector<bool> inkedRows(const QImage& image, int top, int rowHeight, int rows) {
    const int background = qGray(image.pixel(image.width() - 1, image.height() - 1));
    std::vector<bool> inked;
    for (int k = 0; k < rows; ++k) {
        bool ink = false;
        const int middle = top + k * rowHeight + rowHeight / 2;
        for (int y = middle - 2; y <= middle + 1 && y < image.height(); ++y)
            for (int x = 0; x < image.width() && !ink; ++x)
                ink = qGray(image.pixel(x, y)) + 96 < background;
        inked.push_back(ink);
    }
    return inked;
}

// The rows of a pane's text that should hold ink: one for each line with text.
std::vector<bool> rowsWithText(const QStringList& lines, int rows) {
    std::vector<bool> expected(rows, false);
    for (int i = 0; i < lines.size() && i < rows; ++i)
        expected[i] = !lines[i].trimmed().isEmpty();
    return expected;
}

// Height of a pane's rows, from its first line.
int rowHeight(QPlainTextEdit* edit) {
    return qRound(edit->document()->begin().layout()->lineAt(0).height());
}

// Rows that the edit's own layout gives each paragraph (block) of its text.
std::vector<int> layoutRows(QPlainTextEdit* edit) {
    std::vector<int> rows;
    for (QTextBlock b = edit->document()->begin(); b.isValid(); b = b.next())
        rows.push_back(b.layout()->lineCount());
    return rows;
}

// Each of lines (the edit's whole text) laid out on one row, and drawn so: seen from its top,
// the grabbed viewport holds ink on exactly the rows of the lines with text.
void expectOneRowEach(QPlainTextEdit* edit, const QStringList& lines) {
    EXPECT_EQ(layoutRows(edit), std::vector<int>(lines.size(), 1));
    edit->verticalScrollBar()->setValue(0);
    const int margin = static_cast<int>(edit->document()->documentMargin());
    const int rows = edit->viewport()->height() / rowHeight(edit) - 1;
    ASSERT_GT(rows, lines.size());
    EXPECT_EQ(inkedRows(edit->viewport()->grab().toImage(), margin, rowHeight(edit), rows),
              rowsWithText(lines, rows));
}

// Lines of dictionary-like words, each as long as the pane's text width allows by the table;
// beside each, the same line with the next word, which the table says is too wide.
struct NearLimitLines {
    std::vector<std::string> fitting, overflowing;
};

// Words with capitals, digits and punctuation, and pairs that the face kerns ("Ty", "AV", "W."),
// which draw narrower than their advances add up to.
const std::vector<std::string> kKernedWords = {
    "spew,",     "spue,",     "chuck,",        "a",     "the",    "of",       "(verb)",
    "WordNet",   "Typically", "AVOWAL",        "We're", "Yours,", "1.",       "\"quoted\"",
    "mmm",       "illicit",   "fill",          "W.",    "Lay",    "to",       "T-shirt",
    "\xE9t\xE9", "\xC9mile;", "\x93smart\x94", "1998",  "\x97",   "Synonyms:"};
// Words that the face does not kern: drawn exactly as wide as their advances add up to.
const std::vector<std::string> kPlainWords = {"spue",    "chuck", "a",  "the",  "of",   "mmm",
                                              "illicit", "fill",  "to", "1998", "shop", "idiom"};

NearLimitLines makeNearLimitLines(std::mt19937_64& rng, int count,
                                  const std::vector<std::string>& words) {
    NearLimitLines out;
    for (int i = 0; i < count; ++i) {
        std::string line = "    ";
        std::string next;
        for (;;) {
            next = words[rng() % words.size()];
            if (paneWidth(line + " " + next) > glyphwidths::kPaneTextWidth)
                break;
            line += (line.size() > 4 ? " " : "") + next;
        }
        out.fitting.push_back(line);
        out.overflowing.push_back(line + " " + next);
    }
    return out;
}

class FontsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_oldDir = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(m_dir.path())));
        m_previousBox = errorbox::setPresenter(
            [this](QWidget*, const std::string& text) { m_boxes.push_back(text); });
        m_dir.write("data.txt", "opener\r\nWell\r\n\r\ncloser\r\nI see.\r\n\r\n"
                                "remark\r\nNice day.\r\n");
    }

    void TearDown() override {
        m_window.reset();
        errorbox::setPresenter(m_previousBox);
        QDir::setCurrent(m_oldDir);
    }

    MainWindow& start(const std::string& dictionary) {
        m_dir.write("data2.txt", dictionary);
        m_window = std::make_unique<MainWindow>(m_runtime, [] { throw std::logic_error("exit"); });
        m_window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        EXPECT_TRUE(m_boxes.empty());
        return *m_window;
    }

    TempDir m_dir;
    QString m_oldDir;
    FakeRuntime m_runtime;
    errorbox::Presenter m_previousBox;
    std::vector<std::string> m_boxes;
    std::unique_ptr<MainWindow> m_window;
};

TEST_F(FontsTest, TheWidthTablesAreTheFacesTheWindowsDrawWith) {
    MainWindow& window = start("~~~\r\ncat\r\nA small feline.\r\n~~~\r\n");
    const QFont windowFont = window.font(); // the face the dictionary's line wrapping measures
    const QFont paneFont = window.outputPane()->font();
    EXPECT_EQ(QFontInfo(windowFont).family(), "Liberation Sans");
    EXPECT_EQ(QFontInfo(windowFont).pixelSize(), 11);
    EXPECT_FALSE(QFontInfo(windowFont).bold());
    EXPECT_EQ(QFontInfo(paneFont).family(), "Liberation Sans");
    EXPECT_EQ(QFontInfo(paneFont).pixelSize(), 13);
    EXPECT_TRUE(QFontInfo(paneFont).bold());
    // The faces drawn are the bundled files, not whatever version the machine has installed.
    for (const auto& [font, file] : {std::pair{windowFont, ":/fonts/LiberationSans-Regular.ttf"},
                                     std::pair{paneFont, ":/fonts/LiberationSans-Bold.ttf"}}) {
        const QRawFont bundled(QString::fromLatin1(file), font.pixelSize());
        ASSERT_TRUE(bundled.isValid()) << file;
        EXPECT_EQ(QRawFont::fromFont(font).fontTable("head"), bundled.fontTable("head")) << file;
    }

    const QFontMetrics windowMetrics(windowFont);
    const QFontMetricsF paneMetrics(paneFont);
    int widest = 0;
    for (int b = 0; b < 256; ++b) {
        const QString ch = cp1252::toQString(std::string(1, static_cast<char>(b)));
        EXPECT_EQ(glyphwidths::kAdvance[b], windowMetrics.horizontalAdvance(ch)) << "byte " << b;
        EXPECT_NEAR(double(glyphwidths::kPaneAdvance[b]) / glyphwidths::kPaneUnit,
                    paneMetrics.horizontalAdvance(ch), 0.5 / glyphwidths::kPaneUnit)
            << "byte " << b;
        EXPECT_NEAR(double(glyphwidths::kPaneOverhang[b]) / glyphwidths::kPaneUnit,
                    std::max(0.0, -paneMetrics.rightBearing(ch.at(0))),
                    0.5 / glyphwidths::kPaneUnit)
            << "byte " << b;
        if (b != '\t') // a tab moves to the next tab stop
            widest = std::max<int>(widest, glyphwidths::kAdvance[b]);
    }
    EXPECT_EQ(widest, glyphwidths::kMaxAdvance);

    // The pane lays a line out in its viewport less the document margin on both sides, at the
    // window's client size.
    const int textWidth = window.outputPane()->viewport()->width() -
                          2 * static_cast<int>(window.outputPane()->document()->documentMargin());
    EXPECT_EQ(textWidth, glyphwidths::kPaneTextWidth);
}

// An entry whose lines the table measures within the pane's text width is drawn one row a line;
// one word more, and the pane breaks the line: the table and the width are neither too narrow
// nor too generous.
TEST_F(FontsTest, AnEntryWithinThePaneTextWidthIsDrawnWithoutExtraBreaks) {
    std::mt19937_64 rng = seededRandom();
    const NearLimitLines kerned = makeNearLimitLines(rng, 7, kKernedWords);
    const NearLimitLines plain = makeNearLimitLines(rng, 7, kPlainWords);
    QStringList shown = {QString(), QStringLiteral("longword")};
    std::string dictionary = "~~~\r\nlongword\r\n";
    for (const NearLimitLines* lines : {&kerned, &plain}) {
        for (const std::string& line : lines->fitting) {
            dictionary += line + "\r\n";
            shown << cp1252::toQString(line);
        }
    }
    shown << QString() << QString();
    MainWindow& window = start(dictionary + "~~~\r\n");

    for (char c : std::string("define longword"))
        QTest::keyClick(window.inputLine(), c);
    QTest::keyClick(window.inputLine(), Qt::Key_Return);
    ASSERT_EQ(window.outputPane()->toPlainText(), shown.join('\n'));
    expectOneRowEach(window.outputPane(), shown);

    // Plain lines one word too wide by the table break in the pane.
    for (const std::string& line : plain.overflowing) {
        if (paneWidth(line) <= glyphwidths::kPaneTextWidth + 1)
            continue; // within the rounding of the table's entries
        window.outputPane()->setPlainText(cp1252::toQString(line));
        EXPECT_EQ(layoutRows(window.outputPane()), std::vector<int>{2})
            << line << " (" << paneWidth(line) << " px by the table)";
    }
}

// The help text's lines are drawn one row each: it breaks only where its own line breaks are.
TEST_F(FontsTest, TheHelpTextIsDrawnWithItsOwnLineBreaksOnly) {
    HelpWindow help;
    help.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&help));
    const QStringList text = welcometext::helpLines();
    ASSERT_EQ(help.helpText()->document()->blockCount(), text.size());
    expectOneRowEach(help.helpText(), text);
}

} // namespace
