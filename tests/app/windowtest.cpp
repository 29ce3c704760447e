// The window tests' shared fixture and helpers.
#include "tests/app/windowtest.h"

#include "app/desktopwait.h"
#include "app/inputline.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRect>
#include <QTest>

// Prints a QString as its UTF-8 text in double quotes, so failure messages show the characters
// rather than an object dump.
void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

// Writes a rectangle as width x height + x + y; for example, 200 by 30 at (5, 10) prints
// "200x30+5+10".
void PrintTo(const QRect& r, std::ostream* os) {
    *os << r.width() << 'x' << r.height() << '+' << r.x() << '+' << r.y();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A failed ASSERT inside this void helper returns only from the helper, so the calling test
    // goes on with the file unwritten or partly written.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // An empty result also stands for a missing file, so logLines() gives no lines before the
    // program has written its log.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Splits only on CR LF, so a lone LF stays inside its line; "a\r\n\r\nb" gives "a", "", "b", and
// "a\r\n" gives only "a".
std::vector<std::string> crlfLines(const QByteArray& bytes) {
    std::vector<std::string> lines;
    std::string text = bytes.toStdString();
    size_t start = 0;
    for (size_t br = text.find("\r\n"); br != std::string::npos; br = text.find("\r\n", start)) {
        lines.push_back(text.substr(start, br - start));
        start = br + 2;
    }
    // A final CR LF leaves start equal to the size, so no empty last line is added.
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

void typeInto(QWidget* widget, const QString& text) {
    // toUcs4 joins a surrogate pair into one code point, so an emoji arrives as a single key event
    // carrying both halves.
    for (const char32_t c : text.toUcs4()) {
        if (c < 0x80)
            QTest::keyClick(widget, static_cast<char>(c));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString::fromUcs4(&c, 1),
                                Qt::NoModifier);
    }
}

void enterLine(MainWindow& window, const QString& line) {
    typeInto(window.inputLine(), line);
    QTest::keyClick(window.inputLine(), Qt::Key_Return);
}

int inkColumns(InputLine* line) {
    const QImage image = line->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QColor base = line->palette().color(QPalette::Base);
    const int frame = line->frameWidth();
    int columns = 0;
    // Skips the frame on every side and stops at the first dark pixel in a column, so a column
    // counts once however much ink it holds.
    for (int x = frame; x < image.width() - frame; ++x) {
        for (int y = frame; y < image.height() - frame; ++y) {
            const QColor c = image.pixelColor(x, y);
            // With a base lightness of 255, a pixel of lightness 150 counts (105 > 96) and one of
            // 170 does not (85).
            if (base.lightness() - c.lightness() > 96) {
                ++columns;
                break;
            }
        }
    }
    return columns;
}

int inkRows(QWidget* widget) {
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QColor base = widget->palette().color(QPalette::Base);
    int rows = 0;
    // Unlike inkColumns, this scans the whole image, frame included.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (base.lightness() - image.pixelColor(x, y).lightness() > 96) {
                ++rows;
                break;
            }
        }
    }
    return rows;
}

void PausingRuntime::sleep(int milliseconds) {
    FakeRuntime::sleep(milliseconds);
    if (onPause)
        onPause();
    // The pause is handed to desktopwait::pause only after the fake sleep and the test's hook have
    // run.
    if (answerDesktop)
        desktopwait::pause(2);
}

void MainWindowTest::SetUp() {
    // A death test's child finds the variable set and works in its parent's folder; any other run
    // makes its own temporary folder.
    if (!qEnvironmentVariableIsEmpty(kSharedDirVariable)) {
        m_dirPath = qEnvironmentVariable(kSharedDirVariable);
    } else {
        m_dir.emplace();
        m_dirPath = QString::fromStdString(m_dir->path());
    }
    // Saved so TearDown can put the process back in the directory it had before the test.
    m_oldDir = QDir::currentPath();
    // The program works in the directory it was started in; the test starts it here.
    ASSERT_TRUE(QDir::setCurrent(m_dirPath));
    // The box's text and whether a main window was visible are recorded in matching positions; the
    // previous presenter is kept so TearDown can restore it.
    m_previousBox = errorbox::setPresenter([this](QWidget*, const std::string& text) {
        m_boxes.push_back(text);
        m_boxWhileWindowShown.push_back(mainWindowShown());
    });
    m_runtime.setLocalTime(2024, 5, 6, 7, 8, 9);
    // Whenever the program asks the runtime to run pending events, the test runs Qt's event loop
    // once.
    m_runtime.setOnRunPendingEvents([] { QCoreApplication::processEvents(); });
}

void MainWindowTest::TearDown() {
    // The window is destroyed first, while the recording presenter and the test's directory are
    // still in place.
    m_window.reset();
    errorbox::setPresenter(m_previousBox);
    QDir::setCurrent(m_oldDir);
}

bool MainWindowTest::mainWindowShown() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<MainWindow*>(w) && w->isVisible())
            return true;
    return false;
}

void MainWindowTest::writeContent() {
    writeFile(path("data.txt"), kPhrases);
    writeFile(path("data2.txt"), kDictionary);
}

MainWindow& MainWindowTest::start() {
    // File > Exit calls this callback, which throws std::logic_error instead of ending the test
    // process.
    m_window = std::make_unique<MainWindow>(m_runtime, [] { throw std::logic_error("exit"); });
    m_window->show();
    // EXPECT rather than ASSERT, because this function must still return the window.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    return *m_window;
}
